#pragma once

#include "framework/forms/TfrmRootBases.h"
#include "platform/dataset/DataSet.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace lumora::grid {
class DataGridView;
}

namespace lumora::stock::production::planning {

// "MRP运算": ticked plans are recorded as a run, their components' requirements with them.
class TfrmMRPCalculate : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    explicit TfrmMRPCalculate(const forms::FormContext& context, QWidget* parent = nullptr);

    QLineEdit* edtMrpOrder;
    QCheckBox* chkIsSafe;
    QCheckBox* chkIsLoss;
    grid::DataGridView* dbgMrpCalculate;
    QPushButton* spbtSelectAll;
    QPushButton* spbtClear;
    QPushButton* suiButton1;
    QPushButton* suiButton2;
    data::DataSet dtsMrpCalculate;

    void spbtSelectAllClick();
    void spbtClearClick();
    // "运  算": the run of the ticked plans in one transaction; the list is offered anew.
    void suiButton1Click();
    void suiButton2Click();

protected:
    void FormShow() override;

private:
    void openPlans();
};

} // namespace lumora::stock::production::planning
