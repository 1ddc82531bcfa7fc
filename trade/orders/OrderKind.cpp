#include "trade/orders/OrderKind.h"

namespace lumora::trade {

OrderKind::OrderKind(const QString& className)
    : documents::DocumentNames(documents::DeclaredDocument(className))
{
}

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

const OrderKind& PurchaseOrderKind()
{
    static const OrderKind kind = [] {
        OrderKind k(QStringLiteral("TfrmBuyOrder"));
        k.side = &PurchaseSide();
        k.footerFields = {QStringLiteral("GoodsCode"), QStringLiteral("Quantity"), QStringLiteral("BuyAmount"), QStringLiteral("TaxAmount"),
                          QStringLiteral("Amount")};
        k.totals = {{QStringLiteral("Amount"), QStringLiteral("Amount")},
                    {QStringLiteral("BuyAmount"), QStringLiteral("BuyAmount")},
                    {QStringLiteral("TaxAmount"), QStringLiteral("TaxAmount")}};
        k.redCopy.negatedHeader = {QStringLiteral("Amount"), QStringLiteral("PreAmount"), QStringLiteral("TaxAmount"),
                                   QStringLiteral("BuyAmount")};
        k.redCopy.resetHeader = {QStringLiteral("FinishFlag")};
        k.redCopy.negatedLines = {QStringLiteral("Quantity"), QStringLiteral("Amount"), QStringLiteral("TaxAmount"),
                                  QStringLiteral("BuyAmount")};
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
        k.rePayCaption = QStringLiteral("结算账户");
        return k;
    }();
    return kind;
}

const OrderKind& SalesOrderKind()
{
    static const OrderKind kind = [] {
        OrderKind k(QStringLiteral("TfrmSaleOrder"));
        k.side = &SalesSide();
        k.footerFields = {QStringLiteral("GoodsCode"), QStringLiteral("Quantity"), QStringLiteral("SaleAmount"), QStringLiteral("TaxAmount"),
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
        k.rePayCaption = QStringLiteral("结算帐户");
        return k;
    }();
    return kind;
}

namespace {

const OrderKind& kindOfSide(const TradeSide& side)
{
    return side.sales() ? SalesOrderKind() : PurchaseOrderKind();
}

} // namespace

documents::GeneratorLink OrderStockGenerator(const TradeSide& side)
{
    return {kindOfSide(side).headerTable, side.stockLinkColumn};
}

documents::GeneratorLink OrderPaymentGenerator(const TradeSide& side)
{
    return {kindOfSide(side).headerTable, side.payLinkColumn};
}

} // namespace lumora::trade
