#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "framework/forms/TfrmRootBases.h"
#include "platform/dataset/DataSet.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace lumora::grid {
class FieldBinder;
}

namespace lumora::masterdata {

// The refresh a saved edit dialog sends its owner (a Qt signal in place of the window message).
constexpr int WM_BASEINFO_REFRESH = 2258;

// The next change counter (DownLogNo) of a table: one above the table's highest, taken through the
// counter of XTKeySerial in one atomic statement like the keys, so that two workstations saving
// into the same table never receive the same value. A count above 1 takes that many in a row and
// gives the first.
qint64 NextDownLogNo(db::Connection& connection, const QString& table, int count = 1);

// The message of a failed save: "保存失败，已存在相同编号" for a duplicate code or key, else
// "保存失败" (both translated), with the engine's reason as detail for the other failures.
struct SaveFailure {
    QString title;
    QString detail;
};
SaveFailure DescribeSaveFailure(const std::exception& error);

// The base of the master-data edit dialogs: adds, edits or shows one row of `strTableName` through
// the SELECT template of the window that opens it.
//
// The opener sets the fields below and shows the dialog modally; every showing opens the row
// again (IniForm). `strBaseSQL` is the opener's template still holding its one "%s": the dialog
// puts its own condition there (the key bound as a value, or "1=2" for a new row), so a template
// ending in ORDER BY stays whole.
//
// Saving (the save button, F5): a date typed that its edit refuses stops it (the dialog stays on
// the date, nothing stored); the required fields are checked in their order, then SaveData
// stores the row (new key, change counter, batch update), tells the owner (baseInfoRefresh) and
// writes the log line; with "continue" ticked the dialog starts a new row holding the saved
// values, else it closes.
class TfrmRootSet : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    explicit TfrmRootSet(const forms::FormContext& context, QWidget* owner = nullptr);
    ~TfrmRootSet() override;

    QString strTableName;
    QString strTableKey;
    QString strBaseSQL;
    QString strKeyValue;
    int intEdit = 1; // 1 add, 2 edit, 3 view
    QString strTypeNOValue;
    QString strTypeNameValue;

    QWidget* pnlBody;
    QWidget* pnlBottom;
    QPushButton* suibtSave;
    QPushButton* suibtCancel;
    QCheckBox* suichkContinue;
    data::DataSet dtsBaseInfo;
    grid::FieldBinder* dsBaseInfo;
    // Scratch rows: the saved row on its way into the next one (AddData).
    data::DataSet dts;

    // Opens the row for the mode and enables the controls for it.
    void IniForm() override;
    // Stores the edited row: change counter, key of a new row, post and batch update, the log
    // line; joins the caller's transaction. The owner is told (and strKeyValue set) once the
    // transaction has committed. Database errors propagate.
    virtual void SaveData();
    // The save button: checks, SaveData, the confirmation, then continue or close. A failed save
    // shows why, focuses the code control and leaves the row in edit.
    virtual void suibtSaveClick();
    void suibtCancelClick();
    // After a save with "continue": a new row carrying the values of the saved one. False without
    // an organisation code.
    bool AddData();
    // Data controls and check boxes follow the mode: disabled while showing a row.
    void ApplyEditMode();
    // True when the dialog may close: nothing pending, or the operator agreed to drop it.
    bool FormCloseQuery();

Q_SIGNALS:
    // WM_BASEINFO_REFRESH: a save posted and applied a row (both parameters 0).
    void baseInfoRefresh(int wParam, int lParam);

protected:
    // A labelled line edit of the body bound to a column of the row; data controls are what
    // ApplyEditMode switches.
    QLineEdit* addEdit(const QString& label, const char* objectName, const QString& fieldName);
    void addDataControl(QWidget* control);
    // A field that must not be empty at save, with its label, checked in the order added.
    void addRequired(QLineEdit* control, const QString& label);
    // The control focused after a failed save and for the next row of "continue".
    void setCodeControl(QWidget* control) { m_codeControl = control; }
    // The dialog's own checks and preparations before SaveData; false stops the save.
    virtual bool CheckInput();
    // Runs after AddData has started the next row.
    virtual void AfterAddData() {}
    // The dialog's own rows that belong to the saved row (lines, pictures), written inside the
    // save's transaction once the row is stored; an error rolls back the row with them.
    virtual void SaveDetails() {}

    bool FormKeyDown(QWidget* focused, QKeyEvent* key) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    struct Required {
        QPointer<QLineEdit> control;
        QString label;
    };
    QList<QPointer<QWidget>> m_dataControls;
    QList<Required> m_required;
    QPointer<QWidget> m_codeControl;
    bool m_shownBefore = false;
};

} // namespace lumora::masterdata
