#pragma once

#include <memory>

#include "framework/forms/FormContext.h"
#include "shell/mainwindow/MainWindowContext.h"
#include "shell/startup/Startup.h"

namespace lumora::shell {

class TfrmMain;

// The logged-in program as the main window and every window of the session see it: the start-up
// object's data module, login context and settings behind the main window's interfaces, and the
// one form context the windows are created with. The two login changes run the account-set
// wizard; the form context follows them.
class ShellSession : public MainWindowContext, public SessionChanger {
public:
    // `wizard` shows the account-set wizard (the real one in the program, a scripted one in tests);
    // the service pointers of `services` (form services, launcher, pickers, dialogs, refresh hub)
    // go into the form context as they are.
    ShellSession(TStartup& startup, WizardRunner wizard, const forms::FormContext& services = {});
    ~ShellSession() override;
    ShellSession(const ShellSession&) = delete;
    ShellSession& operator=(const ShellSession&) = delete;

    TStartup& startup() { return m_startup; }

    // The context new windows are created with; current after every change of operator, account
    // set or account-set options.
    const forms::FormContext& formContext() const { return m_form; }
    // Reads the operator, the account set's options, the client visibility condition and the
    // administrator flag again from the login context.
    void refreshFormContext();
    // The main window becomes the owner the windows know, and takes the caption they give it.
    void setMainWindow(TfrmMain* mainWindow);

    // MainWindowContext
    db::Connection& accountConnection() override;
    MainAccountOptions accountOptions() const override;
    MainSessionUser sessionUser() const override;
    QString configIniPath() const override;
    QString dataFolder() const override;
    QString homeFolder() const override;
    QString productCaption() const override;
    QString editionName() const override;
    QString databaseVersion() override;
    bool connectionAlive() override;
    bool reconnect(QString* errorText) override;
    QString newGoodsKey() override;
    void writeUserLog(const QString& userNo, const QString& text) override;

    // SessionChanger
    bool changeOperator(QWidget* owner) override;
    bool changeAccountSet(QWidget* owner) override;

private:
    bool runWizard(int page);

    TStartup& m_startup;
    WizardRunner m_wizard;
    forms::FormContext m_form;
    QString m_computerName;
};

} // namespace lumora::shell
