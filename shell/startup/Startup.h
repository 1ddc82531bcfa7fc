#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "framework/session/LoginContext.h"
#include "platform/core/RuntimePaths.h"
#include "platform/db/DataModule.h"
#include "shell/startup/StartupConfig.h"

class QWidget;

namespace lumora::shell {

class TfrmLogoImage;

// Pages of the account-set wizard.
enum WizardPage { tbsConnect = 0, tbsSelectAccount = 1, tbsLogin = 2 };

// What the wizard reports when it closes.
struct WizardOutcome {
    bool Loginflag = false;
    bool SelectAccountFlag = false;
};

class TStartup;

// Shows the account-set wizard modally on a page; the language choice may be disabled.
using WizardRunner = std::function<WizardOutcome(TStartup& startup, int page, bool languageEnabled)>;
// The database upgrade of the chosen account set: 0 failed, 1 nothing more to do, 2 upgraded.
using UpgradeStep = std::function<int(TStartup& startup)>;
// Creates the main window once an operator is logged in.
using MainWindowFactory = std::function<std::unique_ptr<QWidget>(TStartup& startup)>;

// The start of the program and the state it leaves behind: the data module with the shared
// connection, the login context and the settings file. Windows get this object, never globals.
class TStartup {
public:
    TStartup(RuntimePaths paths, StartupConfig config = {});
    ~TStartup();
    TStartup(const TStartup&) = delete;
    TStartup& operator=(const TStartup&) = delete;

    const RuntimePaths& paths() const { return m_paths; }
    const StartupConfig& config() const { return m_config; }
    db::TDMFM& DMFM() { return m_dm; }
    db::Connection& PADOConnetion1() { return m_dm.PADOConnetion1; }
    db::Connection& catalogue() { return m_dm.catalogue(); }
    LoginContext& context() { return m_context; }
    TfrmLogoImage& logoImage();

    void setWizardRunner(WizardRunner runner) { m_wizard = std::move(runner); }
    void setUpgradeStep(UpgradeStep step) { m_upgrade = std::move(step); }
    // Off-screen runs (tests) show no splash or wait box.
    void setShowWindows(bool show) { m_showWindows = show; }
    bool showWindows() const { return m_showWindows; }

    // The start-up sequence; false means that the program ends.
    bool IniMain();
    // The session language, and the program's name in it, which the platform adds to every
    // window title.
    void setLanguage(int language);

    // The ConfigServer.ini login: [SysSet] servername, adm and the unscrambled admpsw.
    QString iniServerName() const;
    QString iniUser() const;
    QString iniPassword() const;
    // Writes the server login (the password scrambled).
    void writeServerLogin(const QString& server, const QString& user, const QString& password);

    // Tries a connection to a server (its catalogue database when `database` is empty) and closes
    // it again. The embedded store answers when its data folder can be made.
    bool TestServerConnection(const QString& server, const QString& user, const QString& password,
                              const QString& database = {});
    // Points the data module at a server and opens its catalogue (made when missing); the hosted
    // lookup runs first. False when the server cannot be reached.
    bool OpenServer(const QString& server, const QString& user, const QString& password);
    // Opens the shared connection on an account set. On success AccountOptions becomes the row;
    // on failure the previous connection is opened again, AccountOptions stays and *errorText says
    // why. An account set of a newer program (its version above ProgramVersion) is not worked on:
    // *newerVersion is set and *errorText names both versions in the screen's language.
    bool OpenAccountSet(const TAccountOptions& row, QString* errorText = nullptr, bool* newerVersion = nullptr);
    // What the shared connection was on, to return to it when a wizard is left without a login.
    struct SavedSession {
        db::DataModuleSettings settings;
        db::ConnectionParams params;
        bool wasOpen = false;
        TAccountOptions options;
    };
    SavedSession saveSession();
    void restoreSession(const SavedSession& saved);

    // Puts back what restores of the server's account sets left when they were interrupted (a
    // crash, a kill): an account set whose only copy stands under a side name, one left closed to
    // connections, side copies and partial files (RecoverReplacement). OpenServer runs it.
    void RecoverInterruptedRestores();
    // Creates the default account set from Data/Vesk.dat when the catalogue lists none of this
    // edition; failures are shown and leave no catalogue row.
    void CreateDemoAccount();
    // Gives the chosen account set an organisation code.
    void EnsureDefaultOrgan();

    // The default account set's display name: edition name + "(" + "默认帐套" + ")".
    QString demoAccountName() const;

private:
    db::DataModuleSettings settingsFor(const QString& server, const QString& user, const QString& password) const;

    RuntimePaths m_paths;
    StartupConfig m_config;
    db::TDMFM m_dm;
    LoginContext m_context;
    std::unique_ptr<TfrmLogoImage> m_logo;
    WizardRunner m_wizard;
    UpgradeStep m_upgrade;
    bool m_showWindows = true;
};

// The program after QApplication exists: IniMain, then the main window from the factory and the
// message loop. Returns the exit code.
int RunLumora(TStartup& startup, const MainWindowFactory& mainWindow);

} // namespace lumora::shell
