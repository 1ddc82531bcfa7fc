#pragma once

#include <QString>

#include <functional>

#include "framework/forms/TfrmRootBases.h"
#include "platform/dataset/DataSet.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace lumora::grid {
class FieldBinder;
}

namespace lumora::masterdata {

// True once data carrying the organisation code exist (V_CheckUsedFlag has a row): the code may
// no longer change.
bool IsOrganCodeUsed(db::Connection& account);

// Stores the organisation code in the account set's catalogue row; throws when the row is not
// there or the catalogue refuses.
void UpdateAccountOrgCode(db::Connection& catalogue, int accountNo, const QString& code);

// The company dialog: the one JBOrgan row, with the organisation code that begins every key and
// document number. The code is four digits from 1000 to 1999 and stays read-only once data carry
// it. F2 shows or hides the main menu's development group.
//
// The company row lives in the account set, the code also in the catalogue (another database):
// the catalogue is written inside the account set's transaction, before its commit, so that a
// catalogue failure rolls the company row back, and it is written back when that commit fails.
// The session's organisation code changes only once both stand.
class TfrmOrgan : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    explicit TfrmOrgan(const forms::FormContext& context, QWidget* owner = nullptr);

    QLineEdit* suidbOrganNO;
    QLineEdit* suidbOrganCode;
    QLineEdit* suidbOrganName;
    QLineEdit* suidbTelephone;
    QLineEdit* suidbFax;
    QLineEdit* suidbLegMan;
    QLineEdit* suidbAddress;
    QLineEdit* suidbEmail;
    QLineEdit* suidbUrl;
    QPlainTextEdit* suidbMemo;
    QPushButton* suidbSave;
    QPushButton* suidbCancel;
    data::DataSet dtsOrgan;

    // The session around the dialog: the catalogue connection, the change of the session's
    // organisation code, the development group of the main menu.
    db::Connection* catalogue = nullptr;
    std::function<void(const QString& orgDptNo)> setOrgDptNo;
    std::function<void()> toggleDevelopmentMenu;

    void IniForm() override;
    // Checks, then stores the company row and the code; closes when both are stored.
    void suidbSaveClick();
    void suidbCancelClick();

protected:
    bool FormKeyDown(QWidget* focused, QKeyEvent* key) override;

private:
    // The code's checks in their order; false after the message, the code selected.
    bool CheckOrganCode(const QString& code);
    void SaveOrgan(const QString& code);

    grid::FieldBinder* m_binder;
};

} // namespace lumora::masterdata
