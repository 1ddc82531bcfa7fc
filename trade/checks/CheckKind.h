#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "documents/kind/DocumentType.h"
#include "trade/side/SideDescription.h"

namespace lumora::trade {

// A purchase receipt or a sales delivery: the kind (declared names, footer, totals, checks, red
// copy, generators, postings) with the facts its side decides beside the side's own partner,
// amount, progress, payment and cost facts (SideDescription). Everything else is one implementation.
struct CheckKind : documents::DocumentType {
    // The kind whose window is `className`, with the names declared for it.
    CheckKind(const QString& className, const SideDescription& side);

    const SideDescription* side = nullptr;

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

    // Settlement on approval: the memo word naming this document in the generated payment.
    QString payMemoWord; // "进货入库单" / "销售出库单"
    // The generated payment's line carries the memo on both types (false: only on a return).
    bool payLineMemoAlways = true;

    int returnKind = 0;          // the return postings' kind: 1 purchase, 2 sales
    bool belowCostCheck = false; // a delivery refuses prices below cost unless the account set allows it
    bool showsCredit = false;    // the window shows the client's receivable and credit

    bool purchase() const { return side->purchase(); }
    // A goods line given as columns by name, completed as the window completes an entered one:
    // priced (PricedLine), its stock price CKPrice the line's price on the purchase side where the
    // line gives none (a delivery's is its goods' cost, which the caller gives), and CKAmount =
    // Quantity × CKPrice.
    QVariantMap completeLine(QVariantMap line) const;
};

const CheckKind& ReceiptKind();  // purchase receipt
const CheckKind& DeliveryKind(); // sales delivery

} // namespace lumora::trade
