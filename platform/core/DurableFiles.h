#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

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

// The name of a new file in `folder`: "<stem><extension>", or "<stem>_2<extension>", "<stem>_3…" while
// the names before are taken.
struct NewFileName {
    QString folder;
    QString stem;
    QString extension;
    // The n-th name tried, from 1.
    QString candidate(int n) const;
};

// Puts a finished file under the first name of `name` that no file has, durably as ReplaceFileDurably
// does, never replacing a file (a file that takes a name meanwhile keeps it). The name taken, or
// empty with the reason; the staged file then keeps its name.
QString PlaceFileDurably(const QString& staged, const NewFileName& name, QString* errorText = nullptr,
                         FileSystemCalls& calls = SystemFileCalls());

// A file being written under a name of its own beside the file it becomes ("<target>.<id>.part"),
// held by its writer (an advisory lock of the open file) until the object goes, so that the part of a
// writer that was killed can be told from one still being written.
class PartFile {
public:
    // Creates the empty part file of `target`, readable by its owner only; null with the reason.
    static std::unique_ptr<PartFile> create(const QString& target, QString* errorText = nullptr);
    // Lets go of the hold; the file stays.
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;
    const QString& path() const { return m_path; }

private:
    PartFile(int handle, QString path);

    int m_handle;
    QString m_path;
};

// Whether the open file `handle` is still the one `path` names (not removed or replaced meanwhile).
bool StillNamed(int handle, const QString& path);

// Removes the file `path` unless a living process holds it (an advisory lock of the open file, as a
// PartFile's writer and a QLockFile's owner keep; for a file this user may not open, a lock the
// kernel lists), with the files whose names add one of `sideSuffixes` to its name. Only a regular
// file is removed: a pipe, a link or a folder of that name is left alone. True when the
// name is free afterwards; otherwise `errorText` says why when no process holds it.
bool RemoveUnheldFile(const QString& path, const QStringList& sideSuffixes = {}, QString* errorText = nullptr);

// Removes the part files of `target` that no living writer holds: those PartFile makes for it
// ("<target>.<id>.part") and the one written before parts were held ("<target>.part"), each with
// the files whose names add one of `sideSuffixes` to its name. Only regular files are taken, opened
// without waiting and without following a link; every other file of the folder stays untouched.
void RemoveAbandonedParts(const QString& target, const QStringList& sideSuffixes);

// Writes a small file whole: the name holds the old contents or all of the new ones, never part.
bool WriteFileDurably(const QString& path, const QByteArray& contents, QString* errorText = nullptr,
                      FileSystemCalls& calls = SystemFileCalls());

// Removes a file and writes the removal to the disk; true also when there was none.
bool RemoveFileDurably(const QString& path, QString* errorText = nullptr, FileSystemCalls& calls = SystemFileCalls());

} // namespace lumora
