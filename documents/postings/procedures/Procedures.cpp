/*
 * Posts stock, goods costs and order progress into the account tables, either line by line through
 * prepared statements or for whole sets of goods with multi-row statements. Deltas are rounded
 * before they are added, and the sums are rounded again in SQL. A cost step reads cost and stock,
 * plans the new cost in memory, then writes the goods, their stock rows and a log row; undoing
 * walks that log backwards while the document's stock is still posted. The set writers that return
 * nothing queue their statements, so costs have to be queued before a stock posting that copies
 * them.
 */
#include "documents/postings/procedures/Procedures.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/Posting.h"

namespace lumora::documents {

namespace {

// Halves go away from zero, so a negative value rounds to the exact negative of its positive twin
// and a reversal cancels its posting. With scale 1e6, 2.0000004 becomes 2000000.4, then 2000000,
// then 2.
double roundTo(double value, double scale)
{
    // Dividing the whole number by the power of ten gives the double nearest the decimal.
    return std::round(value * scale) / scale;
}

// A quantity expression rounded to 6 decimals, written once for both engines (PostgreSQL rounds
// numeric only, so the sum goes through numeric and back).
QString roundedQuantity(const QString& expression)
{
    return QStringLiteral("CAST(ROUND(CAST(%1 AS NUMERIC),6) AS DOUBLE PRECISION)").arg(expression);
}

// A money expression rounded to 4 decimals (money columns are numeric(18,4) or REAL).
QString roundedMoney(const QString& expression)
{
    return QStringLiteral("ROUND(CAST(%1 AS NUMERIC),4)").arg(expression);
}

// Compares at the 6 decimals costs are held to, so noise in further digits does not make a cost
// look changed: 1.2345671 and 1.2345674 are the same.
bool sameCost(double a, double b)
{
    return RoundCost(a) == RoundCost(b);
}

// A missing line number has to stay a null variant, stored as NULL; toInt() alone would turn it
// into line number 0.
QVariant serialValue(const QVariant& serialNo)
{
    return serialNo.isValid() && !serialNo.isNull() ? QVariant(serialNo.toInt()) : QVariant();
}

} // namespace

double RoundQuantity(double value)
{
    return roundTo(value, 1e6);
}

double RoundCost(double value)
{
    return roundTo(value, 1e6);
}

QString AddQuantitySql(const QString& column)
{
    // A column name cannot be bound as a value and goes into the SQL text itself, so it is checked
    // first.
    db::Dialect::requireSafeIdentifier(column);
    // For TakeQuantity the result is "TakeQuantity=" followed by the rounded form of
    // COALESCE(TakeQuantity,0)+?, leaving one placeholder that the caller binds before those of
    // its WHERE clause.
    return column + QLatin1Char('=') + roundedQuantity(QStringLiteral("COALESCE(%1,0)+?").arg(column));
}

// ---- P_InOutCurrStock ---------------------------------------------------------------------------

InOutCurrStockProcedure::InOutCurrStockProcedure(db::Connection& connection)
    : m_connection(connection)
    , m_upsert(connection,
               QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity, CostPrice, Amount) VALUES (?, ?, ?, "
                              "(SELECT COALESCE(CostPrice,0) FROM JBGoods WHERE GoodsNo=?), "
                              "%1) "
                              "ON CONFLICT (StoreNo, GoodsNo) DO UPDATE SET Quantity=%2, Amount=%3 RETURNING Quantity")
                   .arg(roundedMoney(QStringLiteral("?*(SELECT COALESCE(CostPrice,0) FROM JBGoods WHERE GoodsNo=?)")),
                        roundedQuantity(QStringLiteral("CKCurrStore.Quantity+excluded.Quantity")),
                        roundedMoney(roundedQuantity(QStringLiteral("CKCurrStore.Quantity+excluded.Quantity"))
                                     + QStringLiteral("*COALESCE(CKCurrStore.CostPrice,0)"))))
{
}

double InOutCurrStockProcedure::add(const QString& goodsNo, const QString& storeNo, double delta)
{
    // The placeholders are positional, so the goods number is bound three times (key, cost lookup,
    // Amount lookup) and the delta twice (Quantity, Amount). When the row exists,
    // excluded.Quantity is the delta, which is added to the row's quantity, and the row keeps its
    // own CostPrice.
    QSqlQuery& query = m_upsert.run({storeNo, goodsNo, delta, goodsNo, delta, goodsNo});
    if (!query.next())
        throw std::runtime_error("the stock row was not written");
    return query.value(0).toDouble();
}

