#include "backoffice/admin/AccountAdmin.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUuid>

#include <optional>

#include "accountdb/AccountDatabase.h"
#include "accountdb/Schema.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/settings/Settings.h"
#include "framework/translation/Translate.h"
#include "platform/core/DurableFiles.h"
#include "platform/core/PrivateFiles.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/DbAdmin.h"
#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "stock/opening/InitStore.h"

namespace lumora::admin {

namespace {

[[noreturn]] void fail(const QString& text)
{
    throw db::DbException(db::DbErrorKind::Other, QSqlError(text, {}, QSqlError::StatementError), QString());
}

// Refusals and failures of a restore, in the screen's language.
struct RestoreRefusal {
    RestoreFault fault;
    QString reason;
    QString detail;
};

[[noreturn]] void refuse(RestoreFault fault, const QString& reason, const QString& detail = {})
{
    throw RestoreRefusal{fault, reason, detail};
}

// The columns of the file's tables that this program's tables lack, as "Table.Column".
QStringList unknownColumns(db::Connection& file)
{
    const accountdb::Schema& schema = accountdb::Schema::account();
    QStringList tables;
    {
        QSqlQuery rows = file.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'"));
        while (rows.next())
            tables << rows.value(0).toString();
    }
    QStringList unknown;
    for (const QString& name : tables) {
        // Tables of their own (outside the schema) are restored as they are.
        const accountdb::Table* table = schema.table(name);
        if (!table)
            continue;
        QSqlQuery columns = file.exec(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {name});
        while (columns.next()) {
            if (!table->column(columns.value(0).toString()))
                unknown << table->name + QLatin1Char('.') + columns.value(0).toString();
        }
    }
    return unknown;
}

void checkBackupFile(const QString& backupFile)
{
    {
        QFile file(backupFile);
        if (!file.open(QIODevice::ReadOnly) || file.read(16) != QByteArray("SQLite format 3", 16))
            refuse(RestoreFault::NotABackup, Translate("该文件不是备份文件"));
    }
    db::ConnectionParams params = db::ConnectionParams::sqliteFile(backupFile);
    params.readOnly = true;
    db::Connection file(params, QStringLiteral("backup-") + QUuid::createUuid().toString(QUuid::Id128));
    QString error;
    if (!file.open(&error))
        refuse(RestoreFault::Damaged, Translate("备份文件已损坏"), error);
    try {
        QStringList findings;
        QSqlQuery check = file.exec(QStringLiteral("PRAGMA quick_check"));
        while (check.next())
            findings << check.value(0).toString();
        if (findings != QStringList{QStringLiteral("ok")})
            refuse(RestoreFault::Damaged, Translate("备份文件已损坏"), findings.join(QLatin1Char('\n')));
    } catch (const db::DbException& e) {
        refuse(RestoreFault::Damaged, Translate("备份文件已损坏"), e.errorText());
    }
    // Operators to log in with and a version: another program's database or the upgrade pack
    // would leave an account set nobody can use.
    QString version;
    try {
        if (TableExists(file, QStringLiteral("JBUser")) && TableExists(file, QStringLiteral("XTUpgrade"))
            && file.scalar(QStringLiteral("SELECT COUNT(*) FROM JBUser")).toInt() > 0)
            version = db::GetDatabaseVersion(file);
    } catch (const db::DbException&) {
        version.clear();
    }
    if (version.isEmpty())
        refuse(RestoreFault::NoAccountSet, Translate("备份文件中没有帐套数据"));
    if (accountdb::IsNewerThanProgram(version))
        refuse(RestoreFault::NewerVersion, Translate("备份文件的版本%1高于本程序的版本%2").arg(version, accountdb::ProgramVersion()));
    // Copied into this program's tables, such columns would be lost without a word.
    const QStringList unknown = unknownColumns(file);
    if (!unknown.isEmpty())
        refuse(RestoreFault::UnknownColumns, Translate("备份文件中有本程序不认识的数据：%1").arg(unknown.join(QStringLiteral(", "))));
}

// The dated name of a copy of the account set as it was before a restore or a reset. Named while
// the set is held, so that the time is that of the set the copy holds; a copy of the same second
// takes the next free name, never that of another copy.
NewFileName keptBackupName(const QString& folder, const QString& dbName)
{
    return NewFileName{folder, dbName + QLatin1Char('_') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")),
                       QStringLiteral(".dat")};
}

// Removes what copies of the account set killed while they were written left in the backup folder:
// the part files of its dated copies' names that no living writer holds. Other files stay.
void removeKilledCopies(const QString& folder, const QString& dbName)
{
    const QRegularExpression part(
        QStringLiteral("^(%1_\\d{8}-\\d{6}\\.dat)\\.([0-9a-f]{32}\\.)?part$").arg(QRegularExpression::escape(dbName)));
    const QDir dir(folder);
    QStringList copies;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = part.match(name);
        if (match.hasMatch() && !copies.contains(match.captured(1)))
            copies << match.captured(1);
    }
    for (const QString& copy : copies)
        db::RemoveKilledBackups(dir.filePath(copy));
}

void dropQuietly(db::Connection& server, const QString& name)
{
    try {
        if (db::DatabaseExists(server, name))
            db::DropDatabase(server, name);
    } catch (const db::DbException&) {
        // the next restore tidies it
    }
}

// Runs work; when a refusal or an engine error ends it, `undo` runs first. (An interruption of
// any other kind leaves its traces to the recovery, as a crash would.)
template <typename Work, typename Undo> void undoOnFailure(const Work& work, const Undo& undo)
{
    try {
        work();
    } catch (const RestoreRefusal&) {
        undo();
        throw;
    } catch (const db::DbException&) {
        undo();
        throw;
    }
}

// The restore proper, on the server connection, with the account connection closed.
void restoreOver(db::Connection& server, const QString& dbName, const QString& backupFile, const RestoreTargets& targets,
                 RestoreReport& report)
{
    const auto reached = [&targets](RestoreStep step) {
        if (targets.onStep)
            targets.onStep(step);
    };
    const bool postgres = server.backend() == db::Backend::Postgres;
    if (!db::KillDatabaseUsers(server, dbName, targets.confirmKill)) {
        report.result = RestoreResult::SessionsKept;
        return;
    }
    db::RecoverReplacement(server, dbName, true);
    std::unique_ptr<db::SoleUse> alone;
    if (!postgres) {
        // An embedded account set's other users cannot be ended: the restore is refused while one
        // is there, and holds the account set alone to its end.
        alone = db::SoleUse::take(server, dbName);
        if (!alone) {
            report.result = RestoreResult::SessionsKept;
            return;
        }
    }
    if (targets.keptFolder.isEmpty() || !MakePrivateFolder(targets.keptFolder))
        refuse(RestoreFault::Other, Translate("不能保存被替换的帐套数据"), targets.keptFolder);
    removeKilledCopies(targets.keptFolder, dbName);

    const QString staging = db::StagingDatabaseName(dbName);
    QString failure;
    if (!db::RestoreDatabase(server, backupFile, staging, accountdb::Schema::account().statementsFor(), &failure))
        refuse(RestoreFault::Other, Translate("恢复数据时发生错误"), failure);
    QString kept;
    undoOnFailure(
        [&] {
            reached(RestoreStep::Staged);
            // Nobody else changes the account set from its copy to the swap, so that the copy holds
            // all the work done in the replaced set: workstations that connected again while the
            // backup was staged are ended, and kept out, now.
            if (postgres)
                alone = db::SoleUse::take(server, dbName);
            reached(RestoreStep::ShutOut);
            kept = alone->backupToNewFile(keptBackupName(targets.keptFolder, dbName), accountdb::Schema::account().statementsFor(),
                                          &failure);
            if (kept.isEmpty())
                refuse(RestoreFault::Other, Translate("不能保存被替换的帐套数据"), failure);
            undoOnFailure(
                [&] {
                    reached(RestoreStep::Kept);
                    alone->swap(staging);
                },
                [&] { QFile::remove(kept); });
        },
        [&] { dropQuietly(server, staging); });
    report.keptFile = kept;
    reached(RestoreStep::Swapped);
    report.result = RestoreResult::Restored;
}

// Runs a statement on a table only when the account set has that table.
void onTable(db::Connection& account, const QString& table, const QString& sql, const QVariantList& values = {})
{
    if (TableExists(account, table))
        account.execute(sql, values);
}

void deletePictures(const QString& folder)
{
    if (folder.isEmpty())
        return;
    QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.jpg")}, QDir::Files))
        dir.remove(name);
}

// The company record's code, made when there is none.
QString ensureOrganCode(db::Connection& account)
{
    const QString defaultCode = QStringLiteral("1111");
    QSqlQuery organ = account.exec(QStringLiteral("SELECT OrganNO, OrganCode FROM JBOrgan ORDER BY OrganNO"));
    if (organ.next()) {
        const QString code = organ.value(1).toString().trimmed();
        if (!code.isEmpty())
            return code;
        account.execute(QStringLiteral("UPDATE JBOrgan SET OrganCode=? WHERE OrganNO=?"), {defaultCode, organ.value(0)});
        return defaultCode;
    }
    account.execute(QStringLiteral("INSERT INTO JBOrgan (OrganNO, OrganCode, OrganName) VALUES (?, ?, ?)"),
                    {QStringLiteral("001"), defaultCode, QStringLiteral("Tavro")});
    return defaultCode;
}

} // namespace

