#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "shell/startup/Startup.h"
#include "shell/wizard/UseAccount.h"

namespace {

// LUMORA_SCREENSHOT=<file.png>: saves a picture of the window in front a moment after start and
// ends the program (documentation and checks under xvfb-run).
void scheduleScreenshot()
{
    const QString path = qEnvironmentVariable("LUMORA_SCREENSHOT");
    if (path.isEmpty())
        return;
    QTimer::singleShot(2500, [path] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window)
            window = QApplication::activeWindow();
        const bool saved = window && window->grab().save(path);
        QCoreApplication::exit(saved ? 0 : 1);
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumora"));
    QApplication::setApplicationDisplayName(QStringLiteral("岚拓商务管理软件"));

    lumora::shell::TStartup startup(lumora::RuntimePaths::fromEnvironment());
    QApplication::setApplicationDisplayName(startup.context().strProductCaption);
    startup.setWizardRunner(lumora::shell::RunUseAccountWizard);
    scheduleScreenshot();
    // The main window registers its factory here.
    const lumora::shell::MainWindowFactory mainWindow;
    return lumora::shell::RunLumora(startup, mainWindow);
}
