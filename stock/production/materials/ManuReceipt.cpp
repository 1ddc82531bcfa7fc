#include "stock/production/materials/ManuReceipt.h"

#include "documents/postings/procedures/Procedures.h"
#include "documents/postings/stock/Stock.h"
#include "documents/state/DocumentMessages.h"
#include "documents/state/DocumentState.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "platform/core/Currency.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Posting.h"
#include "stock/production/materials/ManuOrderLines.h"

namespace lumora::stock::production {

namespace {

// The received quantity must be above zero, before anything divides by it.
documents::DocumentCheck positiveQuantity()
{
    return documents::HeaderCheck(QStringLiteral("suidbQuantity"), [](const data::DataSet& header) -> QStringList {
        const data::Field* quantity = header.findField(QStringLiteral("Quantity"));
        if (quantity && quantity->asDouble() > 0)
            return {};
        return {QStringLiteral("【"), QStringLiteral("入库数量"), QStringLiteral("】"), QStringLiteral("必须大于0"), QStringLiteral("！")};
    });
}

documents::DocumentType makeType()
{
    documents::DocumentType type(QStringLiteral("TfrmSCInStoreOrder"));
    type.footer = {QStringLiteral("GoodsCode"), QStringLiteral("Quantity"), QStringLiteral("CKAmount")};
    type.totals = {{QStringLiteral("CKAmount"), QStringLiteral("CKAmount")}};
    type.lineProducts = {{QStringLiteral("CKAmount"), QStringLiteral("CKPrice")}};
    type.headerEdits = {{QStringLiteral("suidbStoreName"), QStringLiteral("验收仓库"), QStringLiteral("StoreName"), documents::LookupTag::Store}};
    type.commonEdits = {QStringLiteral("部门车间"), QStringLiteral("生产工人"), documents::LookupTag::Employee};
    type.checks = {positiveQuantity(),
                   documents::RequiredField(QStringLiteral("StoreNo"), QStringLiteral("仓库"), QStringLiteral("suidbStoreName")),
                   documents::RequiredField(QStringLiteral("GoodsNo"), QStringLiteral("商品"), QStringLiteral("suidbGoodsName"))};
    // A receipt of an order whose materials were issued by hand has no lines.
    type.headerOnly = true;
    type.redCopy.negatedHeader = {QStringLiteral("Quantity"), QStringLiteral("CKAmount")};
    type.redCopy.negatedLines = {QStringLiteral("Quantity"), QStringLiteral("CKAmount")};
    const documents::Postings postings = [](const documents::PostingContext& context, data::DataSet& header, data::DataSet& lines) {
        PostManuReceipt(context, header, lines);
    };
    type.postings = {postings, postings, postings};
    return type;
}

} // namespace

const documents::DocumentType& ManuReceiptType()
{
    static const documents::DocumentType type = makeType();
    return type;
}

double ReceiptUnitCost(double ckAmount, double quantity)
{
    return quantity > 0 ? ckAmount / quantity : 0;
}

void PostManuReceipt(const documents::PostingContext& context, const data::DataSet& header, const data::DataSet& lines)
{
    db::Connection& connection = context.connection;
    connection.requireTransaction();
    const QString product = header.value(QStringLiteral("GoodsNo")).toString();
    const QString manuOrderNo = header.value(QStringLiteral("ManuOrderNo")).toString();
    // The red copy's quantity is negative: it posts in the approval's directions.
    const double quantity = documents::RoundQuantity(header.value(QStringLiteral("Quantity")).toDouble());
    const double price = header.value(QStringLiteral("CKPrice")).toDouble();
    if (product.isEmpty())
        throw documents::DocumentRefused(documents::RequiredText(QStringLiteral("商品")));
    // The product's cost is what the order's materials cost: without the order nothing would be
    // consumed and the product would enter stock at a cost nothing paid for. Taking back a receipt
    // stays possible whatever it names.
    if (context.kind == documents::PostingKind::Approve
        && (manuOrderNo.isEmpty()
            || documents::GetOrderFieldText(connection, QStringLiteral("SCManuOrder"), QStringLiteral("OrderNo"), manuOrderNo).isEmpty()))
        throw documents::DocumentRefused(QStringLiteral("该单没有生产单，不能审核。"));
    db::LockRowsInOrder(connection, QStringLiteral("JBGoods"), QStringLiteral("GoodsNo"), {product});

    const bool takesBack = context.kind == documents::PostingKind::UnApprove;
    if (context.kind == documents::PostingKind::Approve) {
        documents::UpdateCostPrice(context, product, 0, quantity, price);
    } else {
        documents::UndoCostStepsArgs undo;
        undo.tableName = context.documentTable;
        undo.orderNo = context.kind == documents::PostingKind::RedCopy ? context.reversedOrderNo : context.orderNo;
        undo.storageCountType = context.storageCountType;
        undo.goodsLocked = true;
        // What the approval brought in is what this step takes out.
        undo.lines << documents::CostLine{QVariant(), product, takesBack ? quantity : -quantity, price};
        documents::UndoCostSteps(connection, undo);
    }

    // Taking the product back out is checked against negative stock; bringing it in never is.
    const int negInFlag = context.kind == documents::PostingKind::Approve || context.minusStorage ? 0 : 1;
    double currentStock = 0;
    if (documents::InOutCurrStock(context, product, context.storeNo, takesBack ? 1 : 0, negInFlag, quantity, currentStock) == 1)
        throw documents::NegativeStockRefused(
            product, LookupFieldValue(connection, QStringLiteral("JBGoods"), QStringLiteral("GoodsNo"), QStringLiteral("GoodsName"), product),
            currentStock);

    // The order lines before the order's header, as every posting locks an order.
    documents::AddManuUsedQty(context, lines, !takesBack);
    if (manuOrderNo.isEmpty())
        return;
    if (context.kind == documents::PostingKind::Approve) {
        // The product of an order that is approved: the update locks the order's row and returns
        // its state as it stands then, after an un-approval by another workstation has committed
        // (which in turn finds this receipt's quantity once it has the row).
        connection.executeLater(QStringLiteral("UPDATE SCManuOrder SET %1 WHERE OrderNo=? RETURNING COALESCE(CheckFlag,0)")
                                    .arg(documents::AddQuantitySql(QStringLiteral("InStoreQty"))),
                                {quantity, manuOrderNo}, [](const db::StatementRows& order) {
                                    if (order.rows.isEmpty())
                                        throw documents::DocumentRefused(QStringLiteral("该单没有生产单，不能审核。"));
                                    if (order.rows.first().value(0).toInt() != 1)
                                        throw documents::DocumentRefused(QStringLiteral("该单的生产单未审核，不能审核。"));
                                });
    } else {
        connection.executeLater(
            QStringLiteral("UPDATE SCManuOrder SET %1 WHERE OrderNo=?").arg(documents::AddQuantitySql(QStringLiteral("InStoreQty"))),
            {takesBack ? -quantity : quantity, manuOrderNo});
    }
    if (context.kind == documents::PostingKind::Approve)
        connection.executeLater(
            QStringLiteral("UPDATE SCManuOrder SET InAllFlag=1 WHERE COALESCE(InStoreQty,0)>=COALESCE(Quantity,0) AND OrderNo=?"),
            {manuOrderNo});
}

ReceiptDraft DraftReceipt(db::Connection& connection, const QString& manuOrderNo, double quantity)
{
    ReceiptDraft draft;
    const std::optional<ManuOrderHead> order = ReadManuOrderHead(connection, manuOrderNo);
    if (!order)
        return draft;
    draft.header = {{QStringLiteral("ManuOrderNo"), order->orderNo},
                    {QStringLiteral("GoodsNo"), order->goodsNo},
                    {QStringLiteral("DepartmentNo"), order->departmentNo},
                    {QStringLiteral("ManuQuantity"), order->quantity},
                    {QStringLiteral("Quantity"), quantity}};
    for (QVariantMap line : OfferedDocumentLines(connection, manuOrderNo, ManuOffer::ToReceive)) {
        // Receiving part of what is left consumes the materials in proportion.
        const double offered = line.value(QStringLiteral("Quantity")).toDouble();
        const double rescaled = order->toReceive == 0 ? offered : offered / order->toReceive * quantity;
        line.insert(QStringLiteral("Quantity"), rescaled);
        line.insert(QStringLiteral("CKAmount"), Currency::fromDouble(rescaled * line.value(QStringLiteral("CKPrice")).toDouble()).toDouble());
        draft.lines << line;
    }
    return draft;
}

documents::SaveResult SaveManuReceipt(db::Connection& connection, const TAccountOptions& options, const QString& operatorName,
                                      QVariantMap header, const QList<QVariantMap>& lines)
{
    Currency total;
    for (const QVariantMap& line : lines)
        total = total + Currency::fromDouble(line.value(QStringLiteral("Quantity")).toDouble() * line.value(QStringLiteral("CKPrice")).toDouble());
    header.insert(QStringLiteral("CKPrice"), ReceiptUnitCost(total.toDouble(), header.value(QStringLiteral("Quantity")).toDouble()));
    return documents::DocumentService(connection, options, operatorName, ManuReceiptType()).Save(header, lines);
}

} // namespace lumora::stock::production
