#include "updater/UpdateRun.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cstdlib>

#include "platform/core/DurableFiles.h"
#include "updater/StagedInstall.h"
#include "updater/UpdateError.h"

namespace lumora::updater {

namespace {

// A run writes its lock file right after making it; one still empty or unreadable after this long
// was left by a run that ended in between (killed, or the power cut).
constexpr qint64 kWritingMilliseconds = 5000;

// Removes a lock file no living run holds although it cannot say so. QLockFile itself takes over a
// lock naming a process of this computer that is gone; a file a run left empty or unreadable names
// none. Such a file made a moment ago, or held by its maker (a run holds its lock file locked from
// right after making it), is a living run's and stays. Removers take turns through the guard
// QLockFile's own takeover uses, so that a lock another start has just made is never removed. True
// when the file is gone, and the lock may be tried again.
bool removeAbandonedLock(const QLockFile& lock, const QString& path)
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (lock.getLockInfo(&pid, &host, &application))
        return false;
    QLockFile guard(path + QStringLiteral(".rmlock"));
    if (!guard.tryLock(0) || lock.getLockInfo(&pid, &host, &application))
        return false;
    const QFileInfo file(path);
    if (!file.exists())
        return true;
    if (std::abs(file.lastModified().msecsTo(QDateTime::currentDateTime())) < kWritingMilliseconds)
        return false;
    return RemoveUnheldFile(path);
}

} // namespace

UpdateRun::UpdateRun(const QString& programFolder)
    : m_lock(QDir(programFolder).filePath(lockName()))
{
    // A run lasts as long as the user and the download take: only a holder that is gone frees the
    // folder, never the lock's age.
    m_lock.setStaleLockTime(0);
    if (!m_lock.tryLock(0) && m_lock.error() == QLockFile::LockFailedError
        && removeAbandonedLock(m_lock, QDir(programFolder).filePath(lockName())))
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
        if (run->error() == QLockFile::LockFailedError)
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
