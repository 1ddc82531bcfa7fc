#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "backoffice/crm/lookups/CustomerLookups.h"
#include "framework/forms/TfrmRootBases.h"
#include "masterdata/bases/RootSet.h"
#include "platform/dataset/DataSet.h"

class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace lumora::grid {
class DataGridView;
class DataSetModel;
} // namespace lumora::grid

namespace lumora::masterdata {
class EditDialogRegistry;
}

namespace lumora::crm {

// The edit dialog of a customer lookup, one class for all of them: the page's description gives its
// form name, caption, fields and messages. A save stays in the dialog on the saved row, so saving
// again changes that row; a refused save names a duplicate only when the database says it is one.
class TfrmLookupEdit : public masterdata::TfrmRootSet {
    Q_OBJECT
public:
    TfrmLookupEdit(const forms::FormContext& context, const LookupPage& page, QWidget* owner = nullptr);

    const LookupPage& page() const { return m_page; }

    QLineEdit* suidbCode = nullptr; // null for the dialogs of a name only
    QLineEdit* suidbName;
    QPlainTextEdit* suidbMemo;

    void suibtSaveClick() override;

protected:
    bool CheckInput() override;

private:
    const LookupPage& m_page;
};

// Registers the lookup dialogs by class name (the client-level dialog is the master data's).
void RegisterLookupDialogs(masterdata::EditDialogRegistry& dialogs);

// The customer lookup window: one page per table, chosen in the data-type combo; each page reads
// its rows once and again after its dialog saved.
class TfrmKHBaseData : public forms::TfrmRootMDI {
    Q_OBJECT
public:
    TfrmKHBaseData(const forms::FormContext& context, const masterdata::EditDialogRegistry& dialogs, QWidget* parent = nullptr);
    ~TfrmKHBaseData() override;

    QComboBox* suicmbDataType;
    QStackedWidget* pgcBaseData;
    QPushButton* suibtAdd;
    QPushButton* suibtEdit;
    QPushButton* suibtDelete;
    QPushButton* suibtQuit;
    QMenu* suipopBaseData;
    QAction* NAdd;
    QAction* NEdit;
    QAction* NDelete;
    QAction* NOpen;

    void IniForm() override;
    // Shows the page of the combo item and reads it unless it holds rows already.
    void suicmbDataTypeChange(int index);
    void NAddClick();
    void NEditClick();
    void NOpenClick();
    void NDeleteClick();
    // WM_BASEINFO_REFRESH: the active page reads its rows again.
    void BaseInfoRefresh();

    int activePage() const;
    data::DataSet& pageDataSet(int page);
    grid::DataGridView* pageGrid(int page);

private:
    struct Page;
    void OpenLookupTab(int page);
    // The page's dialog, owned by this window; null when its class is not registered.
    masterdata::TfrmRootSet* PrepareLookupEditor(int page);
    void showEditor(int mode);

    const masterdata::EditDialogRegistry& m_dialogs;
    QList<std::shared_ptr<Page>> m_pages;
};

} // namespace lumora::crm
