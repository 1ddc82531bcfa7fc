/*
 * Describes the stock loss document and its postings. Approval takes each line out of the
 * warehouse and adds it to the loss quantity there; taking the approval back reverses both. The
 * two figures are changed together by postLoss, so they stay in step. The type is built once, on
 * the first call, and shared afterwards.
 */
#include "stock/loss/CKLose.h"

#include "documents/postings/procedures/Procedures.h"
#include "documents/postings/stock/Stock.h"
#include "platform/db/Connection.h"
#include "platform/db/Posting.h"

namespace lumora::stock {

namespace {

// The direction and the add flag must be passed as a pair: 1 with true, or 0 with false. For a
// line of 3, the first gives stock -3 and LoseQty +3, the second the opposite.
void postLoss(const documents::PostingContext& context, const data::DataSet& lines, int inOutFlag, bool add)
{
    documents::PostStock(context, lines, inOutFlag, false);
    UpdateLoseQty(context.connection, context.storeNo, lines, add);
}

documents::DocumentType makeType()
{
    documents::DocumentType type(QStringLiteral("TfrmCKLose"));
    type.footer = {QStringLiteral("GoodsCode"), QStringLiteral("Quantity"), QStringLiteral("CKAmount")};
    type.totals = {{QStringLiteral("CKAmount"), QStringLiteral("CKAmount")}};
    type.lineProducts = {{QStringLiteral("CKAmount"), QStringLiteral("CKPrice")}};
    type.headerEdits = {{QStringLiteral("suidbStoreName"), QStringLiteral("仓库"), QStringLiteral("StoreName"), documents::LookupTag::Store}};
    // Without a warehouse the loss would post to no stock at all.
    type.checks = {documents::RequiredField(QStringLiteral("StoreNo"), QStringLiteral("仓库"), QStringLiteral("suidbStoreName"))};
    type.redCopy.negatedHeader = {QStringLiteral("CKAmount")};
    // CKPrice is left out on purpose: with quantity and price both negative, their product would
    // be positive again.
    type.redCopy.negatedLines = {QStringLiteral("Quantity"), QStringLiteral("CKAmount")};
    // The red copy's negative quantities bring the stock back and take the loss off again.
    type.postings.approve = [](const documents::PostingContext& context, data::DataSet&, data::DataSet& lines) {
        postLoss(context, lines, 1, true);
    };
    type.postings.red = type.postings.approve;
    type.postings.unApprove = [](const documents::PostingContext& context, data::DataSet&, data::DataSet& lines) {
        postLoss(context, lines, 0, false);
    };
    return type;
}

} // namespace

const documents::DocumentType& CKLoseType()
{
    static const documents::DocumentType type = makeType();
    return type;
}

void UpdateLoseQty(db::Connection& connection, const QString& storeNo, const data::DataSet& lines, bool add)
{
    connection.requireTransaction();
    const int goods = lines.fieldIndex(QStringLiteral("GoodsNo"));
    const int quantity = lines.fieldIndex(QStringLiteral("Quantity"));
    db::AdditiveUpsert loss(connection, QStringLiteral("CKCurrStore"), {QStringLiteral("StoreNo"), QStringLiteral("GoodsNo")},
                            {QStringLiteral("LoseQty")});
    for (int row = 0; row < lines.recordCount(); ++row) {
        const QString goodsNo = lines.valueAt(row, goods).toString();
        if (goodsNo.isEmpty())
            continue;
        // Rounded before the sign is chosen, so that approving and taking the approval back change
        // LoseQty by equal and opposite amounts.
        const double lost = documents::RoundQuantity(lines.valueAt(row, quantity).toDouble());
        loss.add({storeNo, goodsNo}, {add ? lost : -lost});
    }
}

} // namespace lumora::stock
