#pragma once

#include <QPointer>
#include <QString>

#include <functional>

#include "framework/forms/TfrmRootBases.h"
#include "masterdata/bases/ListDeclarations.h"
#include "platform/dataset/DataSet.h"

class QLineEdit;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace lumora::grid {
class DataGridView;
class DataSetModel;
} // namespace lumora::grid

namespace lumora::masterdata {

class EditDialogRegistry;
class TfrmRootSet;

// What a list window reaches beyond its form context: the edit dialogs by class name, and whether
// a window class of the main menu is built (report items of windows not built are disabled).
struct ListServices {
    const EditDialogRegistry* dialogs = nullptr;
    std::function<bool(const QString& windowClass)> windowBuilt;
};

// The base of the master-data lists: the rows of one table through the SELECT template of its data
// number, filtered by a category tree, a quick-query panel or the filter dialog, with add, edit,
// view and delete through the list's edit dialog, export, printing and the report drop-down.
//
// Every condition goes into the template's one "%s", joined with the list's fixed condition
// (strWhere) and, for the client list, the operator's client visibility (strClientRightFilter).
// Typed texts reach the condition through the condition builder only.
class TfrmRootBaseInfo : public forms::TfrmRootMDI {
    Q_OBJECT
public:
    TfrmRootBaseInfo(const forms::FormContext& context, const ListDeclaration& declaration, const ListServices& services,
                     QWidget* parent = nullptr);
    ~TfrmRootBaseInfo() override;

    const ListDeclaration& declaration() const { return m_declaration; }

    QString strWhere = QStringLiteral("1=1");
    QString strBTableKey;
    QString strBSQL;
    QString strTypeTableName;
    QString strBTypeNo;
    QString strBTypeCode;
    QString strBTypeName;
    QString strParentFieldName;
    QString strBTypeNoValue;
    QString strBTypeNameValue;
    // The list's edit dialog; null while its class is not registered.
    TfrmRootSet* frmSRootSet = nullptr;

    QToolBar* suitbHead;
    QAction* btBB;      // "快速查询": shows or hides the quick-query panel
    QAction* bbtAA;     // "报表": the report drop-down
    QWidget* Panel1;    // the category tree panel
    QTreeWidget* suitreeType = nullptr;
    QWidget* Panel3;
    QWidget* pnlQuik;
    QLineEdit* suiEdtCode = nullptr;
    QLineEdit* suiEdtName = nullptr;
    QAction* SpeedButton1; // "查询" of the quick-query panel
    grid::DataGridView* dbgBaseInfo;
    data::DataSet dtsBaseData;
    QMenu* suipopReport;
    QAction* N1;        // "保存列界面"
    QAction* NEdtColumn; // "修改模块列"

    void IniForm() override;
    bool CanPrint() override;

    // The condition the list was last opened with (inside the template's "%s").
    const QString& currentCondition() const { return m_condition; }
    // Opens the list with the condition joined to the fixed ones; false (after the message) when
    // it failed.
    bool OpenList(const QString& condition);
    // Reopens with the current condition, keeping the current row where it still is.
    void RefreshList();

    // The client list of the customer process window adds only in a category without sub-categories.
    virtual void bAddExecute();
    virtual void bEditExecute();
    void dbgBaseInfoDblClick();
    virtual void bDeleteOrderExecute();
    void bQueryExecute();
    virtual void bExcelExecute();
    void SpeedButton1Click();
    void btBBClick();
    void suitreeTypeClick(QTreeWidgetItem* item);
    void btSaveDeskClick();
    void NEdtColumnClick();
    // Appends a copy of the main-menu item to the menu: same caption and name, opening the same
    // window; disabled when that window is not built.
    void AddReportItem(QMenu* menu, const ReportItem& item);

protected:
    // Runs after every opening of the list (translations; descendants add their own).
    virtual void dtsBaseDataAfterOpen();
    // The conditions every opening of the list is joined with.
    QStringList fixedConditions() const;
    // Reopens at the row of the same position after rows went away, else at the last one.
    void reopenAtPosition(int position);
    void showDialog(int mode);

private:
    void buildTree();

    ListDeclaration m_declaration;
    ListServices m_services;
    grid::DataSetModel* m_model;
    QString m_condition;
};

} // namespace lumora::masterdata
