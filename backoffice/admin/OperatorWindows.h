#pragma once

#include <QString>

#include "backoffice/admin/Operators.h"
#include "framework/forms/TfrmRootBases.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace lumora::admin {

class TfrmUserEdit;

// The operator list: add, edit, delete and the rights of the current operator.
class TfrmUserInfo : public forms::TfrmRootMDI {
    Q_OBJECT
public:
    explicit TfrmUserInfo(const forms::FormContext& context, QWidget* parent = nullptr);

    data::DataSet dtsBaseData;
    grid::DataGridView* dbgBaseData;
    QAction* bbtAA;
    TfrmUserEdit* frmEdit;

    // The list again, on the operator of that key (or the last row when it is gone).
    void OpenData(const QString& userNo = {});
    void bAddExecute();
    void bEditExecute();
    void bDeleteOrderExecute();
    void bbtAAExecute();

protected:
    void IniForm() override;

private:
    void dtsBaseDataAfterOpen();

    grid::DataSetModel* m_model;
};

// The edit dialog of one operator.
class TfrmUserEdit : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    explicit TfrmUserEdit(const forms::FormContext& context, QWidget* parent = nullptr);

    QLineEdit* suidbCode;
    QLineEdit* suidbName;
    QLineEdit* suidbPassword;
    QLineEdit* suidbPswConfir;
    QCheckBox* suidbchkStop;
    QCheckBox* chkContinue; // "保留当前数据继续录入"
    QPushButton* suibtSave;
    QPushButton* suibtCancel;

    // A new operator; with `copyCurrent` the fields keep the values of the one just saved.
    void AddData(bool copyCurrent = false);
    void EditData(const OperatorRecord& record);
    OperatorRecord record() const;
    void suibtSaveClick();

Q_SIGNALS:
    // The operator was stored (the list reopens on it).
    void saved(const QString& userNo);

private:
    QString m_userNo;
};

// The rights of one operator per module group, module and right type.
class TfrmUserRightEdit : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    TfrmUserRightEdit(const forms::FormContext& context, QWidget* parent = nullptr);

    QString strOPN0;   // the edited operator's UserNo
    QString strOPCode; // his UserCode
    QString strOPName; // his UserName

    QTreeWidget* suiTreeView;
    data::DataSet dtsModule;
    data::DataSet dtsRight;
    grid::DataGridView* dbgModule;
    grid::DataGridView* dbgRight;
    QLabel* lblUser;
    QLabel* lblStatus;
    QLineEdit* edtModuleName;
    QPushButton* suiButton1;
    QPushButton* spbtView;
    QPushButton* spbtAll;
    QPushButton* spbtClear;
    QPushButton* spbtSave;
    QPushButton* spbtQuit;
    QTimer* tmrDelay100ms;

    int viewFlag() const { return intViewFlag; }
    bool changed() const { return blnChange; }

    // Selects the group node (its AutoCode) and loads it.
    bool selectGroup(const QString& autoCode);
    void suiTreeViewClick();
    void tmrDelay100msTimer();
    void spbtViewClick();
    void spbtAllClick();
    void spbtClearClick();
    void spbtSaveClick();
    void spbtQuitClick();
    void suiButton1Click();
    // A click in the tick column of either grid at that row.
    void moduleTickClick(int row);
    void rightTickClick(int row);

protected:
    void IniForm() override;

private:
    void askToSaveAndClear();
    void setGrantMode(bool grant);
    bool editedIsAdministrator();

    grid::DataSetModel* m_moduleModel;
    grid::DataSetModel* m_rightModel;
    int intViewFlag = 1;
    bool blnChange = false;
    bool m_scrollAttached = true;
};

// The logged-in operator changes his own password.
class TfrmChangePasswoed : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    explicit TfrmChangePasswoed(const forms::FormContext& context, QWidget* parent = nullptr);

    QLabel* lblUser;
    QLineEdit* edtOldPassword;
    QLineEdit* edtNewPassword;
    QLineEdit* edtConfirm;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void btnOkClick();
};

} // namespace lumora::admin
