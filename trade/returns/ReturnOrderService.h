#pragma once

#include <QString>

#include "documents/postings/step/DocumentStep.h"
#include "platform/dataset/DataSet.h"
#include "trade/returns/ReturnOrderKind.h"

namespace lumora::db {
class Connection;
}

// The business rules of the purchase and sales return orders beyond every document kind, over a
// connection and the document's datasets: loading an order's received (delivered) lines, the
// postings with the generated stock and money documents. The windows call these; so can anything
// that has no window.
namespace lumora::trade {

// The condition of the source-order pick list: approved orders, not stopped, neither a red copy
// nor reversed, of the partner and warehouse when given (finished orders are offered too).
QString SourceOrderWhere(const ReturnOrderKind& kind, const QString& partnerNo, const QString& storeNo);

// What loading an order brought.
struct SourceLoad {
    bool orderFound = false; // the header values were copied
    int lineCount = 0;       // return lines appended
};

// Loads an order into a new return order: the header (in edit state) takes the order's partner,
// warehouse, department, salesman, discount and tax rate, ReturnOrderNo and the memo
// "由<order word>《n》生成"; a return line is appended for every order line with a received
// (delivered) quantity, which becomes its Quantity, with the order line's number as its SerialNo
// and link (RelateOrderNo, OrderSerialNo), UnitQuantity = Quantity × UnitRate and the amounts
// computed from Quantity and Price (a sales line also its cost). Only the columns the datasets
// have are written; the change handlers of the fields are the caller's to detach. The lines are
// appended to what `lines` holds.
SourceLoad LoadSourceOrder(db::Connection& connection, const ReturnOrderKind& kind, const QString& orderNo, data::DataSet& header,
                           data::DataSet& lines);

// The postings of the three steps (set in the kind; `kind` gives the kind posted), by the header's
// SettleTypeFlag: 0 nothing; 1 a stock document sending the goods back, the partner's balance and
// the order progress; 2 a refund of the prepaid amount; 3 the stock document and a refund settling
// it. The red copy posts as the approval, reversing the documents the approval generated.
// Approval is refused when the order the return was loaded from is gone, not approved or reversed
// (read under its lock). Un-approval refuses a return without settle type whose lines stock
// documents have moved, and takes the generated documents away with their postings. Approval,
// un-approval and red reversal of a stored return order are those of documents::DocumentService
// over its kind.
documents::KindPostings ReturnPostings(const ReturnOrderKind& (*kind)());

} // namespace lumora::trade
