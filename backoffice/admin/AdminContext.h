#pragma once

#include <QString>

#include <functional>

namespace lumora::db {
class Connection;
}

namespace lumora::admin {

// What the administration windows reach beyond the form context and its services: the
// catalogue, the program's folders, the main window's message polling and the end of the
// program.
struct AdminContext {
    db::Connection* catalogue = nullptr; // AccountInfo; also the database a restore works from
    QString configIniPath;
    QString pictureCacheFolder;          // the writable picture folder (Image)
    QString lookupDefaultsFile;          // the empty account set's template (default lookup rows)
    QString defaultBackupFolder;         // where a backup named without a folder goes
    std::function<void(bool)> setMessagePolling;           // the main window's polling of internal messages
    std::function<void()> endProgram;                      // after a restore the operator logs in again
    std::function<void(const QString&)> organCodeRenewed;  // the reset gave the account set a new OrgDptNo
};

} // namespace lumora::admin
