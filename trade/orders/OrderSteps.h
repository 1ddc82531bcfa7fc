#pragma once

#include <QString>

#include "documents/postings/step/DocumentStep.h"
#include "trade/orders/OrderKind.h"

namespace lumora::db {
class Connection;
}

// What a purchase or sales order does beyond every document kind: its postings, set in its kind, so
// that documents::DocumentService and the order window run them.
namespace lumora::trade {

// The order's postings by its stored settle type (SettleTypeFlag), run by the document step inside
// its transaction; `kind` gives the kind posted (the postings are set in it):
// - approval: a sales order with a line priced below its goods' cost is refused first, naming the
//   goods, then "不允许单价低于成本销售", unless the account set allows such sales;
// - approval (and, on the negated red copy, red reversal): "清货" stores the receipt or delivery
//   approved and posts its stock, the partner's balance, the order's progress and the last purchase
//   prices; "预付"/"预收" stores the advance payment or receipt and posts the settlement account and
//   the partner's advance; "货款结清" stores both, the payment settling the stock document. A red
//   reversal marks the generated documents reversed and stores their red counterparts, linked from
//   the red copy; one already reversed is passed over, the progress is taken back in any case.
// - un-approval: deletes the generated documents (approved as they are: their postings are the
//   order's) and takes back every posting of the approval. An order without settle type whose
//   lines have been received or delivered is refused (kind.stockedRefusal); a generated stock
//   document settled by another approved payment is refused ("该单已结款，不能反审核。").
documents::KindPostings OrderPostings(const OrderKind& (*kind)());

// True when a line of the stored order or return order of `kind` has received or delivered
// quantities (the side's progress column).
bool HasStockedLines(db::Connection& connection, const documents::DocumentType& kind, const SideDescription& side, const QString& orderNo);

} // namespace lumora::trade
