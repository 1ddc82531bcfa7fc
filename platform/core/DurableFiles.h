#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lumora {

// The file-system calls a durable replacement is made of, behind an interface so that tests see
// their order (and can fail one).
class FileSystemCalls {
public:
    virtual ~FileSystemCalls() = default;
    // Writes the file's data to the disk; false with the reason.
    virtual bool fsyncFile(const QString& path, QString* errorText) = 0;
    // Gives `from` the name `to`; with `replace` an existing `to` goes in the same step, without it
    // an existing `to` makes the call fail.
    virtual bool rename(const QString& from, const QString& to, bool replace, QString* errorText) = 0;
    // Writes the folder's entries (names made, renamed or removed) to the disk.
    virtual bool fsyncDir(const QString& folder, QString* errorText) = 0;
    // Removes a file; true also when there was none.
    virtual bool remove(const QString& path, QString* errorText) = 0;
};

// The calls of this system.
FileSystemCalls& SystemFileCalls();

// Puts a finished file under its final name so that a power cut at any moment leaves the old file
// or the new one: the new file's data reaches the disk before the rename, the rename before
// `afterwards` (files that belonged to the old one) are removed. Without `replace` an existing
// target is left alone and the call fails. False with the reason; the target then is as it was.
bool ReplaceFileDurably(const QString& staged, const QString& target, bool replace, const QStringList& afterwards = {},
                        QString* errorText = nullptr, FileSystemCalls& calls = SystemFileCalls());

// Writes a small file whole: the name holds the old contents or all of the new ones, never part.
bool WriteFileDurably(const QString& path, const QByteArray& contents, QString* errorText = nullptr,
                      FileSystemCalls& calls = SystemFileCalls());

// Removes a file and writes the removal to the disk; true also when there was none.
bool RemoveFileDurably(const QString& path, QString* errorText = nullptr, FileSystemCalls& calls = SystemFileCalls());

} // namespace lumora
