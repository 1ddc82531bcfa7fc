#include "trade/expenses/ExpenseKind.h"

#include "trade/expenses/ExpenseService.h"
#include "trade/side/TradeDocument.h"

namespace lumora::trade {

namespace {

// What both sides describe alike; the postings read the finished description through `self`.
void describe(ExpenseKind& k, const ExpenseKind& (*self)())
{
    const SideDescription& side = *k.side;
    // A line counts by its stored key, the item, which the window's lookup fills with its code and
    // name: a save without a window gives the key alone.
    k.lineKeys = {QStringLiteral("ExpenseNo")};
    k.footer = {QStringLiteral("ExpenseName"), QStringLiteral("Amount")};
    k.totals = {{QStringLiteral("Amount"), QStringLiteral("Amount")}};
    // The lines are asked for after the expense type, before the settlement account.
    k.headerOnly = true;
    k.checks = {documents::RequiredField(side.partnerColumn, side.partnerWord, side.partnerEdit),
                documents::RequiredField(QStringLiteral("ExpenseType"), QStringLiteral("费用类型"), QStringLiteral("suidbExpenseType")),
                documents::LinesRequired(k.lineKeys), SettleAccountRequired(QStringLiteral("结款时，请选择结算帐户！"))};
    k.redCopy.negatedHeader = {QStringLiteral("Amount"), QStringLiteral("PayAmount"), QStringLiteral("AdjustAmount")};
    k.redCopy.settledHeader = {QStringLiteral("PayAmount"), QStringLiteral("AdjustAmount")};
    // Filled by the payments that settle the expense, never typed: no edit captions them.
    k.headerCaptions.insert(QStringLiteral("payamount"), side.purchase() ? QStringLiteral("已付金额") : QStringLiteral("已收金额"));
    k.headerCaptions.insert(QStringLiteral("adjustamount"), QStringLiteral("调整金额"));
    k.redCopy.negatedLines = {QStringLiteral("Amount")};
    k.redCopy.goodsColumn = QStringLiteral("ExpenseCode");
    const documents::Postings post = [self](const documents::PostingContext& context, data::DataSet& header, data::DataSet& lines) {
        PostExpense(self(), context, header, lines);
    };
    k.postings = {post, post, post};
}

} // namespace

ExpenseKind::ExpenseKind(const QString& className, const SideDescription& side)
    : documents::DocumentType(className)
    , side(&side)
{
}

const ExpenseKind& PurchaseExpense()
{
    static const ExpenseKind kind = [] {
        ExpenseKind k(QStringLiteral("TfrmJHExpense"), PurchaseSide());
        k.balanceSign = 1;
        k.memoWord = QStringLiteral("进货费用单");
        k.partnerAdvancedEnding = QStringLiteral("》对方垫付的<结款>方式生成");
        k.weAdvancedEnding = QStringLiteral("》我方垫付的<结款>方式生成");
        k.redMemoNamesCopy = false;
        describe(k, &PurchaseExpense);
        return k;
    }();
    return kind;
}

const ExpenseKind& SalesExpense()
{
    static const ExpenseKind kind = [] {
        ExpenseKind k(QStringLiteral("TfrmXSExpense"), SalesSide());
        k.balanceSign = -1;
        k.memoWord = QStringLiteral("销售费用单");
        k.partnerAdvancedEnding = QStringLiteral("》对方垫付的<结款>方式生成");
        k.weAdvancedEnding = QStringLiteral("》我方付垫付<结款>方式生成");
        k.redMemoNamesCopy = true;
        describe(k, &SalesExpense);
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

} // namespace lumora::trade
