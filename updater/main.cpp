#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include "platform/core/Hashing.h"
#include "updater/Prompter.h"
#include "updater/TfrmMainAuto.h"
#include "updater/TfrmMainUpdateCheck.h"
#include "updater/UpdateRun.h"

using namespace lumora::updater;

namespace {

void centre(QWidget& window)
{
    window.adjustSize();
    window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
                                           QGuiApplication::primaryScreen()->availableGeometry()));
}

// TAVROAUTO_SCREENSHOT=<file.png>: saves a picture of the window in front (a message box first) 2.5 s
// after the start and ends the program (documentation and checks without a desktop).
void scheduleScreenshot()
{
    const QString path = qEnvironmentVariable("TAVROAUTO_SCREENSHOT");
    if (path.isEmpty())
        return;
    QTimer::singleShot(2500, [path] {
        QWidget* window = QApplication::activeModalWidget();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!window && top->isVisible())
                window = top;
        }
        const bool saved = window && window->grab().save(path);
        QCoreApplication::exit(saved ? 0 : 1);
    });
}

} // namespace

// TavroAuto updates the folder it is installed in, as AutoConfig.ini beside it describes.
int main(int argc, char** argv)
{
    lumora::UseUnsaltedHashes();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TavroAuto"));
    WidgetPrompter prompter;
    UpdaterEnvironment environment;
    environment.programFolder = QApplication::applicationDirPath();
    environment.prompter = &prompter;
    environment.quit = [] { QApplication::exit(0); };

    scheduleScreenshot();
    // The folder is held until the program ends; a second start on it ends here.
    const std::unique_ptr<UpdateRun> run = StartRun(environment.programFolder, prompter);
    if (!run)
        return 0;

    TfrmMainAuto download(environment);
    TfrmMainUpdateCheck check(environment, &download);
    centre(download);
    centre(check);
    check.show();
    return QApplication::exec();
}
