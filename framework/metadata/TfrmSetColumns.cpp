/*
 * Lets an administrator set a caption, width and visibility of their own for the columns of each
 * module. IniForm fills the tree; making a leaf current, by hand or through the search, triggers
 * suiTreeModuleChange, which settles pending changes and loads that module into dtsColumns.
 * blnChange links the cell clicks to the question asked before another module replaces the rows.
 * Saving closes the dialog if it was opened for a given module, and otherwise reloads the module
 * on show.
 */
#include "framework/metadata/TfrmSetColumns.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "framework/messagebox/MessageBox.h"
#include "framework/translation/DataSetTranslation.h"
#include "framework/translation/Translate.h"

namespace lumora::metadata {

namespace {

constexpr int kDataNoRole = Qt::UserRole;
constexpr int kParentRole = Qt::UserRole + 1;
// A click on a cell of these fields marks the settings as changed. The names must match those in
// the column list of OpenModuleColumns.
const QStringList kClientColumns = {QStringLiteral("CClientName"), QStringLiteral("ClientWidth"), QStringLiteral("ClientVisibleFlag")};

} // namespace

TfrmSetColumns::TfrmSetColumns(const forms::FormContext& context, QWidget* parent)
    : TfrmRootDialog(context, parent)
{
    setObjectName(QStringLiteral("frmSetColumns"));
    setWindowTitle(QString::fromUtf8("模块列设置"));
    suiTreeModule = new QTreeWidget(this);
    suiTreeModule->setObjectName(QStringLiteral("suiTreeModule"));
    suiTreeModule->setHeaderHidden(true);
    dbgColumns = new grid::DataGridView(this);
    dbgColumns->setObjectName(QStringLiteral("dbgColumns"));
    m_model = new grid::DataSetModel(&dtsColumns, this);
    suiEdtModlueName = new QLineEdit(this);
    suiEdtModlueName->setObjectName(QStringLiteral("suiEdtModlueName"));
    suiEdtDataNo = new QLineEdit(this);
    suiEdtDataNo->setObjectName(QStringLiteral("suiEdtDataNo"));
    // Hidden, yet part of the search: IniForm puts strIniDataNo here and suiButton1Click reads it.
    suiEdtDataNo->hide();
    suiButton1 = new QPushButton(QString::fromUtf8("查找"), this);
    suiButton1->setObjectName(QStringLiteral("suiButton1"));
    spbtSave = new QPushButton(QString::fromUtf8("保   存"), this);
    spbtSave->setObjectName(QStringLiteral("spbtSave"));
    spbtCancel = new QPushButton(QString::fromUtf8("取  消"), this);
    spbtCancel->setObjectName(QStringLiteral("spbtCancel"));
    spbtDefault = new QPushButton(QString::fromUtf8("恢复默认值"), this);
    spbtDefault->setObjectName(QStringLiteral("spbtDefault"));

    auto* find = new QHBoxLayout;
    find->addWidget(new QLabel(QString::fromUtf8("模块名称"), this));
    find->addWidget(suiEdtModlueName);
    find->addWidget(suiEdtDataNo);
    find->addWidget(suiButton1);
    auto* body = new QHBoxLayout;
    body->addWidget(suiTreeModule, 1);
    body->addWidget(dbgColumns, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(spbtDefault);
    buttons->addWidget(spbtSave);
    buttons->addWidget(spbtCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(find);
    layout->addLayout(body);
    layout->addLayout(buttons);

    // Fires for changes made by code too, so the search opens a module just by making its item
    // current.
    connect(suiTreeModule, &QTreeWidget::currentItemChanged, this, &TfrmSetColumns::suiTreeModuleChange);
    connect(dbgColumns, &QAbstractItemView::clicked, this, &TfrmSetColumns::dbgColumnsCellClick);
    connect(spbtSave, &QPushButton::clicked, this, &TfrmSetColumns::spbtSaveClick);
    connect(spbtCancel, &QPushButton::clicked, this, &TfrmSetColumns::spbtCancelClick);
    connect(spbtDefault, &QPushButton::clicked, this, &TfrmSetColumns::spbtDefaultClick);
    connect(suiButton1, &QPushButton::clicked, this, &TfrmSetColumns::suiButton1Click);
    connect(suiEdtModlueName, &QLineEdit::returnPressed, this, &TfrmSetColumns::suiButton1Click);
    connect(suiEdtDataNo, &QLineEdit::returnPressed, this, &TfrmSetColumns::suiButton1Click);
}

void TfrmSetColumns::IniForm()
{
    // The columns every operator sees: administrators only, from the main menu as from a window.
    if (!context().SessionUser.isSystemAdmin) {
        OpNoViewRight = true;
        ShowInfo(Translate("对不起，只有系统管理员有该权限！"));
        return;
    }
    suiTreeModule->clear();
    auto* root = new QTreeWidgetItem(suiTreeModule, {Translate("系统模块")});
    // The qualifier is needed: inside the class, the member of the same name hides the free
    // function that reads the modules.
    BuildModuleTree(root, metadata::BuildModuleTree(connection()));
    root->setExpanded(true);
    suiTreeModule->setFocus();
    blnChange = false;
    blnSave = false;
    // Opening at a given module reuses the search, which goes by number only while the name field
    // is empty.
    suiEdtDataNo->setText(strIniDataNo);
    if (!strIniDataNo.isEmpty())
        suiButton1Click();
}

// Adds the nodes depth first and calls itself for the children; a node with an empty child list
// ends the recursion.
void TfrmSetColumns::BuildModuleTree(QTreeWidgetItem* parent, const QList<ModuleNode>& nodes)
{
    for (const ModuleNode& node : nodes) {
        auto* item = new QTreeWidgetItem(parent, {node.Soncaption});
        item->setData(0, kDataNoRole, node.SonName);
        item->setData(0, kParentRole, node.ParentName);
        BuildModuleTree(item, node.children);
    }
}

// Groups yield an empty string. So does the root when there are no modules, because no data number
// was ever set on it.
QString TfrmSetColumns::selectedDataNo() const
{
    const QTreeWidgetItem* item = suiTreeModule->currentItem();
    if (!item || item->childCount() > 0)
        return {};
    return item->data(0, kDataNoRole).toString();
}

void TfrmSetColumns::suiTreeModuleChange()
{
    const QTreeWidgetItem* item = suiTreeModule->currentItem();
    // Groups have no columns to show. The parent test covers a root without children, which would
    // otherwise pass for a leaf.
    if (!item || item->childCount() > 0 || item->parent() == nullptr)
        return;
    // Must come before the new module is opened, since dtsColumns still holds the rows of the
    // previous one. Say a cell of leaf A is clicked, then a group, then leaf B: the group returns
    // early with the mark kept, and at B the question is asked and A's rows are saved. Any answer
    // but Yes drops the changes.
    if (blnChange && AskYesNo(Translate("列设置已改变！要保存设置吗？")) == ui::MessageResultYes)
        SaveModuleColumns(connection(), dtsColumns);
    blnChange = false;
    OpenModuleColumns(item->data(0, kDataNoRole).toString());
}

void TfrmSetColumns::OpenModuleColumns(const QString& dataNo)
{
    // Remembered so that spbtSaveClick can reload this module even if a group has since been
    // selected in the tree.
    m_openDataNo = dataNo;
    metadata::OpenModuleColumns(connection(), dataNo, dtsColumns);
    // The default captions are shown in the session language and never written back.
    TranslateDataSetFields(dtsColumns, QStringLiteral("SqCFieldName"));
    m_model->setColumns({MakeColumn(QStringLiteral("SqCFieldName"), Translate("默认列名"), 120, true, true),
                         MakeColumn(QStringLiteral("FieldWidth"), Translate("宽 度"), 60, true, true),
                         MakeColumn(QStringLiteral("VisibleFlag"), Translate("默认可见"), 60, true, true),
                         MakeColumn(QStringLiteral("CClientName"), Translate("自定义列名"), 120),
                         MakeColumn(QStringLiteral("ClientWidth"), Translate("自定义宽度"), 70),
                         MakeColumn(QStringLiteral("ClientVisibleFlag"), Translate("是否可见"), 60)});
    // The model is attached at the first opening. Later ones keep it and only apply the new column
    // layout to the grid.
    if (dbgColumns->dataSetModel() != m_model)
        dbgColumns->setDataSetModel(m_model);
    else
        dbgColumns->applyColumnLayout();
}

void TfrmSetColumns::dbgColumnsCellClick(const QModelIndex& index)
{
    // The mark follows the click and does not compare values. With the six columns set above, a
    // click in columns 0 to 2 leaves it alone, while 3 to 5 set it.
    if (index.isValid() && index.column() < m_model->columns().size()
        && kClientColumns.contains(m_model->columns()[index.column()].fieldName))
        blnChange = true;
}

void TfrmSetColumns::spbtSaveClick()
{
    // Inactive until a module has been opened; there is nothing to write then.
    if (dtsColumns.isActive()) {
        SaveModuleColumns(connection(), dtsColumns);
    }
    blnChange = false;
    if (!strIniDataNo.isEmpty()) {
        // Cleared so that a further run of IniForm would not select this module again; blnSave
        // tells the caller that the dialog ended through Save.
        strIniDataNo.clear();
        blnSave = true;
        accept();
    } else if (!m_openDataNo.isEmpty()) {
        OpenModuleColumns(m_openDataNo);
    }
}

void TfrmSetColumns::spbtCancelClick()
{
    // Closes without the question that a change of module would ask, and without calling
    // SaveModuleColumns.
    reject();
}

void TfrmSetColumns::spbtDefaultClick()
{
    // Taken from the tree selection and not from m_openDataNo, so with a group selected nothing is
    // restored.
    const QString dataNo = selectedDataNo();
    if (dataNo.isEmpty())
        return;
    if (AskYesNo(Translate("确实要恢复默认值吗？")) != ui::MessageResultYes)
        return;
    RestoreDefaultColumns(connection(), dataNo);
}

// Finds the first item, in tree order from the top, whose caption contains the name; the number is
// used only if the name is empty. Part of the text is enough and case counts: "12" also matches a
// number such as "3120". Repeating a search finds the same item again, which changes no selection
// and reloads nothing.
void TfrmSetColumns::suiButton1Click()
{
    const QString name = suiEdtModlueName->text();
    const QString dataNo = suiEdtDataNo->text();
    if (name.isEmpty() && dataNo.isEmpty())
        return;
    QTreeWidgetItem* root = suiTreeModule->topLevelItem(0);
    for (QTreeWidgetItemIterator it(suiTreeModule); *it; ++it) {
        QTreeWidgetItem* item = *it;
        // The root is only a heading, so a search text that occurs in its caption must not stop
        // there.
        if (item == root)
            continue;
        const bool match = !name.isEmpty() ? item->text(0).contains(name, Qt::CaseSensitive)
                                           : item->data(0, kDataNoRole).toString().contains(dataNo, Qt::CaseSensitive);
        if (match) {
            suiTreeModule->scrollToItem(item);
            suiTreeModule->setCurrentItem(item);
            return;
        }
    }
}

} // namespace lumora::metadata
