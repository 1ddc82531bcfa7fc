#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

#include "platform/db/Connection.h"

namespace lumora::db {

// A schema written once: its CREATE statements for one engine, in creation order.
using SchemaStatements = std::function<QStringList(const Dialect&)>;

// Database names: a letter, then letters, digits and "_", at most 64 characters.
bool isValidDatabaseName(const QString& name);
// The name a database carries on the server: PostgreSQL folds unquoted names to lower case.
QString serverDatabaseName(Backend backend, const QString& name);
// Parameters of another database on the same server (on SQLite: `<name>.db` in the same folder).
ConnectionParams databaseParams(const ConnectionParams& server, const QString& name);
// The folder holding the SQLite databases of the connection's server; empty on PostgreSQL.
QString sqliteFolder(const ConnectionParams& server);

// Whether a database of that name exists on the connection's server.
bool DatabaseExists(Connection& server, const QString& name);
// Creates an empty database; refuses an invalid or existing name and an open transaction (throws).
void CreateDatabase(Connection& server, const QString& name);

// Switches the connection to another database of its server; false on any error (a bad name, a
// database that does not exist, an open transaction, a failed open).
bool UseDatabase(Connection& connection, const QString& name);
// Drops a database of the connection's server; errors (bad name, the connection's own database,
// an open transaction, sessions still using it) are thrown to the caller.
bool DropDatabase(Connection& connection, const QString& name);

// Writes every table of the database into a SQLite file (replaced when it exists). SQLite
// databases are copied as they are; PostgreSQL ones into a file made from the schema.
bool BackupDatabase(Connection& server, const QString& name, const QString& filePath, const SchemaStatements& schema,
                    QString* errorText = nullptr);
// Creates the database from a backup file: on SQLite the file becomes the database; on PostgreSQL
// the database is created from the schema and every row copied. Never replaces an existing
// database; a failed restore leaves nothing behind.
bool RestoreDatabase(Connection& server, const QString& backupFile, const QString& name, const SchemaStatements& schema,
                     QString* errorText = nullptr);
// Registers an existing SQLite database file under a name, as a restore of that file.
bool AttachDatabase(Connection& server, const QString& databaseFile, const QString& name, const SchemaStatements& schema,
                    QString* errorText = nullptr);

// Ends the other sessions using a database (PostgreSQL; SQLite keeps no sessions). `confirm` is
// asked only when there are any; false when it declines.
bool KillDatabaseUsers(Connection& connection, const QString& name, const std::function<bool()>& confirm);

// Whether a table or view exists, in the connection's database (empty `database`) or in another
// database of its server (false when that database does not exist).
bool DbObjectExists(Connection& connection, const QString& database, const QString& objectName);
// The columns of a table the engine numbers itself (an identity column on PostgreSQL, the INTEGER
// PRIMARY KEY on SQLite), in the table's spelling.
QStringList IdentityColumns(Connection& connection, const QString& table);
// Whether a trivial query still runs on the connection.
bool ConnectionAlive(Connection& connection);
// The largest value of a column as an integer, 0 for an empty table.
qint64 GetMaxFieldValue(Connection& connection, const QString& table, const QString& field);

// Appends the rows of a source table (all, or those matching `condition` with its bound values)
// to a target table, column by column where the names agree (without regard to case). Key
// columns the target numbers itself are left to it unless `keepIdentity`. Nothing happens when
// the target table does not exist. Runs inside the target's transaction when one is open.
void CopyTableRows(Connection& source, Connection& target, const QString& sourceTable, const QString& targetTable,
                   const QString& condition = {}, const QVariantList& values = {}, bool keepIdentity = false);

// The highest CurrVersion of XTUpgrade, compared as numbers ("10.0" above "9.5"); empty when none.
QString GetDatabaseVersion(Connection& connection);

} // namespace lumora::db
