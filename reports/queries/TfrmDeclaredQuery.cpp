#include "reports/queries/TfrmDeclaredQuery.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "framework/dbhelpers/DbHelpers.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ConditionBuilder.h"
#include "framework/rights/Rights.h"
#include "framework/settings/Settings.h"
#include "framework/translation/Translate.h"
#include "framework/windows/WindowLauncher.h"

namespace lumora::reports {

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
    if (!declaration.dateField.isEmpty()) {
        dtBeginDate = addEdit(QStringLiteral("dtBeginDate"), declaration.dateField, QString::fromUtf8("开始日期"), TagDateFrom, 0);
        dtEndDate = addEdit(QStringLiteral("dtEndDate"), declaration.dateField, QString::fromUtf8("结束日期"), TagDateTo, 0);
    }
    for (const QueryPanelControl& control : declaration.panel)
        addEdit(control.name, control.hint, control.caption, control.tag, control.lookupKind);
}

QLineEdit* TfrmDeclaredQuery::addEdit(const QString& name, const QString& hint, const QString& caption, int tag, int lookupKind)
{
    auto* layout = static_cast<QBoxLayout*>(pnlSimpleQuery->layout());
    // Before the stretch and the query button.
    const int at = layout->count() - 2;
    auto* label = new QLabel(caption, pnlSimpleQuery);
    auto* edit = new QLineEdit(pnlSimpleQuery);
    edit->setObjectName(name);
    SetPanelCondition(edit, hint, caption, tag, lookupKind);
    // A date is read whole.
    if (tag == TagDateFrom || tag == TagDateTo)
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 16);
    layout->insertWidget(at, label);
    layout->insertWidget(at + 1, edit);
    if (lookupKind != 0) {
        auto* button = new QToolButton(pnlSimpleQuery);
        button->setObjectName(name + QStringLiteral("Button"));
        button->setText(QStringLiteral("..."));
        SetPanelCondition(button, QString(), QString(), 0, lookupKind);
        layout->insertWidget(at + 2, button);
    }
    return edit;
}

void TfrmDeclaredQuery::IniForm()
{
    if (m_declaration.period == QueryPeriod::ThisMonth) {
        const QDateTime today = serverTime ? serverTime() : GetServerTime(connection());
        const QString first = MonthStart(0, today).toString(QStringLiteral("yyyy-MM-dd"));
        const QString last = MonthEnd(0, today).toString(QStringLiteral("yyyy-MM-dd"));
        dtBeginDate->setText(first);
        dtEndDate->setText(last);
        strQuerystr = QStringLiteral(" 1=1  and ") + metadata::cond::dateBetween(m_declaration.dateField, first, last);
        strQueryExplain = PeriodExplanation("本月");
    }
    TfrmRootQryChart::IniForm();
}

void TfrmDeclaredQuery::dtsReportAfterOpen()
{
    TfrmRootReport::dtsReportAfterOpen();
    const QStringList& masked = m_declaration.maskedFields;
    if (masked.isEmpty())
        return;
    const forms::FormOperator& user = context().SessionUser;
    ApplyCostPriceMask(connection(), TSessionUser{user.UserNo, user.UserCode, user.UserName}, dtsReport, masked.value(0), masked.value(1),
                       masked.value(2));
}

void TfrmDeclaredQuery::ViewDetail(int)
{
    if (!dtsReport.isActive() || dtsReport.recordCount() == 0 || !context().launcher)
        return;
    switch (m_declaration.drill.rule) {
    case QueryDrill::Rule::Document:
        drillToDocument();
        break;
    case QueryDrill::Rule::Query:
        drillToQuery();
        break;
    case QueryDrill::Rule::None:
        break;
    }
}

void TfrmDeclaredQuery::drillToDocument()
{
    const QString orderNo = dtsReport.value(QStringLiteral("OrderNo")).toString();
    if (orderNo.isEmpty())
        return;
    windows::WindowRequest request;
    request.orderNo = orderNo;
    request.mode = windows::OpenMode::View;
    context().launcher->openOwned(m_declaration.drill.target, request, this);
}

void TfrmDeclaredQuery::drillToQuery()
{
    QString pending = strQuerystr;
    try {
        for (const QueryDrillKey& key : m_declaration.drill.keys)
            pending += QStringLiteral(" And ")
                + metadata::cond::textCompare(key.column, metadata::Compare::Equal, dtsReport.value(key.field).toString());
    } catch (const metadata::ConditionError& error) {
        ShowError(Translate(error.message()));
        return;
    }
    auto* target = qobject_cast<TfrmRootReport*>(context().launcher->openOwned(m_declaration.drill.target, {}, this));
    if (!target)
        return;
    for (const QString& name : m_declaration.drill.copiedEdits) {
        auto* from = findChild<QLineEdit*>(name);
        auto* to = target->findChild<QLineEdit*>(name);
        if (from && to)
            to->setText(from->text());
    }
    target->strPendingQuery = pending;
    target->strPendingExplain = strQueryExplain;
    target->suiBtQuery->click();
}

} // namespace lumora::reports
