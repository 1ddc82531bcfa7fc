#pragma once

#include <QList>
#include <QString>

#include "documents/postings/step/DocumentStep.h"
#include "framework/session/LoginContext.h"
#include "platform/core/Currency.h"
#include "documents/kind/DocumentType.h"

namespace lumora::db {
class Connection;
}
namespace lumora::data {
class DataSet;
}

// The money documents outside trade: cash expenses paid out of one settlement account, other
// income booked into one account, and bank deposits and withdrawals that move amounts from one
// account to another, line by line. None of them touches stock. The three kinds are one set of
// rules over the common document description; what differs is in their kinds.
namespace lumora::stock::cash {

enum class CashKind { Expense, Income, Bank };

// A cash kind: the document kind with the facts that tell expense, income and bank apart. A line
// counts when its stored keys are filled: the item (ExpenseNo) of an expense or income line, both
// accounts (OutRePayType, InRePayType) of a bank line; the window's lookups fill each key with its
// code and name, and the stored rows carry the keys alone. Header Amount is the total of the line
// amounts; the lines' amounts are typed.
struct CashDocumentKind : documents::DocumentType {
    CashDocumentKind(const QString& className, CashKind cashKind);

    CashKind cashKind = CashKind::Expense;
    // The header account's direction on approval: income raises it, an expense lowers it. The bank
    // moves money out of OutRePayType and into InRePayType line by line.
    bool approvalRaisesAccount = false;

    bool bank() const { return cashKind == CashKind::Bank; }
};

const CashDocumentKind& CWExpenseKind();
const CashDocumentKind& CWIncomeKind();
const CashDocumentKind& CWBankKind();
const QList<const CashDocumentKind*>& CashDocumentKinds();

// The refusal of a posting whose account names no settlement account.
QString UnknownAccountText();

// The document's postings inside the step's transaction: approval and the red copy (whose amounts
// are negative) move the accounts in the approval's direction, un-approval in the opposite one.
// Only counting lines are posted. Every account is checked first and an unknown or empty one
// refuses the whole step (DocumentRefused) before anything is booked; the balances then change in
// ascending order of account key, so two workstations never wait on each other crosswise.
void PostCashDocument(const CashDocumentKind& kind, const documents::PostingContext& context, data::DataSet& header,
                      data::DataSet& lines);

// A document entered without a window (demonstration data, imports).
struct CashLineInput {
    QString expenseNo;    // expense and income: the item
    QString outRePayType; // bank: the account the money leaves
    QString inRePayType;  // bank: the account the money enters
    Currency amount;
    QString memo;
};
struct CashDocumentInput {
    QString orderDate;    // "YYYY-MM-DD HH:MM:SS"; empty: the server's time
    QString rePayType;    // expense and income: the settlement account (AccSubjectNo)
    QString departmentNo;
    QString employeeNo;
    QString memo;
    QList<CashLineInput> lines;
    QString orderNo{};    // the typed number, taken in numbering mode 2 only
};

// Stores a new document through the kind's documents::DocumentService (which approves, un-approves
// and red-reverses it too) and returns its number: the
// typed number in numbering mode 2 (refused when empty, as the window refuses it), else the next
// number of the kind's counter. Lines that do not count are left out; the header's Amount is
// their total. A failed check is refused (DocumentRefused, the message as the window shows it):
// "【结算帐户】不能为空！" without a settlement account where one is needed, "单据明细不能为空！"
// without a counting line; any other failure (the counter, the database) throws
// std::runtime_error with its text. One transaction of its own, or the caller's.
QString SaveNewCashDocument(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                            const CashDocumentKind& kind, const CashDocumentInput& input);

// Stores and approves a new document; returns its number. Throws DocumentRefused with the
// refusal, or std::runtime_error with the failure's text, and then stores nothing approved.
QString CreateApprovedCashDocument(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                   const CashDocumentKind& kind, const CashDocumentInput& input);

} // namespace lumora::stock::cash
