#pragma once

#include <QPointer>

#include <memory>

#include "framework/forms/FormContext.h"
#include "framework/metadata/StandardFormServices.h"
#include "framework/windows/SessionServices.h"
#include "shell/bridge/ShellWindowLauncher.h"
#include "shell/mainwindow/ShellDialogService.h"
#include "shell/bridge/ShellSession.h"
#include "shell/menu/ShellLauncher.h"
#include "shell/menu/WindowRegistry.h"
#include "shell/startup/Startup.h"

namespace lumora::shell {

class TfrmMain;

// The session of the program and its main window. It holds the window registry and the session
// services from the start, so that the subsystems register their windows and pickers once,
// before the login; after the login it makes the session and the main window. It must outlive the
// window it makes.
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
    // What the registration functions receive; its program facts are filled by create().
    const windows::SessionServices& services() const { return m_services; }
    // The print service of the print menus (the reports subsystem's, installed by the program).
    void setPrintService(forms::PrintService* print);
    // The standard dialogs (Qt's unless replaced, as tests do with scripted ones).
    void setDialogService(windows::DialogService* dialogs);
    // The main window made last; null once it is gone.
    TfrmMain* mainWindow() const;

private:
    forms::FormContext serviceContext();

    WizardRunner m_changes;
    DesktopShellLauncher m_desktop;
    ShellLauncher* m_launcher;
    WindowRegistry m_registry;
    metadata::StandardFormServices m_formServices;
    windows::PickerRegistry m_pickers;
    ShellDialogService m_qtDialogs;
    windows::RefreshHub m_refresh;
    ShellWindowLauncher m_windowLauncher;
    windows::SessionServices m_services;
    forms::FormContext m_noSession; // the services before the login
    std::unique_ptr<ShellSession> m_session;
    QPointer<QWidget> m_main;
};

// The shell's own windows: the account-set options and the main window's about box, navigation
// pane and language switch.
void RegisterShellWindows(windows::WindowRegistry& registry, const windows::SessionServices& services, LumoraMainWindow& shell);

} // namespace lumora::shell