BackupPath CheckBackupPath(const QString& path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return BackupPath::Empty;
    if (!trimmed.contains(QLatin1Char('/')) && !trimmed.contains(QDir::separator()))
        return BackupPath::BareName;
    return QFileInfo(trimmed).absoluteDir().exists() ? BackupPath::Ok : BackupPath::MissingFolder;
}

QString BackupFilePath(const QString& path, const QString& defaultFolder)
{
    const QString trimmed = path.trimmed();
    if (CheckBackupPath(trimmed) == BackupPath::BareName)
        return QDir(defaultFolder).filePath(trimmed);
    return trimmed;
}

QString WithBackupExtension(const QString& chosen)
{
    return chosen.isEmpty() ? QString() : chosen + QStringLiteral(".dat");
}

bool BackupAccountSet(db::Connection& account, const QString& dbName, const QString& filePath, QString* errorText)
{
    // The embedded data folder holds the databases themselves (with their journals): a backup
    // written there under such a name would replace an account set or the catalogue.
    if (account.backend() == db::Backend::Sqlite) {
        const QFileInfo target(filePath);
        const QString folder = QFileInfo(db::sqliteFolder(account.params())).canonicalFilePath();
        if (!folder.isEmpty() && QFileInfo(target.absolutePath()).canonicalFilePath() == folder
            && (target.fileName().endsWith(QStringLiteral(".db"), Qt::CaseInsensitive)
                || target.fileName().contains(QStringLiteral(".db-"), Qt::CaseInsensitive))) {
            if (errorText)
                *errorText = QStringLiteral("%1 is a database file").arg(filePath);
            return false;
        }
    }
    MakePrivateFolder(QFileInfo(filePath).absolutePath());
    return db::BackupDatabase(account, dbName, filePath, accountdb::Schema::account().statementsFor(), errorText);
}

