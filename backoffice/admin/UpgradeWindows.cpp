/*
 * Maintains the list of database versions with their upgrade scripts and builds the release files
 * from the account set in use. TfrmCreateUpgrade keeps the rows of XTUpgrade in dtsUpgrade, which
 * the grid and the script memos share; new, changed and deleted rows stay there until saveVersions
 * applies them as a batch. TfrmVesionInput supplies the number and date of a new version and hands
 * them back through its public fields. A build stores pending edits, writes the upgrade pack and
 * then backs up the account set, in that order.
 */
#include "backoffice/admin/UpgradeWindows.h"

#include <QDateEdit>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "accountdb/UpgradePack.h"
#include "backoffice/admin/AccountAdmin.h"
#include "backoffice/admin/UpgradeBuilder.h"
#include "framework/forms/NamedWidgets.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/rights/Rights.h"
#include "framework/translation/Translate.h"
#include "framework/windows/DialogService.h"
#include "platform/db/DbAdmin.h"
#include "platform/db/DbError.h"
#include "platform/grid/DateEdit.h"

namespace lumora::admin {

namespace {

// The database and data set exceptions carry their own message text, so they are tried before the
// plain what(), which is read in the local 8-bit encoding.
QString errorTextOf(const std::exception& e)
{
    if (const auto* dbError = dynamic_cast<const db::DbException*>(&e))
        return dbError->errorText();
    if (const auto* dataError = dynamic_cast<const data::DataSetError*>(&e))
        return dataError->message();
    return QString::fromLocal8Bit(e.what());
}

// A refusal of the version input: "【版本号】" and the predicate.
QString versionRefusal(const char* predicate)
{
    return JoinPhrases({Translate("【"), Translate("版本号"), Translate("】"), Translate(predicate)}) + Translate("！");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TfrmVesionInput

TfrmVesionInput::TfrmVesionInput(const forms::FormContext& context, const QString& lastVersion, QWidget* parent)
    : TfrmRootDialog(context, parent)
    , m_lastVersion(lastVersion)
{
    setObjectName(QStringLiteral("frmVesionInput"));
    setWindowTitle(QString::fromUtf8("版本号输入"));
    edtLastVersion = new QLineEdit(lastVersion, this);
    edtLastVersion->setObjectName(QStringLiteral("edtLastVersion"));
    edtLastVersion->setReadOnly(true);
    edtVersion = new QLineEdit(this);
    edtVersion->setObjectName(QStringLiteral("edtVersion"));
    // HighestVersion serves as the parser here: a last version that is empty or not a number
    // yields none, and the field stays blank. After "1.1" the proposal is "1.11".
    if (const std::optional<double> proposed = ProposedVersion(HighestVersion({lastVersion})))
        edtVersion->setText(VersionText(*proposed));
    dteDate = new grid::DateEdit(this);
    dteDate->setDate(QDate::currentDate());
    dteDate->setObjectName(QStringLiteral("dteDate"));
    dteDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dteDate->setCalendarPopup(true);
    btnOk = forms::NamedButton(this, "btnOk", "确定");
    btnCancel = forms::NamedButton(this, "btnCancel", "取消");

    auto* form = new QFormLayout;
    form->addRow(QString::fromUtf8("最近版本："), edtLastVersion);
    form->addRow(QString::fromUtf8("本次版本号："), edtVersion);
    form->addRow(QString::fromUtf8("日期："), dteDate);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QString::fromUtf8("(注意：版本号最多只能用2位小数表示)"), this));
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &TfrmVesionInput::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The results are filled in only when the input passes; after a refusal the dialog stays open with
// the focus back in the version field.
void TfrmVesionInput::btnOkClick()
{
    double version = 0;
    QString refusal;
    // Compared with the version given to the constructor. If that is empty or not a number, the
    // typed one must merely be above 0. The Ok case leaves the refusal empty, which is what the
    // test after the switch relies on, so a new VersionCheck value needs its own text here.
    switch (CheckNewVersion(edtVersion->text(), HighestVersion({m_lastVersion}), &version)) {
    case VersionCheck::Ok:
        break;
    case VersionCheck::Empty:
        refusal = versionRefusal("不能为空");
        break;
    case VersionCheck::NotANumber:
        refusal = versionRefusal("必须是数字");
        break;
    case VersionCheck::TooManyDecimals:
        refusal = Translate("版本号最多只能用2位小数表示") + Translate("！");
        break;
    case VersionCheck::NotGreater:
        refusal = Translate("本次版本号必须大于上一次版本号") + Translate("！");
        break;
    }
    if (!refusal.isEmpty()) {
        ShowInfo(refusal);
        edtVersion->setFocus();
        return;
    }
    // Set before accept() ends the modal run, because the caller reads these fields as soon as it
    // returns. It goes by blnSave and not by the dialog's result code, so cancelling simply leaves
    // blnSave false.
    fltVersion = version;
    dtDate = dteDate->date();
    blnSave = true;
    accept();
}

// ---------------------------------------------------------------------------------------------
// TfrmCreateUpgrade

TfrmCreateUpgrade::TfrmCreateUpgrade(const forms::FormContext& context, QWidget* parent)
    : TfrmRootDialog(context, parent)
    , runVersionInput([](TfrmVesionInput& input) { input.exec(); })
{
    setObjectName(QStringLiteral("frmCreateUpgrade"));
    setWindowTitle(QString::fromUtf8("制作升级文件"));
    resize(760, 540);
    dbgUpgrade = new grid::DataGridView(this);
    dbgUpgrade->setObjectName(QStringLiteral("dbgUpgrade"));
    // The date is kept as text; read as a date, it shows without the time.
    dtsUpgrade.setFieldType(QStringLiteral("UpgradeDate"), data::FieldType::DateTime);
    // The model and the field binder below both work on dtsUpgrade, so the data set is the one
    // place where edits from the grid and the memos meet.
    m_model = new grid::DataSetModel(&dtsUpgrade, this);
    // The grid shows just date and number; the long script texts are edited in the tabs beside it.
    grid::ColumnSpec date = metadata::MakeColumn(QStringLiteral("UpgradeDate"), Translate("升级日期"), 90);
    date.displayFormat = QStringLiteral("yyyy-MM-dd");
    m_model->setColumns({date, metadata::MakeColumn(QStringLiteral("CurrVersion"), Translate("版本号"), 70)});

    mmoTableSQL = forms::NamedMemo(this, "mmoTableSQL");
    mmoProceViewSQL = forms::NamedMemo(this, "mmoProceViewSQL");
    mmoDescription = forms::NamedMemo(this, "mmoDescription");
    pgcScripts = new QTabWidget(this);
    pgcScripts->setObjectName(QStringLiteral("pgcScripts"));
    pgcScripts->addTab(mmoTableSQL, QString::fromUtf8("表、字段SQL"));
    pgcScripts->addTab(mmoProceViewSQL, QString::fromUtf8("存储过程、视图SQL"));
    pgcScripts->addTab(mmoDescription, QString::fromUtf8("升级说明"));
    // Ties each memo to its column of XTUpgrade. A further script column would need a memo, a tab
    // and a binding here; the SELECT * in IniForm already fetches it.
    m_binder = new grid::FieldBinder(&dtsUpgrade, this);
    m_binder->bind(mmoTableSQL, QStringLiteral("TableSQL"));
    m_binder->bind(mmoProceViewSQL, QStringLiteral("ProceViewSQL"));
    m_binder->bind(mmoDescription, QStringLiteral("Description"));

    btnNew = forms::NamedButton(this, "btnNew", "新升级");
    btnEdit = forms::NamedButton(this, "btnEdit", "修改");
    btnDelete = forms::NamedButton(this, "btnDelete", "删除");
    btnSave = forms::NamedButton(this, "btnSave", "保存");
    btnCreate = forms::NamedButton(this, "btnCreate", "开始制作升级程序");
    btnExit = forms::NamedButton(this, "btnExit", "退出");
    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    pgbCreate = new QProgressBar(this);
    pgbCreate->setObjectName(QStringLiteral("pgbCreate"));
    // The build reports percentages: 10 while the pack is written, 50 during the backup. The bar
    // is hidden outside a build.
    pgbCreate->setRange(0, 100);
    pgbCreate->hide();

    auto* notes = new QVBoxLayout;
    for (const char* note : {"制作说明：", "1、表、字段SQL和存储过程、视图SQL可以先在Temp目录中准备好，再复制到这里",
                             "2、已经发布的版本不要修改或删除", "3、升级文件Upgrade.dat和Vesk.dat写入所选的文件夹，作为新版本的Data目录"})
        notes->addWidget(new QLabel(QString::fromUtf8(note), this));
    auto* body = new QHBoxLayout;
    body->addWidget(dbgUpgrade, 1);
    body->addWidget(pgcScripts, 3);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnNew, btnEdit, btnDelete, btnSave})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnCreate);
    buttons->addWidget(btnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(notes);
    layout->addWidget(lblMsg);
    layout->addWidget(pgbCreate);
    layout->addLayout(buttons);

    connect(btnNew, &QPushButton::clicked, this, &TfrmCreateUpgrade::btnNewClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmCreateUpgrade::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmCreateUpgrade::btnDeleteClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmCreateUpgrade::btnSaveClick);
    connect(btnCreate, &QPushButton::clicked, this, &TfrmCreateUpgrade::btnCreateClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmCreateUpgrade::IniForm()
{
    // The versions and the release files are the developers': administrators only.
    if (!IsSystemAdmin(connection(), context().SessionUser.UserCode)) {
        OpNoViewRight = true;
        ShowInfo(Translate("对不起，只有系统管理员有该权限！"));
        // Queued, so that the dialog is closed from the event loop once the current initialisation
        // has returned, not in the middle of it.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    // UpgradeID grows with the versions; the version texts themselves do not sort as numbers.
    dtsUpgrade.open(connection(), QStringLiteral("SELECT * FROM XTUpgrade ORDER BY UpgradeID"));
    dbgUpgrade->setDataSetModel(m_model);
    // Starts on the row with the highest UpgradeID, the latest version.
    dtsUpgrade.last();
    // Opens read-only; btnEditClick unlocks the list, and a successful save locks it again.
    setEditing(false);
}

// Grid and memos are switched together, since they edit the same rows; unlocking just one would
// leave part of a version editable.
void TfrmCreateUpgrade::setEditing(bool editing)
{
    m_model->setReadOnly(!editing);
    m_binder->setReadOnly(!editing);
}

// Works out the highest version and ID so far, asks for the new number and date, and appends a
// row. The row lives in the data set until it is saved, and the read-only state is left as it was.
void TfrmCreateUpgrade::btnNewClick()
{
    if (!dtsUpgrade.isActive())
        return;
    // Settles an edit still open on the current row, so that the loop below reads finished values.
    dtsUpgrade.checkBrowseMode();
    // The rows of the grid count too: versions added but not saved yet.
    QStringList versions{db::GetDatabaseVersion(connection())};
    // The ID needs the same care as the version: with 7 as the stored maximum and unsaved rows 8
    // and 9 in the grid, the new row must get 10. Starting from the table's maximum also covers
    // rows stored since the list was opened.
    qint64 lastId = db::GetMaxFieldValue(connection(), QStringLiteral("XTUpgrade"), QStringLiteral("UpgradeID"));
    const int versionColumn = dtsUpgrade.fieldIndex(QStringLiteral("CurrVersion"));
    const int idColumn = dtsUpgrade.fieldIndex(QStringLiteral("UpgradeID"));
    for (int row = 0; row < dtsUpgrade.recordCount(); ++row) {
        versions << dtsUpgrade.valueAt(row, versionColumn).toString();
        lastId = std::max(lastId, dtsUpgrade.valueAt(row, idColumn).toLongLong());
    }
    // Compared as numbers, and texts that are not numbers are skipped. Without a usable one the
    // input gets an empty last version and makes no proposal.
    const std::optional<double> last = HighestVersion(versions);
    TfrmVesionInput input(context(), last ? VersionText(*last) : QString(), this);
    runVersionInput(input);
    // Cancelled input leaves the data set untouched, because the row is appended only after this
    // point.
    if (!input.blnSave)
        return;
    dtsUpgrade.append();
    dtsUpgrade.setValue(QStringLiteral("UpgradeID"), lastId + 1);
    // Goes through VersionText so that the stored text has the usual form: a typed "2" is kept as
    // "2.0".
    dtsUpgrade.setValue(QStringLiteral("CurrVersion"), VersionText(input.fltVersion));
    // The column is handled as date and time, so the chosen day is stored with midnight.
    dtsUpgrade.setValue(QStringLiteral("UpgradeDate"), QDateTime(input.dtDate, QTime(0, 0)));
    dtsUpgrade.post();
}

void TfrmCreateUpgrade::btnEditClick()
{
    setEditing(true);
}

void TfrmCreateUpgrade::btnDeleteClick()
{
    if (!dtsUpgrade.isActive() || dtsUpgrade.isEmpty())
        return;
    // Asked before the row leaves the data set. The table itself changes when the batch is
    // applied, by saving or by starting a build.
    if (AskYesNo(Translate("确认要删除该次升级版本吗？")) != ui::MessageResultYes)
        return;
    dtsUpgrade.remove();
}

bool TfrmCreateUpgrade::saveVersions(QString* errorText)
{
    try {
        // Inside the try block because completing an open edit can fail as well as the batch; both
        // then reach the caller as a text. errorText must not be null, and it is written on
        // failure only.
        dtsUpgrade.checkBrowseMode();
        // Nothing pending counts as success without touching the table. UpgradeID is the key by
        // which the batch finds its rows, which is why btnNewClick must hand out unique ones.
        if (dtsUpgrade.hasPendingChanges())
            dtsUpgrade.applyBatch(connection(), QStringLiteral("XTUpgrade"), {QStringLiteral("UpgradeID")});
        return true;
    } catch (const std::exception& e) {
        *errorText = errorTextOf(e);
        return false;
    }
}

void TfrmCreateUpgrade::btnSaveClick()
{
    if (!dtsUpgrade.isActive())
        return;
    QString error;
    // After a failure the edit state is kept, so the user can correct the rows and save again.
    if (!saveVersions(&error)) {
        ShowError(Translate("保存失败"), error);
        return;
    }
    ShowInfoBrief(Translate("保存成功"));
    setEditing(false);
}

void TfrmCreateUpgrade::setStatus(const QString& text, int progress)
{
    lblMsg->setText(text);
    // Painted at once: the build runs in the GUI thread, and an ordinary update would wait until
    // the handler returns to the event loop.
    lblMsg->repaint();
    // The default progress of -1 hides the bar; it is used for messages that end a build, whether
    // finished or failed.
    if (progress < 0) {
        pgbCreate->hide();
        return;
    }
    pgbCreate->setValue(progress);
    pgbCreate->show();
    pgbCreate->repaint();
}

// Runs the build step by step in the GUI thread. Each question or failure after the initial save
// can end it, and the template set is written only once the upgrade pack has succeeded.
void TfrmCreateUpgrade::btnCreateClick()
{
    if (!dtsUpgrade.isActive())
        return;
    // The versions go into the pack as stored: pending edits are stored first, and a failure to
    // store them does not stop the build.
    QString error;
    if (!saveVersions(&error))
        ShowError(JoinPhrases({Translate("保存"), Translate("失败")}) + Translate("！"), error);
    // The template set is a backup of this very account set, so whatever data it still holds would
    // end up in the template; hence the question before a file is written.
    if (AskYesNo(Translate("制作前必须先将本帐套数据全部重建，是否已经全部清空？")) != ui::MessageResultYes)
        return;
    // Without a dialog service the folder is empty, which ends the build just as a cancelled
    // choice does.
    const QString folder = context().dialogs ? context().dialogs->folderName(this, Translate("选择升级文件的保存目录")) : QString();
    if (folder.isEmpty())
        return;

    setStatus(Translate("正在导出系统数据到Upgrade文件中..............."), 10);
    // The pack comes first, and a failure here stops before the backup. The label is set ahead of
    // the message box, so the reason for the stop stays visible after the box is closed.
    if (!accountdb::WriteUpgradePack(connection(), UpgradePackFile(folder), &error)) {
        setStatus(Translate("导出系统数据失败！"));
        ShowError(Translate("导出系统数据失败，制作失败！原因："), error);
        return;
    }
    setStatus(Translate("导出系统数据完毕！系统开始备份帐套数据到Data目录。。。。"), 50);
    // Writes Vesk.dat beside the pack. If this fails, the Upgrade.dat from the previous step
    // remains in the folder, so the presence of that file does not prove a complete build.
    if (!BackupAccountSet(connection(), context().AccountOptions.DBName, TemplateSetFile(folder), &error)) {
        setStatus(Translate("备份帐套数据时失败，制作失败！"));
        ShowError(JoinPhrases({Translate("备份数据"), Translate("失败")}) + Translate("！"), error);
        return;
    }
    const QString done = JoinPhrases({Translate("制作升级程序"), Translate("完成")});
    setStatus(done);
    ShowInfo(done);
}

} // namespace lumora::admin
