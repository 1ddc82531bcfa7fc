#include "updater/UpdateRun.h"

#include <QDir>

#include "updater/StagedInstall.h"
#include "updater/UpdateError.h"

namespace lumora::updater {

UpdateRun::UpdateRun(const QString& programFolder)
    : m_lock(QDir(programFolder).filePath(lockName()))
{
    // A run lasts as long as the user and the download take: only a holder that is gone frees the
    // folder, never the lock's age.
    m_lock.setStaleLockTime(0);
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
