#include "stock/opening/InitStore.h"

#include <QSqlQuery>

#include "documents/postings/procedures/Procedures.h"
#include "documents/postings/stock/Stock.h"
#include "platform/db/Connection.h"
#include "platform/db/Posting.h"

namespace lumora::stock {

namespace {

// The opening stock enters its cost with its quantity; whatever takes it back takes the cost step
// back too, so an un-approval leaves the goods' cost as it was before the approval.
void postOpening(const documents::PostingContext& context, data::DataSet&, data::DataSet& lines, int inOutFlag)
{
    documents::PostStock(context, lines, inOutFlag, true);
}

documents::DocumentType makeType()
{
    documents::DocumentType type(QStringLiteral("TfrmInitStoreGoods"));
    type.footer = {QStringLiteral("GoodsCode"), QStringLiteral("Quantity"), QStringLiteral("CKAmount")};
    type.totals = {{QStringLiteral("CKAmount"), QStringLiteral("CKAmount")}};
    type.lineProducts = {{QStringLiteral("CKAmount"), QStringLiteral("CKPrice")}};
    type.headerEdits = {{QStringLiteral("suidbStoreName"), QStringLiteral("仓   库"), QStringLiteral("StoreName"), documents::LookupTag::Store}};
    type.checks = {documents::RequiredField(QStringLiteral("StoreNo"), QStringLiteral("仓库"), QStringLiteral("suidbStoreName"))};
    type.redCopy.negatedHeader = {QStringLiteral("CKAmount")};
    type.redCopy.negatedLines = {QStringLiteral("Quantity"), QStringLiteral("CKAmount")};
    type.postings.approve = [](const auto& context, auto& header, auto& lines) { postOpening(context, header, lines, 0); };
    type.postings.unApprove = [](const auto& context, auto& header, auto& lines) { postOpening(context, header, lines, 1); };
    type.postings.red = [](const auto& context, auto& header, auto& lines) { postOpening(context, header, lines, 0); };
    return type;
}

} // namespace

const documents::DocumentType& InitStoreType()
{
    static const documents::DocumentType type = makeType();
    return type;
}

void RepostOpeningStock(db::Connection& connection, int storageCountType)
{
    connection.requireTransaction();
    // Line by line under the document's number, so that the cost steps are logged as an approval
    // logs them and a later un-approval of the document takes them back; the goods in ascending
    // order, as every posting locks them.
    QSqlQuery rows = connection.exec(QStringLiteral(
        "SELECT a.GoodsNo, a.Quantity, b.StoreNo, a.CKPrice, a.OrderNo, a.SerialNo FROM CKInitStoreDetail a "
        "INNER JOIN CKInitStore b ON a.OrderNo=b.OrderNo WHERE COALESCE(b.CheckFlag,0)=1 AND a.GoodsNo IS NOT NULL "
        "ORDER BY a.GoodsNo, b.OrderDate, a.OrderNo, a.SerialNo"));
    struct Line {
        documents::UpdateCostPriceArgs cost;
        QString storeNo;
    };
    QList<Line> lines;
    while (rows.next()) {
        Line line;
        line.cost.goodsNo = rows.value(0).toString();
        line.cost.buyQty = documents::RoundQuantity(rows.value(1).toDouble());
        line.storeNo = rows.value(2).toString();
        line.cost.buyPrice = rows.value(3).toDouble();
        line.cost.inOutFlag = 0;
        line.cost.storageCountType = storageCountType;
        line.cost.tableName = QStringLiteral("CKInitStore");
        line.cost.orderNo = rows.value(4).toString();
        line.cost.serialNo = rows.value(5);
        lines << line;
    }
    QStringList goods;
    for (const Line& line : lines)
        goods << line.cost.goodsNo;
    db::LockRowsInOrder(connection, QStringLiteral("JBGoods"), QStringLiteral("GoodsNo"), goods);
    documents::UpdateCostPriceProcedure cost(connection);
    documents::InOutCurrStockProcedure stock(connection);
    for (const Line& line : lines) {
        cost.run(line.cost);
        stock.run({line.cost.goodsNo, line.storeNo, line.cost.buyQty, 0, 0});
    }
}

} // namespace lumora::stock
