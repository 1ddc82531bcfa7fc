#include "trade/expenses/ExpenseKind.h"

namespace lumora::trade {

ExpenseKind::ExpenseKind(const QString& className)
    : documents::DocumentNames(documents::DeclaredDocument(className))
{
}

const ExpenseKind& PurchaseExpense()
{
    static const ExpenseKind kind = [] {
        ExpenseKind k(QStringLiteral("TfrmJHExpense"));
        k.side = &PurchaseSide();
        k.linkColumn = QStringLiteral("JHPayOrderNO");
        k.payCounterKey = QStringLiteral("JHPay");
        k.balanceSign = 1;
        k.memoWord = QStringLiteral("进货费用单");
        k.partnerAdvancedEnding = QStringLiteral("》对方垫付的<结款>方式生成");
        k.weAdvancedEnding = QStringLiteral("》我方垫付的<结款>方式生成");
        k.redMemoNamesCopy = false;
        return k;
    }();
    return kind;
}

const ExpenseKind& SalesExpense()
{
    static const ExpenseKind kind = [] {
        ExpenseKind k(QStringLiteral("TfrmXSExpense"));
        k.side = &SalesSide();
        k.linkColumn = QStringLiteral("XSReceiveOrderNO");
        k.payCounterKey = QStringLiteral("XSReceive");
        k.balanceSign = -1;
        k.memoWord = QStringLiteral("销售费用单");
        k.partnerAdvancedEnding = QStringLiteral("》对方垫付的<结款>方式生成");
        k.weAdvancedEnding = QStringLiteral("》我方付垫付<结款>方式生成");
        k.redMemoNamesCopy = true;
        return k;
    }();
    return kind;
}

ExpenseType ExpenseTypeOf(const QString& text)
{
    const QString type = text.trimmed();
    if (type == kPartnerAdvanced)
        return ExpenseType::PartnerAdvanced;
    if (type == kWeAdvanced)
        return ExpenseType::WeAdvanced;
    if (type == kOwnCost)
        return ExpenseType::OwnCost;
    return ExpenseType::Unknown;
}

QStringList ExpenseTypeItems()
{
    return {kPartnerAdvanced, kWeAdvanced, kOwnCost};
}

documents::DocumentKind ExpenseDocumentKind(const ExpenseKind& kind)
{
    documents::DocumentKind document;
    document.traits = kind.traits;
    document.headerTable = kind.headerTable;
    document.lineTable = kind.lineTable;
    document.counterKey = kind.counterKey;
    document.redCopy.negatedHeader = {QStringLiteral("Amount"), QStringLiteral("PayAmount"), QStringLiteral("AdjustAmount")};
    document.redCopy.negatedLines = {QStringLiteral("Amount")};
    document.redCopy.goodsColumn = QStringLiteral("ExpenseCode");
    return document;
}

} // namespace lumora::trade
