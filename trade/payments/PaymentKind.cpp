#include "trade/payments/PaymentKind.h"

namespace lumora::trade {

PaymentKind::PaymentKind(const QString& className)
    : documents::DocumentNames(documents::DeclaredDocument(className))
{
}

const PaymentKind& SupplierPayment()
{
    static const PaymentKind kind = [] {
        PaymentKind k(QStringLiteral("TfrmJHPay"));
        k.side = &PurchaseSide();
        k.payTypeItems = {QStringLiteral("应付款"), QStringLiteral("预付款"), QStringLiteral("预付冲应付"), QStringLiteral("应付转预付"),
                          QStringLiteral("直接付款")};
        k.pickCaption = QStringLiteral("选 单");
        k.autoCaption = QStringLiteral("自动付款");
        k.typeWord = QStringLiteral("付款类型");
        k.amountWord = QStringLiteral("付款金额");
        k.mismatchText = QStringLiteral("付款金额必须与付款明细的总金额相等！");
        k.notPayablesText = QStringLiteral("非应付款不能选单");
        k.pickSilentWhileBrowsing = false;
        k.dialogClass = QStringLiteral("TfrmSelectPayDetail");
        k.dialogCaption = QStringLiteral("付款选择进货单");
        k.dialogDataNo = QStringLiteral("SQLSelectPayDetail");
        k.accountSign = -1;
        k.translateLineCollateType = true;
        for (const char* table : {"JHOrder", "JHReOrder", "CKJHCheck", "JHExpense"})
            k.generators << documents::GeneratorLink{QLatin1String(table), QStringLiteral("JHPayOrderNO")};
        return k;
    }();
    return kind;
}

const PaymentKind& CustomerReceipt()
{
    static const PaymentKind kind = [] {
        PaymentKind k(QStringLiteral("TfrmXSPay"));
        k.side = &SalesSide();
        k.payTypeItems = {QStringLiteral("应收款"), QStringLiteral("预收款"), QStringLiteral("预收冲应收"), QStringLiteral("应收转预收"),
                          QStringLiteral("直接收款")};
        k.pickCaption = QStringLiteral("选  单");
        k.autoCaption = QStringLiteral("自动收款");
        k.typeWord = QStringLiteral("收款类型");
        k.amountWord = QStringLiteral("收款金额");
        k.mismatchText = QStringLiteral("收款金额必须与收款明细的总金额相等！");
        k.notPayablesText = QStringLiteral("非应收款不能选单！");
        k.pickSilentWhileBrowsing = true;
        k.pickSilentIndexes = {1};
        k.dialogClass = QStringLiteral("TfrmSelectReciveDetail");
        k.dialogCaption = QStringLiteral("收款选择销售单");
        k.dialogDataNo = QStringLiteral("SQLSelectReciveDetail");
        k.accountSign = 1;
        k.translateLineCollateType = false;
        for (const char* table : {"XSOrder", "XSReOrder", "CKXSCheck", "XSExpense"})
            k.generators << documents::GeneratorLink{QLatin1String(table), QStringLiteral("XSReceiveOrderNO")};
        return k;
    }();
    return kind;
}

const PayTypeRule* PayTypeRuleOf(int payType)
{
    static const PayTypeRule rules[] = {
        // settles, balance, advance, account, less adjust, keeps account
        {true, -1, 0, true, true, true},    // 1 payables settled against the lines
        {false, 0, 1, true, false, true},   // 2 prepayment
        {true, -1, -1, false, false, false}, // 3 prepayment offset against payables
        {false, 1, 1, false, false, false},  // 4 payables turned into prepayment
        {false, -1, 0, true, false, true},  // 5 direct payment
    };
    return payType >= 1 && payType <= 5 ? &rules[payType - 1] : nullptr;
}

documents::DocumentKind PaymentDocumentKind(const PaymentKind& kind)
{
    documents::DocumentKind document;
    document.traits = kind.traits;
    document.headerTable = kind.headerTable;
    document.lineTable = kind.lineTable;
    document.counterKey = kind.counterKey;
    document.redCopy.negatedHeader = {QStringLiteral("Amount"), QStringLiteral("TAdjustAmount")};
    document.redCopy.negatedLines = {QStringLiteral("NowCollated"), QStringLiteral("Adjust"), QStringLiteral("Amount")};
    document.redCopy.goodsColumn = QStringLiteral("PayOrderNo");
    document.generatedBy = kind.generators;
    return document;
}

} // namespace lumora::trade