RestoreFault CheckBackupFile(const QString& backupFile, QString* reason, QString* detail)
{
    try {
        checkBackupFile(backupFile);
    } catch (const RestoreRefusal& refusal) {
        if (reason)
            *reason = refusal.reason;
        if (detail)
            *detail = refusal.detail;
        return refusal.fault;
    }
    return RestoreFault::None;
}

RestoreReport RestoreAccountSet(db::Connection& account, const QString& dbName, const QString& backupFile, const RestoreTargets& targets)
{
    RestoreReport report;
    report.fault = CheckBackupFile(backupFile, &report.reason, &report.detail);
    if (report.fault != RestoreFault::None)
        return report;

    const db::ConnectionParams accountParams = account.params();
    const bool postgres = accountParams.backend == db::Backend::Postgres;
    // The work runs from another database of the server; SQLite needs only the folder.
    db::Connection server(postgres ? db::databaseParams(accountParams, targets.standbyDatabase) : accountParams,
                          QStringLiteral("restore-") + QUuid::createUuid().toString(QUuid::Id128));
    account.close();
    try {
        QString failure;
        if (postgres && !server.open(&failure))
            refuse(RestoreFault::Other, Translate("恢复数据时发生错误"), failure);
        restoreOver(server, dbName, backupFile, targets, report);
    } catch (const RestoreRefusal& refusal) {
        report = RestoreReport{RestoreResult::Failed, refusal.fault, refusal.reason, refusal.detail, {}};
    } catch (const db::DbException& e) {
        report = RestoreReport{RestoreResult::Failed, RestoreFault::Other, Translate("恢复数据时发生错误"), e.errorText(), {}};
    }
    server.close();
    QString reopenError;
    if (!account.open(accountParams, &reopenError) && report.result == RestoreResult::Restored)
        report = RestoreReport{RestoreResult::Failed, RestoreFault::Other, Translate("恢复数据时发生错误"), reopenError, report.keptFile};
    return report;
}

