/*
 * Reads what planning works from, without writing anything: the sales lines and plans that can be
 * offered for choice, the expected movements of one goods, and period totals over the stored
 * balance rows. The queries share two status filters and mostly work with remainders, the ordered
 * or planned quantity less what is already done. Null flags and quantities count as 0. Days are
 * compared as the first ten characters of a date text, so a time of day does not move a row out of
 * its period.
 */
#include "stock/production/planning/PlanningProcedures.h"

#include <QSqlQuery>

#include <algorithm>

#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"

namespace lumora::stock::production::planning {

namespace {

// Gives the ten-character form that SUBSTR(WorkDate,1,10) is compared with; 27 November 2026,
// 10:00 becomes 2026-11-27, so the last day of a period counts in full.
QString dayText(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd"));
}

// An open order: approved, not finished, neither reversed nor a red copy.
QString openOrder(const QString& alias)
{
    // A Null CheckFlag means not approved, while a Null in the other three flags keeps the order
    // open.
    return QStringLiteral("COALESCE(%1.CheckFlag,0)=1 AND COALESCE(%1.FinishFlag,0)=0 AND COALESCE(%1.HasRed,0)=0 AND COALESCE(%1.RedFlag,0)=0")
        .arg(alias);
}

// An approved manufacture order or plan that still stands.
QString approvedProduction(const QString& alias)
{
    // Unlike openOrder this does not test FinishFlag; the queries add InAllFlag or StopFlag
    // themselves where completion or a stop matters.
    return QStringLiteral("COALESCE(%1.CheckFlag,0)=1 AND COALESCE(%1.HasRed,0)=0 AND COALESCE(%1.RedFlag,0)=0").arg(alias);
}

} // namespace

// Lists open sales lines not yet planned whose delivery day lies from begin to end, both included.
// PQuantity is what is still to deliver: 600 ordered and 150 out gives 450. A line delivered in
// full or beyond shows 0 but stays in the list.
void OpenSalesLinesToPlan(data::DataSet& target, db::Connection& connection, const QDate& begin, const QDate& end, const QString& orderNo,
                          const QString& goodsCode)
{
    QString sql = QStringLiteral(
                      "SELECT 0 AS btSelect, a.OrderDate, a.DeliveryDate, b.OrderNo, b.SerialNo, b.GoodsNo, g.GoodsCode, g.GoodsName, g.Model, "
                      "g.BaseUnit, b.Quantity, "
                      "CASE WHEN COALESCE(b.Quantity,0)-COALESCE(b.OutStoreQty,0)>0 THEN COALESCE(b.Quantity,0)-COALESCE(b.OutStoreQty,0) "
                      "ELSE 0 END AS PQuantity, a.DeliveryDate AS FinishDate "
                      "FROM XSOrderDetail b JOIN XSOrder a ON a.OrderNo=b.OrderNo JOIN JBGoods g ON g.GoodsNo=b.GoodsNo "
                      "WHERE %1 AND COALESCE(b.PlanFlag,0)<>1 AND SUBSTR(a.DeliveryDate,1,10)>=? AND SUBSTR(a.DeliveryDate,1,10)<=?")
                      .arg(openOrder(QStringLiteral("a")));
    QVariantList values{begin.toString(Qt::ISODate), end.toString(Qt::ISODate)};
    // An empty orderNo or goodsCode means no filter. Each condition is appended together with its
    // value, which keeps the values in the order of the placeholders.
    if (!orderNo.isEmpty()) {
        sql += QStringLiteral(" AND b.OrderNo=?");
        values << orderNo;
    }
    if (!goodsCode.isEmpty()) {
        sql += QStringLiteral(" AND g.GoodsCode=?");
        values << goodsCode;
    }
    // Has to come after the optional conditions, which still belong to the WHERE clause.
    sql += QStringLiteral(" ORDER BY a.DeliveryDate, b.OrderNo, b.SerialNo");
    target.open(connection, sql, values);
}

// Collects the open remainders of one goods from five sources. Sales orders and the components of
// manufacture orders are outflows (1); purchase orders, manufactured products and plans are
// inflows (0). The run's exclusions affect sales orders only. UNION ALL is needed because two
// order lines with the same date and quantity are both real demand, and UNION would merge them.
QList<PlannedMovement> PlannedMovements(db::Connection& connection, const QString& goodsNo, const QString& runKey)
{
    // One remainder per source row; the kind names travel as bound values like the keys.
    const QString sql =
        QStringLiteral(
            "SELECT a.DeliveryDate, CAST(? AS VARCHAR(40)), a.OrderNo, 1, COALESCE(b.Quantity,0)-COALESCE(b.OutStoreQty,0) "
            "FROM XSOrderDetail b JOIN XSOrder a ON a.OrderNo=b.OrderNo "
            "WHERE b.GoodsNo=? AND %1 AND COALESCE(b.Quantity,0)-COALESCE(b.OutStoreQty,0)>0 "
            "AND a.OrderNo NOT IN (SELECT t.OrderNo FROM SCMrpOrder_Temp t WHERE t.RunKey=?) "
            "UNION ALL "
            "SELECT a.BeginDate, CAST(? AS VARCHAR(40)), a.OrderNo, 1, COALESCE(b.Quantity,0)-COALESCE(b.TakeQuantity,0) "
            "FROM SCManuOrderDetail b JOIN SCManuOrder a ON a.OrderNo=b.OrderNo "
            "WHERE b.GoodsNo=? AND %2 AND COALESCE(a.InAllFlag,0)=0 AND COALESCE(b.Quantity,0)-COALESCE(b.TakeQuantity,0)>0 "
            "UNION ALL "
            "SELECT a.DeliveryDate, CAST(? AS VARCHAR(40)), a.OrderNo, 0, COALESCE(b.Quantity,0)-COALESCE(b.InStoreQty,0) "
            "FROM JHOrderDetail b JOIN JHOrder a ON a.OrderNo=b.OrderNo "
            "WHERE b.GoodsNo=? AND %3 AND COALESCE(b.Quantity,0)-COALESCE(b.InStoreQty,0)>0 "
            "UNION ALL "
            "SELECT a.EndDate, CAST(? AS VARCHAR(40)), a.OrderNo, 0, COALESCE(a.Quantity,0)-COALESCE(a.InStoreQty,0) "
            "FROM SCManuOrder a "
            "WHERE a.GoodsNo=? AND %2 AND COALESCE(a.InAllFlag,0)=0 AND COALESCE(a.Quantity,0)-COALESCE(a.InStoreQty,0)>0 "
            "UNION ALL "
            "SELECT a.FinishDate, CAST(? AS VARCHAR(40)), a.OrderNo, 0, COALESCE(a.Quantity,0)-COALESCE(a.ManuQuantity,0) "
            "FROM SCMPlan a "
            "WHERE a.GoodsNo=? AND %4 AND COALESCE(a.StopFlag,0)=0 AND COALESCE(a.Quantity,0)-COALESCE(a.ManuQuantity,0)>0")
            .arg(openOrder(QStringLiteral("a")), approvedProduction(QStringLiteral("a")), openOrder(QStringLiteral("a")),
                 approvedProduction(QStringLiteral("a")));
    // Values bind by position: kind name and goods for each branch, with the run key third in the
    // first branch only. A changed branch needs the same change here. kManuOrderRow stands for
    // both components and products, so only the flag tells their direction.
    QSqlQuery query = connection.exec(sql, {QString::fromUtf8(kSalesOrderRow), goodsNo, runKey, QString::fromUtf8(kManuOrderRow), goodsNo,
                                            QString::fromUtf8(kPurchaseOrderRow), goodsNo, QString::fromUtf8(kManuOrderRow), goodsNo,
                                            QString::fromUtf8(kPlanRow), goodsNo});
    QList<PlannedMovement> movements;
    while (query.next())
        movements.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString(), query.value(3).toInt(),
                          query.value(4).toDouble()});
    // Puts inflows before outflows within a day, so that a running balance counts a receipt before
    // that day's demand. With 10 in stock, 50 arriving and 40 leaving, it goes 60, 20 and not -30,
    // 20, a shortage that does not exist.
    std::stable_sort(movements.begin(), movements.end(), [](const PlannedMovement& a, const PlannedMovement& b) {
        const QStringView dayA = QStringView(a.workDate).left(10);
        const QStringView dayB = QStringView(b.workDate).left(10);
        if (dayA != dayB)
            return dayA < dayB;
        if (a.inOutFlag != b.inOutFlag)
            return a.inOutFlag == 0;
        // The full text, with any time of day, decides only after the direction; compared earlier,
        // it could put a morning delivery before an afternoon receipt.
        if (a.workDate != b.workDate)
            return a.workDate < b.workDate;
        // Name and number make the order repeatable, since the query itself has no ORDER BY.
        if (a.orderName != b.orderName)
            return a.orderName < b.orderName;
        return a.orderNo < b.orderNo;
    });
    return movements;
}