InOutCurrStockResult InOutCurrStockProcedure::run(const InOutCurrStockArgs& args)
{
    // A refusal takes two statements, the addition and its reversal, and only the transaction
    // keeps other connections from seeing the state between them.
    m_connection.requireTransaction();
    const double quantity = RoundQuantity(args.quantity);
    // The flag and the sign of the quantity combine: -3 going out gives a delta of +3, an
    // increase, which the check below lets through.
    const double delta = args.inOutFlag == 0 ? quantity : -quantity;
    InOutCurrStockResult result;
    result.returnQty = add(args.goodsNo, args.storeNo, delta);
    // The decision rests on the quantity the upsert returned, so it needs no earlier read that
    // could be out of date. With 2 in stock and 5 going out the row comes back as -3, is refused,
    // and adding the 5 again returns 2. If the first addition created the row, it stays at
    // quantity 0.
    if (args.negInFlag == 1 && delta < 0 && result.returnQty < 0) {
        // Refused: the row goes back to the stock before, so that a caller that goes on finds it whole.
        result.returnMsg = 1;
        result.returnQty = add(args.goodsNo, args.storeNo, -delta);
    }
    return result;
}

InOutCurrStockResult P_InOutCurrStock(db::Connection& connection, const InOutCurrStockArgs& args)
{
    return InOutCurrStockProcedure(connection).run(args);
}

// ---- P_UpdateCostPrice and the cost log ---------------------------------------------------------

bool CostAfterStep(int storageCountType, double stock, double cost, double quantity, double price, double* costAfter)
{
    // This method ignores the stock altogether; a return or a zero quantity leaves the cost alone.
    if (storageCountType == kLastPurchasePrice) {
        if (quantity <= 0)
            return false;
        *costAfter = price;
        return true;
    }
    if (quantity == 0)
        return false;
    // Without positive stock there is nothing to average with. At -5 in stock costing 10, taking
    // in 10 at 12 would average to (-50 + 120) / 5 = 14, above both prices, so the new price 12 is
    // taken instead.
    if (quantity > 0 && stock <= 0) {
        *costAfter = price;
        return true;
    }
    // Only a quantity going out gets here with such a sum, since incoming goods with positive
    // stock always add up to more than 0. It also keeps the division below from a zero divisor;
    // goods sold out keep their last cost.
    if (stock + quantity <= 0)
        return false;
    // Coming in, 10 at 5 plus 10 at 7 gives (50 + 70) / 20 = 6. Going out, 20 at 6 less 5 at 10
    // gives (120 - 50) / 15, about 4.67.
    const double average = (stock * cost + quantity * price) / (stock + quantity);
    // Returning goods at more than the stock is worth would end below zero: 10 at 2 less 5 at 6 is
    // (20 - 30) / 5 = -2, so the cost stays at 2.
    if (average < 0)
        return false;
    *costAfter = average;
    return true;
}

// The statements of a cost step: the goods' cost read with its row locked (a separate statement
// from the stock sum, so that PostgreSQL reads the stock after the lock is granted), the goods'
// stock in all warehouses, and the writes of a new cost.
class CostStatements {
public:
    explicit CostStatements(db::Connection& connection)
        : readCost(connection, QStringLiteral("SELECT CostPrice FROM JBGoods WHERE GoodsNo=?") + connection.dialect().forUpdate())
        , totalStock(connection, QStringLiteral("SELECT COALESCE(SUM(Quantity),0) FROM CKCurrStore WHERE GoodsNo=?"))
        , writeGoods(connection, QStringLiteral("UPDATE JBGoods SET CostPrice=? WHERE GoodsNo=?"))
        , writeStores(connection, QStringLiteral("UPDATE CKCurrStore SET CostPrice=?, Amount=%1 WHERE GoodsNo=?")
                                      .arg(roundedMoney(QStringLiteral("Quantity*?"))))
    {
    }

    // False when the goods has no row, with *value left untouched; a null cost reads as 0.
    bool cost(const QString& goodsNo, double* value)
    {
        QSqlQuery& query = readCost.run({goodsNo});
        if (!query.next())
            return false;
        *value = query.value(0).toDouble();
        return true;
    }
    // Rounding the sum removes the binary noise of adding doubles, so that an emptied stock
    // compares as exactly 0 in CostAfterStep.
    double stock(const QString& goodsNo)
    {
        QSqlQuery& query = totalStock.run({goodsNo});
        return query.next() ? RoundQuantity(query.value(0).toDouble()) : 0.0;
    }
    // The cost is bound twice for the stock rows because the expressions of an UPDATE see the row
    // as it was: Amount computed from the CostPrice column would still use the old cost.
    void write(const QString& goodsNo, double cost)
    {
        writeGoods.run({cost, goodsNo});
        writeStores.run({cost, cost, goodsNo});
    }

    PreparedStatement readCost;
    PreparedStatement totalStock;
    PreparedStatement writeGoods;
    PreparedStatement writeStores;
};

UpdateCostPriceProcedure::UpdateCostPriceProcedure(db::Connection& connection)
    : m_connection(connection)
    , m_statements(std::make_unique<CostStatements>(connection))
    , m_log(connection, QStringLiteral("INSERT INTO CKCostLog (TableName, OrderNo, SerialNo, GoodsNo, CostBefore, CostAfter) "
                                       "VALUES (?, ?, ?, ?, ?, ?)"))
{
}

