/*
 * Shows a category table as a tree in which categories are added, changed, deleted, exported or
 * picked, and edits a single category in a dialog. The window owns one dialog and reuses it: it
 * writes the statement, its values, the field names and, for a new category, the parent into the
 * dialog's fields, then runs it. The dialog loads its row when shown, saves through the category
 * store and leaves the name, key and path code behind; an empty strName tells the window that
 * nothing was saved. In pick mode the chosen node is kept in the window's return fields, which
 * picked() reads. The concrete windows differ mainly in the table they hand to the shared base.
 */
#include "masterdata/categories/CategoryWindows.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/export/ExportSource.h"
#include "framework/export/ExportToExcel.h"
#include "framework/forms/NamedWidgets.h"
#include "framework/keys/Keys.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "framework/windows/DialogService.h"
#include "framework/windows/WindowRegistry.h"
#include "masterdata/categories/CategoryStore.h"
#include "platform/grid/DataSetModel.h"

namespace lumora::masterdata {

namespace {

constexpr int kF2 = Qt::Key_F2;

// Ties a button to an action in both directions: a click triggers the action, and the button
// follows the action's enabled state.
QPushButton* actionButton(QWidget* owner, const char* name, const QString& caption, QAction* action)
{
    auto* button = new QPushButton(caption, owner);
    button->setObjectName(QString::fromLatin1(name));
    // Enter belongs to the tree: no button takes it as the default.
    button->setAutoDefault(false);
    // Copied once here because enabledChanged reports later changes only.
    button->setEnabled(action->isEnabled());
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::enabledChanged, button, &QPushButton::setEnabled);
    return button;
}

void emptyInfo(const char* label)
{
    // The label is passed untranslated; the phrase is translated piece by piece and then joined.
    ShowInfo(JoinPhrases({Translate("【"), Translate(label), Translate("】"), Translate("不能为空")}));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TfrmTypeEdit

TfrmTypeEdit::TfrmTypeEdit(const forms::FormContext& context, const CategoryTable& table, QWidget* parent)
    : TfrmRootDialog(context, parent)
    , m_table(table)
{
    setObjectName(table.editFormName);
    setWindowTitle(table.editCaption);
    // These members start from the table's declaration, but the window may overwrite them before
    // the dialog is shown. tableOfFields() reads them back, so they, not m_table, decide what is
    // loaded and saved.
    strTableName = table.table;
    strFieldCode = table.codeField;
    strFieldPID = table.parentField;
    KeyNo = table.keyField;
    // "0" is the parent key of a top-level category.
    intPIDValue = QStringLiteral("0");

    suidbCode = new QLineEdit(this);
    suidbCode->setObjectName(QStringLiteral("suidbCode"));
    suidbCode->setMaxLength(20);
    suidnName = new QLineEdit(this);
    suidnName->setObjectName(QStringLiteral("suidnName"));
    suidnName->setMaxLength(60);
    suibtSave = new QPushButton(QStringLiteral("保存"), this);
    suibtSave->setObjectName(QStringLiteral("suibtSave"));
    // Otherwise Qt would press an auto-default button when Enter is hit in one of the fields,
    // saving or closing too early.
    suibtSave->setAutoDefault(false);
    suibtQuit = new QPushButton(QStringLiteral("退出"), this);
    suibtQuit->setObjectName(QStringLiteral("suibtQuit"));
    suibtQuit->setAutoDefault(false);

    auto* codeLabel = new QLabel(QStringLiteral("类别编号"), this);
    codeLabel->setObjectName(QStringLiteral("lblCode"));
    auto* nameLabel = new QLabel(QStringLiteral("类别名称"), this);
    nameLabel->setObjectName(QStringLiteral("lblName"));
    auto* layout = new QVBoxLayout(this);
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(codeLabel);
    codeRow->addWidget(suidbCode);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(suidnName);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(suibtSave);
    buttons->addWidget(suibtQuit);
    layout->addLayout(codeRow);
    layout->addLayout(nameRow);
    // The memo row is built only for a table with a memo column; loading and saving test suidbMemo
    // for null to tell the two cases apart.
    if (!table.memoField.isEmpty()) {
        auto* memoLabel = new QLabel(QStringLiteral("备注"), this);
        memoLabel->setObjectName(QStringLiteral("lblMemo"));
        suidbMemo = forms::NamedMemo(this, "suidbMemo");
        // Room for four lines, the frame above and below, and 8 pixels to spare: with a line
        // spacing of 16 and a frame of 1 that is 64 + 2 + 8 = 74.
        suidbMemo->setFixedHeight(suidbMemo->fontMetrics().lineSpacing() * 4 + 2 * suidbMemo->frameWidth() + 8);
        auto* memoRow = new QHBoxLayout;
        memoRow->addWidget(memoLabel, 0, Qt::AlignTop);
        memoRow->addWidget(suidbMemo);
        layout->addLayout(memoRow);
    }
    // Added last so that the buttons stay below the memo row when there is one.
    layout->addLayout(buttons);

    connect(suibtSave, &QPushButton::clicked, this, &TfrmTypeEdit::suibtSaveClick);
    connect(suibtQuit, &QPushButton::clicked, this, &TfrmTypeEdit::suibtQuitClick);
}

CategoryTable TfrmTypeEdit::tableOfFields() const
{
    // Starts from the declaration to keep the name and memo columns and the flags; the four names
    // a caller can replace are then laid over it and checked, since they go into SQL text.
    CategoryTable table = m_table;
    table.table = strTableName;
    table.codeField = strFieldCode;
    table.parentField = strFieldPID;
    table.keyField = KeyNo;
    db::Dialect::requireSafeIdentifier(table.table);
    db::Dialect::requireSafeIdentifier(table.codeField);
    db::Dialect::requireSafeIdentifier(table.parentField);
    db::Dialect::requireSafeIdentifier(table.keyField);
    return table;
}

void TfrmTypeEdit::OpenDialog()
{
    const CategoryTable table = tableOfFields();
    // Without a statement the whole table is opened and its first row shown; sqlValues is then
    // ignored, as that statement has no placeholders.
    const QString sql = strSql.isEmpty() ? QStringLiteral("SELECT * FROM %1").arg(table.table) : strSql;
    dtsDialog.open(connection(), sql, strSql.isEmpty() ? QVariantList{} : sqlValues);
    dtsDialog.first();
    // An empty result means a new category, so the fields start blank.
    suidbCode->setText(dtsDialog.isEmpty() ? QString() : dtsDialog.value(table.codeField).toString());
    suidnName->setText(dtsDialog.isEmpty() ? QString() : dtsDialog.value(table.nameField).toString());
    if (suidbMemo)
        suidbMemo->setPlainText(dtsDialog.isEmpty() ? QString() : dtsDialog.value(table.memoField).toString());
    // Cleared at each opening, so that leaving the dialog without saving cannot pass on the result
    // of an earlier save.
    strName.clear();
    strSavedKey.clear();
    strSavedAutoCode.clear();
}

void TfrmTypeEdit::showEvent(QShowEvent* event)
{
    TfrmRootDialog::showEvent(event);
    // The dialog lives with its window and is shown for every add and edit.
    if (event->spontaneous())
        return;
    // Skipped above for show events sent by the window system, such as restoring a minimised
    // window; reloading then would throw away what the user has typed.
    OpenDialog();
    suidbCode->setFocus();
}

// Completes and checks the fields, inserts or updates, and closes only after success. When
// something is refused the dialog stays open with the typed text and strName stays empty.
void TfrmTypeEdit::suibtSaveClick()
{
    const CategoryTable table = tableOfFields();
    // A blank code is filled in from the codes of the table. It is written into the field, so the
    // user still sees it if the name check below stops the save.
    if (suidbCode->text().trimmed().isEmpty())
        suidbCode->setText(NextNumericCode(connection(), table.table, table.codeField, 3));
    // Reached with a blank field only when no code could be suggested either.
    if (suidbCode->text().trimmed().isEmpty()) {
        emptyInfo("类别编号");
        suidbCode->setFocus();
        return;
    }
    if (suidnName->text().trimmed().isEmpty()) {
        emptyInfo("类别名称");
        suidnName->setFocus();
        return;
    }
    const QString code = suidbCode->text().trimmed();
    const QString memo = suidbMemo ? suidbMemo->toPlainText() : QString();
    // The row loaded at opening decides: the window's add statement yields none and leads to an
    // insert, its edit statement yields the row to update.
    const bool isNew = !dtsDialog.isActive() || dtsDialog.isEmpty();
    // The parent key and path code matter for an insert only; an update takes its key from the
    // loaded row. The name goes in untrimmed because the store trims it.
    const CategorySave save =
        isNew ? InsertCategory(connection(), context().AccountOptions, table, intPIDValue, strPAutoValue, code, suidnName->text(), memo)
              : UpdateCategory(connection(), table, dtsDialog.value(table.keyField).toString(), code, suidnName->text(), memo);
    switch (save.result) {
    case CategorySaveResult::Saved:
        break;
    case CategorySaveResult::CodeUsed:
        ShowInfo(JoinPhrases({Translate("【"), code, Translate("】"), Translate("已存在。")}));
        suidbCode->setFocus();
        return;
    case CategorySaveResult::NoOrganisationCode:
        ShowInfo(Translate("请在本单位信息中设置机构标志"));
        return;
    case CategorySaveResult::KeysExhausted:
        ShowInfo(Translate("本机构的类别编号已用完（最多9999个），不能再新增类别"));
        return;
    }
    // Comes after the refusals above, so a change is announced only when the table was written.
    AnnounceChange(table.table);
    // Trimmed like the stored name. The check above rules out a blank name, so a non-empty strName
    // reliably means saved.
    strName = suidnName->text().trimmed();
    strSavedKey = save.key;
    strSavedAutoCode = save.autoCode;
    close();
}

// Leaves strName as OpenDialog() cleared it, which the window takes as nothing saved.
void TfrmTypeEdit::suibtQuitClick()
{
    close();
}

// ---------------------------------------------------------------------------------------------
// TfrmTypeBase

TfrmTypeBase::TfrmTypeBase(const forms::FormContext& context, const CategoryTable& table, bool pickMode, QWidget* parent)
    : TfrmRootDialog(context, parent)
    , m_table(table)
    , m_pickMode(pickMode)
{
    setObjectName(windows::FormNameOfClass(table.windowClass));
    setWindowTitle(table.caption);
    strTableName = table.table;
    strParaID = table.parentField;
    strSelfID = table.keyField;
    strName = table.nameField;
    // Can be replaced by another way of running the dialog. The replacement must not return before
    // the dialog is finished, because the add and edit handlers read its result fields straight
    // afterwards.
    runEditDialog = [](TfrmTypeEdit& dialog) { dialog.exec(); };

    suitreeBase = new QTreeWidget(this);
    suitreeBase->setObjectName(QStringLiteral("suitreeBase"));
    suitreeBase->setHeaderHidden(true);
    suitreeBase->setEditTriggers(QAbstractItemView::NoEditTriggers);
    suibtAdd = actionButton(this, "suibtAdd", QStringLiteral("新 增"), bAdd);
    suibtEdit = actionButton(this, "suibtEdit", QStringLiteral("修  改"), bEdit);
    suibtDelete = actionButton(this, "suibtDelete", QStringLiteral("删   除"), bDeleteOrder);
    suiButton1 = actionButton(this, "suiButton1", QStringLiteral("导   出"), bExport);
    suibtQuit = actionButton(this, "suibtQuit", QStringLiteral("退   出"), bQuit);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {suibtAdd, suibtEdit, suibtDelete, suiButton1, suibtQuit})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(suitreeBase, 1);
    layout->addLayout(buttons);
    resize(420, 460);

    // The handlers hang on the actions, not on the buttons, so anything else that triggers an
    // action takes the same path.
    connect(bAdd, &QAction::triggered, this, &TfrmTypeBase::bAddExecute);
    connect(bEdit, &QAction::triggered, this, &TfrmTypeBase::bEditExecute);
    connect(bDeleteOrder, &QAction::triggered, this, &TfrmTypeBase::bDeleteOrderExecute);
    connect(bExport, &QAction::triggered, this, &TfrmTypeBase::bExportExecute);
    connect(bQuit, &QAction::triggered, this, &QWidget::close);
    // Has an effect in pick mode only; ReturnSelection() does nothing otherwise.
    connect(suitreeBase, &QTreeWidget::itemDoubleClicked, this, [this] { ReturnSelection(); });

    // Keeps its field values between uses, so bAddExecute() and bEditExecute() must set those they
    // depend on before each run.
    frmTypeEdit = new TfrmTypeEdit(context, table, this);
}

void TfrmTypeBase::IniForm()
{
    // Read when shown, after the rights check: a refused window reads no category.
    reloadTree();
}

void TfrmTypeBase::reloadTree()
{
    // Deletes the items as well, so no item pointer may be kept across a reload.
    suitreeBase->clear();
    auto* root = new QTreeWidgetItem(QStringList{m_table.rootCaption});
    // The root must be in the tree before the fill, which finds the tree to expand through the
    // node.
    suitreeBase->addTopLevelItem(root);
    // Without a connection the window shows the bare root.
    if (context().connection)
        FillTree(root, QStringLiteral("0"));
}

void TfrmTypeBase::FillTree(QTreeWidgetItem* node, const QString& parentKey)
{
    // The member of the same name hides the free function, so the namespace has to be written out.
    masterdata::FillTree(connection(), m_table, node, parentKey);
}

QString TfrmTypeBase::GetAutoCode(const QString& table, const QString& keyField, const QString& key)
{
    return masterdata::GetAutoCode(connection(), table, keyField, key);
}

void TfrmTypeBase::CheckFormRights()
{
    // A window that asks for a category may always be answered; the module's rights govern the
    // maintenance of the tree from the menu.
    if (m_pickMode)
        OpNoViewRight = false;
    else
        TfrmRootDialog::CheckFormRights();
}

void TfrmTypeBase::FormShow()
{
    TfrmRootDialog::FormShow();
    suitreeBase->setFocus();
    QTreeWidgetItem* root = suitreeBase->topLevelItem(0);
    // Selects the first category, or the root when there is none, so that Add has a parent node
    // from the start.
    suitreeBase->setCurrentItem(root && root->childCount() > 0 ? root->child(0) : root);
}

bool TfrmTypeBase::FormKeyDown(QWidget* focused, QKeyEvent* key)
{
    // The base class gets the key first; only what it leaves is looked at here.
    if (TfrmRootDialog::FormKeyDown(focused, key))
        return true;
    // Return and the keypad's Enter are separate keys in Qt. Both count as handled even outside
    // pick mode, where ReturnSelection() does nothing.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        ReturnSelection();
        return true;
    }
    return false;
}

