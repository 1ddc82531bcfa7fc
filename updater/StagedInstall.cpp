#include "updater/StagedInstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "updater/UpdateError.h"

namespace lumora::updater {

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

UpdateError systemError(const QString& path, int error)
{
    return UpdateError(path + QStringLiteral(": ") + qt_error_string(error));
}

// What stands under the name goes as itself: a link is not followed into another folder.
bool removeLeftOver(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        return QFile::remove(path);
    return !info.exists() || QDir(path).removeRecursively();
}

void makeStagingFolder(const QString& path)
{
    if (::mkdir(native(path), 0700) != 0)
        throw systemError(path, errno);
}

} // namespace

StagedInstall::StagedInstall(QString programFolder)
    : m_programFolder(std::move(programFolder))
    , m_staging(QDir(m_programFolder).filePath(folderName()))
{
    if (!removeLeftOver(m_staging))
        throw UpdateError(m_staging + QStringLiteral(": cannot remove what an interrupted update left"));
    makeStagingFolder(m_staging);
    try {
        makeStagingFolder(m_staging + QStringLiteral("/new"));
        makeStagingFolder(m_staging + QStringLiteral("/old"));
    } catch (const UpdateError&) {
        QDir(m_staging).removeRecursively();
        throw;
    }
}

StagedInstall::~StagedInstall()
{
    if (!m_committed)
        putBack();
    if (!m_keepStaging)
        QDir(m_staging).removeRecursively();
}

QString StagedInstall::folderName()
{
    return QStringLiteral(".TavroAuto-update");
}

void StagedInstall::addFolder(const QString& relativePath)
{
    makeStagingFolder(m_staging + QStringLiteral("/new/") + relativePath);
    m_folders << relativePath;
}

QString StagedInstall::addFile(const QString& relativePath)
{
    m_files << relativePath;
    return m_staging + QStringLiteral("/new/") + relativePath;
}

void StagedInstall::install()
{
    try {
        for (const QString& folder : m_folders)
            makeFolder(folder);
        for (const QString& file : m_files)
            moveIn(file);
    } catch (const UpdateError& e) {
        const QStringList left = putBack();
        if (left.isEmpty())
            throw;
        throw UpdateError(e.text() + QStringLiteral("\nnot put back (the old files stay in %1):\n").arg(m_staging)
                          + left.join(QLatin1Char('\n')));
    }
}

void StagedInstall::rollBack()
{
    const QStringList left = putBack();
    if (!left.isEmpty())
        throw UpdateError(QStringLiteral("not put back (the old files stay in %1):\n").arg(m_staging) + left.join(QLatin1Char('\n')));
}

void StagedInstall::makeFolder(const QString& relativePath)
{
    const QString target = QDir(m_programFolder).filePath(relativePath);
    const QFileInfo info(target);
    if (info.isDir())
        return;
    if (info.exists() || info.isSymLink())
        throw UpdateError(target + QStringLiteral(": a file stands where the update has a folder"));
    if (::mkdir(native(target), 0777) != 0)
        throw systemError(target, errno);
    m_madeFolders << target;
}

void StagedInstall::moveIn(const QString& relativePath)
{
    const QString target = QDir(m_programFolder).filePath(relativePath);
    const QString staged = m_staging + QStringLiteral("/new/") + relativePath;
    struct stat old = {};
    if (::lstat(native(target), &old) != 0) {
        if (errno != ENOENT)
            throw systemError(target, errno);
        if (::rename(native(staged), native(target)) != 0)
            throw systemError(target, errno);
        m_moves << Move{target, QString()};
        return;
    }
    if (S_ISDIR(old.st_mode))
        throw UpdateError(target + QStringLiteral(": a folder stands where the update has a file"));
    // The old file takes a second name first, so the installation never lacks it, and a failure
    // further on can put it back.
    const QString kept = m_staging + QStringLiteral("/old/") + relativePath;
    if (!QDir().mkpath(QFileInfo(kept).path()))
        throw UpdateError(kept + QStringLiteral(": cannot create its folder"));
    if (::link(native(target), native(kept)) != 0) {
        // A file system without hard links gets a copy.
        const int error = errno;
        if (!QFile::copy(target, kept))
            throw UpdateError(target + QStringLiteral(": cannot keep the old file: ") + qt_error_string(error));
    }
    if (S_ISREG(old.st_mode) && ::chmod(native(staged), old.st_mode & 0777) != 0)
        throw systemError(staged, errno);
    if (::rename(native(staged), native(target)) != 0)
        throw systemError(target, errno);
    m_moves << Move{target, kept};
}

QStringList StagedInstall::putBack()
{
    QStringList left;
    for (auto it = m_moves.crbegin(); it != m_moves.crend(); ++it) {
        const bool back = it->kept.isEmpty() ? ::unlink(native(it->target)) == 0 : ::rename(native(it->kept), native(it->target)) == 0;
        if (!back)
            left << it->target + QStringLiteral(": ") + qt_error_string(errno);
    }
    m_moves.clear();
    for (auto it = m_madeFolders.crbegin(); it != m_madeFolders.crend(); ++it) {
        if (::rmdir(native(*it)) != 0)
            left << *it + QStringLiteral(": ") + qt_error_string(errno);
    }
    m_madeFolders.clear();
    if (!left.isEmpty())
        m_keepStaging = true;
    return left;
}

} // namespace lumora::updater