// Defined here, where CostStatements is a complete type; the header only declares it, and the
// unique_ptr needs its definition to delete it.
UpdateCostPriceProcedure::~UpdateCostPriceProcedure() = default;

CostStep UpdateCostPriceProcedure::run(const UpdateCostPriceArgs& args)
{
    m_connection.requireTransaction();
    GoodsCost state;
    // An unknown goods gives an unapplied step with both costs 0, and nothing is written or
    // logged.
    if (!m_statements->cost(args.goodsNo, &state.cost))
        return {};
    state.stock = m_statements->stock(args.goodsNo);
    return run(args, state);
}

// state.stock has to be the stock before this line, and the caller adds the line's quantity
// afterwards. Starting from no stock, lines of 10 at 5 and 10 at 7 give 5 and then 6; if the stock
// were not moved between them, the second line would find 0 and give 7.
CostStep PlanCostStep(const UpdateCostPriceArgs& args, GoodsCost& state)
{
    // Both costs start as the current one, so a step returned early reads as no change.
    CostStep step{false, state.cost, state.cost};
    const double quantity = RoundQuantity(args.buyQty);
    const double inQuantity = args.inOutFlag == 0 ? quantity : -quantity;
    double cost = 0;
    if (!CostAfterStep(args.storageCountType, state.stock, state.cost, inQuantity, args.buyPrice, &cost))
        return step;
    step.applied = true;
    // The rounded cost goes into the state as well, so the next line of the goods starts from the
    // same value that gets stored.
    step.costAfter = RoundCost(cost);
    state.cost = step.costAfter;
    return step;
}

CostStep UpdateCostPriceProcedure::run(const UpdateCostPriceArgs& args, GoodsCost& state)
{
    m_connection.requireTransaction();
    const CostStep step = PlanCostStep(args, state);
    if (!step.applied)
        return step;
    // A step can apply and still end at the same cost, for example a purchase at exactly the
    // current cost. The rows then need no write, but the step is logged all the same.
    if (step.costAfter != step.costBefore)
        m_statements->write(args.goodsNo, step.costAfter);
    // An empty table name means the step belongs to no document: the cost changes, but no log row
    // exists for UndoCostSteps to find.
    if (!args.tableName.isEmpty())
        m_log.run({args.tableName, args.orderNo, serialValue(args.serialNo), args.goodsNo, step.costBefore, step.costAfter});
    return step;
}

QHash<QString, GoodsCost> ReadGoodsCosts(db::Connection& connection, QStringList goods)
{
    // In slices, each padded (see db::PaddedWidth).
    goods.removeDuplicates();
    QHash<QString, GoodsCost> costs;
    for (qsizetype from = 0; from < goods.size(); from += db::kKeySlice) {
        const QStringList slice = goods.mid(from, db::kKeySlice);
        const qsizetype width = db::PaddedWidth(slice.size());
        QVariantList values;
        for (const QString& goodsNo : slice)
            values << goodsNo;
        // The filler repeats a real key, which is harmless because a value listed twice in IN
        // still returns its row once.
        while (values.size() < width)
            values << slice.last();
        const db::StatementRows read = connection.rows(
            QStringLiteral("SELECT g.GoodsNo, g.CostPrice, "
                           "(SELECT COALESCE(SUM(s.Quantity),0) FROM CKCurrStore s WHERE s.GoodsNo=g.GoodsNo) "
                           "FROM JBGoods g WHERE g.GoodsNo IN (%1)")
                .arg(db::Placeholders(width)),
            values);
        // Goods not found in JBGoods get no entry, so a caller has to look a goods up before it
        // relies on its cost: value() would answer with cost 0 and stock 0.
        for (const QVariantList& row : read.rows)
            costs.insert(row[0].toString(), GoodsCost{row[1].toDouble(), RoundQuantity(row[2].toDouble())});
    }
    return costs;
}

CostStep P_UpdateCostPrice(db::Connection& connection, const UpdateCostPriceArgs& args)
{
    return UpdateCostPriceProcedure(connection).run(args);
}

namespace {

// The order by LogNo is the order the steps were taken in, which UndoCostSteps depends on when it
// walks the list from its end.
const QString kReadCostSteps =
    QStringLiteral("SELECT LogNo, GoodsNo, SerialNo, CostBefore, CostAfter FROM CKCostLog WHERE TableName=? AND OrderNo=? ORDER BY LogNo");

QList<CostLogRow> costSteps(const db::StatementRows& read)
{
    QList<CostLogRow> rows;
    for (const QVariantList& values : read.rows) {
        CostLogRow row;
        row.logNo = values[0].toLongLong();
        row.goodsNo = values[1].toString();
        row.serialNo = values[2];
        row.costBefore = values[3].toDouble();
        row.costAfter = values[4].toDouble();
        rows << row;
    }
    return rows;
}

} // namespace

