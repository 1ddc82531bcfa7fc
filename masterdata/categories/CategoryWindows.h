#pragma once

#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

#include "framework/forms/TfrmRootBases.h"
#include "framework/windows/Pickers.h"
#include "masterdata/categories/CategoryTree.h"
#include "platform/dataset/DataSet.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace lumora::masterdata {

// The edit dialog of a category: code and name (and the memo of a table that has one) of a new
// category below a given parent, or of an existing one (its key, parent and path code stay).
class TfrmTypeEdit : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    TfrmTypeEdit(const forms::FormContext& context, const CategoryTable& table, QWidget* parent = nullptr);

    QLineEdit* suidbCode;
    QLineEdit* suidnName;
    // The memo, in tables that have one (accounting subjects); null otherwise.
    QPlainTextEdit* suidbMemo = nullptr;
    QPushButton* suibtSave;
    QPushButton* suibtQuit;
    // The category edited; empty for a new one.
    data::DataSet dtsDialog;

    QString strSql;         // opens dtsDialog; empty: every row of the table
    QVariantList sqlValues; // its bound values
    QString strTableName;
    QString strFieldCode;  // code column
    QString strFieldPID;   // parent column
    QString KeyNo;         // key column
    QString intPIDValue;   // parent key of a new category, as stored ("0" at the top)
    QString strPAutoValue; // the parent's AutoCode (empty at the top)
    // Results of the last save; strName is empty when nothing was saved.
    QString strName;
    QString strSavedKey;
    QString strSavedAutoCode;

    // Opens dtsDialog and shows its code and name (every show does it).
    void OpenDialog();
    void suibtSaveClick();
    void suibtQuitClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    CategoryTable tableOfFields() const;

    const CategoryTable& m_table;
};

// The category window: the tree of one category table with add, edit, delete and export. Opened
// from the main menu it keeps the categories; opened in pick mode, Enter or a double-click on a
// category returns it and closes the window.
class TfrmTypeBase : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    TfrmTypeBase(const forms::FormContext& context, const CategoryTable& table, bool pickMode, QWidget* parent = nullptr);

    QTreeWidget* suitreeBase;
    QPushButton* suibtAdd;
    QPushButton* suibtEdit;
    QPushButton* suibtDelete;
    QPushButton* suiButton1;
    QPushButton* suibtQuit;
    TfrmTypeEdit* frmTypeEdit;

    QString strTableName;
    QString strParaID; // parent column
    QString strSelfID; // key column
    QString strName;   // name column
    // Results of the last add.
    QString strCaption;
    QString strPAutoVaue;
    // Results of a pick; strReturnTypeNo is empty when nothing was picked.
    QString strReturnTypeNo;
    QString strReturnAutoCode;
    QString strReturnTypeName;
    // The last pick, kept for the department choosers.
    QString strPickedTypeNo;
    QString strPickedTypeName;

    bool pickMode() const { return m_pickMode; }
    const CategoryTable& categoryTable() const { return m_table; }
    // Runs the edit dialog; modal by default (tests drive it in place).
    std::function<void(TfrmTypeEdit&)> runEditDialog;

    void FillTree(QTreeWidgetItem* node, const QString& parentKey);
    QString GetAutoCode(const QString& table, const QString& keyField, const QString& key);
    // Pick mode, a category selected: keeps it as the result and closes.
    void ReturnSelection();
    // The picked category: key, name and AutoCode (as the code); none when nothing was picked.
    std::optional<windows::PickedValue> picked() const;

    void bAddExecute();
    void bEditExecute();
    void bDeleteOrderExecute();
    void bExportExecute();

protected:
    void CheckFormRights() override;
    void IniForm() override;
    void FormShow() override;
    bool FormKeyDown(QWidget* focused, QKeyEvent* key) override;

private:
    void reloadTree();

    const CategoryTable& m_table;
    const bool m_pickMode;
};

class TfrmGoodsType : public TfrmTypeBase {
    Q_OBJECT
public:
    TfrmGoodsType(const forms::FormContext& context, bool pickMode, QWidget* parent = nullptr);
};

class TfrmClientTpye : public TfrmTypeBase {
    Q_OBJECT
public:
    TfrmClientTpye(const forms::FormContext& context, bool pickMode, QWidget* parent = nullptr);
};

class TfrmSupplierType : public TfrmTypeBase {
    Q_OBJECT
public:
    TfrmSupplierType(const forms::FormContext& context, bool pickMode, QWidget* parent = nullptr);
};

// F2 shows or hides the main menu's development group.
class TfrmDepartMent : public TfrmTypeBase {
    Q_OBJECT
public:
    TfrmDepartMent(const forms::FormContext& context, bool pickMode, QWidget* parent = nullptr);

    std::function<void()> toggleDevelopmentMenu;

protected:
    bool FormKeyDown(QWidget* focused, QKeyEvent* key) override;
};

class TfrmExpenseType : public TfrmTypeBase {
    Q_OBJECT
public:
    TfrmExpenseType(const forms::FormContext& context, bool pickMode, QWidget* parent = nullptr);
};

// Subjects supplied with the account set cannot be changed or deleted.
class TfrmAccountObj : public TfrmTypeBase {
    Q_OBJECT
public:
    TfrmAccountObj(const forms::FormContext& context, bool pickMode, QWidget* parent = nullptr);
};

// A category window of the table by its window class ("TfrmGoodsType"); null for another class.
TfrmTypeBase* CreateCategoryWindow(const QString& className, const forms::FormContext& context, bool pickMode, QWidget* parent);

} // namespace lumora::masterdata