void TfrmTypeBase::ReturnSelection()
{
    if (!m_pickMode)
        return;
    // The root carries no node data and cannot be picked; the window then stays open.
    const std::optional<TNodeData> data = NodeData(suitreeBase->currentItem());
    if (!data)
        return;
    strReturnTypeNo = data->SonID;
    strPickedTypeNo = data->SonID;
    strReturnAutoCode = data->AutoValue;
    // The name is the caption as displayed, so for a table with translated captions it is the
    // translated text, not the stored one.
    strReturnTypeName = suitreeBase->currentItem()->text(0).trimmed();
    strPickedTypeName = strReturnTypeName;
    close();
}

std::optional<windows::PickedValue> TfrmTypeBase::picked() const
{
    // An empty key stands for no choice: ReturnSelection() sets the fields just before it closes
    // the window.
    if (strReturnTypeNo.isEmpty())
        return std::nullopt;
    return windows::PickedValue{strReturnTypeNo, strReturnTypeName, strReturnAutoCode};
}

void TfrmTypeBase::bAddExecute()
{
    // Asked before the dialog opens, so the user does not fill in a category whose key could not
    // be given; the save reports the same case again.
    if (context().OrgDptNo().isEmpty()) {
        ShowInfo(Translate("请在本单位信息中设置机构标志"));
        return;
    }
    QTreeWidgetItem* node = suitreeBase->currentItem();
    if (!node)
        return;
    // The current node becomes the parent. The root has no data, which leads to parent key "0" and
    // an empty path code.
    const std::optional<TNodeData> parent = NodeData(node);
    // Matches no row on purpose: the dialog opens blank and its save becomes an insert.
    frmTypeEdit->strSql = QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(strTableName);
    frmTypeEdit->sqlValues.clear();
    frmTypeEdit->strTableName = strTableName;
    frmTypeEdit->intPIDValue = parent ? parent->SonID : QStringLiteral("0");
    // The parent's path is read from the table: a category added just now has it there.
    frmTypeEdit->strPAutoValue = parent ? GetAutoCode(strTableName, strSelfID, parent->SonID) : QString();
    frmTypeEdit->KeyNo = strSelfID;
    frmTypeEdit->strFieldPID = strParaID;
    // Cleared before the run as well, so that an old name is not taken for a save if the dialog is
    // never shown.
    frmTypeEdit->strName.clear();
    runEditDialog(*frmTypeEdit);
    strCaption = frmTypeEdit->strName;
    strPAutoVaue = frmTypeEdit->strPAutoValue;
    if (strCaption.isEmpty())
        return;
    // The node is built from what the dialog reports instead of reloading the tree, which keeps
    // the other branches as the user left them.
    TNodeData data;
    data.ParentID = frmTypeEdit->intPIDValue;
    data.SonID = frmTypeEdit->strSavedKey;
    // strCaption is the stored name; only the node shows the translated one.
    data.Soncaption = CategoryCaption(m_table, strCaption);
    data.AutoValue = frmTypeEdit->strSavedAutoCode;
    QTreeWidgetItem* added = AddCategoryNode(node, data);
    node->setExpanded(true);
    suitreeBase->setCurrentItem(added);
}