QList<CostLogRow> ReadCostSteps(db::Connection& connection, const QString& tableName, const QString& orderNo)
{
    return costSteps(connection.rows(kReadCostSteps, {tableName, orderNo}));
}

void UndoCostSteps(db::Connection& connection, const UndoCostStepsArgs& args)
{
    connection.requireTransaction();
    QList<CostLogRow> steps;
    QHash<QString, GoodsCost> costs;
    if (args.goodsLocked) {
        // The steps and the cost and stock of their goods in one round trip: the goods are read
        // through the log.
        connection.executeLater(kReadCostSteps, {args.tableName, args.orderNo},
                                [&](const db::StatementRows& read) { steps = costSteps(read); });
        // This read needs its answer at once, so the queued log query is sent with it and steps is
        // filled before it is tested below. The lambda holds a reference to the local variable, so
        // the queue must not outlive this function.
        const db::StatementRows read = connection.rows(
            QStringLiteral("SELECT g.GoodsNo, g.CostPrice, (SELECT COALESCE(SUM(s.Quantity),0) FROM CKCurrStore s WHERE s.GoodsNo=g.GoodsNo) "
                           "FROM JBGoods g WHERE g.GoodsNo IN (SELECT l.GoodsNo FROM CKCostLog l WHERE l.TableName=? AND l.OrderNo=?)"),
            {args.tableName, args.orderNo});
        for (const QVariantList& row : read.rows)
            costs.insert(row[0].toString(), GoodsCost{row[1].toDouble(), RoundQuantity(row[2].toDouble())});
        if (steps.isEmpty())
            return;
    } else {
        // The log tells which goods to lock, and the costs are read only after the lock is
        // requested; read earlier, they could be changed by another posting before this one
        // writes.
        steps = ReadCostSteps(connection, args.tableName, args.orderNo);
        if (steps.isEmpty())
            return;
        QStringList goods;
        for (const CostLogRow& step : steps)
            goods << step.goodsNo;
        db::LockRowsInOrderLater(connection, QStringLiteral("JBGoods"), QStringLiteral("GoodsNo"), goods);
        costs = ReadGoodsCosts(connection, goods);
    }

    // For each line, what the lines after it brought in of the same goods: their stock is still
    // posted while the steps are undone, and the inverse rule needs the stock as the step left it.
    struct LineOfStep {
        const CostLine* line;
        double laterStock;
    };
    // A step logged without a line is of goods of the header (an assembly's product): it is found
    // by its goods.
    QHash<int, LineOfStep> lineBySerial;
    QHash<QString, LineOfStep> headerLineByGoods;
    // Sum of what the lines already visited, that is those later in the document, brought in of
    // each goods.
    QHash<QString, double> later;
    // Walks from the last line so that later holds only what followed. With lines of 10 and then 5
    // of one goods, the second gets laterStock 0 and the first gets 5; a line's own quantity is
    // added after its entry is made. The entries point into args.lines, which stays unchanged for
    // the whole call.
    for (qsizetype i = args.lines.size() - 1; i >= 0; --i) {
        const CostLine& line = args.lines[i];
        if (line.serialNo.isValid() && !line.serialNo.isNull())
            lineBySerial.insert(line.serialNo.toInt(), {&line, later.value(line.goodsNo)});
        else
            headerLineByGoods.insert(line.goodsNo, {&line, later.value(line.goodsNo)});
        later[line.goodsNo] += line.inQuantity;
    }

    QHash<QString, double> restoredCosts;
    // Newest first, because each step expects the cost that undoing the step after it leaves.
    // After steps 5 to 6 and 6 to 6.5, a cost of 6.5 goes back to 6, which matches the first
    // step's costAfter and goes back to 5.
    for (qsizetype i = steps.size() - 1; i >= 0; --i) {
        const CostLogRow& step = steps[i];
        const auto state = costs.find(step.goodsNo);
        // The goods has no row any more, so there is no cost to restore.
        if (state == costs.end())
            continue;
        const double cost = state->cost;
        double restored = cost;
        if (sameCost(cost, step.costAfter)) {
            restored = step.costBefore;
        } else if (args.storageCountType != kLastPurchasePrice) {
            // If no line is found, the cost stays as it is, since the inverse rule needs the
            // quantity and price the step was taken with.
            const LineOfStep* found = nullptr;
            if (step.serialNo.isNull()) {
                if (const auto header = headerLineByGoods.constFind(step.goodsNo); header != headerLineByGoods.cend())
                    found = &*header;
            } else if (const auto line = lineBySerial.constFind(step.serialNo.toInt()); line != lineBySerial.cend()) {
                found = &*line;
            }
            // The line number alone is not enough: if the line given now names another goods, its
            // quantity and price say nothing about this step.
            if (found && found->line->goodsNo == step.goodsNo) {
                // state->stock stays the full posted stock through the loop, and laterStock takes
                // it back to this line's moment: 30 posted with 5 brought in later gives 25.
                const double stock = RoundQuantity(state->stock - found->laterStock);
                const double quantity = found->line->inQuantity;
                // With 25 in stock at 6.8 and a line of 10 at 8, the cost before was (170 - 80) /
                // 15 = 6. For a line that took goods out, inQuantity is negative and both
                // subtractions add its share back. When nothing would remain there is no average
                // to compute, and the cost stays.
                if (stock - quantity > 0) {
                    const double before = (stock * cost - quantity * found->line->price) / (stock - quantity);
                    if (before >= 0)
                        restored = RoundCost(before);
                }
            }
        }
        // The changed cost goes into the state, from which the next older step of the same goods
        // starts, and the key marks the goods as needing a write.
        if (restored != cost) {
            restoredCosts.insert(step.goodsNo, restored);
            state->cost = restored;
        }
    }
    // The goods whose cost any step changed get the cost the last step left.
    for (auto it = restoredCosts.begin(); it != restoredCosts.end(); ++it)
        it.value() = costs.value(it.key()).cost;
    WriteGoodsCosts(connection, restoredCosts);
    // With the log rows gone, undoing the same document again finds no steps and returns early.
    connection.executeLater(QStringLiteral("DELETE FROM CKCostLog WHERE TableName=? AND OrderNo=?"), {args.tableName, args.orderNo});
}

