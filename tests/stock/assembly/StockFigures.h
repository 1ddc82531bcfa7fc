#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include "platform/db/Connection.h"

// The stock rows and goods' costs of an account set, read for a test to look into; whether a round
// trip left them as they were is the ledger snapshot's to tell (tests/support/LedgerSnapshot.h).
namespace lumora::test {

struct StockRow {
    QString storeNo;
    QString goodsNo;
    double quantity = 0;
    double costPrice = 0;
    QString amount; // exact, 4 decimals
};

struct StockFigures {
    QList<StockRow> stock;          // CKCurrStore by warehouse and goods
    QMap<QString, double> goodsCost; // JBGoods.CostPrice
};

StockFigures ReadStockFigures(db::Connection& connection);

// The stock row of one goods in one warehouse (a zero row when missing).
StockRow StockOf(const StockFigures& figures, const QString& storeNo, const QString& goodsNo);

// A stock row and its goods' cost: Quantity at CostPrice, Amount = their product.
void PutStock(db::Connection& connection, const QString& storeNo, const QString& goodsNo, double quantity, double cost);

// The approved manufacture order MO1 of department D1 (2 to 20 November 2026) for 100 P, which needs
// 200 M1 at 2 and 100 M2 at 3 (lines 1 and 2), and their stock in warehouse S1: M1 500 at 2, M2 300
// at 3. The department, the warehouse and the goods are the caller's.
void AddManufactureOrderMO1(db::Connection& connection);

} // namespace lumora::test
