/*
 * Puts the rows that planning works on into the tables with plain INSERT statements, and reads
 * results back as text lines that a test can compare in one expectation. The insert helpers run at
 * once on the connection they are given and share no state, so the calls may be mixed freely. A
 * sales order takes one call for its header and one for each line, while purchase and manufacture
 * orders write their header and single line together.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <QSqlQuery>

#include "platform/db/Connection.h"
#include "tests/documents/postings/support/PostingFixture.h"

// The documents planning reads, inserted straight into their tables: sales and purchase orders,
// plans, manufacture orders and bills. Orders are approved and open unless a case says otherwise.
namespace lumora::test::planning {

// Shared by sales and purchase orders, whose headers carry the same three flags. Fields are filled
// in order, so `{1, 1}` gives an approved order with FinishFlag set and HasRed left at 0.
struct OrderState {
    int checkFlag = 1;
    int finishFlag = 0;
    int hasRed = 0;
};

// Writes the header alone; the order has no goods until addSalesLine is called with the same
// number. The order date is fixed, so cases differ by delivery date.
inline void addSalesOrder(db::Connection& connection, const QString& orderNo, const QString& deliveryDate, OrderState state = {})
{
    connection.execute(QStringLiteral("INSERT INTO XSOrder (OrderNo, OrderDate, DeliveryDate, CheckFlag, FinishFlag, HasRed) "
                                      "VALUES (?, '2026-11-01 08:00:00', ?, ?, ?, ?)"),
                       {orderNo, deliveryDate, state.checkFlag, state.finishFlag, state.hasRed});
}

// The caller numbers the lines, which lets one order hold several goods. A line starts with
// PlanFlag 0 unless told otherwise.
inline void addSalesLine(db::Connection& connection, const QString& orderNo, int serialNo, const QString& goodsNo, double quantity,
                         double outStoreQty = 0, int planFlag = 0)
{
    connection.execute(QStringLiteral("INSERT INTO XSOrderDetail (OrderNo, SerialNo, GoodsNo, Quantity, OutStoreQty, PlanFlag) VALUES (?, ?, ?, ?, ?, ?)"),
                       {orderNo, serialNo, goodsNo, quantity, outStoreQty, planFlag});
}

// The state comes last, so a case that changes it must also spell out inStoreQty.
inline void addPurchaseOrder(db::Connection& connection, const QString& orderNo, const QString& deliveryDate, const QString& goodsNo,
                             double quantity, double inStoreQty = 0, OrderState state = {})
{
    connection.execute(QStringLiteral("INSERT INTO JHOrder (OrderNo, OrderDate, DeliveryDate, CheckFlag, FinishFlag, HasRed) "
                                      "VALUES (?, '2026-11-01 08:00:00', ?, ?, ?, ?)"),
                       {orderNo, deliveryDate, state.checkFlag, state.finishFlag, state.hasRed});
    connection.execute(QStringLiteral("INSERT INTO JHOrderDetail (OrderNo, SerialNo, GoodsNo, Quantity, InStoreQty) VALUES (?, 1, ?, ?, ?)"),
                       {orderNo, goodsNo, quantity, inStoreQty});
}

// A plan carries its goods on its own row and has no detail table.
inline void addPlan(db::Connection& connection, const QString& orderNo, const QString& goodsNo, double quantity, const QString& finishDate,
                    double manuQuantity = 0, int checkFlag = 1, int stopFlag = 0)
{
    connection.execute(QStringLiteral("INSERT INTO SCMPlan (OrderNo, OrderDate, GoodsNo, Quantity, ManuQuantity, FinishDate, CheckFlag, StopFlag) "
                                      "VALUES (?, '2026-11-02 08:00:00', ?, ?, ?, ?, ?, ?)"),
                       {orderNo, goodsNo, quantity, manuQuantity, finishDate, checkFlag, stopFlag});
}

// A manufacture order of `product` between the two dates with one material line.
inline void addManuOrder(db::Connection& connection, const QString& orderNo, const QString& product, double quantity, double inStoreQty,
                         const QString& beginDate, const QString& endDate, const QString& material, double materialQty, double takeQty,
                         int inAllFlag = 0)
{
    // CheckFlag is a literal 1, so this helper makes approved orders only.
    connection.execute(QStringLiteral("INSERT INTO SCManuOrder (OrderNo, OrderDate, GoodsNo, Quantity, InStoreQty, BeginDate, EndDate, CheckFlag, InAllFlag) "
                                      "VALUES (?, '2026-11-02 08:00:00', ?, ?, ?, ?, ?, 1, ?)"),
                       {orderNo, product, quantity, inStoreQty, beginDate, endDate, inAllFlag});
    // The material quantity is stored as given, not multiplied by the product quantity.
    connection.execute(QStringLiteral("INSERT INTO SCManuOrderDetail (OrderNo, SerialNo, GoodsNo, Quantity, TakeQuantity) VALUES (?, 1, ?, ?, ?)"),
                       {orderNo, material, materialQty, takeQty});
}

// The quantity is per one product and the loss rate is a percentage, 10 meaning 10%.
inline void addComponent(db::Connection& connection, const QString& product, const QString& component, double quantity, double loseRate = 0)
{
    connection.execute(QStringLiteral("INSERT INTO JBGoodsCombine (GoodsNo, CGoodsNo, Quantity, LoseRate) VALUES (?, ?, ?, ?)"),
                       {product, component, quantity, loseRate});
}

// A warehouse with its planning flag (a null QVariant leaves the flag Null) holding stock of goods.
inline void addPlanningStock(db::Connection& connection, const QString& storeNo, const QVariant& mrpFlag, const QString& goodsNo, double quantity)
{
    // Only the first call for a warehouse creates it and sets its flag; a later call with the same
    // number adds stock and ignores its mrpFlag.
    if (!connection.scalar(QStringLiteral("SELECT StoreNo FROM JBStore WHERE StoreNo=?"), {storeNo}).isValid()) {
        addStore(connection, storeNo);
        connection.execute(QStringLiteral("UPDATE JBStore SET MrpFlag=? WHERE StoreNo=?"), {mrpFlag, storeNo});
    }
    connection.execute(QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity) VALUES (?, ?, ?)"), {storeNo, goodsNo, quantity});
}

// Rows of a query, each "a|b|c" with numbers as they read.
inline QStringList rowsOf(db::Connection& connection, const QString& sql, const QVariantList& values = {})
{
    QStringList rows;
    // The values are bound to the question marks in order.
    QSqlQuery query = connection.exec(sql, values);
    while (query.next()) {
        QStringList cells;
        // The column count comes from the result itself, so any SELECT fits. Null is spelled out
        // to keep it apart from an empty text.
        for (int i = 0; i < query.record().count(); ++i)
            cells << (query.value(i).isNull() ? QStringLiteral("null") : query.value(i).toString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace lumora::test::planning
