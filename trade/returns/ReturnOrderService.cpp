/*
 * Loads return orders from their source orders and posts them, once for the purchase and the sales
 * side; table names, columns, flags and words come from the ReturnOrderKind. LoadSourceOrder fills
 * the header and lines datasets, and computeLine works out the figures of a line there.
 * ReturnPostings wraps post and unpost for the document steps. The settle type in the header
 * decides what is generated: 1 a stock document, 2 a refund, 3 both. unpost has to mirror post
 * branch by branch, so a posting added to one needs its counterpart in the other.
 */
#include "trade/returns/ReturnOrderService.h"

#include "documents/picklist/TfrmRootSelectOrder.h"
#include "documents/postings/ledger/GeneratedDocuments.h"
#include "documents/postings/ledger/Ledger.h"
#include "documents/postings/stock/Stock.h"
#include "documents/state/CounterNumbers.h"
#include "documents/state/DocumentState.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/rights/Rights.h"
#include "framework/translation/Translate.h"
#include "platform/core/Currency.h"
#include "platform/db/Connection.h"
#include "trade/orders/OrderSteps.h"
#include "trade/side/TradeDocument.h"

namespace lumora::trade {

using namespace lumora::documents;

namespace {

// A missing column and a null both read as an empty string. The text is trimmed, so an order
// number of blanks counts as no order in the isEmpty tests below.
QString textOf(const data::DataSet& dataSet, const QString& name)
{
    const data::Field* field = dataSet.findField(name);
    return field && !field->isNull() ? field->asString().trimmed() : QString();
}

// A missing or null column counts as 0, so a line without a TaxRate is computed untaxed instead of
// failing.
double numberOf(const data::DataSet& dataSet, const QString& name)
{
    const data::Field* field = dataSet.findField(name);
    return field && !field->isNull() ? field->asDouble() : 0.0;
}

// A column the dataset lacks gives a default Currency; a null value is left to
// Currency::fromVariant.
Currency moneyOf(const data::DataSet& dataSet, const QString& name)
{
    const data::Field* field = dataSet.findField(name);
    return field ? Currency::fromVariant(field->value()) : Currency();
}

// Writes a column the dataset has; the others are passed over.
void setIfPresent(data::DataSet& dataSet, const QString& name, const QVariant& value)
{
    if (dataSet.findField(name))
        dataSet.setValue(name, value);
}


// The amounts of a line from its Quantity and Price (and its cost on the sales side).
void computeLine(db::Connection& connection, const ReturnOrderKind& kind, data::DataSet& lines, const QString& partnerNo)
{
    // Example: Quantity 10, Price 2.5, TaxRate 8 and UnitRate 12 give 25 before tax, a tax of 2,
    // an Amount of 27 and a UnitQuantity of 120.
    const double quantity = numberOf(lines, QStringLiteral("Quantity"));
    const double amount = RoundedFigure(quantity * numberOf(lines, QStringLiteral("Price")));
    // The tax is taken from the amount already rounded, and Amount adds the two rounded figures,
    // so the stored columns of a line agree with each other.
    const double tax = RoundedFigure(amount * numberOf(lines, QStringLiteral("TaxRate")) / 100.0);
    setIfPresent(lines, QStringLiteral("UnitQuantity"), quantity * numberOf(lines, QStringLiteral("UnitRate")));
    setIfPresent(lines, kind.side->amountColumn, amount);
    setIfPresent(lines, QStringLiteral("TaxAmount"), tax);
    setIfPresent(lines, QStringLiteral("Amount"), RoundedFigure(amount + tax));
    if (kind.linesCarryCost) {
        // The cost is looked up by the line's GoodsNo, which must therefore be in the line before
        // this function runs.
        const double cost = GetSuggestedPrice(connection, partnerNo, textOf(lines, QStringLiteral("GoodsNo")), 1);
        setIfPresent(lines, QStringLiteral("CKPrice"), cost);
        setIfPresent(lines, QStringLiteral("CKAmount"), RoundedFigure(quantity * cost));
    }
}

// The order a return was loaded from is checked again on approval: gone, not approved or reversed
// since the return was saved, it is refused. Its row is locked after its lines' (which the returned
// quantities take).
void refuseClosedOrderLater(const ReturnOrderKind& kind, const PostingContext& context, const data::DataSet& header)
{
    const QString orderNo = textOf(header, QStringLiteral("ReturnOrderNo"));
    // A return entered without a source order has nothing to check, and a red copy or an
    // un-approval passes even when the order has since been closed.
    if (context.kind == PostingKind::Approve && !orderNo.isEmpty())
        RefuseClosedSourcesLater(context.connection,
                                 {kind.orderTable, kind.orderLineTable, {orderNo}, {}, {}, {}});
}

// Approval and red copy post alike: the red copy's negated figures take the approval back. A red
// copy reverses the documents the approval generated, unless they were reversed already.
void post(const ReturnOrderKind& kind, const PostingContext& context, data::DataSet& header, data::DataSet& lines)
{
    const int settle = SettleTypeOf(header);
    db::Connection& connection = context.connection;
    // Without a settle type from 1 to 3 no document is generated and no balance moves, but the
    // source order is still checked, so an approval can be refused here too.
    if (settle < 1 || settle > 3) {
        refuseClosedOrderLater(kind, context, header);
        return;
    }
    const LedgerSide& ledger = *kind.side->ledger;
    const bool red = context.kind == PostingKind::RedCopy;
    // For a purchase return N1 of settle type 1 the memo reads "由进货退回单《N1》的<清货>方式生成"; its red copy
    // starts with "由冲红" instead of "由".
    const QString memo = (red ? QStringLiteral("由冲红") : QStringLiteral("由")) + kind.returnWord + QStringLiteral("《") + context.orderNo
                         + QStringLiteral("》的<") + kind.settleWord(settle) + QStringLiteral(">方式生成");
    const QString partnerNo = textOf(header, kind.side->partnerColumn);
    const Currency amount = moneyOf(header, QStringLiteral("Amount"));
    // Settle type 2 posts PreAmount to the balance and the account; types 1 and 3 post Amount.
    const Currency preAmount = moneyOf(header, QStringLiteral("PreAmount"));

    QString earlierStock;
    QString earlierPay;
    bool stockReversed = false;
    bool payReversed = false;
    if (red) {
        // The links are read from the reversed order's stored row, not from `header`: the red copy
        // gets link numbers of its own further down.
        earlierStock = GetOrderFieldText(connection, kind.headerTable, kind.side->stockLinkColumn, context.reversedOrderNo);
        earlierPay = GetOrderFieldText(connection, kind.headerTable, kind.side->payLinkColumn, context.reversedOrderNo);
        // A generated document that already carries HasRed has been taken back on its own. Posting
        // it again would reverse the same goods or money twice.
        stockReversed = !earlierStock.isEmpty() && GetOrderFlag(connection, ledger.stockTable, QStringLiteral("HasRed"), earlierStock);
        payReversed = !earlierPay.isEmpty() && GetOrderFlag(connection, ledger.payTable, QStringLiteral("HasRed"), earlierPay);
    }
    // Type 1 moves stock, type 2 refunds, type 3 does both. In a red copy each half drops out
    // separately: with type 3 and a stock document already reversed, movesStock is false and
    // refunds stays true, so just the money is posted.
    const bool movesStock = settle != 2 && !stockReversed;
    const bool refunds = settle != 1 && !payReversed;
    // Both numbers are drawn before anything is posted, the stock number first. An empty number
    // stands for a document that is not generated, which the payment branch tests later.
    const QString stockNo = movesStock ? documents::TakeNumberInStep(connection, *context.options, kind.side->stockCounter) : QString();
    const QString payNo = refunds ? documents::TakeNumberInStep(connection, *context.options, kind.side->payCounter) : QString();

    if (movesStock) {
        // The direction flag is the same for approval and red copy; the negated quantities of the
        // red copy's lines turn the movement round.
        PostStock(context, lines, kind.approvalInOutFlag, kind.updatesCost);
        InsertStockDocument(ledger, context, header, stockNo, memo);
        InsertStockDocumentLines(ledger, context, lines, stockNo);
        // The return keeps the number of its stock document in this column. A later red copy finds
        // the document to reverse through it, and unpost names the same column when it removes the
        // generated documents.
        SetOrderField(connection, kind.headerTable, context.orderNo, stockNo, kind.side->stockLinkColumn);
        if (red)
            SetHasRed(connection, ledger.stockTable, earlierStock);
        // Type 1 leaves the amount on the partner's balance. Type 3 skips this because the refund
        // below settles the stock document at once.
        if (settle == 1)
            UpdatePartnerAmount(ledger, connection, partnerNo, false, false, amount);
    }
    // This depends on the settle type and not on movesStock, so the progress is also updated by a
    // red copy whose stock document was reversed before.
    if (settle != 2)
        UpdateOrderFinish(context, lines, 0, kind.side->returnJXFlag, kKeyByOwnLine);
    if (refunds) {
        // The figure 2 marks the refund of a prepaid amount and 1 a refund for returned goods.
        InsertPayment(ledger, context, header, payNo, false, settle == 2 ? 2 : 1, memo);
        SetOrderField(connection, kind.headerTable, context.orderNo, payNo, kind.side->payLinkColumn);
        // The payment line needs a stock document to settle. When a red copy skipped an already
        // reversed one, stockNo is empty and the payment stands without a line. Otherwise the two
        // are tied both ways: the line names stockNo, and the stock document stores payNo.
        if (settle == 3 && !stockNo.isEmpty()) {
            InsertPaymentLine(ledger, context, header, payNo, false, memo, stockNo, PaidTable::StockDocument);
            SetOrderField(connection, ledger.stockTable, stockNo, payNo, kind.side->payLinkColumn);
            AddStockDocumentPayment(ledger, connection, stockNo, Currency(), amount);
        }
        if (red)
            SetHasRed(connection, ledger.payTable, earlierPay);
        if (settle == 2)
            UpdatePartnerAmount(ledger, connection, partnerNo, true, false, preAmount);
        // With accountGainsRefund set, a type 3 return of 500 adds 500 to the account named in
        // RePayType, and its red copy, carrying -500, takes it off again.
        UpdateAccountAmount(connection, textOf(header, QStringLiteral("RePayType")), kind.accountGainsRefund,
                            settle == 2 ? preAmount : amount);
    }
    // Type 2 returns no goods, and a return without a source order has no order lines whose
    // returned quantity could change.
    if (settle != 2 && !textOf(header, QStringLiteral("ReturnOrderNo")).isEmpty())
        AddOrderReturnQty(context, kind.returnPostingKind, lines, true);
    // This stays the last step, after the returned quantities have touched the order's lines.
    // Moving it up would lock the order's row before its lines and turn the lock order round.
    refuseClosedOrderLater(kind, context, header);
}

// Un-approval takes back what the approval posted; the generated documents go with it.
void unpost(const ReturnOrderKind& kind, const PostingContext& context, data::DataSet& header, data::DataSet& lines)
{
    db::Connection& connection = context.connection;
    const int settle = SettleTypeOf(header);
    if (settle < 1 || settle > 3) {
        // Approval without a settle type generated nothing, so there is nothing to take back.
        // Stock documents made separately from this return may have moved its lines, though, and
        // then the un-approval stops with an exception.
        if (HasStockedLines(connection, kind, *kind.side, context.orderNo))
            throw DocumentRefused(kind.stockedRefusal);
        return;
    }
    const LedgerSide& ledger = *kind.side->ledger;
    const QString partnerNo = textOf(header, kind.side->partnerColumn);
    const Currency amount = moneyOf(header, QStringLiteral("Amount"));
    const Currency preAmount = moneyOf(header, QStringLiteral("PreAmount"));
    QList<GeneratedLink> generated;
    // Type 1 lists the stock document, type 2 the payment, type 3 both, with the payment ahead of
    // the stock document it settles.
    if (settle != 1)
        generated << GeneratedLink{kind.side->payLinkColumn, ledger.payTable, ledger.payLineTable, nullptr, PaidTable::StockDocument};
    if (settle != 2) {
        generated << GeneratedLink{kind.side->stockLinkColumn, ledger.stockTable, ledger.stockLineTable, &ledger, PaidTable::StockDocument};
        // The direction is flipped: goods sent out with flag 1 come back in with 1 - 1 = 0. The
        // figures are not negated here as in a red copy, so the flag has to do the reversing.
        PostStock(context, lines, 1 - kind.approvalInOutFlag, kind.updatesCost);
    }
    DeleteGeneratedDocuments(context, generated);
    // The same balances and amounts as in post, with the fourth argument true instead of false to
    // take them back.
    if (settle == 1)
        UpdatePartnerAmount(ledger, connection, partnerNo, false, true, amount);
    if (settle == 2)
        UpdatePartnerAmount(ledger, connection, partnerNo, true, true, preAmount);
    // The account flag is inverted for the same reason; the choice between PreAmount and Amount
    // must match the one in post.
    if (settle != 1)
        UpdateAccountAmount(connection, textOf(header, QStringLiteral("RePayType")), !kind.accountGainsRefund,
                            settle == 2 ? preAmount : amount);
    if (settle != 2) {
        // The 1 undoes the progress that post recorded with 0, and the false below takes off the
        // returned quantity that post added with true.
        UpdateOrderFinish(context, lines, 1, kind.side->returnJXFlag, kKeyByOwnLine);
        if (!textOf(header, QStringLiteral("ReturnOrderNo")).isEmpty())
            AddOrderReturnQty(context, kind.returnPostingKind, lines, false);
    }
}

} // namespace

QString SourceOrderWhere(const ReturnOrderKind& kind, const QString& partnerNo, const QString& storeNo)
{
    // The "a." prefix ties the condition to a query that gives the order table the alias a.
    return ImportSourceWhere(QStringLiteral("a.") + kind.side->partnerColumn, partnerNo, storeNo, false);
}

// Nothing is posted to the header here: it is left in edit state for the caller, while the lines
// are posted one by one.
SourceLoad LoadSourceOrder(db::Connection& connection, const ReturnOrderKind& kind, const QString& orderNo, data::DataSet& header,
                           data::DataSet& lines)
{
    SourceLoad load;
    const SideDescription& side = *kind.side;
    data::DataSet order;
    // Table and column names come from the kind and are put into the text; the order number is
    // bound as a parameter. The left joins keep an order whose partner, warehouse, department or
    // employee row is missing; its name columns are then null.
    order.open(connection,
               QStringLiteral("SELECT a.%1, b.%2, a.StoreNo, c.StoreName, a.DepartmentNo, dp.DepartmentName, a.EmployeeNo, e.EmployeeName, "
                              "a.Discount, a.TaxRate FROM %3 a LEFT JOIN %4 b ON a.%1=b.%1 LEFT JOIN JBStore c ON a.StoreNo=c.StoreNo "
                              "LEFT JOIN JBDepartMent dp ON a.DepartmentNo=dp.DepartmentNo "
                              "LEFT JOIN JBEmployee e ON a.EmployeeNo=e.EmployeeNo WHERE a.OrderNo=?")
                   .arg(side.partnerColumn, side.partnerNameColumn, kind.orderTable, side.partnerTable),
               {orderNo});
    // An unknown order returns before either dataset is touched, with orderFound false and
    // lineCount 0.
    if (order.isEmpty())
        return load;
    load.orderFound = true;
    header.edit();
    for (const QString& name : {side.partnerColumn, side.partnerNameColumn, QStringLiteral("StoreNo"), QStringLiteral("StoreName"),
                                QStringLiteral("DepartmentNo"), QStringLiteral("DepartmentName"), QStringLiteral("EmployeeNo"),
                                QStringLiteral("EmployeeName"), QStringLiteral("Discount"), QStringLiteral("TaxRate")})
        setIfPresent(header, name, order.value(name));
    setIfPresent(header, QStringLiteral("ReturnOrderNo"), orderNo);
    setIfPresent(header, QStringLiteral("Memo"), QStringLiteral("由") + kind.orderWord + QStringLiteral("《") + orderNo + QStringLiteral("》生成"));
    const QString partnerNo = order.field(side.partnerColumn).asString();

    data::DataSet source;
    // An order line counts by what was received or delivered, not by what was ordered; a null
    // progress is treated as 0 and left out.
    source.open(connection,
                QStringLiteral("SELECT d.*, g.GoodsCode, g.GoodsName, g.Model, g.BaseUnit, g.SmallUnit, g.BigUnit, g.BigUnitQty, "
                               "g.SmallUnitQty, g.ProduceArea, g.ProduceName FROM %1 d LEFT JOIN JBGoods g ON d.GoodsNo=g.GoodsNo "
                               "WHERE d.OrderNo=? AND COALESCE(d.%2,0)<>0 ORDER BY d.SerialNo")
                    .arg(kind.orderLineTable, side.progressColumn),
                {orderNo});
    // GoodsNo, Price, TaxRate and UnitRate must stay in this list because computeLine reads them
    // from the new line. The order's own amounts are left out on purpose: they belong to the
    // ordered quantity.
    static const char* const kCopied[] = {"GoodsNo",     "GoodsCode",  "GoodsName", "BarCode",  "Model",     "BaseUnit", "SmallUnit",
                                          "BigUnit",     "BigUnitQty", "SmallUnitQty", "ProduceArea", "ProduceName", "OrigPrice", "Price",
                                          "DisCount",    "TaxRate",    "Unit",      "MixUnit",  "UnitRate",  "UnitPrice"};
    for (source.first(); !source.eof(); source.next()) {
        lines.append();
        for (const char* name : kCopied)
            setIfPresent(lines, QLatin1String(name), source.value(QLatin1String(name)));
        // With 10 ordered and 6 received the return line starts at 6. The quantity has to be set
        // before computeLine, which derives the amounts from it.
        setIfPresent(lines, QStringLiteral("Quantity"), source.value(side.progressColumn));
        computeLine(connection, kind, lines, partnerNo);
        setIfPresent(lines, QStringLiteral("RelateOrderNo"), source.value(QStringLiteral("OrderNo")));
        setIfPresent(lines, QStringLiteral("OrderSerialNo"), source.value(QStringLiteral("SerialNo")));
        setIfPresent(lines, QStringLiteral("SerialNo"), source.value(QStringLiteral("SerialNo")));
        lines.post();
        ++load.lineCount;
    }
    return load;
}

// The kind is passed as a function and called when a posting runs, so the postings can be set up
// before the kind itself is complete.
KindPostings ReturnPostings(const ReturnOrderKind& (*kind)())
{
    const Postings approve = [kind](const PostingContext& context, data::DataSet& header, data::DataSet& lines) {
        post(kind(), context, header, lines);
    };
    const Postings unApprove = [kind](const PostingContext& context, data::DataSet& header, data::DataSet& lines) {
        unpost(kind(), context, header, lines);
    };
    // The third entry, the red copy, is the approval function again; post tells the two apart by
    // context.kind.
    return {approve, unApprove, approve};
}

} // namespace lumora::trade
