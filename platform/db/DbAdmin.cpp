#include "platform/db/DbAdmin.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <filesystem>
#include <optional>

#include "platform/core/DurableFiles.h"
#include "platform/core/PrivateFiles.h"
#include "platform/db/DatabaseFileLock.h"
#include "platform/db/SqlScript.h"

namespace lumora::db {

namespace {

[[noreturn]] void fail(const QString& text)
{
    throw DbException(DbErrorKind::Other, QSqlError(text, {}, QSqlError::StatementError), QString());
}

void requireName(const QString& name)
{
    if (!isValidDatabaseName(name))
        fail(QStringLiteral("invalid database name: %1").arg(name));
}

void requireNoTransaction(const Connection& connection)
{
    if (connection.inTransaction())
        fail(QStringLiteral("databases are not created, restored or dropped inside a transaction"));
}

QString sqlitePath(const ConnectionParams& server, const QString& name)
{
    return QDir(sqliteFolder(server)).filePath(name + QStringLiteral(".db"));
}

bool isSqliteFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(16) == QByteArray("SQLite format 3", 16);
}

// A file whose pages are all sound: a backup with a damaged page would otherwise become an
// account set that fails as soon as that page is read.
void requireIntactFile(const QString& path)
{
    QString problem;
    {
        ConnectionParams params = ConnectionParams::sqliteFile(path);
        params.readOnly = true;
        Connection file(params, QStringLiteral("check-") + QUuid::createUuid().toString(QUuid::Id128));
        try {
            if (file.open(&problem)) {
                QSqlQuery check = file.exec(QStringLiteral("PRAGMA quick_check"));
                QStringList findings;
                while (check.next())
                    findings << check.value(0).toString();
                if (findings != QStringList{QStringLiteral("ok")})
                    problem = findings.join(QLatin1Char(' '));
            }
        } catch (const DbException& e) {
            problem = e.errorText();
        }
    }
    if (!problem.isEmpty())
        fail(QStringLiteral("%1 is damaged: %2").arg(path, problem));
}

// Gives a file the name of another in one step, replacing it: whatever interrupts the work, the
// name stands for the old file or for the new one.
void renameOver(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), error);
    if (error)
        fail(QStringLiteral("cannot replace %1: %2").arg(to, QString::fromStdString(error.message())));
}

// The endings of the files SQLite keeps beside a database: its log, the log's index, its journal.
QStringList sideSuffixes()
{
    return {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};
}

QStringList sideFiles(const QString& databaseFile)
{
    QStringList files;
    for (const QString& suffix : sideSuffixes())
        files << databaseFile + suffix;
    return files;
}

void removeJournals(const QString& databaseFile)
{
    for (const QString& file : sideFiles(databaseFile))
        QFile::remove(file);
}

void removeWithSideFiles(const QString& databaseFile)
{
    QFile::remove(databaseFile);
    removeJournals(databaseFile);
}

// Lets SQLite fold into the database file what its side files still hold (the write-ahead log of a
// program that was killed, or roll back the journal of a transaction it left unfinished), so that
// the file alone is the database and its side files can go. The caller has the database alone.
void foldSideFiles(const QString& databaseFile)
{
    const QStringList files = sideFiles(databaseFile);
    if (!QFileInfo::exists(files[0]) && !QFileInfo::exists(files[2]))
        return;
    const QString connectionName = QStringLiteral("fold-") + QUuid::createUuid().toString(QUuid::Id128);
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(databaseFile);
        if (!db.open()) {
            problem = db.lastError().text();
        } else {
            QSqlQuery query(db);
            // The first read recovers the log or rolls the journal back; leaving the log mode
            // writes the log into the file and removes it.
            if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) || !query.exec(QStringLiteral("PRAGMA journal_mode=DELETE"))
                || !query.next() || query.value(0).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
                problem = query.lastError().text().isEmpty() ? QStringLiteral("its log cannot be written into it") : query.lastError().text();
            query.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connectionName);
    if (!problem.isEmpty())
        fail(QStringLiteral("%1: %2").arg(databaseFile, problem));
}

bool tableExists(Connection& connection, const QString& table)
{
    return connection.scalar(connection.dialect().objectExistsSql(), {table}).isValid();
}

QStringList listTables(Connection& connection)
{
    QStringList tables;
    QSqlQuery query = connection.exec(connection.dialect().listTablesSql());
    while (query.next())
        tables << query.value(0).toString();
    return tables;
}

QSqlRecord columnsOf(Connection& connection, const QString& table)
{
    return connection.exec(QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(table)).record();
}

