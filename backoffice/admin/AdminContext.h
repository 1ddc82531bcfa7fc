#pragma once

#include <QString>

#include <functional>

#include "framework/session/LoginContext.h"

class QWidget;

namespace lumora::db {
class Connection;
}

namespace lumora::admin {

// The dialogs the administration windows open, behind an interface so that tests script them.
class AdminDialogs {
public:
    virtual ~AdminDialogs() = default;
    // File dialogs: the chosen file, empty when cancelled. `filter` is in Qt's form.
    virtual QString askSaveFileName(QWidget* owner, const QString& title, const QString& filter) = 0;
    virtual QString askOpenFileName(QWidget* owner, const QString& title, const QString& filter) = 0;
    // The folder dialog: the chosen folder, empty when cancelled.
    virtual QString askFolder(QWidget* owner, const QString& title) = 0;
    // The operator picker, starting from the typed code; false when cancelled.
    virtual bool pickUser(QWidget* owner, const QString& typedCode, QString& userCode, QString& userName) = 0;
};

// What the administration windows reach beyond the form context: the account set in use, the
// catalogue, the program's folders and the main window's message polling.
struct AdminContext {
    TAccountOptions* account = nullptr;  // the session's options (the reset renews OrgDptNo)
    db::Connection* catalogue = nullptr; // AccountInfo; also the database a restore works from
    QString configIniPath;
    QString pictureCacheFolder;          // the writable picture folder (Image)
    QString lookupDefaultsFile;          // the empty account set's template (default lookup rows)
    QString defaultBackupFolder;         // where a backup named without a folder goes
    AdminDialogs* dialogs = nullptr;
    std::function<void(bool)> setMessagePolling; // the main window's polling of internal messages
    std::function<void()> endProgram;            // after a restore the operator logs in again
    std::function<void()> sessionChanged;        // the account set's options changed (reset)
};

} // namespace lumora::admin
