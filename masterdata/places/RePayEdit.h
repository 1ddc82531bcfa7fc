#pragma once

#include "masterdata/bases/RootSet.h"

class QComboBox;
class QLineEdit;

namespace lumora::masterdata {

// The settlement-account dialog: code, name, bank account, accounting subject and opening
// balance. The subject is one of those directly below "货币资金". The current balance follows the
// opening balance: a new account starts at it, and a changed opening balance moves the stored
// current balance by the change, so postings made meanwhile stay.
class TfrmRePayEdit : public TfrmRootSet {
    Q_OBJECT
public:
    explicit TfrmRePayEdit(const forms::FormContext& context, QWidget* owner = nullptr);

    QLineEdit* suidbAccSubjectCode;
    QLineEdit* suidbAccSubjectName;
    QLineEdit* suidbBankNo;
    QComboBox* suidbTypeNo;
    QLineEdit* suidbBeginAmount;
    // The subjects the drop-down offers.
    data::DataSet dtsListAccount;

    void IniForm() override;
    void SaveData() override;

protected:
    bool CheckInput() override;

private:
    void dtsListAccountAfterOpen();
};

} // namespace lumora::masterdata
