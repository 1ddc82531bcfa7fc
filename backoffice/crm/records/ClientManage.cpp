/*
 * Shows the client list with a set of tabs beneath it that hold the current client's records, and
 * lets the operator add, edit, open and delete those records. Grids, data sets, SQL texts and tabs
 * all follow the index of ClientDetailPages(). A change of client or tab ends in OpenClientDetail,
 * which points dtsDetail and the strDetail fields at the shown tab and queries it; the menu
 * actions work on these shared fields. IniForm must load the SQL texts before a tab can be read.
 * Saves in the record dialogs and announced changes come back through BaseInfoRefresh.
 */
#include "backoffice/crm/records/ClientManage.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "backoffice/crm/records/CustomerRecords.h"
#include "backoffice/crm/records/RecordDialogs.h"
#include "backoffice/crm/records/SaleChanceDialog.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ConditionBuilder.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/translation/DataSetTranslation.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "framework/windows/WindowLauncher.h"
#include "masterdata/bases/ListDeclarations.h"
#include "masterdata/bases/Templates.h"
#include "platform/db/DbError.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"

namespace lumora::crm {

namespace {

// The client list of the master data, under this window's own name.
masterdata::ListDeclaration clientManageList()
{
    // Starts from a copy of the TfrmClientInfo declaration, so whatever is not set below follows
    // that list. Without such a declaration the remaining fields keep their defaults.
    masterdata::ListDeclaration list;
    if (const masterdata::ListDeclaration* clients = masterdata::FindListDeclaration(QStringLiteral("TfrmClientInfo")))
        list = *clients;
    list.className = QStringLiteral("TfrmClientManage");
    list.formName = QStringLiteral("frmClientManage");
    list.caption = QString::fromUtf8("客户进程管理");
    list.dataNo = QStringLiteral("SQLClient");
    list.table = QStringLiteral("JBClient");
    list.key = QStringLiteral("ClientNo");
    list.typeTable = QStringLiteral("JBClientType");
    list.dialogClass = QStringLiteral("TfrmClientEdit");
    list.clientRight = true;
    list.modal = false;
    // The copied report items belong to the other window and are not offered here.
    list.reportItems.clear();
    return list;
}

// Database exceptions supply their own errorText(); for other exceptions what() is read as UTF-8.
QString errorText(const std::exception& error)
{
    if (const auto* dbError = dynamic_cast<const db::DbException*>(&error))
        return dbError->errorText();
    return QString::fromUtf8(error.what());
}

} // namespace

// Maps the dialogClass of a detail page to a new dialog with the given owner. The names are
// compared exactly, and an unknown or empty one gives null, which callers must test. A new record
// kind needs a branch here as well as its page description.
TfrmRootClientSet* CreateClientRecordDialog(const QString& className, const forms::FormContext& context, QWidget* owner)
{
    if (className == QLatin1String("TfrmContactEdit"))
        return new TfrmContactEdit(context, owner);
    if (className == QLatin1String("TfrmContactManEdit"))
        return new TfrmContactManEdit(context, owner);
    if (className == QLatin1String("TfrmKHSaleChance"))
        return new TfrmKHSaleChance(context, owner);
    if (className == QLatin1String("TfrmKHServer"))
        return new TfrmKHServer(context, owner);
    if (className == QLatin1String("TfrmKHInterview"))
        return new TfrmKHInterview(context, owner);
    if (className == QLatin1String("TfrmKHCompact"))
        return new TfrmKHCompact(context, owner);
    if (className == QLatin1String("TfrmKHStop"))
        return new TfrmKHStop(context, owner);
    return nullptr;
}

TfrmClientManage::TfrmClientManage(const forms::FormContext& context, const masterdata::ListServices& services, QWidget* parent)
    : TfrmRootBaseInfo(context, clientManageList(), services, parent)
{
    resize(900, 620);
    suiPageControl1 = new QTabWidget(this);
    suiPageControl1->setObjectName(QStringLiteral("suiPageControl1"));
    // Each pass appends one tab, one grid and one data set, so index i means the same page in all
    // of them. The model keeps a raw pointer to the data set; moving the unique_ptr into
    // m_detailSets does not change that address.
    for (const ClientDetailPage& page : ClientDetailPages()) {
        auto dataSet = std::make_unique<data::DataSet>();
        dataSet->setObjectName(page.dataSetName);
        auto* grid = new grid::DataGridView(suiPageControl1);
        grid->setObjectName(page.gridName);
        auto* model = new grid::DataSetModel(dataSet.get(), this);
        model->setReadOnly(true);
        grid->setDataSetModel(model);
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        suiPageControl1->addTab(grid, page.caption);
        // Pages without a dialog class are for viewing only, and a double click on them does
        // nothing.
        const bool editable = !page.dialogClass.isEmpty();
        connect(grid, &QAbstractItemView::doubleClicked, this, [this, editable] {
            if (editable)
                NOpenClick();
        });
        // suipopClientDetail is created further down. That works because the lambda captures this
        // and reads the member only when the menu is requested.
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid](const QPoint& at) { suipopClientDetail->popup(grid->viewport()->mapToGlobal(at)); });
        m_detailGrids << grid;
        m_detailSets.push_back(std::move(dataSet));
    }
    // One empty text per page, so the list can be indexed before LoadClientDetailSql has run. An
    // empty text means that the tab cannot be read.
    m_detailSql = QStringList(ClientDetailPages().size(), QString());

    // The client list above, the tabs below.
    auto* lists = findChild<QSplitter*>(QStringLiteral("Splitter2"));
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("Splitter1"));
    // The order matters: adding lists to the new splitter reparents it and takes it out of the
    // window's layout, after which replaceWidget would find nothing to replace.
    layout()->replaceWidget(lists, split);
    split->addWidget(lists);
    split->addWidget(suiPageControl1);
    split->setSizes({330, 260});

    suipopClientDetail = new QMenu(this);
    suipopClientDetail->setObjectName(QStringLiteral("suipopClientDetail"));
    NAdd = suipopClientDetail->addAction(QString::fromUtf8("新增"));
    NAdd->setObjectName(QStringLiteral("NAdd"));
    NEdit = suipopClientDetail->addAction(QString::fromUtf8("修改"));
    NEdit->setObjectName(QStringLiteral("NEdit"));
    NDelete = suipopClientDetail->addAction(QString::fromUtf8("删除"));
    NDelete->setObjectName(QStringLiteral("NDelete"));
    NOpen = suipopClientDetail->addAction(QString::fromUtf8("打开"));
    NOpen->setObjectName(QStringLiteral("NOpen"));
    suiDetailMenu->addSeparator();
    NShareClient = suiDetailMenu->addAction(QString::fromUtf8("共享客户"));
    NShareClient->setObjectName(QStringLiteral("NShareClient"));
    NMoveClient = suiDetailMenu->addAction(QString::fromUtf8("移交客户"));
    NMoveClient->setObjectName(QStringLiteral("NMoveClient"));

    connect(NAdd, &QAction::triggered, this, &TfrmClientManage::NAddClick);
    connect(NEdit, &QAction::triggered, this, &TfrmClientManage::NEditClick);
    connect(NDelete, &QAction::triggered, this, &TfrmClientManage::NDeleteClick);
    connect(NOpen, &QAction::triggered, this, &TfrmClientManage::NOpenClick);
    connect(NShareClient, &QAction::triggered, this, &TfrmClientManage::NShareClientClick);
    connect(NMoveClient, &QAction::triggered, this, &TfrmClientManage::NMoveClientClick);
    // Connected after the tabs were added, because QTabWidget already emits currentChanged when it
    // receives its first tab.
    connect(suiPageControl1, &QTabWidget::currentChanged, this, &TfrmClientManage::suiPageControl1TabActive);
    // Moving to another row and reopening the list arrive as different signals. Both may fire for
    // one action; dtsBaseDataAfterScroll drops the repeat.
    connect(&dtsBaseData, &data::DataSet::currentChanged, this, [this] { dtsBaseDataAfterScroll(); });
    connect(&dtsBaseData, &data::DataSet::layoutReset, this, [this] { dtsBaseDataAfterScroll(); });
    QStringList tables;
    for (const ClientDetailPage& page : ClientDetailPages()) {
        // Pages without a table of their own have nothing to watch.
        if (!page.table.isEmpty())
            tables << page.table;
    }
    tables << QStringLiteral("KHOPChange");
    // Records saved by other windows (or shares and moves) show here too.
    ReopenOnChangesOf(tables, [this] { BaseInfoRefresh(); });
}

