/*
 * Holds the two fixed descriptions, purchase and sales, from which side-neutral trade code takes
 * its table names, columns, words and flags. Each is built on the first call of its function and
 * then shared, read-only, until the program ends, so callers may keep the reference. Both
 * functions fill the same fields.
 */
#include "trade/side/SideDescription.h"

namespace lumora::trade {

const SideDescription& PurchaseSide()
{
    // The lambda runs once, even when several threads make the first call together. A field added
    // to SideDescription needs a value here and in SalesSide, or it silently keeps its default.
    static const SideDescription side = [] {
        SideDescription s;
        s.side = documents::TradeSide::Purchase;
        // Only the address is kept, so the ledger must live as long as this description.
        s.ledger = &documents::PurchaseLedger();
        s.partnerTable = QStringLiteral("JBSupplier");
        s.partnerColumn = QStringLiteral("SupplierNo");
        s.partnerNameColumn = QStringLiteral("SupplierName");
        s.partnerWord = QStringLiteral("供应商");
        s.partnerEdit = QStringLiteral("suidbSupplier");
        s.partnerLookupTag = documents::LookupTag::Supplier;
        // PricedLine writes the amount before tax under this name.
        s.amountColumn = QStringLiteral("BuyAmount");
        s.progressColumn = QStringLiteral("InStoreQty");
        s.orderJXFlag = 0;
        s.returnJXFlag = 1;
        s.stockLinkColumn = QStringLiteral("CKJHCheckOrderNO");
        s.payLinkColumn = QStringLiteral("JHPayOrderNO");
        s.stockCounter = QStringLiteral("CKJHCheck");
        s.payCounter = QStringLiteral("JHPay");
        s.prepayWord = QStringLiteral("预付");
        s.stockInOutFlag = 0;
        s.stockUpdatesCost = true;
        s.paymentRaisesAccount = false;
        s.updatesLastBuyPrice = true;
        return s;
    }();
    return side;
}

const SideDescription& SalesSide()
{
    static const SideDescription side = [] {
        SideDescription s;
        s.side = documents::TradeSide::Sales;
        s.ledger = &documents::SalesLedger();
        s.partnerTable = QStringLiteral("JBClient");
        s.partnerColumn = QStringLiteral("ClientNo");
        s.partnerNameColumn = QStringLiteral("ClientName");
        s.partnerWord = QStringLiteral("客户");
        s.partnerEdit = QStringLiteral("suidbClient");
        s.partnerLookupTag = documents::LookupTag::Client;
        s.amountColumn = QStringLiteral("SaleAmount");
        s.progressColumn = QStringLiteral("OutStoreQty");
        // The purchase side uses 0 and 1, so the four kinds of order stay distinct across both
        // sides.
        s.orderJXFlag = 2;
        s.returnJXFlag = 3;
        s.stockLinkColumn = QStringLiteral("CKXSCheckOrderNO");
        s.payLinkColumn = QStringLiteral("XSReceiveOrderNO");
        s.stockCounter = QStringLiteral("CKXSCheck");
        s.payCounter = QStringLiteral("XSReceive");
        s.prepayWord = QStringLiteral("预收");
        // This flag and the three below are the opposite of the purchase side's.
        s.stockInOutFlag = 1;
        s.stockUpdatesCost = false;
        s.paymentRaisesAccount = true;
        s.updatesLastBuyPrice = false;
        return s;
    }();
    return side;
}

} // namespace lumora::trade
