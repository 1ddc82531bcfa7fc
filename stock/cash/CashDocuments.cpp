/*
 * Describes the three cash document kinds, books their amounts to settlement accounts, and stores
 * documents entered without a window. Each kind is built once on first use and carries its own
 * posting function, which leads back to PostCashDocument with the finished kind.
 * SaveNewCashDocument turns plain input into header and line maps for the DocumentService, and
 * CreateApprovedCashDocument adds the approval. Failures leave as two exception types:
 * DocumentRefused for a rule the document breaks, std::runtime_error for everything else.
 */
#include "stock/cash/CashDocuments.h"

#include <QDateTime>
#include <QVariantMap>

#include <map>
#include <stdexcept>

#include "documents/postings/ledger/Ledger.h"
#include "documents/state/DocumentState.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"
#include "documents/service/DocumentService.h"

namespace lumora::stock::cash {

namespace {

const QString kAmount = QStringLiteral("Amount");

// What every cash kind describes alike, once its own facts are set; the postings read the
// finished kind through `self`.
void describe(CashDocumentKind& kind, const CashDocumentKind& (*self)())
{
    // The header check below names this same control, so a failed check can point at the edit
    // created from headerEdits.
    const QString accountEdit = QStringLiteral("suidbRePayType");
    if (kind.bank()) {
        kind.lineKeys = {QStringLiteral("OutRePayType"), QStringLiteral("InRePayType")};
        kind.headerEdits = {{QStringLiteral("suiDbAmount"), QStringLiteral("金   额"), kAmount, documents::LookupTag::None, true}};
    } else {
        kind.lineKeys = {QStringLiteral("ExpenseNo")};
        kind.footer = {QStringLiteral("ExpenseName"), kAmount};
        kind.headerEdits = {{accountEdit, QStringLiteral("结算账户"), QStringLiteral("RePayName"), documents::LookupTag::Account}};
        kind.checks = {documents::RequiredField(QStringLiteral("RePayType"), QStringLiteral("结算帐户"), accountEdit)};
    }
    // Pairs a header column with a line column of the same name: the lines' Amount adds up into
    // the header's Amount.
    kind.totals = {{kAmount, kAmount}};
    kind.calculatedLines = false;
    kind.copyOffered = true;
    kind.redCopy.negatedHeader = {kAmount};
    kind.redCopy.negatedLines = {kAmount};
    // The first key is OutRePayType for the bank and ExpenseNo for the other kinds, so lineKeys
    // must be filled before this line.
    kind.redCopy.goodsColumn = kind.lineKeys.first();
    // One posting for every step: its direction follows the step (see PostCashDocument).
    const documents::Postings post = [self](const documents::PostingContext& context, data::DataSet& header, data::DataSet& lines) {
        PostCashDocument(self(), context, header, lines);
    };
    kind.postings = {post, post, post};
}

// The account's key, refused when it names no settlement account.
void requireAccount(db::Connection& connection, const QString& accSubjectNo)
{
    // An empty key is refused without a query; any other key must be found in JBAccountDetail.
    if (accSubjectNo.isEmpty()
        || !connection.scalar(QStringLiteral("SELECT 1 FROM JBAccountDetail WHERE AccSubjectNo=?"), {accSubjectNo}).isValid())
        throw documents::DocumentRefused(UnknownAccountText());
}

// Turns empty text into a QVariant without a value, so an omitted key is handed on as missing and
// not as an empty string.
QVariant orNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

// For the bank approvalRaisesAccount is false but has no effect, since its postings take both
// directions from the line's two accounts.
CashDocumentKind::CashDocumentKind(const QString& className, CashKind cashKind)
    : documents::DocumentType(className)
    , cashKind(cashKind)
    , approvalRaisesAccount(cashKind == CashKind::Income)
{
}

// The local static is built on the first call and lives until the program ends, so references to
// it can be kept. The function passes its own address to describe, which only stores it; calling
// it while the static is still being built would re-enter the initialisation.
const CashDocumentKind& CWExpenseKind()
{
    static const CashDocumentKind kind = [] {
        CashDocumentKind k(QStringLiteral("TfrmCWExpense"), CashKind::Expense);
        describe(k, &CWExpenseKind);
        return k;
    }();
    return kind;
}

const CashDocumentKind& CWIncomeKind()
{
    static const CashDocumentKind kind = [] {
        CashDocumentKind k(QStringLiteral("TfrmCWIncome"), CashKind::Income);
        describe(k, &CWIncomeKind);
        return k;
    }();
    return kind;
}

const CashDocumentKind& CWBankKind()
{
    static const CashDocumentKind kind = [] {
        CashDocumentKind k(QStringLiteral("TfrmCWBank"), CashKind::Bank);
        describe(k, &CWBankKind);
        return k;
    }();
    return kind;
}

const QList<const CashDocumentKind*>& CashDocumentKinds()
{
    // The pointers stay valid because each one refers to a function's static kind.
    static const QList<const CashDocumentKind*> kinds{&CWExpenseKind(), &CWIncomeKind(), &CWBankKind()};
    return kinds;
}

QString UnknownAccountText()
{
    return QString::fromUtf8("【结算帐户】不存在！");
}

void PostCashDocument(const CashDocumentKind& kind, const documents::PostingContext& context, data::DataSet& header,
                      data::DataSet& lines)
{
    db::Connection& connection = context.connection;
    // Several balances may change in one posting, so a surrounding transaction is demanded before
    // anything is read or booked.
    connection.requireTransaction();
    // Approval and the red copy (negative amounts) go the approval's way; un-approval back.
    const bool approvalWay = context.kind != documents::PostingKind::UnApprove;
    // Net change per account, applied in ascending key order.
    std::map<QString, Currency> changes;
    // Checks the account and adds to its net change without touching the stored balance. Approving
    // bank lines A to B with 100 and B to C with 40 leaves A at -100, B at +60 and C at +40, so B
    // is updated once.
    const auto book = [&](const QString& account, bool raise, Currency amount) {
        requireAccount(connection, account);
        changes[account] += raise ? amount : -amount;
    };
    if (kind.bank()) {
        for (lines.first(); !lines.eof(); lines.next()) {
            if (!documents::LineCounts(kind, lines))
                continue;
            const Currency amount = Currency::fromVariant(lines.value(kAmount));
            // The two directions are opposites: approval lowers the first account and raises the
            // second, and un-approval swaps them.
            book(lines.value(QStringLiteral("OutRePayType")).toString(), !approvalWay, amount);
            book(lines.value(QStringLiteral("InRePayType")).toString(), approvalWay, amount);
        }
        // The loop ends behind the last line, so the cursor is put back on the first.
        lines.first();
    } else {
        // Comparing the two flags gives the direction. Income is raised on approval (true, true)
        // and lowered on un-approval (true, false); an expense is lowered on approval (false,
        // true) and raised again on un-approval (false, false).
        book(header.value(QStringLiteral("RePayType")).toString(), kind.approvalRaisesAccount == approvalWay,
             Currency::fromVariant(header.value(kAmount)));
    }
    // Reached only when every account passed its check, because a refusal throws out of the
    // collecting phase above. The map iterates in key order, which gives the fixed update order.
    for (const auto& [account, change] : changes)
        documents::UpdateAccountAmount(connection, account, true, change);
}

QString SaveNewCashDocument(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                            const CashDocumentKind& kind, const CashDocumentInput& input)
{
    QVariantMap header{{QStringLiteral("DepartmentNo"), orNull(input.departmentNo)},
                       {QStringLiteral("EmployeeNo"), orNull(input.employeeNo)},
                       {QStringLiteral("Memo"), input.memo}};
    // The text must match this pattern exactly; anything else parses to an invalid QDateTime.
    // Without a date the key is left out of the map altogether.
    if (!input.orderDate.isEmpty())
        header.insert(QStringLiteral("OrderDate"), QDateTime::fromString(input.orderDate, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!input.orderNo.isEmpty())
        header.insert(QStringLiteral("OrderNo"), input.orderNo);
    // A bank document has no header account; its accounts are set on each line below.
    if (!kind.bank())
        header.insert(QStringLiteral("RePayType"), orNull(input.rePayType));
    QList<QVariantMap> lines;
    for (const CashLineInput& line : input.lines) {
        QVariantMap values{{kAmount, line.amount.toDouble()}, {QStringLiteral("Memo"), line.memo}};
        if (kind.bank()) {
            values.insert(QStringLiteral("OutRePayType"), orNull(line.outRePayType));
            values.insert(QStringLiteral("InRePayType"), orNull(line.inRePayType));
        } else {
            values.insert(QStringLiteral("ExpenseNo"), orNull(line.expenseNo));
        }
        lines << values;
    }
    const documents::SaveResult saved = documents::DocumentService(connection, options, userName, kind).Save(header, lines);
    if (saved.saved())
        return saved.orderNo;
    // A check names the control a window would focus; the counter and the database do not.
    if (!saved.control.isEmpty())
        throw documents::DocumentRefused(saved.error);
    throw std::runtime_error(saved.error.toStdString());
}

// Saving and approving are two separate calls on the service. When the approval is refused or
// fails, the document has already been saved, and it stays as an unapproved one unless the
// caller's own transaction is rolled back.
QString CreateApprovedCashDocument(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                   const CashDocumentKind& kind, const CashDocumentInput& input)
{
    const QString orderNo = SaveNewCashDocument(connection, options, userName, kind, input);
    const documents::StepResult result = documents::DocumentService(connection, options, userName, kind).Approve(orderNo);
    // The refusal is tested before the general failure, so that a broken rule reaches the caller
    // as DocumentRefused and not as a runtime error.
    if (!result.refusal.isEmpty())
        throw documents::DocumentRefused(result.refusal);
    if (!result)
        throw std::runtime_error(result.errorText.toStdString());
    return orderNo;
}

} // namespace lumora::stock::cash
