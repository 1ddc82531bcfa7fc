#pragma once

#include <QString>

#include "documents/kind/LookupTag.h"
#include "documents/postings/ledger/LedgerSide.h"
#include "documents/state/DocumentTraits.h"

namespace lumora::trade {

// What tells the purchase side of the trade documents from the sales side. Every trade window and
// service is written once and reads the side's tables, columns, words and flags from here; each
// kind of document adds the facts of its own kind in a description of its own beside it.
struct SideDescription {
    documents::TradeSide side = documents::TradeSide::None;
    const documents::LedgerSide* ledger = nullptr; // the partner, stock and payment tables of the side

    QString partnerTable;      // JBSupplier / JBClient
    QString partnerColumn;     // SupplierNo / ClientNo
    QString partnerNameColumn; // SupplierName / ClientName: the header's display field
    QString partnerWord;       // "供应商" / "客户": the partner in messages
    QString partnerEdit;       // suidbSupplier / suidbClient: the header's edit of the partner
    documents::LookupTag partnerLookupTag = documents::LookupTag::None; // the header lookup of the partner

    QString amountColumn;      // BuyAmount / SaleAmount: a line's amount before tax
    QString progressColumn;    // InStoreQty / OutStoreQty: received or delivered so far
    int orderJXFlag = 0;       // 0 purchase order / 2 sales order: the order-progress procedure's kind
    int returnJXFlag = 0;      // 1 purchase return order / 3 sales return order

    // The documents an order's settlement generates and the header columns that link them.
    QString stockLinkColumn;   // CKJHCheckOrderNO / CKXSCheckOrderNO: the generated receipt or delivery
    QString payLinkColumn;     // JHPayOrderNO / XSReceiveOrderNO: the generated payment or receipt
    QString stockCounter;      // CKJHCheck / CKXSCheck: JBBill key of receipts or deliveries
    QString payCounter;        // JHPay / XSReceive: JBBill key of payments or receipts
    QString prepayWord;        // "预付" / "预收": settle type 2 in messages and memos
    int stockInOutFlag = 0;    // 0 goods come in (receipt) / 1 goods go out (delivery)
    bool stockUpdatesCost = false;    // a receipt moves the goods' cost, a delivery does not
    bool paymentRaisesAccount = false; // a customer receipt raises the settlement account, a payment lowers it
    bool updatesLastBuyPrice = false;  // a receipt records the goods' last purchase price

    bool purchase() const { return side == documents::TradeSide::Purchase; }
    bool sales() const { return side == documents::TradeSide::Sales; }
};

const SideDescription& PurchaseSide();
const SideDescription& SalesSide();

} // namespace lumora::trade
