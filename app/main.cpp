#include <QMainWindow>
#include <QTimer>
#include <QWidget>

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
    QTimer::singleShot(2500, [path] {
        QWidget* window = frontWindow();
        const bool saved = window && window->grab().save(path);
        QCoreApplication::exit(saved ? 0 : 1);
    });
}

bool autoLogin()
{
    const QString value = qEnvironmentVariable("LUMORA_AUTOLOGIN");
    return !value.isEmpty() && value != QLatin1String("0");
}

} // namespace

int main(int argc, char** argv)
{
    lumora::shell::ShellApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumora"));
    QApplication::setApplicationDisplayName(QStringLiteral("岚拓商务管理软件"));

    lumora::shell::TStartup startup(lumora::RuntimePaths::fromEnvironment());
    QApplication::setApplicationDisplayName(startup.context().strProductCaption);
    const bool automatic = autoLogin();
    startup.setWizardRunner(automatic ? lumora::shell::AdministratorAutoLogin(lumora::shell::RunUseAccountWizard)
                                      : lumora::shell::WizardRunner(lumora::shell::RunUseAccountWizard));
    startup.setUpgradeStep(lumora::shell::AccountUpgradeStep());
    if (!automatic)
        scheduleScreenshot();

    lumora::shell::LumoraMainWindow mainWindow(lumora::shell::RunUseAccountWizard);
    return lumora::shell::RunLumora(startup, [&](lumora::shell::TStartup& s) {
        std::unique_ptr<QWidget> window = mainWindow.create(s);
        if (automatic)
            scheduleScreenshot();
        return window;
    });
}
