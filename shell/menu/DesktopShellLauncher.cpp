/*
 * Hands documents to the desktop's handler and starts commands detached, so that a started program
 * can outlive this one.
 */
#include "shell/menu/ShellLauncher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace lumora::shell {

bool DesktopShellLauncher::openDocument(const QString& pathOrUrl)
{
    // Only "://" marks an address. A path such as "C:/docs/a.pdf" has to go through fromLocalFile,
    // as QUrl alone would read "C" as the scheme.
    const QUrl url = pathOrUrl.contains(QLatin1String("://")) ? QUrl(pathOrUrl) : QUrl::fromLocalFile(pathOrUrl);
    return QDesktopServices::openUrl(url);
}

bool DesktopShellLauncher::startProgram(const QString& commandLine)
{
    QStringList parts = QProcess::splitCommand(commandLine);
    if (parts.isEmpty())
        return false;
    const QString program = parts.takeFirst();
    return QProcess::startDetached(program, parts);
}

} // namespace lumora::shell