TfrmClientManage::~TfrmClientManage() = default;

// The index must belong to an existing page: at() throws std::out_of_range otherwise, while
// detailGrid returns null.
data::DataSet& TfrmClientManage::detailDataSet(int page) const
{
    return *m_detailSets.at(static_cast<size_t>(page));
}

grid::DataGridView* TfrmClientManage::detailGrid(int page) const
{
    return m_detailGrids.value(page);
}

const ClientDetailPage& TfrmClientManage::activePage() const
{
    // Needs a current tab, since at() does not accept the -1 that QTabWidget reports when it has
    // none.
    return ClientDetailPages().at(suiPageControl1->currentIndex());
}

// An empty result stands for "no client": callers then refuse the action, or in OpenClientDetail
// show an empty tab.
QString TfrmClientManage::currentClientNo() const
{
    if (!dtsBaseData.isActive() || dtsBaseData.isEmpty())
        return {};
    return dtsBaseData.value(QStringLiteral("ClientNo")).toString();
}

// The base class goes first. If its work on the list already triggers a row signal, the SQL texts
// are still empty and OpenClientDetail stops before querying. Tab 0 is normally current already,
// so setCurrentIndex(0) emits nothing and the tab is opened by the direct call.
void TfrmClientManage::IniForm()
{
    TfrmRootBaseInfo::IniForm();
    LoadClientDetailSql();
    suiPageControl1->setCurrentIndex(0);
    OpenClientDetail(0);
}

