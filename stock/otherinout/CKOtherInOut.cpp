/*
 * Builds the document type of the other stock receipt or issue: its grid footer, totals, store
 * lookup, checks, red copy and postings. The framework reads this description; the functions
 * stored in it run later, at approval, un-approval or red reversal. All three postings go through
 * PostStock and differ only in the direction, which comes from the header.
 */
#include "stock/otherinout/CKOtherInOut.h"

#include "documents/postings/stock/Stock.h"

namespace lumora::stock {

namespace {

// Reduces the header's InOutFlag to the two values the postings use: 1 stays 1, and anything else,
// null included, becomes 0. The result must stay 0 or 1, because un-approval subtracts it from 1.
int headerDirection(const data::DataSet& header)
{
    return header.value(QStringLiteral("InOutFlag")).toInt() == 1 ? 1 : 0;
}

documents::DocumentType makeType()
{
    documents::DocumentType type(QStringLiteral("TfrmCKOtherInOut"));
    type.footer = {QStringLiteral("GoodsCode"), QStringLiteral("Quantity"), QStringLiteral("CKAmount")};
    type.totals = {{QStringLiteral("CKAmount"), QStringLiteral("CKAmount")}};
    type.lineProducts = {{QStringLiteral("CKAmount"), QStringLiteral("CKPrice")}};
    type.headerEdits = {{QStringLiteral("suidbStoreName"), QStringLiteral("仓     库"), QStringLiteral("StoreName"), documents::LookupTag::Store}};
    type.checks = {documents::RequiredField(QStringLiteral("InOutFlag"), QStringLiteral("出入库类型"), QStringLiteral("suiCmbStoreType")),
                   // Only into (0) or out of (1) the warehouse: any other direction would be posted as a receipt.
                   documents::HeaderCheck(QStringLiteral("suiCmbStoreType"), [](const data::DataSet& header) -> QStringList {
                       const QVariant flag = header.value(QStringLiteral("InOutFlag"));
                       // Null passes here because the required-field entry above covers an unset
                       // direction, and one mistake should not need two messages.
                       if (flag.isNull() || flag.toInt() == 0 || flag.toInt() == 1)
                           return {};
                       return {QStringLiteral("请选择"), QStringLiteral("【"), QStringLiteral("出入库类型"), QStringLiteral("】")};
                   }),
                   documents::RequiredField(QStringLiteral("InOutTypeNo"), QStringLiteral("收发货类型"), QStringLiteral("suidblkbInOutType")),
                   documents::RequiredField(QStringLiteral("StoreNo"), QStringLiteral("仓库"), QStringLiteral("suidbStoreName"))};
    type.redCopy.negatedHeader = {QStringLiteral("CKAmount")};
    type.redCopy.negatedLines = {QStringLiteral("Quantity"), QStringLiteral("CKAmount")};
    // The red copy keeps the direction; its negative quantities take the approval back.
    type.postings.approve = [](const documents::PostingContext& context, data::DataSet& header, data::DataSet& lines) {
        documents::PostStock(context, lines, headerDirection(header), false);
    };
    type.postings.red = type.postings.approve;
    // Un-approval posts the same quantities the other way: a receipt (0) is posted as 1, an issue
    // (1) as 0.
    type.postings.unApprove = [](const documents::PostingContext& context, data::DataSet& header, data::DataSet& lines) {
        documents::PostStock(context, lines, 1 - headerDirection(header), false);
    };
    return type;
}

} // namespace

const documents::DocumentType& CKOtherInOutType()
{
    static const documents::DocumentType type = makeType();
    return type;
}

} // namespace lumora::stock
