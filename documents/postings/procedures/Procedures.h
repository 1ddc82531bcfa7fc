#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

#include "documents/postings/procedures/PreparedStatement.h"

namespace lumora::db {
class Connection;
}

// The stock, cost and progress procedures of the account database, run as C++ on the caller's
// connection inside its open transaction (each raises without one). Arguments travel in named
// structs, so that no caller depends on an argument order. Quantities are kept at 6 decimals and
// costs at 6, money at 4: every addition adds a rounded delta and rounds the sum, so that a posting
// and its reversal cancel exactly on both engines. Stock is only ever added to in one statement.
//
// Each procedure has a class that prepares its statements once, for callers that run it per line,
// and a function that runs it once.
namespace lumora::documents {

// Quantities and costs are held to this many decimals.
inline constexpr int kQuantityDecimals = 6;
inline constexpr int kCostDecimals = 6;

// value rounded half away from zero to 6 decimals: the double nearest the decimal.
double RoundQuantity(double value);
double RoundCost(double value);

// "column=<column plus one bound quantity, rounded to 6 decimals>" (a null counts as 0): the
// additive update of a quantity, the same on both engines.
QString AddQuantitySql(const QString& column);

// ---- P_InOutCurrStock ---------------------------------------------------------------------------

struct InOutCurrStockArgs {
    QString goodsNo;
    QString storeNo;
    double quantity = 0; // posted as it stands (a red copy's quantity is negative)
    int negInFlag = 0;   // 1: refuse a decrease that would end below zero
    int inOutFlag = 0;   // 0 into the warehouse, 1 out of it
};

struct InOutCurrStockResult {
    int returnMsg = 0;    // 1 when refused: the stock was left as it was
    double returnQty = 0; // the stock of the goods in the warehouse afterwards (when refused: the stock before)
};

// Adds the quantity to (out of) the CKCurrStore row of the warehouse and goods in one statement,
// creating the row at the goods' cost when it is missing, so that two connections posting the
// first stock of a goods at once end in one row with the exact sum. The row's Amount follows as
// Quantity × CostPrice. An increase is never refused. The caller holds the goods' row lock.
class InOutCurrStockProcedure {
public:
    explicit InOutCurrStockProcedure(db::Connection& connection);
    InOutCurrStockResult run(const InOutCurrStockArgs& args);

private:
    double add(const QString& goodsNo, const QString& storeNo, double delta);

    db::Connection& m_connection;
    PreparedStatement m_upsert;
};

InOutCurrStockResult P_InOutCurrStock(db::Connection& connection, const InOutCurrStockArgs& args);

// ---- P_UpdateCostPrice and the cost log ---------------------------------------------------------

// Costing methods (the account set's StorageCountType). 1 and 2 are costed as 0.
inline constexpr int kMovingAverage = 0;
inline constexpr int kLastPurchasePrice = 3;

struct UpdateCostPriceArgs {
    QString goodsNo;
    double buyQty = 0;
    double buyPrice = 0;
    int inOutFlag = 0;        // 0 coming in, 1 going back out
    int storageCountType = 0; // costing method
    // The step is logged in CKCostLog under the document's header table, number and line, so that
    // its un-approval or red copy can undo it.
    QString tableName;
    QString orderNo;
    QVariant serialNo;
};

// What a cost step starts from: the goods' cost and its stock in all warehouses.
struct GoodsCost {
    double cost = 0;
    double stock = 0;
};

// The cost and stock of each of the goods (the ones found), read in one statement per db::kKeySlice goods.
// Read them after the goods' rows are locked, so that nothing changes them until the transaction ends.
QHash<QString, GoodsCost> ReadGoodsCosts(db::Connection& connection, QStringList goods);

// What one cost step did. applied is false when the rule left the cost alone (nothing logged).
struct CostStep {
    bool applied = false;
    double costBefore = 0;
    double costAfter = 0;
};

class CostStatements;

// The cost step of one line on the goods' cost and stock, in memory: what run() below does but
// its writes. state.cost becomes the cost after the step; the stock is the caller's to move.
CostStep PlanCostStep(const UpdateCostPriceArgs& args, GoodsCost& state);

// Moving average (method 0), Q being the goods' stock in all warehouses before the posting, C its
// cost, q the quantity coming in (negative going out) at price p:
//   coming in (q > 0):  C' = (Q·C + q·p)/(Q + q), or p when Q <= 0;
//   going out (q < 0):  C' = (Q·C + q·p)/(Q + q), the cost unchanged when Q + q <= 0 or C' < 0.
// Last purchase price (method 3): q > 0 coming in sets C := p; nothing else changes the cost.
// The new cost (6 decimals) goes into JBGoods.CostPrice and every CKCurrStore row of the goods
// (Amount = Quantity × CostPrice), and an applied step adds one CKCostLog row. The goods' row is
// locked first.
class UpdateCostPriceProcedure {
public:
    explicit UpdateCostPriceProcedure(db::Connection& connection);
    // Locks the goods' row and reads its cost and stock first.
    CostStep run(const UpdateCostPriceArgs& args);
    // Runs on a state read by ReadGoodsCosts under the goods' lock and kept in step with the stock
    // posted since; state.cost becomes the cost after the step.
    CostStep run(const UpdateCostPriceArgs& args, GoodsCost& state);

