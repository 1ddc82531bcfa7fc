#pragma once

#include "framework/forms/TfrmRootBases.h"
#include "platform/dataset/DataSet.h"

class QLineEdit;
class QPushButton;

namespace lumora::grid {
class DataGridView;
}

namespace lumora::stock::production::planning {

// "销售订单转生产主计划单": the sales-order lines still to plan; the ticked ones become plans.
class TfrmAutoCreatePlan : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    explicit TfrmAutoCreatePlan(const forms::FormContext& context, QWidget* parent = nullptr);

    QLineEdit* bgtBeginDate;
    QLineEdit* dbtEndDate;
    QLineEdit* suiEdtOrder;
    QLineEdit* suiEdtGoodsCode;
    grid::DataGridView* dbgAutoPlan;
    QPushButton* suiButton1;
    QPushButton* suiButton2;
    QPushButton* suiButton3;
    data::DataSet dtsAutoPlan;

    // "查询": the lines delivered within the two dates.
    void suiButton1Click();
    // "转成主生产计划单": a plan per ticked line, each in its own transaction; failures reported.
    void suiButton2Click();
    void suiButton3Click();

protected:
    void FormShow() override;
};

} // namespace lumora::stock::production::planning
