#pragma once

#include <QString>

#include "shell/menu/ShellLauncher.h"

class QWidget;

namespace lumora::db {
class Connection;
}

namespace lumora::shell {

// The account-set options the main window follows.
struct MainAccountOptions {
    QString AccountName;
    QString DBName;
    bool PosFlag = false; // retail account set: the retail menu and reports are shown
    bool USeOA = false;   // messaging: the messaging menu is shown and messages are polled
};

// The logged-in operator.
struct MainSessionUser {
    QString UserNo;
    QString UserCode;
    QString UserName;
    bool isSystemAdmin = false; // the maintenance keys open the development tools only for them
};

// What the main window needs of the login context and the data module. The start-up code
// provides the real one; tests provide a small fake.
class MainWindowContext {
public:
    virtual ~MainWindowContext() = default;

    // The shared connection to the current account set.
    virtual db::Connection& accountConnection() = 0;
    virtual MainAccountOptions accountOptions() const = 0;
    virtual MainSessionUser sessionUser() const = 0;
    // ConfigServer.ini of this installation.
    virtual QString configIniPath() const = 0;
    // The read-only folder of the shipped resources (help pages) and the writable home.
    virtual QString dataFolder() const = 0;
    virtual QString homeFolder() const = 0;
    // The product caption, the edition name and the account set's database version.
    virtual QString productCaption() const = 0;
    virtual QString editionName() const = 0;
    virtual QString databaseVersion() = 0;

    // True while the server still answers on the shared connection.
    virtual bool connectionAlive() = 0;
    // The one reconnection attempt: reopen with a 15-second timeout and switch to the account set.
    virtual bool reconnect(QString* errorText) = 0;
    // A new key of the goods table (the organisation code and a 6-digit serial).
    virtual QString newGoodsKey() = 0;
    // One line of the operation log.
    virtual void writeUserLog(const QString& userNo, const QString& text) = 0;
};

// The two login changes of the system menu: both open the account-set wizard modally (on its
// operator page, or on its account-set page) with the language choice disabled. Each returns true
// when the operator logged in anew (or chose another account set); the context then holds the new
// operator and account set.
class SessionChanger {
public:
    virtual ~SessionChanger() = default;
    virtual bool changeOperator(QWidget* owner) = 0;
    virtual bool changeAccountSet(QWidget* owner) = 0;
};

} // namespace lumora::shell
