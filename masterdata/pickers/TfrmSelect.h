#pragma once

#include <QPointer>
#include <QString>

#include "framework/forms/TfrmRootBases.h"
#include "framework/windows/Pickers.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QWidget;

namespace lumora::masterdata {

struct CategoryTable;
class TfrmRootSet;

// What one picker of master rows is: its statement, the table and columns it returns, the module
// whose rights govern adding and editing from it, its category tree and its edit dialog.
struct SelectDeclaration {
    QString className;     // "TfrmSelectClient"
    QString caption;       // the window caption
    QString dataNo;        // the data number of its statement (one "%s" for the condition)
    QString table;         // the table its edit dialog writes
    QString keyField;
    QString codeField;
    QString nameField;
    QString rightModuleNo; // empty: adding and editing do nothing
    const CategoryTable* tree = nullptr; // none: the tree panel is hidden
    QString treeRootCaption;             // the caption of the tree's root node
    bool treeByAutoCode = false;         // one pass in AutoCode order instead of the recursive fill
    QString dialogClass;                 // the edit dialog's class in the edit-dialog registry
    bool editHidden = false;
    // Clients the operator may not see (the session's visibility condition) are never offered.
    bool clientVisibility = false;
    QString accountNameFields; // shown through the settlement-account names
    QString subjectNameFields; // shown through the accounting-subject names
};

// The picker of one master entity: the operator searches by code or name, narrows the rows by
// the category tree and chooses one; the caller reads blnSelect and the return values. The
// caller may preset the search texts and an extra condition (a WHERE fragment of the condition
// builder) before showing it.
class TfrmSelect : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    TfrmSelect(const forms::FormContext& context, SelectDeclaration declaration, QWidget* parent = nullptr);

    const SelectDeclaration& declaration() const { return m_declaration; }

    // The statement of the data number; its "%s" takes every condition.
    QString strSelectSQL;
    QString strTableKey;
    QString strCodeFieldName;
    QString strNameFieldName;
    QString strCodeFieldValue;
    QString strNameFieldValue;
    QString strWhereSelect;
    QString strRightModuleNo;
    bool blnSelect = false;
    QString returnKeyValue;
    QString returnCodeValue;
    QString returnNameValue;

    QWidget* Panel4;
    QLabel* Label1;
    QLineEdit* suiCodeWhere;
    QComboBox* suicmbSelectType;
    QPushButton* siobtQuery;
    QWidget* Panel3;
    QTreeWidget* suiTreeSelect;
    QSplitter* Splitter1;
    grid::DataGridView* dbgSelect;
    QWidget* Panel1;
    QPushButton* suibtSelect;
    QPushButton* suibtEdit;
    QPushButton* suibtAdd;
    QPushButton* suibtQuit;
    QAction* N2; // "保存界面"
    QAction* N3; // "修改模块列"
    data::DataSet dtsSelect;
    // The edit dialog, made at its first use with the picker as owner.
    QPointer<TfrmRootSet> frmSRootSet;

    // The statement with the extra condition, the visibility condition and `condition` (empty
    // for none) in its "%s".
    QString SelectText(const QString& condition = {}) const;
    void siobtQueryClick();
    void suiTreeSelectClick();
    void dbgSelectDblClick();
    virtual void suibtSelectClick();
    virtual void dbgSelectKeyDown();
    void bAddExecute();
    void bEditExecute();
    void N2Click();
    void N3Click();

    // The chosen row as a picked value; none unless a row was chosen.
    std::optional<windows::PickedValue> picked() const;

    void CheckFormRights() override;

protected:
    void IniForm() override;
    void FormShow() override;
    bool FormKeyDown(QWidget* focused, QKeyEvent* key) override;
    // The rows again with the statement and condition of the last open.
    void RefreshDataSet();
    // Runs after the tree is filled (descendants select a node).
    virtual void AfterTreeFilled() {}
    // Runs after every open of the list (descendants translate shown values).
    virtual void dtsSelectAfterOpen() {}
    // Whether an edit dialog can be opened for this picker's rows, and opening it modally in mode
    // 1 (add) or 2 (edit the row of the key).
    virtual bool HasEditDialog() const;
    virtual void RunEditDialog(int intEdit, const QString& keyValue);
    void OpenSelect(const QString& condition);
    // Takes the current row's key, code and name as the choice; false on an empty list.
    bool ChooseCurrentRow();
    void ApplyTreeNode(QTreeWidgetItem* item);
    void updateEditButtons();

private:
    void openRows(const QString& sql);

    SelectDeclaration m_declaration;
    grid::DataSetModel* m_model;
    QString m_lastCondition;
};

} // namespace lumora::masterdata
