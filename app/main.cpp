/*
 * Starts the desktop program, or prints the registered window classes when asked to. The normal
 * path sets up the startup object with its wizard and upgrade step, assembles the main window, and
 * hands RunLumora a callback that creates it. Two environment variables alter this path: one
 * selects automatic login, the other takes a screenshot and quits, and the first decides where the
 * second's timer is started.
 */
#include <QCoreApplication>
#include <QMainWindow>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <cstring>

#include "app/LumoraWindows.h"
#include "platform/core/Hashing.h"
#include "reports/templates/ReportPrintService.h"
#include "shell/bridge/AutoLogin.h"
#include "shell/bridge/LumoraMainWindow.h"
#include "shell/mainwindow/ShellApplication.h"
#include "shell/startup/Startup.h"
#include "shell/upgrade/AccountUpgrade.h"
#include "shell/wizard/UseAccount.h"

namespace {

// The window a screenshot shows: a modal dialog in front, else the active window, else the main
// window.
QWidget* frontWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    // There may be no active window, for instance on a virtual display without a window manager,
    // so any visible main window is taken instead.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && qobject_cast<QMainWindow*>(top))
            return top;
    return nullptr;
}

// LUMORA_SCREENSHOT=<file.png>: saves a picture of the window in front 2.5 s after the start (with
// LUMORA_AUTOLOGIN, 2.5 s after the main window appeared) and ends the program (documentation and
// checks under xvfb-run).
void scheduleScreenshot()
{
    const QString path = qEnvironmentVariable("LUMORA_SCREENSHOT");
    if (path.isEmpty())
        return;
    // The path is captured by value because this function has returned by the time the timer fires
    // from the event loop.
    QTimer::singleShot(2500, [path] {
        QWidget* window = frontWindow();
        const bool saved = window && window->grab().save(path);
        QCoreApplication::exit(saved ? 0 : 1);
    });
}

// Unset, empty and "0" mean off; any other value, even "false", turns it on.
bool autoLogin()
{
    const QString value = qEnvironmentVariable("LUMORA_AUTOLOGIN");
    return !value.isEmpty() && value != QLatin1String("0");
}

// Looks for an exact match in the raw arguments, skipping the program name, so it works before an
// application object exists.
bool hasArgument(int argc, char** argv, const char* argument)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], argument) == 0)
            return true;
    return false;
}

// --list-windows: the registered window classes, one a line; no window, no database.
int listWindows(int argc, char** argv)
{
    // A core application needs no display, so the list can be printed on a machine without one.
    QCoreApplication app(argc, argv);
    lumora::reports::ReportPrintService print;
    lumora::shell::LumoraMainWindow shell({});
    lumora::app::AssembleLumora(shell, print);
    QTextStream out(stdout);
    for (const QString& className : shell.registry().classNames())
        out << className << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    lumora::UseUnsaltedHashes();
    // Decided before ShellApplication is constructed, because listWindows() creates its own
    // application object and Qt allows only one at a time.
    if (hasArgument(argc, argv, "--list-windows"))
        return listWindows(argc, argv);

    lumora::shell::ShellApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumora"));
    QApplication::setApplicationDisplayName(QStringLiteral("岚拓商务管理软件"));

    lumora::shell::TStartup startup(lumora::RuntimePaths::fromEnvironment());
    const bool automatic = autoLogin();
    startup.setWizardRunner(automatic ? lumora::shell::AdministratorAutoLogin(lumora::shell::RunUseAccountWizard)
                                      : lumora::shell::WizardRunner(lumora::shell::RunUseAccountWizard));
    startup.setUpgradeStep(lumora::shell::AccountUpgradeStep());
    // With automatic login the timer is started in the callback below instead, once the main
    // window has been created, so time spent logging in does not count towards the 2.5 seconds.
    if (!automatic)
        scheduleScreenshot();

    lumora::reports::ReportPrintService print;
    lumora::shell::LumoraMainWindow mainWindow(lumora::shell::RunUseAccountWizard);
    lumora::app::AssembleLumora(mainWindow, print);
    return lumora::shell::RunLumora(startup, [&](lumora::shell::TStartup& s) {
        std::unique_ptr<QWidget> window = mainWindow.create(s);
        if (automatic)
            scheduleScreenshot();
        return window;
    });
}