void TfrmTypeBase::bEditExecute()
{
    QTreeWidgetItem* node = suitreeBase->currentItem();
    // Nothing selected and the root selected both give no data, and there is nothing to edit.
    const std::optional<TNodeData> data = NodeData(node);
    if (!data)
        return;
    if (IsSystemCategory(connection(), m_table, data->SonID)) {
        ShowError(Translate("系统默认，不能修改"));
        return;
    }
    db::Dialect::requireSafeIdentifier(strTableName);
    db::Dialect::requireSafeIdentifier(strSelfID);
    // The names go into the text after the checks above, while the key is bound through sqlValues.
    // The row found makes the dialog's save an update.
    frmTypeEdit->strSql = QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(strTableName, strSelfID);
    frmTypeEdit->sqlValues = {data->SonID};
    frmTypeEdit->strTableName = strTableName;
    frmTypeEdit->KeyNo = strSelfID;
    frmTypeEdit->strFieldPID = strParaID;
    // intPIDValue and strPAutoValue are not set here, because the dialog uses them for an insert
    // only.
    frmTypeEdit->strName.clear();
    runEditDialog(*frmTypeEdit);
    if (frmTypeEdit->strName.isEmpty())
        return;
    // Starts from the old data, as an edit leaves key, parent and path code alone.
    TNodeData changed = *data;
    changed.Soncaption = CategoryCaption(m_table, frmTypeEdit->strName);
    // Text and node data both hold the caption and must change together.
    node->setText(0, changed.Soncaption);
    SetNodeData(node, changed);
}