// Columns of the table that the engine numbers itself.
QStringList identityColumns(Connection& connection, const QString& table)
{
    QStringList columns;
    if (connection.backend() == Backend::Sqlite) {
        QSqlQuery query = connection.exec(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)"), {table});
        QStringList keys;
        QString type;
        while (query.next()) {
            if (query.value(2).toInt() > 0) {
                keys << query.value(0).toString();
                type = query.value(1).toString();
            }
        }
        // Numbered by SQLite: a single INTEGER PRIMARY KEY declared AUTOINCREMENT. A plain INTEGER key
        // (module and group numbers) keeps the numbers it is given.
        const QString createSql =
            connection.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND lower(name)=lower(?)"), {table})
                .toString();
        if (keys.size() == 1 && type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0
            && createSql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive))
            columns = keys;
    } else {
        QSqlQuery query = connection.exec(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                                                         "table_schema=current_schema() AND lower(table_name)=lower(?) "
                                                         "AND is_identity='YES'"),
                                          {table});
        while (query.next())
            columns << query.value(0).toString();
    }
    return columns;
}

// Dates travel as "YYYY-MM-DD HH:MM:SS" text, whatever type the source engine gave them.
QVariant storable(const QVariant& value)
{
    if (value.isNull())
        return value;
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return value;
    }
}

// A SQLite declared type in the shared types, by SQLite's own affinity rules.
QString typeFromSqliteDeclaration(const QString& declared, const Dialect& target)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return QStringLiteral("INTEGER");
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return QStringLiteral("TEXT");
    if (t.isEmpty() || t.contains(QLatin1String("BLOB")))
        return target.blobType();
    return QStringLiteral("DOUBLE PRECISION");
}

// Creates a table in the target with the source table's columns, for tables outside the schema.
void createTableLike(Connection& source, const QString& table, Connection& target)
{
    QStringList columns;
    if (source.backend() == Backend::Sqlite) {
        QSqlQuery query = source.exec(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table});
        while (query.next()) {
            Dialect::requireSafeIdentifier(query.value(0).toString());
            columns << query.value(0).toString() + QLatin1Char(' ') + typeFromSqliteDeclaration(query.value(1).toString(), target.dialect());
        }
        target.execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns.join(QStringLiteral(", "))));
        return;
    }
    const QSqlRecord record = columnsOf(source, table);
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        Dialect::requireSafeIdentifier(field.name());
        QString type;
        switch (field.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            type = QStringLiteral("INTEGER");
            break;
        case QMetaType::Double:
            type = QStringLiteral("DOUBLE PRECISION");
            break;
        case QMetaType::QByteArray:
            type = target.dialect().blobType();
            break;
        default:
            type = QStringLiteral("TEXT");
            break;
        }
        columns << field.name() + QLatin1Char(' ') + type;
    }
    target.execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns.join(QStringLiteral(", "))));
}

// Table names in the order the schema creates them, so that referenced rows are copied first.
QStringList schemaTableOrder(const QStringList& statements)
{
    static const QRegularExpression create(QStringLiteral(R"(^\s*CREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?(\w+))"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList order;
    for (const QString& statement : statements) {
        const QRegularExpressionMatch m = create.match(statement);
        if (m.hasMatch())
            order << m.captured(1);
    }
    return order;
}

QStringList copyOrder(const QStringList& tables, const QStringList& schemaOrder)
{
    QStringList ordered;
    for (const QString& name : schemaOrder) {
        for (const QString& table : tables) {
            if (table.compare(name, Qt::CaseInsensitive) == 0 && !ordered.contains(table))
                ordered << table;
        }
    }
    for (const QString& table : tables) {
        if (!ordered.contains(table))
            ordered << table;
    }
    return ordered;
}

void runStatements(Connection& connection, const QStringList& statements)
{
    for (const QString& statement : statements)
        connection.exec(statement);
}

// Copies every table of the source into the target, creating the tables the schema lacks.
void copyAllTables(Connection& source, Connection& target, const QStringList& schemaOrder)
{
    for (const QString& table : copyOrder(listTables(source), schemaOrder)) {
        Dialect::requireSafeIdentifier(table);
        if (!tableExists(target, table))
            createTableLike(source, table, target);
        CopyTableRows(source, target, table, table, {}, {}, true);
    }
}

void openOrThrow(Connection& connection)
{
    QString error;
    if (!connection.open(&error))
        fail(error);
}

// Builds the database on PostgreSQL from the schema and a SQLite source file.
void restoreIntoPostgres(Connection& server, const QString& sourceFile, const QString& name, const SchemaStatements& schema)
{
    // Rows are copied by table scans, which pass over a damaged index page: the file is checked whole.
    requireIntactFile(sourceFile);
    CreateDatabase(server, name);
    try {
        Connection target(databaseParams(server.params(), name));
        openOrThrow(target);
        ConnectionParams sourceParams = ConnectionParams::sqliteFile(sourceFile);
        sourceParams.readOnly = true;
        Connection source(sourceParams);
        openOrThrow(source);
        const QStringList statements = schema(target.dialect());
        Transaction tx(target);
        runStatements(target, statements);
        copyAllTables(source, target, schemaTableOrder(statements));
        tx.commit();
    } catch (...) {
        try {
            server.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(serverDatabaseName(Backend::Postgres, name)));
        } catch (const DbException&) {
            // the first error is the one worth reporting
        }
        throw;
    }
}

void restoreIntoSqlite(Connection& server, const QString& sourceFile, const QString& name)
{
    const QString finalPath = sqlitePath(server.params(), name);
    const QString partPath = finalPath + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".part");
    QString error;
    // The database holds the operators' passwords: readable by its owner only, whatever the file was.
    if (!CopyToPrivateFile(sourceFile, partPath, &error))
        fail(error);
    try {
        // The copy is what becomes the database: it is the one checked.
        requireIntactFile(partPath);
    } catch (const DbException&) {
        QFile::remove(partPath);
        removeJournals(partPath);
        throw;
    }
    removeJournals(partPath);
    // Never replacing an existing file, so a database created meanwhile stays untouched; the
    // copy is on the disk before it takes the name.
    QString why;
    if (!ReplaceFileDurably(partPath, finalPath, false, {}, &why)) {
        QFile::remove(partPath);
        if (QFileInfo::exists(finalPath))
            fail(QStringLiteral("database %1 exists already").arg(name));
        fail(why);
    }
}

