/*
 * Runs a modal picker over one table: the user narrows a list by search text or category tree and
 * picks a row. The constructor builds the controls from a SelectDeclaration; IniForm then reads
 * the module's SQL, opens the rows for the typed text and fills the tree. Searches and tree clicks
 * go through OpenSelect, which remembers its condition so that RefreshDataSet can repeat it after
 * a row was added or edited. Choosing copies key, code and name into the return members and sets
 * blnSelect, without which picked() returns nothing.
 */
#include "masterdata/pickers/TfrmSelect.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ConditionBuilder.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/metadata/TfrmSetColumns.h"
#include "framework/rights/Rights.h"
#include "framework/translation/ControlTranslator.h"
#include "framework/translation/DataSetTranslation.h"
#include "framework/translation/Translate.h"
#include "masterdata/bases/EditDialogRegistry.h"
#include "masterdata/bases/RootSet.h"
#include "masterdata/bases/Templates.h"
#include "masterdata/categories/CategoryTree.h"
#include "platform/db/DbError.h"

namespace lumora::masterdata {

namespace {

// Auto-default is off because a QDialog would otherwise let Enter press such a button, while
// FormKeyDown gives Enter its own meaning.
QPushButton* Button(const char* caption, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

// A search text longer than any code or name matches nothing, and SQLite refuses a LIKE pattern of
// some 50,000 bytes, which a text handed over from a document line can reach: such a text is
// refused with a message.
constexpr qsizetype kMaxSearchText = 1000;

// Counts UTF-16 units, limit included: 1000 pass, 1001 bring the message. At up to 3 UTF-8 bytes
// per unit, 1000 units are at most 3000 bytes, far below the pattern limit.
bool searchTextFits(const QString& text)
{
    if (text.size() <= kMaxSearchText)
        return true;
    ShowInfo(Translate("查询内容太长") + Translate("！"));
    return false;
}

} // namespace

TfrmSelect::TfrmSelect(const forms::FormContext& context, SelectDeclaration declaration, QWidget* parent)
    : TfrmRootDialog(context, parent)
    , m_declaration(std::move(declaration))
{
    QString formName = m_declaration.className;
    if (formName.startsWith(QLatin1Char('T')))
        formName.remove(0, 1);
    setObjectName(formName);
    setWindowTitle(m_declaration.caption);
    strMDataSQL = m_declaration.dataNo;
    strTableKey = m_declaration.keyField;
    strCodeFieldName = m_declaration.codeField;
    strNameFieldName = m_declaration.nameField;
    strRightModuleNo = m_declaration.rightModuleNo;
    resize(760, 480);

    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Label1 = new QLabel(QString::fromUtf8("关键字"), Panel4);
    Label1->setObjectName(QStringLiteral("Label1"));
    suiCodeWhere = new QLineEdit(Panel4);
    suiCodeWhere->setObjectName(QStringLiteral("suiCodeWhere"));
    suicmbSelectType = new QComboBox(Panel4);
    suicmbSelectType->setObjectName(QStringLiteral("suicmbSelectType"));
    // The item order is fixed: IniForm and siobtQueryClick use index 0 for the code and index 1
    // for the name.
    suicmbSelectType->addItems({QString::fromUtf8("按编号查询"), QString::fromUtf8("按名称查询")});
    siobtQuery = Button("查询", "siobtQuery", Panel4);
    auto* top = new QHBoxLayout(Panel4);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(Label1);
    top->addWidget(suiCodeWhere, 1);
    top->addWidget(suicmbSelectType);
    top->addWidget(siobtQuery);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Panel3 = new QWidget(Splitter1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    suiTreeSelect = new QTreeWidget(Panel3);
    suiTreeSelect->setObjectName(QStringLiteral("suiTreeSelect"));
    suiTreeSelect->setHeaderHidden(true);
    suiTreeSelect->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* treeLayout = new QVBoxLayout(Panel3);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->addWidget(suiTreeSelect);
    dbgSelect = new grid::DataGridView(Splitter1);
    dbgSelect->setObjectName(QStringLiteral("dbgSelect"));
    dbgSelect->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgSelect->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgSelect->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_model = new grid::DataSetModel(&dtsSelect, this);
    m_model->setReadOnly(true);
    dbgSelect->setDataSetModel(m_model);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({180, 560});
    // A declaration without a tree, such as the warehouse picker's, leaves the list the full
    // width; IniForm skips the tree on the same test.
    Panel3->setVisible(m_declaration.tree != nullptr);

    N2 = new QAction(QString::fromUtf8("保存界面"), this);
    N2->setObjectName(QStringLiteral("N2"));
    N3 = new QAction(QString::fromUtf8("修改模块列"), this);
    N3->setObjectName(QStringLiteral("N3"));
    dbgSelect->setContextMenuPolicy(Qt::ActionsContextMenu);
    dbgSelect->addAction(N2);
    dbgSelect->addAction(N3);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    suibtSelect = Button("选择", "suibtSelect", Panel1);
    suibtEdit = Button("修 改", "suibtEdit", Panel1);
    suibtAdd = Button("新 增", "suibtAdd", Panel1);
    suibtQuit = Button("退出", "suibtQuit", Panel1);
    auto* bottom = new QHBoxLayout(Panel1);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch(1);
    bottom->addWidget(suibtSelect);
    bottom->addWidget(suibtEdit);
    bottom->addWidget(suibtAdd);
    bottom->addWidget(suibtQuit);
    suibtEdit->setVisible(!m_declaration.editHidden);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel4);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(Panel1);

    connect(siobtQuery, &QPushButton::clicked, this, &TfrmSelect::siobtQueryClick);
    // itemClicked comes only from mouse clicks, so filling the tree or setting its current item in
    // code loads no rows.
    connect(suiTreeSelect, &QTreeWidget::itemClicked, this, [this] { suiTreeSelectClick(); });
    connect(dbgSelect, &QAbstractItemView::doubleClicked, this, [this] { dbgSelectDblClick(); });
    connect(suibtSelect, &QPushButton::clicked, this, [this] { suibtSelectClick(); });
    connect(suibtAdd, &QPushButton::clicked, bAdd, &QAction::trigger);
    connect(suibtEdit, &QPushButton::clicked, bEdit, &QAction::trigger);
    connect(bAdd, &QAction::triggered, this, &TfrmSelect::bAddExecute);
    connect(bEdit, &QAction::triggered, this, &TfrmSelect::bEditExecute);
    connect(suibtQuit, &QPushButton::clicked, this, &QDialog::close);
    connect(N2, &QAction::triggered, this, &TfrmSelect::N2Click);
    connect(N3, &QAction::triggered, this, &TfrmSelect::N3Click);
}

void TfrmSelect::CheckFormRights()
{
    // A picker is never refused for lack of a module right: adding and editing ask when used.
    OpNoViewRight = false;
}

void TfrmSelect::FormShow()
{
    // The list has the focus, unless the set-up gave it to the tree.
    dbgSelect->setFocus();
    TfrmRootDialog::FormShow();
    TranslateComboBox(suicmbSelectType);
    updateEditButtons();
}

// Without SQL for the module the method ends early, leaving list and tree unfilled. blnSelect is
// cleared first so that a window shown again does not report an earlier choice.
void TfrmSelect::IniForm()
{
    blnSelect = false;
    strSelectSQL = metadata::OpenModuleSql(connection(), strMDataSQL);
    if (strSelectSQL.isEmpty())
        return;
    if (strTableKey.isEmpty())
        strTableKey = metadata::GetModuleKeyField(connection(), strMDataSQL);
    // strWhereSelect is the first part SelectText joins, so a blank one is replaced by a condition
    // true for every row.
    if (strWhereSelect.trimmed().isEmpty())
        strWhereSelect = QStringLiteral(" 1=1");

    QString code = strCodeFieldValue.trimmed();
    QString name = strNameFieldValue.trimmed();
    // One overlong text drops both, and the list opens without a search condition. The || stops at
    // the first refusal, so the message appears once even when both hold the same text.
    if (!searchTextFits(code) || !searchTextFits(name)) {
        code.clear();
        name.clear();
    }
    QString condition;
    // The brackets keep the OR together when SelectText joins it with other conditions. With "12"
    // as both texts, rows whose code or whose name contains 12 appear; the search box then stands
    // on the code search, so a new query looks in the code alone.
    if (!code.isEmpty() && !name.isEmpty()) {
        condition = QLatin1Char('(') + metadata::cond::textLike(strCodeFieldName, metadata::TextMatch::Contains, code) + QStringLiteral(" OR ")
            + metadata::cond::textLike(strNameFieldName, metadata::TextMatch::Contains, name) + QLatin1Char(')');
        suiCodeWhere->setText(code);
        suicmbSelectType->setCurrentIndex(0);
    } else if (!code.isEmpty()) {
        condition = metadata::cond::textLike(strCodeFieldName, metadata::TextMatch::Contains, code);
        suiCodeWhere->setText(code);
        suicmbSelectType->setCurrentIndex(0);
    } else if (!name.isEmpty()) {
        condition = metadata::cond::textLike(strNameFieldName, metadata::TextMatch::Contains, name);
        suiCodeWhere->setText(name);
        suicmbSelectType->setCurrentIndex(1);
    } else {
        suiCodeWhere->clear();
        suicmbSelectType->setCurrentIndex(0);
    }
    OpenSelect(condition);
    initDbGrid(dbgSelect, strMDataSQL);

    if (m_declaration.tree) {
        suiTreeSelect->clear();
        // This item gets no node data here, which is how ApplyTreeNode tells the root from a
        // category.
        auto* root = new QTreeWidgetItem(suiTreeSelect, {m_declaration.treeRootCaption});
        if (m_declaration.treeByAutoCode)
            FillTypeTreeByAutoCode(connection(), *m_declaration.tree, suiTreeSelect);
        else
            FillTypeTree(connection(), *m_declaration.tree, suiTreeSelect, root, QStringLiteral("0"));
        root->setExpanded(true);
        // Called last so that an override finds the tree complete and may open other rows, as
        // TfrmSelectExpense does.
        AfterTreeFilled();
    }
}

// Joins the caller's condition, the client visibility filter where declared, and the search or
// tree condition into the module's SQL. Both OpenSelect and RefreshDataSet build their text here,
// so the filter also holds after a search, a tree click or an edit.
QString TfrmSelect::SelectText(const QString& condition) const
{
    QStringList parts{strWhereSelect};
    if (m_declaration.clientVisibility)
        parts << context().strClientRightFilter;
    parts << condition;
    return FillCondition(strSelectSQL, JoinConditions(parts));
}

void TfrmSelect::OpenSelect(const QString& condition)
{
    if (strSelectSQL.isEmpty())
        return;
    m_lastCondition = condition;
    openRows(SelectText(condition));
}

void TfrmSelect::RefreshDataSet()
{
    if (strSelectSQL.isEmpty())
        return;
    openRows(SelectText(m_lastCondition));
}

// A database error is shown and ends the method: names are not translated and dtsSelectAfterOpen
// is not called. Other exceptions pass through to the caller.
void TfrmSelect::openRows(const QString& sql)
{
    try {
        dtsSelect.open(connection(), sql);
    } catch (const db::DbException& error) {
        ShowError(Translate("打开数据") + Translate("失败") + Translate("！") + Translate("出错原因") + Translate("：")
                  + error.errorText());
        return;
    }
    if (!m_declaration.accountNameFields.isEmpty())
        TranslateAccountNames(dtsSelect, m_declaration.accountNameFields);
    if (!m_declaration.subjectNameFields.isEmpty())
        TranslateSubjectNames(dtsSelect, m_declaration.subjectNameFields);
    dtsSelectAfterOpen();
}

// The new condition replaces the one from a tree click; the two are not combined. An overlong text
// leaves the current rows as they are.
void TfrmSelect::siobtQueryClick()
{
    const QString text = suiCodeWhere->text().trimmed();
    if (!searchTextFits(text))
        return;
    QString condition;
    switch (suicmbSelectType->currentIndex()) {
    case 0:
        condition = metadata::cond::textLike(strCodeFieldName, metadata::TextMatch::Contains, text);
        break;
    case 1:
        condition = metadata::cond::textLike(strNameFieldName, metadata::TextMatch::Contains, text);
        break;
    default:
        if (!text.isEmpty())
            condition = QLatin1Char('(') + metadata::cond::textLike(strCodeFieldName, metadata::TextMatch::Contains, text)
                + QStringLiteral(" OR ") + metadata::cond::textLike(strNameFieldName, metadata::TextMatch::Contains, text)
                + QLatin1Char(')');
        break;
    }
    OpenSelect(condition);
}

void TfrmSelect::suiTreeSelectClick()
{
    ApplyTreeNode(suiTreeSelect->currentItem());
}

// Matches by prefix of AutoCode, so a category also brings in rows of longer codes: AutoValue 01
// covers 0102. Without an item the rows stay as they are.
void TfrmSelect::ApplyTreeNode(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const std::optional<TNodeData> node = NodeData(item);
    // The root (no node data) shows every row the extra condition allows; the search text is
    // not applied.
    OpenSelect(node ? metadata::cond::codePrefix(QStringLiteral("AutoCode"), node->AutoValue) : QString());
}

void TfrmSelect::dbgSelectDblClick()
{
    suibtSelectClick();
}

// Copies the current row into the return members but leaves the window open; suibtSelectClick
// closes it. False, with nothing changed, when the list is closed, empty or has no current row.
bool TfrmSelect::ChooseCurrentRow()
{
    if (!dtsSelect.isActive() || dtsSelect.isEmpty() || dtsSelect.recNo() < 0)
        return false;
    returnKeyValue = dtsSelect.value(strTableKey).toString();
    returnCodeValue = dtsSelect.value(strCodeFieldName).toString();
    returnNameValue = dtsSelect.value(strNameFieldName).toString();
    blnSelect = true;
    return true;
}

void TfrmSelect::suibtSelectClick()
{
    if (ChooseCurrentRow())
        accept();
}

void TfrmSelect::dbgSelectKeyDown()
{
    suibtSelectClick();
}

// Enter without modifiers searches from the search box and chooses from the list, and the base
// then does not see the key; everything else is passed on to it.
bool TfrmSelect::FormKeyDown(QWidget* focused, QKeyEvent* key)
{
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && key->modifiers() == Qt::NoModifier) {
        if (focused == suiCodeWhere) {
            siobtQueryClick();
            return true;
        }
        if (focused == dbgSelect || (focused && dbgSelect->isAncestorOf(focused))) {
            dbgSelectKeyDown();
            return true;
        }
    }
    return TfrmRootDialog::FormKeyDown(focused, key);
}

std::optional<windows::PickedValue> TfrmSelect::picked() const
{
    if (!blnSelect)
        return std::nullopt;
    // The order is key, name, code, unlike in ChooseCurrentRow; all three come from texts, so a
    // swap could go unnoticed.
    return windows::PickedValue{returnKeyValue, returnNameValue, returnCodeValue};
}

void TfrmSelect::updateEditButtons()
{
    const bool dialog = HasEditDialog();
    suibtAdd->setEnabled(dialog);
    suibtEdit->setEnabled(dialog);
}

// Needs a right module, a dialog class and an entry for that class in the session registry. The
// registry is asked at each call, so a dialog counts only once it has been registered.
bool TfrmSelect::HasEditDialog() const
{
    return !m_declaration.rightModuleNo.isEmpty() && !m_declaration.dialogClass.isEmpty()
        && SessionEditDialogs().has(m_declaration.dialogClass);
}

// intEdit is 1 for a new row, with an empty key, and 2 for editing the row of keyValue. The dialog
// is created on first use and reused, so its inputs are set anew before each exec; skipping one
// would carry over the previous run's value.
void TfrmSelect::RunEditDialog(int intEdit, const QString& keyValue)
{
    if (!frmSRootSet)
        frmSRootSet = SessionEditDialogs().create(m_declaration.dialogClass, context(), this);
    if (!frmSRootSet)
        return;
    frmSRootSet->strTableName = m_declaration.table;
    frmSRootSet->strTableKey = strTableKey;
    frmSRootSet->strBaseSQL = strSelectSQL;
    frmSRootSet->strKeyValue = keyValue;
    frmSRootSet->strTypeNOValue.clear();
    frmSRootSet->strTypeNameValue.clear();
    frmSRootSet->intEdit = intEdit;
    frmSRootSet->exec();
}

void TfrmSelect::bAddExecute()
{
    if (strRightModuleNo.isEmpty() || !HasEditDialog())
        return;
    const forms::FormOperator& op = context().SessionUser;
    if (!UserHasRight(connection(), op.sessionUser(), op.UserNo, strRightModuleNo, QStringLiteral("bAdd"))) {
        ShowInfo(Translate("对不起，您没有权限使用该功能，请与后台管理员联系"));
        return;
    }
    if (context().OrgDptNo().trimmed().isEmpty()) {
        ShowInfo(Translate("请在本单位信息中设置机构标志"));
        return;
    }
    RunEditDialog(1, {});
    RefreshDataSet();
}

void TfrmSelect::bEditExecute()
{
    if (strRightModuleNo.isEmpty() || !HasEditDialog())
        return;
    const forms::FormOperator& op = context().SessionUser;
    if (!UserHasRight(connection(), op.sessionUser(), op.UserNo, strRightModuleNo, QStringLiteral("bEdit"))) {
        ShowInfo(Translate("对不起，您没有权限使用该功能，请与后台管理员联系"));
        return;
    }
    if (!dtsSelect.isActive() || dtsSelect.isEmpty())
        return;
    // A query may lack the SysFlag column: findField then gives null and the row may be edited,
    // while a value of 1 marks a system row that is refused.
    const data::Field* sysFlag = dtsSelect.findField(QStringLiteral("SysFlag"));
    if (sysFlag && sysFlag->value().toInt() == 1) {
        ShowError(Translate("系统默认，不能修改"));
        return;
    }
    // Taken before the dialog runs, because RefreshDataSet reopens the data set; locate then
    // returns to the edited row.
    const QString key = dtsSelect.value(strTableKey).toString();
    RunEditDialog(2, key);
    RefreshDataSet();
    dtsSelect.locate(strTableKey, key);
}

void TfrmSelect::N2Click()
{
    SaveGridLayout(dbgSelect, strMDataSQL);
}

// Only system administrators may change the columns. This window keeps its present ones, since
// initDbGrid runs in IniForm and not here.
void TfrmSelect::N3Click()
{
    if (strMDataSQL.isEmpty() || !context().SessionUser.isSystemAdmin) {
        ShowInfo(Translate("对不起，只有系统管理才有该权限！"));
        return;
    }
    metadata::TfrmSetColumns columns(context(), this);
    columns.strIniDataNo = strMDataSQL;
    columns.exec();
    if (columns.blnSave)
        ShowInfo(Translate("模块列已保存，重新打开此窗体可改变列设置"));
}

} // namespace lumora::masterdata
