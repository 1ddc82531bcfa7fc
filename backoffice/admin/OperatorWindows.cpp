/*
 * Runs operator administration: the list of JBUser rows, the dialog that edits one operator, the
 * dialog that grants rights per module, and the password dialog. The windows hold screen state and
 * messages, while checks and writes go through helpers such as SaveOperator, DeleteOperator,
 * SaveOperatorRights and ChangePassword. One edit dialog lives as long as the list and must be
 * primed by AddData or EditData before exec(); its saved signal brings the list back to that
 * operator. In the rights dialog, choosing a group loads both grids, and moving between modules
 * marks the rights again after a short delay.
 */
#include "backoffice/admin/OperatorWindows.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <functional>

#include "framework/forms/NamedWidgets.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/rights/Rights.h"
#include "framework/translation/DataSetTranslation.h"
#include "framework/translation/Translate.h"
#include "framework/windows/RefreshHub.h"
#include "platform/db/DbError.h"

namespace lumora::admin {

namespace {

// IniForm stores a node's AutoValue under this role; selectGroup and suiTreeViewClick read it back
// to tell which group an item stands for.
constexpr int kAutoCodeRole = Qt::UserRole;
// Must differ from kAutoCodeRole: both values sit in column 0 of the same item, and a shared role
// would let GroupNo overwrite AutoValue.
constexpr int kGroupRole = Qt::UserRole + 1;

} // namespace

// ---------------------------------------------------------------------------------------------
// TfrmUserInfo

TfrmUserInfo::TfrmUserInfo(const forms::FormContext& context, QWidget* parent)
    : TfrmRootMDI(context, parent)
{
    setObjectName(QStringLiteral("frmUserInfo"));
    setWindowTitle(QString::fromUtf8("操作员及权限"));
    // This key serves twice: IniForm sets up the grid with it and OpenData looks up the SQL text
    // by it.
    strMDataSQL = QStringLiteral("SQLUser");
    strMTableName = QStringLiteral("JBUser");
    bAdd->setText(QString::fromUtf8("新增"));
    bEdit->setText(QString::fromUtf8("修改"));
    bDeleteOrder->setText(QString::fromUtf8("删除"));
    bQuit->setText(QString::fromUtf8("退出"));
    bbtAA = new QAction(QString::fromUtf8("权限"), this);
    bbtAA->setObjectName(QStringLiteral("bbtAA"));

    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("ToolBar1"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addActions({bAdd, bEdit, bDeleteOrder, bbtAA, bQuit});
    dbgBaseData = new grid::DataGridView(this);
    dbgBaseData->setObjectName(QStringLiteral("dbgBaseData"));
    m_model = new grid::DataSetModel(&dtsBaseData, this);
    m_model->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tools);
    layout->addWidget(dbgBaseData);

    // The list is the dialog's parent, and suibtSaveClick relies on that: it passes parentWidget()
    // to the refresh hub to name the list that reopens through the saved signal instead.
    frmEdit = new TfrmUserEdit(context, this);
    connect(frmEdit, &TfrmUserEdit::saved, this, [this](const QString& userNo) { OpenData(userNo); });
    // Operators saved or deleted in another list show here too.
    ReopenOnChangesOf({QStringLiteral("JBUser")}, [this] { OpenData(); });
    connect(bAdd, &QAction::triggered, this, &TfrmUserInfo::bAddExecute);
    connect(bEdit, &QAction::triggered, this, &TfrmUserInfo::bEditExecute);
    connect(bDeleteOrder, &QAction::triggered, this, &TfrmUserInfo::bDeleteOrderExecute);
    connect(bbtAA, &QAction::triggered, this, &TfrmUserInfo::bbtAAExecute);
    connect(bQuit, &QAction::triggered, this, &QWidget::close);
    connect(dbgBaseData, &QAbstractItemView::doubleClicked, this, [this] {
        // A double click does not pass through the action, so the enabled state has to be tested
        // here; otherwise a disabled bEdit would still open the dialog.
        if (bEdit->isEnabled())
            bEditExecute();
    });
}

void TfrmUserInfo::IniForm()
{
    initDbGrid(dbgBaseData, strMDataSQL);
    OpenData();
}

// Reopens the list and restores the cursor: on userNo if it is given and found, else on the former
// row number, else on the last row. For example, with the cursor on row 4 of rows 0 to 4, deleting
// that row leaves 0 to 3; when setRecNo(4) fails, last() picks row 3.
void TfrmUserInfo::OpenData(const QString& userNo)
{
    const QString sql = metadata::OpenModuleSql(connection(), strMDataSQL);
    if (sql.isEmpty())
        return;
    // Has to be read before open(), which replaces the rows this number refers to.
    const int previousRow = dtsBaseData.recNo();
    // The stored SQL carries %s where a condition belongs; "1=1" holds for any row, so the
    // statement stays valid and nothing is filtered out.
    dtsBaseData.open(connection(), QString(sql).replace(QStringLiteral("%s"), QStringLiteral("1=1")));
    dtsBaseDataAfterOpen();
    // The model is attached once the set has been opened; the comparison keeps later reopenings
    // from attaching the same model again.
    if (dbgBaseData->dataSetModel() != m_model)
        dbgBaseData->setDataSetModel(m_model);
    if (!userNo.isEmpty() && dtsBaseData.locate(QStringLiteral("UserNo"), userNo))
        return;
    // A negative number means there was no current row to return to, and the cursor then stays
    // where open() left it.
    if (previousRow >= 0 && !dtsBaseData.setRecNo(previousRow))
        dtsBaseData.last();
}

// Changes the values in the opened set for display, so it must run again after each open. Code
// that needs the stored name has to read the table, as bEditExecute does.
void TfrmUserInfo::dtsBaseDataAfterOpen()
{
    TranslateDataSetFields(dtsBaseData, QStringLiteral("SysTemDeflault,StoreopDeflault"));
    TranslateAdminName(dtsBaseData, QStringLiteral("UserName"));
}

void TfrmUserInfo::bAddExecute()
{
    // The dialog is shared with editing, so this must come before exec(): it clears the number and
    // the values left from the last operator.
    frmEdit->AddData();
    frmEdit->exec();
}

void TfrmUserInfo::bEditExecute()
{
    if (dtsBaseData.isEmpty())
        return;
    // The stored row, not the shown one: the administrator's name is shown translated.
    QSqlQuery row = connection().exec(
        QStringLiteral("SELECT UserNo, UserCode, UserName, Password, StopFlag FROM JBUser WHERE UserNo=?"),
        {dtsBaseData.value(QStringLiteral("UserNo"))});
    // The row may have been deleted elsewhere since the list was opened; in that case no dialog
    // appears.
    if (!row.next())
        return;
    OperatorRecord record;
    // The indexes follow the SELECT list above, so a column inserted there shifts the ones after
    // it.
    record.UserNo = row.value(0).toString();
    record.UserCode = row.value(1).toString();
    record.UserName = row.value(2).toString();
    record.Password = row.value(3).toString();
    // Just the value 1 counts as stopped; a NULL converts to 0 and reads as not stopped.
    record.StopFlag = row.value(4).toInt() == 1;
    frmEdit->EditData(record);
    frmEdit->exec();
}

// Tests the loaded row first, so that a system operator or the one signed in is refused before the
// question is asked. DeleteOperator can still answer with the same two refusals, and with InUse,
// which the list cannot tell beforehand.
void TfrmUserInfo::bDeleteOrderExecute()
{
    if (!dtsBaseData.isActive() || dtsBaseData.isEmpty())
        return;
    const QString userNo = dtsBaseData.value(QStringLiteral("UserNo")).toString();
    if (dtsBaseData.value(QStringLiteral("SystemFlag")).toInt() == 1) {
        ShowError(Translate("系统默认，不能删除"));
        return;
    }
    if (userNo == context().SessionUser.UserNo) {
        ShowError(Translate("不能删除当前登录的操作员"));
        return;
    }
    if (AskYesNo(Translate("确实要删除该资料吗？")) != ui::MessageResultYes)
        return;
    WriteUserLog(context().SessionUser.UserNo, Translate("删除") + QLatin1Char(' ') + strModuleCName + userNo);
    switch (DeleteOperator(connection(), userNo, context().SessionUser.UserNo)) {
    case OperatorDelete::Deleted:
        // Only this outcome is announced; after a refusal the other lists have nothing new to
        // show.
        AnnounceChange(QStringLiteral("JBUser"));
        break;
    case OperatorDelete::SystemDefault:
        ShowError(Translate("系统默认，不能删除"));
        break;
    case OperatorDelete::CurrentOperator:
        ShowError(Translate("不能删除当前登录的操作员"));
        break;
    case OperatorDelete::InUse:
        ShowError(Translate("该记录可能已经发生业务关系！不能删除"));
        break;
    }
    // Runs after a refusal too, so the list shows the table as it now stands. Without a number to
    // look for, the cursor returns to the same row position, which after a delete holds the next
    // operator.
    OpenData();
}

void TfrmUserInfo::bbtAAExecute()
{
    if (dtsBaseData.isEmpty())
        return;
    TfrmUserRightEdit editor(context(), this);
    // These three must be set before exec(): the number is used to mark and save rights, the code
    // to test for an administrator, and the name is shown at the top.
    editor.strOPN0 = dtsBaseData.value(QStringLiteral("UserNo")).toString();
    editor.strOPCode = dtsBaseData.value(QStringLiteral("UserCode")).toString();
    editor.strOPName = dtsBaseData.value(QStringLiteral("UserName")).toString();
    editor.exec();
}

// ---------------------------------------------------------------------------------------------
// TfrmUserEdit

TfrmUserEdit::TfrmUserEdit(const forms::FormContext& context, QWidget* parent)
    : TfrmRootDialog(context, parent)
{
    setObjectName(QStringLiteral("frmUserEdit"));
    setWindowTitle(QString::fromUtf8("操作员编辑"));
    suidbCode = forms::NamedLineEdit(this, "suidbCode");
    suidbName = forms::NamedLineEdit(this, "suidbName");
    suidbPassword = forms::NamedLineEdit(this, "suidbPassword", true);
    suidbPswConfir = forms::NamedLineEdit(this, "suidbPswConfir", true);
    suidbchkStop = new QCheckBox(QString::fromUtf8("停用"), this);
    suidbchkStop->setObjectName(QStringLiteral("suidbchkStop"));
    chkContinue = new QCheckBox(QString::fromUtf8("保留当前数据继续录入"), this);
    chkContinue->setObjectName(QStringLiteral("chkContinue"));
    suibtSave = forms::NamedButton(this, "suibtSave", "保  存");
    suibtCancel = forms::NamedButton(this, "suibtCancel", "取  消");
    auto* form = new QFormLayout;
    form->addRow(QString::fromUtf8("操作员编号"), suidbCode);
    form->addRow(QString::fromUtf8("操作员名称"), suidbName);
    form->addRow(QString::fromUtf8("密    码"), suidbPassword);
    form->addRow(QString::fromUtf8("密码 确认"), suidbPswConfir);
    form->addRow(QString(), suidbchkStop);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkContinue);
    buttons->addStretch();
    buttons->addWidget(suibtSave);
    buttons->addWidget(suibtCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(suibtSave, &QPushButton::clicked, this, &TfrmUserEdit::suibtSaveClick);
    connect(suibtCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Prepares the dialog for a new operator by leaving the record without a number. With copyCurrent
// the code, name, password and stop flag stay as a starting point for the next entry, but the
// confirmation is emptied in both cases.
void TfrmUserEdit::AddData(bool copyCurrent)
{
    m_userNo.clear();
    if (!copyCurrent) {
        suidbCode->clear();
        suidbName->clear();
        suidbPassword->clear();
        suidbchkStop->setChecked(false);
    }
    suidbPswConfir->clear();
    suidbCode->setFocus();
}

void TfrmUserEdit::EditData(const OperatorRecord& record)
{
    // The number has no field on the screen; it is kept here so that record() can hand it back
    // with the edited values.
    m_userNo = record.UserNo;
    suidbCode->setText(record.UserCode);
    suidbName->setText(record.UserName);
    suidbPassword->setText(record.Password);
    suidbchkStop->setChecked(record.StopFlag);
    // The confirmation is typed again on every save.
    suidbPswConfir->clear();
}

OperatorRecord TfrmUserEdit::record() const
{
    OperatorRecord r;
    r.UserNo = m_userNo;
    // Code and name lose their outer blanks, so " 007 " becomes "007" and a code made of blanks
    // counts as empty.
    r.UserCode = suidbCode->text().trimmed();
    r.UserName = suidbName->text().trimmed();
    // Not trimmed, unlike the code and the name: SaveOperator reports outer blanks as an outcome
    // of its own, and trimming here would hide them.
    r.Password = suidbPassword->text();
    r.StopFlag = suidbchkStop->isChecked();
    return r;
}

void TfrmUserEdit::suibtSaveClick()
{
    // Not const, because the number is read again after the call. For a new operator it goes in
    // empty, and the log entry and the saved signal use what r.UserNo holds afterwards.
    OperatorRecord r = record();
    const OperatorSave outcome =
        SaveOperator(connection(), context().AccountOptions, r, suidbPswConfir->text(), context().SessionUser.isSystemAdmin);
    // Only Saved leaves this switch. The other outcomes return with the dialog open and the typed
    // values kept, and where one field is to blame the focus goes there.
    switch (outcome) {
    case OperatorSave::Saved:
        break;
    case OperatorSave::EmptyCode:
    case OperatorSave::EmptyName:
        ShowInfo(OperatorSaveMessage(outcome));
        (outcome == OperatorSave::EmptyCode ? suidbCode : suidbName)->setFocus();
        return;
    case OperatorSave::PasswordMismatch:
        ShowInfo(OperatorSaveMessage(outcome));
        suidbPswConfir->setFocus();
        return;
    case OperatorSave::PasswordOuterBlank:
        ShowInfo(OperatorSaveMessage(outcome));
        suidbPassword->setFocus();
        return;
    case OperatorSave::LastAdministrator:
        ShowError(OperatorSaveMessage(outcome));
        suidbchkStop->setFocus();
        return;
    case OperatorSave::AdministratorOnly:
        ShowError(OperatorSaveMessage(outcome));
        return;
    case OperatorSave::Refused:
        ShowError(OperatorSaveMessage(outcome));
        suidbCode->setFocus();
        return;
    }
    WriteUserLog(context().SessionUser.UserNo, Translate("保存") + QLatin1Char(' ') + windowTitle() + r.UserNo);
    // The list that opened the dialog goes to the saved operator; the other lists reopen.
    if (context().refresh)
        context().refresh->announce(QStringLiteral("JBUser"), parentWidget());
    // Within one thread this call runs the list's OpenData at once, so the list already stands on
    // the operator when the message appears.
    Q_EMIT saved(r.UserNo);
    ShowInfoBrief(Translate("保存成功"));
    // With the box ticked the dialog stays open for another entry. AddData(true) drops the number,
    // so the next save is not sent under the operator just saved.
    if (chkContinue->isChecked()) {
        AddData(true);
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------------------------
// TfrmUserRightEdit

TfrmUserRightEdit::TfrmUserRightEdit(const forms::FormContext& context, QWidget* parent)
    : TfrmRootDialog(context, parent)
{
    setObjectName(QStringLiteral("frmUserRightEdit"));
    setWindowTitle(QString::fromUtf8("权限设置"));
    suiTreeView = new QTreeWidget(this);
    suiTreeView->setObjectName(QStringLiteral("suiTreeView"));
    suiTreeView->setHeaderHidden(true);
    dbgModule = new grid::DataGridView(this);
    dbgModule->setObjectName(QStringLiteral("dbgModule"));
    dbgRight = new grid::DataGridView(this);
    dbgRight->setObjectName(QStringLiteral("dbgRight"));
    m_moduleModel = new grid::DataSetModel(&dtsModule, this);
    m_moduleModel->setReadOnly(true);
    m_rightModel = new grid::DataSetModel(&dtsRight, this);
    m_rightModel->setReadOnly(true);
    lblUser = new QLabel(this);
    lblUser->setObjectName(QStringLiteral("lblUser"));
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    edtModuleName = forms::NamedLineEdit(this, "edtModuleName");
    suiButton1 = forms::NamedButton(this, "suiButton1", "查找");
    spbtView = forms::NamedButton(this, "spbtView", "授 权");
    spbtAll = forms::NamedButton(this, "spbtAll", "全  选");
    spbtClear = forms::NamedButton(this, "spbtClear", "全 清");
    spbtSave = forms::NamedButton(this, "spbtSave", "保  存");
    spbtQuit = forms::NamedButton(this, "spbtQuit", "取  消");
    tmrDelay100ms = new QTimer(this);
    tmrDelay100ms->setObjectName(QStringLiteral("tmrDelay100ms"));
    // Starting a running timer restarts it, so quick moves through the modules lead to one reload.
    // Moves at 0, 40 and 80 ms give a single timeout at about 180 ms.
    tmrDelay100ms->setSingleShot(true);
    tmrDelay100ms->setInterval(100);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QString::fromUtf8("当前编辑用户: "), this));
    top->addWidget(lblUser);
    top->addStretch();
    top->addWidget(lblStatus);
    auto* find = new QHBoxLayout;
    find->addWidget(new QLabel(QString::fromUtf8("模块名称"), this));
    find->addWidget(edtModuleName);
    find->addWidget(suiButton1);
    auto* grids = new QVBoxLayout;
    grids->addLayout(find);
    grids->addWidget(dbgModule, 2);
    grids->addWidget(dbgRight, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(suiTreeView, 1);
    body->addLayout(grids, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {spbtView, spbtAll, spbtClear, spbtSave, spbtQuit})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body);
    layout->addLayout(buttons);

    connect(suiTreeView, &QTreeWidget::itemClicked, this, &TfrmUserRightEdit::suiTreeViewClick);
    connect(&dtsModule, &data::DataSet::currentChanged, this, [this] {
        // The flag is false while suiTreeViewClick loads the sets and while spbtSaveClick saves,
        // so cursor moves made by the code do not start the timer.
        if (m_scrollAttached)
            tmrDelay100ms->start();
    });
    connect(tmrDelay100ms, &QTimer::timeout, this, &TfrmUserRightEdit::tmrDelay100msTimer);
    connect(dbgModule, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // The model is read-only, so a tick is changed by this click and not by a cell editor.
        // Clicks in the name column change no tick.
        if (index.isValid() && m_moduleModel->columns().value(index.column()).fieldName == QLatin1String("SelectFlag"))
            moduleTickClick(index.row());
    });
    connect(dbgRight, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && m_rightModel->columns().value(index.column()).fieldName == QLatin1String("SelectFlag"))
            rightTickClick(index.row());
    });
    connect(spbtView, &QPushButton::clicked, this, &TfrmUserRightEdit::spbtViewClick);
    connect(spbtAll, &QPushButton::clicked, this, &TfrmUserRightEdit::spbtAllClick);
    connect(spbtClear, &QPushButton::clicked, this, &TfrmUserRightEdit::spbtClearClick);
    connect(spbtSave, &QPushButton::clicked, this, &TfrmUserRightEdit::spbtSaveClick);
    connect(spbtQuit, &QPushButton::clicked, this, &TfrmUserRightEdit::spbtQuitClick);
    connect(suiButton1, &QPushButton::clicked, this, &TfrmUserRightEdit::suiButton1Click);
    connect(edtModuleName, &QLineEdit::returnPressed, this, &TfrmUserRightEdit::suiButton1Click);
}