bool restoreFrom(Connection& server, const QString& sourceFile, const QString& name, const SchemaStatements& schema,
                 QString* errorText)
{
    try {
        requireName(name);
        requireNoTransaction(server);
        if (!isSqliteFile(sourceFile))
            fail(QStringLiteral("%1 is not a backup file").arg(sourceFile));
        if (DatabaseExists(server, name))
            fail(QStringLiteral("database %1 exists already").arg(name));
        if (server.backend() == Backend::Sqlite)
            restoreIntoSqlite(server, sourceFile, name);
        else
            restoreIntoPostgres(server, sourceFile, name, schema);
    } catch (const DbException& e) {
        if (errorText)
            *errorText = e.errorText();
        return false;
    }
    return true;
}

// The side names of a replacement of `name`: the staging database ("new") and, on PostgreSQL,
// the replaced one until it is dropped ("old"). Earlier versions used the same names.
QString sideName(const QString& name, const char* tag)
{
    return name.left(40) + QLatin1Char('_') + QLatin1String(tag) + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

QRegularExpression sideNamePattern(const QString& name, const char* tags)
{
    return QRegularExpression(QStringLiteral("^%1_(%2)[0-9a-f]{12}$").arg(QRegularExpression::escape(name.left(40)), QLatin1String(tags)),
                              QRegularExpression::CaseInsensitiveOption);
}

void dropQuietly(Connection& server, const QString& serverName)
{
    try {
        server.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(serverName));
    } catch (const DbException&) {
        // left for the next recovery
    }
}

void recoverSqliteReplacement(Connection& server, const QString& name)
{
    const QString path = sqlitePath(server.params(), name);
    // A database another connection holds is left alone: its replacement may be running.
    const std::unique_ptr<DatabaseFileLock> alone = DatabaseFileLock::acquire(path, DatabaseFileLock::Mode::Exclusive, 0);
    if (!alone)
        return;
    QDir folder(sqliteFolder(server.params()));
    const QRegularExpression side = sideNamePattern(name, "new|old");
    const QRegularExpression setAside = sideNamePattern(name, "old");
    // A copy set aside while the name had none (the two renames of earlier versions, interrupted)
    // is the account set itself: the latest one is put back.
    if (!QFileInfo::exists(path)) {
        QFileInfo latest;
        for (const QFileInfo& file : folder.entryInfoList({name.left(40) + QStringLiteral("_old*.db")}, QDir::Files)) {
            if (setAside.match(file.completeBaseName()).hasMatch() && (!latest.exists() || file.lastModified() > latest.lastModified()))
                latest = file;
        }
        if (latest.exists()) {
            for (const char* suffix : {"-wal", "-shm", "-journal"}) {
                if (QFile::exists(latest.filePath() + QLatin1String(suffix)))
                    renameOver(latest.filePath() + QLatin1String(suffix), path + QLatin1String(suffix));
            }
            renameOver(latest.filePath(), path);
        }
    }
    // Staging databases and set-aside copies with their journals, and partial copies of the name.
    const QRegularExpression partial(QStringLiteral("^%1\\.db\\.[0-9a-f]{32}\\.part$").arg(QRegularExpression::escape(name)));
    for (const QString& file : folder.entryList(QDir::Files)) {
        const qsizetype dot = file.indexOf(QLatin1Char('.'));
        if ((dot > 0 && side.match(file.left(dot)).hasMatch()) || partial.match(file).hasMatch())
            folder.remove(file);
    }
    // A name without a database keeps no lock file either (taken just now for the recovery).
    if (!QFileInfo::exists(path))
        QFile::remove(DatabaseFileLock::lockFilePath(path));
}

// The advisory lock a PostgreSQL replacement of a database holds while the database is closed to
// connections, so that a recovery running meanwhile leaves it closed.
QString replacementLockKey(const QString& name)
{
    return QStringLiteral("lumora-replace:") + serverDatabaseName(Backend::Postgres, name);
}