void TfrmClientManage::LoadClientDetailSql()
{
    const QList<ClientDetailPage>& pages = ClientDetailPages();
    for (int i = 0; i < pages.size(); ++i) {
        m_detailSql[i] = metadata::OpenModuleSql(connection(), pages[i].dataNo);
        // Grid columns are set up only for pages whose module SQL was found; the others stay
        // without content.
        if (!m_detailSql[i].isEmpty())
            initDbGrid(m_detailGrids[i], pages[i].dataNo);
    }
}

void TfrmClientManage::bAddExecute()
{
    // New clients can be added only under a type node without children. With no tree or no
    // selected node the action ends silently; on a parent node the operator is told why.
    QTreeWidgetItem* node = suitreeType ? suitreeType->currentItem() : nullptr;
    if (!node)
        return;
    if (node->childCount() > 0) {
        ShowInfo(Translate("只能在最后一级增加") + Translate("！"));
        return;
    }
    TfrmRootBaseInfo::bAddExecute();
}

void TfrmClientManage::suiPageControl1TabActive(int page)
{
    if (page < 0)
        return;
    // Each visit to a tab queries again, because its data set may still hold the records of the
    // client that was current when it was last shown.
    OpenClientDetail(page);
}

void TfrmClientManage::dtsBaseDataAfterScroll()
{
    if (m_detailSql.isEmpty() || suiPageControl1->currentIndex() < 0)
        return;
    // Skips the query if this client and tab are already shown, as when a reopened list lands on
    // the same client. BaseInfoRefresh calls OpenClientDetail directly, so a wanted reread is not
    // caught by this test.
    if (currentClientNo() == m_shownClient && suiPageControl1->currentIndex() == m_shownPage)
        return;
    OpenClientDetail(suiPageControl1->currentIndex());
}