// The refusals come before the question, so the user is not asked to confirm a deletion already
// known to be impossible.
void TfrmTypeBase::bDeleteOrderExecute()
{
    QTreeWidgetItem* node = suitreeBase->currentItem();
    const std::optional<TNodeData> data = NodeData(node);
    if (!data)
        return;
    if (IsSystemCategory(connection(), m_table, data->SonID)) {
        ShowError(Translate("系统默认，不能删除"));
        return;
    }
    // The table decides, not the tree loaded at open: another workstation may have added below.
    if (node->childCount() > 0 || HasSubcategories(connection(), m_table, data->SonID)) {
        ShowError(Translate("该节点包含下级子结点，不能删除！"));
        return;
    }
    if (AskYesNo(Translate("确实要删除该节点吗？")) != ui::MessageResultYes)
        return;
    // The store can still refuse: a subcategory or a use of the category may have appeared while
    // the question was open. The node is removed only on Deleted.
    switch (DeleteCategory(connection(), m_table, data->SonID)) {
    case CategoryDeleteResult::Deleted:
        AnnounceChange(strTableName);
        // Destroying the item also takes it out of the tree; node must not be used after this.
        delete node;
        break;
    case CategoryDeleteResult::HasSubcategories:
        ShowError(Translate("该节点包含下级子结点，不能删除！"));
        break;
    case CategoryDeleteResult::InUse:
        ShowError(Translate("该记录可能已经发生业务关系！不能删除"));
        break;
    }
}

