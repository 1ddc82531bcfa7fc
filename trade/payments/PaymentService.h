#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "documents/postings/step/DocumentStep.h"
#include "platform/core/Currency.h"
#include "trade/payments/PaymentKind.h"

namespace lumora::db {
class Connection;
}

// The business rules of supplier payments and customer receipts, as plain functions over the
// document's datasets and the connection: what the windows and the document service run.
namespace lumora::trade {

// The postings of approval, un-approval and red reversal (the kind's, run by the document step
// inside its transaction): by the header's PayType, the settled documents take the lines'
// NowCollated and Adjust, the partner's balance and advance and the settlement account move by the
// header's Amount (the account by Amount - TAdjustAmount for pay type 1). An un-approval moves
// everything back; a red copy posts its negated amounts. The lines given are those that name a
// document (the kind's line predicate). A pay type outside 1-5 is refused, and an approval whose
// settled document is gone, not approved, a red copy or reversed, or would be settled beyond what
// is due on it (this payment included, in magnitude), read under the locks the settlement takes.
void PostPayment(const PaymentKind& kind, const documents::PostingContext& context, data::DataSet& header, data::DataSet& lines);

// Brings an entered payment into the shape it is stored in: kinds without lines (2, 4, 5) lose
// their lines, kinds without an account (3, 4) their RePayType, RePayName and BankNo; lines
// without PayOrderNo are dropped and each line's Amount is NowCollated + Adjust, in Currency (the
// save writes the header's TAdjustAmount, the lines' Adjust, as the kind's total).
void NormalisePayment(data::DataSet& header, data::DataSet& lines);

// The kind's checks after the partner, first failing one: pay type, settlement account (not for 3
// and 4), amount, and for kinds 1 and 3 lines present and their Amount totalling the header's.
documents::DocumentValidation CheckPaymentFigures(const PaymentKind& kind, const data::DataSet& header, const data::DataSet& lines);

// Spreads `amount` over the lines that name a document, in their order: a line takes its open
// amount (NeedPayAmount - RealPayAmount) while the rest covers it (in magnitude), else the rest;
// once nothing is left, lines take 0. Blank lines are left alone, Adjust is never touched, and
// Amount follows as NowCollated + Adjust. Exact in Currency. Returns what is left unallocated.
Currency AutoAllocate(data::DataSet& lines, Currency amount);

// The fixed condition of the outstanding-documents dialog: approved documents that are neither red
// copies nor reversed and are not yet settled in full (in magnitude).
QString OpenDocumentsCondition();
// The dialog's condition: `where` (" 1=1 " when empty), the partner's documents (all when
// `partnerNo` is empty), dated from `beginDate` to `endDate` ("YYYY-MM-DD"), with a number
// containing `numberText` when it is not empty. Every value is written through the condition
// builder; a date that is none throws metadata::ConditionError.
QString OutstandingCondition(const PaymentKind& kind, const QString& where, const QString& partnerNo, const QString& beginDate,
                             const QString& endDate, const QString& numberText = {});

// Appends the chosen outstanding documents (rows of the dialog's list) to payment lines:
// PayOrderNo, the paid document's facts, TableType, NeedPayAmount, RealPayAmount, NowCollated
// (the open amount; NeedPayAmount when nothing was settled before) and Adjust 0.
void AppendOutstandingRows(const data::DataSet& documents, const QList<int>& rows, data::DataSet& lines);

// Adds the picked lines to the payment's lines, each document once: the numbers already present
// are returned (in order) and not added again.
QStringList AddPickedLines(const data::DataSet& picked, data::DataSet& lines);

} // namespace lumora::trade
