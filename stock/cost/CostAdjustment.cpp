#include "stock/cost/CostAdjustment.h"

#include <QSqlQuery>

#include "documents/postings/procedures/PreparedStatement.h"
#include "documents/state/DocumentState.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/keys/Keys.h"
#include "framework/translation/Translate.h"
#include "platform/core/Currency.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Posting.h"
#include "stock/assembly/StoredDocument.h"

namespace lumora::stock {

namespace {

const QString kHeader = QStringLiteral("CKAdjustPc");
const QString kLines = QStringLiteral("CKAdjustPcDetail");

double money(double value)
{
    return Currency::fromDouble(value).toDouble();
}

// The goods' stock in all warehouses and its cost, as a new line takes them.
struct GoodsState {
    double stock = 0;
    double cost = 0;
};

GoodsState goodsState(db::Connection& connection, const QString& goodsNo)
{
    QSqlQuery query = connection.exec(QStringLiteral("SELECT COALESCE(g.CostPrice,0), (SELECT COALESCE(SUM(s.Quantity),0) FROM CKCurrStore s "
                                                     "WHERE s.GoodsNo=g.GoodsNo) FROM JBGoods g WHERE g.GoodsNo=?"),
                                      {goodsNo});
    GoodsState state;
    if (query.next()) {
        state.cost = query.value(0).toDouble();
        state.stock = query.value(1).toDouble();
    }
    return state;
}

std::unique_ptr<data::DataSet> storedLines(db::Connection& connection, const QString& orderNo)
{
    auto lines = std::make_unique<data::DataSet>();
    lines->open(connection, QStringLiteral("SELECT * FROM CKAdjustPcDetail WHERE OrderNo=? ORDER BY SerialNo"), {orderNo});
    return lines;
}

// Takes the goods' current costs as the lines' old prices, with the change and the total that
// follow from them.
void takeCurrentCosts(db::Connection& connection, const QString& orderNo)
{
    const auto lines = storedLines(connection, orderNo);
    documents::PreparedStatement update(
        connection, QStringLiteral("UPDATE CKAdjustPcDetail SET CKOPrice=?, Price=?, Amount=? WHERE OrderNo=? AND SerialNo=?"));
    Currency total;
    for (lines->first(); !lines->eof(); lines->next()) {
        const QString goodsNo = lines->value(QStringLiteral("GoodsNo")).toString();
        if (goodsNo.isEmpty())
            continue;
        const double oldPrice = goodsState(connection, goodsNo).cost;
        const double price = lines->value(QStringLiteral("CkNPrice")).toDouble() - oldPrice;
        const Currency amount = Currency::fromDouble(price * lines->value(QStringLiteral("Quantity")).toDouble());
        total += amount;
        update.run({oldPrice, price, amount.toDouble(), orderNo, lines->value(QStringLiteral("SerialNo")).toInt()});
    }
    connection.execute(QStringLiteral("UPDATE CKAdjustPc SET Amount=? WHERE OrderNo=?"), {total.toDouble(), orderNo});
}

documents::Postings postings()
{
    return [](const documents::PostingContext& context, data::DataSet& header, data::DataSet& lines) {
        PostCostAdjustment(context, header, lines);
    };
}

} // namespace

void CalcAdjustmentLine(data::DataSet& lines, const QString& changedField)
{
    const bool newPrice = changedField.compare(QStringLiteral("CkNPrice"), Qt::CaseInsensitive) == 0;
    const bool price = changedField.compare(QStringLiteral("Price"), Qt::CaseInsensitive) == 0;
    if (!newPrice && !price)
        return;
    if (lines.state() == data::DataSetState::Browse)
        lines.edit();
    const double oldPrice = lines.value(QStringLiteral("CKOPrice")).toDouble();
    if (newPrice)
        lines.setValue(QStringLiteral("Price"), lines.value(QStringLiteral("CkNPrice")).toDouble() - oldPrice);
    else
        lines.setValue(QStringLiteral("CkNPrice"), oldPrice + lines.value(QStringLiteral("Price")).toDouble());
    lines.setValue(QStringLiteral("Amount"),
                   money(lines.value(QStringLiteral("Price")).toDouble() * lines.value(QStringLiteral("Quantity")).toDouble()));
}

void ApplyCostPrice(db::Connection& connection, const data::DataSet& lines, bool newPrice)
{
    connection.requireTransaction();
    const int goods = lines.fieldIndex(QStringLiteral("GoodsNo"));
    const int priceColumn = lines.fieldIndex(newPrice ? QStringLiteral("CkNPrice") : QStringLiteral("CKOPrice"));
    if (goods < 0 || priceColumn < 0)
        throw std::invalid_argument("the lines of a cost adjustment need GoodsNo, CKOPrice and CkNPrice");
    // The last line of a goods wins, as if every line were written in turn.
    QHash<QString, double> prices;
    QStringList order;
    for (int row = 0; row < lines.recordCount(); ++row) {
        const QString goodsNo = lines.valueAt(row, goods).toString();
        if (goodsNo.isEmpty())
            continue;
        if (!prices.contains(goodsNo))
            order << goodsNo;
        prices[goodsNo] = lines.valueAt(row, priceColumn).toDouble();
    }
    if (order.isEmpty())
        return;
    db::LockRowsInOrder(connection, QStringLiteral("JBGoods"), QStringLiteral("GoodsNo"), order);
    documents::PreparedStatement stores(connection,
                                        QStringLiteral("UPDATE CKCurrStore SET CostPrice=?, Amount=ROUND(CAST(Quantity*? AS NUMERIC),4) "
                                                       "WHERE GoodsNo=?"));
    documents::PreparedStatement goodsRow(connection, QStringLiteral("UPDATE JBGoods SET CostPrice=? WHERE GoodsNo=?"));
    for (const QString& goodsNo : order) {
        const double price = prices.value(goodsNo);
        stores.run({price, price, goodsNo});
        goodsRow.run({price, goodsNo});
    }
}

void PostCostAdjustment(const documents::PostingContext& context, data::DataSet&, data::DataSet&)
{
    db::Connection& connection = context.connection;
    connection.requireTransaction();
    switch (context.kind) {
    case documents::PostingKind::Approve:
        takeCurrentCosts(connection, context.orderNo);
        ApplyCostPrice(connection, *storedLines(connection, context.orderNo), true);
        return;
    case documents::PostingKind::UnApprove:
        ApplyCostPrice(connection, *storedLines(connection, context.orderNo), false);
        return;
    case documents::PostingKind::RedCopy:
        break;
    }
    throw documents::DocumentRefused(CostAdjustmentRedRefusal());
}

QString CostAdjustmentRedRefusal()
{
    return QStringLiteral("成本调价单不能冲红");
}

documents::DocumentKind CostAdjustmentKind()
{
    documents::DocumentKind kind;
    kind.traits = documents::TraitsOfModule(QString::fromLatin1(kCostAdjustmentModule));
    kind.headerTable = kHeader;
    kind.lineTable = kLines;
    kind.counterKey = kHeader;
    kind.redCopy.negatedHeader = {QStringLiteral("Amount")};
    kind.redCopy.negatedLines = {QStringLiteral("Quantity"), QStringLiteral("Amount")};
    return kind;
}

QString SaveCostAdjustment(db::Connection& connection, const TAccountOptions& options, const QString& operatorName,
                           const CostAdjustmentDocument& document)
{
    if (document.lines.isEmpty())
        throw documents::DocumentRefused(QStringLiteral("单据明细不能为空！"));
    const QString orderDate = document.orderDate.isEmpty()
                                  ? GetServerTime(connection).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                  : document.orderDate;
    const QString orderNo = NewOrderNo(connection, options, kHeader, 1);
    if (orderNo.isEmpty())
        throw documents::DocumentRefused(Translate("取单号") + Translate("失败") + QStringLiteral("！"));
    const auto nullWhenEmpty = [](const QString& key) { return key.isEmpty() ? QVariant() : QVariant(key); };

    struct Row {
        QString goodsNo;
        GoodsState state;
        double newPrice = 0;
        double price = 0;
        Currency amount;
    };
    QList<Row> rows;
    Currency total;
    for (const CostAdjustmentLine& line : document.lines) {
        Row row{line.goodsNo, goodsState(connection, line.goodsNo), line.newPrice, 0, {}};
        row.price = line.newPrice - row.state.cost;
        row.amount = Currency::fromDouble(row.price * row.state.stock);
        total += row.amount;
        rows << row;
    }
    db::Transaction transaction(connection);
    InsertRow(connection, kHeader,
              {QStringLiteral("OrderNo"), QStringLiteral("OrderDate"), QStringLiteral("Operator"), QStringLiteral("DepartmentNo"),
               QStringLiteral("EmployeeNo"), QStringLiteral("Memo"), QStringLiteral("Amount"), QStringLiteral("CheckFlag"),
               QStringLiteral("RedFlag"), QStringLiteral("HasRed")},
              {orderNo, orderDate, operatorName, nullWhenEmpty(document.departmentNo), nullWhenEmpty(document.employeeNo),
               document.memo, total.toDouble(), 0, 0, 0});
    int serial = 0;
    for (const Row& row : rows)
        InsertRow(connection, kLines,
                  {QStringLiteral("OrderNo"), QStringLiteral("SerialNo"), QStringLiteral("GoodsNo"), QStringLiteral("Quantity"),
                   QStringLiteral("CKOPrice"), QStringLiteral("CkNPrice"), QStringLiteral("Price"), QStringLiteral("Amount")},
                  {orderNo, ++serial, row.goodsNo, row.state.stock, row.state.cost, row.newPrice, row.price, row.amount.toDouble()});
    transaction.commit();
    return orderNo;
}

documents::StepResult ApproveCostAdjustment(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                            const QString& orderNo)
{
    return RunStoredStep(connection, options, userName, CostAdjustmentKind(), orderNo, StoredStep::Approve, postings());
}

documents::StepResult UnApproveCostAdjustment(db::Connection& connection, const TAccountOptions& options,
                                              const QString& userName, const QString& orderNo)
{
    return RunStoredStep(connection, options, userName, CostAdjustmentKind(), orderNo, StoredStep::UnApprove, postings());
}

} // namespace lumora::stock
