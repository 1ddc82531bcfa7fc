#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

#include "platform/db/Connection.h"

// Rows the desktop tests read: deliveries, receipts and tickets around the range 2026-11-05 to
// 2026-11-20, each of them in or out of the figures for one reason.
namespace lumora::test::desk {

inline const QDate rangeStart(2026, 11, 5);
inline const QDate rangeEnd(2026, 11, 20);

inline void run(db::Connection& c, const QString& sql, const QVariantList& values = {})
{
    c.execute(sql, values);
}

// A client, the retail client "0", one goods item and an account of a sub-type of the bank type.
inline void addPartners(db::Connection& c)
{
    run(c, QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName) VALUES ('G1', 'G1', 'Goods 1')"));
    run(c, QStringLiteral("INSERT INTO JBClient (ClientNo, ClientCode, ClientName) VALUES ('C1', 'C1', 'Client 1')"));
    run(c, QStringLiteral("INSERT INTO JBClient (ClientNo, ClientCode, ClientName) VALUES ('0', 'RetailClient-999', 'Retail')"));
    run(c, QStringLiteral("INSERT INTO JBAccountObj (TypeNo, ParentNo, TypeCode, TypeName, AutoCode) "
                          "VALUES ('T51', '00000005', '051', 'Online bank', '00000001000000020000000300000005T51')"));
    run(c, QStringLiteral("INSERT INTO JBAccountDetail (AccSubjectNo, AccSubjectCode, AccSubjectName, TypeNo) "
                          "VALUES ('A51', '051', 'Online account', 'T51')"));
}

// A delivery header (InOutTypeNo 2: a sales return) with one line of the quantity.
inline void addDelivery(db::Connection& c, const QString& orderNo, const QString& date, const QString& clientNo, int inOutType,
                        int checkFlag, double amount, double quantity)
{
    run(c, QStringLiteral("INSERT INTO CKXSCheck (OrderNo, OrderDate, ClientNo, InOutTypeNo, CheckFlag, Amount) VALUES (?,?,?,?,?,?)"),
        {orderNo, date, clientNo, inOutType, checkFlag, amount});
    run(c, QStringLiteral("INSERT INTO CKXSCheckDetail (OrderNo, SerialNo, GoodsNo, Quantity, Amount) VALUES (?, 1, 'G1', ?, ?)"),
        {orderNo, quantity, amount});
}

inline void addReceipt(db::Connection& c, const QString& orderNo, const QString& date, const QString& clientNo, const QVariant& account,
                       int checkFlag, double amount)
{
    run(c, QStringLiteral("INSERT INTO XSReceive (OrderNo, OrderDate, ClientNo, RePayType, CheckFlag, Amount) VALUES (?,?,?,?,?,?)"),
        {orderNo, date, clientNo, account, checkFlag, amount});
}

// The ticket tables as the front end writes them, where the account set has none yet.
inline void ensureTicketTables(db::Connection& c)
{
    const db::Dialect& d = c.dialect();
    run(c, d.expandTypeTokens(QStringLiteral(
               "CREATE TABLE IF NOT EXISTS QTSaleORder (OrderNo VARCHAR(30) NOT NULL PRIMARY KEY, OrderDate {datetime}, "
               "StoreNo VARCHAR(20), ShopNo VARCHAR(20), EmployeeNo VARCHAR(20), CashierNo VARCHAR(20), Operator VARCHAR(50), "
               "Amount {money} DEFAULT 0, RealAmount {money} DEFAULT 0, AdjustAmount {money} DEFAULT 0, CardCode VARCHAR(40), "
               "TotalFlag INTEGER DEFAULT 0, Memo VARCHAR(200), CashAmount {money} DEFAULT 0, CardAmount {money} DEFAULT 0, "
               "BankCardAmount {money} DEFAULT 0, Card1Amount {money} DEFAULT 0)")));
    run(c, d.expandTypeTokens(QStringLiteral(
               "CREATE TABLE IF NOT EXISTS QTSaleORderDetail (OrderNo VARCHAR(30) NOT NULL REFERENCES QTSaleORder (OrderNo), "
               "SerialNo INTEGER NOT NULL, GoodsNo VARCHAR(20), Quantity DOUBLE PRECISION DEFAULT 0, Price DOUBLE PRECISION DEFAULT 0, "
               "Discount DOUBLE PRECISION, Amount {money} DEFAULT 0, CKPrice DOUBLE PRECISION DEFAULT 0, CKAmount {money} DEFAULT 0, "
               "Memo VARCHAR(200), PRIMARY KEY (OrderNo, SerialNo))")));
}

// A ticket of a shop: its payment split and its lines' quantities (negative: taken back).
inline void addTicket(db::Connection& c, const QString& orderNo, const QString& date, const QString& shopNo, double amount,
                      const QList<double>& payments, const QList<double>& quantities)
{
    run(c, QStringLiteral("INSERT INTO QTSaleORder (OrderNo, OrderDate, StoreNo, ShopNo, CashierNo, Amount, RealAmount, TotalFlag, "
                          "CashAmount, CardAmount, BankCardAmount, Card1Amount) VALUES (?,?,'S',?,'K',?,?,0,?,?,?,?)"),
        {orderNo, date, shopNo, amount, amount, payments.value(0), payments.value(1), payments.value(2), payments.value(3)});
    for (int i = 0; i < quantities.size(); ++i)
        run(c, QStringLiteral("INSERT INTO QTSaleORderDetail (OrderNo, SerialNo, GoodsNo, Quantity, Amount) VALUES (?,?,'G1',?,?)"),
            {orderNo, i + 1, quantities[i], quantities[i] * 10});
}

// Drops a table the account set may hold, with what depends on it.
inline void dropIfThere(db::Connection& c, const QString& table)
{
    run(c, QStringLiteral("DROP TABLE IF EXISTS %1%2").arg(table, c.backend() == db::Backend::Postgres ? QStringLiteral(" CASCADE") : QString()));
}

// Every row of the range's figures: each delivery, receipt and ticket in or out for one reason.
inline void addRangeFigures(db::Connection& c)
{
    addPartners(c);
    addDelivery(c, QStringLiteral("D0"), QStringLiteral("2026-11-04 23:59:59"), QStringLiteral("C1"), 1, 1, 500, 50); // before the range
    addDelivery(c, QStringLiteral("D1"), QStringLiteral("2026-11-20 18:00:00"), QStringLiteral("C1"), 1, 1, 100, 15); // last day counts
    addDelivery(c, QStringLiteral("D2"), QStringLiteral("2026-11-07 00:00:00"), QStringLiteral("C1"), 1, 0, 50, 4);  // not approved
    addDelivery(c, QStringLiteral("D3"), QStringLiteral("2026-11-08 00:00:00"), QStringLiteral("0"), 1, 1, 70, 7);   // retail client
    addDelivery(c, QStringLiteral("D4"), QStringLiteral("2026-11-09 00:00:00"), QStringLiteral("C1"), 2, 1, 30, 3);  // a return
    addDelivery(c, QStringLiteral("D5"), QStringLiteral("2026-11-21 00:00:00"), QStringLiteral("C1"), 1, 1, 999, 9); // after the range
    addDelivery(c, QStringLiteral("D6"), QStringLiteral("2026-11-10 00:00:00"), QStringLiteral("C1"), 1, 1, 20, 2);  // reversed by D7
    addDelivery(c, QStringLiteral("D7"), QStringLiteral("2026-11-10 00:00:00"), QStringLiteral("C1"), 1, 1, -20, -2);
    addReceipt(c, QStringLiteral("R1"), QStringLiteral("2026-11-06 00:00:00"), QStringLiteral("C1"), QStringLiteral("00000001"), 1, 40);
    addReceipt(c, QStringLiteral("R2"), QStringLiteral("2026-11-07 00:00:00"), QStringLiteral("C1"), QStringLiteral("00000002"), 1, 60);
    addReceipt(c, QStringLiteral("R3"), QStringLiteral("2026-11-08 00:00:00"), QStringLiteral("C1"), QStringLiteral("A51"), 1, 5);
    addReceipt(c, QStringLiteral("R4"), QStringLiteral("2026-11-08 00:00:00"), QStringLiteral("0"), QStringLiteral("00000001"), 1, 70);
    addReceipt(c, QStringLiteral("R5"), QStringLiteral("2026-11-09 00:00:00"), QStringLiteral("C1"), QStringLiteral("00000001"), 0, 1000);
    addReceipt(c, QStringLiteral("R6"), QStringLiteral("2026-11-09 00:00:00"), QStringLiteral("C1"), QVariant(QMetaType(QMetaType::QString)), 1, 9);
    ensureTicketTables(c);
    addTicket(c, QStringLiteral("T1"), QStringLiteral("2026-11-06 09:00:00"), QStringLiteral("S1"), 30, {30, 0, 0, 0}, {2, 1});
    addTicket(c, QStringLiteral("T2"), QStringLiteral("2026-11-07 09:00:00"), QStringLiteral("S2"), 15, {0, 10, 5, 0}, {3, -1});
    addTicket(c, QStringLiteral("T3"), QStringLiteral("2026-11-20 21:00:00"), QStringLiteral("S1"), 12, {0, 0, 0, 12}, {1});
    addTicket(c, QStringLiteral("T4"), QStringLiteral("2026-11-21 09:00:00"), QStringLiteral("S3"), 100, {100, 0, 0, 0}, {10});
}

} // namespace lumora::test::desk
