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

} // namespace lumora::test
