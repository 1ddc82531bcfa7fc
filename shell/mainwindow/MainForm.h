#pragma once

#include "shell/mainwindow/MainWindowContext.h"
#include "shell/mainwindow/ShellDialogService.h"
#include "shell/menu/MainMenuHost.h"
#include "shell/menu/MenuState.h"
#include "shell/menu/WindowOpener.h"
#include "shell/menu/WindowRegistry.h"
#include "shell/navigation/GuidForm.h"

#include <QHash>
#include <QMainWindow>

#include <exception>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QTimer;
class QToolButton;

namespace lumora::shell {

// The main window: the menu from which every command is reached, the status bar, the work area
// with its child windows (tabbed or free), and the polling of internal messages.
class TfrmMain : public QMainWindow, public MainMenuHost {
    Q_OBJECT
public:
    static constexpr int pollingIntervalMs = 1000;

    TfrmMain(MainWindowContext& context, WindowRegistry& registry, SessionChanger& changer, ShellLauncher& launcher,
             QWidget* parent = nullptr);
    ~TfrmMain() override;

    // MainMenuHost
    MenuState& menuState() override { return *m_menuState; }
    void clickMenuItem(const QString& name) override;

    // The menu entry's action in the menu bar (for a submenu, the action that opens it).
    QAction* menuAction(const QString& name) const;
    QMdiArea* workArea() const { return m_workArea; }
    WindowOpener& opener() { return *m_opener; }
    QString statusText(int panel) const;
    bool isTabbed() const;
    void setTabbed(bool tabbed);
    // The caption the windows give the main window when they become active; shown beside the
    // active child window's title in tabbed mode.
    void setMainCaption(const QString& caption);

    // The windows of the main window itself (about box, navigation pane, language switch), made
    // with it as their owner; null for another class.
    QWidget* createOwnWindow(const QString& className, QWidget* owner);

    // The message polling timer; other windows switch it off while they restore a database.
    QTimer* Timer1 = nullptr;

    // The menu visibility of the current account set.
    void VersionPrc();
    // Status bar, visibility and tabbed mode, as when the window is shown.
    void IniForm();
    // Enables the entries whose windows are registered (after late registrations).
    void refreshAvailability();
    // One polling step.
    void Timer1Timer();

    enum class ErrorOutcome { Reported, Reconnected, Terminated };
    // An error that no window handled: a lost connection gets one reconnection attempt (and the
    // end of the program when it fails); any other error is shown to the operator.
    ErrorOutcome ApplicationEvents1Exception(const std::exception& error);
    // What ends the program after a failed reconnection (the application's exit by default).
    void setTerminateHandler(std::function<void()> terminate) { m_terminate = std::move(terminate); }
    // The dialogs of the navigation panes (colours, banner picture): Qt's unless replaced.
    void setDialogService(windows::DialogService* dialogs) { m_dialogs = dialogs ? dialogs : &m_qtDialogs; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Ctrl+Alt+Shift+A and Ctrl+Alt+Shift+Z, as on every window: the development tools of the
    // system menu, for administrators.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void FormShow();
    void runAction(const QString& command);
    void reportLaunch(bool started);
    void writeStatus(bool afterChange);
    void updateWindowActions();
    void closeFormsNamed(const QStringList& formNames);
    void tileStrips(bool horizontal);
    void arrangeIcons();
    void startPollingIfUsed();
    // Starts the program anew and ends this one (after a switch of language).
    void restartProgram();
    QString mainCaption() const;

    MainWindowContext& m_context;
    WindowRegistry& m_registry;
    SessionChanger& m_changer;
    ShellLauncher& m_launcher;
    std::unique_ptr<MenuState> m_menuState;
    std::unique_ptr<WindowOpener> m_opener;
    ShellDialogService m_qtDialogs;
    windows::DialogService* m_dialogs = &m_qtDialogs;
    std::function<void()> m_terminate;
    QHash<QString, QAction*> m_actions; // by lower-case name
    QMdiArea* m_workArea = nullptr;
    QLabel* m_panels[4] = {};
    QToolButton* m_splitButton = nullptr;
    bool m_shown = false;
    QString m_mainCaption;
};

// Registers the main window's own windows; each is made by the main window that opens it.
void RegisterMainWindowWindows(windows::WindowRegistry& registry);

} // namespace lumora::shell