void TfrmTypeBase::bExportExecute()
{
    if (!context().dialogs)
        return;
    db::Dialect::requireSafeIdentifier(strTableName);
    data::DataSet rows;
    // Reads the table afresh, in key order, so the export holds the stored columns and names
    // rather than the tree's translated captions.
    rows.open(connection(), QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(strTableName, strSelfID));
    // The model is given a pointer to rows, which is declared first and therefore outlives it.
    grid::DataSetModel model(&rows);
    QList<grid::ColumnSpec> gridColumns;
    std::vector<gridexport::ExportColumn> columns;
    std::vector<int> modelColumns;
    // Builds the grid columns and the export columns side by side from the same fields, so a
    // position means the same field in both lists. The field names serve as captions.
    for (const QString& field : rows.fieldNames()) {
        grid::ColumnSpec gridColumn;
        gridColumn.fieldName = field;
        gridColumn.caption = field;
        gridColumns.append(gridColumn);
        gridexport::ExportColumn column;
        column.fieldName = field;
        column.caption = field;
        columns.push_back(column);
        // The size before the push is the index of this field: three fields give 0, 1, 2, so each
        // export column maps to the model column of the same position.
        modelColumns.push_back(static_cast<int>(modelColumns.size()));
    }
    model.setColumns(gridColumns);
    gridexport::ItemModelExportSource source(model, columns, modelColumns);
    gridexport::ExportDataSetAsk(*context().dialogs, this, source, windowTitle());
}

