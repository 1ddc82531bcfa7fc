/*
 * Builds a planning scenario through the document and planning services: an approved sales order,
 * its consolidation into plans, their approval and a requirements run. Each step feeds the next,
 * so the order of calls is fixed: the order number decides which open lines are chosen, the same
 * lines and proposals go from the consolidation to its confirmation, and the plan numbers become
 * the run's demands. The dates are constants, and a refused step ends the sequence with an
 * exception.
 */
#include "stock/production/planning/PlanningDemo.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <stdexcept>

#include "documents/service/DocumentService.h"
#include "documents/state/DocumentState.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"
#include "stock/production/orders/ProductionOrders.h"
#include "stock/production/planning/Planning.h"
#include "stock/production/planning/PlanningProcedures.h"
#include "trade/orders/OrderKind.h"
#include "trade/side/TradeDocument.h"

namespace lumora::stock::production::planning {

namespace {

// The master rows of the set the planning names (keys of accountdb/demo).
const QString kCustomer = QStringLiteral("1111000001");
// Has the same digits as the customer's key but goes into StoreNo, so the two constants must stay
// separate.
const QString kMainStore = QStringLiteral("1111000001");
const QString kSalesDepartment = QStringLiteral("11110006");
const QString kSalesman = QStringLiteral("1111000002");
const QString kOfficeSet = QStringLiteral("1111000040");

// A full hour on a day of 2026: at(11, 27, 10) is 27 November 2026, 10:00.
QDateTime at(int month, int day, int hour)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, 0));
}

QString orderOfOfficeSets(db::Connection& connection, const TAccountOptions& options, const QString& userName)
{
    const trade::OrderKind& kind = trade::SalesOrderKind();
    QVariantMap header = trade::NewOrderHeader(*kind.side);
    // The inserted values replace those NewOrderHeader set under the same keys; its other entries
    // stay.
    header.insert({{QStringLiteral("OrderDate"), QDate(2026, 11, 20).startOfDay()},
                   {QStringLiteral("DeliveryDate"), QDate(2026, 12, 10).startOfDay()},
                   {QStringLiteral("ClientNo"), kCustomer},
                   {QStringLiteral("StoreNo"), kMainStore},
                   {QStringLiteral("DepartmentNo"), kSalesDepartment},
                   {QStringLiteral("EmployeeNo"), kSalesman},
                   {QStringLiteral("Memo"), QStringLiteral("年末办公套装订货")},
                   {QStringLiteral("SettleTypeFlag"), trade::kSettleNone},
                   {QStringLiteral("PreAmount"), 0.0}});
    const double price = connection.scalar(QStringLiteral("SELECT SRefPrice FROM JBGoods WHERE GoodsNo=?"), {kOfficeSet}).toDouble();
    const QVariantMap line = kind.completeLine({{QStringLiteral("GoodsNo"), kOfficeSet},
                                                {QStringLiteral("StoreNo"), kMainStore},
                                                {QStringLiteral("Quantity"), 600.0},
                                                {QStringLiteral("OrigPrice"), price},
                                                {QStringLiteral("TaxRate"), 0.0}});
    // The approval matters: OpenSalesLinesToPlan lists lines of approved orders only, so an order
    // merely saved would not reach the consolidation.
    const documents::SaveResult result = documents::DocumentService(connection, options, userName, kind).CreateAndApprove(header, {line});
    if (!result.saved())
        throw std::runtime_error(result.error.toStdString());
    return result.orderNo;
}

} // namespace

void AddDemoPlanning(db::Connection& connection, const TAccountOptions& options, const QString& userName)
{
    try {
        const QString salesOrder = orderOfOfficeSets(connection, options, userName);

        // The planner chooses the office-set order among the open lines; the others stay out.
        data::DataSet open;
        // The bounds apply to the delivery date; the order's 10 December 2026 lies between them.
        OpenSalesLinesToPlan(open, connection, QDate(2026, 11, 1), QDate(2027, 12, 31));
        QList<ChosenLine> lines;
        // Unchosen lines go into the list too, because RunConsolidation learns from them which
        // orders to leave out.
        for (open.first(); !open.eof(); open.next()) {
            const QString orderNo = open.value(QStringLiteral("OrderNo")).toString();
            lines.append({orderNo, open.value(QStringLiteral("GoodsNo")).toString(), orderNo == salesOrder});
        }
        Consolidation run(connection, QStringLiteral("demo-consolidation"));
        const QDateTime consolidated = at(11, 27, 10);
        const QList<Suggestion> suggestions = RunConsolidation(run, lines, true, consolidated);
        // When stock covers the order there is no proposal, and so no plan to approve or to run.
        if (suggestions.isEmpty())
            throw std::runtime_error("the consolidation proposed no production");
        const QStringList plans = ConfirmConsolidation(run, options, userName, suggestions, lines, consolidated);
        // The run offers approved plans only: the planner approves them first.
        documents::DocumentService approval(connection, options, userName, SCMPlanType());
        for (const QString& plan : plans) {
            const documents::StepResult approved = approval.Approve(plan);
            // The reason may stand in either field; errorText is taken first, refusal when that is
            // empty.
            if (!approved)
                throw std::runtime_error((approved.errorText.isEmpty() ? approved.refusal : approved.errorText).toStdString());
        }

        // The run takes the consolidation's plans with their whole quantity, the loss rates counted.
        QList<PlanDemand> demands;
        // Plan and proposal are paired by index, which relies on ConfirmConsolidation returning
        // one number per proposal in the same order. The proposal's workDate becomes the demand's
        // finishDate.
        for (int i = 0; i < plans.size(); ++i)
            demands.append({plans.at(i), suggestions.at(i).goodsNo, suggestions.at(i).quantity, suggestions.at(i).workDate});
        // The flags are considerSafety and considerLoss; with the second, a component with a loss
        // rate of 5 is required 1.05 times.
        RunMrp(connection, options, userName, at(11, 28, 9), demands, {true, true});
    } catch (const documents::DocumentRefused& refused) {
        // Turns a refusal into the one exception type the header promises to callers.
        throw std::runtime_error(refused.text().toStdString());
    }
}

} // namespace lumora::stock::production::planning
