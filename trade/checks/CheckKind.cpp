/*
 * Builds the descriptions of the two stock documents, the purchase receipt and the sales delivery,
 * as data that shared check and posting code reads. Each is made once, on first use: its own
 * tables, words and messages are set first, then describe() adds the common part, which copies
 * several of them. completeLine() works out the stock price and stock amount of a line.
 */
#include "trade/checks/CheckKind.h"

#include "documents/postings/stock/Stock.h"
#include "trade/checks/CheckService.h"
#include "trade/side/TradeDocument.h"

namespace lumora::trade {

namespace {

// What both sides describe alike, once their own facts are set; the checks and the postings read
// the finished description through `self`.
void describe(CheckKind& s, const CheckKind& (*self)())
{
    const SideDescription& trade = *s.side;
    s.footer = {QStringLiteral("GoodsCode"), QStringLiteral("Quantity"), trade.amountColumn, QStringLiteral("TaxAmount"),
                QStringLiteral("Amount")};
    s.totals = {{QStringLiteral("Amount"), QStringLiteral("Amount")}, {QStringLiteral("CKAmount"), QStringLiteral("CKAmount")}};
    // The lines are asked for after the warehouse, before the settlement account and the type.
    s.headerOnly = true;
    // Texts such as accountMessage are copied into the checks here, so they must be set before
    // describe() is called.
    s.checks = {documents::RequiredField(trade.partnerColumn, trade.partnerWord, trade.partnerEdit),
                documents::RequiredField(QStringLiteral("StoreNo"), QStringLiteral("仓库"), QStringLiteral("suidbStoreName")),
                documents::LinesRequired(s.lineKeys), SettleAccountRequired(s.accountMessage),
                [self](const data::DataSet& header, const data::DataSet&) -> documents::DocumentValidation {
                    // Type 0 means that none has been chosen; with any other value the empty
                    // result lets the document pass.
                    if (CheckTypeOf(header) != 0)
                        return {};
                    return {CheckTypeRequiredMessage(self()), QStringLiteral("suiCmbInStoreType")};
                }};
    s.redCopy.negatedHeader = {QStringLiteral("Amount"), QStringLiteral("CKAmount"), QStringLiteral("PayAmount"),
                               QStringLiteral("AdjustAmount")};
    s.redCopy.settledHeader = {QStringLiteral("PayAmount"), QStringLiteral("AdjustAmount")};
    s.redCopy.negatedLines = {QStringLiteral("Quantity"), QStringLiteral("Amount"), QStringLiteral("TaxAmount"), trade.amountColumn,
                              QStringLiteral("CKAmount")};
    // Orders and return orders settled as goods generate their receipts and deliveries.
    s.generatedBy = {{s.orderTable, trade.stockLinkColumn}, {s.returnTable, trade.stockLinkColumn}};
    // Captures the function, not `s`, which is a local object of the caller and may be gone when a
    // posting runs. The function is called only when posting, because calling it during the build
    // would enter the unfinished static again.
    const documents::Postings post = [self](const documents::PostingContext& context, data::DataSet& header, data::DataSet& lines) {
        PostCheck(self(), context, header, lines);
    };
    // The three slots share one function, so any difference between them has to come from the
    // arguments of the call.
    s.postings = {post, post, post};
}

} // namespace

// Only the address of the side is kept, so the side must outlive the kind.
CheckKind::CheckKind(const QString& className, const SideDescription& side)
    : documents::DocumentType(className)
    , side(&side)
{
}

QVariantMap CheckKind::completeLine(QVariantMap line) const
{
    line = PricedLine(*side, line);
    const QString stockPrice = QStringLiteral("CKPrice");
    // Only a missing key is filled; a stock price that is present stays, even when it is 0. A
    // purchase line with Quantity 3, Price 2.5 and no CKPrice gets CKPrice 2.5 and CKAmount 7.5.
    // On the sales side nothing is filled in, and a missing price counts as 0 in the product.
    if (purchase() && !line.contains(stockPrice))
        line.insert(stockPrice, line.value(QStringLiteral("Price")));
    line.insert(QStringLiteral("CKAmount"),
                documents::RoundedFigure(line.value(QStringLiteral("Quantity")).toDouble() * line.value(stockPrice).toDouble()));
    return line;
}

const CheckKind& ReceiptKind()
{
    // A function-local static is initialised once, even with several threads, and the returned
    // reference stays valid until the program ends.
    static const CheckKind side = [] {
        CheckKind s(QStringLiteral("TfrmCKJHOrder"), PurchaseSide());
        s.typeItems = {QStringLiteral("采购收货"), QStringLiteral("采购退回")};
        s.typeWord = QStringLiteral("入库类型");
        s.accountMessage = QStringLiteral("货款结清或预付时，请选择结算帐户");
        s.orderTable = QStringLiteral("JHOrder");
        s.orderLineTable = QStringLiteral("JHOrderDetail");
        s.returnTable = QStringLiteral("JHReOrder");
        s.returnLineTable = QStringLiteral("JHReOrderDetail");
        s.orderWord = QStringLiteral("进货订单");
        s.returnWord = QStringLiteral("进货退回单");
        s.orderPickList = QStringLiteral("TfrmSelectBOrder");
        s.returnPickList = QStringLiteral("TfrmSelectReBOrder");
        s.finishedMessage = QStringLiteral("该单引用的采购订单已完成。不能再入库！");
        s.stoppedMessage = QStringLiteral("该单引用的进货订单已终止。不能入库！");
        s.payMemoWord = QStringLiteral("进货入库单");
        s.payLineMemoAlways = true;
        s.returnKind = documents::kPurchaseReturn;
        // Comes last, since it reads the tables and messages set above.
        describe(s, &ReceiptKind);
        return s;
    }();
    return side;
}

const CheckKind& DeliveryKind()
{
    static const CheckKind side = [] {
        CheckKind s(QStringLiteral("TfrmCKXSOrder"), SalesSide());
        s.typeItems = {QStringLiteral("销售出货"), QStringLiteral("销售退回")};
        s.typeWord = QStringLiteral("出库类型");
        s.accountMessage = QStringLiteral("结款时，请选择结算帐户！");
        s.orderTable = QStringLiteral("XSOrder");
        s.orderLineTable = QStringLiteral("XSOrderDetail");
        s.returnTable = QStringLiteral("XSReOrder");
        s.returnLineTable = QStringLiteral("XSReOrderDetail");
        s.orderWord = QStringLiteral("销售订单");
        s.returnWord = QStringLiteral("销售退回单");
        s.orderPickList = QStringLiteral("TfrmSelectSOrder");
        s.returnPickList = QStringLiteral("TfrmSelectReSOrder");
        s.finishedMessage = QStringLiteral("该单引用的销售订单已完成！不能再引用！");
        s.stoppedMessage = QStringLiteral("该单引用的销售订单已终止！不能再引用！");
        s.payMemoWord = QStringLiteral("销售出库单");
        s.payLineMemoAlways = false;
        s.returnKind = documents::kSalesReturn;
        // Set for deliveries only; receipts keep the defaults of CheckKind for this and for
        // showsCredit.
        s.belowCostCheck = true;
        s.showsCredit = true;
        describe(s, &DeliveryKind);
        return s;
    }();
    return side;
}

} // namespace lumora::trade
