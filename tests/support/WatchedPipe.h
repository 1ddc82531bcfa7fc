#pragma once

#include <QFile>
#include <QString>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumora::test {

// A pipe among the files of a folder: a program that opens it to read waits until something writes
// to it. The watch lets such a reader through once `patience` has passed, so that a test ends
// either way, and tells whether one waited that long.
class WatchedPipe {
public:
    explicit WatchedPipe(const QString& path, std::chrono::milliseconds patience = std::chrono::seconds(3))
        : m_path(QFile::encodeName(path))
        , m_made(::mkfifo(m_path.constData(), 0600) == 0)
        , m_watch([this, patience] {
            const auto since = std::chrono::steady_clock::now();
            while (!m_stop) {
                QThread::msleep(10);
                if (std::chrono::steady_clock::now() - since < patience)
                    continue;
                // Opening the writing end without waiting succeeds only while a reader is there.
                const int handle = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (handle >= 0) {
                    m_readerWaited = true;
                    ::close(handle);
                }
            }
        })
    {
    }
    ~WatchedPipe() { stop(); }
    WatchedPipe(const WatchedPipe&) = delete;
    WatchedPipe& operator=(const WatchedPipe&) = delete;

    bool made() const { return m_made; }
    // Stops the watch; whether a reader waited on the pipe longer than the patience.
    bool readerWaited()
    {
        stop();
        return m_readerWaited;
    }
    // Whether the pipe is still there under its name.
    bool stillThere() const
    {
        struct stat entry {};
        return ::lstat(m_path.constData(), &entry) == 0 && S_ISFIFO(entry.st_mode);
    }

private:
    void stop()
    {
        m_stop = true;
        if (m_watch.joinable())
            m_watch.join();
    }

    const QByteArray m_path;
    const bool m_made;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_readerWaited{false};
    std::thread m_watch;
};

} // namespace lumora::test
