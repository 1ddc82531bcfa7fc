#include "platform/core/DurableFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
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

} // namespace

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
    const QString folder = folderOf(target);
    if (folderOf(staged) != folder && !calls.fsyncDir(folderOf(staged), errorText))
        return false;
    if (!calls.fsyncDir(folder, errorText))
        return false;
    if (afterwards.isEmpty())
        return true;
    for (const QString& file : afterwards) {
        if (!calls.remove(file, errorText))
            return false;
    }
    return calls.fsyncDir(folder, errorText);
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
