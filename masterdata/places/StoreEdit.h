#pragma once

#include "masterdata/bases/RootSet.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace lumora::masterdata {

// The warehouse dialog: code (three digits, drawn when left empty), name, place, floor area,
// keeper, stop flag and memo. The keeper is any employee not stopped, chosen through the employee
// picker; the edit shows the keeper's name.
class TfrmStoreEdit : public TfrmRootSet {
    Q_OBJECT
public:
    explicit TfrmStoreEdit(const forms::FormContext& context, QWidget* owner = nullptr);

    QLineEdit* suidbStoreCode;
    QLineEdit* suidbStoreName;
    QLineEdit* suiEmployee;
    QPushButton* btEmpolyee;
    QCheckBox* suidbStopFlag;
    // Kept hidden: the planning run's flag is not set here.
    QCheckBox* suidbMrpFlag;

    void btEmpolyeeClick();
    void suibtSaveClick() override;

protected:
    bool CheckInput() override;
    bool FormKeyDown(QWidget* focused, QKeyEvent* key) override;
};

} // namespace lumora::masterdata