QStringList LookupDefaultTables()
{
    return {QStringLiteral("JBClientLevel"), QStringLiteral("KHBChanceLevel"), QStringLiteral("KHBClientKind"),
            QStringLiteral("KHBCreditLevel"), QStringLiteral("KHBIndustry"), QStringLiteral("KHBInterviewType"),
            QStringLiteral("KHBSourece"), QStringLiteral("KHBStatus"), QStringLiteral("KHContactKind"),
            QStringLiteral("KHContactMeans")};
}

namespace {

// The transactions of a reset: the catalogue's, for the organisation code of the account set, and
// the account set's, committed first.
class ResetTransactions {
public:
    ResetTransactions(db::Connection& account, const ResetOptions& options, const ResetTargets& targets)
        : m_catalogue(!options.keepBase && targets.catalogue ? std::make_optional<db::Transaction>(*targets.catalogue) : std::nullopt)
        , m_account(account)
    {
    }
    void commit()
    {
        m_account.commit();
        m_accountCommitted = true;
        if (m_catalogue)
            m_catalogue->commit();
    }
    bool accountCommitted() const { return m_accountCommitted; }

private:
    std::optional<db::Transaction> m_catalogue;
    db::Transaction m_account;
    bool m_accountCommitted = false;
};

// The work of ClearAccountTables, inside the reset's transactions.
QString emptyAccountSet(db::Connection& account, const ResetOptions& options, const ResetTargets& targets)
{
    const auto progress = [&targets](int position) {
        if (targets.progress)
            targets.progress(position);
    };
    const QString users = QStringLiteral("JBUser");
    const QString rights = QStringLiteral("XTOPRight");

    int position = 0;
    for (int level = 8; level >= -3; --level) {
        position += 10;
        progress(position);
        QStringList tables;
        QList<int> types;
        QSqlQuery rows = account.exec(QStringLiteral("SELECT TableName, TType FROM XTTables "
                                                     "WHERE TLevel=? AND COALESCE(SysDefault,0)=0 ORDER BY TableName"),
                                      {level});
        while (rows.next()) {
            tables << rows.value(0).toString().trimmed();
            types << rows.value(1).toInt();
        }
        for (int i = 0; i < tables.size(); ++i) {
            const QString& table = tables[i];
            // Granted rights go with the operators they belong to.
            const bool isUsers = table.compare(users, Qt::CaseInsensitive) == 0;
            const bool isRights = table.compare(rights, Qt::CaseInsensitive) == 0;
            if (isUsers ? options.keepUser : options.keepBase && types[i] == 1 && (!isRights || options.keepUser))
                continue;
            db::Dialect::requireSafeIdentifier(table);
            onTable(account, table, QStringLiteral("DELETE FROM %1").arg(table));
        }
    }
    progress(position + 10);

    QString organCode;
    if (options.keepBase) {
        onTable(account, QStringLiteral("JBClient"),
                QStringLiteral("UPDATE JBClient SET AdvanceAmount=0, NeedRecive=0, SaleAmount=0, SplusAmount=0, SaleCount=0"));
        onTable(account, QStringLiteral("JBSupplier"),
                QStringLiteral("UPDATE JBSupplier SET AdvanceAmount=0, NeedPay=0, BuyAmount=0, SplusAmount=0, BuyCount=0"));
        onTable(account, QStringLiteral("JBBill"),
                QStringLiteral("UPDATE JBBill SET BillDate=NULL, BillLine=NULL, BillCount=NULL, OrderNo=NULL"));
        onTable(account, QStringLiteral("JBAccountDetail"), QStringLiteral("UPDATE JBAccountDetail SET Amount=0"));
        onTable(account, QStringLiteral("JBBank"), QStringLiteral("UPDATE JBBank SET NowAmount=0"));
        onTable(account, QStringLiteral("JBGoods"), QStringLiteral("UPDATE JBGoods SET CostPrice=0, LastBuyPrice=0, LastBuyDate=NULL"));
        if (options.keepFirst) {
            onTable(account, QStringLiteral("JBSupplier"), QStringLiteral("UPDATE JBSupplier SET NeedPay=PreAmount"));
            onTable(account, QStringLiteral("JBClient"), QStringLiteral("UPDATE JBClient SET NeedRecive=PreAmount"));
            onTable(account, QStringLiteral("JBAccountDetail"), QStringLiteral("UPDATE JBAccountDetail SET Amount=BeginAmount"));
            onTable(account, QStringLiteral("JBBank"), QStringLiteral("UPDATE JBBank SET NowAmount=BeginAmount"));
            stock::RepostOpeningStock(account, options.storageCountType);
        } else {
            onTable(account, QStringLiteral("JBSupplier"), QStringLiteral("UPDATE JBSupplier SET PreAmount=0"));
            onTable(account, QStringLiteral("JBClient"), QStringLiteral("UPDATE JBClient SET PreAmount=0"));
            onTable(account, QStringLiteral("JBAccountDetail"), QStringLiteral("UPDATE JBAccountDetail SET BeginAmount=0"));
            onTable(account, QStringLiteral("JBBank"), QStringLiteral("UPDATE JBBank SET BeginAmount=0"));
            onTable(account, QStringLiteral("CKInitStoreDetail"), QStringLiteral("DELETE FROM CKInitStoreDetail"));
            onTable(account, QStringLiteral("CKInitStore"), QStringLiteral("DELETE FROM CKInitStore"));
        }
    } else {
        // The rows a new account set is supplied with (subjects, settlement accounts, income and
        // expense kinds, stock in/out types) come back as the account set has them.
        QStringList supplied;
        for (const QString& table : accountdb::SuppliedMasterTables()) {
            if (TableExists(account, table))
                supplied << table;
        }
        for (auto table = supplied.crbegin(); table != supplied.crend(); ++table)
            DeleteRows(account, *table);
        accountdb::LoadSeedRowsOf(account, supplied);
        if (!targets.lookupDefaultsFile.isEmpty()) {
            if (!QFileInfo::exists(targets.lookupDefaultsFile))
                fail(QStringLiteral("%1 is missing").arg(targets.lookupDefaultsFile));
            db::ConnectionParams params = db::ConnectionParams::sqliteFile(targets.lookupDefaultsFile);
            params.readOnly = true;
            db::Connection defaults(params, QStringLiteral("defaults-") + QUuid::createUuid().toString(QUuid::Id128));
            QString error;
            if (!defaults.open(&error))
                fail(error);
            for (const QString& table : LookupDefaultTables()) {
                if (!TableExists(account, table))
                    continue;
                DeleteRows(account, table);
                if (TableExists(defaults, table))
                    db::CopyTableRows(defaults, account, table, table);
            }
        }
        organCode = ensureOrganCode(account);
        if (targets.catalogue)
            targets.catalogue->execute(QStringLiteral("UPDATE AccountInfo SET OrgDptNo=? WHERE AccountNo=?"),
                                       {organCode, targets.accountNo});
    }
    if (!options.keepUser)
        account.execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName, SystemFlag) VALUES (?, ?, ?, 1)"),
                        {QStringLiteral("001"), QStringLiteral("system"), QStringLiteral("系统管理员")});

    // The last step before the commit: the cached pictures are fetched again afterwards.
    deletePictures(targets.pictureFolder);
    if (!targets.configIniPath.isEmpty())
        IniWriteString(targets.configIniPath, QStringLiteral("DownLogNo"), targets.pictureMarkKey, QStringLiteral("0"));
    return organCode;
}

