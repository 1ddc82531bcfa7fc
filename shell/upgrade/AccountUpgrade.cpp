/*
 * Brings an account set up to the version of an upgrade pack. UpdateOldAccount compares the
 * account set's version with the pack's rows, asks the operator and takes one of two paths. While
 * the whole number of the version stays the same, minorUpgrade changes the account set in place,
 * scripts first and system tables after. When it rises, majorUpgrade has a new account set created
 * and copies the old data into it. The result is 1 when no upgrade was started, 2 when it went
 * through and 0 when it failed or no new account set was created.
 */
#include "shell/upgrade/AccountUpgrade.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "accountdb/AccountSource.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/rights/Rights.h"
#include "framework/translation/Translate.h"
#include "platform/db/DbAdmin.h"
#include "platform/db/SqlScript.h"
#include "platform/ui/MessageCollector.h"
#include "shell/startup/StartWindows.h"
#include "shell/wizard/CreateAccount.h"

namespace lumora::shell {

namespace {

// A failure of the upgrade whose text is shown as the reason.
class UpgradeFailure : public std::runtime_error {
public:
    // Keeps the QString beside what(): toStdString gives UTF-8, which errorTextOf would decode
    // with the local 8-bit encoding and could garble.
    explicit UpgradeFailure(const QString& text)
        : std::runtime_error(text.toStdString())
        , m_text(text)
    {
    }
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// The tables the operator and code data of a new account set are emptied from before the copy.
const QStringList& emptiedBeforeCopy()
{
    static const QStringList tables{
        QStringLiteral("JBUser"),         QStringLiteral("JBOrgan"),         QStringLiteral("JBAccountDetail"),
        QStringLiteral("JBSTInOutType"),  QStringLiteral("JBExpenseType"),   QStringLiteral("JBClientLevel"),
        QStringLiteral("KHBChanceLevel"), QStringLiteral("KHBClientKind"),   QStringLiteral("KHBCreditLevel"),
        QStringLiteral("KHBIndustry"),    QStringLiteral("KHBInterviewType"), QStringLiteral("KHBSourece"),
        QStringLiteral("KHBStatus"),      QStringLiteral("KHContactKind"),   QStringLiteral("KHContactMeans"),
        QStringLiteral("XTUserLog"),
    };
    return tables;
}

// Needs a transaction held by the caller, as CopySystemTables does; otherwise a failed copy would
// leave the table empty.
void replaceTable(db::Connection& pack, db::Connection& account, const QString& table)
{
    DeleteRows(account, table);
    db::CopyTableRows(pack, account, table, table);
}

QString errorTextOf(const std::exception& e)
{
    // The two types that carry their own QString are tried first; what() is the last resort.
    if (const auto* failure = dynamic_cast<const UpgradeFailure*>(&e))
        return failure->text();
    if (const auto* dbError = dynamic_cast<const db::DbException*>(&e))
        return dbError->errorText();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

std::optional<double> VersionNumber(const QString& text)
{
    bool ok = false;
    // The C locale makes the point the decimal sign whatever the user's regional settings. The
    // text is read as a decimal fraction, so 3.15 is lower than 3.9.
    const double number = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

QList<UpgradeVersion> NewerVersions(db::Connection& pack, double currentVersion)
{
    // CurrVersion is text: compared as text "3.9" would follow "3.15"; the numbers decide.
    QList<UpgradeVersion> versions;
    QSqlQuery rows = pack.exec(QStringLiteral("SELECT CurrVersion, TableSQL, ProceViewSQL FROM XTUpgrade"));
    while (rows.next()) {
        const std::optional<double> number = VersionNumber(rows.value(0).toString());
        // Rows with an unreadable version are passed over, and the current version itself does not
        // count as newer.
        if (!number || *number <= currentVersion)
            continue;
        versions << UpgradeVersion{rows.value(0).toString().trimmed(), *number, rows.value(1).toString(), rows.value(2).toString()};
    }
    // Ascending order lets the scripts build on one another and makes last() the highest version.
    // From 3.1, rows 10.0, 9.5 and 3.1 give 9.5, then 10.0.
    std::stable_sort(versions.begin(), versions.end(),
                     [](const UpgradeVersion& a, const UpgradeVersion& b) { return a.number < b.number; });
    return versions;
}

// Only the whole part counts: 3.1 to 3.9 is minor, while 3.9 to 4.0 is major although the step is
// smaller.
bool IsMajorUpgrade(double currentVersion, double highestVersion)
{
    return std::floor(highestVersion) - std::floor(currentVersion) >= 1;
}

void CopySystemTables(db::Connection& pack, db::Connection& account)
{
    db::Transaction tx(account);
    replaceTable(pack, account, QStringLiteral("XTFCondition"));
    replaceTable(pack, account, QStringLiteral("XTFConditionE"));
    // These ten tables are all emptied before the first is filled, and the filling begins with the
    // module groups that are emptied after the modules. Both lists must name the same tables: one
    // missing below would stay empty, one missing here would keep its old rows beside the new
    // ones.
    for (const char* table : {"XTSqlField", "XTSqlData", "XTModule", "XTGroupRight", "XTSysRight", "XTModuleGroup", "XTSqlFieldE",
                              "XTSqlDataE", "XTModuleE", "XTModuleGroupE"})
        DeleteRows(account, QString::fromLatin1(table));
    for (const char* table : {"XTModuleGroup", "XTModuleGroupE", "XTSysRight", "XTGroupRight", "XTModule", "XTModuleE", "XTSqlData",
                              "XTSqlField", "XTSqlDataE", "XTSqlFieldE"})
        db::CopyTableRows(pack, account, QString::fromLatin1(table), QString::fromLatin1(table));
    replaceTable(pack, account, QStringLiteral("XTTables"));
    replaceTable(pack, account, QStringLiteral("XTUpgrade"));
    // Reports are merged rather than replaced, since the operator's own templates share the table.
    // Missing ones are added first, then untouched old defaults get the shipped content.
    CopyReportDefinitions(pack, account);
    RenewDefaultTemplates(pack, account, accountdb::AccountSource::builtIn().earlierDefaultTemplates());
    tx.commit();
}

void CopyReportDefinitions(db::Connection& source, db::Connection& target)
{
    // The templates the target held before the copy decide; a template is added by its own number,
    // so names are never rewritten (no mark that a name of the operator's could already carry).
    db::Transaction tx(target);
    // The set is not extended while the shipped rows are read, so two shipped templates with the
    // same module and name are both added if the target had neither.
    QSet<QPair<QString, QString>> existing;
    QSqlQuery own = target.exec(QStringLiteral("SELECT ModuleNo, ReportName FROM XTReport"));
    while (own.next())
        existing.insert({own.value(0).toString(), own.value(1).toString()});
    QList<QVariant> added;
    QSqlQuery shipped = source.exec(QStringLiteral("SELECT ReportNo, ModuleNo, ReportName FROM XTReport ORDER BY ReportNo"));
    while (shipped.next()) {
        if (!existing.contains({shipped.value(1).toString(), shipped.value(2).toString()}))
            added << shipped.value(0);
    }
    for (const QVariant& reportNo : added)
        db::CopyTableRows(source, target, QStringLiteral("XTReport"), QStringLiteral("XTReport"), QStringLiteral("ReportNo=?"), {reportNo});
    tx.commit();
}

void RenewDefaultTemplates(db::Connection& source, db::Connection& target, const QSet<QByteArray>& earlierDefaults)
{
    // The target's templates that are still an earlier default, by module and name.
    QHash<QPair<QString, QString>, QVariantList> unchanged;
    QSqlQuery own = target.exec(QStringLiteral("SELECT ReportNo, ModuleNo, ReportName, Report FROM XTReport"));
    while (own.next()) {
        // The digest is lower-case hex, and earlierDefaults must hold the same form to match. A
        // template the operator has changed by even one byte gives another digest and is left
        // alone.
        const QByteArray digest = QCryptographicHash::hash(own.value(3).toByteArray(), QCryptographicHash::Sha256).toHex();
        if (earlierDefaults.contains(digest))
            unchanged[{own.value(1).toString(), own.value(2).toString()}] << own.value(0);
    }
    if (unchanged.isEmpty())
        return;
    QList<std::pair<QByteArray, QVariant>> renewed;
    QSqlQuery shipped = source.exec(QStringLiteral("SELECT ModuleNo, ReportName, Report FROM XTReport ORDER BY ReportNo"));
    while (shipped.next()) {
        const auto found = unchanged.constFind({shipped.value(0).toString(), shipped.value(1).toString()});
        if (found == unchanged.cend())
            continue;
        // Several target templates can share a module and name; each unchanged one gets the
        // shipped bytes. If the source has the key twice, the row with the higher ReportNo is
        // applied last and wins.
        for (const QVariant& reportNo : *found)
            renewed.append({shipped.value(2).toByteArray(), reportNo});
    }
    db::Transaction tx(target);
    for (const auto& [bytes, reportNo] : renewed)
        target.execute(QStringLiteral("UPDATE XTReport SET Report=? WHERE ReportNo=?"), {bytes, reportNo});
    tx.commit();
}

void CopyAccountData(db::Connection& source, db::Connection& target)
{
    QStringList copied;
    QSqlQuery listed = source.prepare(
        QStringLiteral("SELECT TableName FROM XTTables WHERE TLevel=? AND COALESCE(SysDefault,0)=0 ORDER BY TableName"));
    // Collects the tables level by level, lowest first, which becomes the order of copying. A
    // table with a level outside -3 to 8, or with SysDefault set, is not listed; a null SysDefault
    // counts as 0.
    for (int level = -3; level <= 8; ++level) {
        listed.bindValue(0, level);
        source.execPrepared(listed);
        while (listed.next()) {
            const QString table = listed.value(0).toString().trimmed();
            // The name comes from a table row and goes into statements as an identifier, which
            // cannot be bound as a parameter.
            db::Dialect::requireSafeIdentifier(table);
            // The new account set keeps the XTUpgrade rows it was created with instead of taking
            // over the old ones.
            if (table.compare(QLatin1String("XTUpgrade"), Qt::CaseInsensitive) != 0)
                copied << table;
        }
    }

    db::Transaction tx(target);
    // A table the copy fills is emptied first, the dependent levels before the ones they refer to,
    // so that rows the template brought cannot collide with the copied ones.
    QStringList emptied(copied.rbegin(), copied.rend());
    // These go at the end of the list, and the comparison ignores case so that a table already
    // listed is not emptied twice. One that the copy does not fill stays empty.
    for (const QString& table : emptiedBeforeCopy()) {
        if (!emptied.contains(table, Qt::CaseInsensitive))
            emptied << table;
    }
    for (const QString& table : emptied) {
        // The names come from the old account set and a fixed list, so the new one need not have
        // them all.
        if (TableExists(target, table))
            DeleteRows(target, table);
    }
    for (const QString& table : copied)
        db::CopyTableRows(source, target, table, table, {}, {}, true);
    CopyReportDefinitions(source, target);
    tx.commit();
}

// createAccount may be empty; majorUpgrade then does not run the dialog and takes the names it
// holds as built.
TAccountUpgrade::TAccountUpgrade(TStartup& startup, QString packFile, CreateAccountRunner createAccount, QWidget* owner)
    : m_startup(startup)
    , m_packFile(std::move(packFile))
    , m_createAccount(std::move(createAccount))
    , m_owner(owner)
{
}

TAccountUpgrade::~TAccountUpgrade() = default;

// Creates the window on the first call and only changes its text afterwards. The upgrade blocks
// the event loop, so the window is repainted and pending events are handled here, or the new text
// would not appear.
void TAccountUpgrade::showWait(const QString& text)
{
    if (!m_startup.showWindows())
        return;
    if (!m_wait) {
        m_wait = std::make_unique<TfrmShowMessage>(text, m_owner);
        m_wait->show();
    }
    m_wait->lblMsg->setText(text);
    m_wait->repaint();
    QApplication::processEvents();
}

int TAccountUpgrade::UpdateOldAccount()
{
    if (!QFileInfo::exists(m_packFile))
        return 1;
    db::ConnectionParams packParams = db::ConnectionParams::sqliteFile(m_packFile);
    // The pack is only a source of rows and scripts, so it is opened without write access.
    packParams.readOnly = true;
    db::Connection pack(packParams);
    if (!pack.open())
        return 1;

    db::Connection& account = m_startup.PADOConnetion1();
    QList<UpgradeVersion> versions;
    double current = 0;
    try {
        const std::optional<double> version = VersionNumber(db::GetDatabaseVersion(account));
        // Without a version of its own the account set cannot say which scripts it lacks.
        if (!version)
            return 1;
        current = *version;
        versions = NewerVersions(pack, current);
    } catch (const db::DbException&) {
        return 1;
    }
    // Past this point the list has at least one entry, which the call of last() below relies on.
    if (versions.isEmpty())
        return 1;

    const QString question = JoinPhrases({Translate("系统检测到新版本，将升级到新版本。"), QStringLiteral("\n "),
                                          Translate("强烈建议您升级前先备份该帐套数据！"), QStringLiteral("\n"), Translate("是否需要升级？")});
    if (AskYesNo(question) != ui::MessageResultYes)
        return 1;
    // Asked after the question, so an operator who declines never sees the refusal.
    if (!IsSystemAdmin(account, m_startup.context().SessionUser.UserCode)) {
        ShowInfo(Translate("对不起，只有系统管理员有该权限！"));
        return 1;
    }

    // The major path gets neither the pack nor the versions: it runs no scripts, because the data
    // moves into a newly created account set.
    const int result = IsMajorUpgrade(current, versions.last().number) ? majorUpgrade() : minorUpgrade(pack, versions);
    // Both paths leave the window open when they return. It is null if windows are switched off or
    // no wait text was shown.
    if (m_wait) {
        m_wait->close();
        m_wait.reset();
    }
    return result;
}

// Runs one script through a file in the temp folder, after its type tokens are expanded for the
// account's database. The file name is reused for the next version and truncated, so after a
// failure it still holds the script that failed.
void TAccountUpgrade::runScript(const QString& script, const QString& fileName, const QString& failure)
{
    db::Connection& account = m_startup.PADOConnetion1();
    const QString folder = m_startup.paths().tempFolder();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw UpgradeFailure(JoinPhrases({failure, file.errorString()}));
    file.write(account.dialect().expandTypeTokens(script).toUtf8());
    file.close();
    QString error;
    // The database's own error text goes to the collector; the exception carries only the general
    // sentence, which minorUpgrade shows as the reason.
    if (!db::ExecSqlScriptFile(account, path, &error)) {
        // Shown once the upgrade's transaction has rolled back.
        ui::MessageCollector(account, CurrentMessageService())
            .add(ErrorMessage(JoinPhrases({Translate("执行SQL脚本文件错误"), Translate("！"), Translate("出错原因"), QStringLiteral("："), error})),
                 ui::MessageCollector::ShowAfter::EitherEnd);
        throw UpgradeFailure(failure);
    }
}

int TAccountUpgrade::minorUpgrade(db::Connection& pack, const QList<UpgradeVersion>& versions)
{
    db::Connection& account = m_startup.PADOConnetion1();
    try {
        db::Transaction tx(account);
        // The scripts go first: a column they add to a system table then receives the shipped values.
        showWait(JoinPhrases({Translate("升级数据库"), Translate("【"), Translate("表结构"), Translate("，"), Translate("存储过程"), Translate("，"),
                              Translate("视图"), Translate("】") + QStringLiteral(".......")}));
        // With versions 3.2 and 3.3 the order is tables 3.2, procedures and views 3.2, then the
        // same for 3.3. Tables come first because views and procedures may use columns they add.
        for (const UpgradeVersion& version : versions) {
            runScript(version.TableSQL, QStringLiteral("Table.txt"), Translate("升级表结构时发生错误！"));
            runScript(version.ProceViewSQL, QStringLiteral("ProcedureView.txt"), Translate("升级存储过程和视图时发生错误！"));
        }
        showWait(JoinPhrases({Translate("升级数据库"), QStringLiteral(" ") + Translate("【"), Translate("系统数据"), Translate("】") + QStringLiteral("......")}));
        CopySystemTables(pack, account);
        tx.commit();
        return 2;
    } catch (const std::exception& e) {
        // The transaction has been rolled back whole: the account set is as it was.
        ShowError(JoinPhrases({Translate("系统升级"), QStringLiteral(" "), Translate("失败"), Translate("！"), Translate("失败原因"),
                               QStringLiteral("："), errorTextOf(e)}));
        return 0;
    }
}

int TAccountUpgrade::majorUpgrade()
{
    ShowInfo(JoinPhrases({Translate("系统为了数据的安全性，要求重建一帐套，并把现帐套数据复制到新帐套中"), QStringLiteral(".\n "),
                          Translate("升级后请使用新帐套"), Translate("！")}));
    QString accountName;
    QString dbName;
    {
        // The dialog lives only in this block, so the two names are copied out before it is
        // destroyed.
        TfrmCreateAccount dialog(m_startup, m_owner);
        dialog.setPage(0);
        if (m_createAccount)
            m_createAccount(dialog);
        accountName = dialog.AccountName;
        dbName = dialog.DBName;
    }
    // An empty database name is the sign that the dialog was left without creating an account set.
    if (dbName.isEmpty()) {
        ShowInfo(Translate("未创建升级帐套！"));
        return 0;
    }

    db::Connection& account = m_startup.PADOConnetion1();
    showWait(Translate("升级数据库") + QStringLiteral("......"));
    try {
        // Declared inside the try block so that it is destroyed before the handler runs; an open
        // connection of our own could otherwise stand in the way of dropping the database.
        db::Connection target(db::databaseParams(account.params(), dbName));
        QString error;
        if (!target.open(&error))
            throw UpgradeFailure(error);
        showWait(Translate("正在将数据从旧帐套中导入新帐套，这可能要花几分钟时间") + QStringLiteral("......"));
        CopyAccountData(account, target);
        return 2;
    } catch (const std::exception&) {
        // The copy is left behind whole: the new account set goes, unless someone holds it open.
        try {
            // The database is dropped before its catalogue row is deleted. If the drop fails, the
            // row stays and the account set that still exists remains listed.
            db::DropDatabase(account, dbName);
            DeleteRows(m_startup.catalogue(), QStringLiteral("AccountInfo"), QStringLiteral("AccountName=? AND DBName=?"),
                       {accountName, dbName});
        } catch (const db::DbException&) {
            ShowError(Translate("删除新建升级帐套时失败！可能有人正在使用该帐套") + Translate("！"));
        }
        return 0;
    }
}

// Builds a new TAccountUpgrade at each run, with the pack path taken from the startup object
// passed in then. The runner shows the dialog modally, so majorUpgrade goes on only after it has
// closed.
UpgradeStep AccountUpgradeStep()
{
    return [](TStartup& startup) {
        TAccountUpgrade upgrade(startup, startup.paths().installedFile(QStringLiteral("Upgrade.dat")),
                                [](TfrmCreateAccount& dialog) { dialog.exec(); });
        return upgrade.UpdateOldAccount();
    };
}

} // namespace lumora::shell
