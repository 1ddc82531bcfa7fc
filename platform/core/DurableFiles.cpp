#include "platform/core/DurableFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumora {

namespace {

bool failed(QString* errorText, const QString& path, int error)
{
    if (errorText)
        *errorText = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
    return false;
}

bool fsyncPath(const QString& path, int flags, QString* errorText)
{
    const int handle = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (handle < 0)
        return failed(errorText, path, errno);
    const bool synced = ::fsync(handle) == 0;
    const int error = errno;
    ::close(handle);
    return synced || failed(errorText, path, error);
}

class SystemCalls : public FileSystemCalls {
public:
    bool fsyncFile(const QString& path, QString* errorText) override { return fsyncPath(path, O_RDONLY, errorText); }

    bool rename(const QString& from, const QString& to, bool replace, QString* errorText) override
    {
        const QByteArray source = QFile::encodeName(from);
        const QByteArray target = QFile::encodeName(to);
        if (replace)
            return ::rename(source.constData(), target.constData()) == 0 || failed(errorText, to, errno);
        if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno != EINVAL && errno != ENOSYS)
            return failed(errorText, to, errno);
        // A file system without the flag: a second name and then the first one removed, as link()
        // never replaces an existing file either.
        if (::link(source.constData(), target.constData()) != 0)
            return failed(errorText, to, errno);
        ::unlink(source.constData());
        return true;
    }

    bool fsyncDir(const QString& folder, QString* errorText) override { return fsyncPath(folder, O_RDONLY | O_DIRECTORY, errorText); }

    bool remove(const QString& path, QString* errorText) override
    {
        return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT || failed(errorText, path, errno);
    }
};

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// Writes the renames that gave `staged` the name `target` to the disk.
bool syncRenamed(const QString& staged, const QString& target, QString* errorText, FileSystemCalls& calls)
{
    const QString folder = folderOf(target);
    if (folderOf(staged) != folder && !calls.fsyncDir(folderOf(staged), errorText))
        return false;
    return calls.fsyncDir(folder, errorText);
}

// Whether a name is taken, also by a link that leads nowhere.
bool nameTaken(const QString& path)
{
    struct stat entry {};
    return ::lstat(QFile::encodeName(path).constData(), &entry) == 0;
}

