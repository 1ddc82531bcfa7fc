#include "updater/UpdateRun.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include <cstdlib>

#include "platform/core/DurableFiles.h"
#include "updater/StagedInstall.h"
#include "updater/UpdateError.h"

namespace lumora::updater {

namespace {

// A run writes its lock file right after making it; one still empty or unreadable after this long
// was left by a run that ended in between (killed, or the power cut).
constexpr qint64 kWritingMilliseconds = 5000;

// Removes a lock file, or the guard of its removal, that no living run holds. A run holds its lock
// file locked from right after making it and writes it then; a file made a moment ago may be one
// still being made, and stays. Older, it is a living run's only while one holds it: its name or
// rights say nothing, so that one a run as another user (sudo) left, or one without read rights, goes
// as well. True when the file is gone; otherwise `why` names it when it is no living run's.
bool removeLeftFile(const QString& path, QString* why)
{
    const QFileInfo file(path);
    if (!file.exists() && !file.isSymLink())
        return true;
    if (std::abs(file.lastModified().msecsTo(QDateTime::currentDateTime())) < kWritingMilliseconds)
        return false;
    return RemoveUnheldFile(path, {}, why);
}

// Removes a lock file no living run holds although QLockFile cannot take it over: one a run left
// empty or unreadable names no process, and one it may not rewrite (another user's, or without
// rights) it cannot remove. A lock naming a run of another computer is left to that run. Removers
// take turns through the guard QLockFile's own takeover uses, so that a lock another start has just
// made is never removed; a guard left by a remover that ended goes by the same rules. True when the
// file is gone, and the lock may be tried again; otherwise `why` names a file that no living run
// holds but that cannot be removed.
bool removeAbandonedLock(const QLockFile& lock, const QString& path, QString* why)
{
    const auto namesAnotherComputer = [&] {
        qint64 pid = 0;
        QString host;
        QString application;
        return lock.getLockInfo(&pid, &host, &application) && !host.isEmpty() && host != QSysInfo::machineHostName();
    };
    if (namesAnotherComputer())
        return false;
    const QString guardPath = path + QStringLiteral(".rmlock");
    QLockFile guard(guardPath);
    if (!guard.tryLock(0)) {
        if (guard.error() != QLockFile::LockFailedError) {
            *why = QStringLiteral("%1: cannot be removed: %2 cannot be made").arg(path, guardPath);
            return false;
        }
        if (!removeLeftFile(guardPath, why) || !guard.tryLock(0))
            return false;
    }
    return !namesAnotherComputer() && removeLeftFile(path, why);
}

} // namespace

UpdateRun::UpdateRun(const QString& programFolder)
    : m_lock(QDir(programFolder).filePath(lockName()))
{
    // A run lasts as long as the user and the download take: only a holder that is gone frees the
    // folder, never the lock's age.
    m_lock.setStaleLockTime(0);
    if (!m_lock.tryLock(0) && m_lock.error() == QLockFile::LockFailedError
        && removeAbandonedLock(m_lock, QDir(programFolder).filePath(lockName()), &m_stuck))
        m_lock.tryLock(0);
}

QString UpdateRun::lockName()
{
    return QStringLiteral(".TavroAuto.lock");
}

std::unique_ptr<UpdateRun> StartRun(const QString& programFolder, Prompter& prompter)
{
    auto run = std::make_unique<UpdateRun>(programFolder);
    if (!run->held()) {
        if (!run->stuck().isEmpty())
            prompter.showMessage(QStringLiteral("升级锁文件无法删除，请删除它后再运行升级程序：\n") + run->stuck());
        else if (run->error() == QLockFile::LockFailedError)
            prompter.showMessage(QStringLiteral("已有升级正在进行，请等它结束后再运行升级程序。"));
        else
            prompter.showMessage(QStringLiteral("升级失败，请重试，原因：")
                                 + QStringLiteral("%1: cannot create the lock file").arg(QDir(programFolder).filePath(UpdateRun::lockName())));
        return nullptr;
    }
    // An update killed during its moves left a mixed installation: the old one comes back first.
    try {
        StagedInstall::recoverInterrupted(programFolder);
    } catch (const UpdateError& e) {
        prompter.showMessage(QStringLiteral("升级失败，请重试，原因：") + e.text());
    }
    return run;
}

} // namespace lumora::updater
