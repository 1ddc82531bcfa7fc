/*
 * Describes purchase returns and sales returns as two constant objects, so that shared code can
 * serve both by reading tables, words, totals, checks and postings from the kind. Each object is
 * built on the first call of its function and handed out by reference from then on. Inside the
 * builders order matters: the checks read the side and the messages, so these are set first. Lines
 * are completed here too, by rules that depend on the kind's side and on whether its lines carry
 * cost.
 */
#include "trade/returns/ReturnOrderKind.h"

#include "documents/postings/stock/Stock.h"
#include "platform/core/Currency.h"
#include "trade/orders/OrderKind.h"
#include "trade/returns/ReturnOrderService.h"
#include "trade/side/TradeDocument.h"

namespace lumora::trade {

ReturnOrderKind::ReturnOrderKind(const QString& className)
    : documents::DocumentType(className)
{
}

// Type 2 takes its word from the kind, because the two sides name it differently; an unknown type
// gives a null string.
QString ReturnOrderKind::settleWord(int settleType) const
{
    switch (settleType) {
    case 1:
        return QStringLiteral("清货");
    case 2:
        return prepaidWord;
    case 3:
        return QStringLiteral("货款结清");
    default:
        return {};
    }
}

// Works on its own copy of the line. Pricing comes first, and the progress column is then set to
// zero, so a value brought along from a source line does not survive.
QVariantMap ReturnOrderKind::completeLine(QVariantMap line) const
{
    line = PricedLine(*side, line);
    line.insert(side->progressColumn, 0.0);
    // A Quantity of 3 at a CKPrice of 2.5 gives 7.5 before rounding. A missing value reads as 0
    // and makes the amount 0.
    if (linesCarryCost)
        line.insert(QStringLiteral("CKAmount"), documents::RoundedFigure(line.value(QStringLiteral("Quantity")).toDouble()
                                                                         * line.value(QStringLiteral("CKPrice")).toDouble()));
    return line;
}

namespace {

// The same name serves on both sides of the total, so the field has to be called alike in the
// header and in the lines.
documents::HeaderTotal total(const char* field)
{
    return {QLatin1String(field), QLatin1String(field)};
}

// The checks of a save: those of an order, with the refunded amount of settle type 2 before the
// settlement account.
QList<documents::DocumentCheck> returnChecks(const ReturnOrderKind& kind)
{
    // Copied so that the check holds its own text: the kind passed in is a local object of the
    // builder, and the check runs long after that is gone.
    const QString prepaidMissing = kind.prepaidMissing;
    const documents::DocumentCheck prepaid =
        documents::HeaderCheck(QStringLiteral("suidbPreAmount"), [prepaidMissing](const data::DataSet& header) -> QStringList {
            const data::Field* amount = header.findField(QStringLiteral("PreAmount"));
            // A header without the PreAmount field is treated like a zero amount and refused.
            // Other settle types pass with an empty list.
            if (SettleTypeOf(header) == kSettlePrepay && (!amount || Currency::fromVariant(amount->value()).isZero()))
                return {prepaidMissing};
            return {};
        });
    return SettleChecks(kind, *kind.side, QStringLiteral("货款结清或预付时，请选择结算帐户"), prepaid);
}

} // namespace

const ReturnOrderKind& PurchaseReturnKind()
{
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    static const ReturnOrderKind kind = [] {
        ReturnOrderKind k(QStringLiteral("TfrmBuyReturnOrder"));
        k.side = &PurchaseSide();
        k.sourceSelectClass = QStringLiteral("TfrmSelectBOrder");
        k.orderTable = QStringLiteral("JHOrder");
        k.orderLineTable = QStringLiteral("JHOrderDetail");
        k.returnPostingKind = documents::kPurchaseReturn;
        k.approvalInOutFlag = 1;
        k.updatesCost = true;
        k.accountGainsRefund = true;
        k.orderWord = QStringLiteral("进货订单");
        k.returnWord = QStringLiteral("进货退回单");
        k.prepaidWord = QStringLiteral("预付");
        k.nothingToReturn = QStringLiteral("该进货订单商品未入库");
        k.stockedRefusal = QStringLiteral("该单已入库，不能反审核！");
        k.prepaidMissing = QStringLiteral("预付时，请先输入预付金额");
        k.blankLinesAfterLoad = 0;
        k.linesCarryCost = false;
        k.footer = {QStringLiteral("GoodsCode"), QStringLiteral("Quantity"), QStringLiteral("BuyAmount"), QStringLiteral("TaxAmount"),
                    QStringLiteral("Amount")};
        // No CKAmount here, in line with linesCarryCost being false: completeLine does not fill it
        // for this kind.
        k.totals = {total("Amount"), total("BuyAmount"), total("TaxAmount")};
        k.redCopy.negatedHeader = {QStringLiteral("Amount"), QStringLiteral("PreAmount"), QStringLiteral("TaxAmount"),
                                   QStringLiteral("BuyAmount")};
        k.redCopy.resetHeader = {QStringLiteral("FinishFlag")};
        // Quantity and amounts change sign while prices are not listed: 3 pieces at 10 for 30
        // become -3 pieces at 10 for -30.
        k.redCopy.negatedLines = {QStringLiteral("Quantity"), QStringLiteral("Amount"), QStringLiteral("TaxAmount"),
                                  QStringLiteral("BuyAmount")};
        // The progress column is reset instead of negated, so the red copy does not take over what
        // was done on the original.
        k.redCopy.resetLines = {QStringLiteral("InStoreQty")};
        // Must follow side, which returnChecks dereferences, and prepaidMissing, which it copies.
        k.checks = returnChecks(k);
        // The function is passed, not its result: calling it here would enter the initialisation
        // of this same static again, and k is a local that ends with the builder.
        k.postings = ReturnPostings(&PurchaseReturnKind);
        return k;
    }();
    return kind;
}

const ReturnOrderKind& SalesReturnKind()
{
    // Built in the same order as the purchase kind, for the same reasons; the differences lie in
    // the side, the flags and the cost figures.
    static const ReturnOrderKind kind = [] {
        ReturnOrderKind k(QStringLiteral("TfrmSaleReturnOrder"));
        k.side = &SalesSide();
        k.sourceSelectClass = QStringLiteral("TfrmSelectSOrder");
        k.orderTable = QStringLiteral("XSOrder");
        k.orderLineTable = QStringLiteral("XSOrderDetail");
        k.returnPostingKind = documents::kSalesReturn;
        k.approvalInOutFlag = 0;
        k.updatesCost = false;
        k.accountGainsRefund = false;
        k.orderWord = QStringLiteral("销售订单");
        k.returnWord = QStringLiteral("销售退回单");
        k.prepaidWord = QStringLiteral("预收");
        k.nothingToReturn = QStringLiteral("该销售订单商品未出库");
        k.stockedRefusal = QStringLiteral("该单已出库，不能反审核！");
        k.prepaidMissing = QStringLiteral("预收时，请选输入预收金额");
        k.blankLinesAfterLoad = 20;
        // Makes completeLine fill CKAmount, so this field also has to stand in the totals and in
        // both negated lists below.
        k.linesCarryCost = true;
        k.footer = {QStringLiteral("GoodsCode"), QStringLiteral("Quantity"), QStringLiteral("SaleAmount"), QStringLiteral("TaxAmount"),
                    QStringLiteral("Amount")};
        k.totals = {total("Amount"), total("SaleAmount"), total("TaxAmount"), total("CKAmount")};
        k.redCopy.negatedHeader = {QStringLiteral("Amount"), QStringLiteral("PreAmount"), QStringLiteral("TaxAmount"),
                                   QStringLiteral("SaleAmount"), QStringLiteral("CKAmount")};
        k.redCopy.resetHeader = {QStringLiteral("FinishFlag")};
        k.redCopy.negatedLines = {QStringLiteral("Quantity"), QStringLiteral("Amount"), QStringLiteral("TaxAmount"),
                                  QStringLiteral("SaleAmount"), QStringLiteral("CKAmount")};
        // The sales counterpart of InStoreQty, the progress column of the other kind.
        k.redCopy.resetLines = {QStringLiteral("OutStoreQty")};
        k.checks = returnChecks(k);
        // Passed as a function for later use, since this static is not yet initialised at this
        // point.
        k.postings = ReturnPostings(&SalesReturnKind);
        return k;
    }();
    return kind;
}

} // namespace lumora::trade
