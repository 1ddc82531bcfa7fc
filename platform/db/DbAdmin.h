#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

#include "platform/core/DurableFiles.h"
#include "platform/db/Connection.h"

namespace lumora::db {

class DatabaseFileLock;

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
// an open transaction, sessions still using it, on either engine) are thrown to the caller.
bool DropDatabase(Connection& connection, const QString& name);

// Writes every table of the database into a SQLite file (replaced when it exists), readable by
// its owner only. SQLite databases are copied as they are; PostgreSQL ones into a file made from
// the schema, every table read in one snapshot. The copy is written beside the file under a name of
// its own, held while it is written: backups running at once never mix, and a start removes what
// backups into the same file left when they were killed (RemoveKilledBackups). A failure leaves no
// part of the file behind. (A backup into a new file, below, takes the first name of its NewFileName
// free once the copy is written, and never replaces a file.)
bool BackupDatabase(Connection& server, const QString& name, const QString& filePath, const SchemaStatements& schema,
                    QString* errorText = nullptr);

// Removes what backups into the file `target` left when they were killed while writing, as each
// backup into it does first: the part files of that file no living backup holds, with their
// journals and logs. Nothing else of the folder is touched.
void RemoveKilledBackups(const QString& target);

// Work that copies a database and then changes it in one transaction (a reset keeps the set it
// empties), so that the copy is what the work changed: HoldDatabase first, then
// BackupInTransaction, then the changes, all in the connection's open transaction.
//
// Keeps others from changing the connection's database until the open transaction ends; reading
// stays open. On SQLite the transaction has held the write lock since it began. On PostgreSQL every
// table is locked: refused at once (DbErrorKind::LockTimeout) while another session's open work
// holds one.
void HoldDatabase(Connection& connection);
// Writes the database as the connection's open transaction sees it into a new backup file
// (PostgreSQL reads in the transaction's snapshot), and returns its name (empty with the reason on
// failure). The transaction holds the database (HoldDatabase) and has
// not changed it yet.
QString BackupInTransaction(Connection& connection, const NewFileName& fileName, const SchemaStatements& schema,
                            QString* errorText = nullptr);

// Creates the database from a backup file: on SQLite a copy of the file becomes the database
// (readable by its owner only); on PostgreSQL the database is created from the schema and every
// row copied. A file with a damaged page is refused. Never replaces an existing database; a failed
// restore leaves nothing behind.
bool RestoreDatabase(Connection& server, const QString& backupFile, const QString& name, const SchemaStatements& schema,
                     QString* errorText = nullptr);
// Registers an existing SQLite database file under a name, as a restore of that file.
bool AttachDatabase(Connection& server, const QString& databaseFile, const QString& name, const SchemaStatements& schema,
                    QString* errorText = nullptr);

// Replacing a database under its name (a restore over an account set). The new contents are built
// in a staging database (StagingDatabaseName, then RestoreDatabase); the caller then takes the
// database alone (SoleUse), may keep a copy of it as the swap finds it, and puts the staging
// database in its place in one step. Whatever interrupts the work, the name stands for the old or
// the new database; RecoverReplacement tidies what an interruption left.

// A free name for the staging database of a replacement of `name`.
QString StagingDatabaseName(const QString& name);

// The database for the caller alone while it is replaced: from take to the object's end nobody else
// changes it. On SQLite its lock is held exclusively: refused (null, with the reason) while another
// connection of any program has the database open; connections that open meanwhile wait until the
// object goes. On PostgreSQL the database is closed to new connections and its other sessions are
// ended and gone (their work committed or undone) before take returns; it is open to connections
// again when the object goes, which must happen before `server` goes.
class SoleUse {
public:
    static std::unique_ptr<SoleUse> take(Connection& server, const QString& name, QString* errorText = nullptr);
    ~SoleUse();
    SoleUse(const SoleUse&) = delete;
    SoleUse& operator=(const SoleUse&) = delete;

    // Writes the database into a new backup file and returns its name (empty with the reason on
    // failure): made before swap, it is the database the swap replaces. On PostgreSQL it reads
    // through a connection of this object's own, opened before the database was closed.
    QString backupToNewFile(const NewFileName& fileName, const SchemaStatements& schema, QString* errorText = nullptr);

    // Puts the staging database in the place of the database in one step: on SQLite what the side
    // files of either still hold is written into its file, the staging file reaches the disk and is
    // renamed over the old one, and the old side files are removed only after that (a power cut at
    // any moment leaves the old or the new database whole; `calls` are the file-system calls it is
    // made of); on PostgreSQL both renames run in one transaction and the replaced database is
    // dropped afterwards. Errors are thrown; the name then still stands for the old database.
    void swap(const QString& staging, FileSystemCalls& calls = SystemFileCalls());

private:
    SoleUse(Connection& server, QString name, std::unique_ptr<DatabaseFileLock> lock);

    Connection& m_server;
    QString m_name;
    std::unique_ptr<DatabaseFileLock> m_lock; // SQLite
    std::unique_ptr<Connection> m_database;   // PostgreSQL: the one connection to the database left, until the swap
};

// Tidies what an interrupted replacement of `name` left: a database whose only copy was set aside
// under a side name ("<name>_old…", by earlier versions) is put back under its name, a database
// left closed to connections is opened again, and set-aside copies, staging databases and partial
// copies of the name are removed. Nothing is touched while another connection has the embedded
// database open or while a replacement of it runs on the server (PostgreSQL; `server` must then be
// on the database the replacement works from). Staging databases on a server are removed only with
// `removeStaging`: another workstation may be building one.
void RecoverReplacement(Connection& server, const QString& name, bool removeStaging);

// Ends the other sessions using a database (PostgreSQL; SQLite keeps no sessions). `confirm` is
// asked only when there are any; false when it declines.
bool KillDatabaseUsers(Connection& connection, const QString& name, const std::function<bool()>& confirm);

// Whether a table or view exists, in the connection's database (empty `database`) or in another
// database of its server (false when that database does not exist).
bool DbObjectExists(Connection& connection, const QString& database, const QString& objectName);
// The columns of a table the engine numbers itself (an identity column on PostgreSQL, the INTEGER
// PRIMARY KEY on SQLite), in the table's spelling.
QStringList IdentityColumns(Connection& connection, const QString& table);
// The columns an INSERT into each of the tables names: the table's columns in its order and
// spelling, those of IdentityColumns left out (a table that does not exist has none). One
// statement reads them for all the tables, sent with the transaction's next statement that needs an
// answer (Connection::executeLater); `read` receives them by table, as the tables are named, once
// they are back. Requires an open transaction.
void ReadInsertColumnsLater(Connection& connection, const QStringList& tables,
                            std::function<void(const QHash<QString, QStringList>& columns)> read);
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