    ~UpdateCostPriceProcedure();

private:
    db::Connection& m_connection;
    std::unique_ptr<CostStatements> m_statements;
    PreparedStatement m_log;
};

CostStep P_UpdateCostPrice(db::Connection& connection, const UpdateCostPriceArgs& args);

// ---- Postings by set ----------------------------------------------------------------------------
// A document's stock and cost postings written as a few statements whatever its number of lines.
// The caller holds the goods' row locks and has added up the lines of one goods first: one
// statement may not touch a row twice.

// What one goods' lines move in one warehouse: added (negative: taken out). With takesGoodsCost
// the row takes the goods' cost (JBGoods.CostPrice, written before by WriteGoodsCosts with this
// warehouse left to the stock posting) in the same statement as its quantity.
struct StockDelta {
    QString goodsNo;
    double delta = 0;
    bool takesGoodsCost = false;
};

// Adds each delta to the CKCurrStore row of the warehouse and goods, creating missing rows at the
// goods' cost, one statement per db::kKeySlice goods: P_InOutCurrStock for many goods, without
// its refusal (the caller decides from the quantities returned). Amount follows as Quantity ×
// CostPrice. Returns the new quantity of each goods.
QHash<QString, double> AddStockByGoods(db::Connection& connection, const QString& storeNo, const QList<StockDelta>& deltas);
// The same without the quantities, for a caller that does not look at them: the statements are sent
// with the next one that needs an answer (Connection::executeLater). A goods that does not exist
// fails either (its stock row's foreign key).
void AddStockByGoodsLater(db::Connection& connection, const QString& storeNo, const QList<StockDelta>& deltas);

// The last purchase prices a purchase writes into its goods' rows: LastBuyPrice of each goods and
// LastBuyDate, the purchase's date.
struct LastPurchasePrices {
    QString date;
    QHash<QString, double> prices;
};

// Writes the last purchase prices: one statement per db::kKeySlice goods, sent with the next one
// that needs an answer.
void WriteLastPurchasePrices(db::Connection& connection, const LastPurchasePrices& last);

// Writes each goods' new cost into JBGoods.CostPrice and its CKCurrStore rows (Amount = Quantity ×
// CostPrice): two statements per db::kKeySlice goods, sent with the next one that needs an answer.
// With `last`, the goods' rows take their last purchase prices in the same statement as their new
// costs (each goods' row is written once). The stock rows of leftStore (when given) are left to
// the stock posting that follows, whose deltas take the goods' cost (StockDelta::takesGoodsCost):
// each of those rows is written once too.
void WriteGoodsCosts(db::Connection& connection, const QHash<QString, double>& costs, const LastPurchasePrices* last = nullptr,
                     const QString& leftStore = {});

// A cost step to log in CKCostLog under a document's line.
struct CostLogEntry {
    QVariant serialNo;
    QString goodsNo;
    double costBefore = 0;
    double costAfter = 0;
};

// Logs the steps of the document (its header table and number) in the order given (their LogNo
// ascending), one statement per db::kKeySlice rows, sent with the next one that needs an answer.
void LogCostSteps(db::Connection& connection, const QString& tableName, const QString& orderNo, const QList<CostLogEntry>& steps);

// The new cost of the rule above (not rounded); returns false when the rule leaves the cost alone.
// stock is Q, quantity q (signed: negative going out).
bool CostAfterStep(int storageCountType, double stock, double cost, double quantity, double price, double* costAfter);

// One logged cost step of a document, in the order it was taken.
struct CostLogRow {
    qint64 logNo = 0;
    QString goodsNo;
    QVariant serialNo;
    double costBefore = 0;
    double costAfter = 0;
};

QList<CostLogRow> ReadCostSteps(db::Connection& connection, const QString& tableName, const QString& orderNo);

// A line of the document whose steps are undone, in posting order: what its posting brought in
// (negative: took out) at which price.
struct CostLine {
    QVariant serialNo;
    QString goodsNo;
    double inQuantity = 0;
    double price = 0;
};

struct UndoCostStepsArgs {
    QString tableName;
    QString orderNo;
    int storageCountType = 0;
    QList<CostLine> lines; // the document's lines in posting order, for the inverse rule
    bool goodsLocked = false; // the caller holds the goods' row locks already
};

// Undoes the logged cost steps of a document, newest first, and removes their log rows; run
// before the document's stock is taken back. A step whose goods still has the cost it left gets
// its cost before back; otherwise (another document changed the cost since) the inverse rule:
// C = (Q·C' − q·p)/(Q − q), Q the goods' stock as the step left it, the cost unchanged when
// Q − q <= 0 or C < 0; under the last purchase price the cost stays. The goods' rows are locked
// first unless the caller holds their locks.
void UndoCostSteps(db::Connection& connection, const UndoCostStepsArgs& args);

// ---- P_UpdateJXOrderFinishi ---------------------------------------------------------------------

// Order kinds: 0 purchase order, 1 purchase return order, 2 sales order, 3 sales return order.
struct UpdateJXOrderFinishiArgs {
    QString orderNo;
    QVariant serialNo;
    double quantity = 0;
    int addFlag = 0; // 0 adds, 1 subtracts
    int jxFlag = 0;
};

// The tables of an order kind: header, lines and the lines' progress column. An unknown kind
// raises std::invalid_argument.
struct OrderKindTables {
    QString header;
    QString lines;
    QString progress;
};
OrderKindTables OrderKindOf(int jxFlag);

// Adds the quantity to the received (InStoreQty, kinds 0 and 1) or delivered (OutStoreQty, kinds
// 2 and 3) quantity of the order line and keeps the order's FinishFlag in step: 1 exactly when
// every line's |progress| >= |Quantity|, else 0. A key that matches no order line changes nothing.
// ReturnQty does not count. An unknown kind raises std::invalid_argument.
class UpdateJXOrderFinishiProcedure {
public:
    explicit UpdateJXOrderFinishiProcedure(db::Connection& connection);
    void run(const UpdateJXOrderFinishiArgs& args);

