#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace lumora::db {
class Connection;
}
namespace lumora::data {
class DataSet;
}

// The planning procedures of the account database, run as C++ on the caller's connection: the
// sales-order lines still to plan, the dated demand and supply of one goods, the plans a
// requirements run may take and the sums of a consolidation's balance rows over a period.
namespace lumora::stock::production::planning {

// The kinds of rows a consolidation balance holds (SCMrpPlanBala.OrderName) and the sources of
// demand and supply they come from.
inline constexpr const char* kOpeningRow = "期初库存";
inline constexpr const char* kProposalRow = "建议生产";
inline constexpr const char* kSalesOrderRow = "销售订单";
inline constexpr const char* kPurchaseOrderRow = "进货订单";
inline constexpr const char* kManuOrderRow = "加工单";
inline constexpr const char* kPlanRow = "主生产计划";

// P_AutoCreatePlan: the lines of open sales orders (approved, not finished, not reversed) not yet
// planned, whose delivery day lies from `begin` to `end`, restricted to one order number and one
// goods code when they are not empty. Columns: btSelect (0), OrderDate, DeliveryDate, OrderNo,
// SerialNo, GoodsNo, GoodsCode, GoodsName, Model, BaseUnit, Quantity, PQuantity (what is still to
// deliver, never below 0) and FinishDate (the delivery date), by delivery date, order and line.
void OpenSalesLinesToPlan(data::DataSet& target, db::Connection& connection, const QDate& begin, const QDate& end,
                          const QString& orderNo = {}, const QString& goodsCode = {});

// One dated movement of a goods as planning sees it: InOutFlag 0 brings stock in, 1 takes it out.
struct PlannedMovement {
    QString workDate; // "yyyy-MM-dd HH:mm:ss"
    QString orderName;
    QString orderNo;
    int inOutFlag = 0;
    double quantity = 0;
};

// P_MrpCalSCPlan: the positive remainders of a goods' open documents, by day, supply first within
// a day. Demand: open sales orders on their delivery date (what is still to deliver), leaving out
// the orders the consolidation run `runKey` excluded; material lines of approved, unfinished
// manufacture orders on their begin date (what is still to issue). Supply: open purchase orders on
// their delivery date (still to receive), approved unfinished manufacture orders of the goods on
// their end date (still to receive) and approved, unstopped plans on their finish date (not yet
// ordered).
QList<PlannedMovement> PlannedMovements(db::Connection& connection, const QString& goodsNo, const QString& runKey);

// P_MrpPlanORder: the approved, unstopped plans with more planned than ordered, offering the
// remainder. Columns: btSelect (0), PlanDate (the plan's date), FinishDate, OrderNo, GoodsNo,
// GoodsCode, GoodsName, Model, BaseUnit, Quantity; by finish date and number.
void OpenPlansForMrp(data::DataSet& target, db::Connection& connection);

// P_GetTSStoreQty: the goods' balance rows of one flag whose calendar day lies from `begin`'s to
// `end`'s, summed: sales-order demand, other demand, planned receipts (supply other than the
// opening row and the proposals) and proposed production. A non-empty run key keeps to the rows
// of that run.
struct PeriodQuantities {
    double orderNeedQty = 0;
    double otherNeedQty = 0;
    double planReciveQty = 0;
    double scQty = 0;
};
PeriodQuantities SumBalanceRows(db::Connection& connection, const QString& goodsNo, const QDateTime& begin, const QDateTime& end,
                                int isZhenghe, const QString& runKey = {});

} // namespace lumora::stock::production::planning
