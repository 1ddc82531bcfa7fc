#pragma once

#include "masterdata/bases/RootSet.h"

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace lumora::masterdata {

// The dialog of the types of other receipts and issues: a name and the kind (receipt 0, issue 1).
// Its keys are numbered 1, 2, 3, ... whatever the organisation code; the types it adds are never
// system rows.
class TfrmInOutTypeEdit : public TfrmRootSet {
    Q_OBJECT
public:
    explicit TfrmInOutTypeEdit(const forms::FormContext& context, QWidget* owner = nullptr);

    QLineEdit* suidbName;
    QGroupBox* suidbInOutFlag;
    QRadioButton* rbIn;
    QRadioButton* rbOut;

    void IniForm() override;
    // Stores the row under the next number of the key counter; no change counter. The log line
    // names the module in brackets.
    void SaveData() override;

protected:
    bool CheckInput() override;
    void AfterAddData() override;

private:
    // The radio group shows the row's kind; a row without one shows the first item.
    void showFlag();

    QButtonGroup* m_flags;
};

} // namespace lumora::masterdata
