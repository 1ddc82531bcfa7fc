#pragma once

#include "stock/common/TfrmProductDocument.h"

namespace lumora::stock::production {

// The master production plan (主生产计划单): its header alone, the product chosen among the goods
// with a bill, the planned quantity and finish date, the sales order it was made for and its stop
// tick; no lines, no red reversal.
class TfrmSCMPlan : public TfrmProductDocument {
    Q_OBJECT
public:
    explicit TfrmSCMPlan(const forms::FormContext& context, QWidget* parent = nullptr);
};

} // namespace lumora::stock::production
