#pragma once

#include <QString>

#include <memory>

namespace lumora::db {

// The use of an embedded database by name, across connections and programs. Every writable
// connection holds the lock file beside the database ("<file>-lock") shared; work that replaces or
// removes the database under its name holds it exclusively, so that it sees who still has the
// database open and keeps connections that open meanwhile waiting until the name stands for the
// new file. SQLite's own locks cannot serve: they belong to the file, and the file is replaced.
class DatabaseFileLock {
public:
    enum class Mode { Shared, Exclusive };

    ~DatabaseFileLock();
    DatabaseFileLock(const DatabaseFileLock&) = delete;
    DatabaseFileLock& operator=(const DatabaseFileLock&) = delete;

    // Takes the lock of a database file, waiting up to `waitMilliseconds` while it is held the
    // other way; null with the reason when that time passes or the lock file cannot be made.
    static std::unique_ptr<DatabaseFileLock> acquire(const QString& databaseFile, Mode mode, int waitMilliseconds,
                                                     QString* errorText = nullptr);
    static QString lockFilePath(const QString& databaseFile);

private:
    explicit DatabaseFileLock(int handle);

    int m_handle;
};

} // namespace lumora::db
