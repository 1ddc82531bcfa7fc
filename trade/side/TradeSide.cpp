/*
 * Describes the purchase and the sales side as two constant TradeSide objects, each built on the
 * first call of its function and shared from then on. They carry the partner's table, columns and
 * word, the line columns and the order flags.
 */
#include "trade/side/TradeSide.h"

namespace lumora::trade {

const TradeSide& PurchaseSide()
{
    static const TradeSide side = [] {
        // Inside this namespace the bare name TradeSide is the description type; the value that
        // tells the sides apart is documents::TradeSide.
        TradeSide s;
        s.side = documents::TradeSide::Purchase;
        s.ledger = &documents::PurchaseLedger();
        s.partnerTable = QStringLiteral("JBSupplier");
        s.partnerColumn = QStringLiteral("SupplierNo");
        s.partnerNameColumn = QStringLiteral("SupplierName");
        s.partnerWord = QStringLiteral("供应商");
        // The lookup tag is a plain number here, 1 for suppliers and 2 for clients.
        s.partnerLookupTag = 1;
        s.amountColumn = QStringLiteral("BuyAmount");
        s.progressColumn = QStringLiteral("InStoreQty");
        s.orderJXFlag = 0;
        s.returnJXFlag = 1;
        return s;
    }();
    return side;
}

const TradeSide& SalesSide()
{
    static const TradeSide side = [] {
        TradeSide s;
        s.side = documents::TradeSide::Sales;
        s.ledger = &documents::SalesLedger();
        s.partnerTable = QStringLiteral("JBClient");
        s.partnerColumn = QStringLiteral("ClientNo");
        s.partnerNameColumn = QStringLiteral("ClientName");
        s.partnerWord = QStringLiteral("客户");
        s.partnerLookupTag = 2;
        s.amountColumn = QStringLiteral("SaleAmount");
        s.progressColumn = QStringLiteral("OutStoreQty");
        s.orderJXFlag = 2;
        s.returnJXFlag = 3;
        return s;
    }();
    return side;
}

} // namespace lumora::trade