// Ends the sessions of clients on a database but `kept`, and waits until they are gone: what they
// committed on their way out is then in what the caller reads next. A session that was being opened
// as the database closed to connections may show up a moment later: the listing repeats until it
// finds nobody.
void endOtherSessions(Connection& server, const QString& serverName, qint64 kept)
{
    constexpr int kWaitMilliseconds = 30000;
    const QDeadlineTimer deadline(kWaitMilliseconds);
    for (;;) {
        QList<qint64> sessions;
        QSqlQuery rows = server.exec(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname=? AND pid<>pg_backend_pid() "
                                                    "AND pid<>? AND backend_type='client backend'"),
                                     {serverName, kept});
        while (rows.next())
            sessions << rows.value(0).toLongLong();
        if (sessions.isEmpty())
            return;
        if (deadline.hasExpired())
            fail(QStringLiteral("the sessions of database %1 do not end").arg(serverName));
        for (const qint64 pid : sessions)
            server.scalar(QStringLiteral("SELECT pg_terminate_backend(CAST(? AS integer), CAST(? AS bigint))"),
                          {pid, kWaitMilliseconds / 10});
    }
}

void recoverPostgresReplacement(Connection& server, const QString& name, bool removeStaging)
{
    if (!server.scalar(QStringLiteral("SELECT pg_try_advisory_lock(hashtext(?))"), {replacementLockKey(name)}).toBool())
        return;
    struct Unlock {
        Connection& server;
        QString key;
        ~Unlock()
        {
            try {
                server.exec(QStringLiteral("SELECT pg_advisory_unlock(hashtext(?))"), {key});
            } catch (const DbException&) {
                // ends with the session
            }
        }
    } unlock{server, replacementLockKey(name)};
    const QString serverName = serverDatabaseName(Backend::Postgres, name);
    const QRegularExpression staging = sideNamePattern(serverName, "new");
    const QRegularExpression setAside = sideNamePattern(serverName, "old");
    QStringList staged;
    QStringList setAsideNames;
    std::optional<bool> allowsConnections;
    {
        QSqlQuery rows = server.exec(QStringLiteral("SELECT datname, datallowconn FROM pg_database"));
        while (rows.next()) {
            const QString database = rows.value(0).toString();
            if (database == serverName)
                allowsConnections = rows.value(1).toBool();
            else if (staging.match(database).hasMatch())
                staged << database;
            else if (setAside.match(database).hasMatch())
                setAsideNames << database;
        }
    }
    if (!allowsConnections && !setAsideNames.isEmpty()) {
        server.execute(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(setAsideNames.takeFirst(), serverName));
        server.execute(QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS true").arg(serverName));
    } else if (allowsConnections && !*allowsConnections) {
        // Closed to connections by a replacement that did not finish.
        server.execute(QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS true").arg(serverName));
    }
    for (const QString& database : setAsideNames)
        dropQuietly(server, database);
    if (removeStaging) {
        for (const QString& database : staged)
            dropQuietly(server, database);
    }
}

// Where a backup is written: over the file `path`, or into a new file of `newName`.
struct BackupTarget {
    QString path;
    std::optional<NewFileName> newName;
};

// Writes the database `sourceParams` open into a backup file and returns the file's name (empty on
// failure); it reads through `through` instead when given, a connection open on that database
// without a transaction. PostgreSQL reads every table in one snapshot: the one `snapshot` names
// (exported by a transaction on the database) when given, else its own. The copy is written into a
// part file of its own, held while it is written; parts of copies of the same file that were killed
// (those of earlier versions, named "<file>.part", included) are removed first, with their journals
// and logs.
QString writeBackup(ConnectionParams sourceParams, const BackupTarget& target, const SchemaStatements& schema, const QString& snapshot,
                    QString* errorText, Connection* through = nullptr)
{
    const QString firstName = target.newName ? target.newName->candidate(1) : target.path;
    RemoveKilledBackups(firstName);
    QString written;
    // The backup holds the operators' passwords: readable by its owner only from the start.
    const std::unique_ptr<PartFile> part = PartFile::create(firstName, errorText);
    if (!part)
        return {};
    const QString& partPath = part->path();
    try {
        const bool sqlite = sourceParams.backend == Backend::Sqlite;
        std::unique_ptr<Connection> ownSource;
        if (!through) {
            // Reading takes no part in the use of an embedded database: a backup also runs while
            // the database is held alone for its replacement.
            sourceParams.readOnly = sqlite;
            ownSource = std::make_unique<Connection>(sourceParams);
            openOrThrow(*ownSource);
        }
        Connection& source = through ? *through : *ownSource;
        {
            Connection target(ConnectionParams::sqliteFile(partPath));
            if (sqlite) {
                source.execute(QStringLiteral("VACUUM INTO ?"), {partPath});
                openOrThrow(target);
            } else {
                openOrThrow(target);
                const QStringList statements = schema(target.dialect());
                target.execute(QStringLiteral("PRAGMA foreign_keys=OFF"));
                Transaction tx(target);
                runStatements(target, statements);
                // Every table is read in one snapshot, so that a backup taken while others work
                // is the database as it stood at one moment.
                Transaction reading(source);
                source.execute(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
                if (!snapshot.isEmpty())
                    source.execute(QStringLiteral("SET TRANSACTION SNAPSHOT '%1'").arg(snapshot));
                copyAllTables(source, target, schemaTableOrder(statements));
                reading.commit();
                tx.commit();
            }
            // A single self-contained file that can be read from a read-only folder.
            target.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
        }
        QString why;
        if (target.newName) {
            written = PlaceFileDurably(partPath, *target.newName, &why);
            if (written.isEmpty())
                fail(QStringLiteral("cannot write %1: %2").arg(firstName, why));
        } else {
            if (!ReplaceFileDurably(partPath, target.path, true, {}, &why))
                fail(QStringLiteral("cannot replace %1: %2").arg(target.path, why));
            written = target.path;
        }
    } catch (const DbException& e) {
        removeWithSideFiles(partPath);
        if (errorText)
            *errorText = e.errorText();
        return {};
    }
    return written;
}

} // namespace

bool isValidDatabaseName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,63}$"));
    return pattern.match(name).hasMatch();
}

