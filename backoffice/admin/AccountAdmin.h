#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

#include <functional>

#include "framework/session/LoginContext.h"
#include "platform/db/Connection.h"

namespace lumora::data {
class DataSet;
}

// The account set as a whole: backup to a file, restore over itself, the reset that empties it,
// and the operation log. Every value is bound; table names come from XTTables and are checked.
namespace lumora::admin {

// What a typed backup or restore path is.
enum class BackupPath {
    Ok,           // a folder that exists on this computer
    Empty,
    MissingFolder,
    BareName,     // no folder: it goes into the default backup folder, after a question
};
BackupPath CheckBackupPath(const QString& path);
// The file a path names: a bare name lies in the default backup folder.
QString BackupFilePath(const QString& path, const QString& defaultFolder);
// The name a file dialog returned, with ".dat" appended (also when it ends in ".dat" already).
QString WithBackupExtension(const QString& chosen);

// Writes every table of the account database into a backup file; false with the reason.
bool BackupAccountSet(db::Connection& account, const QString& dbName, const QString& filePath, QString* errorText);

enum class RestoreResult {
    Restored,
    SessionsKept, // the operator would not disconnect the other sessions: nothing changed
    Failed,       // nothing changed; the reason is in *errorText
};
// Replaces the account database by the contents of a backup file. The shared connection leaves
// the database for the whole work and stands on it again at the end, whatever the result. Other
// sessions are listed and, when `confirmKill` agrees, ended. The backup is restored into a new
// database first and swapped in only when complete, so a broken file changes nothing; no other
// database is ever replaced. `standbyDatabase` is a database of the same server the work runs on
// (PostgreSQL; SQLite needs none).
RestoreResult RestoreAccountSet(db::Connection& account, const QString& dbName, const QString& backupFile,
                                const QString& standbyDatabase, const std::function<bool()>& confirmKill,
                                QString* errorText);

// The options of the reset.
struct ResetOptions {
    bool keepBase = false;  // master data (XTTables.TType 1), but the operators
    bool keepFirst = false; // opening balances (only with keepBase)
    bool keepUser = false;  // the operators
    int storageCountType = 0; // the account set's costing method: the kept opening stock is posted again by it
};

// Where the reset reaches beyond the account database.
struct ResetTargets {
    db::Connection* catalogue = nullptr; // AccountInfo: the organisation code of the account set
    int accountNo = 0;
    QString lookupDefaultsFile;          // the file with the default rows of the lookup tables
    QString pictureFolder;               // cached goods pictures (*.jpg) to delete
    QString configIniPath;               // [DownLogNo] mark reset to "0"
    QString pictureMarkKey;
    std::function<void(int)> progress;   // the progress bar's position
};

// Empties the account set table by table in one transaction (with the catalogue change in the
// catalogue's own transaction, committed right after), keeping what the options keep, and puts
// back the default rows. Returns the organisation code of the account set afterwards (empty when
// master data was kept and it is unchanged). Errors roll everything back and propagate.
QString ClearAccountTables(db::Connection& account, const ResetOptions& options, const ResetTargets& targets);

// The tables whose default rows a fresh account set takes from the lookup defaults file.
QStringList LookupDefaultTables();

// The operation-log browser.
struct LogFilter {
    QDate beginDate; // invalid: no bound
    QDate endDate;
    QString computer;
    QString content;
    QString userCode;
};
// The log rows with the operators' code and name.
QString SystemLogBaseSql();
// The WHERE clause (" where 1=1 " and the conditions given) with its values.
QString SystemLogCondition(const db::Connection& connection, const LogFilter& filter, QVariantList& values);
// Deletes every row the dataset lists (one statement per row, no transaction) and returns how many.
int ClearListedLog(db::Connection& connection, data::DataSet& log);

} // namespace lumora::admin
