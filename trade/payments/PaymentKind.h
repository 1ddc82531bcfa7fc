#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "documents/postings/step/DocumentStep.h"
#include "documents/state/DocumentNames.h"
#include "trade/side/TradeSide.h"

namespace lumora::trade {

// The facts of the settlement documents beside their trade side and their declared names (window,
// tables, statements, counter, pick list): a supplier payment pays a supplier, a customer receipt
// takes money from a customer. One implementation serves both; what differs is here.
struct PaymentKind : documents::DocumentNames {
    // The kind whose window is `className`, with the names declared for it.
    explicit PaymentKind(const QString& className);

    const TradeSide* side = nullptr;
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
    // -1: the settlement account pays the money out (supplier side); +1: it receives it.
    int accountSign = -1;
    // The lines' CollateType is shown translated.
    bool translateLineCollateType = false;
    // The documents whose approval generates payments of this kind, with their link column.
    QList<documents::GeneratorLink> generators;
};

const PaymentKind& SupplierPayment();
const PaymentKind& CustomerReceipt();

// What each pay type (1-5) moves; the amount is A (the header's Amount) unless stated.
struct PayTypeRule {
    bool settlesLines = false;  // the lines add to the settled documents; lines are kept
    int balanceSign = 0;        // NeedPay / NeedRecive: -1 lowered by A, +1 raised
    int advanceSign = 0;        // AdvanceAmount
    bool movesAccount = false;  // the settlement account moves by A (times the kind's sign)
    bool accountLessAdjust = false; // ... by A - TAdjustAmount (written-off money never moves)
    bool keepsAccount = true;   // a settlement account is stored (and required)
};
// The rule of a pay type; null outside 1-5.
const PayTypeRule* PayTypeRuleOf(int payType);

// The kind as the document step runs it: red copies negate Amount and TAdjustAmount and the lines'
// NowCollated, Adjust and Amount, keeping only lines that name a document; a payment that another
// document generated is taken back by that document only.
documents::DocumentKind PaymentDocumentKind(const PaymentKind& kind);

} // namespace lumora::trade
