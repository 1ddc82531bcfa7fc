#pragma once

#include <QString>

#include "documents/state/PostingContext.h"
#include "documents/kind/DocumentType.h"

namespace lumora::stock {

// The transfer (CKMove): each line goes out of the issuing warehouse (OutStoreNo) into the
// receiving one (InStoreNo); costs are not touched.
const documents::DocumentType& CKMoveType();

// Posts every line into (inOutFlag 0) or out of (1) the warehouse named by the header column
// storeField, with the cost step first when updateCost is set. A decrease that would take the
// stock below zero, when the account set does not allow it, is refused with the transfer's
// sentence naming the goods and its stock. Joins the caller's transaction.
void PostStoreLines(const documents::PostingContext& context, const data::DataSet& header, const data::DataSet& lines,
                    int inOutFlag, const QString& storeField, bool updateCost);

} // namespace lumora::stock
