/*
 * Describes the transfer between two warehouses and posts its lines. Approval and the red copy add
 * the lines to the receiving warehouse and take them out of the issuing one; taking the approval
 * back does the reverse. Each side goes through PostStoreLines, which picks the warehouse from a
 * header column and turns a negative-stock refusal into a message naming the goods. Both sides
 * have to run in one transaction, or a refusal on the second would leave the first posted.
 */
#include "stock/move/CKMove.h"

#include "documents/postings/stock/Stock.h"
#include "framework/translation/Translate.h"
#include "platform/db/Connection.h"

namespace lumora::stock {

namespace {

QString transferShortText(const QString& goodsName, double stock)
{
    return Translate("系统在检查库存时发生错误！某些商品可能产生负库存") + QStringLiteral("\n\n【") + goodsName + QStringLiteral("】 ")
           + Translate("当前库存") + QStringLiteral(":") + QString::number(stock) + QStringLiteral("\n\n")
           + Translate("如果允许负库存，请在帐套参数中设置。");
}

documents::DocumentType makeType()
{
    documents::DocumentType type(QStringLiteral("TfrmCKMove"));
    type.footer = {QStringLiteral("GoodsCode"), QStringLiteral("Quantity"), QStringLiteral("CKAmount"), QStringLiteral("Amount")};
    type.totals = {{QStringLiteral("Amount"), QStringLiteral("Amount")}, {QStringLiteral("CKAmount"), QStringLiteral("CKAmount")}};
    type.lineProducts = {{QStringLiteral("Amount"), QStringLiteral("Price")}, {QStringLiteral("CKAmount"), QStringLiteral("CKPrice")}};
    type.headerEdits = {{QStringLiteral("suidbOutStoreName"), QStringLiteral("调出仓库"), QStringLiteral("OutStoreName"), documents::LookupTag::OutStore},
                        {QStringLiteral("suidbInStoreName"), QStringLiteral("调入仓库"), QStringLiteral("InStoreName"), documents::LookupTag::InStore}};
    type.checks = {documents::RequiredField(QStringLiteral("OutStoreNo"), QStringLiteral("调出仓库"), QStringLiteral("suidbOutStoreName")),
                   documents::RequiredField(QStringLiteral("InStoreNo"), QStringLiteral("调入仓库"), QStringLiteral("suidbInStoreName")),
                   documents::HeaderCheck(QStringLiteral("suidbInStoreName"), [](const data::DataSet& header) -> QStringList {
                                  // An empty list means no objection. Two blank warehouses compare
                                  // equal as well, so the required-field checks above are what
                                  // tells the user which one is missing.
                                  if (header.value(QStringLiteral("OutStoreNo")).toString()
                                      == header.value(QStringLiteral("InStoreNo")).toString())
                                      return {QStringLiteral("调出仓库与调入仓库不能相同！")};
                                  return {};
                              })};
    type.redCopy.negatedHeader = {QStringLiteral("CKAmount"), QStringLiteral("Amount")};
    type.redCopy.negatedLines = {QStringLiteral("Quantity"), QStringLiteral("CKAmount"), QStringLiteral("Amount")};
    // Approval and the red copy: in to the receiving warehouse, then out of the issuing one.
    const documents::Postings approve = [](const documents::PostingContext& context, data::DataSet& header, data::DataSet& lines) {
        // A transfer of 48 gives the receiving warehouse +48 and the issuing one -48. The red copy
        // carries -48 through the same two calls, so the goods travel back.
        PostStoreLines(context, header, lines, 0, QStringLiteral("InStoreNo"), false);
        PostStoreLines(context, header, lines, 1, QStringLiteral("OutStoreNo"), false);
    };
    type.postings.approve = approve;
    type.postings.red = approve;
    type.postings.unApprove = [](const documents::PostingContext& context, data::DataSet& header, data::DataSet& lines) {
        // Taking goods out of the receiving warehouse comes first here, so if they have already
        // left it and negative stock is not allowed, the refusal comes before the issuing
        // warehouse is touched.
        PostStoreLines(context, header, lines, 1, QStringLiteral("InStoreNo"), false);
        PostStoreLines(context, header, lines, 0, QStringLiteral("OutStoreNo"), false);
    };
    return type;
}

} // namespace

const documents::DocumentType& CKMoveType()
{
    static const documents::DocumentType type = makeType();
    return type;
}

void PostStoreLines(const documents::PostingContext& context, const data::DataSet& header, const data::DataSet& lines,
                    int inOutFlag, const QString& storeField, bool updateCost)
{
    // The context holds a single storeNo while a transfer has two warehouses, so a copy is
    // redirected and the caller's context keeps its own.
    documents::PostingContext store = context;
    store.storeNo = header.value(storeField).toString();
    // Only the negative-stock refusal is reworded; other exceptions pass through unchanged.
    try {
        documents::PostStock(store, lines, inOutFlag, updateCost);
    } catch (const documents::NegativeStockRefused& refused) {
        const QString name = context.connection
                                 .scalar(QStringLiteral("SELECT GoodsName FROM JBGoods WHERE GoodsNo=?"), {refused.goodsNo()})
                                 .toString();
        // Still leaves by exception, so the caller doesn't go on to post the other warehouse.
        throw documents::DocumentRefused(transferShortText(name, refused.stockBefore()));
    }
}

} // namespace lumora::stock