QString serverDatabaseName(Backend backend, const QString& name)
{
    return backend == Backend::Postgres ? name.toLower() : name;
}

ConnectionParams databaseParams(const ConnectionParams& server, const QString& name)
{
    ConnectionParams p = server.withDatabase(serverDatabaseName(server.backend, name));
    p.readOnly = false;
    return p;
}

QString sqliteFolder(const ConnectionParams& server)
{
    if (server.backend != Backend::Sqlite)
        return {};
    return QFileInfo(server.databaseName).absolutePath();
}

bool DatabaseExists(Connection& server, const QString& name)
{
    if (!isValidDatabaseName(name))
        return false;
    if (server.backend() == Backend::Sqlite)
        return QFileInfo::exists(sqlitePath(server.params(), name));
    return server.scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname=?"), {serverDatabaseName(Backend::Postgres, name)})
        .isValid();
}

void CreateDatabase(Connection& server, const QString& name)
{
    requireName(name);
    requireNoTransaction(server);
    if (DatabaseExists(server, name))
        fail(QStringLiteral("database %1 exists already").arg(name));
    if (server.backend() == Backend::Sqlite) {
        // An empty file is an empty SQLite database; a file created meanwhile is refused.
        QString error;
        if (!CreatePrivateFile(sqlitePath(server.params(), name), &error))
            fail(error);
        return;
    }
    server.execute(QStringLiteral("CREATE DATABASE %1").arg(serverDatabaseName(Backend::Postgres, name)));
}

bool UseDatabase(Connection& connection, const QString& name)
{
    if (!isValidDatabaseName(name) || connection.inTransaction())
        return false;
    const ConnectionParams previous = connection.params();
    try {
        if (!DatabaseExists(connection, name))
            return false;
    } catch (const DbException&) {
        return false;
    }
    if (connection.open(databaseParams(previous, name)))
        return true;
    connection.open(previous);
    return false;
}

