/*
 * Describes the purchase and the sales order as data that the windows, checks and postings read.
 * Each kind is built once, on first request, from its side, column lists, captions, checks and
 * postings, and is then shared by reference. SettleChecks builds the checks from the settle type,
 * which decides whether a warehouse, an account or both are required. The generator links at the
 * end go the other way, from a side to its order kind.
 */
#include "trade/orders/OrderKind.h"

#include "documents/state/DocumentMessages.h"
#include "trade/orders/OrderSteps.h"
#include "trade/side/TradeDocument.h"

namespace lumora::trade {

namespace {

// A missing column, a null and a text of spaces all count as blank, so a check built on this also
// refuses a header that lacks the column.
bool blank(const data::DataSet& header, const QString& column)
{
    const data::Field* field = header.findField(column);
    return !field || field->isNull() || field->asString().trimmed().isEmpty();
}

} // namespace

// The value is passed on unchecked: a missing column or null gives 0, but a stored 7 comes back as
// 7, which lets SettleChecks refuse it.
int SettleTypeOf(const data::DataSet& header)
{
    const data::Field* field = header.findField(QStringLiteral("SettleTypeFlag"));
    return field && !field->isNull() ? static_cast<int>(field->asInteger()) : kSettleNone;
}

OrderKind::OrderKind(const QString& className)
    : documents::DocumentType(className)
{
}

// Only the prepayment word depends on the side. A type outside the three cases gives an empty
// word, so a caller building a memo should have ruled out kSettleNone first, as postOrder does.
QString OrderKind::settleWord(int settleType) const
{
    switch (settleType) {
    case kSettleStock:
        return stockBoxCaption;
    case kSettlePrepay:
        return side->prepayWord;
    case kSettleStockAndPay:
        return payAndStockBoxCaption;
    default:
        return {};
    }
}

// Works on its own copy of the line. The zeros go in after pricing and replace values the caller
// gave: a line arriving with ReturnQty 5 leaves with 0.
QVariantMap OrderKind::completeLine(QVariantMap line) const
{
    line = PricedLine(*side, line);
    line.insert(side->progressColumn, 0.0);
    line.insert(QStringLiteral("ReturnQty"), 0.0);
    return line;
}

// Builds the list in the order in which the checks are to run. The settle type's range comes first
// because the warehouse and account checks only recognise the known types and would let an unknown
// one pass.
QList<documents::DocumentCheck> SettleChecks(const documents::DocumentType& kind, const SideDescription& side, const QString& accountMissing,
                                             const documents::DocumentCheck& beforeAccount)
{
    QList<documents::DocumentCheck> checks{
        // A settle type outside its four is no settlement the approval knows: refused, not
        // approved as none.
        documents::HeaderCheck(QStringLiteral("grbSelectType"), [](const data::DataSet& header) -> QStringList {
            const int settleType = SettleTypeOf(header);
            // Refuses -1 or 4 and accepts 0 to 3. A 4 would pass postOrder without posting
            // anything, while unpostOrder would treat it as the fully paid case and move the
            // account.
            if (settleType < kSettleNone || settleType > kSettleStockAndPay)
                return {QStringLiteral("请选择"), QStringLiteral("【"), QStringLiteral("结算方式"), QStringLiteral("】")};
            return {};
        }),
        documents::RequiredField(side.partnerColumn, side.partnerWord, side.partnerEdit),
        documents::HeaderCheck(QStringLiteral("suidbStoreName"), [](const data::DataSet& header) -> QStringList {
            const int settleType = SettleTypeOf(header);
            // Types 1 and 3 move goods and need a warehouse; types 0 and 2 pass with StoreNo
            // blank.
            if ((settleType == kSettleStock || settleType == kSettleStockAndPay) && blank(header, QStringLiteral("StoreNo")))
                return {QStringLiteral("清货或货款结清时请选择仓库")};
            return {};
        }),
        // The lines before the settlement, where the trade documents have always checked them.
        documents::LinesRequired(kind.lineKeys)};
    // The default argument is an empty check, which must not enter the list.
    if (beforeAccount)
        checks << beforeAccount;
    // The message is captured by value because the check outlives this call: the kinds keep it for
    // as long as they exist.
    checks << documents::HeaderCheck(QStringLiteral("suidbRePayType"), [accountMissing](const data::DataSet& header) -> QStringList {
        const int settleType = SettleTypeOf(header);
        // Types 2 and 3 move money and need an account; type 1 only changes what is owed, so it
        // passes without one.
        if ((settleType == kSettlePrepay || settleType == kSettleStockAndPay) && blank(header, QStringLiteral("RePayType")))
            return {accountMissing};
        return {};
    });
    return checks;
}

// The lambda runs on the first call only, and the kind then lives until the program ends, so
// references to it may be kept. Nothing run inside the lambda may call PurchaseOrderKind again,
// since the static is still being initialised.
const OrderKind& PurchaseOrderKind()
{
    static const OrderKind kind = [] {
        OrderKind k(QStringLiteral("TfrmBuyOrder"));
        k.side = &PurchaseSide();
        k.footer = {QStringLiteral("GoodsCode"), QStringLiteral("Quantity"), QStringLiteral("BuyAmount"), QStringLiteral("TaxAmount"),
                    QStringLiteral("Amount")};
        k.totals = {{QStringLiteral("Amount"), QStringLiteral("Amount")},
                    {QStringLiteral("BuyAmount"), QStringLiteral("BuyAmount")},
                    {QStringLiteral("TaxAmount"), QStringLiteral("TaxAmount")}};
        // The red copy repeats the order with opposite signs: an order of 10 pieces for 1000
        // becomes -10 and -1000. An amount column missing from these lists would keep its sign,
        // and the reversal would add it a second time instead of taking it back.
        k.redCopy.negatedHeader = {QStringLiteral("Amount"), QStringLiteral("PreAmount"), QStringLiteral("TaxAmount"),
                                   QStringLiteral("BuyAmount")};
        k.redCopy.resetHeader = {QStringLiteral("FinishFlag")};
        k.redCopy.negatedLines = {QStringLiteral("Quantity"), QStringLiteral("Amount"), QStringLiteral("TaxAmount"),
                                  QStringLiteral("BuyAmount")};
        // Progress belongs to the original order's lines, so the copy must not inherit it.
        k.redCopy.resetLines = {QStringLiteral("InStoreQty"), QStringLiteral("ReturnQty")};
        k.memoWord = QStringLiteral("由进货订单");
        k.redMemoWord = QStringLiteral("由冲红进货订单");
        k.redPrepayMemoWord = k.redMemoWord;
        k.stockedRefusal = QStringLiteral("该单已入库，不能反审核！");
        k.rePayMissing = QStringLiteral("货款结清或预付时，请选择结算帐户");
        k.partnerCaption = QStringLiteral("供应商");
        k.storeCaption = QStringLiteral("仓库");
        k.deliveryCaption = QStringLiteral("收货日期");
        k.preAmountCaption = QStringLiteral("预付金额");
        k.headerCaptions.insert(QStringLiteral("preamount"), k.preAmountCaption);
        k.rePayCaption = QStringLiteral("结算账户");
        // Reads the side and the account message at once, so both have to be set above this line.
        k.checks = SettleChecks(k, *k.side, k.rePayMissing);
        // Passes the function, not k: k is still being built here, and the postings fetch the
        // finished kind when they run.
        k.postings = OrderPostings(&PurchaseOrderKind);
        return k;
    }();
    return kind;
}

// Built once like the purchase kind, under the same ban on calling itself while building. It also
// carries the cost amount CKAmount, which therefore appears in the totals and in both negated
// lists; a new amount column has to be added to all three.
const OrderKind& SalesOrderKind()
{
    static const OrderKind kind = [] {
        OrderKind k(QStringLiteral("TfrmSaleOrder"));
        k.side = &SalesSide();
        k.footer = {QStringLiteral("GoodsCode"), QStringLiteral("Quantity"), QStringLiteral("SaleAmount"), QStringLiteral("TaxAmount"),
                    QStringLiteral("Amount")};
        k.totals = {{QStringLiteral("Amount"), QStringLiteral("Amount")},
                    {QStringLiteral("SaleAmount"), QStringLiteral("SaleAmount")},
                    {QStringLiteral("TaxAmount"), QStringLiteral("TaxAmount")},
                    {QStringLiteral("CKAmount"), QStringLiteral("CKAmount")}};
        k.redCopy.negatedHeader = {QStringLiteral("Amount"), QStringLiteral("PreAmount"), QStringLiteral("TaxAmount"),
                                   QStringLiteral("SaleAmount"), QStringLiteral("CKAmount")};
        k.redCopy.resetHeader = {QStringLiteral("FinishFlag")};
        k.redCopy.negatedLines = {QStringLiteral("Quantity"), QStringLiteral("Amount"), QStringLiteral("TaxAmount"),
                                  QStringLiteral("SaleAmount"), QStringLiteral("CKAmount")};
        k.redCopy.resetLines = {QStringLiteral("OutStoreQty"), QStringLiteral("ReturnQty")};
        k.memoWord = QStringLiteral("由销售订单");
        k.redMemoWord = QStringLiteral("由冲红销售订单");
        k.redPrepayMemoWord = k.memoWord;
        k.stockedRefusal = QStringLiteral("该单已出库，不能反审核！");
        k.rePayMissing = QStringLiteral("货款结清或预收时，请选择结算帐户");
        k.partnerCaption = QStringLiteral("客  户");
        k.storeCaption = QStringLiteral("订货仓库");
        k.deliveryCaption = QStringLiteral("发货日期");
        k.preAmountCaption = QStringLiteral("预收金额");
        k.headerCaptions.insert(QStringLiteral("preamount"), k.preAmountCaption);
        k.headerCaptions.insert(QStringLiteral("ckamount"), QStringLiteral("成本金额"));
        // The lines carry the goods' cost, as the window's goods entry gives it.
        k.costFromGoods = true;
        k.lineProducts = {{QStringLiteral("CKAmount"), QStringLiteral("CKPrice")}};
        k.rePayCaption = QStringLiteral("结算帐户");
        // Needs the side and the account message set above, as for the purchase kind.
        k.checks = SettleChecks(k, *k.side, k.rePayMissing);
        k.postings = OrderPostings(&SalesOrderKind);
        return k;
    }();
    return kind;
}

namespace {

// Any side that is not sales gets the purchase order.
const OrderKind& kindOfSide(const SideDescription& side)
{
    return side.sales() ? SalesOrderKind() : PurchaseOrderKind();
}

} // namespace

// Pairs the order's header table with the column there that holds the number of the generated
// stock document, the same column postOrder fills.
documents::GeneratorLink OrderStockGenerator(const SideDescription& side)
{
    return {kindOfSide(side).headerTable, side.stockLinkColumn};
}

// The same pairing for the generated payment, through the column postOrder fills with the
// payment's number.
documents::GeneratorLink OrderPaymentGenerator(const SideDescription& side)
{
    return {kindOfSide(side).headerTable, side.payLinkColumn};
}

} // namespace lumora::trade
