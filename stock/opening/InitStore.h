#pragma once

#include "documents/kind/DocumentType.h"

namespace lumora::db {
class Connection;
}

namespace lumora::stock {

// The opening stock (CKInitStore): each line brings its Quantity into the header's warehouse at
// its CKPrice, which also enters the goods' cost. Un-approval and red reversal take both back.
const documents::DocumentType& InitStoreType();

// After a reset that keeps the opening information: every approved opening-stock line, summed per
// goods, warehouse and price, is posted again (cost step, then stock, no negative check).
// Joins the caller's transaction.
void RepostOpeningStock(db::Connection& connection, int storageCountType);

} // namespace lumora::stock