// ---- Postings by set ----------------------------------------------------------------------------

namespace {

// The stock upsert of a slice of goods (see AddStockByGoods) with its values, returning each goods'
// new quantity when `returning`. A new row takes the goods' cost; a goods that does not exist fails
// the statement (the row's foreign key). "WHERE 1=1" keeps SQLite from reading ON CONFLICT as the
// join's condition. The deltas of a slice all take the goods' cost, or all keep the row's.
std::pair<QString, QVariantList> stockUpsert(const QString& storeNo, const QList<StockDelta>& slice, bool returning)
{
    // The first delta speaks for the whole slice, so the slice must not be empty or mixed;
    // stockUpserts guarantees both.
    const bool takesCost = slice.first().takesGoodsCost;
    QVariantList values{storeNo};
    for (const StockDelta& move : slice)
        values << move.goodsNo << RoundQuantity(move.delta);
    const QString quantity = roundedQuantity(QStringLiteral("CKCurrStore.Quantity+excluded.Quantity"));
    // Amount has to use the cost the existing row ends up with. A row of 10 at 5 receiving 10
    // while the goods cost 6 gets 20 * 6 = 120 when it takes the goods' cost, and 20 * 5 = 100
    // when it keeps its own.
    const QString cost = takesCost ? QStringLiteral("excluded.CostPrice") : QStringLiteral("COALESCE(CKCurrStore.CostPrice,0)");
    // The LEFT JOIN keeps an unknown goods in the insert so that the foreign key can reject it; an
    // inner join would drop it silently. The casts give the parameters a type, since PostgreSQL
    // would otherwise take bare ones in VALUES as text.
    return {QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity, CostPrice, Amount) "
                           "SELECT ?, v.column1, v.column2, COALESCE(g.CostPrice,0), %1 FROM (VALUES %2) AS v "
                           "LEFT JOIN JBGoods g ON g.GoodsNo=v.column1 WHERE 1=1 "
                           "ON CONFLICT (StoreNo, GoodsNo) DO UPDATE SET Quantity=%3, %4Amount=%5%6")
                .arg(roundedMoney(QStringLiteral("v.column2*COALESCE(g.CostPrice,0)")),
                     db::Placeholders(slice.size(), QStringLiteral("(CAST(? AS VARCHAR(20)),CAST(? AS DOUBLE PRECISION))")), quantity,
                     takesCost ? QStringLiteral("CostPrice=excluded.CostPrice, ") : QString(), roundedMoney(quantity + QLatin1Char('*') + cost),
                     returning ? QStringLiteral(" RETURNING GoodsNo, Quantity") : QString()),
            values};
}

// The upserts of the deltas: those that take the goods' cost and those that do not go apart, each
// in slices of db::kKeySlice.
std::vector<std::pair<QString, QVariantList>> stockUpserts(const QString& storeNo, const QList<StockDelta>& deltas, bool returning)
{
    std::vector<std::pair<QString, QVariantList>> statements;
    // One statement has one SET clause, which either writes CostPrice or does not, hence a
    // separate pass for each kind; a kind without deltas yields no statement.
    for (const bool takesCost : {true, false}) {
        QList<StockDelta> group;
        for (const StockDelta& move : deltas)
            if (move.takesGoodsCost == takesCost)
                group << move;
        for (qsizetype from = 0; from < group.size(); from += db::kKeySlice)
            statements.push_back(stockUpsert(storeNo, group.mid(from, db::kKeySlice), returning));
    }
    return statements;
}

} // namespace

