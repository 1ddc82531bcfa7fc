/*
 * Turns one declaration into a working report window: the constructor builds the panel, IniForm
 * sets the first period, a click on the query button runs the statement, and ViewDetail opens what
 * lies behind a row. The controls are tied together by object name, so parameters, hidden buttons
 * and drills find them with findChild. In Where mode the click and the condition are left to the
 * base class; in Params mode the panel's values are bound to the statement and its condition
 * serves only as explanation. Each opened result passes through dtsReportAfterOpen, which masks
 * columns before the declared steps change the rows.
 */
#include "reports/queries/TfrmDeclaredQuery.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

#include "framework/dbhelpers/DbHelpers.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ConditionBuilder.h"
#include "framework/rights/Rights.h"
#include "framework/settings/Settings.h"
#include "framework/translation/Translate.h"
#include "framework/windows/WindowLauncher.h"
#include "platform/db/DbError.h"
#include "platform/grid/DateEdit.h"
#include "reports/base/OrderForms.h"
#include "reports/queries/NamedParameters.h"
#include "reports/queries/QueryAfterOpen.h"

namespace lumora::reports {

namespace {

const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

// The day a date parameter reads from its control: a date edit's day (none while it is blank) or a
// month picker's day.
QDate dayOfControl(const QWidget* control)
{
    // A null control, or one of another kind, fails this cast and reads as no day, so callers may
    // pass a findChild result unchecked.
    const auto* picker = qobject_cast<const QDateEdit*>(control);
    if (!picker)
        return QDate();
    // A QDateEdit holds some date even when it looks blank, so blankness is asked through the
    // TypedDateInput interface. A picker without that interface gives its date as it is.
    const auto* typed = dynamic_cast<const grid::TypedDateInput*>(picker);
    return typed && typed->isEmpty() ? QDate() : picker->date();
}

// The text of a panel control handed to the same control of another window.
void copyPanelValue(const QWidget* from, QWidget* to)
{
    // A value moves only between two line edits or two date-time edits. A mixed pair, or a control
    // of another kind such as a check box, leaves the target as it was.
    const auto* fromEdit = qobject_cast<const QLineEdit*>(from);
    auto* toEdit = qobject_cast<QLineEdit*>(to);
    if (fromEdit && toEdit)
        toEdit->setText(fromEdit->text());
    const auto* fromDate = qobject_cast<const QDateTimeEdit*>(from);
    auto* toDate = qobject_cast<QDateTimeEdit*>(to);
    if (fromDate && toDate)
        toDate->setDateTime(fromDate->dateTime());
}

} // namespace

TfrmDeclaredQuery::TfrmDeclaredQuery(const forms::FormContext& context, const QueryDeclaration& declaration, QWidget* parent)
    : TfrmRootQryChart(context, parent)
    , m_declaration(declaration)
{
    setObjectName(declaration.formName);
    setWindowTitle(declaration.caption);
    strMDataSQL = declaration.dataNo;
    strFixQueryStr = declaration.fixedCondition;
    slstSumFields = declaration.sumFields;
    intViewFormType = declaration.viewFormType;
    strXvalue = declaration.chartX;
    strYvalue = declaration.chartY;
    // The two date edits exist only with a date field, and IniForm sets both without a check
    // whenever a period is declared, so such a declaration needs the field too. The casts hold
    // because addControl returns a date edit for these two tags.
    if (!declaration.dateField.isEmpty()) {
        dtBeginDate = static_cast<QDateEdit*>(addControl(dateEdit(QStringLiteral("dtBeginDate"), QString::fromUtf8("开始日期"), TagDateFrom)));
        dtEndDate = static_cast<QDateEdit*>(addControl(dateEdit(QStringLiteral("dtEndDate"), QString::fromUtf8("结束日期"), TagDateTo)));
    }
    // Rows named like the date edits only supply their caption and label through dateEdit; adding
    // them here would put a second control of the same name on the panel.
    for (const QueryPanelControl& control : declaration.panel)
        if (!isDateEdit(control.name))
            addControl(control);
    // Runs after the panel is built, so a declared control can be hidden as well as a button of
    // the base window. A name that is not found is passed over.
    for (const QString& name : declaration.hiddenButtons)
        if (auto* widget = findChild<QWidget*>(name))
            widget->hide();
    dbgReportModel->setSortEnabled(declaration.sortByTitles);
}

bool TfrmDeclaredQuery::isDateEdit(const QString& name)
{
    return name == QLatin1String("dtBeginDate") || name == QLatin1String("dtEndDate");
}

// A date edit over the date field; a panel row of the same name gives its caption and label.
QueryPanelControl TfrmDeclaredQuery::dateEdit(const QString& name, const QString& caption, int tag) const
{
    // The first row of that name wins. Its hint, tag and kind are ignored: the condition stays on
    // the declaration's date field with the tag of its end.
    for (const QueryPanelControl& control : m_declaration.panel)
        if (control.name == name)
            return {name, QueryPanelControl::Kind::Edit, m_declaration.dateField, control.caption, tag, 0, control.label};
    return {name, QueryPanelControl::Kind::Edit, m_declaration.dateField, caption, tag, 0, {}};
}

QWidget* TfrmDeclaredQuery::addControl(const QueryPanelControl& control)
{
    const QString label = control.label.isEmpty() ? control.caption : control.label;
    // The cast is unchecked: the panel's layout must be a box layout whose last two items are the
    // stretch and the button. With 5 items the position is 3, ahead of items 3 and 4. The count is
    // read again on each call, so controls keep their declared order.
    auto* layout = static_cast<QBoxLayout*>(pnlSimpleQuery->layout());
    // Before the stretch and the query button.
    const int at = layout->count() - 2;
    // Unlike the edits, a check box is not given to SetPanelCondition; its state reaches the
    // statement through a Checked parameter.
    if (control.kind == QueryPanelControl::Kind::Check) {
        auto* box = new QCheckBox(label, pnlSimpleQuery);
        box->setObjectName(control.name);
        layout->insertWidget(at, box);
        return box;
    }
    if (control.kind == QueryPanelControl::Kind::Types) {
        auto* list = new QComboBox(pnlSimpleQuery);
        list->setObjectName(control.name);
        // The translated name is the item's text and the stored name its data, so the shown
        // language can differ from what is compared.
        for (const QString& name : DocumentTypeNames())
            list->addItem(Translate(name), name);
        // No type chosen: every document.
        list->setCurrentIndex(-1);
        SetPanelCondition(list, control.hint, control.caption, control.tag, control.lookupKind);
        layout->insertWidget(at, new QLabel(label, pnlSimpleQuery));
        layout->insertWidget(at + 1, list);
        return list;
    }
    if (control.kind == QueryPanelControl::Kind::Month) {
        auto* picker = new grid::DateEdit(pnlSimpleQuery);
        picker->setObjectName(control.name);
        picker->setDisplayFormat(QStringLiteral("yyyy-MM"));
        picker->setCalendarPopup(true);
        layout->insertWidget(at, new QLabel(label, pnlSimpleQuery));
        layout->insertWidget(at + 1, picker);
        return picker;
    }
    // The tag is tested before Hidden, so a control tagged as a date end becomes a visible date
    // edit whatever its remaining kind.
    if (control.tag == TagDateFrom || control.tag == TagDateTo) {
        // The date edit of the documents: a date typed in any usual form, one it cannot read refused.
        auto* date = new grid::DateEdit(pnlSimpleQuery);
        date->setObjectName(control.name);
        // Starts blank, meaning no day, until IniForm, the user or a drill fills it.
        date->clear();
        // A date is read whole, however crowded the panel.
        date->setMinimumWidth(date->sizeHint().width());
        SetPanelCondition(date, control.hint, control.caption, control.tag, control.lookupKind);
        layout->insertWidget(at, new QLabel(label, pnlSimpleQuery));
        layout->insertWidget(at + 1, date);
        return date;
    }
    auto* edit = new QLineEdit(pnlSimpleQuery);
    edit->setObjectName(control.name);
    SetPanelCondition(edit, control.hint, control.caption, control.tag, control.lookupKind);
    // A hidden edit still carries its condition and can be found by name, so a drill can fill it
    // and a parameter can read it. It gets no label or lookup button.
    if (control.kind == QueryPanelControl::Kind::Hidden) {
        edit->hide();
        layout->insertWidget(at, edit);
        return edit;
    }
    layout->insertWidget(at, new QLabel(label, pnlSimpleQuery));
    layout->insertWidget(at + 1, edit);
    // The button repeats the edit's lookup kind but has no hint, caption or tag, so it adds no
    // condition of its own. Its name is the edit's plus "Button", which is the name a
    // hiddenButtons entry has to use.
    if (control.lookupKind != 0) {
        auto* button = new QToolButton(pnlSimpleQuery);
        button->setObjectName(control.name + QStringLiteral("Button"));
        button->setText(QStringLiteral("..."));
        SetPanelCondition(button, QString(), QString(), 0, control.lookupKind);
        layout->insertWidget(at + 2, button);
    }
    return edit;
}

void TfrmDeclaredQuery::IniForm()
{
    // The server's time is asked for only when a month picker or a period needs it.
    const bool monthPicked = std::any_of(m_declaration.panel.cbegin(), m_declaration.panel.cend(),
                                         [](const QueryPanelControl& control) { return control.kind == QueryPanelControl::Kind::Month; });
    if (monthPicked) {
        const QDate today = (serverTime ? serverTime() : GetServerTime(connection())).date();
        for (const QueryPanelControl& control : m_declaration.panel)
            if (control.kind == QueryPanelControl::Kind::Month)
                findChild<QDateEdit*>(control.name)->setDate(today);
    }
    if (m_declaration.period != QueryPeriod::None) {
        // serverTime, when set, replaces the database call. A server day in mid-April gives the
        // 1st and the 30th, as text for the condition and as dates for the edits.
        const QDateTime today = serverTime ? serverTime() : GetServerTime(connection());
        const QString first = MonthStart(0, today).toString(kDayFormat);
        const QString last = MonthEnd(0, today).toString(kDayFormat);
        dtBeginDate->setDate(MonthStart(0, today).date());
        dtEndDate->setDate(MonthEnd(0, today).date());
        // Only ThisMonth sets a first condition; the other periods leave strQuerystr alone. The
        // leading 1=1 gives the date range something to follow with "and".
        if (m_declaration.period == QueryPeriod::ThisMonth)
            strQuerystr = QStringLiteral(" 1=1  and ") + metadata::cond::dateBetween(m_declaration.dateField, first, last);
        if (m_declaration.period == QueryPeriod::ThisMonth || m_declaration.period == QueryPeriod::EditsExplained)
            strQueryExplain = PeriodExplanation("本月");
    } else if (m_declaration.mode == QueryMode::Params && !m_declaration.dateField.isEmpty()) {
        // Its statement takes empty dates as no bound (the payables): the first rows are of every
        // period. Its query asks for both dates, so a later line names them.
        strQueryExplain = PeriodExplanation("全部");
    }
    // Runs last, so the base starts with the dates, the condition and the explanation already in
    // place.
    TfrmRootQryChart::IniForm();
}

// Falls back to the control's own name, so a message can still say which control it means.
QString TfrmDeclaredQuery::captionOf(const QString& controlName) const
{
    for (const QueryPanelControl& control : m_declaration.panel)
        if (control.name == controlName)
            return control.caption;
    return controlName;
}

// Reads the controls afresh on each call and throws ConditionError for a Number that does not
// parse. suiBtQueryClick uses it as a check, QueryData for the values to bind.
QHash<QString, QVariant> TfrmDeclaredQuery::ParameterValues() const
{
    using Source = QueryParameter::Source;
    QHash<QString, QVariant> values;
    QList<metadata::FilterCondition> conditions;
    bool conditionsRead = false;
    for (const QueryParameter& parameter : m_declaration.parameters) {
        // Text, Trimmed and Number read line edits only; a control of another kind, or a missing
        // one, counts as empty text.
        const auto* edit = findChild<QLineEdit*>(parameter.control);
        const QString text = edit ? edit->text() : QString();
        QVariant value;
        switch (parameter.source) {
        case Source::Date: {
            const QDate day = dayOfControl(findChild<QWidget*>(parameter.control));
            // The null keeps the string type, so the parameter is bound as a missing text rather
            // than left out.
            value = day.isValid() ? QVariant(day.toString(kDayFormat)) : QVariant(QMetaType::fromType<QString>());
            break;
        }
        case Source::Text:
            value = text;
            break;
        case Source::Trimmed:
            value = text.trimmed();
            break;
        case Source::Empty:
            value = QString();
            break;
        case Source::Checked: {
            const auto* box = findChild<QCheckBox*>(parameter.control);
            value = QString::fromLatin1(box && box->isChecked() ? "1" : "0");
            break;
        }
        case Source::Number: {
            const QString typed = text.trimmed();
            // Tested before parsing, because an empty text would otherwise be refused as not a
            // number.
            if (typed.isEmpty()) {
                value = QVariant(QMetaType::fromType<double>());
                break;
            }
            bool ok = false;
            // The C locale takes a point as the decimal sign on every machine: "12.5" gives 12.5,
            // while "12x" is refused with the caption in the message.
            const double number = QLocale::c().toDouble(typed, &ok);
            if (!ok)
                throw metadata::ConditionError(
                    TranslatePieces({QStringLiteral("【"), captionOf(parameter.control), QStringLiteral("】"), QStringLiteral("不是数字")}));
            value = number;
            break;
        }
        case Source::Condition: {
            // The panel's rows are built at most once per call, and only if some parameter asks
            // for a condition.
            if (!conditionsRead) {
                conditions = PanelConditionRows(PanelValues(), {strSupplierTypeNo, strClientTypeNo, strGoodsTypeNo});
                conditionsRead = true;
            }
            value = QString();
            // The first row on the column decides, and only its first value is taken; without such
            // a row the parameter stays an empty text.
            for (const metadata::FilterCondition& row : conditions) {
                if (row.FieldsName == parameter.control) {
                    value = row.CValue1;
                    break;
                }
            }
            break;
        }
        }
        // A name declared twice keeps the value of its later row.
        values.insert(parameter.name, value);
    }
    return values;
}

// Returns false without a message when there is no statement, and false after showing an error
// when one is caught here.
bool TfrmDeclaredQuery::QueryData()
{
    if (strReportSQL.isEmpty())
        return false;
    const bool params = m_declaration.mode == QueryMode::Params;
    QString sql = params ? strReportSQL : QuerySql();
    try {
        QHash<QString, QVariant> values = params ? ParameterValues() : QHash<QString, QVariant>();
        // May rewrite the statement; when it returns true, the time now must be bound under
        // kDaysOpenToday, in Where mode too. It stands inside the try because it can throw on a
        // column name.
        if (ExpandDaysOpen(sql, connection().dialect())) {
            const QDateTime today = serverTime ? serverTime() : GetServerTime(connection());
            values.insert(kDaysOpenToday, today.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        }
        // With nothing to bind, the text goes to OpenStatement as it is, without being searched
        // for parameter names.
        if (values.isEmpty())
            return OpenStatement(sql, {});
        const BoundStatement bound = BindNamedParameters(sql, values);
        return OpenStatement(bound.sql, bound.values);
    } catch (const metadata::ConditionError& error) {
        ShowError(Translate(error.message()));
    } catch (const MissingParameterError& error) {
        ShowError(Translate("SQL语句存在语法错误"), QString::fromUtf8(error.what()));
    } catch (const db::DbException& error) {
        // A days-open column that is no plain name, or the server's time unread.
        ShowError(Translate("SQL语句存在语法错误"), QString::fromUtf8(error.what()));
    }
    return false;
}

bool TfrmDeclaredQuery::datesReadable()
{
    switch (m_declaration.dateMessage) {
    case QueryDateMessage::None:
        return true;
    case QueryDateMessage::BothEnds:
        if (dayOfControl(dtBeginDate).isValid() && dayOfControl(dtEndDate).isValid())
            return true;
        ShowInfo(Translate("请选择开始日期和结束日期！"));
        return false;
    case QueryDateMessage::EachEnd:
        // Stops at the first end without a day, so with both blank only the start date is named.
        for (const auto& [edit, caption] : {std::pair{dtBeginDate, "开始日期"}, std::pair{dtEndDate, "结束日期"}}) {
            if (!dayOfControl(edit).isValid()) {
                ShowInfo(TranslatePieces({QStringLiteral("请选择"), QStringLiteral("【"), QString::fromUtf8(caption), QStringLiteral("】")}));
                return false;
            }
        }
        return true;
    }
    return true;
}

void TfrmDeclaredQuery::suiBtQueryClick()
{
    // The base handles the whole click in this mode; the date messages and parameter checks below
    // belong to Params mode alone.
    if (m_declaration.mode == QueryMode::Where) {
        TfrmRootQryChart::suiBtQueryClick();
        return;
    }
    // A date still being typed is taken first; one its edit refuses runs no query.
    if (!commitPendingInput() || !datesReadable() || strReportSQL.isEmpty())
        return;
    // The panel's condition only explains the parameters; a handed-over condition is never used.
    // A limit that is no number stops here, the rows and their explanation as they were.
    try {
        // Called only for its exception, the values being dropped. It must come before
        // BuildFilterFromPanel and the label change, so a refused number leaves both untouched;
        // QueryData reads the values again.
        ParameterValues();
        BuildFilterFromPanel(dtsQuery);
        const metadata::FilterSql built = metadata::BuildFilterSql(metadata::ReadFilterConditions(dtsQuery));
        strQueryExplain = built.sql.isEmpty() ? QString() : built.explain;
    } catch (const metadata::ConditionError& error) {
        ShowError(Translate(error.message()));
        return;
    }
    lblExplain->setText(strQueryExplain);
    QueryData();
    // Cleared whether or not the query succeeded, so a condition handed over by a drill does not
    // linger in a window that ignores it.
    strPendingQuery.clear();
    strPendingExplain.clear();
}

void TfrmDeclaredQuery::dtsReportAfterOpen()
{
    TfrmRootQryChart::dtsReportAfterOpen();
    const QStringList& masked = m_declaration.maskedFields;
    const forms::FormOperator& user = context().SessionUser;
    // The mask takes three columns at a time.
    for (qsizetype at = 0; at < masked.size(); at += 3)
        ApplyCostPriceMask(connection(), TSessionUser{user.UserNo, user.UserCode, user.UserName}, dtsReport, masked.value(at),
                           masked.value(at + 1), masked.value(at + 2));
    // Comes after the base's work and the mask, so translation, sorting and balances work on the
    // rows as those left them.
    RunAfterOpenSteps(dtsReport, m_declaration.afterOpen);
}

void TfrmDeclaredQuery::ViewDetail(int)
{
    if (!dtsReport.isActive() || dtsReport.recordCount() == 0 || !context().launcher)
        return;
    const QueryDrill& drill = m_declaration.drill;
    // A result may lack either column; the missing one reads as empty text, and an empty number
    // stops every rule except Query, which takes its values from the declared keys.
    const QString number = dtsReport.findField(drill.numberField) ? dtsReport.value(drill.numberField).toString() : QString();
    const QString type = dtsReport.findField(drill.typeField) ? dtsReport.value(drill.typeField).toString() : QString();
    switch (drill.rule) {
    case QueryDrill::Rule::Document:
    case QueryDrill::Rule::Prefix:
        drillToDocument(drill.targetOfNumber(number), number);
        break;
    case QueryDrill::Rule::Type:
        drillToDocument(drill.targetOfType(type, number), number);
        break;
    case QueryDrill::Rule::Kind:
        if (!number.isEmpty())
            OpenOrderForm(type.trimmed(), number);
        break;
    case QueryDrill::Rule::Query:
        drillToQuery();
        break;
    case QueryDrill::Rule::None:
        break;
    }
}

void TfrmDeclaredQuery::drillToDocument(const QString& className, const QString& number)
{
    // An empty class name is how the target rules say that no window applies, so the drill ends
    // quietly.
    if (number.isEmpty() || className.isEmpty())
        return;
    windows::WindowRequest request;
    request.orderNo = number;
    request.mode = windows::OpenMode::View;
    context().launcher->openOwned(className, request, this);
}

void TfrmDeclaredQuery::drillToQuery()
{
    const QueryDrill& drill = m_declaration.drill;
    // Starts from the condition this window last ran with, not from what is now typed in its
    // panel, and adds one " And " term per key.
    QString pending = strQuerystr;
    try {
        // Built before the target is opened, so a key value that is refused shows its message and
        // opens no window.
        for (const QueryDrillKey& key : drill.keys)
            pending += QStringLiteral(" And ") + metadata::cond::textCompare(key.column, metadata::Compare::Equal, dtsReport.value(key.field).toString());
    } catch (const metadata::ConditionError& error) {
        ShowError(Translate(error.message()));
        return;
    }
    // A Query rule must declare at least one target, since front() needs a non-empty list. The
    // cast also stops the drill when the opened window is not a report.
    auto* target = qobject_cast<TfrmRootReport*>(context().launcher->openOwned(drill.targets.front().className, {}, this));
    if (!target)
        return;
    for (const QString& entry : drill.copiedEdits) {
        // "edtA=edtB" copies this window's edtB into the target's edtA; "edtA" alone uses that
        // name on both sides. A pair with either control missing is skipped.
        const QString toName = entry.section(QLatin1Char('='), 0, 0);
        const auto* from = findChild<QWidget*>(entry.contains(QLatin1Char('=')) ? entry.section(QLatin1Char('='), 1) : toName);
        auto* to = target->findChild<QWidget*>(toName);
        if (from && to)
            copyPanelValue(from, to);
    }
    // Follows the copied edits, so a row value wins when both name the same target edit.
    for (const QueryDrillRowValue& row : drill.rowValues)
        if (auto* to = target->findChild<QLineEdit*>(row.edit))
            to->setText(row.field.isEmpty() ? QString() : dtsReport.value(row.field).toString());
    // Everything must be in place before the click, which runs the target's query at once. A
    // target in Params mode drops the pending condition and works from its edits alone, which is
    // why they are filled first.
    target->strPendingQuery = pending;
    target->strPendingExplain = strQueryExplain;
    target->suiBtQuery->click();
}

} // namespace lumora::reports