    // The two halves of run, for a caller that moves many lines: the progress of one line (false
    // when the key matches no line), then the finish flag of each order moved, once, after all its
    // lines, so that the order's header is locked after its lines in every posting.
    bool addProgress(const UpdateJXOrderFinishiArgs& args);
    void updateFinishFlag(const QString& orderNo, int jxFlag);
    // The finish flags of the orders of one kind whose lines are named (order number, line number;
    // ascending), after the lines' progress was added: per db::kKeySlice lines, the headers of the
    // orders of the lines that exist are locked in ascending order and their flags computed, two
    // statements sent with the next one that needs an answer (Connection::executeLater).
    void updateFinishFlagsOfLines(const QList<QPair<QString, int>>& lines, int jxFlag);

private:
    std::size_t kindIndex(int jxFlag) const;

    db::Connection& m_connection;
    // Per order kind: the progress addition and the finish flag.
    std::vector<PreparedStatement> m_progress;
    std::vector<PreparedStatement> m_finish;
};

void P_UpdateJXOrderFinishi(db::Connection& connection, const UpdateJXOrderFinishiArgs& args);

// ---- P_UpdateManuFinishi ------------------------------------------------------------------------

struct UpdateManuFinishiArgs {
    QString orderNo;
    QVariant serialNo;
    double quantity = 0;
    int addFlag = 0; // 0 adds to the issued quantity, 1 subtracts
};

// Adds the quantity to TakeQuantity (quantity issued) of the manufacture-order line
// (SCManuOrderDetail, OrderNo, SerialNo).
class UpdateManuFinishiProcedure {
public:
    explicit UpdateManuFinishiProcedure(db::Connection& connection);
    void run(const UpdateManuFinishiArgs& args);

private:
    db::Connection& m_connection;
    PreparedStatement m_update;
};

void P_UpdateManuFinishi(db::Connection& connection, const UpdateManuFinishiArgs& args);

} // namespace lumora::documents
