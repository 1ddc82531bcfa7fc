#pragma once

#include <QPointer>

#include <memory>

#include "shell/bridge/ShellSession.h"
#include "shell/menu/ShellLauncher.h"
#include "shell/menu/WindowRegistry.h"
#include "shell/startup/Startup.h"

namespace lumora::shell {

class TfrmMain;

// Registers every window of the session that is built against its menu entry. The windows are
// created with the session's form context of the moment they open.
void RegisterSessionWindows(WindowRegistry& registry, ShellSession& session);

// What the program hands the start-up as its main-window factory: after the login it makes the
// session, registers the windows and creates the main window. It keeps the session and the
// registry for the whole run, so it must outlive the window it makes.
class LumoraMainWindow {
public:
    // `changes` runs the account-set wizard for the login changes of the system menu;
    // `launcher` starts outside programs (the desktop's when null).
    explicit LumoraMainWindow(WizardRunner changes, ShellLauncher* launcher = nullptr);
    ~LumoraMainWindow();
    LumoraMainWindow(const LumoraMainWindow&) = delete;
    LumoraMainWindow& operator=(const LumoraMainWindow&) = delete;

    std::unique_ptr<QWidget> create(TStartup& startup);
    MainWindowFactory factory();

    ShellSession* session() const { return m_session.get(); }
    WindowRegistry& registry() { return m_registry; }
    // The main window made last; null once it is gone.
    TfrmMain* mainWindow() const;

private:
    WizardRunner m_changes;
    DesktopShellLauncher m_desktop;
    ShellLauncher* m_launcher;
    WindowRegistry m_registry;
    std::unique_ptr<ShellSession> m_session;
    QPointer<QWidget> m_main;
};

} // namespace lumora::shell