// Tests the operator who is signed in, not the one being edited, and then builds the group tree.
// The grids stay unfilled until a group is chosen.
void TfrmUserRightEdit::IniForm()
{
    if (!IsSystemAdmin(connection(), context().SessionUser.UserCode)) {
        ShowWarning(Translate("对不起，只有系统管理员有该权限！"));
        // Queued, so that the dialog closes from the event loop after this set-up call has
        // returned.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    blnChange = false;
    setGrantMode(false);
    lblUser->setText(strOPName);
    suiTreeView->clear();
    // The root is a heading, not a group. It is the one item without a parent, and that is how
    // selectGroup and suiTreeViewClick tell it apart.
    auto* root = new QTreeWidgetItem(suiTreeView, {Translate("系统模块组")});
    // The lambda calls itself, so it needs a named std::function type, which auto could not give,
    // and captures that variable by reference. The recursion ends at nodes without children.
    const std::function<void(QTreeWidgetItem*, const QList<ModuleGroupNode>&)> add =
        [&add](QTreeWidgetItem* parent, const QList<ModuleGroupNode>& nodes) {
            for (const ModuleGroupNode& node : nodes) {
                auto* item = new QTreeWidgetItem(parent, {node.Soncaption});
                item->setData(0, kAutoCodeRole, node.AutoValue);
                item->setData(0, kGroupRole, node.GroupNo);
                add(item, node.children);
            }
        };
    add(root, LoadModuleGroupTree(connection()));
    root->setExpanded(true);
}

// Tests the operator being edited, by strOPCode; IniForm makes the same test for the one signed
// in.
bool TfrmUserRightEdit::editedIsAdministrator()
{
    return IsSystemAdmin(connection(), strOPCode);
}

// intViewFlag is 2 while granting and 1 while viewing, and the tick handlers act only on 2. The
// button names the mode a click leads to and the label the present one: while granting, the button
// reads "查 看" and the label "授权".
void TfrmUserRightEdit::setGrantMode(bool grant)
{
    intViewFlag = grant ? 2 : 1;
    spbtView->setText(Translate(grant ? "查 看" : "授 权"));
    lblStatus->setText(Translate(grant ? "授权" : "查看"));
    spbtAll->setVisible(grant);
    spbtClear->setVisible(grant);
    spbtSave->setVisible(grant);
}

// Ticking modules alone does not set blnChange, so their ticks survive moves in the grid and
// several modules can be ticked before the rights are chosen. Once a right has been toggled, the
// next move or group change asks, and after either answer the module ticks are cleared.
void TfrmUserRightEdit::askToSaveAndClear()
{
    if (!blnChange)
        return;
    if (AskYesNo(Translate("权限设置已改变！要保存设置吗？")) == ui::MessageResultYes)
        spbtSaveClick();
    blnChange = false;
    SetAllModules(dtsModule, false);
}

// Chooses a group from code, the first one in tree order whose AutoValue matches. False means no
// group has that code, and the selection is left as it was.
bool TfrmUserRightEdit::selectGroup(const QString& autoCode)
{
    for (QTreeWidgetItemIterator it(suiTreeView); *it; ++it) {
        if ((*it)->parent() && (*it)->data(0, kAutoCodeRole).toString() == autoCode) {
            suiTreeView->setCurrentItem(*it);
            // setCurrentItem does not emit itemClicked, so the handler that loads the grids is
            // called by hand.
            suiTreeViewClick();
            return true;
        }
    }
    return false;
}

void TfrmUserRightEdit::suiTreeViewClick()
{
    // Must come before the loading below: a save reads dtsModule and dtsRight, which are about to
    // be refilled for the new group.
    askToSaveAndClear();
    const QTreeWidgetItem* item = suiTreeView->currentItem();
    // A click on the heading ends here, and the grids keep the group they show.
    if (!item || !item->parent())
        return;
    const QString autoCode = item->data(0, kAutoCodeRole).toString();
    m_scrollAttached = false;
    P_GroupRight(connection(), autoCode, dtsRight);
    P_IniModuleName(connection(), autoCode, dtsModule);
    m_scrollAttached = true;
    m_rightModel->setColumns({metadata::MakeColumn(QStringLiteral("RightTypeName"), Translate("权限名称"), 120, true, true),
                              metadata::MakeColumn(QStringLiteral("SelectFlag"), Translate("选  择"), 60)});
    m_moduleModel->setColumns({metadata::MakeColumn(QStringLiteral("ModuleName"), Translate("模块名称"), 160, true, true),
                               metadata::MakeColumn(QStringLiteral("SelectFlag"), Translate("选   择"), 60)});
    if (dbgRight->dataSetModel() != m_rightModel)
        dbgRight->setDataSetModel(m_rightModel);
    if (dbgModule->dataSetModel() != m_moduleModel)
        dbgModule->setDataSetModel(m_moduleModel);
    // Called directly, so the current module's rights are marked without the delay. blnChange is
    // false by now, so the question does not come a second time.
    tmrDelay100msTimer();
}

void TfrmUserRightEdit::tmrDelay100msTimer()
{
    // The method is also called directly from suiTreeViewClick; a timeout still pending from an
    // earlier move would otherwise mark the rights once more.
    tmrDelay100ms->stop();
    askToSaveAndClear();
    if (!dtsModule.isActive() || dtsModule.isEmpty() || !dtsRight.isActive())
        return;
    const QVariant moduleId = dtsModule.value(QStringLiteral("ModuleId"));
    if (moduleId.isNull())
        return;
    MarkOperatorRights(connection(), strOPN0, editedIsAdministrator(), moduleId, dtsRight);
}

// Switching back to viewing neither saves nor drops a change: blnChange stays set, and the
// question comes at the next move or on quitting. Granting is refused for an administrator, who
// holds all rights already.
void TfrmUserRightEdit::spbtViewClick()
{
    if (intViewFlag == 2) {
        setGrantMode(false);
        return;
    }
    if (editedIsAdministrator()) {
        ShowInfo(Translate("系统管理员拥有全部权限，不需要授权"));
        return;
    }
    setGrantMode(true);
}

// Works on the modules of the loaded group, not on the rights grid, and leaves blnChange alone, as
// moduleTickClick does. No mode test is needed for a click, since setGrantMode hides the button
// while viewing.
void TfrmUserRightEdit::spbtAllClick()
{
    SetAllModules(dtsModule, true);
}

void TfrmUserRightEdit::spbtClearClick()
{
    SetAllModules(dtsModule, false);
}

void TfrmUserRightEdit::moduleTickClick(int row)
{
    // Besides testing the row, setRecNo makes it current, which the value and setValue calls below
    // depend on.
    if (intViewFlag != 2 || !dtsModule.setRecNo(row))
        return;
    // 1 turns into 0; anything else, NULL included, turns into 1.
    dtsModule.setValue(QStringLiteral("SelectFlag"), dtsModule.value(QStringLiteral("SelectFlag")).toInt() == 1 ? 0 : 1);
    dtsModule.checkBrowseMode();
}

void TfrmUserRightEdit::rightTickClick(int row)
{
    if (intViewFlag != 2 || !dtsRight.setRecNo(row))
        return;
    // The module under the cursor itself must be ticked. With module A ticked and the cursor on an
    // unticked B, the click brings the warning and no right changes.
    if (dtsModule.isEmpty() || dtsModule.value(QStringLiteral("SelectFlag")).toInt() != 1) {
        ShowWarning(Translate("请选择授权模块名"));
        return;
    }
    ToggleRight(dtsRight);
    // Set on each toggle without comparing with the stored rights, so ticking a right and
    // unticking it again still leads to the question.
    blnChange = true;
}

void TfrmUserRightEdit::spbtSaveClick()
{
    if (!dtsModule.isActive() || dtsModule.isEmpty())
        return;
    // Cursor moves during the save must not start the timer, whose handler would mark dtsRight
    // afresh from the database.
    m_scrollAttached = false;
    try {
        SaveOperatorRights(connection(), strOPN0, dtsModule, dtsRight);
    } catch (const db::DbException&) {
        ShowError(Translate("保存失败"));
    }
    // Placed after the catch so that a failed save gets here too; if the flag stayed false, moving
    // between modules would no longer mark their rights.
    m_scrollAttached = true;
    blnChange = false;
}

// Answering yes saves and keeps the dialog open; the next press finds blnChange false and closes
// at once. Any other answer closes without saving.
void TfrmUserRightEdit::spbtQuitClick()
{
    if (blnChange) {
        if (AskYesNo(Translate("权限设置已改变！要保存设置吗？")) == ui::MessageResultYes) {
            spbtSaveClick();
            return;
        }
    }
    reject();
}

// Searches from the top, so repeating the same text finds the same row again. The match is a
// case-sensitive part of the name, empty text matches the first row, and without a match the
// cursor stays put.
void TfrmUserRightEdit::suiButton1Click()
{
    if (!dtsModule.isActive() || dtsModule.isEmpty()) {
        ShowInfo(TranslatePieces({QStringLiteral("请选择"), QStringLiteral("【"), QStringLiteral("模块组"), QStringLiteral("】")}));
        return;
    }
    dbgModule->setFocus();
    const QString text = edtModuleName->text();
    for (int row = 0; row < dtsModule.recordCount(); ++row) {
        if (dtsModule.valueAt(row, dtsModule.fieldIndex(QStringLiteral("ModuleName"))).toString().contains(text)) {
            // Moving the cursor also starts the delay timer, which then marks the rights of the
            // module found.
            dtsModule.setRecNo(row);
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// TfrmChangePasswoed

TfrmChangePasswoed::TfrmChangePasswoed(const forms::FormContext& context, QWidget* parent)
    : TfrmRootDialog(context, parent)
{
    setObjectName(QStringLiteral("frmChangePasswoed"));
    setWindowTitle(QString::fromUtf8("修改密码"));
    lblUser = new QLabel(Translate("当前用户") + QStringLiteral(" : ") + AdminDisplayName(context.SessionUser.UserName), this);
    lblUser->setObjectName(QStringLiteral("lblUser"));
    edtOldPassword = forms::NamedLineEdit(this, "edtOldPassword", true);
    edtNewPassword = forms::NamedLineEdit(this, "edtNewPassword", true);
    edtConfirm = forms::NamedLineEdit(this, "edtConfirm", true);
    btnOk = forms::NamedButton(this, "btnOk", "确    定");
    btnCancel = forms::NamedButton(this, "btnCancel", "取    消");
    auto* form = new QFormLayout;
    form->addRow(QString::fromUtf8("旧密码"), edtOldPassword);
    form->addRow(QString::fromUtf8("新密码"), edtNewPassword);
    form->addRow(QString::fromUtf8("新密码确认"), edtConfirm);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblUser);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &TfrmChangePasswoed::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmChangePasswoed::btnOkClick()
{
    // The texts go in as typed, since a blank at either end is one of the outcomes reported back.
    // Each refusal returns with the dialog open and the focus on the field to correct; only
    // Changed goes on to the message and accept().
    switch (ChangePassword(connection(), context().SessionUser.UserCode, edtOldPassword->text(), edtNewPassword->text(),
                           edtConfirm->text())) {
    case PasswordChange::WrongOldPassword:
        ShowError(Translate("您输入的旧密码不正确"));
        edtOldPassword->setFocus();
        return;
    case PasswordChange::ConfirmationMismatch:
        ShowError(Translate("您输入新密码与新密码确认不一致"));
        edtConfirm->setFocus();
        return;
    case PasswordChange::OuterBlank:
        ShowError(PasswordOuterBlankMessage());
        edtNewPassword->setFocus();
        return;
    case PasswordChange::Changed:
        break;
    }
    ShowInfo(JoinPhrases({Translate("修改"), Translate("成功")}) + Translate("！"));
    accept();
}

} // namespace lumora::admin
