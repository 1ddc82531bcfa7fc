#include "backoffice/admin/AccountAdmin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QUuid>

#include <optional>

#include "accountdb/AccountDatabase.h"
#include "accountdb/Schema.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/settings/Settings.h"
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

// A database name of the server that nobody uses: the account set's name with a random tail.
QString sideName(const QString& dbName, const char* tag)
{
    return dbName.left(40) + QLatin1Char('_') + QLatin1String(tag)
        + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

QString sqliteFile(const db::ConnectionParams& server, const QString& name)
{
    return QDir(db::sqliteFolder(server)).filePath(name + QStringLiteral(".db"));
}

// Gives a database of the server another name; the new name must be free.
void renameDatabase(db::Connection& server, const QString& from, const QString& to)
{
    if (!db::isValidDatabaseName(from) || !db::isValidDatabaseName(to))
        fail(QStringLiteral("invalid database name"));
    if (db::DatabaseExists(server, to))
        fail(QStringLiteral("database %1 exists already").arg(to));
    if (server.backend() == db::Backend::Sqlite) {
        const QString source = sqliteFile(server.params(), from);
        const QString target = sqliteFile(server.params(), to);
        if (!QFile::rename(source, target))
            fail(QStringLiteral("cannot rename %1").arg(source));
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            const QString part = source + QLatin1String(suffix);
            if (QFile::exists(part))
                QFile::rename(part, target + QLatin1String(suffix));
        }
        return;
    }
    server.execute(QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                       .arg(db::serverDatabaseName(db::Backend::Postgres, from), db::serverDatabaseName(db::Backend::Postgres, to)));
}

void dropQuietly(db::Connection& server, const QString& name)
{
    try {
        if (db::DatabaseExists(server, name))
            db::DropDatabase(server, name);
    } catch (const db::DbException&) {
        // the first failure is the one worth reporting
    }
}

// Whether a restored database is an account set: operators to log in with and a version. Any
// SQLite file restores, so another program's file or the upgrade pack would otherwise replace the
// account set with one nobody can use.
bool holdsAccountSet(const db::Connection& server, const QString& name)
{
    db::Connection restored(db::databaseParams(server.params(), name),
                            QStringLiteral("restored-") + QUuid::createUuid().toString(QUuid::Id128));
    try {
        return restored.open() && TableExists(restored, QStringLiteral("JBUser")) && TableExists(restored, QStringLiteral("XTUpgrade"))
            && restored.scalar(QStringLiteral("SELECT COUNT(*) FROM JBUser")).toInt() > 0
            && !db::GetDatabaseVersion(restored).isEmpty();
    } catch (const db::DbException&) {
        return false;
    }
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
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    return db::BackupDatabase(account, dbName, filePath, accountdb::Schema::account().statementsFor(), errorText);
}

RestoreResult RestoreAccountSet(db::Connection& account, const QString& dbName, const QString& backupFile,
                                const QString& standbyDatabase, const std::function<bool()>& confirmKill,
                                QString* errorText)
{
    const db::ConnectionParams accountParams = account.params();
    const bool postgres = accountParams.backend == db::Backend::Postgres;
    // The work runs from another database of the server; SQLite needs only the folder.
    db::Connection server(postgres ? db::databaseParams(accountParams, standbyDatabase) : accountParams,
                          QStringLiteral("restore-") + QUuid::createUuid().toString(QUuid::Id128));
    account.close();
    RestoreResult result = RestoreResult::Failed;
    QString failure;
    try {
        if (postgres && !server.open(&failure))
            fail(failure);
        if (!db::KillDatabaseUsers(server, dbName, confirmKill)) {
            result = RestoreResult::SessionsKept;
        } else {
            const QString staging = sideName(dbName, "new");
            if (!db::RestoreDatabase(server, backupFile, staging, accountdb::Schema::account().statementsFor(), &failure))
                fail(failure);
            if (!holdsAccountSet(server, staging)) {
                dropQuietly(server, staging);
                fail(QStringLiteral("%1 holds no account set").arg(backupFile));
            }
            const QString previous = sideName(dbName, "old");
            try {
                renameDatabase(server, dbName, previous);
            } catch (const db::DbException&) {
                dropQuietly(server, staging);
                throw;
            }
            try {
                renameDatabase(server, staging, dbName);
            } catch (const db::DbException&) {
                renameDatabase(server, previous, dbName);
                dropQuietly(server, staging);
                throw;
            }
            dropQuietly(server, previous);
            result = RestoreResult::Restored;
        }
    } catch (const db::DbException& e) {
        failure = e.errorText();
        result = RestoreResult::Failed;
    }
    server.close();
    QString reopenError;
    if (!account.open(accountParams, &reopenError) && result != RestoreResult::Failed) {
        failure = reopenError;
        result = RestoreResult::Failed;
    }
    if (errorText)
        *errorText = failure;
    return result;
}

QStringList LookupDefaultTables()
{
    return {QStringLiteral("JBClientLevel"), QStringLiteral("KHBChanceLevel"), QStringLiteral("KHBClientKind"),
            QStringLiteral("KHBCreditLevel"), QStringLiteral("KHBIndustry"), QStringLiteral("KHBInterviewType"),
            QStringLiteral("KHBSourece"), QStringLiteral("KHBStatus"), QStringLiteral("KHContactKind"),
            QStringLiteral("KHContactMeans")};
}

QString ClearAccountTables(db::Connection& account, const ResetOptions& options, const ResetTargets& targets)
{
    const auto progress = [&targets](int position) {
        if (targets.progress)
            targets.progress(position);
    };
    const QString users = QStringLiteral("JBUser");
    const QString rights = QStringLiteral("XTOPRight");
    std::optional<db::Transaction> catalogueTx;
    if (!options.keepBase && targets.catalogue)
        catalogueTx.emplace(*targets.catalogue);
    db::Transaction tx(account);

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
    tx.commit();
    if (catalogueTx)
        catalogueTx->commit();
    return organCode;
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
