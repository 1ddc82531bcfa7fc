#pragma once

#include <QString>
#include <QStringList>

#include "documents/state/DocumentNames.h"
#include "trade/side/TradeSide.h"

namespace lumora::trade {

// The facts of a purchase receipt or a sales delivery that its side decides, beside its declared
// names (window, tables, statements, counter, pick list) and the side's own partner, amount and
// progress columns (TradeSide). Everything else is one implementation.
struct CheckSide : documents::DocumentNames {
    // The kind whose window is `className`, with the names declared for it.
    explicit CheckSide(const QString& className);

    const TradeSide* trade = nullptr;

    // The type combo: item 0 is stock type 1 (receipt or delivery), item 1 type 2 (return).
    QStringList typeItems;
    QString typeWord;       // "入库类型" / "出库类型"
    QString accountMessage; // settle now without a settlement account

    // The sources an import offers: the order (type 1) and the return order (type 2).
    QString orderTable;
    QString orderLineTable;
    QString returnTable;
    QString returnLineTable;
    QString orderWord;  // memo word of an imported order
    QString returnWord; // memo word of an imported return order
    QString orderPickList;
    QString returnPickList;
    QString finishedMessage; // the approved source is finished
    QString stoppedMessage;  // the approved source is stopped

    // Settlement on approval: the generated payment's counter, the header's link to it and the
    // memo word naming this document.
    QString payCounter;  // JHPay / XSReceive
    QString payLink;     // JHPayOrderNO / XSReceiveOrderNO
    QString payMemoWord; // "进货入库单" / "销售出库单"
    // The generated payment's line carries the memo on both types (false: only on a return).
    bool payLineMemoAlways = true;

    int returnKind = 0;        // the return postings' kind: 1 purchase, 2 sales
    bool postsCost = false;    // the stock posting runs the cost step
    bool lastBuyPrice = false; // a receipt stores the goods' last purchase price
    bool belowCostCheck = false; // a delivery refuses prices below cost unless the account set allows it
    bool showsCredit = false;  // the window shows the client's receivable and credit

    bool purchase() const { return trade->purchase(); }
};

const CheckSide& ReceiptSide();  // purchase receipt
const CheckSide& DeliverySide(); // sales delivery

} // namespace lumora::trade