// ---------------------------------------------------------------------------------------------
// The six category windows

TfrmGoodsType::TfrmGoodsType(const forms::FormContext& context, bool pickMode, QWidget* parent)
    : TfrmTypeBase(context, GoodsTypeTable(), pickMode, parent)
{
}

// The spelling of the class name matters: the table's windowClass and the comparison in
// CreateCategoryWindow() use the same letters.
TfrmClientTpye::TfrmClientTpye(const forms::FormContext& context, bool pickMode, QWidget* parent)
    : TfrmTypeBase(context, ClientTypeTable(), pickMode, parent)
{
}

TfrmSupplierType::TfrmSupplierType(const forms::FormContext& context, bool pickMode, QWidget* parent)
    : TfrmTypeBase(context, SupplierTypeTable(), pickMode, parent)
{
}

TfrmDepartMent::TfrmDepartMent(const forms::FormContext& context, bool pickMode, QWidget* parent)
    : TfrmTypeBase(context, DepartmentTable(), pickMode, parent)
{
}

bool TfrmDepartMent::FormKeyDown(QWidget* focused, QKeyEvent* key)
{
    // Taken before the base class sees the key, and counted as handled even when
    // toggleDevelopmentMenu is not set.
    if (key->key() == kF2) {
        if (toggleDevelopmentMenu)
            toggleDevelopmentMenu();
        return true;
    }
    return TfrmTypeBase::FormKeyDown(focused, key);
}

TfrmExpenseType::TfrmExpenseType(const forms::FormContext& context, bool pickMode, QWidget* parent)
    : TfrmTypeBase(context, ExpenseTypeTable(), pickMode, parent)
{
}

TfrmAccountObj::TfrmAccountObj(const forms::FormContext& context, bool pickMode, QWidget* parent)
    : TfrmTypeBase(context, AccountObjTable(), pickMode, parent)
{
}

// Compares the class name exactly, including case, unlike FindCategoryTable(). The names are the
// windowClass values of the table declarations, so a new category window needs an entry in both
// places. The result belongs to the parent, or to the caller when there is none.
TfrmTypeBase* CreateCategoryWindow(const QString& className, const forms::FormContext& context, bool pickMode, QWidget* parent)
{
    if (className == QLatin1String("TfrmGoodsType"))
        return new TfrmGoodsType(context, pickMode, parent);
    if (className == QLatin1String("TfrmClientTpye"))
        return new TfrmClientTpye(context, pickMode, parent);
    if (className == QLatin1String("TfrmSupplierType"))
        return new TfrmSupplierType(context, pickMode, parent);
    if (className == QLatin1String("TfrmDepartMent"))
        return new TfrmDepartMent(context, pickMode, parent);
    if (className == QLatin1String("TfrmExpenseType"))
        return new TfrmExpenseType(context, pickMode, parent);
    if (className == QLatin1String("TfrmAccountObj"))
        return new TfrmAccountObj(context, pickMode, parent);
    // An unknown class name gives null, which the caller has to expect.
    return nullptr;
}

} // namespace lumora::masterdata