QHash<QString, double> AddStockByGoods(db::Connection& connection, const QString& storeNo, const QList<StockDelta>& deltas)
{
    connection.requireTransaction();
    QHash<QString, double> quantities;
    for (const auto& [sql, values] : stockUpserts(storeNo, deltas, true)) {
        for (const QVariantList& row : connection.rows(sql, values).rows)
            quantities.insert(row[0].toString(), row[1].toDouble());
    }
    // The hash holds one entry per goods, so this also stops deltas that name a goods twice.
    // Additions made before the throw are still in the open transaction, which the caller has to
    // roll back.
    if (quantities.size() != deltas.size())
        throw std::runtime_error("the stock rows were not written");
    return quantities;
}

void AddStockByGoodsLater(db::Connection& connection, const QString& storeNo, const QList<StockDelta>& deltas)
{
    connection.requireTransaction();
    // No quantities come back to be counted, so here it rests on the caller alone that each goods
    // appears in one delta.
    for (const auto& [sql, values] : stockUpserts(storeNo, deltas, false))
        connection.executeLater(sql, values);
}

void WriteLastPurchasePrices(db::Connection& connection, const LastPurchasePrices& last)
{
    // With no costs given, each goods is sent a null cost and keeps its own, and no stock row is
    // touched.
    WriteGoodsCosts(connection, {}, &last);
}

void WriteGoodsCosts(db::Connection& connection, const QHash<QString, double>& costs, const LastPurchasePrices* last,
                     const QString& leftStore)
{
    connection.requireTransaction();
    // Ascending, as the goods are locked: the slices' statements then touch them in that order too.
    const auto ascending = [](QStringList keys) {
        // std::set_union below needs both lists in the same order and free of repeats; otherwise a
        // goods could land in the list twice.
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        return keys;
    };
    const QHash<QString, double> noPrices;
    // noPrices is a named local because this reference must stay valid to the end of the function.
    const QHash<QString, double>& prices = last ? last->prices : noPrices;
    const QStringList changed = ascending(costs.keys());
    const QStringList priced = ascending(prices.keys());
    QStringList goods;
    goods.reserve(changed.size() + priced.size());
    // A goods with both a new cost and a price gets a single row. Costs for A and B with prices
    // for B and C give A, B, C, where A carries a null price and C a null cost.
    std::set_union(changed.cbegin(), changed.cend(), priced.cbegin(), priced.cend(), std::back_inserter(goods));
    for (qsizetype from = 0; from < goods.size(); from += db::kKeySlice) {
        const QStringList slice = goods.mid(from, db::kKeySlice);
        const qsizetype width = db::PaddedWidth(slice.size());
        // A goods without a new cost keeps its cost, one without a price of its own its last price.
        QVariantList rows{last ? QVariant(last->date) : QVariant()};
        // Indexes past the slice repeat its last goods with identical values, so it makes no
        // difference which of the equal rows the UPDATE joins.
        for (qsizetype i = 0; i < width; ++i) {
            const QString& goodsNo = slice[std::min(i, slice.size() - 1)];
            const auto cost = costs.constFind(goodsNo);
            const auto price = prices.constFind(goodsNo);
            rows << goodsNo << (cost == costs.cend() ? QVariant() : QVariant(*cost))
                 << (price == prices.cend() ? QVariant() : QVariant(*price));
        }
        // The purchase date is bound first because its placeholder stands in the SET clause, ahead
        // of the VALUES list. It is used only for rows with a price, so without last the null is
        // never written.
        connection.executeLater(
            QStringLiteral("UPDATE JBGoods SET CostPrice=COALESCE(v.column2,JBGoods.CostPrice), LastBuyDate=CASE WHEN v.column3 IS NULL "
                           "THEN JBGoods.LastBuyDate ELSE ? END, LastBuyPrice=COALESCE(v.column3,JBGoods.LastBuyPrice) "
                           "FROM (VALUES %1) AS v WHERE JBGoods.GoodsNo=v.column1")
                .arg(db::Placeholders(width, QStringLiteral("(CAST(? AS VARCHAR(20)),CAST(? AS DOUBLE PRECISION),CAST(? AS DOUBLE PRECISION))"))),
            rows);
    }
    // The cost is read from JBGoods instead of being bound, so this statement depends on the goods
    // update queued before it. Goods that only got a purchase price are not in changed, and their
    // stock rows stay as they are.
    const QString cost = QStringLiteral("(SELECT g.CostPrice FROM JBGoods g WHERE g.GoodsNo=CKCurrStore.GoodsNo)");
    for (qsizetype from = 0; from < changed.size(); from += db::kKeySlice) {
        const QStringList slice = db::PaddedSlice(changed, from);
        QVariantList keys(slice.cbegin(), slice.cend());
        QString sql = QStringLiteral("UPDATE CKCurrStore SET CostPrice=%1, Amount=%2 WHERE GoodsNo IN (%3)")
                          .arg(cost, roundedMoney(QStringLiteral("Quantity*") + cost), db::Placeholders(slice.size()));
        if (!leftStore.isEmpty()) {
            sql += QStringLiteral(" AND StoreNo<>?");
            keys << leftStore;
        }
        connection.executeLater(sql, keys);
    }
}

