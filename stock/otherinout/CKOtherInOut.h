#pragma once

#include "documents/kind/DocumentType.h"

namespace lumora::stock {

// The other receipt or issue (CKOtherInOut): each line goes into (InOutFlag 0) or out of (1) the
// header's warehouse for a reason of the stock in/out types (InOutTypeNo); costs are not touched.
const documents::DocumentType& CKOtherInOutType();

} // namespace lumora::stock
