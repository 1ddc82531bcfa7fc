/*
 * Makes folders and files whose owner-only rights are set as they are created, not afterwards.
 * Creating and copying a file share one helper, which refuses a path that exists already, so
 * neither can overwrite a file. Folders are made parent first, by recursion. Failures come back as
 * false, for files with a reason when the caller passes errorText.
 */
#include "platform/core/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>

namespace lumora {

namespace {

constexpr QFileDevice::Permissions kOwnerOnlyFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Opens a new file for writing, created with owner-only rights so that it is never readable by
// others, not even before its rights could be changed.
bool openNewPrivate(QFile& file, QString* errorText)
{
    // O_EXCL makes this fail when the path exists, even as a symbolic link, so an old file with
    // wider rights is never taken over.
    const int handle = ::open(QFile::encodeName(file.fileName()).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (handle < 0) {
        if (errorText)
            *errorText = QStringLiteral("cannot create %1: %2").arg(file.fileName(), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (!file.open(handle, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    return true;
}

} // namespace

bool MakePrivateFolder(const QString& folder)
{
    // The absolute path lets each call climb one folder: for /a/b/c with only /a present, the
    // recursion stops at /a, then makes b, then c.
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QFileInfo info(path);
    if (info.isDir())
        return true;
    if (info.exists())
        return false;
    if (!MakePrivateFolder(info.absolutePath()))
        return false;
    // If mkdir fails because another process made the folder since the check above, that still
    // counts as success.
    return QDir().mkdir(path, kOwnerOnlyFolder) || QFileInfo(path).isDir();
}

bool CreatePrivateFile(const QString& path, QString* errorText)
{
    QFile file(path);
    return openNewPrivate(file, errorText);
}

bool CopyToPrivateFile(const QString& source, const QString& target, QString* errorText)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (errorText)
            *errorText = QStringLiteral("cannot read %1: %2").arg(source, in.errorString());
        return false;
    }
    QFile out(target);
    if (!openNewPrivate(out, errorText))
        return false;
    constexpr qint64 kChunk = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        // An empty chunk alone may just mean the end of the file; only error() tells a failure.
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            if (errorText)
                *errorText = QStringLiteral("cannot read %1: %2").arg(source, in.errorString());
            out.remove();
            return false;
        }
        if (out.write(chunk) != chunk.size()) {
            if (errorText)
                *errorText = QStringLiteral("cannot write %1: %2").arg(target, out.errorString());
            out.remove();
            return false;
        }
    }
    // QFile buffers what it writes, so a full disk may show only here.
    if (!out.flush()) {
        if (errorText)
            *errorText = QStringLiteral("cannot write %1: %2").arg(target, out.errorString());
        out.remove();
        return false;
    }
    return true;
}

} // namespace lumora
