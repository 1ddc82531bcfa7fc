#pragma once

#include "framework/forms/TfrmRootBases.h"
#include "platform/dataset/DataSet.h"

class QProgressBar;
class QPushButton;

namespace lumora::grid {
class DataGridView;
class DataSetModel;
} // namespace lumora::grid

namespace lumora::retail {

// The day-end dialog: the settlement and the check of the pending tickets (RetailDayEnd).
class TfrmQTDaySale_Total : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    explicit TfrmQTDaySale_Total(const forms::FormContext& context, QWidget* parent = nullptr);

    QPushButton* suiButton1; // settle
    QPushButton* suiButton2; // check
    QProgressBar* pgbBackup;

    void suiButton1Click();
    void suiButton2Click();
};

// The goods the pending tickets would take below zero, with their export.
class TfrmQTSaleCheck : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    explicit TfrmQTSaleCheck(const forms::FormContext& context, QWidget* parent = nullptr);

    data::DataSet dtsQTSaleCheck;
    grid::DataGridView* DBGridEh1;
    QPushButton* suiButton1; // export
    QPushButton* suiButton2; // close

    void suiButton1Click();

protected:
    void IniForm() override;

private:
    grid::DataSetModel* m_model;
};

} // namespace lumora::retail
