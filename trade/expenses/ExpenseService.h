#pragma once

#include "documents/postings/step/DocumentStep.h"
#include "trade/expenses/ExpenseKind.h"

namespace lumora::db {
class Connection;
}

// The business rules of purchase and sales expenses, as plain functions over the document's
// datasets and the connection: what the windows and the document service run.
namespace lumora::trade {

// The postings of approval, un-approval and red reversal (the kind's, run by the document step
// inside its transaction), by the header's trimmed ExpenseType and CollateType, A its Amount:
// - not settled at once: the partner's balance moves by A ("对方垫付" raises a payable and lowers
//   a receivable, "我方垫付" the reverse); an un-approval is refused once a payment settled any of
//   it;
// - settled at once ("结款"): an approved payment or receipt of A is generated (numbered from its
//   counter under the account set's options of the context, one line naming the expense), the
//   expense's PayAmount := A, the settlement account pays A out ("对方垫付") or takes it in
//   ("我方垫付"); an un-approval deletes that document and moves the account back; a red reversal
//   generates its red counterpart from the red copy and marks the original reversed;
// - "自营费用" posts nothing.
void PostExpense(const ExpenseKind& kind, const documents::PostingContext& context, data::DataSet& header, data::DataSet& lines);

} // namespace lumora::trade
