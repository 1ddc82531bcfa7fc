#include "platform/db/DbAdmin.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>
#include <QUuid>

#include <optional>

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
    if (!QFile::copy(sourceFile, partPath))
        fail(QStringLiteral("cannot copy %1 to %2").arg(sourceFile, partPath));
    QFile::setPermissions(partPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // rename() never replaces an existing file, so a database created meanwhile stays untouched.
    if (!QFile::rename(partPath, finalPath)) {
        QFile::remove(partPath);
        fail(QStringLiteral("database %1 exists already").arg(name));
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
        // An empty file is an empty SQLite database; NewOnly refuses a file created meanwhile.
        QFile file(sqlitePath(server.params(), name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            fail(QStringLiteral("cannot create %1: %2").arg(file.fileName(), file.errorString()));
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
        // The main file goes first: when it cannot be removed, its journal still holds committed work.
        if (!QFile::remove(path))
            fail(QStringLiteral("cannot remove %1").arg(path));
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            QFile::remove(path + QLatin1String(suffix));
        return true;
    }
    connection.execute(QStringLiteral("DROP DATABASE %1").arg(serverDatabaseName(Backend::Postgres, name)));
    return true;
}

bool BackupDatabase(Connection& server, const QString& name, const QString& filePath, const SchemaStatements& schema,
                    QString* errorText)
{
    const QString partPath = filePath + QStringLiteral(".part");
    QFile::remove(partPath);
    try {
        requireName(name);
        if (!DatabaseExists(server, name))
            fail(QStringLiteral("database %1 does not exist").arg(name));
        Connection source(databaseParams(server.params(), name));
        openOrThrow(source);
        {
            Connection target(ConnectionParams::sqliteFile(partPath));
            if (server.backend() == Backend::Sqlite) {
                source.execute(QStringLiteral("VACUUM INTO ?"), {partPath});
                openOrThrow(target);
            } else {
                openOrThrow(target);
                const QStringList statements = schema(target.dialect());
                target.execute(QStringLiteral("PRAGMA foreign_keys=OFF"));
                Transaction tx(target);
                runStatements(target, statements);
                copyAllTables(source, target, schemaTableOrder(statements));
                tx.commit();
            }
            // A single self-contained file that can be read from a read-only folder.
            target.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
        }
        if (QFile::exists(filePath) && !QFile::remove(filePath))
            fail(QStringLiteral("cannot replace %1").arg(filePath));
        if (!QFile::rename(partPath, filePath))
            fail(QStringLiteral("cannot write %1").arg(filePath));
    } catch (const DbException& e) {
        QFile::remove(partPath);
        if (errorText)
            *errorText = e.errorText();
        return false;
    }
    return true;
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

} // namespace lumora::db