// Offers the plans that still have something to produce. The Quantity column is the remainder, not
// the planned total: 500 planned with a ManuQuantity of 200 shows 300, and a plan with nothing
// left is dropped.
void OpenPlansForMrp(data::DataSet& target, db::Connection& connection)
{
    target.open(connection,
                QStringLiteral("SELECT 0 AS btSelect, a.OrderDate AS PlanDate, a.FinishDate, a.OrderNo, a.GoodsNo, g.GoodsCode, g.GoodsName, "
                               "g.Model, g.BaseUnit, COALESCE(a.Quantity,0)-COALESCE(a.ManuQuantity,0) AS Quantity "
                               "FROM SCMPlan a JOIN JBGoods g ON g.GoodsNo=a.GoodsNo "
                               "WHERE %1 AND COALESCE(a.StopFlag,0)=0 AND COALESCE(a.Quantity,0)>COALESCE(a.ManuQuantity,0) "
                               "ORDER BY a.FinishDate, a.OrderNo")
                    .arg(approvedProduction(QStringLiteral("a"))));
}

// Totals the balance rows of one goods in a single pass, both end days included. Outflows of 600
// for sales and 50 for others, a receipt of 200 and a proposal of 450 give 600, 50, 200 and 450.
// Opening rows and proposals are kept out of the receipts. An outflow without a name counts as
// other need, but an inflow without one is in no total, because NOT IN is not true for Null.
PeriodQuantities SumBalanceRows(db::Connection& connection, const QString& goodsNo, const QDateTime& begin, const QDateTime& end,
                                int isZhenghe, const QString& runKey)
{
    QString sql = QStringLiteral(
        "SELECT "
        "SUM(CASE WHEN COALESCE(InOutFlag,0)<>0 AND OrderName=? THEN Quantity ELSE 0 END), "
        "SUM(CASE WHEN COALESCE(InOutFlag,0)<>0 AND (OrderName IS NULL OR OrderName<>?) THEN Quantity ELSE 0 END), "
        "SUM(CASE WHEN COALESCE(InOutFlag,0)=0 AND OrderName NOT IN (?,?) THEN Quantity ELSE 0 END), "
        "SUM(CASE WHEN OrderName=? THEN Quantity ELSE 0 END) "
        "FROM SCMrpPlanBala WHERE GoodsNo=? AND COALESCE(IsZhenghe,0)=? AND SUBSTR(WorkDate,1,10)>=? AND SUBSTR(WorkDate,1,10)<=?");
    const QString sales = QString::fromUtf8(kSalesOrderRow);
    const QString proposal = QString::fromUtf8(kProposalRow);
    // The order follows the placeholders: the sales name twice, proposal and opening for the
    // receipts' exclusion, proposal again for its own total, then the filters.
    QVariantList values{sales, sales, proposal, QString::fromUtf8(kOpeningRow), proposal, goodsNo, isZhenghe, dayText(begin), dayText(end)};
    // Without a key the totals span the rows of all runs that match the other filters.
    if (!runKey.isEmpty()) {
        sql += QStringLiteral(" AND RunKey=?");
        values << runKey;
    }
    QSqlQuery query = connection.exec(sql, values);
    PeriodQuantities sums;
    if (query.next()) {
        sums.orderNeedQty = query.value(0).toDouble();
        sums.otherNeedQty = query.value(1).toDouble();
        sums.planReciveQty = query.value(2).toDouble();
        sums.scQty = query.value(3).toDouble();
    }
    return sums;
}

} // namespace lumora::stock::production::planning
