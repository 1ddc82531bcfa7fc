#pragma once

#include <QDate>
#include <QString>

#include <functional>

#include "framework/forms/TfrmRootBases.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"
#include "platform/grid/FieldBinder.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lumora::admin {

// The number and date of a new database version.
class TfrmVesionInput : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    // `lastVersion`: the highest version so far, as stored (empty when there is none).
    TfrmVesionInput(const forms::FormContext& context, const QString& lastVersion, QWidget* parent = nullptr);

    QLineEdit* edtLastVersion;
    QLineEdit* edtVersion;
    QDateEdit* dteDate;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // Set by a confirmed input.
    bool blnSave = false;
    double fltVersion = 0;
    QDate dtDate;

    void btnOkClick();

private:
    QString m_lastVersion;
};

using VersionInputRunner = std::function<void(TfrmVesionInput& input)>;

// The upgrade-pack builder: the account set's database versions with their upgrade scripts, and
// the build of the release's data files (Upgrade.dat and the template set Vesk.dat) from the
// account set in use into a folder the operator chooses. Administrators only.
class TfrmCreateUpgrade : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    explicit TfrmCreateUpgrade(const forms::FormContext& context, QWidget* parent = nullptr);

    data::DataSet dtsUpgrade;
    grid::DataGridView* dbgUpgrade;
    QTabWidget* pgcScripts;
    QPlainTextEdit* mmoTableSQL;
    QPlainTextEdit* mmoProceViewSQL;
    QPlainTextEdit* mmoDescription;
    QPushButton* btnNew;
    QPushButton* btnEdit;
    QPushButton* btnDelete;
    QPushButton* btnSave;
    QPushButton* btnCreate;
    QPushButton* btnExit;
    QLabel* lblMsg;
    QProgressBar* pgbCreate;

    // Shows the version input modally (tests fill and confirm it instead).
    VersionInputRunner runVersionInput;

    void btnNewClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnSaveClick();
    void btnCreateClick();

protected:
    void IniForm() override;

private:
    void setEditing(bool editing);
    // Stores the pending version edits; false with the reason.
    bool saveVersions(QString* errorText);
    void setStatus(const QString& text, int progress = -1);

    grid::DataSetModel* m_model;
    grid::FieldBinder* m_binder;
};

} // namespace lumora::admin
