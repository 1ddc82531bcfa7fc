#pragma once

#include "stock/common/StockDocumentType.h"

namespace lumora::stock {

// The other receipt or issue (CKOtherInOut): each line goes into (InOutFlag 0) or out of (1) the
// header's warehouse for a reason of the stock in/out types (InOutTypeNo); costs are not touched.
const StockDocumentType& CKOtherInOutType();

} // namespace lumora::stock