void LogCostSteps(db::Connection& connection, const QString& tableName, const QString& orderNo, const QList<CostLogEntry>& steps)
{
    connection.requireTransaction();
    // Slices are queued in the order of the steps, because the undo reads LogNo as the order in
    // which the costs changed.
    for (qsizetype from = 0; from < steps.size(); from += db::kKeySlice) {
        const QList<CostLogEntry> slice = steps.mid(from, db::kKeySlice);
        QVariantList values{tableName, orderNo};
        for (const CostLogEntry& step : slice)
            values << serialValue(step.serialNo) << step.goodsNo << step.costBefore << step.costAfter;
        // The table name and order number are bound once for the whole slice, ahead of the rows.
        // The cast of the line number matters for a null, which carries no type of its own.
        connection.executeLater(
            QStringLiteral("INSERT INTO CKCostLog (TableName, OrderNo, SerialNo, GoodsNo, CostBefore, CostAfter) "
                           "SELECT ?, ?, v.column1, v.column2, v.column3, v.column4 FROM (VALUES %1) AS v")
                .arg(db::Placeholders(slice.size(), QStringLiteral("(CAST(? AS INTEGER),CAST(? AS VARCHAR(20)),CAST(? AS DOUBLE PRECISION),"
                                                                    "CAST(? AS DOUBLE PRECISION))"))),
            values);
    }
}

// ---- P_UpdateJXOrderFinishi ---------------------------------------------------------------------

namespace {

struct OrderKind {
    const char* header;
    const char* lines;
    const char* progress;
};

// The position in this array is the jxFlag value and also the index into m_progress and m_finish,
// so reordering the rows would send postings to the wrong tables.
constexpr OrderKind kOrderKinds[] = {
    {"JHOrder", "JHOrderDetail", "InStoreQty"},
    {"JHReOrder", "JHReOrderDetail", "InStoreQty"},
    {"XSOrder", "XSOrderDetail", "OutStoreQty"},
    {"XSReOrder", "XSReOrderDetail", "OutStoreQty"},
};

// The finish flag of the orders the condition left in %1 names: a line counts as done when its
// progress reaches its quantity to the 6th decimal.
QString finishSql(const QString& header, const QString& lines, const QString& progress)
{
    // Absolute values let return orders with negative quantities compare the same way. Of 10
    // ordered, progress of 9.9999999 leaves 0.0000001 and counts as done, while 9.999999 leaves
    // 0.000001 and keeps the order open. An order without lines counts as finished. The last %1 is
    // appended after arg(), which would otherwise fill it with the header table.
    return QStringLiteral("UPDATE %1 SET FinishFlag=CASE WHEN EXISTS (SELECT 1 FROM %2 d WHERE d.OrderNo=%1.OrderNo "
                          "AND ABS(COALESCE(d.Quantity,0))-ABS(COALESCE(d.%3,0))>0.0000005) THEN 0 ELSE 1 END WHERE ")
               .arg(header, lines, progress)
        + QStringLiteral("%1");
}

} // namespace

UpdateJXOrderFinishiProcedure::UpdateJXOrderFinishiProcedure(db::Connection& connection)
    : m_connection(connection)
{
    // Fills both vectors in the array's order, so that one index finds a kind's tables, its
    // progress statement and its finish statement.
    for (const OrderKind& kind : kOrderKinds) {
        const QString header = QLatin1String(kind.header);
        const QString lines = QLatin1String(kind.lines);
        const QString progress = QLatin1String(kind.progress);
        m_progress.emplace_back(connection, QStringLiteral("UPDATE %1 SET %2 WHERE OrderNo=? AND SerialNo=?").arg(lines, AddQuantitySql(progress)));
        m_finish.emplace_back(connection, finishSql(header, lines, progress).arg(QStringLiteral("OrderNo=?")));
    }
}

OrderKindTables OrderKindOf(int jxFlag)
{
    if (jxFlag < 0 || jxFlag >= static_cast<int>(std::size(kOrderKinds)))
        throw std::invalid_argument("unknown order kind " + std::to_string(jxFlag));
    const OrderKind& kind = kOrderKinds[jxFlag];
    return {QLatin1String(kind.header), QLatin1String(kind.lines), QLatin1String(kind.progress)};
}

std::size_t UpdateJXOrderFinishiProcedure::kindIndex(int jxFlag) const
{
    if (jxFlag < 0 || jxFlag >= static_cast<int>(std::size(kOrderKinds)))
        throw std::invalid_argument("unknown order kind " + std::to_string(jxFlag));
    return static_cast<std::size_t>(jxFlag);
}

