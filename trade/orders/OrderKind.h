#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include "documents/kind/DocumentType.h"
#include "trade/side/SideDescription.h"

namespace lumora::trade {

// Settle types of an order (SettleTypeFlag): what its approval generates.
inline constexpr int kSettleNone = 0;
inline constexpr int kSettleStock = 1;         // "清货": the receipt or delivery
inline constexpr int kSettlePrepay = 2;        // "预付" / "预收": the advance payment or receipt
inline constexpr int kSettleStockAndPay = 3;   // "货款结清": the receipt or delivery and its full payment

// The header's settle type; kSettleNone where it has none.
int SettleTypeOf(const data::DataSet& header);

// The purchase or sales order: its description as a document kind (declared names, footer, totals,
// red copy, the checks of a save and its postings) and what else tells the two sides apart. The
// order windows and services read everything from here.
struct OrderKind : documents::DocumentType {
    // The kind whose window is `className`, with the names declared for it.
    explicit OrderKind(const QString& className);

    const SideDescription* side = nullptr;

    // Memos of the generated documents: memoWord + "《" + number + "》的<" + settle word + ">方式生成".
    QString memoWord;    // "由进货订单" / "由销售订单"
    QString redMemoWord; // "由冲红进货订单" / "由冲红销售订单"
    // The red prepayment's memo word: the sales order keeps its plain word there.
    QString redPrepayMemoWord;

    QString stockedRefusal;  // "该单已入库，不能反审核！" / "该单已出库，不能反审核！"
    QString rePayMissing;    // the validation of a settle type that pays without settlement account

    // Captions of the header.
    QString partnerCaption;  // "供应商" / "客  户"
    QString storeCaption;    // "仓库" / "订货仓库"
    QString deliveryCaption; // "收货日期" / "发货日期"
    QString preAmountCaption; // "预付金额" / "预收金额"
    QString rePayCaption;    // "结算账户" / "结算帐户"
    QString stockBoxCaption = QStringLiteral("清货");
    QString payAndStockBoxCaption = QStringLiteral("货款结清");

    bool purchase() const { return side->purchase(); }
    bool sales() const { return side->sales(); }
    // "清货", "预付" / "预收" or "货款结清"; empty for no settle type.
    QString settleWord(int settleType) const;
    // A goods line given as columns by name, completed as the window completes an entered one:
    // priced (PricedLine), nothing received, delivered or returned yet. A sales line's cost is the
    // save's (costFromGoods) unless the line gives CKPrice.
    QVariantMap completeLine(QVariantMap line) const;
};

const OrderKind& PurchaseOrderKind();
const OrderKind& SalesOrderKind();

// The checks of a save of an order or a return order after its date, in their order: the partner,
// the warehouse where goods move ("清货或货款结清时请选择仓库"), the lines (counting under the kind's
// predicate), `beforeAccount` where given, and the settlement account where money moves, refused
// with `accountMissing`. The controls focused are those of the trade windows.
QList<documents::DocumentCheck> SettleChecks(const documents::DocumentType& kind, const SideDescription& side, const QString& accountMissing,
                                             const documents::DocumentCheck& beforeAccount = {});

// The links through which an order generates documents of the side: a receipt or delivery is
// generated through stockLinkColumn, a payment or customer receipt through payLinkColumn. The
// windows of those documents name them in their DocumentKind::generatedBy, so that a generated
// document refuses its own un-approval and red reversal.
documents::GeneratorLink OrderStockGenerator(const SideDescription& side);
documents::GeneratorLink OrderPaymentGenerator(const SideDescription& side);

} // namespace lumora::trade
