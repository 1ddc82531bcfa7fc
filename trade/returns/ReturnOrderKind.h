#pragma once

#include <QString>
#include <QVariantMap>

#include "documents/kind/DocumentType.h"
#include "trade/side/SideDescription.h"

namespace lumora::trade {

// The purchase or sales return order: its description as a document kind (declared names, footer,
// totals, red copy, the checks of a save and its postings) and what else a purchase return differs
// in from a sales return. The return-order service and window are written once over it.
struct ReturnOrderKind : documents::DocumentType {
    // The kind whose window is `className`, with the names declared for it.
    explicit ReturnOrderKind(const QString& className);

    const SideDescription* side = nullptr;

    QString sourceSelectClass; // the pick list of the orders a return is loaded from

    // The orders returns are made from.
    QString orderTable;     // JHOrder / XSOrder
    QString orderLineTable; // JHOrderDetail / XSOrderDetail
    int returnPostingKind = 0; // documents::kPurchaseReturn / kSalesReturn: whose ReturnQty moves

    // The documents an approval generates (their counters and the columns naming them are the
    // side's). Stock: the generated document sends the goods out (1) or takes them in (0) on approval;
    // only a purchase return moves the goods' cost.
    int approvalInOutFlag = 1;
    bool updatesCost = true;
    // The settlement account gains the refund (a supplier pays back) or gives it (paid to a client).
    bool accountGainsRefund = true;

    // Words of the memos and messages.
    QString orderWord;        // "进货订单" / "销售订单": the memo after loading
    QString returnWord;       // "进货退回单" / "销售退回单": the generation memos
    QString prepaidWord;      // "预付" / "预收": the settle word of settle type 2
    QString nothingToReturn;  // the loaded order has no received / delivered line
    QString stockedRefusal;   // un-approval of a return that stock documents have moved
    QString prepaidMissing;   // settle type 2 without an amount (its check runs before the settlement account's)

    // Lines appended after a load (20 blank lines on the sales side).
    int blankLinesAfterLoad = 0;
    // Lines carry their cost (CKAmount = Quantity × the goods' cost).
    bool linesCarryCost = false;

    // The settle word of a settle type (1 "清货", 2 the prepaid word, 3 "货款结清"); empty for 0.
    QString settleWord(int settleType) const;
    // A goods line given as columns by name, completed as the window completes an entered one:
    // priced (PricedLine), nothing received or delivered yet, and where lines carry their cost,
    // CKAmount = Quantity × CKPrice (the goods' suggested cost, which the caller gives).
    QVariantMap completeLine(QVariantMap line) const;
};

const ReturnOrderKind& PurchaseReturnKind();
const ReturnOrderKind& SalesReturnKind();

} // namespace lumora::trade