// Why a reset failed, in the screen's language.
QString resetFailureReason(const db::DbException& error)
{
    switch (error.kind()) {
    case db::DbErrorKind::Busy:
    case db::DbErrorKind::LockTimeout:
    case db::DbErrorKind::Deadlock:
    case db::DbErrorKind::SerializationFailure:
        return Translate("可能有其他用户正在使用该帐套");
    default:
        return Translate("重建帐套数据时发生错误");
    }
}

} // namespace

ResetFailure::ResetFailure(const QString& reason, const QString& detail, const QString& keptFile, db::DbErrorKind kind)
    : db::DbException(kind, QSqlError(detail, {}, QSqlError::StatementError), QString(), reason, std::source_location::current())
    , m_keptFile(keptFile)
{
}

QString ClearAccountTables(db::Connection& account, const ResetOptions& options, const ResetTargets& targets)
{
    ResetTransactions tx(account, options, targets);
    const QString organCode = emptyAccountSet(account, options, targets);
    tx.commit();
    return organCode;
}

ResetReport ResetAccountSet(db::Connection& account, const QString& dbName, const QString& keptFolder, const ResetOptions& options,
                            const ResetTargets& targets)
{
    const QString cannotKeep = Translate("不能保存重建前的帐套数据");
    if (keptFolder.isEmpty() || !MakePrivateFolder(keptFolder))
        throw ResetFailure(cannotKeep, keptFolder);
    removeKilledCopies(keptFolder, dbName);
    ResetReport report;
    std::optional<ResetTransactions> tx;
    // The copy this reset made goes with it when it failed, unless the account set was emptied all
    // the same; no other file is touched.
    const auto dropCopy = [&tx, &report] {
        const bool emptied = tx && tx->accountCommitted();
        tx.reset();
        if (emptied)
            return report.keptFile;
        if (!report.keptFile.isEmpty())
            QFile::remove(report.keptFile);
        return QString();
    };
    try {
        tx.emplace(account, options, targets);
        // Nobody changes the set from before the copy until the commit: the copy is the set emptied.
        db::HoldDatabase(account);
        QString failure;
        report.keptFile = db::BackupInTransaction(account, keptBackupName(keptFolder, dbName),
                                                  accountdb::Schema::account().statementsFor(), &failure);
        if (report.keptFile.isEmpty())
            throw ResetFailure(cannotKeep, failure);
        report.organCode = emptyAccountSet(account, options, targets);
        tx->commit();
    } catch (const ResetFailure& failure) {
        throw ResetFailure(failure.errorText(), failure.detail(), dropCopy(), failure.kind());
    } catch (const db::DbException& error) {
        throw ResetFailure(resetFailureReason(error), error.errorText(), dropCopy(), error.kind());
    } catch (...) {
        dropCopy();
        throw;
    }
    return report;
}