// Makes the page the target of the detail actions and reads its records for the current client.
// Errors are shown here and not passed on, so callers go on to place the cursor afterwards.
void TfrmClientManage::OpenClientDetail(int page)
{
    const ClientDetailPage& description = ClientDetailPages().at(page);
    // These fields are set even if the page has no SQL, so that the actions never work on the
    // previous tab; an empty strDetailSQL then makes NAddClick and showRecord return.
    dtsDetail = &detailDataSet(page);
    strDetailTable = description.table;
    strDetailKey = description.key;
    strDetailSQL = m_detailSql.value(page);
    const QString title = description.title.trimmed();
    // A title X turns the menu texts into "新增 X", "修改 X" and "删除 X"; a blank title leaves the bare
    // verbs without a trailing space.
    const QString tail = title.isEmpty() ? QString() : QLatin1Char(' ') + Translate(title);
    NAdd->setText(Translate("新增") + tail);
    NEdit->setText(Translate("修改") + tail);
    NDelete->setText(Translate("删除") + tail);
    if (strDetailSQL.isEmpty())
        return;
    const QString clientNo = currentClientNo();
    // Noted before the query runs, so later row signals for the same client and tab do not repeat
    // it, even after an error.
    m_shownClient = clientNo;
    m_shownPage = page;
    // Without a client the tab shows no records of another.
    const QString condition = clientNo.isEmpty()
        ? QStringLiteral("1=2")
        : metadata::cond::textCompare(QStringLiteral("a.ClientNo"), metadata::Compare::Equal, clientNo);
    try {
        // The condition names a.ClientNo, so each module SQL must give the alias a to the table
        // that holds the client number.
        dtsDetail->open(connection(), masterdata::FillCondition(strDetailSQL, condition));
        // Built-in names and operator names are translated only in an English session. The fields
        // are first reduced to those the query returned: of "A,B" with only B present, just "B" is
        // passed on.
        if (SessionLanguage() == LanguageEnglish) {
            const ClientDetailPage& shown = ClientDetailPages().at(page);
            QStringList names;
            for (const QString& field : shown.builtInNames.split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (dtsDetail->findField(field))
                    names << field;
            if (!names.isEmpty())
                TranslateDataSetFields(*dtsDetail, names.join(QLatin1Char(',')));
            QStringList operators;
            for (const char* field : {"UserName", "OldOpName", "NewOpName"})
                if (dtsDetail->findField(QLatin1String(field)))
                    operators << QLatin1String(field);
            if (!operators.isEmpty())
                TranslateAdminName(*dtsDetail, operators.join(QLatin1Char(',')));
        }
    } catch (const std::exception& error) {
        ShowError(JoinPhrases({Translate("打开数据"), Translate("失败")}) + Translate("！") + Translate("出错原因") + Translate("：")
                  + errorText(error));
    }
}

// Creates and fills the dialog except for strKeyValue, which is the caller's part: NAddClick
// clears it and showRecord sets it before exec().
TfrmRootClientSet* TfrmClientManage::PrepareDetailEditor(int page, int mode)
{
    const ClientDetailPage& description = ClientDetailPages().at(page);
    // Each action has a fresh dialog, freed with the window.
    frmRootClientSet = CreateClientRecordDialog(description.dialogClass, context(), this);
    // The member is null as well in this case, since it was assigned straight from the factory.
    if (!frmRootClientSet)
        return nullptr;
    // A save in the dialog rereads the tab behind it while the dialog is still open.
    connect(frmRootClientSet, &masterdata::TfrmRootSet::baseInfoRefresh, this, &TfrmClientManage::BaseInfoRefresh);
    frmRootClientSet->strTableName = description.table;
    frmRootClientSet->strTableKey = description.key;
    frmRootClientSet->strBaseSQL = m_detailSql.value(page);
    frmRootClientSet->strClientNo = currentClientNo();
    frmRootClientSet->intEdit = mode;
    return frmRootClientSet;
}

void TfrmClientManage::NAddClick()
{
    if (activePage().dialogClass.isEmpty() || strDetailSQL.isEmpty())
        return;
    if (context().OrgDptNo().isEmpty()) {
        ShowInfo(Translate("请在本单位信息中设置机构标志"));
        return;
    }
    // A record belongs to a client, so nothing can be added while the list has no current row.
    if (currentClientNo().isEmpty())
        return;
    TfrmRootClientSet* dialog = PrepareDetailEditor(suiPageControl1->currentIndex(), 1);
    if (!dialog)
        return;
    dialog->strKeyValue.clear();
    dialog->exec();
}

// Opens the selected record in mode 2 (edit) or 3 (open). Pages without a dialog or SQL, an empty
// tab and a record without a key are ignored silently.
void TfrmClientManage::showRecord(int mode)
{
    if (activePage().dialogClass.isEmpty() || strDetailSQL.isEmpty() || !dtsDetail || !dtsDetail->isActive() || dtsDetail->isEmpty())
        return;
    // Copied before the dialog runs, because a save reopens dtsDetail; the same copy finds the
    // record again afterwards.
    const QString key = dtsDetail->value(strDetailKey).toString();
    if (key.isEmpty())
        return;
    TfrmRootClientSet* dialog = PrepareDetailEditor(suiPageControl1->currentIndex(), mode);
    if (!dialog)
        return;
    dialog->strKeyValue = key;
    dialog->exec();
    if (dtsDetail->isActive())
        dtsDetail->locate(strDetailKey, key);
}

void TfrmClientManage::NEditClick()
{
    showRecord(2);
}

void TfrmClientManage::NOpenClick()
{
    showRecord(3);
}

void TfrmClientManage::NDeleteClick()
{
    if (activePage().dialogClass.isEmpty() || !dtsDetail || !dtsDetail->isActive() || dtsDetail->isEmpty())
        return;
    const QString key = dtsDetail->value(strDetailKey).toString();
    if (key.isEmpty())
        return;
    // Not each detail query returns SysFlag, so the field is looked up first; a missing field
    // counts as not protected.
    if (const data::Field* flag = dtsDetail->findField(QStringLiteral("SysFlag")); flag && flag->value().toInt() == 1) {
        ShowError(Translate("系统默认，不能删除"));
        return;
    }
    if (AskYesNo(Translate("确实要删除该资料吗？")) == ui::MessageResultNo)
        return;
    // Read before the reopen, which replaces the rows and loses the cursor.
    const int position = dtsDetail->recNo();
    try {
        DeleteClientRecord(connection(), activePage(), key);
    } catch (const std::exception& error) {
        const auto* dbError = dynamic_cast<const db::DbException*>(&error);
        // For a foreign-key violation the message says enough; for other errors the text is added
        // as detail, since the general wording may not explain them.
        const bool inUse = dbError && dbError->kind() == db::DbErrorKind::ForeignKeyViolation;
        ShowInfo(Translate("该记录可能已经发生业务关系！不能删除"), inUse ? QString() : errorText(error));
        return;
    }
    // Log entry and announcement come only after the deletion succeeded, because the catch block
    // has returned otherwise.
    WriteUserLog(context().SessionUser.UserNo, Translate("删除") + QLatin1Char(' ') + strModuleCName + NDelete->text() + key);
    AnnounceChange(strDetailTable);
    OpenClientDetail(suiPageControl1->currentIndex());
    // The old number now selects the row that followed the deleted one. If the bottom row was
    // deleted, that number is gone and the new last row is taken.
    if (position < 0 || !dtsDetail->setRecNo(position))
        dtsDetail->last();
}

// Rereads the shown tab and keeps the operator's place, first by key and then by row number. The
// key comes first because new or removed records shift the numbers: a record in row 4 moves to row
// 5 when one is inserted above it. The number serves if the record itself has gone.
void TfrmClientManage::BaseInfoRefresh()
{
    if (!dtsDetail || strDetailSQL.isEmpty())
        return;
    const int position = dtsDetail->recNo();
    // The key is read only from an open, non-empty data set with a known key field; otherwise it
    // stays null and the locate step is skipped.
    const QVariant key = dtsDetail->isActive() && !dtsDetail->isEmpty() && !strDetailKey.isEmpty() ? dtsDetail->value(strDetailKey)
                                                                                                    : QVariant();
    OpenClientDetail(suiPageControl1->currentIndex());
    if (!key.isNull() && dtsDetail->locate(strDetailKey, key))
        return;
    if (position < 0 || !dtsDetail->setRecNo(position))
        dtsDetail->last();
}

// Opens another window for the current client and starts its query as if the operator had typed
// the code. The controls are found by object name, so renaming them in those windows breaks this
// hand-over without a compile error.
void TfrmClientManage::openClientWindow(const QString& className)
{
    if (currentClientNo().isEmpty() || !context().launcher)
        return;
    // The code field is filled with ClientCode, whereas the checks and detail queries here use
    // ClientNo.
    const QString clientCode = dtsBaseData.value(QStringLiteral("ClientCode")).toString();
    windows::WindowRequest request;
    QWidget* window = context().launcher->openWindow(className, request);
    if (!window)
        return;
    // The code must be in place before the click below, which runs the query with it. A window
    // lacking either control is still shown, just not filled or not queried.
    if (auto* code = window->findChild<QLineEdit*>(QStringLiteral("suiEdtClientCode")))
        code->setText(clientCode);
    if (auto* query = window->findChild<QAbstractButton*>(QStringLiteral("suiButton1")))
        query->click();
    // Also brings back a window that was minimised.
    window->showNormal();
}

void TfrmClientManage::NShareClientClick()
{
    openClientWindow(QStringLiteral("TfrmShareClient"));
}

void TfrmClientManage::NMoveClientClick()
{
    // Tested here as well as in openClientWindow, so that without a client the administrator
    // message does not appear either.
    if (currentClientNo().isEmpty())
        return;
    // System administrators may not hand clients over and are pointed to sharing instead;
    // NShareClientClick has no such restriction.
    if (context().SessionUser.isSystemAdmin) {
        ShowInfo(Translate("系统管理员不能移交客户，请共享客户") + Translate("！"));
        return;
    }
    openClientWindow(QStringLiteral("TfrmMoveClient"));
}

} // namespace lumora::crm
