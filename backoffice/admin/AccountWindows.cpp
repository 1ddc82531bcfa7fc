/*
 * Puts the backup, restore and reset dialogs and the operation-log window in front of the
 * functions of AccountAdmin.h: the windows collect input, ask the questions and word the messages,
 * and the database work happens in the functions they call. In the three dialogs a start button
 * runs its checks and questions first, then the work in the same click handler, with a progress
 * bar repainted by hand because the event loop does not run meanwhile. A restore ends the program
 * when it succeeds, while a reset only closes its dialog. The log window keeps the condition and
 * values of its last query, so that the list can be reopened unchanged after a deletion.
 */
#include "backoffice/admin/AccountWindows.h"

#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/forms/NamedWidgets.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/rights/Rights.h"
#include "framework/settings/Pictures.h"
#include "framework/translation/DataSetTranslation.h"
#include "framework/translation/Translate.h"
#include "framework/windows/DialogService.h"
#include "framework/windows/Pickers.h"
#include "platform/db/DbError.h"

namespace lumora::admin {

namespace {

// The bar stays hidden until the first setBar call, so a dialog that has not started its work
// shows none. The range of 0 to 100 is a default that a caller may change afterwards, as the reset
// dialog does.
QProgressBar* progressBar(QWidget* owner, const char* name)
{
    auto* bar = new QProgressBar(owner);
    bar->setObjectName(QLatin1String(name));
    bar->setRange(0, 100);
    bar->hide();
    return bar;
}

void setBar(QProgressBar* bar, int position)
{
    bar->setValue(position);
    bar->show();
    // update() would only queue a paint event, and the callers go straight on into work that
    // blocks the event loop; repaint() draws the new position at once.
    bar->repaint();
}

// The checks of a typed path; false when the work must not start.
bool acceptPath(QLineEdit* field, const char* caption)
{
    // The path is judged as it stands in the field, so callers trim it first. Every refusal that
    // names a mistake puts the focus back into the field; a declined question just returns.
    switch (CheckBackupPath(field->text())) {
    case BackupPath::Ok:
        return true;
    case BackupPath::Empty:
        // The caption is a phrase to be translated, not a finished text: "路径" gives the message
        // 【路径】不能为空 when the translation leaves it unchanged.
        ShowInfo(JoinPhrases({Translate("【"), Translate(caption), Translate("】"), Translate("不能为空")}));
        field->setFocus();
        return false;
    case BackupPath::MissingFolder:
        ShowError(Translate("您输入的文件路径不存在"));
        field->setFocus();
        return false;
    case BackupPath::BareName:
        // A name without a folder is accepted only on Yes. The field keeps the bare name; the
        // caller turns it into a full path with BackupFilePath.
        return AskYesNo(Translate("你没有选择路径，系统将保存到默认的数据库备份目录。") + Translate("是否需要继续？"))
            == ui::MessageResultYes;
    }
    // Each case above returns, so only a value outside the enum gets here, and it refuses the
    // work.
    return false;
}

// The common layout of the backup and restore dialogs.
void layOutFileDialog(QWidget* dialog, QLabel* account, const char* pathCaption, QLineEdit* path, QPushButton* browse,
                      QPushButton* start, QPushButton* cancel, QProgressBar* bar)
{
    auto* form = new QFormLayout;
    form->addRow(QString::fromUtf8("当前帐套"), account);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(path);
    pathRow->addWidget(browse);
    form->addRow(QString::fromUtf8(pathCaption), pathRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addWidget(cancel);
    // Constructing this layout with the dialog installs it as the top layout. The form and the
    // button row are created without a parent and get their owner from addLayout below.
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(form);
    layout->addWidget(bar);
    layout->addLayout(buttons);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TfrmBackUp

TfrmBackUp::TfrmBackUp(const forms::FormContext& context, const AdminContext& admin, QWidget* parent)
    : TfrmRootDialog(context, parent)
    , m_admin(admin)
{
    setObjectName(QStringLiteral("frmBackUp"));
    setWindowTitle(QString::fromUtf8("备份数据"));
    lblAccount = new QLabel(context.AccountOptions.AccountName, this);
    lblAccount->setObjectName(QStringLiteral("lblAccount"));
    dbeBackUpDir = forms::NamedLineEdit(this, "dbeBackUpDir");
    btnBrowse = forms::NamedButton(this, "btnBrowse", ".......");
    btnStart = forms::NamedButton(this, "btnStart", "开始备份");
    btnCancel = forms::NamedButton(this, "btnCancel", "取    消");
    pgbBackup = progressBar(this, "pgbBackup");
    layOutFileDialog(this, lblAccount, "备份路径", dbeBackUpDir, btnBrowse, btnStart, btnCancel, pgbBackup);
    connect(btnBrowse, &QPushButton::clicked, this, &TfrmBackUp::btnBrowseClick);
    connect(btnStart, &QPushButton::clicked, this, &TfrmBackUp::btnStartClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmBackUp::btnBrowseClick()
{
    // Without a dialog service the button does nothing, and the path can still be typed.
    if (!context().dialogs)
        return;
    const QString chosen = context().dialogs->saveFileName(this, JoinPhrases({Translate("保存"), Translate("文件")}),
                                                           Translate("数据备份文件") + QStringLiteral(" (*.dat)"));
    // An empty string means that no file was chosen; the path already in the field is then kept.
    if (!chosen.isEmpty())
        dbeBackUpDir->setText(WithBackupExtension(chosen));
}

void TfrmBackUp::btnStartClick()
{
    // The trimmed text is written back, so that the check, the file path and what the operator
    // sees are the same. A field of blanks becomes empty and is refused as such.
    dbeBackUpDir->setText(dbeBackUpDir->text().trimmed());
    if (!acceptPath(dbeBackUpDir, "备份路径"))
        return;
    // The backup reports no progress of its own, so the bar knows two positions: 20 before the
    // call and 100 after it, also when the backup failed.
    setBar(pgbBackup, 20);
    QString error;
    // The result is a flag plus the reason in `error`, which is shown as the detail of the failure
    // message. The dialog stays open either way, so another backup can follow.
    const bool done = BackupAccountSet(connection(), context().AccountOptions.DBName,
                                       BackupFilePath(dbeBackUpDir->text(), m_admin.defaultBackupFolder), &error);
    setBar(pgbBackup, 100);
    if (done)
        ShowInfo(JoinPhrases({Translate("备份数据"), Translate("成功")}) + Translate("！"));
    else
        ShowError(JoinPhrases({Translate("备份数据"), Translate("失败！")}), error);
    pgbBackup->hide();
}

// ---------------------------------------------------------------------------------------------
// TfrmDataBaseRestore

TfrmDataBaseRestore::TfrmDataBaseRestore(const forms::FormContext& context, const AdminContext& admin, QWidget* parent)
    : TfrmRootDialog(context, parent)
    , m_admin(admin)
{
    setObjectName(QStringLiteral("frmDataBaseRestore"));
    setWindowTitle(QString::fromUtf8("恢复数据"));
    lblAccount = new QLabel(context.AccountOptions.AccountName, this);
    lblAccount->setObjectName(QStringLiteral("lblAccount"));
    dbeRestoreDir = forms::NamedLineEdit(this, "dbeRestoreDir");
    btnBrowse = forms::NamedButton(this, "btnBrowse", ".......");
    btnStart = forms::NamedButton(this, "btnStart", "开始恢复");
    btnCancel = forms::NamedButton(this, "btnCancel", "取    消");
    pgbBackup = progressBar(this, "pgbBackup");
    layOutFileDialog(this, lblAccount, "路径", dbeRestoreDir, btnBrowse, btnStart, btnCancel, pgbBackup);
    connect(btnBrowse, &QPushButton::clicked, this, &TfrmDataBaseRestore::btnBrowseClick);
    connect(btnStart, &QPushButton::clicked, this, &TfrmDataBaseRestore::btnStartClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmDataBaseRestore::btnBrowseClick()
{
    if (!context().dialogs)
        return;
    const QString chosen = context().dialogs->openFileName(this, JoinPhrases({Translate("打开"), Translate("文件")}),
                                                           Translate("备份文件") + QStringLiteral(" (*.dat)"));
    // The chosen name is taken as it is: an existing file is opened, so no extension is appended
    // as in the backup dialog.
    if (!chosen.isEmpty())
        dbeRestoreDir->setText(chosen);
}

void TfrmDataBaseRestore::btnStartClick()
{
    // The warning about overwriting comes before the path is looked at, and anything but Yes
    // leaves the field and the database untouched.
    if (AskYesNo(Translate("警告：恢复以前的数据将覆盖现有帐套的数据。") + QLatin1Char('\n') + Translate("是否需要继续？"))
        != ui::MessageResultYes)
        return;
    dbeRestoreDir->setText(dbeRestoreDir->text().trimmed());
    if (!acceptPath(dbeRestoreDir, "路径"))
        return;
    setBar(pgbBackup, 20);
    // Message polling is paused just before the restore and resumed below for every result. A new
    // return between the two places would leave it switched off.
    if (m_admin.setMessagePolling)
        m_admin.setMessagePolling(false);
    RestoreTargets targets;
    // The restore on PostgreSQL runs from this database while the account database is replaced, so
    // the catalogue has to lie on the same server. Without a catalogue the name is empty.
    targets.standbyDatabase = m_admin.catalogue ? m_admin.catalogue->params().databaseName : QString();
    targets.keptFolder = m_admin.defaultBackupFolder;
    // Called from inside RestoreAccountSet, in the middle of the work, when other sessions are
    // found on a server. Any answer but Yes keeps them, and the restore then ends as SessionsKept.
    targets.confirmKill = [] {
        return AskYesNo(Translate("有其他用户正在使用该帐套，要还原数据库必须断开，连接确实要断开吗？")) == ui::MessageResultYes;
    };
    const RestoreReport report = RestoreAccountSet(connection(), context().AccountOptions.DBName,
                                                   BackupFilePath(dbeRestoreDir->text(), m_admin.defaultBackupFolder), targets);
    setBar(pgbBackup, 100);
    // One message in the screen's language: the refusal's reason, the engine's text only as detail.
    const QString failed = JoinPhrases({Translate("恢复数据"), Translate("失败"), Translate("！")});
    // Restored has no branch here: its message follows further down, after the bar is hidden and
    // polling is on again.
    if (report.result == RestoreResult::Failed)
        ShowError(JoinPhrases({failed, Translate("出错原因"), Translate("："), report.reason}) + Translate("。"), report.detail);
    else if (report.result == RestoreResult::SessionsKept)
        ShowError(JoinPhrases({failed, Translate("可能有其他用户正在使用该帐套")}) + Translate("。"));
    pgbBackup->hide();
    if (m_admin.setMessagePolling)
        m_admin.setMessagePolling(true);
    // After Failed or SessionsKept the dialog stays open with the path still in its field, so the
    // operator can try again.
    if (report.result != RestoreResult::Restored)
        return;
    // The replaced data is named, so that a restore of the wrong file can be undone.
    ShowInfo(JoinPhrases({Translate("恢复数据"), Translate("已完成")}) + QStringLiteral(".") + Translate("原帐套数据已保存为")
             + Translate("：") + QDir::toNativeSeparators(report.keptFile) + QStringLiteral(".") + Translate("系统将退出")
             + QStringLiteral(".") + Translate("请重新登陆") + Translate("！"));
    // The dialog is closed before the program is told to end. The operator has to log in again,
    // because the running session was opened on the data that has just been replaced.
    accept();
    if (m_admin.endProgram)
        m_admin.endProgram();
}

// ---------------------------------------------------------------------------------------------
// TfrmSysTemReset

TfrmSysTemReset::TfrmSysTemReset(const forms::FormContext& context, const AdminContext& admin, QWidget* parent)
    : TfrmRootDialog(context, parent)
    , m_admin(admin)
{
    setObjectName(QStringLiteral("frmSysTemReset"));
    setWindowTitle(QString::fromUtf8("系统重建"));
    chkKeepBase = new QCheckBox(QString::fromUtf8("保留基本资料"), this);
    chkKeepBase->setObjectName(QStringLiteral("chkKeepBase"));
    chkKeepFirst = new QCheckBox(QString::fromUtf8("保留期初信息"), this);
    chkKeepFirst->setObjectName(QStringLiteral("chkKeepFirst"));
    // Opening balances can be kept only together with master data, and chkKeepBase starts
    // unticked, so this box starts disabled.
    chkKeepFirst->setEnabled(false);
    chkKeepUser = new QCheckBox(QString::fromUtf8("保留操作员资料"), this);
    chkKeepUser->setObjectName(QStringLiteral("chkKeepUser"));
    btnStart = forms::NamedButton(this, "btnStart", "开始重建");
    btnCancel = forms::NamedButton(this, "btnCancel", "取消");
    pgbReset = progressBar(this, "pgbReset");
    // The reset passes its own positions to this bar. QProgressBar ignores a value outside its
    // range, so the maximum has to cover the highest position ClearAccountTables reports.
    pgbReset->setRange(0, 130);

    auto* layout = new QVBoxLayout(this);
    for (const char* note : {"系统重建将删除整个帐套的数据", "系统重建前，请务必先备份数据", "在系统重建期确保无人使用该帐套",
                             "保留期初信息包括期初应收、应付、期初库存录入信息"})
        layout->addWidget(new QLabel(QString::fromUtf8(note), this));
    layout->addWidget(chkKeepBase);
    layout->addWidget(chkKeepFirst);
    layout->addWidget(chkKeepUser);
    layout->addWidget(pgbReset);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnStart);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // clicked is emitted for the operator's clicks and not for setChecked() in code, so code that
    // sets a box has to call chkKeepClick itself to bring chkKeepFirst into line.
    connect(chkKeepBase, &QCheckBox::clicked, this, &TfrmSysTemReset::chkKeepClick);
    connect(chkKeepUser, &QCheckBox::clicked, this, &TfrmSysTemReset::chkKeepClick);
    connect(btnStart, &QPushButton::clicked, this, &TfrmSysTemReset::btnStartClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// chkKeepFirst follows chkKeepBase: ticking master data enables and ticks it, unticking disables
// and clears it. While it is enabled the operator may still untick it alone.
void TfrmSysTemReset::chkKeepClick()
{
    chkKeepFirst->setEnabled(chkKeepBase->isChecked());
    chkKeepFirst->setChecked(chkKeepBase->isChecked());
}

void TfrmSysTemReset::btnStartClick()
{
    // The right is checked when the button is pressed, against the database and before any
    // question, so being able to open the dialog is not enough to run the reset.
    if (!IsSystemAdmin(connection(), context().SessionUser.UserCode)) {
        ShowWarning(Translate("对不起，只有系统管理员有该权限！"));
        return;
    }
    if (AskYesNo(Translate("系统重建将删除整个帐套的数据") + QStringLiteral("! ") + Translate("是否需要继续？"))
        != ui::MessageResultYes)
        return;
    ResetOptions options;
    options.keepBase = chkKeepBase->isChecked();
    // keepFirst has a meaning only with keepBase. The condition is repeated here so that the
    // options hold to that rule whatever state the disabled box is in.
    options.keepFirst = chkKeepBase->isChecked() && chkKeepFirst->isChecked();
    options.keepUser = chkKeepUser->isChecked();
    options.storageCountType = context().AccountOptions.StorageCountType;
    const PictureCache cache{m_admin.pictureCacheFolder, m_admin.configIniPath, context().AccountOptions.DBName};
    ResetTargets targets;
    targets.catalogue = m_admin.catalogue;
    targets.accountNo = context().AccountOptions.AccountNo;
    targets.lookupDefaultsFile = m_admin.lookupDefaultsFile;
    // Without a cache folder pictureFolder stays empty, instead of being a path built on an empty
    // root in which the reset would delete *.jpg files.
    if (!m_admin.pictureCacheFolder.isEmpty())
        targets.pictureFolder = cache.tableFolder(QStringLiteral("JBGoodsPicture"));
    targets.configIniPath = m_admin.configIniPath;
    targets.pictureMarkKey = cache.markKey(QStringLiteral("JBGoodsPicture"));
    // The lambda is called during ResetAccountSet, inside its transaction, so it should do no more
    // than move the bar. `targets` is local, so the captured `this` is not used beyond this
    // handler.
    targets.progress = [this](int position) { setBar(pgbReset, position); };
    setBar(pgbReset, 0);
    ResetReport report;
    try {
        report = ResetAccountSet(connection(), context().AccountOptions.DBName, m_admin.defaultBackupFolder, options, targets);
        // With master data kept, the organisation code is unchanged and the report holds an empty
        // one, so it must not be passed on. Otherwise the session is told the code the account set
        // has now.
        if (!options.keepBase && m_admin.organCodeRenewed)
            m_admin.organCodeRenewed(report.organCode);
    } catch (const ResetFailure& failure) {
        // A failure leaves the dialog open with its boxes as ticked. Only ResetFailure is caught
        // here, the one type by which ResetAccountSet reports failures.
        pgbReset->hide();
        // One message in the screen's language: the reason, the engine's text only as detail.
        QString text = JoinPhrases({Translate("系统重建"), Translate("失败"), Translate("！"), Translate("出错原因"), Translate("："),
                                    failure.errorText()})
            + Translate("。");
        // A name in keptFile() means that the account set was emptied although the reset failed.
        // The copy is then the way back to the data, so the message has to name it; in other
        // failures there is no copy to name.
        if (!failure.keptFile().isEmpty())
            text = JoinPhrases({text, Translate("重建前的帐套数据已保存为"), Translate("："), QDir::toNativeSeparators(failure.keptFile())});
        ShowError(text, failure.detail());
        return;
    }
    // The data the reset removed is named, so that a reset of the wrong account set can be undone.
    ShowInfo(JoinPhrases({JoinPhrases({Translate("系统重建"), Translate("完毕")}) + QStringLiteral("!"), Translate("重建前的帐套数据已保存为"),
                          Translate("："), QDir::toNativeSeparators(report.keptFile)}));
    pgbReset->hide();
    accept();
}

// ---------------------------------------------------------------------------------------------
// TfrmSystemLog

TfrmSystemLog::TfrmSystemLog(const forms::FormContext& context, QWidget* parent)
    : TfrmRootSui(context, parent)
{
    setObjectName(QStringLiteral("frmSystemLog"));
    setWindowTitle(QString::fromUtf8("系统日志"));
    edtBeginDate = forms::NamedLineEdit(this, "edtBeginDate");
    edtEndDate = forms::NamedLineEdit(this, "edtEndDate");
    for (QLineEdit* date : {edtBeginDate, edtEndDate})
        date->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    edtComputer = forms::NamedLineEdit(this, "edtComputer");
    edtContent = forms::NamedLineEdit(this, "edtContent");
    edtUserCode = forms::NamedLineEdit(this, "edtUserCode");
    btnPickUser = forms::NamedButton(this, "btnPickUser", ".......");
    edtUserName = forms::NamedLineEdit(this, "edtUserName");
    // The name is for display only: the filter is built from edtUserCode, and a pick fills both.
    edtUserName->setReadOnly(true);
    btnQuery = forms::NamedButton(this, "btnQuery", "查 询");
    btnClear = forms::NamedButton(this, "btnClear", "清除日志");
    dbgLog = new grid::DataGridView(this);
    dbgLog->setObjectName(QStringLiteral("dbgLog"));
    // The model is bound to dtsLog once and for all; later queries reopen the same dataset under
    // it. The grid gets the model in openLog, after the first rows are loaded.
    m_model = new grid::DataSetModel(&dtsLog, this);
    m_model->setReadOnly(true);
    m_model->setColumns({metadata::MakeColumn(QStringLiteral("ActionDate"), Translate("发生时间"), 140),
                         metadata::MakeColumn(QStringLiteral("Computer"), Translate("计算机名"), 110),
                         metadata::MakeColumn(QStringLiteral("UserName"), Translate("用户名"), 100),
                         metadata::MakeColumn(QStringLiteral("ActionContent"), Translate("操作描述"), 300)});

    auto* conditions = new QFormLayout;
    auto* dates = new QHBoxLayout;
    dates->addWidget(edtBeginDate);
    dates->addWidget(new QLabel(QString::fromUtf8("结束日期"), this));
    dates->addWidget(edtEndDate);
    conditions->addRow(QString::fromUtf8("开始日期"), dates);
    conditions->addRow(QString::fromUtf8("计算机名"), edtComputer);
    conditions->addRow(QString::fromUtf8("操作描述"), edtContent);
    auto* user = new QHBoxLayout;
    user->addWidget(edtUserCode);
    user->addWidget(btnPickUser);
    user->addWidget(new QLabel(QString::fromUtf8("用 户 名"), this));
    user->addWidget(edtUserName);
    conditions->addRow(QString::fromUtf8("用户编号"), user);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnQuery);
    buttons->addWidget(btnClear);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(conditions);
    layout->addLayout(buttons);
    layout->addWidget(dbgLog);
    connect(btnPickUser, &QPushButton::clicked, this, &TfrmSystemLog::btnPickUserClick);
    connect(btnQuery, &QPushButton::clicked, this, &TfrmSystemLog::btnQueryClick);
    connect(btnClear, &QPushButton::clicked, this, &TfrmSystemLog::btnClearClick);
}

void TfrmSystemLog::IniForm()
{
    // An empty filter gives the bare " where 1=1 " with no values, so the window opens with the
    // whole log.
    QVariantList values;
    const QString where = SystemLogCondition(connection(), {}, values);
    openLog(where, values);
}

// Every load of the list goes through here. `where` and `values` belong together, as the values
// are bound to the placeholders of that condition, so they are passed and stored as a pair.
void TfrmSystemLog::openLog(const QString& where, const QVariantList& values)
{
    // btnClearClick passes these two members themselves. Assigning a QString or QVariantList to
    // itself leaves it unchanged, so that call works like any other.
    m_where = where;
    m_values = values;
    dtsLog.open(connection(), SystemLogBaseSql() + where, values);
    // Works on the rows just loaded, so it has to follow every open; before it, the new rows would
    // still show the stored name.
    TranslateAdminName(dtsLog, QStringLiteral("UserName"));
    // True only on the first load; later ones leave the installed model in place.
    if (dbgLog->dataSetModel() != m_model)
        dbgLog->setDataSetModel(m_model);
}

void TfrmSystemLog::btnPickUserClick()
{
    if (!context().pickers)
        return;
    // The code typed so far is handed to the picker. When nothing is picked, both fields stay as
    // they were.
    const std::optional<windows::PickedValue> picked = context().pickers->pick(windows::PickerKind::Operator, this, edtUserCode->text());
    if (!picked)
        return;
    edtUserCode->setText(picked->code);
    edtUserName->setText(AdminDisplayName(picked->text));
}

void TfrmSystemLog::btnQueryClick()
{
    LogFilter filter;
    // Text that is no date in this form gives an invalid QDate, which LogFilter takes as no bound:
    // an empty field or "2024-02-30" leaves that side of the period open, while "2024-02-29"
    // limits it.
    filter.beginDate = QDate::fromString(edtBeginDate->text().trimmed(), QStringLiteral("yyyy-MM-dd"));
    filter.endDate = QDate::fromString(edtEndDate->text().trimmed(), QStringLiteral("yyyy-MM-dd"));
    filter.computer = edtComputer->text().trimmed();
    filter.content = edtContent->text().trimmed();
    filter.userCode = edtUserCode->text().trimmed();
    QVariantList values;
    const QString where = SystemLogCondition(connection(), filter, values);
    openLog(where, values);
}

// Deletes the rows dtsLog lists, that is the result of the last query. Conditions typed since then
// without pressing btnQuery have no effect on what is deleted.
void TfrmSystemLog::btnClearClick()
{
    try {
        ClearListedLog(connection(), dtsLog);
    } catch (const db::DbException& e) {
        ShowError(Translate("删除数据失败！"), e.errorText());
    }
    // Reopened after a failure too: the rows are deleted one by one without a transaction, so if
    // the fourth of ten fails, three are gone already and the list has to show the seven left.
    openLog(m_where, m_values);
}

} // namespace lumora::admin