bool DropDatabase(Connection& connection, const QString& name)
{
    requireName(name);
    requireNoTransaction(connection);
    if (!DatabaseExists(connection, name))
        fail(QStringLiteral("database %1 does not exist").arg(name));
    if (connection.backend() == Backend::Sqlite) {
        const QString path = sqlitePath(connection.params(), name);
        if (QFileInfo(connection.params().databaseName).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
            fail(QStringLiteral("cannot drop the database the connection is using"));
        // Like a server, the store refuses to drop a database that another connection has open.
        const std::unique_ptr<DatabaseFileLock> alone = DatabaseFileLock::acquire(path, DatabaseFileLock::Mode::Exclusive, 0);
        if (!alone)
            fail(QStringLiteral("database %1 is in use").arg(name));
        // The main file goes first: when it cannot be removed, its journal still holds committed work.
        if (!QFile::remove(path))
            fail(QStringLiteral("cannot remove %1").arg(path));
        removeJournals(path);
        QFile::remove(DatabaseFileLock::lockFilePath(path));
        return true;
    }
    connection.execute(QStringLiteral("DROP DATABASE %1").arg(serverDatabaseName(Backend::Postgres, name)));
    return true;
}

namespace {

// The database's parameters for a backup; null with the reason when there is no such database.
std::optional<ConnectionParams> backupSource(Connection& server, const QString& name, QString* errorText)
{
    try {
        requireName(name);
        if (!DatabaseExists(server, name))
            fail(QStringLiteral("database %1 does not exist").arg(name));
    } catch (const DbException& e) {
        if (errorText)
            *errorText = e.errorText();
        return std::nullopt;
    }
    return databaseParams(server.params(), name);
}

} // namespace

bool BackupDatabase(Connection& server, const QString& name, const QString& filePath, const SchemaStatements& schema,
                    QString* errorText)
{
    const std::optional<ConnectionParams> source = backupSource(server, name, errorText);
    return source && !writeBackup(*source, BackupTarget{filePath, std::nullopt}, schema, {}, errorText).isEmpty();
}

void RemoveKilledBackups(const QString& target)
{
    RemoveAbandonedParts(target, sideSuffixes());
}

void HoldDatabase(Connection& connection)
{
    connection.requireTransaction();
    // SQLite: the transaction has held the write lock since it began.
    if (connection.backend() == Backend::Sqlite)
        return;
    const QStringList tables = listTables(connection);
    for (const QString& table : tables)
        Dialect::requireSafeIdentifier(table);
    // Reading stays open to everybody; work of others still open refuses the hold at once rather
    // than keeping them, and the operator, waiting.
    if (!tables.isEmpty())
        connection.exec(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE NOWAIT").arg(tables.join(QStringLiteral(", "))));
}

QString BackupInTransaction(Connection& connection, const NewFileName& fileName, const SchemaStatements& schema, QString* errorText)
{
    QString snapshot;
    try {
        connection.requireTransaction();
        if (connection.backend() == Backend::Postgres) {
            static const QRegularExpression snapshotId(QStringLiteral("^[0-9A-Fa-f-]+$"));
            snapshot = connection.scalar(QStringLiteral("SELECT pg_export_snapshot()")).toString();
            if (!snapshotId.match(snapshot).hasMatch())
                fail(QStringLiteral("unexpected snapshot name: %1").arg(snapshot));
        }
    } catch (const DbException& e) {
        if (errorText)
            *errorText = e.errorText();
        return {};
    }
    return writeBackup(connection.params(), BackupTarget{{}, fileName}, schema, snapshot, errorText);
}

bool RestoreDatabase(Connection& server, const QString& backupFile, const QString& name, const SchemaStatements& schema,
                     QString* errorText)
{
    return restoreFrom(server, backupFile, name, schema, errorText);
}

bool AttachDatabase(Connection& server, const QString& databaseFile, const QString& name, const SchemaStatements& schema,
                    QString* errorText)
{
    return restoreFrom(server, databaseFile, name, schema, errorText);
}

bool KillDatabaseUsers(Connection& connection, const QString& name, const std::function<bool()>& confirm)
{
    if (connection.backend() == Backend::Sqlite)
        return true;
    QList<qint64> sessions;
    QSqlQuery query = connection.exec(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname=? AND pid<>pg_backend_pid()"),
                                      {serverDatabaseName(Backend::Postgres, name)});
    while (query.next())
        sessions << query.value(0).toLongLong();
    if (sessions.isEmpty())
        return true;
    if (confirm && !confirm())
        return false;
    for (const qint64 pid : sessions)
        connection.scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
    return true;
}

QString StagingDatabaseName(const QString& name)
{
    return sideName(name, "new");
}

SoleUse::SoleUse(Connection& server, QString name, std::unique_ptr<DatabaseFileLock> lock)
    : m_server(server)
    , m_name(std::move(name))
    , m_lock(std::move(lock))
{
}

SoleUse::~SoleUse()
{
    if (m_server.backend() == Backend::Sqlite)
        return;
    m_database.reset();
    try {
        m_server.execute(
            QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS true").arg(serverDatabaseName(Backend::Postgres, m_name)));
    } catch (const DbException&) {
        // the next recovery opens it again
    }
    try {
        m_server.exec(QStringLiteral("SELECT pg_advisory_unlock(hashtext(?))"), {replacementLockKey(m_name)});
    } catch (const DbException&) {
        // ends with the session
    }
}

std::unique_ptr<SoleUse> SoleUse::take(Connection& server, const QString& name, QString* errorText)
{
    requireName(name);
    if (server.backend() == Backend::Sqlite) {
        std::unique_ptr<DatabaseFileLock> lock = DatabaseFileLock::acquire(sqlitePath(server.params(), name),
                                                                           DatabaseFileLock::Mode::Exclusive, 0, errorText);
        if (!lock)
            return nullptr;
        return std::unique_ptr<SoleUse>(new SoleUse(server, name, std::move(lock)));
    }
    requireNoTransaction(server);
    const QString serverName = serverDatabaseName(Backend::Postgres, name);
    server.exec(QStringLiteral("SELECT pg_advisory_lock(hashtext(?))"), {replacementLockKey(name)});
    std::unique_ptr<SoleUse> use(new SoleUse(server, name, nullptr));
    // Opened while it still can be: a copy of the database is read through it later.
    use->m_database = std::make_unique<Connection>(databaseParams(server.params(), name));
    openOrThrow(*use->m_database);
    const qint64 own = use->m_database->scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    server.execute(QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS false").arg(serverName));
    endOtherSessions(server, serverName, own);
    return use;
}

QString SoleUse::backupToNewFile(const NewFileName& fileName, const SchemaStatements& schema, QString* errorText)
{
    return writeBackup(databaseParams(m_server.params(), m_name), BackupTarget{{}, fileName}, schema, {}, errorText, m_database.get());
}

void SoleUse::swap(const QString& staging, FileSystemCalls& calls)
{
    requireName(staging);
    requireNoTransaction(m_server);
    if (!DatabaseExists(m_server, staging))
        fail(QStringLiteral("database %1 does not exist").arg(staging));
    if (m_server.backend() == Backend::Sqlite) {
        const QString path = sqlitePath(m_server.params(), m_name);
        const QString stagingPath = sqlitePath(m_server.params(), staging);
        // Side files left beside the name would be read as the new file's: what they hold is
        // written into the files first. The old ones go only once the new file has the name, so
        // that an interruption before leaves the old database whole.
        foldSideFiles(path);
        foldSideFiles(stagingPath);
        QString why;
        if (!ReplaceFileDurably(stagingPath, path, true, sideFiles(path) + sideFiles(stagingPath), &why, calls))
            fail(QStringLiteral("cannot replace %1: %2").arg(path, why));
        return;
    }
    // A database is renamed only while no session is on it, this object's own included.
    m_database.reset();
    const QString serverName = serverDatabaseName(Backend::Postgres, m_name);
    const QString previous = serverDatabaseName(Backend::Postgres, sideName(m_name, "old"));
    {
        Transaction tx(m_server);
        m_server.execute(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(serverName, previous));
        m_server.execute(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(serverDatabaseName(Backend::Postgres, staging), serverName));
        tx.commit();
    }
    dropQuietly(m_server, previous);
}

void RecoverReplacement(Connection& server, const QString& name, bool removeStaging)
{
    requireName(name);
    requireNoTransaction(server);
    if (server.backend() == Backend::Sqlite)
        recoverSqliteReplacement(server, name);
    else
        recoverPostgresReplacement(server, name, removeStaging);
}

bool DbObjectExists(Connection& connection, const QString& database, const QString& objectName)
{
    if (database.isEmpty())
        return tableExists(connection, objectName);
    if (!DatabaseExists(connection, database))
        return false;
    ConnectionParams params = databaseParams(connection.params(), database);
    params.readOnly = connection.backend() == Backend::Sqlite;
    if (params.databaseName == connection.params().databaseName)
        return tableExists(connection, objectName);
    Connection other(params);
    openOrThrow(other);
    return tableExists(other, objectName);
}

bool ConnectionAlive(Connection& connection)
{
    if (!connection.isOpen())
        return false;
    try {
        connection.exec(QStringLiteral("SELECT 1"));
    } catch (const DbException&) {
        return false;
    }
    return true;
}

qint64 GetMaxFieldValue(Connection& connection, const QString& table, const QString& field)
{
    Dialect::requireSafeIdentifier(table);
    Dialect::requireSafeIdentifier(field);
    const QVariant max = connection.scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(field, table));
    if (max.isNull() || !max.isValid())
        return 0;
    bool ok = false;
    const qint64 value = max.toLongLong(&ok);
    return ok ? value : qRound64(max.toDouble());
}

void CopyTableRows(Connection& source, Connection& target, const QString& sourceTable, const QString& targetTable,
                   const QString& condition, const QVariantList& values, bool keepIdentity)
{
    Dialect::requireSafeIdentifier(sourceTable);
    Dialect::requireSafeIdentifier(targetTable);
    if (!tableExists(target, targetTable))
        return;
    const QSqlRecord sourceColumns = columnsOf(source, sourceTable);
    const QSqlRecord targetColumns = columnsOf(target, targetTable);
    const QStringList identity = keepIdentity ? QStringList() : identityColumns(target, targetTable);
    QStringList selected;
    QStringList inserted;
    for (int i = 0; i < sourceColumns.count(); ++i) {
        const QString name = sourceColumns.fieldName(i);
        const int t = targetColumns.indexOf(name);
        if (t < 0 || identity.contains(targetColumns.fieldName(t), Qt::CaseInsensitive))
            continue;
        Dialect::requireSafeIdentifier(name);
        selected << name;
        inserted << targetColumns.fieldName(t);
    }
    if (selected.isEmpty())
        return;
    QString select = QStringLiteral("SELECT %1 FROM %2").arg(selected.join(QLatin1Char(',')), sourceTable);
    if (!condition.trimmed().isEmpty())
        select += QStringLiteral(" WHERE ") + condition;
    QSqlQuery rows = source.exec(select, values);

    Transaction tx(target);
    QSqlQuery insert = target.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(targetTable, inserted.join(QLatin1Char(',')),
                                               QStringList(inserted.size(), QStringLiteral("?")).join(QLatin1Char(','))));
    while (rows.next()) {
        for (int i = 0; i < selected.size(); ++i)
            insert.bindValue(i, storable(rows.value(i)));
        target.execPrepared(insert);
    }
    if (keepIdentity && target.backend() == Backend::Postgres) {
        // Rows written with their own numbers leave the sequence behind; move it past them.
        for (const QString& column : identityColumns(target, targetTable)) {
            Dialect::requireSafeIdentifier(column);
            target.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), COALESCE((SELECT MAX(%1) FROM %2), 0) + 1, false)")
                            .arg(column, targetTable),
                        {targetTable.toLower(), column.toLower()});
        }
    }
    tx.commit();
}

