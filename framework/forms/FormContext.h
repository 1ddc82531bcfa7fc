#pragma once

#include <QString>

#include <functional>

#include "framework/session/LoginContext.h"

class QWidget;

namespace lumora::db {
class Connection;
}
namespace lumora::data {
class DataSet;
}
namespace lumora::windows {
class WindowLauncher;
class PickerService;
class DialogService;
class RefreshHub;
} // namespace lumora::windows

namespace lumora::forms {

class TfrmRoot;
class PrintService;

// The operator of the session as the windows need it.
struct FormOperator {
    QString UserNo;
    QString UserCode;
    QString UserName;
    bool isSystemAdmin = false;
    // Windows shown before the login (empty UserName) skip the rights check.
    bool loggedIn() const { return !UserName.isEmpty(); }
    // The operator as the rights are asked for him.
    TSessionUser sessionUser() const { return {UserNo, UserCode, UserName}; }
};

// The windows and dialogs a base form opens, behind one interface so that every window can be
// driven in tests. The program installs the standard services (real dialogs).
class FormServices {
public:
    virtual ~FormServices() = default;

    // Ctrl+Alt+Shift+A: the module SQL editor, modal, owned by the window.
    virtual void openSqlEditor(TfrmRoot& owner) = 0;
    // Ctrl+Alt+Shift+Z: the upgrade-pack builder, modal, owned by the window.
    virtual void openUpgradeBuilder(TfrmRoot& owner) = 0;
    // The filter-condition dialog over the window's filter fields and its condition rows; true
    // when confirmed, with the WHERE fragment and its explanation.
    virtual bool runFilterDialog(TfrmRoot& owner, data::DataSet& fields, data::DataSet& conditions, QString& sql,
                                 QString& explain) = 0;
    // The print templates and the report engine; null while none is installed.
    virtual PrintService* printService() = 0;
};

// What every window of the session needs: the account-set connection, the operator, the account
// set's options, the client visibility condition and the services it opens. The login fills it
// and renews it after every change of operator, account set or options; tests build their own.
// The interface language is the process's SessionLanguage (framework/translation).
struct FormContext {
    db::Connection* connection = nullptr;
    FormOperator SessionUser;
    TAccountOptions AccountOptions;
    // " 1=1 " for an administrator, else the condition on JBClient.OperatorRight.
    QString strClientRightFilter;
    QString computerName;      // the workstation written into the operation log
    QString strProductCaption; // the main window's caption
    QWidget* mainWindow = nullptr;
    // Gives the main window its caption (the shell shows it beside the active child window's
    // title); empty without a main window.
    std::function<void(const QString& caption)> setMainCaption;

    FormServices* services = nullptr;
    windows::WindowLauncher* launcher = nullptr;
    windows::PickerService* pickers = nullptr;
    windows::DialogService* dialogs = nullptr;
    windows::RefreshHub* refresh = nullptr;

    // The organisation code that prefixes the account set's keys.
    const QString& OrgDptNo() const { return AccountOptions.OrgDptNo; }
};

} // namespace lumora::forms
