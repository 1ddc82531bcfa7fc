/*
 * Declares the windows that work on the account set as a whole: dialogs that back it up, restore
 * it and reset it, and a window that queries and clears the operation log. Each dialog takes an
 * AdminContext beside the form context and keeps its own copy, while the log window needs the form
 * context alone. The click handlers are public like the widgets, so outside code can fill in a
 * field and call the handler without a real click.
 */
#pragma once

#include <QString>

#include "backoffice/admin/AccountAdmin.h"
#include "backoffice/admin/AdminContext.h"
#include "framework/forms/TfrmRootBases.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace lumora::admin {

// Backup of the account set into a file.
class TfrmBackUp : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    TfrmBackUp(const forms::FormContext& context, const AdminContext& admin, QWidget* parent = nullptr);

    // The widget pointers have no initialisers here, so the constructor must set them before
    // anything reads them.
    QLabel* lblAccount;
    QLineEdit* dbeBackUpDir;
    QPushButton* btnBrowse;
    QPushButton* btnStart;
    QPushButton* btnCancel;
    QProgressBar* pgbBackup;

    void btnBrowseClick();
    void btnStartClick();

private:
    // The struct is copied, but its pointers still lead to the caller's account options,
    // connection and dialogs, which must therefore stay alive as long as this window uses them.
    AdminContext m_admin;
};

// Restore of the account set from a backup file; the program ends after it.
class TfrmDataBaseRestore : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    TfrmDataBaseRestore(const forms::FormContext& context, const AdminContext& admin, QWidget* parent = nullptr);

    QLabel* lblAccount;
    QLineEdit* dbeRestoreDir;
    QPushButton* btnBrowse;
    QPushButton* btnStart;
    QPushButton* btnCancel;
    QProgressBar* pgbBackup;

    void btnBrowseClick();
    void btnStartClick();

private:
    AdminContext m_admin;
};

// The reset that empties the account set.
class TfrmSysTemReset : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    TfrmSysTemReset(const forms::FormContext& context, const AdminContext& admin, QWidget* parent = nullptr);

    QCheckBox* chkKeepBase;
    QCheckBox* chkKeepFirst;
    QCheckBox* chkKeepUser;
    QPushButton* btnStart;
    QPushButton* btnCancel;
    QProgressBar* pgbReset;

    void chkKeepClick();
    void btnStartClick();

private:
    AdminContext m_admin;
};

// The operation log: filter, sort and clear.
class TfrmSystemLog : public forms::TfrmRootSui {
    Q_OBJECT
public:
    explicit TfrmSystemLog(const forms::FormContext& context, QWidget* parent = nullptr);

    QLineEdit* edtBeginDate; // "yyyy-MM-dd"
    QLineEdit* edtEndDate;
    QLineEdit* edtComputer;
    QLineEdit* edtContent;
    QLineEdit* edtUserCode;
    QPushButton* btnPickUser;
    QLineEdit* edtUserName;
    QPushButton* btnQuery;
    QPushButton* btnClear;
    grid::DataGridView* dbgLog;
    data::DataSet dtsLog;

    void btnPickUserClick();
    void btnQueryClick();
    void btnClearClick();

protected:
    void IniForm() override;

private:
    void openLog(const QString& where, const QVariantList& values);

    grid::DataSetModel* m_model;
    QString m_where;
    QVariantList m_values;
};

} // namespace lumora::admin
