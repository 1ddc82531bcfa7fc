#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "documents/kind/DocumentType.h"
#include "trade/side/SideDescription.h"

namespace lumora::trade {

// The settlement documents: a supplier payment pays a supplier, a customer receipt takes money from
// a customer. The kind (declared names, footer, totals, checks, red copy, the documents that
// generate payments, postings) with the facts of its side beside the side's own (SideDescription: whether
// the settlement account pays out or receives among them). One implementation serves both; what
// differs is here.
struct PaymentKind : documents::DocumentType {
    // The kind whose window is `className`, with the names declared for it.
    PaymentKind(const QString& className, const SideDescription& side);

    const SideDescription* side = nullptr;
    QStringList payTypeItems; // pay types 1-5 in combo order
    QString pickCaption;  // "选 单" / "选  单"
    QString autoCaption;  // "自动付款" / "自动收款"
    QString typeWord;     // "付款类型" / "收款类型"
    QString amountWord;   // "付款金额" / "收款金额"
    QString mismatchText; // the header amount differs from the lines' total
    QString notPayablesText; // picking for a kind without lines
    // Picking while the document is not edited says "单据不在编辑状态" (supplier side) or does
    // nothing (customer side); the pay types (combo indexes) whose picking does nothing silently.
    bool pickSilentWhileBrowsing = false;
    QList<int> pickSilentIndexes;
    // The outstanding-documents dialog: class name, caption and data number.
    QString dialogClass;
    QString dialogCaption;
    QString dialogDataNo;
};

const PaymentKind& SupplierPayment();
const PaymentKind& CustomerReceipt();

// What each pay type (1-5) moves; the amount is A (the header's Amount) unless stated.
struct PayTypeRule {
    bool settlesLines = false;  // the lines add to the settled documents; lines are kept
    int balanceSign = 0;        // NeedPay / NeedRecive: -1 lowered by A, +1 raised
    int advanceSign = 0;        // AdvanceAmount
    bool movesAccount = false;  // the settlement account moves by A (paid out or received, as the side says)
    bool accountLessAdjust = false; // ... by A - TAdjustAmount (written-off money never moves)
    bool keepsAccount = true;   // a settlement account is stored (and required)
};
// The rule of a pay type; null outside 1-5.
const PayTypeRule* PayTypeRuleOf(int payType);

} // namespace lumora::trade
