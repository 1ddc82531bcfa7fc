#pragma once

#include <QString>

namespace lumora::documents {

// The side of trade a goods window belongs to: it decides the default prices of a new line and
// the package prices of a unit change.
enum class TradeSide { None, Purchase, Sales };

// What the document bases and the postings switch on for one kind of document: declared with its
// names (DocumentNames::traits); nothing compares module names.
struct DocumentTraits {
    QString moduleNo; // the window's form name, which is also its module number
    TradeSide tradeSide = TradeSide::None;
    // A return order: the stock document its approval generates sends the goods back (stock type
    // 2) and is priced at the goods' cost.
    bool returnOrder = false;
    // The lines count stock: scans and imports feed RealQuantity, Quantity is the difference to
    // the book quantity, and a zero quantity is accepted.
    bool stockCount = false;
    // A new goods line takes the goods' sales reference price as its price (stock transfer).
    bool transferPrices = false;
    // The cost posted with the stock comes from the lines' CKPrice instead of their Price
    // (opening stock).
    bool openingStock = false;
    // The expense lookup of the lines offers income items.
    bool incomeItems = false;
    // A price above the goods' highest purchase price is pointed out (purchase order).
    bool checksMaxBuyPrice = false;
    // The cost price and cost amount (CKPrice, CKAmount) of its window, lines and pick list are
    // shown only to operators holding the cost-price right.
    bool costMasked = false;

    bool purchase() const { return tradeSide == TradeSide::Purchase; }
    bool sales() const { return tradeSide == TradeSide::Sales; }
};

} // namespace lumora::documents