QString SystemLogBaseSql()
{
    return QStringLiteral("SELECT a.LogNo, a.UserNo, a.ActionDate, a.Computer, a.ActionContent, u.UserCode, u.UserName "
                          "FROM XTUserLog a LEFT JOIN JBUser u ON a.UserNo=u.UserNo");
}

QString SystemLogCondition(const db::Connection& connection, const LogFilter& filter, QVariantList& values)
{
    values.clear();
    QString where = QStringLiteral(" WHERE 1=1");
    if (filter.beginDate.isValid()) {
        where += QStringLiteral(" AND a.ActionDate>=?");
        values << filter.beginDate.toString(QStringLiteral("yyyy-MM-dd"));
    }
    if (filter.endDate.isValid()) {
        where += QStringLiteral(" AND a.ActionDate<=?");
        values << filter.endDate.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    }
    const struct {
        const QString& text;
        const char* column;
    } likes[] = {{filter.computer, "a.Computer"}, {filter.content, "a.ActionContent"}, {filter.userCode, "u.UserCode"}};
    for (const auto& like : likes) {
        if (like.text.isEmpty())
            continue;
        where += QStringLiteral(" AND ") + connection.dialect().caseInsensitiveLike(QLatin1String(like.column));
        values << QLatin1Char('%') + db::Dialect::escapeLike(like.text) + QLatin1Char('%');
    }
    return where + QStringLiteral(" ORDER BY a.LogNo");
}

int ClearListedLog(db::Connection& connection, data::DataSet& log)
{
    if (!log.isActive())
        return 0;
    QVariantList keys;
    for (int row = 0; row < log.recordCount(); ++row)
        keys << log.valueAt(row, log.fieldIndex(QStringLiteral("LogNo")));
    int deleted = 0;
    for (const QVariant& key : keys)
        deleted += connection.execute(QStringLiteral("DELETE FROM XTUserLog WHERE LogNo=?"), {key});
    return deleted;
}

} // namespace lumora::admin
