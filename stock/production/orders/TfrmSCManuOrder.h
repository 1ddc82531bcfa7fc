#pragma once

#include "stock/common/TfrmProductDocument.h"

namespace lumora::stock::production {

// The manufacture order (加工单): a department makes a quantity of one product between two dates;
// its lines are the product's materials for that quantity. "主生产计划" takes product, quantity
// left and finish date from an approved plan; "完工" marks the approved order complete.
class TfrmSCManuOrder : public TfrmProductDocument {
    Q_OBJECT
public:
    explicit TfrmSCManuOrder(const forms::FormContext& context, QWidget* parent = nullptr);

    // "完工": the stored order complete, refused as SetManuFinished refuses, after the operator
    // confirms. An order being entered or edited is refused ("该单未审核") and left as it is; a
    // refusal changes nothing shown.
    void btAAClick();
    // "主生产计划": only while the order is entered or edited ("单据不在编辑状态"); the plan chosen
    // among the approved, not stopped plans with a quantity left gives the product, the quantity
    // left, the end date and the plan's number, and the materials for that quantity.
    void btBBClick();
};

} // namespace lumora::stock::production