QString GetDatabaseVersion(Connection& connection)
{
    QSqlQuery query = connection.exec(QStringLiteral("SELECT CurrVersion FROM XTUpgrade"));
    std::optional<double> best;
    QString bestText;
    while (query.next()) {
        const QString text = query.value(0).toString().trimmed();
        bool ok = false;
        const double number = QLocale::c().toDouble(text, &ok);
        if (ok && (!best || number > *best)) {
            best = number;
            bestText = text;
        }
    }
    return bestText;
}

QStringList IdentityColumns(Connection& connection, const QString& table)
{
    Dialect::requireSafeIdentifier(table);
    QStringList columns;
    if (connection.backend() == Backend::Sqlite) {
        // Only a single-column INTEGER PRIMARY KEY is the row's number.
        QSqlQuery info = connection.exec(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?) WHERE pk>0"), {table});
        int keyColumns = 0;
        QString integerKey;
        while (info.next()) {
            ++keyColumns;
            if (info.value(1).toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                integerKey = info.value(0).toString();
        }
        if (keyColumns == 1 && !integerKey.isEmpty())
            columns << integerKey;
        return columns;
    }
    QSqlQuery info = connection.exec(
        QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema=current_schema() "
                       "AND lower(table_name)=lower(?) AND (is_identity='YES' OR column_default LIKE 'nextval(%') "
                       "ORDER BY ordinal_position"),
        {table});
    while (info.next())
        columns << info.value(0).toString();
    return columns;
}

