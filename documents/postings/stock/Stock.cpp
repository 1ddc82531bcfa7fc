#include "documents/postings/stock/Stock.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "documents/postings/procedures/Procedures.h"
#include "framework/translation/Translate.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Posting.h"

namespace lumora::documents {

namespace {

// A quantity as plain decimal text: no exponent, no trailing zeros.
QString plainNumber(double value)
{
    QString text = QString::number(RoundQuantity(value), 'f', kQuantityDecimals);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString negativeStockText(const QString& goodsName, double stockBefore)
{
    return QStringLiteral("商品") + QLatin1Char('"') + goodsName + QStringLiteral("\" ")
           + QStringLiteral("的出库数量可能使库存变为负数！该商品当前库存为") + plainNumber(stockBefore) + QStringLiteral("\n\n")
           + QStringLiteral("如果允许负库存，请在帐套参数中设置。");
}

// Reads the visible rows of a line dataset without moving its cursor.
class LineReader {
public:
    explicit LineReader(const data::DataSet& lines)
        : m_lines(lines)
        , m_goods(lines.fieldIndex(QStringLiteral("GoodsNo")))
    {
    }

    int count() const { return m_lines.recordCount(); }
    // The index of a column the posting needs; a missing column raises.
    int column(const QString& name) const
    {
        m_lines.field(name);
        return m_lines.fieldIndex(name);
    }
    QVariant value(int row, int column) const { return m_lines.valueAt(row, column); }
    QString text(int row, int column) const { return value(row, column).toString(); }
    double number(int row, int column) const { return value(row, column).toDouble(); }
    // Padding rows carry no goods and post nothing.
    bool real(int row) const { return m_goods < 0 || !text(row, m_goods).isEmpty(); }

private:
    const data::DataSet& m_lines;
    int m_goods;
};

struct StockLine {
    QVariant serialNo;
    QString goodsNo;
    double quantity = 0;
    double price = 0;
};

QList<StockLine> stockLines(const data::DataSet& lines, bool withPrice, bool openingStock)
{
    QList<StockLine> result;
    const LineReader reader(lines);
    if (reader.count() == 0)
        return result;
    const int goods = reader.column(QStringLiteral("GoodsNo"));
    const int quantity = reader.column(QStringLiteral("Quantity"));
    const int serial = lines.fieldIndex(QStringLiteral("SerialNo"));
    const int price = withPrice ? reader.column(openingStock ? QStringLiteral("CKPrice") : QStringLiteral("Price")) : -1;
    for (int row = 0; row < reader.count(); ++row) {
        StockLine line;
        line.goodsNo = reader.text(row, goods);
        if (line.goodsNo.isEmpty())
            continue;
        line.serialNo = serial < 0 ? QVariant() : reader.value(row, serial);
        line.quantity = RoundQuantity(reader.number(row, quantity));
        line.price = price < 0 ? 0.0 : reader.number(row, price);
        result << line;
    }
    return result;
}

QString goodsName(db::Connection& connection, const QString& goodsNo)
{
    return connection.scalar(QStringLiteral("SELECT GoodsName FROM JBGoods WHERE GoodsNo=?"), {goodsNo}).toString();
}

// An order line a progress posting adds to, with the quantity it adds.
struct LineKey {
    QString orderNo;
    QVariant serialNo;
    double quantity = 0;
};

// The keys of the real lines in the order their rows are locked in: by number and line number,
// so that two postings over the same order lines queue instead of deadlocking.
QList<LineKey> lineKeys(const data::DataSet& lines, const QString& orderColumn, const QString& serialColumn,
                        const QString& orderOverride = {})
{
    QList<LineKey> keys;
    const LineReader reader(lines);
    if (reader.count() == 0)
        return keys;
    const int order = reader.column(orderColumn);
    const int serial = reader.column(serialColumn);
    const int quantity = reader.column(QStringLiteral("Quantity"));
    for (int row = 0; row < reader.count(); ++row) {
        if (!reader.real(row))
            continue;
        LineKey key{orderOverride.isEmpty() ? reader.text(row, order) : orderOverride, reader.value(row, serial),
                    RoundQuantity(reader.number(row, quantity))};
        if (key.orderNo.isEmpty() || key.serialNo.isNull())
            continue;
        keys << key;
    }
    std::stable_sort(keys.begin(), keys.end(), [](const LineKey& a, const LineKey& b) {
        return std::pair(a.orderNo, a.serialNo.toInt()) < std::pair(b.orderNo, b.serialNo.toInt());
    });
    return keys;
}

// The keys with one entry per order line, their quantities added up (one statement may not touch
// a row twice), in the order of lineKeys.
QList<LineKey> mergedKeys(const QList<LineKey>& keys)
{
    QList<LineKey> merged;
    for (const LineKey& key : keys) {
        if (!merged.isEmpty() && merged.last().orderNo == key.orderNo && merged.last().serialNo.toInt() == key.serialNo.toInt())
            merged.last().quantity = RoundQuantity(merged.last().quantity + key.quantity);
        else
            merged << key;
    }
    return merged;
}

// Adds each key's quantity (negated when not positive) to the quantity column of the order lines
// of table (OrderNo, SerialNo), the lines locked first in ascending order so that two postings
// over the same lines queue instead of deadlocking: two statements per db::kKeySlice lines, sent
// with the next one that needs an answer. keys come from mergedKeys.
void addToOrderLines(db::Connection& connection, const QString& table, const QString& column, const QList<LineKey>& keys, bool positive)
{
    db::Dialect::requireSafeIdentifier(table);
    const db::Dialect& dialect = connection.dialect();
    for (qsizetype from = 0; from < keys.size(); from += db::kKeySlice) {
        const QList<LineKey> slice = keys.mid(from, db::kKeySlice);
        const qsizetype width = db::PaddedWidth(slice.size());
        QVariantList lineValues;
        QVariantList keyValues;
        for (qsizetype i = 0; i < width; ++i) {
            const LineKey& key = slice[std::min(i, slice.size() - 1)];
            const int serial = key.serialNo.toInt();
            lineValues << key.orderNo << serial << (positive ? key.quantity : -key.quantity);
            keyValues << key.orderNo << serial;
        }
        const QString keyRows = db::Placeholders(width, QStringLiteral("(CAST(? AS VARCHAR(30)),CAST(? AS INTEGER))"));
        // The lines are found by their key (the keys' rows looked up in the table's primary key).
        db::LockRowsLater(connection,
                          QStringLiteral("SELECT OrderNo FROM %1 WHERE (OrderNo, SerialNo) IN (SELECT v.column1, v.column2 FROM (VALUES %2) AS v) "
                                         "ORDER BY %3, SerialNo")
                              .arg(table, keyRows, dialect.codePointOrder(QStringLiteral("OrderNo"))),
                          keyValues);
        connection.executeLater(
            QStringLiteral("UPDATE %1 SET %2=CAST(ROUND(CAST(COALESCE(%2,0)+v.column3 AS NUMERIC),6) AS DOUBLE PRECISION) FROM (VALUES %3) "
                           "AS v WHERE %1.OrderNo=v.column1 AND %1.SerialNo=v.column2")
                .arg(table, column,
                     db::Placeholders(width, QStringLiteral("(CAST(? AS VARCHAR(30)),CAST(? AS INTEGER),CAST(? AS DOUBLE PRECISION))"))),
            lineValues);
    }
}

// Why an order line's issued quantity may not fall below what was consumed: the receipts that
// consumed it, else the returns that brought it back.
QString consumedText(const QString& goodsName, const QStringList& receipts, const QStringList& returns)
{
    QStringList pieces{Translate("【"), goodsName, Translate("】")};
    if (!receipts.isEmpty())
        pieces << Translate("已被生产验收入库单") << Translate("【") << receipts.join(QLatin1Char(',')) << Translate("】")
               << Translate("耗用，领料数不能少于耗用数！");
    else if (!returns.isEmpty())
        pieces << Translate("已被退料单") << Translate("【") << returns.join(QLatin1Char(',')) << Translate("】")
               << Translate("退回，领料数不能少于耗用数！");
    else
        pieces << Translate("领料数不能少于耗用数！");
    return JoinPhrases(pieces);
}

// The first of the manufacture-order lines (keys, in their order) that the condition over d (the
// line) holds for after a change: its OrderNo, SerialNo and goods name; empty when none.
QVariantList firstManuLineWhere(db::Connection& connection, const QList<LineKey>& keys, const QString& condition)
{
    for (qsizetype from = 0; from < keys.size(); from += db::kKeySlice) {
        const QList<LineKey> slice = keys.mid(from, db::kKeySlice);
        const qsizetype width = db::PaddedWidth(slice.size());
        QVariantList values;
        for (qsizetype i = 0; i < width; ++i) {
            const LineKey& key = slice[std::min(i, slice.size() - 1)];
            values << key.orderNo << key.serialNo.toInt();
        }
        const db::StatementRows found = connection.rows(
            QStringLiteral("SELECT d.OrderNo, d.SerialNo, g.GoodsName FROM SCManuOrderDetail d LEFT JOIN JBGoods g ON g.GoodsNo=d.GoodsNo "
                           "WHERE (d.OrderNo, d.SerialNo) IN (SELECT v.column1, v.column2 FROM (VALUES %1) AS v) AND %2 "
                           "ORDER BY d.OrderNo, d.SerialNo")
                .arg(db::Placeholders(width, QStringLiteral("(CAST(? AS VARCHAR(30)),CAST(? AS INTEGER))")), condition),
            values);
        if (!found.rows.isEmpty())
            return found.rows.first();
    }
    return {};
}

// The numbers of the approved documents of a kind, neither red copies nor reversed, whose lines
// name the order line.
QStringList documentsOfManuLine(db::Connection& connection, const QString& headerTable, const QString& lineTable,
                                const QString& orderColumn, const QVariant& orderNo, const QVariant& serialNo)
{
    QStringList numbers;
    for (const QVariantList& row :
         connection
             .rows(QStringLiteral("SELECT DISTINCT h.OrderNo FROM %1 h JOIN %2 d ON d.OrderNo=h.OrderNo "
                                  "WHERE d.%3=? AND d.OrderSerialNo=? AND h.CheckFlag=1 AND COALESCE(h.RedFlag,0)=0 "
                                  "AND COALESCE(h.HasRed,0)=0 ORDER BY h.OrderNo")
                       .arg(headerTable, lineTable, orderColumn),
                   {orderNo, serialNo})
             .rows)
        numbers << row.value(0).toString();
    return numbers;
}

} // namespace

ManuMaterialsConsumedRefused::ManuMaterialsConsumedRefused(const QString& goodsName, QStringList receipts, QStringList returns)
    : DocumentRefused(consumedText(goodsName, receipts, returns))
    , m_receipts(std::move(receipts))
    , m_returns(std::move(returns))
{
}

NegativeStockRefused::NegativeStockRefused(QString goodsNo, const QString& goodsName, double stockBefore)
    : DocumentRefused(negativeStockText(goodsName, stockBefore))
    , m_goodsNo(std::move(goodsNo))
    , m_stockBefore(stockBefore)
{
}

void PostStock(const PostingContext& context, const data::DataSet& lines, int inOutFlag, bool updateCost,
               const LastPurchasePrices* lastPrices)
{
    db::Connection& connection = context.connection;
    connection.requireTransaction();
    const QList<StockLine> posted = stockLines(lines, updateCost, context.traits.openingStock);
    if (posted.isEmpty()) {
        if (lastPrices)
            WriteLastPurchasePrices(connection, *lastPrices);
        return;
    }
    QStringList goods;
    for (const StockLine& line : posted)
        goods << line.goodsNo;
    db::LockRowsInOrderLater(connection, QStringLiteral("JBGoods"), QStringLiteral("GoodsNo"), goods);

    const bool takesBack = context.kind != PostingKind::Approve;
    if (updateCost && takesBack) {
        if (context.kind == PostingKind::RedCopy && context.reversedOrderNo.isEmpty())
            throw std::invalid_argument("a red copy's posting needs the number of the document it reverses");
        UndoCostStepsArgs undo;
        undo.tableName = context.documentTable;
        undo.orderNo = context.kind == PostingKind::RedCopy ? context.reversedOrderNo : context.orderNo;
        undo.storageCountType = context.storageCountType;
        undo.goodsLocked = true;
        // What the reversed posting brought in is what this one takes out.
        for (const StockLine& line : posted)
            undo.lines << CostLine{line.serialNo, line.goodsNo, inOutFlag == 1 ? line.quantity : -line.quantity, line.price};
        UndoCostSteps(connection, undo);
    }

    // The lines are walked in their order as one posting per line would post them: the cost steps
    // of an approval start from the goods' cost and stock read once, under the locks, and follow
    // the stock line by line; the stock of each goods is added up. Then the new costs, the cost
    // log and the stock are written, each by one statement.
    const bool costsLines = updateCost && !takesBack;
    QHash<QString, GoodsCost> costs;
    if (costsLines)
        costs = ReadGoodsCosts(connection, goods);
    QHash<QString, double> changedCosts;
    QList<CostLogEntry> log;
    QList<StockDelta> deltas;
    QHash<QString, qsizetype> deltaOf;
    for (const StockLine& line : posted) {
        const double delta = inOutFlag == 0 ? line.quantity : -line.quantity;
        const auto state = costsLines ? costs.find(line.goodsNo) : costs.end();
        if (state != costs.end()) {
            const UpdateCostPriceArgs args{line.goodsNo, line.quantity, line.price, inOutFlag, context.storageCountType,
                                           context.documentTable, context.orderNo, line.serialNo};
            const CostStep step = PlanCostStep(args, *state);
            if (step.applied) {
                if (step.costAfter != step.costBefore || changedCosts.contains(line.goodsNo))
                    changedCosts.insert(line.goodsNo, step.costAfter);
                log << CostLogEntry{args.serialNo, args.goodsNo, step.costBefore, step.costAfter};
            }
            state->stock = RoundQuantity(state->stock + delta);
        }
        const auto found = deltaOf.constFind(line.goodsNo);
        if (found == deltaOf.cend()) {
            deltaOf.insert(line.goodsNo, deltas.size());
            deltas << StockDelta{line.goodsNo, delta};
        } else {
            StockDelta& sum = deltas[*found];
            sum.delta = RoundQuantity(sum.delta + delta);
        }
    }
    // The stock rows of this warehouse take the new costs with their quantities, in one write each.
    for (StockDelta& sum : deltas)
        sum.takesGoodsCost = changedCosts.contains(sum.goodsNo);
    WriteGoodsCosts(connection, changedCosts, lastPrices, context.storeNo);
    LogCostSteps(connection, context.documentTable, context.orderNo, log);
    // Only a decrease can be refused: otherwise the new quantities are not waited for.
    const bool decreases = std::any_of(posted.cbegin(), posted.cend(), [&](const StockLine& line) {
        return (inOutFlag == 0 ? line.quantity : -line.quantity) < 0;
    });
    if (context.minusStorage || !decreases) {
        AddStockByGoodsLater(connection, context.storeNo, deltas);
        return;
    }
    const QHash<QString, double> after = AddStockByGoods(connection, context.storeNo, deltas);

    // The first line in line order whose decrease ends below zero is refused, naming the stock
    // before it.
    QHash<QString, double> running;
    for (const StockDelta& sum : deltas)
        running.insert(sum.goodsNo, RoundQuantity(after.value(sum.goodsNo) - sum.delta));
    for (const StockLine& line : posted) {
        const double delta = inOutFlag == 0 ? line.quantity : -line.quantity;
        double& stock = running[line.goodsNo];
        const double before = stock;
        stock = RoundQuantity(stock + delta);
        if (delta < 0 && stock < 0)
            throw NegativeStockRefused(line.goodsNo, goodsName(connection, line.goodsNo), before);
    }
}

int InOutCurrStock(const PostingContext& context, const QString& goodsNo, const QString& storeNo, int inOutFlag,
                   int negInFlag, double quantity, double& currentStock)
{
    db::LockRowsInOrder(context.connection, QStringLiteral("JBGoods"), QStringLiteral("GoodsNo"), {goodsNo});
    const InOutCurrStockResult result = P_InOutCurrStock(context.connection, {goodsNo, storeNo, quantity, negInFlag, inOutFlag});
    currentStock = result.returnQty;
    return result.returnMsg;
}

void UpdateCostPrice(const PostingContext& context, const QString& goodsNo, int inOutFlag, double quantity, double price,
                     const QVariant& serialNo)
{
    P_UpdateCostPrice(context.connection, {goodsNo, quantity, price, inOutFlag, context.storageCountType, context.documentTable,
                                           context.orderNo, serialNo});
}

void UpdateOrderFinish(const PostingContext& context, const data::DataSet& lines, int addFlag, int jxFlag, int keyMode)
{
    context.connection.requireTransaction();
    QList<LineKey> keys;
    if (keyMode == kKeyByRelatedOrder) {
        keys = lineKeys(lines, QStringLiteral("RelatedOrderNo"), QStringLiteral("OrderSerialNo"));
    } else if (keyMode == kKeyByOwnLine) {
        // A red copy's own lines are not the order's: its negated quantities go back onto the
        // lines of the order it reverses.
        const bool redCopy = context.kind == PostingKind::RedCopy && !context.reversedOrderNo.isEmpty();
        keys = lineKeys(lines, QStringLiteral("OrderNo"), QStringLiteral("SerialNo"), redCopy ? context.reversedOrderNo : QString());
    } else {
        throw std::invalid_argument("unknown key mode " + std::to_string(keyMode));
    }
    const OrderKindTables kind = OrderKindOf(jxFlag);
    const QList<LineKey> merged = mergedKeys(keys);
    addToOrderLines(context.connection, kind.lines, kind.progress, merged, addFlag == 0);
    if (merged.isEmpty())
        return;
    // The orders' headers after their lines, in ascending order, even for one order: a workstation
    // receiving another line of it at once then waits here, and its finish flag is computed by a
    // later statement that sees this one's lines.
    QList<QPair<QString, int>> orderLines;
    for (const LineKey& key : merged)
        orderLines << QPair<QString, int>(key.orderNo, key.serialNo.toInt());
    UpdateJXOrderFinishiProcedure(context.connection).updateFinishFlagsOfLines(orderLines, jxFlag);
}

void UpdateManuFinish(const PostingContext& context, const data::DataSet& lines, bool add)
{
    db::Connection& connection = context.connection;
    connection.requireTransaction();
    const QList<LineKey> keys = mergedKeys(lineKeys(lines, QStringLiteral("RelatedOrderNo"), QStringLiteral("OrderSerialNo")));
    addToOrderLines(connection, QStringLiteral("SCManuOrderDetail"), QStringLiteral("TakeQuantity"), keys, add);
    // The lines are locked now, so a receipt approved at once on another workstation waits for
    // this step: what it consumed is read after the change, under the same locks.
    QList<LineKey> lowered;
    for (const LineKey& key : keys)
        if ((add ? key.quantity : -key.quantity) < 0)
            lowered << key;
    const QVariantList line =
        firstManuLineWhere(connection, lowered, QStringLiteral("COALESCE(d.TakeQuantity,0) < COALESCE(d.UsedQty,0) - 0.0000005"));
    if (line.isEmpty())
        return;
    throw ManuMaterialsConsumedRefused(
        line.value(2).toString(),
        documentsOfManuLine(connection, QStringLiteral("SCInStoreOrder"), QStringLiteral("SCInStoreOrderDetail"), QStringLiteral("RelateOrderNo"),
                            line.value(0), line.value(1)),
        documentsOfManuLine(connection, QStringLiteral("SCReturnMaterial"), QStringLiteral("SCReturnMaterialDetail"),
                            QStringLiteral("RelatedOrderNo"), line.value(0), line.value(1)));
}

void AddManuUsedQty(const PostingContext& context, const data::DataSet& receiptLines, bool add)
{
    db::Connection& connection = context.connection;
    connection.requireTransaction();
    const QList<LineKey> keys = mergedKeys(lineKeys(receiptLines, QStringLiteral("RelateOrderNo"), QStringLiteral("OrderSerialNo")));
    addToOrderLines(connection, QStringLiteral("SCManuOrderDetail"), QStringLiteral("UsedQty"), keys, add);
    // A receipt consumes only material that is issued: an issue taken back (or returned) since the
    // receipt was entered leaves it less to consume. Read under the lines' locks, after the change.
    QList<LineKey> raised;
    for (const LineKey& key : keys)
        if ((add ? key.quantity : -key.quantity) > 0)
            raised << key;
    const QVariantList line =
        firstManuLineWhere(connection, raised, QStringLiteral("COALESCE(d.UsedQty,0) > COALESCE(d.TakeQuantity,0) + 0.0000005"));
    if (!line.isEmpty())
        throw DocumentRefused(JoinPhrases({Translate("【"), line.value(2).toString(), Translate("】"), Translate("领料不足，耗用数不能大于领料数！")}));
}

void AddOrderReturnQty(const PostingContext& context, int kind, const data::DataSet& returnLines, bool positive)
{
    db::Connection& connection = context.connection;
    connection.requireTransaction();
    if (kind != kPurchaseReturn && kind != kSalesReturn)
        throw std::invalid_argument("unknown return kind " + std::to_string(kind));
    const QString table = kind == kPurchaseReturn ? QStringLiteral("JHOrderDetail") : QStringLiteral("XSOrderDetail");
    addToOrderLines(connection, table, QStringLiteral("ReturnQty"),
                    mergedKeys(lineKeys(returnLines, QStringLiteral("RelateOrderNo"), QStringLiteral("OrderSerialNo"))), positive);
}

void AddReturnQtyViaReturnOrder(const PostingContext& context, int kind, const data::DataSet& lines, bool positive)
{
    db::Connection& connection = context.connection;
    connection.requireTransaction();
    if (kind != kPurchaseReturn && kind != kSalesReturn)
        return;
    const QString returnLines = kind == kPurchaseReturn ? QStringLiteral("JHReOrderDetail") : QStringLiteral("XSReOrderDetail");
    const QString orderLines = kind == kPurchaseReturn ? QStringLiteral("JHOrderDetail") : QStringLiteral("XSOrderDetail");
    // The order line each return-order line returns, read in one statement per slice.
    const QList<LineKey> returned = lineKeys(lines, QStringLiteral("RelatedOrderNo"), QStringLiteral("OrderSerialNo"));
    QHash<QPair<QString, int>, QPair<QString, QVariant>> orderLineOf;
    for (qsizetype from = 0; from < returned.size(); from += db::kKeySlice) {
        const QList<LineKey> slice = returned.mid(from, db::kKeySlice);
        const qsizetype width = db::PaddedWidth(slice.size());
        QVariantList values;
        for (qsizetype i = 0; i < width; ++i) {
            const LineKey& key = slice[std::min(i, slice.size() - 1)];
            values << key.orderNo << key.serialNo.toInt();
        }
        const db::StatementRows read = connection.rows(
            QStringLiteral("SELECT OrderNo, SerialNo, RelateOrderNo, OrderSerialNo FROM %1 WHERE %2")
                .arg(returnLines, QStringList(width, QStringLiteral("(OrderNo=? AND SerialNo=?)")).join(QStringLiteral(" OR "))),
            values);
        for (const QVariantList& row : read.rows)
            orderLineOf.insert({row[0].toString(), row[1].toInt()}, {row[2].toString(), row[3]});
    }
    QList<LineKey> keys;
    for (const LineKey& key : returned) {
        const auto found = orderLineOf.constFind({key.orderNo, key.serialNo.toInt()});
        if (found == orderLineOf.cend() || found->first.isEmpty() || found->second.isNull())
            continue;
        keys << LineKey{found->first, found->second, key.quantity};
    }
    std::stable_sort(keys.begin(), keys.end(), [](const LineKey& a, const LineKey& b) {
        return std::pair(a.orderNo, a.serialNo.toInt()) < std::pair(b.orderNo, b.serialNo.toInt());
    });
    addToOrderLines(connection, orderLines, QStringLiteral("ReturnQty"), mergedKeys(keys), positive);
}

} // namespace lumora::documents
