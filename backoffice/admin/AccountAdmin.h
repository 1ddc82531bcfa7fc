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
    SessionsKept, // other sessions have the account set open and keep it (the operator would not end
                  // them, or, on the embedded store, they cannot be ended): nothing changed
    Failed,       // nothing changed; the report says why
};

// Why a backup file was refused or a restore failed.
enum class RestoreFault {
    None,
    NotABackup,     // no database file (empty, a picture, any other file)
    Damaged,        // a database file with damaged or missing pages
    NoAccountSet,   // a database, but no account set (no operators, no version)
    NewerVersion,   // an account set of a newer program
    UnknownColumns, // columns this program's tables lack: data of a newer program
    Other,          // the work itself failed (disk, server); the detail says why
};

// The steps of a restore after the backup is staged, in order; each is reported as it is reached.
enum class RestoreStep {
    Staged,  // the backup is restored into a database of its own
    ShutOut, // nobody else has the account set open, nor opens it, until the swap
    Kept,    // the account set to be replaced is kept as a dated backup
    Swapped, // the staged database carries the account set's name
};

// What a restore needs beyond the account set and the file.
struct RestoreTargets {
    QString standbyDatabase;                 // PostgreSQL: a database of the same server the work runs from
    QString keptFolder;                      // where the replaced account set is kept as a dated backup
    std::function<bool()> confirmKill;       // asked before other sessions are ended (PostgreSQL)
    std::function<void(RestoreStep)> onStep; // tests interrupt the restore here
};

struct RestoreReport {
    RestoreResult result = RestoreResult::Failed;
    RestoreFault fault = RestoreFault::None;
    QString reason;   // why it was refused or failed, in the screen's language
    QString detail;   // the engine's own text of a failure, when there is one
    QString keptFile; // the dated backup of the replaced account set
};

// The checks a backup file passes before anything is restored from it: a sound database file
// holding an account set of this program's version or an older one, whose tables have no column
// this program's lack. RestoreFault::None when it passes, else the fault with its reason in the
// screen's language (and the engine's text, when there is one).
RestoreFault CheckBackupFile(const QString& backupFile, QString* reason, QString* detail = nullptr);

// Replaces the account database by the contents of a backup file. The file is checked first
// (CheckBackupFile). The shared connection leaves the database for the work and stands on it again
// at the end, whatever the result. Other sessions are refused on the embedded store; on a server
// they are listed and, when `confirmKill` agrees, ended, and once the backup is staged ended again
// and kept out until the swap. The backup is restored into a staging database, the account set is
// kept as a dated backup in `keptFolder` (as it stands at the swap: every approval another
// workstation was told is done is in it), and the staging database then takes the account set's
// name in one step: a broken file or an interruption leaves the account set as it was, and no other
// database is replaced. Leftovers of an interrupted earlier restore are tidied first.
RestoreReport RestoreAccountSet(db::Connection& account, const QString& dbName, const QString& backupFile, const RestoreTargets& targets);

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

struct ResetReport {
    QString organCode; // as ClearAccountTables returns it
    QString keptFile;  // the dated backup of the account set as it was before the reset
};

// A reset that failed. errorText() says why in the screen's language, detail() gives the engine's
// own text. The account set is as it was and its copy is removed; keptFile() names the copy only
// when the account set was emptied all the same (the catalogue's change failed after it).
class ResetFailure : public db::DbException {
public:
    ResetFailure(const QString& reason, const QString& detail, const QString& keptFile = {},
                 db::DbErrorKind kind = db::DbErrorKind::Other);
    QString detail() const { return sqlError().text(); }
    const QString& keptFile() const { return m_keptFile; }

private:
    QString m_keptFile;
};

// The reset as the operator starts it: the account set is kept as a dated backup in `keptFolder`,
// the way a restore keeps the set it replaces (on a server a backup file of the set, made by the
// same backup), and emptied as ClearAccountTables does, in the same transaction. The transaction
// holds the set from before the copy to the commit (db::HoldDatabase), so that the copy is exactly
// the set the reset empties; on a server, work of other sessions still open refuses the reset. The
// copy is named while the set is held and never replaces a file: two resets of one set keep two
// copies. It disconnects nobody. Every failure is a ResetFailure; a copy that cannot be made stops the
// reset before anything is deleted.
ResetReport ResetAccountSet(db::Connection& account, const QString& dbName, const QString& keptFolder, const ResetOptions& options,
                            const ResetTargets& targets);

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
