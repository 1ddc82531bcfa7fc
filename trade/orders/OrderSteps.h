#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "documents/postings/step/DocumentStep.h"
#include "documents/service/DocumentService.h"
#include "framework/session/LoginContext.h"
#include "trade/orders/OrderKind.h"

namespace lumora::db {
class Connection;
}

// What a purchase or sales order does beyond every document kind: its postings (set in its kind, so
// that the document service and the order window run them), the below-cost refusal of a sales
// approval, and the creation of a whole order without a window. Un-approval and red reversal of a
// stored order are those of documents::DocumentService over its kind.
namespace lumora::trade {

// The order's postings by its stored settle type (SettleTypeFlag), run by the document step inside
// its transaction; `kind` gives the kind posted (the postings are set in it):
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
bool HasStockedLines(db::Connection& connection, const documents::DocumentType& kind, const TradeSide& side, const QString& orderNo);

// The per-goods message when the stored sales order `orderNo`, not approved yet, has a line priced
// below its goods' cost and the account set does not allow such sales; empty otherwise (and for a
// purchase order).
QString BelowCostMessage(db::Connection& connection, const TAccountOptions& options, const OrderKind& kind, const QString& orderNo);

// Approves a stored order through the document service, in a transaction of its own. A sales
// approval is refused first with "不允许单价低于成本销售" (refusal and error text; `belowCost`
// receives the per-goods message) where BelowCostMessage names a line.
documents::StepResult ApproveOrder(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                   const OrderKind& kind, const QString& orderNo, QString* belowCost = nullptr);

// An order as code states it: the header's keys and settlement, goods lines priced before discount.
struct OrderDraftLine {
    QString goodsNo;
    double quantity = 0;
    double origPrice = 0;
    double discount = 100; // per cent charged
    double taxRate = 0;    // per cent
};
struct OrderDraft {
    QString partnerNo;
    QString storeNo;
    QDate orderDate;
    QDate deliveryDate; // none when invalid
    int settleType = kSettleNone;
    double preAmount = 0;
    QString rePayType;
    QString departmentNo;
    QString employeeNo;
    QString memo;
    QList<OrderDraftLine> lines;
};

// Stores a new order (not approved), lines computed by the line arithmetic, through
// StoreEnteredDocument; returns its number. Throws documents::DocumentRefused with the refusal's
// message (the failed check's); database failures propagate.
QString CreateOrder(db::Connection& connection, const TAccountOptions& options, const QString& userName, const OrderKind& kind,
                    const OrderDraft& draft);

// Creates, saves and approves an order (the demonstration account set is built through this); the
// step's result, its orderNo the new order's number. Throws as CreateOrder.
documents::StepResult CreateAndApproveOrder(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                            const OrderKind& kind, const OrderDraft& draft);

} // namespace lumora::trade