bool UpdateJXOrderFinishiProcedure::addProgress(const UpdateJXOrderFinishiArgs& args)
{
    m_connection.requireTransaction();
    const std::size_t kind = kindIndex(args.jxFlag);
    // A document line that refers to no order line is not an error; it moves no progress and
    // reports false.
    if (args.orderNo.isEmpty() || !args.serialNo.isValid() || args.serialNo.isNull())
        return false;
    const double quantity = RoundQuantity(args.quantity);
    // The affected row count tells run() whether an order line was really moved, and so whether
    // the finish flag needs computing.
    return m_progress[kind].run({args.addFlag == 0 ? quantity : -quantity, args.orderNo, args.serialNo.toInt()}).numRowsAffected() > 0;
}

void UpdateJXOrderFinishiProcedure::updateFinishFlag(const QString& orderNo, int jxFlag)
{
    m_connection.requireTransaction();
    // Computes the flag from the lines as they stand now, so it has to run after the progress of
    // all the order's lines was added.
    m_finish[kindIndex(jxFlag)].run({orderNo});
}

void UpdateJXOrderFinishiProcedure::updateFinishFlagsOfLines(const QList<QPair<QString, int>>& lines, int jxFlag)
{
    m_connection.requireTransaction();
    const OrderKind& kind = kOrderKinds[kindIndex(jxFlag)];
    const QString header = QLatin1String(kind.header);
    const QString lineTable = QLatin1String(kind.lines);
    const db::Dialect& dialect = m_connection.dialect();
    for (qsizetype from = 0; from < lines.size(); from += db::kKeySlice) {
        const QList<QPair<QString, int>> slice = lines.mid(from, db::kKeySlice);
        const qsizetype width = db::PaddedWidth(slice.size());
        QVariantList values;
        // Pads with the last pair; a repeated pair only names the same order again, which IN
        // ignores.
        for (qsizetype i = 0; i < width; ++i) {
            const QPair<QString, int>& line = slice[std::min(i, slice.size() - 1)];
            values << line.first << line.second;
        }
        // The orders of the lines that exist: what the lines' update moved.
        const QString orders = QStringLiteral("SELECT l.OrderNo FROM (VALUES %2) AS v JOIN %1 l ON l.OrderNo=v.column1 AND l.SerialNo=v.column2")
                                   .arg(lineTable, db::Placeholders(width, QStringLiteral("(CAST(? AS VARCHAR(30)),CAST(? AS INTEGER))")));
        // The subquery holds all the placeholders of both statements, so the same values serve the
        // lock and the update. Locking the headers in one fixed order keeps two postings that
        // share orders from each waiting for the other.
        db::LockRowsLater(m_connection,
                          QStringLiteral("SELECT OrderNo FROM %1 WHERE OrderNo IN (%2) ORDER BY %3")
                              .arg(header, orders, dialect.codePointOrder(QStringLiteral("OrderNo"))),
                          values);
        // An order whose lines fall into two slices is computed twice with the same result, since
        // all progress was added before this call.
        m_connection.executeLater(finishSql(header, lineTable, QLatin1String(kind.progress)).arg(QStringLiteral("OrderNo IN (%1)").arg(orders)),
                                  values);
    }
}

void UpdateJXOrderFinishiProcedure::run(const UpdateJXOrderFinishiArgs& args)
{
    if (addProgress(args))
        updateFinishFlag(args.orderNo, args.jxFlag);
}

void P_UpdateJXOrderFinishi(db::Connection& connection, const UpdateJXOrderFinishiArgs& args)
{
    UpdateJXOrderFinishiProcedure(connection).run(args);
}

// ---- P_UpdateManuFinishi ------------------------------------------------------------------------

UpdateManuFinishiProcedure::UpdateManuFinishiProcedure(db::Connection& connection)
    : m_connection(connection)
    , m_update(connection, QStringLiteral("UPDATE SCManuOrderDetail SET %1 WHERE OrderNo=? AND SerialNo=?")
                               .arg(AddQuantitySql(QStringLiteral("TakeQuantity"))))
{
}

void UpdateManuFinishiProcedure::run(const UpdateManuFinishiArgs& args)
{
    m_connection.requireTransaction();
    // A line without a manufacture order has nothing to move and is passed over silently.
    if (args.orderNo.isEmpty() || !args.serialNo.isValid() || args.serialNo.isNull())
        return;
    const double quantity = RoundQuantity(args.quantity);
    // Subtracting 2.5 binds -2.5, so taking a posting back uses the same statement. The affected
    // rows are not looked at: a key that matches no line changes nothing, and no finish flag is
    // kept here.
    m_update.run({args.addFlag == 0 ? quantity : -quantity, args.orderNo, args.serialNo.toInt()});
}

void P_UpdateManuFinishi(db::Connection& connection, const UpdateManuFinishiArgs& args)
{
    UpdateManuFinishiProcedure(connection).run(args);
}

} // namespace lumora::documents
