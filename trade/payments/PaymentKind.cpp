#include "trade/payments/PaymentKind.h"

#include "trade/payments/PaymentService.h"

namespace lumora::trade {

namespace {

// What both sides describe alike; the checks and the postings read the finished description
// through `self`.
void describe(PaymentKind& k, const PaymentKind& (*self)(), std::initializer_list<const char*> generatorTables)
{
    const SideDescription& side = *k.side;
    k.lineKeys = {QStringLiteral("PayOrderNo")};
    k.footer = {QStringLiteral("PayOrderNo"),    QStringLiteral("NeedPayAmount"), QStringLiteral("Amount"),
                QStringLiteral("RealPayAmount"), QStringLiteral("NowCollated"),   QStringLiteral("Adjust")};
    k.totals = {{QStringLiteral("TAdjustAmount"), QStringLiteral("Adjust")}};
    // Only the pay types that settle documents keep lines; their check asks for them.
    k.headerOnly = true;
    k.normalise = NormalisePayment;
    k.checks = {documents::RequiredField(side.partnerColumn, side.partnerWord, side.partnerEdit),
                [self](const data::DataSet& header, const data::DataSet& lines) { return CheckPaymentFigures(self(), header, lines); }};
    k.redCopy.negatedHeader = {QStringLiteral("Amount"), QStringLiteral("TAdjustAmount")};
    // Filled by the documents that generate a payment and by the save from the lines, never typed:
    // no edit captions them.
    k.headerCaptions.insert(QStringLiteral("lastamount"), QStringLiteral("上次余额"));
    k.headerCaptions.insert(QStringLiteral("tadjustamount"), QStringLiteral("调整金额"));
    k.redCopy.negatedLines = {QStringLiteral("NowCollated"), QStringLiteral("Adjust"), QStringLiteral("Amount")};
    k.redCopy.goodsColumn = QStringLiteral("PayOrderNo");
    // A payment that another document generated is taken back by that document only.
    for (const char* table : generatorTables)
        k.generatedBy << documents::GeneratorLink{QLatin1String(table), side.payLinkColumn};
    const documents::Postings post = [self](const documents::PostingContext& context, data::DataSet& header, data::DataSet& lines) {
        PostPayment(self(), context, header, lines);
    };
    k.postings = {post, post, post};
}

} // namespace

PaymentKind::PaymentKind(const QString& className, const SideDescription& side)
    : documents::DocumentType(className)
    , side(&side)
{
}

const PaymentKind& SupplierPayment()
{
    static const PaymentKind kind = [] {
        PaymentKind k(QStringLiteral("TfrmJHPay"), PurchaseSide());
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
        describe(k, &SupplierPayment, {"JHOrder", "JHReOrder", "CKJHCheck", "JHExpense"});
        return k;
    }();
    return kind;
}

const PaymentKind& CustomerReceipt()
{
    static const PaymentKind kind = [] {
        PaymentKind k(QStringLiteral("TfrmXSPay"), SalesSide());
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
        describe(k, &CustomerReceipt, {"XSOrder", "XSReOrder", "CKXSCheck", "XSExpense"});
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

} // namespace lumora::trade
