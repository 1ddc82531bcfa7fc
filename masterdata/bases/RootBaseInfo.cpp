/*
 * Runs a master-data list window from its ListDeclaration: the constructor builds the widgets and
 * connects the actions, then IniForm() loads the module's SQL and key field and opens the list.
 * Filter, quick query, category tree and refresh all go through OpenList(), which adds the fixed
 * conditions to one changing condition and remembers the latter. Add, edit and double-click share
 * one edit dialog, whose fields are filled before it is run. Its refresh signal and the changes
 * announced for the table both lead to RefreshList().
 */
#include "masterdata/bases/RootBaseInfo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ConditionBuilder.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/metadata/TfrmSetColumns.h"
#include "framework/translation/Translate.h"
#include "framework/windows/WindowLauncher.h"
#include "masterdata/bases/EditDialogRegistry.h"
#include "masterdata/bases/RootSet.h"
#include "masterdata/bases/Templates.h"
#include "masterdata/categories/CategoryTree.h"
#include "platform/db/DbError.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"

namespace lumora::masterdata {

namespace {

// Database errors carry their text in errorText(); other exceptions only have what(), read here as
// UTF-8.
QString errorReason(const std::exception& error)
{
    if (const auto* dbError = dynamic_cast<const db::DbException*>(&error))
        return dbError->errorText();
    return QString::fromUtf8(error.what());
}

// With InstantPopup a click opens the menu and does not trigger the button's own action, which
// serves here for the caption.
QToolButton* menuButton(QToolBar* bar, QAction* action, QMenu* menu)
{
    auto* button = new QToolButton(bar);
    button->setDefaultAction(action);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(button);
    return button;
}

} // namespace

// The list is not opened here. Table and key start with the declared values; IniForm() later
// replaces the key with the one from the module's metadata.
TfrmRootBaseInfo::TfrmRootBaseInfo(const forms::FormContext& context, const ListDeclaration& declaration,
                                   const ListServices& services, QWidget* parent)
    : TfrmRootMDI(context, parent)
    , m_declaration(declaration)
    , m_services(services)
{
    setObjectName(declaration.formName);
    setWindowTitle(declaration.caption);
    resize(742, 499);
    strMDataSQL = declaration.dataNo;
    strMTableName = declaration.table;
    strBTableKey = declaration.key;
    // Without a matching category table strTypeTableName is not filled here, and an empty name
    // hides the tree panel below and leaves it without a tree.
    if (const CategoryTable* types = FindCategoryTable(declaration.typeTable)) {
        strTypeTableName = types->table;
        strBTypeNo = types->keyField;
        strBTypeCode = types->codeField;
        strBTypeName = types->nameField;
        strParentFieldName = types->parentField;
    }

    bAdd->setText(QString::fromUtf8("新  增 "));
    bAdd->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    bAdd->setToolTip(QStringLiteral("Ctrl+A"));
    bEdit->setText(QString::fromUtf8("修  改"));
    bEdit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    bDeleteOrder->setText(QString::fromUtf8("删  除"));
    bDeleteOrder->setShortcut(QKeySequence(Qt::Key_Delete));
    bExcel->setText(QString::fromUtf8("导出"));
    bQuery->setText(declaration.queryCaption.isEmpty() ? QString::fromUtf8("查  询") : declaration.queryCaption);
    bQuery->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    bPrint->setText(QString::fromUtf8("打 印"));
    bQuit->setText(QString::fromUtf8("退  出"));
    // These keys answer only while the focus is in a widget that holds the action or in one of its
    // children, so two open lists do not compete for Ctrl+A.
    for (QAction* a : {bAdd, bEdit, bQuery})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    bbtAA = new QAction(QString::fromUtf8("报表"), this);
    bbtAA->setObjectName(QStringLiteral("bbtAA"));
    btBB = new QAction(QString::fromUtf8("快速查询"), this);
    btBB->setObjectName(QStringLiteral("btBB"));
    suipopReport = new QMenu(this);
    suipopReport->setObjectName(QStringLiteral("suipopReport"));

    suitbHead = new QToolBar(this);
    suitbHead->setObjectName(QStringLiteral("suitbHead"));
    suitbHead->setToolButtonStyle(Qt::ToolButtonTextOnly);
    suitbHead->addActions({bAdd, bEdit, bDeleteOrder});
    suitbHead->addSeparator();
    menuButton(suitbHead, bbtAA, suipopReport)->setObjectName(QStringLiteral("bbtAAButton"));
    suitbHead->addActions({bExcel, bQuery});
    menuButton(suitbHead, bPrint, suiPrintMenu)->setObjectName(QStringLiteral("suitbPrint"));
    suitbHead->addActions({btBB, bQuit});
    bbtAA->setVisible(false);
    btBB->setVisible(declaration.hasQuickQuery());

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* treeLayout = new QVBoxLayout(Panel1);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    Panel1->setVisible(!strTypeTableName.isEmpty());
    if (!strTypeTableName.isEmpty()) {
        suitreeType = new QTreeWidget(Panel1);
        suitreeType->setObjectName(QStringLiteral("suitreeType"));
        suitreeType->setHeaderHidden(true);
        treeLayout->addWidget(suitreeType);
        connect(suitreeType, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { suitreeTypeClick(item); });
    }

    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    pnlQuik = new QWidget(Panel3);
    pnlQuik->setObjectName(QStringLiteral("pnlQuik"));
    auto* quick = new QHBoxLayout(pnlQuik);
    SpeedButton1 = new QAction(QString::fromUtf8("查询"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    // The two edits are created only for a list with a quick query, so code that reads them has to
    // test hasQuickQuery() first, as SpeedButton1Click() does.
    if (declaration.hasQuickQuery()) {
        suiEdtCode = new QLineEdit(pnlQuik);
        suiEdtCode->setObjectName(QStringLiteral("suiEdtCode"));
        suiEdtName = new QLineEdit(pnlQuik);
        suiEdtName->setObjectName(QStringLiteral("suiEdtName"));
        auto* find = new QToolButton(pnlQuik);
        find->setObjectName(QStringLiteral("SpeedButton1Button"));
        find->setDefaultAction(SpeedButton1);
        quick->addWidget(new QLabel(declaration.quickCodeLabel, pnlQuik));
        quick->addWidget(suiEdtCode);
        quick->addWidget(new QLabel(declaration.quickNameLabel, pnlQuik));
        quick->addWidget(suiEdtName);
        quick->addWidget(find);
        quick->addStretch();
        connect(suiEdtCode, &QLineEdit::returnPressed, SpeedButton1, &QAction::trigger);
        connect(suiEdtName, &QLineEdit::returnPressed, SpeedButton1, &QAction::trigger);
    }
    pnlQuik->setVisible(false);
    dbgBaseInfo = new grid::DataGridView(Panel3);
    dbgBaseInfo->setObjectName(QStringLiteral("dbgBaseInfo"));
    m_model = new grid::DataSetModel(&dtsBaseData, this);
    // Rows are changed through the edit dialog or the delete action, not by typing into the grid.
    m_model->setReadOnly(true);
    dbgBaseInfo->setDataSetModel(m_model);
    dbgBaseInfo->setContextMenuPolicy(Qt::CustomContextMenu);
    // Together with the widget-only context set below, this lets the Delete key remove a row while
    // the grid has the focus, and leaves it an ordinary editing key in the quick-query fields.
    dbgBaseInfo->addAction(bDeleteOrder);
    bDeleteOrder->setShortcutContext(Qt::WidgetShortcut);
    auto* listLayout = new QVBoxLayout(Panel3);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(pnlQuik);
    listLayout->addWidget(dbgBaseInfo, 1);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter2"));
    splitter->addWidget(Panel1);
    splitter->addWidget(Panel3);
    // Index 1 is the list: it takes the extra width when the window grows, while the tree keeps
    // its own.
    splitter->setStretchFactor(1, 1);
    // 130 + 612 = 742, the first width of the window.
    splitter->setSizes({130, 612});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(suitbHead);
    layout->addWidget(splitter, 1);

    N1 = suiDetailMenu->addAction(QString::fromUtf8("保存列界面"));
    N1->setObjectName(QStringLiteral("N1"));
    NEdtColumn = suiDetailMenu->addAction(QString::fromUtf8("修改模块列"));
    NEdtColumn->setObjectName(QStringLiteral("NEdtColumn"));

    frDBDataSet1 = &dtsBaseData;
    printGrid = dbgBaseInfo;

    // When no dialog is registered under the declared class, frmSRootSet is not set; IniForm()
    // then disables add and edit, and showDialog() returns at once.
    if (m_services.dialogs && m_services.dialogs->has(declaration.dialogClass)) {
        frmSRootSet = m_services.dialogs->create(declaration.dialogClass, context, this);
        if (frmSRootSet) {
            // The list has to be reopened before the saved key is looked up: a row just added is
            // not in the old result, and RefreshList() alone goes back to the row that was current
            // before.
            connect(frmSRootSet, &TfrmRootSet::baseInfoRefresh, this, [this] {
                RefreshList();
                if (!frmSRootSet->strKeyValue.isEmpty())
                    dtsBaseData.locate(strBTableKey, frmSRootSet->strKeyValue);
            });
        }
    }
    // Rows saved or deleted by other windows show here too.
    ReopenOnChangesOf({strMTableName}, [this] { RefreshList(); });

    connect(bAdd, &QAction::triggered, this, [this] { bAddExecute(); });
    connect(bEdit, &QAction::triggered, this, &TfrmRootBaseInfo::bEditExecute);
    connect(bDeleteOrder, &QAction::triggered, this, [this] { bDeleteOrderExecute(); });
    connect(bQuery, &QAction::triggered, this, &TfrmRootBaseInfo::bQueryExecute);
    connect(bExcel, &QAction::triggered, this, [this] { bExcelExecute(); });
    connect(bQuit, &QAction::triggered, this, &QWidget::close);
    connect(btBB, &QAction::triggered, this, &TfrmRootBaseInfo::btBBClick);
    connect(SpeedButton1, &QAction::triggered, this, &TfrmRootBaseInfo::SpeedButton1Click);
    connect(N1, &QAction::triggered, this, &TfrmRootBaseInfo::btSaveDeskClick);
    connect(NEdtColumn, &QAction::triggered, this, &TfrmRootBaseInfo::NEdtColumnClick);
    connect(dbgBaseInfo, &QAbstractItemView::doubleClicked, this, &TfrmRootBaseInfo::dbgBaseInfoDblClick);
    // A scroll area reports the point in the coordinates of its viewport, so the viewport has to
    // do the mapping, not the grid.
    connect(dbgBaseInfo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { suiDetailMenu->popup(dbgBaseInfo->viewport()->mapToGlobal(at)); });
}

TfrmRootBaseInfo::~TfrmRootBaseInfo() = default;

// Stops at the first step that fails, since the steps after it need the SQL, the key field and an
// open list.
void TfrmRootBaseInfo::IniForm()
{
    TfrmRootMDI::IniForm();
    if (!frmSRootSet) {
        bAdd->setEnabled(false);
        bEdit->setEnabled(false);
    }
    // Cleared first, so that a second call does not double the items.
    suipopReport->clear();
    for (const ReportItem& item : m_declaration.reportItems)
        AddReportItem(suipopReport, item);
    bbtAA->setVisible(!m_declaration.reportItems.isEmpty());
    strBSQL = metadata::OpenModuleSql(connection(), strMDataSQL);
    if (strBSQL.isEmpty())
        return;
    // From here on locating, editing and deleting use this key field in place of the declared one.
    strBTableKey = metadata::GetModuleKeyField(connection(), strMDataSQL);
    if (strBTableKey.isEmpty())
        return;
    buildTree();
    if (!OpenList(QString()))
        return;
    initDbGrid(dbgBaseInfo, strMDataSQL);
    BuildPrintMenu();
}

// Hangs the categories under one root item, starting from parent number "0". Does nothing for a
// list without a category table.
void TfrmRootBaseInfo::buildTree()
{
    const CategoryTable* types = FindCategoryTable(strTypeTableName);
    if (!types || !suitreeType)
        return;
    suitreeType->clear();
    auto* root = new QTreeWidgetItem(suitreeType, {Translate(types->rootCaption)});
    FillTypeTree(connection(), *types, suitreeType, root, QStringLiteral("0"));
    // Setting the current item sends no itemClicked, so this does not open the list; IniForm()
    // does that next.
    suitreeType->setCurrentItem(root);
    // The panel keeps room for the root caption whole ("Customer Category" is wider than the
    // panel's first width), beside a vertical scroll bar should the categories need one.
    Panel1->setMinimumWidth(suitreeType->indentation() + suitreeType->sizeHintForIndex(suitreeType->model()->index(0, 0)).width()
                            + 2 * suitreeType->frameWidth() + suitreeType->verticalScrollBar()->sizeHint().width());
}

// The conditions that hold whatever the user searches for. OpenList() joins them to each query, so
// the operator's client filter also applies to quick queries, filters and categories.
QStringList TfrmRootBaseInfo::fixedConditions() const
{
    QStringList conditions{strWhere};
    if (m_declaration.clientRight)
        conditions << context().strClientRightFilter;
    return conditions;
}

// Replaces the rows by those that meet the fixed conditions and `condition`; an empty condition
// leaves just the fixed ones. On failure it shows the reason and returns false, so callers need no
// message of their own.
bool TfrmRootBaseInfo::OpenList(const QString& condition)
{
    const QString sql = FillCondition(strBSQL, JoinConditions(fixedConditions() << condition));
    try {
        dtsBaseData.open(connection(), sql);
    } catch (const std::exception& error) {
        ShowError(Translate("打开数据") + Translate("失败") + Translate("！") + Translate("出错原因")
                  + QString::fromUtf8("：") + errorReason(error));
        return false;
    }
    // Remembered only after a successful open, so a refresh after a failed query repeats the last
    // condition that worked.
    m_condition = condition;
    // Each open brings the values as stored, so they have to be translated again each time.
    dtsBaseDataAfterOpen();
    return true;
}

// Reopens with the remembered condition and returns to the same row by key, else to the same
// position, else to the last row. If the last of five rows was deleted elsewhere, neither its key
// nor its position is found, and the new last row, the fourth, becomes current.
void TfrmRootBaseInfo::RefreshList()
{
    // There is nothing to reopen until IniForm() has loaded the SQL.
    if (strBSQL.isEmpty())
        return;
    // Position and key must be read before OpenList() replaces the rows.
    const int position = dtsBaseData.recNo();
    const QVariant key = dtsBaseData.isActive() && !dtsBaseData.isEmpty() ? dtsBaseData.value(strBTableKey) : QVariant();
    if (!OpenList(m_condition))
        return;
    if (!key.isNull() && dtsBaseData.locate(strBTableKey, key))
        return;
    if (position < 0 || !dtsBaseData.setRecNo(position))
        dtsBaseData.last();
}

// For use after a delete, when there is no key left to look for. Deleting the third of five rows
// makes the former fourth current, as it has moved up; deleting the last one makes the new last
// row current.
void TfrmRootBaseInfo::reopenAtPosition(int position)
{
    if (!OpenList(m_condition))
        return;
    if (position < 0 || !dtsBaseData.setRecNo(position))
        dtsBaseData.last();
}

void TfrmRootBaseInfo::dtsBaseDataAfterOpen()
{
    ApplyListTranslations(m_declaration.translations, dtsBaseData);
}

// Runs the shared dialog modally. It is reused, so table, key field, SQL and mode are set again
// each time. Mode 1 comes from add, 2 from edit and 3 from a double-click; 2 and 3 need a current
// row with a key, while 1 also works on an empty list.
void TfrmRootBaseInfo::showDialog(int mode)
{
    if (!frmSRootSet)
        return;
    frmSRootSet->strTableName = strMTableName;
    frmSRootSet->strTableKey = strBTableKey;
    frmSRootSet->strBaseSQL = strBSQL;
    frmSRootSet->intEdit = mode;
    // Clears the key left from the row edited last, and passes on the category clicked last in the
    // tree.
    if (mode == 1) {
        frmSRootSet->strKeyValue.clear();
        frmSRootSet->strTypeNOValue = strBTypeNoValue;
        frmSRootSet->strTypeNameValue = strBTypeNameValue;
        frmSRootSet->exec();
        return;
    }
    if (!dtsBaseData.isActive() || dtsBaseData.isEmpty() || dtsBaseData.value(strBTableKey).isNull())
        return;
    // A save during exec() reopens the list through baseInfoRefresh. The place is restored only if
    // the bookmark is still valid; otherwise the row chosen by that handler stays current.
    const data::DataSet::Bookmark place = dtsBaseData.bookmark();
    frmSRootSet->strKeyValue = dtsBaseData.value(strBTableKey).toString();
    frmSRootSet->exec();
    if (dtsBaseData.bookmarkValid(place))
        dtsBaseData.gotoBookmark(place);
}

// Adding is refused while OrgDptNo() is empty, and the message sends the user to the company's own
// data. Editing has no such condition.
void TfrmRootBaseInfo::bAddExecute()
{
    if (context().OrgDptNo().isEmpty()) {
        ShowInfo(Translate("请在本单位信息中设置机构标志"));
        return;
    }
    showDialog(1);
}

void TfrmRootBaseInfo::bEditExecute()
{
    showDialog(2);
}

void TfrmRootBaseInfo::dbgBaseInfoDblClick()
{
    showDialog(3);
}

// Checks for a row with a key, then for a system row, and only then asks the user. The log entry,
// the announcement and the reopening follow a successful delete; a failure returns before them.
void TfrmRootBaseInfo::bDeleteOrderExecute()
{
    if (!dtsBaseData.isActive() || dtsBaseData.isEmpty())
        return;
    const QVariant key = dtsBaseData.value(strBTableKey);
    if (key.isNull())
        return;
    // Either field name marks a system row when its value is 1; a table with neither field passes
    // this check.
    for (const char* flag : {"SysFlag", "SystemFlag"}) {
        const data::Field* field = dtsBaseData.findField(QLatin1String(flag));
        if (field && field->value().toInt() == 1) {
            ShowError(Translate("系统默认，不能删除"));
            return;
        }
    }
    if (AskYesNo(JoinPhrases({Translate("【"), Translate("确实要删除该资料吗？"), Translate("】")})) != ui::MessageResultYes)
        return;
    // Taken before the delete, because reopening the list changes the current row.
    const int position = dtsBaseData.recNo();
    try {
        // Names cannot be bound, so they are checked before they go into the SQL text; the key
        // value is bound.
        db::Dialect::requireSafeIdentifier(strMTableName);
        db::Dialect::requireSafeIdentifier(strBTableKey);
        connection().execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(strMTableName, strBTableKey), {key});
    } catch (const std::exception& error) {
        // A foreign-key violation means that other rows refer to this one, which the message
        // already says, so no reason is added. Other failures show their error text.
        const auto* dbError = dynamic_cast<const db::DbException*>(&error);
        const bool inUse = dbError && dbError->kind() == db::DbErrorKind::ForeignKeyViolation;
        ShowInfo(Translate("该记录可能已经发生业务关系！不能删除"), inUse ? QString() : errorReason(error));
        return;
    }
    WriteUserLog(context().SessionUser.UserNo, Translate("删除") + QLatin1Char(' ') + strModuleCName + key.toString());
    AnnounceChange(strMTableName);
    reopenAtPosition(position);
}

void TfrmRootBaseInfo::bQueryExecute()
{
    QString condition;
    QString explanation;
    // An empty filter leaves the list as it is, just as cancelling does; it does not bring back
    // all rows. An empty quick query does.
    if (!ShowFilterDialog(condition, explanation) || condition.trimmed().isEmpty())
        return;
    if (OpenList(condition) && !dtsBaseData.isEmpty())
        dtsBaseData.first();
}

void TfrmRootBaseInfo::bExcelExecute()
{
    ExportGrid(dbgBaseInfo, windowTitle());
}

void TfrmRootBaseInfo::btBBClick()
{
    pnlQuik->setVisible(!pnlQuik->isVisible());
}

// Each filled field gives a "contains" condition. With both blank the condition is empty and the
// list opens in full, within the fixed conditions. The result replaces a category or filter chosen
// before; it does not narrow it.
void TfrmRootBaseInfo::SpeedButton1Click()
{
    if (!m_declaration.hasQuickQuery())
        return;
    QStringList conditions;
    if (!suiEdtCode->text().isEmpty())
        conditions << metadata::cond::textLike(m_declaration.quickCodeField, metadata::TextMatch::Contains, suiEdtCode->text());
    if (!suiEdtName->text().isEmpty())
        conditions << metadata::cond::textLike(m_declaration.quickNameField, metadata::TextMatch::Contains, suiEdtName->text());
    if (OpenList(JoinConditions(conditions)) && !dtsBaseData.isEmpty())
        dtsBaseData.first();
}

void TfrmRootBaseInfo::suitreeTypeClick(QTreeWidgetItem* item)
{
    const std::optional<TNodeData> node = NodeData(item);
    // An item without node data stands for no category and opens the list without a category
    // condition.
    if (!node) {
        OpenList(QString());
        return;
    }
    // Kept for showDialog(), which hands them to the dialog when a row is added.
    strBTypeNoValue = node->SonID;
    strBTypeNameValue = node->Soncaption;
    // Matching by prefix also lists the rows of subcategories whose code continues this one: "01"
    // finds "0103" too.
    OpenList(metadata::cond::codePrefix(QStringLiteral("AutoCode"), node->AutoValue));
}

void TfrmRootBaseInfo::btSaveDeskClick()
{
    SaveGridLayout(dbgBaseInfo, strMDataSQL);
}

void TfrmRootBaseInfo::NEdtColumnClick()
{
    if (strMDataSQL.isEmpty())
        return;
    // The check comes before the column dialog is created, so other users get only the message.
    if (!context().SessionUser.isSystemAdmin) {
        ShowInfo(Translate("对不起，只有系统管理员有该权限！"));
        return;
    }
    metadata::TfrmSetColumns columns(context(), this);
    columns.strIniDataNo = strMDataSQL;
    columns.exec();
    // The grid got its columns in IniForm() and is not set up again here, so the message asks the
    // user to reopen the window.
    if (columns.blnSave)
        ShowInfo(Translate("模块列已保存，重新打开此窗体可改变列设置") + Translate("！"));
}

// Tells the user why before it returns false, so the caller can simply stop.
bool TfrmRootBaseInfo::CanPrint()
{
    if (!dtsBaseData.isActive() || dtsBaseData.isEmpty()) {
        ShowInfo(Translate("没有可打印的数据") + Translate("！"));
        return false;
    }
    return true;
}

void TfrmRootBaseInfo::AddReportItem(QMenu* menu, const ReportItem& item)
{
    if (item.isSeparator()) {
        menu->addSeparator();
        return;
    }
    QAction* action = menu->addAction(Translate(item.caption));
    action->setObjectName(item.menuItem);
    // An item whose window cannot be opened stays in the menu, greyed out. windowBuilt is tested
    // first because calling an empty function would throw.
    action->setEnabled(m_services.windowBuilt && m_services.windowBuilt(item.windowClass) && context().launcher);
    // Copied for the lambda, which runs on a later click, when the item passed in by reference may
    // be gone.
    const QString windowClass = item.windowClass;
    const QString menuItem = item.menuItem;
    connect(action, &QAction::triggered, this, [this, windowClass, menuItem] {
        windows::WindowRequest request;
        request.menuItem = menuItem;
        if (context().launcher)
            context().launcher->openWindow(windowClass, request);
    });
}

} // namespace lumora::masterdata
