/*
 * Runs a module's stored statement with two conditions put into it and shows the rows in a
 * read-only grid, with period menus, lookups, a filter dialog, printing and export around it.
 * IniForm loads the statement and runs the first query. After that the query panel, the period
 * items and the filter dialog write strQuerystr and strQueryExplain and call QueryData, which
 * passes through QuerySql, OpenStatement and reopen. m_lastSql and m_lastValues hold the last
 * statement that ran, so that a failed query can be undone and a refresh can repeat it. While
 * strReportSQL is empty these query paths return without touching the rows.
 */
#include "reports/base/TfrmRootReport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "framework/dbhelpers/DbHelpers.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ConditionBuilder.h"
#include "framework/metadata/FilterSql.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/metadata/TfrmSetColumns.h"
#include "framework/settings/Settings.h"
#include "framework/translation/DataSetTranslation.h"
#include "framework/translation/Translate.h"
#include "framework/windows/Pickers.h"
#include "framework/windows/WindowLauncher.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/grid/DateEdit.h"
#include "platform/report/ReportTemplate.h"
#include "reports/base/OrderForms.h"
#include "reports/templates/ReportTemplateStore.h"

namespace lumora::reports {

namespace {

// A condition true for every row. It gives parts that begin with " And " something to follow, and
// it keeps the brackets written by QuerySql from being empty.
const QString kAll = QStringLiteral(" 1=1 ");

QToolButton* toolButton(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString::fromUtf8(caption));
    return button;
}

QAction* menuItem(QMenu* menu, const char* name, const char* caption)
{
    QAction* item = menu->addAction(QString::fromUtf8(caption));
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

// Drops the time of day, so ranges work on whole days: 2024-03-05 17:40 becomes "2024-03-05".
QString dayText(const QDateTime& day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// Decides for connectLookups, eventFilter and Lookup alike whether a kind has a picker. A kind
// left out here gives nullopt, and its buttons and edits then open nothing.
std::optional<windows::PickerKind> pickerOfLookup(int kind)
{
    using windows::PickerKind;
    switch (kind) {
    case LookupKindSupplier:
        return PickerKind::Supplier;
    case LookupKindClient:
        return PickerKind::Client;
    // The three warehouse kinds share one picker but stay separate kinds, so Lookup writes the
    // picked name only into the edits of the kind that asked.
    case LookupKindStore:
    case LookupKindOutStore:
    case LookupKindInStore:
        return PickerKind::Warehouse;
    case LookupKindAccSubject:
        return PickerKind::Account;
    case LookupKindDepartment:
        return PickerKind::Department;
    case LookupKindEmployee:
        return PickerKind::Salesman;
    case LookupKindGuide:
        return PickerKind::Employee;
    case LookupKindGoods:
        return PickerKind::Goods;
    case LookupKindSupplierType:
        return PickerKind::SupplierCategory;
    case LookupKindClientType:
        return PickerKind::ClientCategory;
    case LookupKindGoodsType:
        return PickerKind::GoodsCategory;
    case LookupKindExpense:
        return PickerKind::Expense;
    case LookupKindShop:
        return PickerKind::Shop;
    case LookupKindCashier:
        return PickerKind::Cashier;
    default:
        return std::nullopt;
    }
}

// A template variable's text without the quotes the engine's expressions put around it.
QString unquoted(const QString& expression)
{
    const QString text = expression.trimmed();
    // The length test keeps a single quote character from counting as both the opening and the
    // closing one. One outer pair is removed: 'GoodsNo DESC' in quotes gives GoodsNo DESC.
    if (text.size() >= 2 && ((text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
                             || (text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))))
        return text.mid(1, text.size() - 2);
    return text;
}

// Takes the time from the serverTime function when one is set, otherwise through the connection.
// The test is needed because calling an empty std::function throws.
QDateTime now(const std::function<QDateTime()>& serverTime, db::Connection& connection)
{
    return serverTime ? serverTime() : GetServerTime(connection);
}

} // namespace

TfrmRootReport::TfrmRootReport(const forms::FormContext& context, QWidget* parent)
    : TfrmRootMDI(context, parent)
{
    auto* tools = new QHBoxLayout;
    suitbAdd = toolButton(this, "suitbAdd", "高级查询");
    suiQaueryType = new QMenu(suitbAdd);
    suiQaueryType->setObjectName(QStringLiteral("suiQaueryType"));
    N8 = menuItem(suiQaueryType, "N8", "简单查询");
    N9 = menuItem(suiQaueryType, "N9", "高级查询");
    suitbAdd->setMenu(suiQaueryType);
    // A click on the button itself still emits clicked and runs bQueryExecute; only the arrow
    // beside it opens the menu. bbtCC below uses InstantPopup instead, so it opens its menu at
    // once and needs no clicked handler.
    suitbAdd->setPopupMode(QToolButton::MenuButtonPopup);
    bbtCC = toolButton(this, "bbtCC", "时间段");
    suipopDateTime = new QMenu(bbtCC);
    suipopDateTime->setObjectName(QStringLiteral("suipopDateTime"));
    N1 = menuItem(suipopDateTime, "N1", "今   天");
    N2 = menuItem(suipopDateTime, "N2", "本   周");
    N3 = menuItem(suipopDateTime, "N3", "上   周");
    N6 = menuItem(suipopDateTime, "N6", "本   月");
    N7 = menuItem(suipopDateTime, "N7", "上   月");
    N4 = menuItem(suipopDateTime, "N4", "本   年");
    N5 = menuItem(suipopDateTime, "N5", "上   年");
    bbtCC->setMenu(suipopDateTime);
    bbtCC->setPopupMode(QToolButton::InstantPopup);
    bbtBB = toolButton(this, "bbtBB", "刷新");
    bbtAA = toolButton(this, "bbtAA", "隐藏说明框");
    suitbPrint = toolButton(this, "suitbPrint", "打   印");
    suitbPrint->setMenu(suiPrintMenu);
    suitbPrint->setPopupMode(QToolButton::MenuButtonPopup);
    suitbExcel = toolButton(this, "suitbExcel", "导    出");
    tbB = toolButton(this, "tbB", "明  细");
    tbC = toolButton(this, "tbC", "单据");
    // Both stay hidden until IniForm reads intViewFormType: 1 shows tbB and 2 shows tbC.
    tbB->hide();
    tbC->hide();
    suitbQuit = toolButton(this, "suitbQuit", "退 出");
    for (QToolButton* b : {suitbAdd, bbtCC, bbtBB, bbtAA, suitbPrint, suitbExcel, tbB, tbC, suitbQuit})
        tools->addWidget(b);
    tools->addStretch();

    pnlSimpleQuery = new QWidget(this);
    pnlSimpleQuery->setObjectName(QStringLiteral("pnlSimpleQuery"));
    auto* simple = new QHBoxLayout(pnlSimpleQuery);
    simple->setContentsMargins(0, 0, 0, 0);
    suiBtQuery = new QPushButton(QString::fromUtf8("查 询 [F5]"), pnlSimpleQuery);
    suiBtQuery->setObjectName(QStringLiteral("suiBtQuery"));
    simple->addStretch();
    simple->addWidget(suiBtQuery);

    pnlQueryExplain = new QWidget(this);
    pnlQueryExplain->setObjectName(QStringLiteral("pnlQueryExplain"));
    auto* explain = new QHBoxLayout(pnlQueryExplain);
    explain->setContentsMargins(0, 0, 0, 0);
    auto* explainTitle = new QLabel(QString::fromUtf8("查询条件: "), pnlQueryExplain);
    explainTitle->setObjectName(QStringLiteral("lblExplainTitle"));
    lblExplain = new QLabel(pnlQueryExplain);
    lblExplain->setObjectName(QStringLiteral("lblExplain"));
    explain->addWidget(explainTitle);
    explain->addWidget(lblExplain, 1);

    dbgReport = new grid::DataGridView(this);
    dbgReport->setObjectName(QStringLiteral("dbgReport"));
    // The model reads dtsReport directly, so a reopened result reaches the grid without a new
    // model. IniForm attaches it to the view only once there is a statement to run.
    dbgReportModel = new grid::DataSetModel(&dtsReport, this);
    dbgReportModel->setReadOnly(true);
    pmGrid = new QMenu(dbgReport);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    N10 = menuItem(pmGrid, "N10", "保存列界面");
    NEdtColumn = menuItem(pmGrid, "NEdtColumn", "修改模块列");
    dbgReport->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbgReport, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { pmGrid->popup(dbgReport->mapToGlobal(at)); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(pnlSimpleQuery);
    layout->addWidget(pnlQueryExplain);
    layout->addWidget(dbgReport, 1);

    frDBDataSet1 = &dtsReport;
    printGrid = dbgReport;
    // A query may return a million rows: the first are shown at once, the rest are read while the
    // window is in use.
    constexpr int kFirstRows = 1000;
    dtsReport.setFetchInPages(kFirstRows);
    // Rows read after the first page arrive outside the try block in OpenStatement, so a failure
    // there is reported through this signal.
    connect(&dtsReport, &data::DataSet::fetchFailed, this,
            [](const QString& errorText) { ShowError(Translate("打开数据") + Translate("失败"), errorText); });
    connect(suiBtQuery, &QPushButton::clicked, this, &TfrmRootReport::suiBtQueryClick);
    // The grid and both detail buttons share one virtual slot, so a subclass that overrides
    // dbgReportDblClick changes all three at once.
    connect(dbgReport, &QAbstractItemView::doubleClicked, this, &TfrmRootReport::dbgReportDblClick);
    connect(tbB, &QToolButton::clicked, this, &TfrmRootReport::dbgReportDblClick);
    connect(tbC, &QToolButton::clicked, this, &TfrmRootReport::dbgReportDblClick);
    connect(suitbAdd, &QToolButton::clicked, this, &TfrmRootReport::bQueryExecute);
    connect(N8, &QAction::triggered, this, &TfrmRootReport::N8Click);
    connect(N9, &QAction::triggered, this, &TfrmRootReport::N9Click);
    connect(N1, &QAction::triggered, this, &TfrmRootReport::N1Click);
    connect(N2, &QAction::triggered, this, &TfrmRootReport::N2Click);
    connect(N3, &QAction::triggered, this, &TfrmRootReport::N3Click);
    connect(N4, &QAction::triggered, this, &TfrmRootReport::N4Click);
    connect(N5, &QAction::triggered, this, &TfrmRootReport::N5Click);
    connect(N6, &QAction::triggered, this, &TfrmRootReport::N6Click);
    connect(N7, &QAction::triggered, this, &TfrmRootReport::N7Click);
    connect(bbtAA, &QToolButton::clicked, this, &TfrmRootReport::bOtherAExecute);
    connect(bbtBB, &QToolButton::clicked, this, &TfrmRootReport::bOtherBExecute);
    connect(N10, &QAction::triggered, this, &TfrmRootReport::N10Click);
    connect(NEdtColumn, &QAction::triggered, this, &TfrmRootReport::NEdtColumnClick);
    connect(suitbQuit, &QToolButton::clicked, this, &QWidget::close);
    connect(suitbPrint, &QToolButton::clicked, this, [this] {
        if (Tag(bPrint) == 1)
            PrintDefault();
    });
    connect(suitbExcel, &QToolButton::clicked, this, [this] {
        // Nothing is exported unless the tag is 1. A window without a module name passes its title
        // instead.
        if (Tag(bExcel) == 1)
            ExportGrid(dbgReport, strModuleCName.isEmpty() ? windowTitle() : strModuleCName);
    });
}

// Expects the members that describe the window, such as strMDataSQL, slstSumFields and
// strPendingQuery, to be set beforehand. The order matters: conditions first, then the statement,
// the first query, the columns and the footer.
void TfrmRootReport::IniForm()
{
    TfrmRootMDI::IniForm();
    tbB->setVisible(intViewFormType == 1);
    if (intViewFormType == 2)
        tbC->show();
    // QuerySql puts each condition in brackets, and an empty pair would not be valid SQL, so a
    // blank one is replaced by the condition that is always true.
    if (strFixQueryStr.trimmed().isEmpty())
        strFixQueryStr = kAll;
    if (strQuerystr.trimmed().isEmpty())
        strQuerystr = kAll;
    // Done here and not in the constructor, so that controls added to the window after
    // construction are found too.
    connectLookups();
    strReportSQL = metadata::OpenModuleSql(connection(), strMDataSQL);
    strMTableName = data::ExtractTableName(strReportSQL);
    // Without a statement the grid gets no model, no query runs and a condition handed over is
    // left unused.
    if (strReportSQL.isEmpty())
        return;
    dbgReport->setDataSetModel(dbgReportModel);
    QueryData();
    lblExplain->setText(strQueryExplain);
    initDbGrid(dbgReport, strMDataSQL);
    BuildPrintMenu();
    // SetupFooterSums changes the columns the model already holds, so it has to follow initDbGrid.
    if (!slstSumFields.isEmpty())
        SetupFooterSums();
    else
        dbgReport->setFooterVisible(false);
    // A condition handed over with the request runs once, after the window's own first query.
    if (!strPendingQuery.isEmpty())
        suiBtQueryClick();
}

// Replaces the first %s with both conditions, each in its own brackets. With a fixed condition A=1
// and an operator's condition B=2 Or C=3 the result is (A=1) And (B=2 Or C=3); without the
// brackets the Or would let rows past the fixed condition. A statement with no %s runs unchanged.
QString TfrmRootReport::QuerySql() const
{
    QString sql = strReportSQL;
    const qsizetype at = sql.indexOf(QLatin1String("%s"));
    if (at >= 0)
        sql.replace(at, 2, QStringLiteral("(") + strFixQueryStr + QStringLiteral(") And (") + strQuerystr + QStringLiteral(")"));
    return sql;
}

// Returns false both when there is no statement and when the query failed. Callers that changed
// strQuerystr beforehand use that to put the old condition back. The conditions are part of the
// text, so no values are bound.
bool TfrmRootReport::QueryData()
{
    if (strReportSQL.isEmpty())
        return false;
    return OpenStatement(QuerySql(), {});
}

// Returns true only if the new statement ran. It returns false even when the earlier rows were
// brought back, because the caller must then restore its condition texts.
bool TfrmRootReport::OpenStatement(const QString& sql, const QVariantList& values)
{
    try {
        reopen(sql, values);
    } catch (const db::DbException& error) {
        ShowError(Translate("SQL语句存在语法错误"), QString::fromUtf8(error.what()));
        // The rows and the condition of the last query that ran stay.
        if (!m_lastSql.isEmpty()) {
            try {
                reopen(m_lastSql, m_lastValues);
            } catch (const db::DbException&) {
                // If the earlier statement fails as well, the result is closed, so no rows are
                // shown that belong to neither query.
                dtsReport.close();
            }
        }
        return false;
    }
    // Reached only when reopen did not throw, so a failing statement never becomes the one that a
    // refresh or a later rollback repeats. Text and values are kept together because one is
    // useless without the other.
    m_lastSql = sql;
    m_lastValues = values;
    return true;
}

// Lets a DbException pass to the caller; OpenStatement and bOtherBExecute each handle it in their
// own way. The sort is read before the reopen and set again after it, and the field translation
// comes last.
void TfrmRootReport::reopen(const QString& sql, const QVariantList& values)
{
    // The order of the titles marked stays over a new query.
    const QString sort = dtsReport.sort();
    data::ReopenDataSet(connection(), dtsReport, sql, values);
    if (!sort.isEmpty())
        dtsReport.setSort(sort);
    dtsReportAfterOpen();
}

// Called at the end of each reopen, so a refresh and a rolled back query get their translated
// fields in the same way as a new one. The lists are field names separated by commas.
void TfrmRootReport::dtsReportAfterOpen()
{
    TranslateDataSetFields(dtsReport, QStringLiteral("CheckStatus,InOutTypeName,PayTypeName"));
    TranslateAdminName(dtsReport, QStringLiteral("Operator,CheckMan"));
    TranslateAccountNames(dtsReport, QStringLiteral("AccSubjectName"));
    TranslateItemKindNames(dtsReport, QStringLiteral("ExpenseTypeName,ExpenseType"));
}

// The first name in slstSumFields marks the column that carries the word 合计, and the names after
// it mark the columns to add up. With StoreName, Qty, Amount the label stands under StoreName and
// the sums under Qty and Amount.
void TfrmRootReport::SetupFooterSums()
{
    QList<grid::ColumnSpec> columns = dbgReportModel->columns();
    for (grid::ColumnSpec& column : columns) {
        // A declared field names its column whatever its case ("SAleAmount" sums "SaleAmount").
        const auto named = std::find_if(slstSumFields.cbegin(), slstSumFields.cend(), [&column](const QString& field) {
            return field.compare(column.fieldName, Qt::CaseInsensitive) == 0;
        });
        // A column that is not listed gets -1 and keeps the footer it had. 0 means the label and
        // anything above it a sum.
        const qsizetype entry = named == slstSumFields.cend() ? -1 : named - slstSumFields.cbegin();
        if (entry == 0)
            column.footer = grid::FooterKind::Label;
        else if (entry > 0)
            column.footer = grid::FooterKind::Sum;
    }
    // columns() was copied into a local list, so the changes take effect only when the list is
    // handed back; the view then applies its layout to the new columns.
    dbgReportModel->setColumns(columns);
    dbgReportModel->setFooterLabel(Translate("合计"));
    dbgReport->applyColumnLayout();
    dbgReport->setFooterVisible(true);
}

// Returns one entry for each widget placed directly on the panel, in child order. Widgets nested
// deeper are not read, and children that are not widgets, such as the layout, are skipped.
QList<PanelValue> TfrmRootReport::PanelValues() const
{
    QList<PanelValue> values;
    for (QObject* child : pnlSimpleQuery->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (!control)
            continue;
        PanelValue value;
        value.hint = PanelHint(control);
        value.caption = PanelCaption(control);
        value.tag = PanelTag(control);
        value.lookupKind = PanelLookupKind(control);
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            value.value = edit->text();
            // A date may also be typed into a plain line edit. The flag marks such text as a date,
            // since the value alone does not show it.
            value.dateText = value.tag == TagDateFrom || value.tag == TagDateTo;
        } else if (auto* picker = qobject_cast<QDateTimeEdit*>(control)) {
            // A date edit holding no date gives no condition.
            const auto* typed = dynamic_cast<const grid::TypedDateInput*>(picker);
            // Only a TypedDateInput can be empty. An ordinary QDateTimeEdit has a date at any
            // time, so its value is always taken.
            if (!typed || !typed->isEmpty())
                value.value = picker->date().toString(QStringLiteral("yyyy-MM-dd"));
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            const QVariant key = combo->currentData();
            // An item with data is queried by that data, while its shown text is kept beside it.
            // An item without data, or free text, is queried by the text itself.
            if (key.isValid()) {
                value.value = key.toString();
                value.shownText = combo->currentText();
            } else {
                value.value = combo->currentText();
            }
        } else {
            // Other widgets, such as labels and the query button, stay in the list with tag 0 and
            // no value.
            value.tag = 0;
        }
        values.append(value);
    }
    return values;
}

void TfrmRootReport::BuildFilterFromPanel(data::DataSet& rows)
{
    // The condition 1=2 matches no row, so this fetches only the table's columns. Each build
    // therefore starts empty, without conditions from the query before.
    data::ReopenDataSet(connection(), rows, QStringLiteral("select * from XTFilterTemp where 1=2"));
    // The category edits hold only names. The codes that Lookup stored for them are passed along
    // separately.
    for (const metadata::FilterCondition& row : PanelConditionRows(PanelValues(), {strSupplierTypeNo, strClientTypeNo, strGoodsTypeNo}))
        metadata::AppendFilterCondition(rows, row);
    rows.checkBrowseMode();
}

void TfrmRootReport::suiBtQueryClick()
{
    // A date still being typed is taken first; one its edit refuses runs no query.
    if (strReportSQL.isEmpty() || !commitPendingInput())
        return;
    const QString previousQuery = strQuerystr;
    const QString previousExplain = strQueryExplain;
    try {
        BuildFilterFromPanel(dtsQuery);
        const metadata::FilterSql built = metadata::BuildFilterSql(metadata::ReadFilterConditions(dtsQuery));
        // With an empty panel only the condition true for every row remains, so the query is
        // limited by strFixQueryStr alone.
        strQuerystr = kAll + built.sql;
        strQueryExplain = built.sql.isEmpty() ? QString() : built.explain;
    } catch (const metadata::ConditionError& error) {
        // The error comes before strQuerystr is assigned, so the old condition, its text and the
        // rows still agree. A condition handed over is not yet cleared and waits for the next
        // click.
        ShowError(Translate(error.message()));
        return;
    }
    // A condition handed over by a drill-down runs once, within the fixed condition.
    if (!strPendingQuery.isEmpty()) {
        strQuerystr = strPendingQuery;
        strQueryExplain = strPendingExplain;
    }
    // Cleared before the query runs, so the condition handed over is tried once even if it fails,
    // and the next click uses the panel again.
    strPendingQuery.clear();
    strPendingExplain.clear();
    lblExplain->setText(strQueryExplain);
    // After a failure the grid holds the earlier rows where they could be reopened, so the
    // condition and the label return to the earlier texts.
    if (!QueryData()) {
        strQuerystr = previousQuery;
        strQueryExplain = previousExplain;
        lblExplain->setText(strQueryExplain);
    }
}

// The dialog's condition replaces the previous one and is not joined to it; the fixed condition
// still applies through QuerySql. Cancelling or giving a blank condition leaves the rows and the
// texts as they are.
void TfrmRootReport::RunAdvancedQuery()
{
    if (strReportSQL.isEmpty())
        return;
    QString condition;
    QString explanation;
    if (!ShowFilterDialog(condition, explanation) || condition.trimmed().isEmpty())
        return;
    const QString previousQuery = strQuerystr;
    const QString previousExplain = strQueryExplain;
    strQuerystr = condition;
    strQueryExplain = explanation;
    if (!QueryData()) {
        strQuerystr = previousQuery;
        strQueryExplain = previousExplain;
    }
    lblExplain->setText(strQueryExplain);
}

// Mode 1 writes the days into the panel's date fields and runs the panel query, which makes its
// own explanation, so explain goes unused. Any other mode builds a condition from the module's
// date fields and shows explain.
void TfrmRootReport::ApplyDateRange(int mode, const QString& explain, const QDateTime& start, const QDateTime& end)
{
    if (mode == 1) {
        for (QObject* child : pnlSimpleQuery->children()) {
            auto* control = qobject_cast<QWidget*>(child);
            const int tag = control ? PanelTag(control) : 0;
            if (tag != TagDateFrom && tag != TagDateTo)
                continue;
            const QDateTime& day = tag == TagDateFrom ? start : end;
            if (auto* picker = qobject_cast<QDateTimeEdit*>(control))
                picker->setDate(day.date());
            else if (auto* edit = qobject_cast<QLineEdit*>(control))
                edit->setText(dayText(day));
        }
        // Going through the button keeps the other panel conditions in force along with the new
        // dates. A disabled button ignores click(), and then no query runs.
        suiBtQuery->click();
        return;
    }
    QString parts;
    try {
        QSqlQuery fields = connection().exec(QStringLiteral("SELECT FieldsName FROM XTFCondition WHERE DataType=3 AND TypeValue=2 AND ModuleNo=?"),
                                             {strModuleNo});
        while (fields.next()) {
            const QString field = fields.value(0).toString();
            if (!field.trimmed().isEmpty())
                parts += QStringLiteral(" And ") + metadata::cond::dateBetween(field, dayText(start), dayText(end));
        }
    } catch (const metadata::ConditionError& error) {
        ShowError(Translate(error.message()));
        return;
    } catch (const db::DbException& error) {
        ShowError(Translate("SQL语句存在语法错误"), QString::fromUtf8(error.what()));
        return;
    }
    // A module without date fields keeps its current rows and condition, since there is nothing to
    // apply the period to.
    if (parts.isEmpty())
        return;
    const QString previousQuery = strQuerystr;
    const QString previousExplain = strQueryExplain;
    // The period replaces the condition in force and does not narrow it.
    strQuerystr = kAll + parts;
    strQueryExplain = explain;
    if (!QueryData()) {
        strQuerystr = previousQuery;
        strQueryExplain = previousExplain;
    }
    lblExplain->setText(strQueryExplain);
}

void TfrmRootReport::datePeriod(const char* periodName, const QDateTime& start, const QDateTime& end)
{
    // isVisibleTo asks whether the panel itself is hidden within this window, so the answer does
    // not depend on the window being on screen.
    ApplyDateRange(pnlSimpleQuery->isVisibleTo(this) ? 1 : 0, PeriodExplanation(periodName), start, end);
}

void TfrmRootReport::N1Click()
{
    const QDateTime today = now(serverTime, connection());
    datePeriod("今天", today, today);
}

void TfrmRootReport::N2Click()
{
    // The time is read once and used for both ends. Two readings around midnight could give a
    // start and an end from different weeks.
    const QDateTime today = now(serverTime, connection());
    datePeriod("本周", WeekStart(0, today), WeekEnd(0, today));
}

// The first argument counts periods from the current one: 0 is this week and -1 the week before.
// The month and year items use it in the same way.
void TfrmRootReport::N3Click()
{
    const QDateTime today = now(serverTime, connection());
    datePeriod("上周", WeekStart(-1, today), WeekEnd(-1, today));
}

// The item numbers do not follow the menu order: N6 and N7 are the months, N4 and N5 the years.
void TfrmRootReport::N6Click()
{
    const QDateTime today = now(serverTime, connection());
    datePeriod("本月", MonthStart(0, today), MonthEnd(0, today));
}

void TfrmRootReport::N7Click()
{
    const QDateTime today = now(serverTime, connection());
    datePeriod("上月", MonthStart(-1, today), MonthEnd(-1, today));
}

void TfrmRootReport::N4Click()
{
    const QDateTime today = now(serverTime, connection());
    datePeriod("本年", YearStart(0, today), YearEnd(0, today));
}

void TfrmRootReport::N5Click()
{
    const QDateTime today = now(serverTime, connection());
    datePeriod("上年", YearStart(-1, today), YearEnd(-1, today));
}

// Switches the mode and shows the panel but runs no query; the rows stay until the operator starts
// one.
void TfrmRootReport::N8Click()
{
    suitbAdd->setText(Translate("简单查询"));
    pnlSimpleQuery->show();
    lblExplain->setText(strQueryExplain);
}

void TfrmRootReport::N9Click()
{
    // The panel stays with its values: the filter dialog starts from its conditions, and the next
    // simple query runs it again.
    suitbAdd->setText(Translate("高级查询"));
    RunAdvancedQuery();
}

// The button's text is the stored mode: what N8Click or N9Click wrote last decides which of them
// runs again. Both sides pass through Translate, so the comparison must use the same source text
// as N9Click.
void TfrmRootReport::bQueryExecute()
{
    if (suitbAdd->text() == Translate("高级查询")) {
        N9Click();
        return;
    }
    N8Click();
}

// The button's text names what the next click will do, and it is also the only record read here of
// whether the explanation is shown.
void TfrmRootReport::bOtherAExecute()
{
    if (bbtAA->text() != Translate("隐藏说明框")) {
        pnlQueryExplain->show();
        bbtAA->setText(Translate("隐藏说明框"));
    } else {
        pnlQueryExplain->hide();
        bbtAA->setText(Translate("显示说明框"));
    }
}

// Repeats the last statement that ran with its values. Values changed on the panel since then are
// not taken in; that needs the query button. Before a first successful query it does nothing.
void TfrmRootReport::bOtherBExecute()
{
    if (m_lastSql.isEmpty())
        return;
    try {
        reopen(m_lastSql, m_lastValues);
    } catch (const db::DbException& error) {
        ShowError(Translate("SQL语句存在语法错误"), QString::fromUtf8(error.what()));
    }
}

void TfrmRootReport::N10Click()
{
    // Saved under the same strMDataSQL that IniForm passes to initDbGrid.
    SaveGridLayout(dbgReport, strMDataSQL);
}

void TfrmRootReport::NEdtColumnClick()
{
    if (strMDataSQL.isEmpty())
        return;
    if (!context().SessionUser.isSystemAdmin) {
        ShowInfo(Translate("对不起，您没有权限使用该功能，请与后台管理员联系"));
        return;
    }
    metadata::TfrmSetColumns editor(context(), this);
    editor.strIniDataNo = strMDataSQL;
    editor.exec();
    // IniForm sets up the columns when the window opens, so a saved change does not appear in this
    // one.
    if (editor.blnSave)
        ShowInfo(Translate("模块列已保存，重新打开此窗体可改变列设置"));
}

void TfrmRootReport::dbgReportDblClick()
{
    ViewDetail(intViewFormType);
}

// Returns false when the type has no window, when no launcher is set, or when the launcher opens
// nothing. The order is opened for viewing, with this window as its owner.
bool TfrmRootReport::OpenOrderForm(const QString& typeName, const QString& orderNo)
{
    const QString className = DocumentWindowOfTypeName(typeName);
    if (className.isEmpty() || !context().launcher)
        return false;
    windows::WindowRequest request;
    request.orderNo = orderNo;
    request.mode = windows::OpenMode::View;
    return context().launcher->openOwned(className, request, this) != nullptr;
}

bool TfrmRootReport::CanPrint()
{
    if (dtsReport.isActive() && dtsReport.recordCount() > 0)
        return true;
    ShowInfo(Translate("没有可打印的数据"));
    return false;
}

// The name 查询条件 must match the placeholder that DefaultPrintTexts writes into the heading, or the
// printed heading finds no value.
void TfrmRootReport::AssignReportVariables(report::ReportInput& input)
{
    TfrmRootMDI::AssignReportVariables(input);
    input.variables.insert(QString::fromUtf8("查询条件"), strQueryExplain);
    input.variables.insert(QString::fromUtf8("打印员"), context().SessionUser.UserName);
}

report::DefaultTemplateTexts TfrmRootReport::DefaultPrintTexts()
{
    report::DefaultTemplateTexts texts = TfrmRootMDI::DefaultPrintTexts();
    // The condition heads the first page, where a reader looks for what the figures cover.
    texts.headingLines << Translate(QString::fromUtf8("查询条件: ")) + QStringLiteral("[查询条件]");
    return texts;
}

void TfrmRootReport::PrintMenuClick(QAction* item)
{
    // A template's StortStr orders the printed rows only; the grid keeps its own order.
    const QString gridSort = dtsReport.sort();
    // Menu entries for templates are named Pm followed by the report number, so Pm0012 gives 0012.
    // The sort has to be set before the base class prints.
    if (item && item->objectName().startsWith(QLatin1String("Pm")))
        ApplyTemplateSort(item->objectName().mid(2));
    TfrmRootMDI::PrintMenuClick(item);
    // An empty gridSort is put back too, which removes the template's order from a grid that had
    // none.
    if (dtsReport.isActive() && dtsReport.sort() != gridSort)
        dtsReport.setSort(gridSort);
}

// Leaves the order alone when there is no open result, no stored template, no readable layout or
// no sort text.
void TfrmRootReport::ApplyTemplateSort(const QString& reportNo)
{
    if (!dtsReport.isActive())
        return;
    const std::optional<QByteArray> bytes = ReportTemplateStore(connection()).templateBytes(reportNo);
    if (!bytes)
        return;
    const std::optional<report::ReportTemplate> layout = report::ReportTemplate::fromBytes(*bytes);
    // The pointer refers into layout, which must therefore live until the expression has been
    // read.
    const report::ReportVariable* variable = layout ? layout->variable(QStringLiteral("StortStr")) : nullptr;
    const QString order = variable ? unquoted(variable->expression) : QString();
    if (order.trimmed().isEmpty())
        return;
    try {
        dtsReport.setSort(order);
    } catch (const data::DataSetError& error) {
        // The error is shown and not passed on, so PrintMenuClick still goes on to print, and
        // afterwards restores the grid's order.
        ShowError(Translate("打印失败"), QString::fromUtf8(error.what()));
    }
}

void TfrmRootReport::connectLookups()
{
    // A second round of connections would open the picker twice for one click.
    if (m_lookupsConnected)
        return;
    m_lookupsConnected = true;
    for (QWidget* control : findChildren<QWidget*>()) {
        const int kind = PanelLookupKind(control);
        if (!pickerOfLookup(kind))
            continue;
        // Only buttons are connected here; line edits of the same kinds are served by eventFilter.
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            connect(button, &QAbstractButton::clicked, this, [this, kind] { Lookup(kind); });
    }
}

bool TfrmRootReport::eventFilter(QObject* watched, QEvent* event)
{
    // The edits of a lookup kind open their lookup on Enter and on a double click.
    auto* edit = qobject_cast<QLineEdit*>(watched);
    const int kind = edit ? PanelLookupKind(edit) : 0;
    // The filter may see widgets of other windows, so the edit must lie inside this one.
    if (edit && pickerOfLookup(kind) && isAncestorOf(edit)) {
        const bool enter = event->type() == QEvent::KeyPress
            && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return || static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
        if (enter || event->type() == QEvent::MouseButtonDblClick) {
            Lookup(kind);
            // Returning true ends the event here, so the Enter that opened the lookup does not
            // reach the edit as well.
            return true;
        }
    }
    return TfrmRootMDI::eventFilter(watched, event);
}

bool TfrmRootReport::FormKeyDown(QWidget* focused, QKeyEvent* key)
{
    if (TfrmRootMDI::FormKeyDown(focused, key))
        return true;
    if (key->key() == Qt::Key_F5 && key->modifiers() == Qt::NoModifier) {
        if (suiBtQuery->isEnabled() && suiBtQuery->isVisibleTo(this)) {
            // The key leaves the focus where it is: a date still being typed is taken first, and
            // one its edit refuses runs no query.
            if (commitPendingInput())
                suiBtQuery->click();
        }
        // F5 counts as handled even when the button is hidden or disabled, so the key does nothing
        // else in this window.
        return true;
    }
    return false;
}

// Closing the picker without a choice counts as choosing nothing: the edits of that kind are
// emptied and a stored code is cleared.
void TfrmRootReport::Lookup(int kind)
{
    const std::optional<windows::PickerKind> picker = pickerOfLookup(kind);
    if (!picker || !context().pickers)
        return;
    const std::optional<windows::PickedValue> picked = context().pickers->pick(*picker, this);
    const QString name = picked ? picked->text : QString();
    SetEditTextByHelpContext(name, kind);
    switch (kind) {
    case LookupKindAccSubject:
        // An edit of the account's code (which may also be a kind-4 edit) ends up with the code.
        SetEditTextByHint(picked ? picked->code : QString(), QStringLiteral("AccSubjectCode"));
        // The edit now holds an exact code, so its tag is changed to match; PanelValues reports
        // the new tag at the next query.
        SetEditTagByHint(QStringLiteral("AccSubjectCode"), TagTextEqual);
        break;
    case LookupKindSupplierType:
        // Name and code change together. A code left behind after its name was cleared would still
        // be passed to the next panel query.
        strSupplierTypeNo = picked ? picked->code : QString();
        break;
    case LookupKindClientType:
        strClientTypeNo = picked ? picked->code : QString();
        break;
    case LookupKindGoodsType:
        strGoodsTypeNo = picked ? picked->code : QString();
        break;
    default:
        break;
    }
}

// Writes to all edits of the kind in the whole window, not just those on the panel, and tells
// whether there was one.
bool TfrmRootReport::SetEditTextByHelpContext(const QString& text, int kind)
{
    bool matched = false;
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        if (PanelLookupKind(edit) == kind) {
            edit->setText(text);
            matched = true;
        }
    }
    return matched;
}

// The hint must match exactly, including case. An empty text is written like any other and clears
// the edit.
bool TfrmRootReport::SetEditTextByHint(const QString& text, const QString& hint)
{
    bool matched = false;
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        if (PanelHint(edit) == hint) {
            edit->setText(text);
            matched = true;
        }
    }
    return matched;
}

// The tag stays changed after the lookup, so later queries from the panel read it too.
bool TfrmRootReport::SetEditTagByHint(const QString& hint, int tag)
{
    bool matched = false;
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        if (PanelHint(edit) == hint) {
            SetPanelTag(edit, tag);
            matched = true;
        }
    }
    return matched;
}

} // namespace lumora::reports
