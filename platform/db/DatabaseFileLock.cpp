/*
 * Implements a lock between programs with flock on a file beside the database. Each round of
 * acquire opens that file, tries the lock without blocking, and checks that the locked file still
 * bears its name. The object returned owns the descriptor, and the lock lasts as long as the
 * object. It is advisory: it holds back those who also ask for it.
 */
#include "platform/db/DatabaseFileLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/core/DurableFiles.h"

namespace lumora::db {

namespace {

constexpr int kRetryMilliseconds = 20;

} // namespace

DatabaseFileLock::DatabaseFileLock(int handle)
    : m_handle(handle)
{
}

// Closing the descriptor releases the lock; the file stays, since others may be using it.
DatabaseFileLock::~DatabaseFileLock()
{
    ::close(m_handle);
}

QString DatabaseFileLock::lockFilePath(const QString& databaseFile)
{
    return databaseFile + QStringLiteral("-lock");
}

std::unique_ptr<DatabaseFileLock> DatabaseFileLock::acquire(const QString& databaseFile, Mode mode, int waitMilliseconds,
                                                            QString* errorText)
{
    const QByteArray path = QFile::encodeName(lockFilePath(databaseFile));
    const int operation = (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    // Looked at only after a refused try, so a wait of 0 still makes one full attempt.
    const QDeadlineTimer deadline(waitMilliseconds);
    for (;;) {
        // Readable by the owner only, like the database beside it.
        const int handle = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (handle < 0) {
            if (errorText)
                *errorText =
                    QStringLiteral("cannot open %1: %2").arg(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(errno)));
            return nullptr;
        }
        int result;
        do {
            result = ::flock(handle, operation);
        } while (result != 0 && errno == EINTR);
        if (result == 0) {
            // A database removed under its name takes its lock file along, and a lock on the removed
            // file guards nothing.
            if (StillNamed(handle, QFile::decodeName(path)))
                return std::unique_ptr<DatabaseFileLock>(new DatabaseFileLock(handle));
            ::close(handle);
            // Tried again without a pause: the next open finds or makes the file that now has the
            // name.
            continue;
        }
        // Saved first, because close may change errno.
        const int error = errno;
        ::close(handle);
        if (error != EWOULDBLOCK) {
            if (errorText)
                *errorText =
                    QStringLiteral("cannot lock %1: %2").arg(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(error)));
            return nullptr;
        }
        if (deadline.hasExpired()) {
            if (errorText)
                *errorText = QStringLiteral("%1 is in use").arg(databaseFile);
            return nullptr;
        }
        // With a wait of 50, tries fall at about 0, 20, 40 and 60 ms, and the last one gives up.
        QThread::msleep(kRetryMilliseconds);
    }
}

} // namespace lumora::db
