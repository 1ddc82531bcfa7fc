#pragma once

#include <QString>

#include "framework/forms/TfrmRoot.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/metadata/SqlEditorModel.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/FieldBinder.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace lumora::metadata {

// The module SQL editor (administrators only): statements of the module metadata and their grid
// columns, with the column lines generated from a statement.
class TfrmSQLMade : public forms::TfrmRoot {
    Q_OBJECT
public:
    explicit TfrmSQLMade(const forms::FormContext& context, QWidget* parent = nullptr);

    SqlEditorModel model;

    QComboBox* cmbType;
    QLineEdit* suiEditKeyword;
    QPushButton* btnSearch;
    grid::DataGridView* masterGrid;
    QLineEdit* txtViewID;
    QLineEdit* txtName;
    QComboBox* DBComboBoxType;
    QCheckBox* suiDBCheckBox1;
    QPlainTextEdit* txtSql;
    grid::DataGridView* detailGrid;
    QPushButton* btnNew;
    QPushButton* btnDelete;
    QPushButton* btnDeleteRow;
    QPushButton* btnSave;
    QPushButton* suiButton5;

public Q_SLOTS:
    void btnSearchClick();
    void cmbTypeChange();
    void btnNewClick();
    void btnSaveClick();
    void btnDeleteClick();
    void btnDeleteRowClick();
    void suiButton5Click();
    void NInsertRowClick();
    void NMoveUpClick();
    void NMoveDownClick();
    // Leaving the statement memo after changing it offers to generate the column lines.
    void txtSqlExit();

    // Source/UserSetting.ini of the writable home. When the operator keeps one, the search text
    // comes from it at the start and goes back at the close; the program never creates it.
    static QString UserSettingFile();

protected:
    void IniForm() override;
    void FormClose() override;
    bool FormKeyDown(QWidget* focused, QKeyEvent* key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    grid::DataSetModel* m_masterModel;
    grid::DataSetModel* m_detailModel;
    grid::FieldBinder* m_binder;
    bool blnChange = false;
    bool m_opened = false;
};

} // namespace lumora::metadata