// Takes the hold of an open part file without waiting.
bool holdPart(int handle)
{
    int result;
    do {
        result = ::flock(handle, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// Whether no process holds a lock of the file `path` names, for a file this user may not open (made
// by another user, or without read rights): the kernel's table of locks lists every one held, by
// device and inode. Its device numbers are not always those stat gives (btrfs, overlays), so the
// inode alone decides: a file of another file system with the same number makes this one look held,
// never the other way round. The file must still be the one looked at.
bool unheldUnopened(const QByteArray& path)
{
    struct stat looked {};
    QFile table(QStringLiteral("/proc/locks"));
    if (::lstat(path.constData(), &looked) != 0 || !S_ISREG(looked.st_mode) || !table.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    static const QRegularExpression file(QStringLiteral("^[0-9a-f]+:[0-9a-f]+:([0-9]+)$"));
    for (const QByteArray& line : table.readAll().split('\n')) {
        for (const QByteArray& column : line.simplified().split(' ')) {
            const QRegularExpressionMatch match = file.match(QString::fromLatin1(column));
            if (match.hasMatch() && match.captured(1).toULongLong() == looked.st_ino)
                return false;
        }
    }
    struct stat now {};
    return ::lstat(path.constData(), &now) == 0 && now.st_dev == looked.st_dev && now.st_ino == looked.st_ino
        && now.st_mtim.tv_sec == looked.st_mtim.tv_sec && now.st_mtim.tv_nsec == looked.st_mtim.tv_nsec;
}

} // namespace

bool StillNamed(int handle, const QString& path)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(handle, &opened) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

bool RemoveUnheldFile(const QString& path, const QStringList& sideSuffixes, QString* errorText)
{
    const QByteArray name = QFile::encodeName(path);
    // Opened without waiting and without following a link: whatever else took the name (a pipe
    // would keep the open waiting for a writer, a link leads elsewhere) is left alone.
    const int handle = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0 && errno != EACCES && errno != EPERM)
        return errno == ENOENT || failed(errorText, path, errno);
    struct stat opened {};
    const bool regular = handle < 0 || (::fstat(handle, &opened) == 0 && S_ISREG(opened.st_mode));
    // Held, the file is in use; and one removed meanwhile is another's business.
    const bool unheld = regular && (handle >= 0 ? holdPart(handle) && StillNamed(handle, path) : unheldUnopened(name));
    const bool removed = unheld && (::unlink(name.constData()) == 0 || errno == ENOENT || failed(errorText, path, errno));
    if (removed)
        for (const QString& suffix : sideSuffixes)
            ::unlink(QFile::encodeName(path + suffix).constData());
    if (handle >= 0)
        ::close(handle);
    return removed;
}

QString NewFileName::candidate(int n) const
{
    const QString name = n <= 1 ? stem + extension : stem + QLatin1Char('_') + QString::number(n) + extension;
    return QDir(folder).filePath(name);
}

FileSystemCalls& SystemFileCalls()
{
    static SystemCalls calls;
    return calls;
}

bool ReplaceFileDurably(const QString& staged, const QString& target, bool replace, const QStringList& afterwards, QString* errorText,
                        FileSystemCalls& calls)
{
    if (!calls.fsyncFile(staged, errorText) || !calls.rename(staged, target, replace, errorText))
        return false;
    if (!syncRenamed(staged, target, errorText, calls))
        return false;
    if (afterwards.isEmpty())
        return true;
    for (const QString& file : afterwards) {
        if (!calls.remove(file, errorText))
            return false;
    }
    return calls.fsyncDir(folderOf(target), errorText);
}

QString PlaceFileDurably(const QString& staged, const NewFileName& name, QString* errorText, FileSystemCalls& calls)
{
    // Enough for every copy one second may see; beyond it something else fills the folder.
    constexpr int kNames = 1000;
    if (!calls.fsyncFile(staged, errorText))
        return {};
    for (int n = 1; n <= kNames; ++n) {
        const QString target = name.candidate(n);
        if (nameTaken(target))
            continue;
        QString why;
        if (!calls.rename(staged, target, false, &why)) {
            // Taken between the look and the rename: the next name.
            if (nameTaken(target))
                continue;
            if (errorText)
                *errorText = why;
            return {};
        }
        if (syncRenamed(staged, target, errorText, calls))
            return target;
        // Not on the disk for sure: the name goes again, with the file that was put under it.
        calls.remove(target, nullptr);
        return {};
    }
    if (errorText)
        *errorText = QStringLiteral("%1: no free name").arg(name.candidate(1));
    return {};
}

PartFile::PartFile(int handle, QString path)
    : m_handle(handle)
    , m_path(std::move(path))
{
}

PartFile::~PartFile()
{
    ::close(m_handle);
}

std::unique_ptr<PartFile> PartFile::create(const QString& target, QString* errorText)
{
    // Another writer's tidying may find a part before it is held, and remove it: a new name then.
    constexpr int kAttempts = 100;
    QString path;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        path = target + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".part");
        // Readable by its owner only from the start: a part may hold the operators' data.
        const int handle = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (handle < 0) {
            failed(errorText, path, errno);
            return nullptr;
        }
        if (!holdPart(handle)) {
            const int error = errno;
            ::close(handle);
            if (error == EWOULDBLOCK)
                continue;
            ::unlink(QFile::encodeName(path).constData());
            failed(errorText, path, error);
            return nullptr;
        }
        if (StillNamed(handle, path))
            return std::unique_ptr<PartFile>(new PartFile(handle, path));
        ::close(handle);
    }
    if (errorText)
        *errorText = path + QStringLiteral(": removed while it was made");
    return nullptr;
}

void RemoveAbandonedParts(const QString& target, const QStringList& sideSuffixes)
{
    const QFileInfo file(target);
    const QRegularExpression ours(QStringLiteral("^%1\\.([0-9a-f]{32}\\.)?part$").arg(QRegularExpression::escape(file.fileName())));
    const QDir dir(file.absolutePath());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (ours.match(name).hasMatch())
            RemoveUnheldFile(dir.filePath(name), sideSuffixes);
    }
}

bool WriteFileDurably(const QString& path, const QByteArray& contents, QString* errorText, FileSystemCalls& calls)
{
    const QString part = path + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".part");
    {
        QFile file(part);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (errorText)
                *errorText = part + QStringLiteral(": ") + file.errorString();
            return false;
        }
        if (file.write(contents) != contents.size() || !file.flush()) {
            if (errorText)
                *errorText = part + QStringLiteral(": ") + file.errorString();
            file.close();
            QFile::remove(part);
            return false;
        }
    }
    if (!ReplaceFileDurably(part, path, true, {}, errorText, calls)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

bool RemoveFileDurably(const QString& path, QString* errorText, FileSystemCalls& calls)
{
    return calls.remove(path, errorText) && calls.fsyncDir(folderOf(path), errorText);
}

} // namespace lumora
