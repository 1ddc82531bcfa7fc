#include <QApplication>
#include <QScreen>
#include <QStyle>

#include "platform/core/Hashing.h"
#include "updater/Prompter.h"
#include "updater/StagedInstall.h"
#include "updater/TfrmMainAuto.h"
#include "updater/TfrmMainUpdateCheck.h"
#include "updater/UpdateError.h"

using namespace lumora::updater;

namespace {

void centre(QWidget& window)
{
    window.adjustSize();
    window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
                                           QGuiApplication::primaryScreen()->availableGeometry()));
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

    // An update killed during its moves left a mixed installation: the old one comes back first.
    try {
        StagedInstall::recoverInterrupted(environment.programFolder);
    } catch (const UpdateError& e) {
        prompter.showMessage(QStringLiteral("升级失败，请重试，原因：") + e.text());
    }

    TfrmMainAuto download(environment);
    TfrmMainUpdateCheck check(environment, &download);
    centre(download);
    centre(check);
    check.show();
    return QApplication::exec();
}
