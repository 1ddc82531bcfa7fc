#pragma once

#include <QString>

#include "documents/state/PostingContext.h"
#include "documents/kind/DocumentType.h"

namespace lumora::stock {

// The stock loss (CKLose): each line goes out of the header's warehouse and onto its loss
// quantity (CKCurrStore.LoseQty).
const documents::DocumentType& CKLoseType();

// Adds every line's Quantity (add) or its negative to the LoseQty of the warehouse and goods, in
// one statement per line that creates the CKCurrStore row (StoreNo, GoodsNo, LoseQty) when it is
// missing. Lines without GoodsNo are passed over. Joins the caller's transaction.
void UpdateLoseQty(db::Connection& connection, const QString& storeNo, const data::DataSet& lines, bool add);

} // namespace lumora::stock
