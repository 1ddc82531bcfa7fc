/*
 * Turns an order's settle type into stored documents, stock, balances and order progress, and
 * takes them back. OrderPostings hands out the closures; approval and red reversal both run
 * postOrder, the latter on negated figures, while un-approval runs unpostOrder on the original
 * figures with the directions swapped. The two functions must stay mirror images: a posting added
 * to one needs its counterpart in the other. Everything goes through the context's connection, and
 * a refusal is thrown as DocumentRefused.
 */
#include "trade/orders/OrderSteps.h"

#include "documents/postings/ledger/GeneratedDocuments.h"
#include "documents/postings/ledger/Ledger.h"
#include "documents/postings/stock/Stock.h"
#include "documents/state/CounterNumbers.h"
#include "documents/state/DocumentState.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/keys/Keys.h"
#include "framework/translation/Translate.h"
#include "platform/db/Connection.h"
#include "platform/db/Posting.h"
#include "trade/side/SalesChecks.h"
#include "trade/side/TradeDocument.h"

namespace lumora::trade {

using namespace lumora::documents;

namespace {

const QString kHasRed = QStringLiteral("HasRed");

// A header without the column yields a default Currency instead of an error, so a misspelt column
// name would go unnoticed here.
Currency money(const data::DataSet& header, const QString& column)
{
    const data::Field* field = header.findField(column);
    return field ? db::moneyFromDatabase(field->value()) : Currency();
}

QString text(const data::DataSet& header, const QString& column)
{
    const data::Field* field = header.findField(column);
    return field ? field->asString() : QString();
}

// True for 1 and 3, the types whose approval generates a receipt or delivery.
bool movesStock(int settleType)
{
    return settleType == kSettleStock || settleType == kSettleStockAndPay;
}

// Approval, and the red copy's reversal: the copy's negated figures take the approval back.
void postOrder(const OrderKind& kind, const PostingContext& context, data::DataSet& header, data::DataSet& lines)
{
    const int settleType = SettleTypeOf(header);
    // Such an order posts nothing on approval; its goods and money are left to other documents.
    if (settleType == kSettleNone)
        return;
    const SideDescription& side = *kind.side;
    const LedgerSide& ledger = *side.ledger;
    db::Connection& c = context.connection;
    const bool red = context.kind == PostingKind::RedCopy;
    const QString partnerNo = text(header, side.partnerColumn);
    const QString rePayType = text(header, QStringLiteral("RePayType"));
    const Currency amount = money(header, QStringLiteral("Amount"));
    // Purchase order P1 with type 1 gets the memo "由进货订单《P1》的<清货>方式生成". A red copy uses the red
    // word, except that a prepayment takes its own, which the two sides set differently.
    const QString memoWord = !red ? kind.memoWord : (settleType == kSettlePrepay ? kind.redPrepayMemoWord : kind.redMemoWord);
    const QString memo = memoWord + QStringLiteral("《") + context.orderNo + QStringLiteral("》的<") + kind.settleWord(settleType)
                         + QStringLiteral(">方式生成");
    // On a red copy, a generated document already reversed is passed over.
    const auto reversedAlready = [&](const QString& table) {
        // On approval red is false, so the flag is not even queried and the documents are always
        // generated.
        return red && IsFlagSetByBillOrderNo(c, table, kHasRed, context.reversedOrderNo);
    };
    const auto markReversed = [&](const QString& table, const QString& linkColumn) {
        if (red)
            SetLinkedHasRed(c, table, kind.headerTable, linkColumn, context.reversedOrderNo);
    };

    // Stays empty when no stock document is generated in this run; the payment part below relies
    // on that.
    QString stockNo;
    if (movesStock(settleType)) {
        if (!reversedAlready(ledger.stockTable)) {
            // The number is taken first because the document, its lines, the order's link and
            // later the payment line all carry it.
            stockNo = documents::TakeNumberInStep(c, *context.options, side.stockCounter);
            InsertStockDocument(ledger, context, header, stockNo, memo);
            InsertStockDocumentLines(ledger, context, lines, stockNo);
            markReversed(ledger.stockTable, side.stockLinkColumn);
            SetOrderField(c, kind.headerTable, context.orderNo, stockNo, side.stockLinkColumn);
            // The direction flag is the same for approval and reversal; the sign of the lines does
            // the rest. A receipt of 10 is reversed as a receipt of -10.
            PostStock(context, lines, side.stockInOutFlag, side.stockUpdatesCost);
            // Only type 1 leaves the amount owed. With type 3 the payment below settles it at
            // once, so the partner's balance does not move.
            if (settleType == kSettleStock)
                UpdatePartnerAmount(ledger, c, partnerNo, false, true, amount);
        }
        // Stands outside the test above on purpose: a receipt reversed earlier on its own is
        // passed over, but the order's progress still has to be taken back.
        UpdateOrderFinish(context, lines, 0, side.orderJXFlag, kKeyByOwnLine);
        // A reversal is not a purchase, so it leaves the last purchase prices alone.
        if (side.updatesLastBuyPrice && !red)
            UpdateLastBuyPrice(c, lines, text(header, QStringLiteral("OrderDate")));
    }
    if (settleType == kSettlePrepay && !reversedAlready(ledger.payTable)) {
        // The advance, not the order's total: with Amount 1000 and PreAmount 300, both the account
        // and the partner's advance move by 300.
        const Currency preAmount = money(header, QStringLiteral("PreAmount"));
        const QString payNo = documents::TakeNumberInStep(c, *context.options, side.payCounter);
        InsertPayment(ledger, context, header, payNo, true, 2, memo);
        markReversed(ledger.payTable, side.payLinkColumn);
        SetOrderField(c, kind.headerTable, context.orderNo, payNo, side.payLinkColumn);
        UpdateAccountAmount(c, rePayType, side.paymentRaisesAccount, preAmount);
        UpdatePartnerAmount(ledger, c, partnerNo, true, true, preAmount);
    }
    // Pays the whole Amount from or into the account. The partner's balance is left out here just
    // as it was in the stock part.
    if (settleType == kSettleStockAndPay && !reversedAlready(ledger.payTable)) {
        const QString payNo = documents::TakeNumberInStep(c, *context.options, side.payCounter);
        InsertPayment(ledger, context, header, payNo, true, 1, memo);
        markReversed(ledger.payTable, side.payLinkColumn);
        SetOrderField(c, kind.headerTable, context.orderNo, payNo, side.payLinkColumn);
        UpdateAccountAmount(c, rePayType, side.paymentRaisesAccount, amount);
        // The payment line and the paid amount need the stock document of this run. If a red
        // reversal passed over the stock document, the payment is stored without a line.
        if (!stockNo.isEmpty()) {
            InsertPaymentLine(ledger, context, header, payNo, true, memo, stockNo, PaidTable::StockDocument);
            SetOrderField(c, ledger.stockTable, stockNo, payNo, side.payLinkColumn);
            AddStockDocumentPayment(ledger, c, stockNo, Currency(), amount);
        }
    }
}

// Reads the same settle type as the approval did, so the header must still hold the values it was
// approved with. The lines keep their positive quantities, and each direction is inverted instead.
void unpostOrder(const OrderKind& kind, const PostingContext& context, data::DataSet& header, data::DataSet& lines)
{
    const int settleType = SettleTypeOf(header);
    db::Connection& c = context.connection;
    if (settleType == kSettleNone) {
        // The approval generated nothing, but goods may have been received or delivered against
        // the order since; undoing it would leave them without an approved order.
        if (HasStockedLines(c, kind, *kind.side, context.orderNo))
            throw DocumentRefused(kind.stockedRefusal);
        return;
    }
    const SideDescription& side = *kind.side;
    const LedgerSide& ledger = *side.ledger;
    const QString partnerNo = text(header, side.partnerColumn);
    const QString rePayType = text(header, QStringLiteral("RePayType"));
    const Currency amount = money(header, QStringLiteral("Amount"));

    // Payments first: the generated payment settles the generated stock document.
    QList<GeneratedLink> generated;
    // kSettleNone has already returned, so this adds the payment for types 2 and 3. Type 3 gets
    // both links, type 1 only the stock link below.
    if (!movesStock(settleType) || settleType == kSettleStockAndPay)
        generated << GeneratedLink{side.payLinkColumn, ledger.payTable, ledger.payLineTable, nullptr, PaidTable::StockDocument};
    if (movesStock(settleType))
        generated << GeneratedLink{side.stockLinkColumn, ledger.stockTable, ledger.stockLineTable, &ledger, PaidTable::StockDocument};
    DeleteGeneratedDocuments(context, generated);

    if (movesStock(settleType)) {
        // 1 minus the flag swaps 0 and 1, so a receipt is taken back as an issue of the same
        // quantity. This holds only while the flag is 0 or 1.
        PostStock(context, lines, 1 - side.stockInOutFlag, side.stockUpdatesCost);
        UpdateOrderFinish(context, lines, 1, side.orderJXFlag, kKeyByOwnLine);
    }
    // Mirrors postOrder type by type: the partner's balance for 1, account and advance for 2, the
    // account alone for 3.
    switch (settleType) {
    case kSettleStock:
        UpdatePartnerAmount(ledger, c, partnerNo, false, false, amount);
        break;
    case kSettlePrepay: {
        const Currency preAmount = money(header, QStringLiteral("PreAmount"));
        UpdateAccountAmount(c, rePayType, !side.paymentRaisesAccount, preAmount);
        UpdatePartnerAmount(ledger, c, partnerNo, true, false, preAmount);
        break;
    }
    // Meant for type 3, the only other value that SettleChecks lets through.
    default:
        UpdateAccountAmount(c, rePayType, !side.paymentRaisesAccount, amount);
        break;
    }
}

} // namespace

// Takes a function because the kind is still under construction when this is called; the closures
// call it only when a posting runs, by which time the kind is complete.
KindPostings OrderPostings(const OrderKind& (*kind)())
{
    const Postings approve = [kind](const PostingContext& context, data::DataSet& header, data::DataSet& lines) {
        // Refused before anything is posted, whatever the settle type.
        if (context.kind == PostingKind::Approve && kind().sales()) {
            // The goods priced below cost, then the refusal's own sentence.
            if (const auto below = CheckBelowCostSale(context.connection, context.options->UnderCostSale, lines))
                throw DocumentRefused(BelowCostSaleMessage(*below) + QLatin1Char('\n') + Translate("不允许单价低于成本销售"));
        }
        postOrder(kind(), context, header, lines);
    };
    const Postings unApprove = [kind](const PostingContext& context, data::DataSet& header, data::DataSet& lines) {
        unpostOrder(kind(), context, header, lines);
    };
    // The third entry, the red reversal, reuses the approval closure; postOrder tells the two
    // apart by the context's kind.
    return {approve, unApprove, approve};
}

bool HasStockedLines(db::Connection& connection, const DocumentType& kind, const SideDescription& side, const QString& orderNo)
{
    // Table and column names cannot be bound as parameters and go into the SQL text, so they are
    // checked first; the order number is bound.
    db::Dialect::requireSafeIdentifier(kind.lineTable);
    db::Dialect::requireSafeIdentifier(side.progressColumn);
    // A valid result means that at least one line matched. A null progress counts as 0, and a
    // negative one counts as stocked, since the test is for any value other than 0.
    return connection
        .scalar(QStringLiteral("SELECT OrderNo FROM %1 WHERE OrderNo=? AND COALESCE(%2,0)<>0").arg(kind.lineTable, side.progressColumn),
                {orderNo})
        .isValid();
}

} // namespace lumora::trade
