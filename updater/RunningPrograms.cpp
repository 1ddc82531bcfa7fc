#include "updater/RunningPrograms.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <signal.h>

namespace lumora::updater {

namespace {

// The executable of a live process; empty for one that has ended (a zombie has none) or that
// belongs to another user. An executable replaced on disk while it runs reads " (deleted)".
QString executableOf(qint64 pid)
{
    QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    const QLatin1String deleted(" (deleted)");
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return target;
}

QString folderPrefix(const QString& folder)
{
    const QFileInfo info(folder);
    QString path = info.canonicalFilePath();
    if (path.isEmpty())
        path = info.absoluteFilePath();
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

bool stillRunning(const RunningProgram& program) { return executableOf(program.pid) == program.executable; }

// Waits until none of the programs runs, or the time is up; returns those left.
QList<RunningProgram> waitForEnd(QList<RunningProgram> programs, int waitMs)
{
    QDeadlineTimer deadline(waitMs);
    for (;;) {
        programs.removeIf([](const RunningProgram& p) { return !stillRunning(p); });
        if (programs.isEmpty() || deadline.hasExpired())
            return programs;
        // Our own children become zombies until the event loop reaps them.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(20);
    }
}

void signalAll(const QList<RunningProgram>& programs, int signal)
{
    for (const RunningProgram& program : programs) {
        if (stillRunning(program))
            ::kill(pid_t(program.pid), signal);
    }
}

} // namespace

QList<RunningProgram> CollectRunningExes(const QString& folder)
{
    QList<RunningProgram> found;
    const QString prefix = folderPrefix(folder);
    const qint64 self = QCoreApplication::applicationPid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok || pid == self)
            continue;
        const QString executable = executableOf(pid);
        if (executable.startsWith(prefix))
            found << RunningProgram{pid, executable};
    }
    return found;
}

QList<RunningProgram> KillListedProcesses(const QString& folder, const QList<RunningProgram>& programs, int waitMs)
{
    signalAll(programs, SIGTERM);
    const QList<RunningProgram> stubborn = waitForEnd(programs, waitMs);
    if (!stubborn.isEmpty()) {
        signalAll(stubborn, SIGKILL);
        waitForEnd(stubborn, waitMs);
    }
    return CollectRunningExes(folder);
}

} // namespace lumora::updater
