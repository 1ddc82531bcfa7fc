#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "documents/postings/step/DocumentStep.h"
#include "framework/session/LoginContext.h"
#include "platform/core/Currency.h"

namespace lumora::db {
class Connection;
}
namespace lumora::data {
class DataSet;
}

// The money documents outside trade: cash expenses paid out of one settlement account, other
// income booked into one account, and bank deposits and withdrawals that move amounts from one
// account to another, line by line. None of them touches stock. The three kinds are one set of
// rules; what differs is the side description.
namespace lumora::stock::cash {

enum class CashKind { Expense, Income, Bank };

struct CashDocumentSide {
    CashKind kind = CashKind::Expense;
    QString className;    // the window class ("TfrmCWExpense")
    QString moduleNo;     // the form name, which is also the module number
    QString caption;
    QString headerTable;
    QString lineTable;
    QString counterKey;   // JBBill.BillName
    QString headerDataNo; // XTSqlData numbers of the window
    QString lineDataNo;
    QString selectClass;  // the pick list
    // The line columns that must all be filled for a line to count: a line that fails is neither
    // stored nor posted.
    QStringList countingFields;
    // The header account's direction on approval: income raises it, an expense lowers it. The bank
    // moves money out of OutRePayType and into InRePayType line by line.
    bool approvalRaisesAccount = false;

    bool bank() const { return kind == CashKind::Bank; }
    // The dataset filter of the counting lines ("ExpenseCode<>Null").
    QString lineFilter() const;
    // The kind as the document step runs it; red copies negate Amount and keep the stored lines.
    documents::DocumentKind documentKind() const;
};

const CashDocumentSide& CWExpenseSide();
const CashDocumentSide& CWIncomeSide();
const CashDocumentSide& CWBankSide();
const QList<const CashDocumentSide*>& CashDocumentSides();

// Whether the current line of `lines` counts (every counting field is filled).
bool CashLineCounts(const CashDocumentSide& side, const data::DataSet& lines);

// Removes the lines of the dataset that do not count, so that only counting lines are totalled
// and stored.
void DropUncountedLines(const CashDocumentSide& side, data::DataSet& lines);

// The refusal of a posting whose account names no settlement account.
QString UnknownAccountText();

// The document's postings inside the step's transaction: approval and the red copy (whose amounts
// are negative) move the accounts in the approval's direction, un-approval in the opposite one.
// Only counting lines are posted. Every account is checked first and an unknown or empty one
// refuses the whole step (DocumentRefused) before anything is booked; the balances then change in
// ascending order of account key, so two workstations never wait on each other crosswise.
void PostCashDocument(const CashDocumentSide& side, const documents::PostingContext& context, data::DataSet& header,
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
};

// Stores a new document under the next number of its counter (whatever the numbering mode) and
// returns the number. Lines that do not count are left out; the header's Amount is their total.
// Refused (DocumentRefused, untranslated text) without a settlement account where one is needed,
// with "单据明细不能为空！" without a counting line, and with "取单号失败！" without a counter.
// One transaction of its own, or the caller's.
QString SaveNewCashDocument(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                            const CashDocumentSide& side, const CashDocumentInput& input);

// Approval, un-approval and red reversal of a stored document as its window runs them, each in a
// transaction of its own: the document is read through the window's statements, its counting lines
// posted by PostCashDocument.
documents::StepResult ApproveCashDocument(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                          const CashDocumentSide& side, const QString& orderNo);
documents::StepResult UnApproveCashDocument(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                            const CashDocumentSide& side, const QString& orderNo);
documents::StepResult RedCashDocument(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                      const CashDocumentSide& side, const QString& orderNo);

// Stores and approves a new document; returns its number. Throws DocumentRefused with the
// refusal, or std::runtime_error with the failure's text, and then stores nothing approved.
QString CreateApprovedCashDocument(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                   const CashDocumentSide& side, const CashDocumentInput& input);

} // namespace lumora::stock::cash
