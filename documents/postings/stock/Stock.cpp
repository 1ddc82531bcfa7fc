#include "documents/postings/stock/Stock.h"

#include <QHash>
#include <QList>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "documents/postings/procedures/Procedures.h"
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

} // namespace

NegativeStockRefused::NegativeStockRefused(QString goodsNo, const QString& goodsName, double stockBefore)
    : DocumentRefused(negativeStockText(goodsName, stockBefore))
    , m_goodsNo(std::move(goodsNo))
    , m_stockBefore(stockBefore)
{
}

void PostStock(const PostingContext& context, const data::DataSet& lines, int inOutFlag, bool updateCost)
{
    db::Connection& connection = context.connection;
    connection.requireTransaction();
    const QList<StockLine> posted = stockLines(lines, updateCost, context.traits.openingStock);
    if (posted.isEmpty())
        return;
    QStringList goods;
    for (const StockLine& line : posted)
        goods << line.goodsNo;
    db::LockRowsInOrder(connection, QStringLiteral("JBGoods"), QStringLiteral("GoodsNo"), goods);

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

    // The cost steps of an approval start from the goods' cost and stock read once, under the
    // locks, and kept in step with the lines as they are posted.
    const bool costsLines = updateCost && !takesBack;
    QHash<QString, GoodsCost> costs;
    if (costsLines)
        costs = ReadGoodsCosts(connection, goods);
    UpdateCostPriceProcedure cost(connection);
    InOutCurrStockProcedure stock(connection);
    const int negInFlag = context.minusStorage ? 0 : 1;
    for (const StockLine& line : posted) {
        const auto state = costsLines ? costs.find(line.goodsNo) : costs.end();
        if (state != costs.end())
            cost.run({line.goodsNo, line.quantity, line.price, inOutFlag, context.storageCountType, context.documentTable,
                      context.orderNo, line.serialNo},
                     *state);
        const InOutCurrStockResult result = stock.run({line.goodsNo, context.storeNo, line.quantity, negInFlag, inOutFlag});
        if (result.returnMsg == 1)
            throw NegativeStockRefused(line.goodsNo, goodsName(connection, line.goodsNo), result.returnQty);
        if (state != costs.end())
            state->stock = RoundQuantity(state->stock + (inOutFlag == 0 ? line.quantity : -line.quantity));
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
    UpdateJXOrderFinishiProcedure procedure(context.connection);
    QStringList moved;
    for (const LineKey& key : keys)
        // The keys are sorted, so each order's lines come together and the orders in ascending order.
        if (procedure.addProgress({key.orderNo, key.serialNo, key.quantity, addFlag, jxFlag})
            && (moved.isEmpty() || moved.last() != key.orderNo))
            moved << key.orderNo;
    for (const QString& orderNo : moved)
        procedure.updateFinishFlag(orderNo, jxFlag);
}

void UpdateManuFinish(const PostingContext& context, const data::DataSet& lines, bool add)
{
    context.connection.requireTransaction();
    UpdateManuFinishiProcedure procedure(context.connection);
    for (const LineKey& key : lineKeys(lines, QStringLiteral("RelatedOrderNo"), QStringLiteral("OrderSerialNo")))
        procedure.run({key.orderNo, key.serialNo, key.quantity, add ? 0 : 1});
}

void AddOrderReturnQty(const PostingContext& context, int kind, const data::DataSet& returnLines, bool positive)
{
    db::Connection& connection = context.connection;
    connection.requireTransaction();
    if (kind != kPurchaseReturn && kind != kSalesReturn)
        throw std::invalid_argument("unknown return kind " + std::to_string(kind));
    const QString table = kind == kPurchaseReturn ? QStringLiteral("JHOrderDetail") : QStringLiteral("XSOrderDetail");
    PreparedStatement update(connection, QStringLiteral("UPDATE %1 SET %2 WHERE OrderNo=? AND SerialNo=?")
                                             .arg(table, AddQuantitySql(QStringLiteral("ReturnQty"))));
    for (const LineKey& key : lineKeys(returnLines, QStringLiteral("RelateOrderNo"), QStringLiteral("OrderSerialNo")))
        update.run({positive ? key.quantity : -key.quantity, key.orderNo, key.serialNo.toInt()});
}

void AddReturnQtyViaReturnOrder(const PostingContext& context, int kind, const data::DataSet& lines, bool positive)
{
    db::Connection& connection = context.connection;
    connection.requireTransaction();
    if (kind != kPurchaseReturn && kind != kSalesReturn)
        return;
    const QString returnLines = kind == kPurchaseReturn ? QStringLiteral("JHReOrderDetail") : QStringLiteral("XSReOrderDetail");
    const QString orderLines = kind == kPurchaseReturn ? QStringLiteral("JHOrderDetail") : QStringLiteral("XSOrderDetail");
    PreparedStatement update(connection,
                             QStringLiteral("UPDATE %1 SET %2 WHERE OrderNo=(SELECT RelateOrderNo FROM %3 WHERE OrderNo=? AND SerialNo=?) "
                                            "AND SerialNo=(SELECT OrderSerialNo FROM %3 WHERE OrderNo=? AND SerialNo=?)")
                                 .arg(orderLines, AddQuantitySql(QStringLiteral("ReturnQty")), returnLines));
    for (const LineKey& key : lineKeys(lines, QStringLiteral("RelatedOrderNo"), QStringLiteral("OrderSerialNo"))) {
        const int serial = key.serialNo.toInt();
        update.run({positive ? key.quantity : -key.quantity, key.orderNo, serial, key.orderNo, serial});
    }
}

} // namespace lumora::documents
