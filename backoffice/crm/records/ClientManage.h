#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "masterdata/bases/RootBaseInfo.h"

class QTabWidget;

namespace lumora::crm {

struct ClientDetailPage;
class TfrmRootClientSet;

// The record dialog of a tab's dialog class, owned by `owner`; null for a class without one.
TfrmRootClientSet* CreateClientRecordDialog(const QString& className, const forms::FormContext& context, QWidget* owner);

// The customer-relations workbench: the clients the operator may see, filtered by the category
// tree, and below them eight tabs with the current client's follow-up records. The records are
// added, edited, shown and deleted through the tab's pop-up menu; the client list's pop-up opens
// the share and move windows (by class name: an item whose window is not there does nothing).
class TfrmClientManage : public masterdata::TfrmRootBaseInfo {
    Q_OBJECT
public:
    TfrmClientManage(const forms::FormContext& context, const masterdata::ListServices& services, QWidget* parent = nullptr);
    ~TfrmClientManage() override;

    QTabWidget* suiPageControl1;
    QMenu* suipopClientDetail;
    QAction* NAdd;
    QAction* NEdit;
    QAction* NDelete;
    QAction* NOpen;
    QAction* NShareClient;
    QAction* NMoveClient;

    // The active tab's dataset, table, key and SELECT text, and its last edit dialog.
    data::DataSet* dtsDetail = nullptr;
    QString strDetailTable;
    QString strDetailKey;
    QString strDetailSQL;
    QPointer<TfrmRootClientSet> frmRootClientSet;

    data::DataSet& detailDataSet(int page) const;
    grid::DataGridView* detailGrid(int page) const;
    // The client the tabs show; empty while the list is empty.
    QString currentClientNo() const;

    void IniForm() override;
    void bAddExecute() override;
    void suiPageControl1TabActive(int page);
    void NAddClick();
    void NEditClick();
    void NDeleteClick();
    void NOpenClick();
    void NShareClientClick();
    void NMoveClientClick();
    // WM_BASEINFO_REFRESH: a record dialog saved; the active tab reads its rows again.
    void BaseInfoRefresh();

private:
    void LoadClientDetailSql();
    void OpenClientDetail(int page);
    // The current client changed (scroll or reopen of the list).
    void dtsBaseDataAfterScroll();
    TfrmRootClientSet* PrepareDetailEditor(int page, int mode);
    void showRecord(int mode);
    void openClientWindow(const QString& className);
    const ClientDetailPage& activePage() const;

    std::vector<std::unique_ptr<data::DataSet>> m_detailSets;
    QList<grid::DataGridView*> m_detailGrids;
    QStringList m_detailSql;
    QString m_shownClient;
    int m_shownPage = -1;
};

} // namespace lumora::crm