void ReadInsertColumnsLater(Connection& connection, const QStringList& tables,
                            std::function<void(const QHash<QString, QStringList>& columns)> read)
{
    QStringList selects;
    QVariantList values;
    // Each row: the table's place in `tables`, a column, whether the engine numbers it, and on
    // SQLite whether it is part of the primary key and of type INTEGER.
    for (qsizetype t = 0; t < tables.size(); ++t) {
        Dialect::requireSafeIdentifier(tables[t]);
        values << tables[t];
        if (connection.backend() == Backend::Sqlite)
            selects << QStringLiteral("SELECT %1, cid, name, CASE WHEN pk>0 THEN 1 ELSE 0 END, "
                                      "CASE WHEN pk>0 AND UPPER(type)='INTEGER' THEN 1 ELSE 0 END FROM pragma_table_info(?)")
                           .arg(t);
        else
            // The catalogue itself, which information_schema.columns reads (several times faster);
            // the name as PostgreSQL folds an unquoted one, so that its index finds the table.
            selects << QStringLiteral("SELECT %1, a.attnum, a.attname, 0, CASE WHEN a.attidentity<>'' OR pg_get_expr(d.adbin, d.adrelid) LIKE "
                                      "'nextval(%' THEN 1 ELSE 0 END FROM pg_attribute a JOIN pg_class c ON c.oid=a.attrelid "
                                      "LEFT JOIN pg_attrdef d ON d.adrelid=a.attrelid AND d.adnum=a.attnum "
                                      "WHERE c.relnamespace=(SELECT n.oid FROM pg_namespace n WHERE n.nspname=current_schema()) "
                                      "AND c.relkind IN ('r','v','f','p') AND c.relname=lower(?) AND a.attnum>0 AND NOT a.attisdropped")
                           .arg(t);
    }
    const bool sqlite = connection.backend() == Backend::Sqlite;
    connection.executeLater(selects.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1, 2"), values,
                            [tables, sqlite, read = std::move(read)](const StatementRows& rows) {
                                QHash<QString, QStringList> columns;
                                QHash<QString, int> keyColumns;
                                QHash<QString, QString> integerKey;
                                for (const QString& table : tables)
                                    columns.insert(table, {});
                                for (const QVariantList& row : rows.rows) {
                                    const QString& table = tables.at(row[0].toInt());
                                    const QString name = row[2].toString();
                                    if (row[3].toInt() == 1)
                                        ++keyColumns[table];
                                    if (sqlite && row[4].toInt() == 1)
                                        integerKey.insert(table, name);
                                    if (!sqlite && row[4].toInt() == 1)
                                        continue;
                                    columns[table] << name;
                                }
                                // On SQLite only a single-column INTEGER PRIMARY KEY is the row's number.
                                for (auto it = integerKey.cbegin(); it != integerKey.cend(); ++it)
                                    if (keyColumns.value(it.key()) == 1)
                                        columns[it.key()].removeAll(it.value());
                                read(columns);
                            });
}

} // namespace lumora::db
