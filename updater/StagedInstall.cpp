#include "updater/StagedInstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/DurableFiles.h"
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

QString journalIn(const QString& staging)
{
    return staging + QStringLiteral("/journal");
}

// A path of the journal names a file inside the program folder.
QString checkedRelative(const QJsonValue& value, const QString& journal)
{
    const QString path = value.toString();
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        throw UpdateError(journal + QStringLiteral(": invalid entry '%1'").arg(path));
    return path;
}

} // namespace

void StagedInstall::recoverInterrupted(const QString& programFolder)
{
    if (programFolder.isEmpty())
        return;
    const QString staging = QDir(programFolder).filePath(folderName());
    const QFileInfo folder(staging);
    if (!folder.exists() && !folder.isSymLink())
        return;
    const QString journal = journalIn(staging);
    if (folder.isSymLink() || !folder.isDir() || !QFileInfo::exists(journal)) {
        // Without a journal nothing of the installation waits in it: a download broken off, or an
        // update killed after it was committed (its replaced files still kept under old/).
        if (!removeLeftOver(staging))
            throw UpdateError(staging + QStringLiteral(": cannot remove what an interrupted update left"));
        return;
    }
    QFile file(journal);
    QJsonParseError parseError{};
    const QJsonDocument document = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &parseError) : QJsonDocument();
    if (!document.isObject())
        throw UpdateError(journal + QStringLiteral(": the journal of an interrupted update cannot be read; the old files stay in ") + staging);
    const QJsonArray files = document.object().value(QStringLiteral("files")).toArray();
    const QJsonArray folders = document.object().value(QStringLiteral("folders")).toArray();
    QStringList left;
    for (qsizetype i = files.size() - 1; i >= 0; --i) {
        const QJsonObject move = files.at(i).toObject();
        const QString relative = checkedRelative(move.value(QStringLiteral("path")), journal);
        const QString target = QDir(programFolder).filePath(relative);
        struct stat st = {};
        if (move.value(QStringLiteral("replaces")).toBool()) {
            // Kept under old/ once its move began; without it, the old file never left its place.
            const QString kept = staging + QStringLiteral("/old/") + relative;
            if (::lstat(native(kept), &st) == 0 && ::rename(native(kept), native(target)) != 0)
                left << target + QStringLiteral(": ") + qt_error_string(errno);
        } else if (::lstat(native(target), &st) == 0 && !S_ISDIR(st.st_mode) && ::unlink(native(target)) != 0) {
            left << target + QStringLiteral(": ") + qt_error_string(errno);
        }
    }
    for (qsizetype i = folders.size() - 1; i >= 0; --i) {
        const QString target = QDir(programFolder).filePath(checkedRelative(folders.at(i), journal));
        // A folder that holds files of somebody else stays.
        if (::rmdir(native(target)) != 0 && errno != ENOENT && errno != ENOTEMPTY && errno != EEXIST)
            left << target + QStringLiteral(": ") + qt_error_string(errno);
    }
    if (!left.isEmpty())
        throw UpdateError(QStringLiteral("an interrupted update could not be put back (the old files stay in %1):\n").arg(staging)
                          + left.join(QLatin1Char('\n')));
    QString why;
    if (!RemoveFileDurably(journal, &why))
        throw UpdateError(why);
    QDir(staging).removeRecursively();
}

StagedInstall::StagedInstall(QString programFolder, FileSystemCalls& calls)
    : m_programFolder(std::move(programFolder))
    , m_calls(calls)
    , m_staging(QDir(m_programFolder).filePath(folderName()))
{
    // The old files of an update killed during its moves are put back before anything is cleared.
    recoverInterrupted(m_programFolder);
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
    // Without its journal the staging folder holds nothing the installation needs.
    if (!m_keepStaging && RemoveFileDurably(journalPath()))
        QDir(m_staging).removeRecursively();
}

QString StagedInstall::journalPath() const
{
    return journalIn(m_staging);
}

void StagedInstall::commit()
{
    QString why;
    if (!RemoveFileDurably(journalPath(), &why, m_calls))
        throw UpdateError(why);
    m_committed = true;
}

void StagedInstall::writeJournal() const
{
    QJsonArray folders;
    for (const QString& folder : m_folders) {
        if (!QFileInfo(QDir(m_programFolder).filePath(folder)).isDir())
            folders << folder;
    }
    QJsonArray files;
    for (const QString& file : m_files) {
        struct stat st = {};
        const bool replaces = ::lstat(native(QDir(m_programFolder).filePath(file)), &st) == 0;
        files << QJsonObject{{QStringLiteral("path"), file}, {QStringLiteral("replaces"), replaces}};
    }
    QString why;
    if (!WriteFileDurably(journalPath(),
                          QJsonDocument(QJsonObject{{QStringLiteral("folders"), folders}, {QStringLiteral("files"), files}}).toJson(), &why,
                          m_calls))
        throw UpdateError(QStringLiteral("cannot write the journal of the update: ") + why);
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
    syncStagedFiles();
    writeJournal();
    try {
        for (const QString& folder : m_folders)
            makeFolder(folder);
        for (qsizetype i = 0; i < m_files.size(); ++i) {
            moveIn(m_files[i]);
            if (m_moveObserver)
                m_moveObserver(int(i + 1), int(m_files.size()));
        }
        syncMovedEntries();
    } catch (const UpdateError& e) {
        const QStringList left = putBack();
        if (left.isEmpty())
            throw;
        throw UpdateError(e.text() + QStringLiteral("\nnot put back (the old files stay in %1):\n").arg(m_staging)
                          + left.join(QLatin1Char('\n')));
    }
}

void StagedInstall::syncStagedFiles()
{
    // A name moved in before its data is on the disk may show an empty or partial file after a
    // power cut, with the old one gone.
    for (const QString& file : m_files) {
        QString why;
        if (!m_calls.fsyncFile(m_staging + QStringLiteral("/new/") + file, &why))
            throw UpdateError(why);
    }
}

void StagedInstall::syncMovedEntries()
{
    // Every folder that gained or changed an entry: those of the files moved in, and those holding a
    // folder the update made.
    QStringList folders;
    for (const Move& move : std::as_const(m_moves))
        folders << QFileInfo(move.target).absolutePath();
    for (const QString& made : std::as_const(m_madeFolders))
        folders << QFileInfo(made).absolutePath();
    folders.removeDuplicates();
    for (const QString& folder : std::as_const(folders)) {
        QString why;
        if (!m_calls.fsyncDir(folder, &why))
            throw UpdateError(why);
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
    // Like a new file: as far as the umask allows, never writable by group or others.
    if (::mkdir(native(target), 0755) != 0)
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
        QString why;
        if (!m_calls.rename(staged, target, true, &why))
            throw UpdateError(why);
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
        // A file system without hard links gets a copy, under its name only once it is whole: the
        // next start puts back whatever stands under old/.
        const int error = errno;
        const QString part = kept + QStringLiteral(".part");
        QFile::remove(part);
        if (!QFile::copy(target, part) || ::rename(native(part), native(kept)) != 0)
            throw UpdateError(target + QStringLiteral(": cannot keep the old file: ") + qt_error_string(error));
    }
    if (S_ISREG(old.st_mode) && ::chmod(native(staged), old.st_mode & 0777) != 0)
        throw systemError(staged, errno);
    QString why;
    if (!m_calls.rename(staged, target, true, &why))
        throw UpdateError(why);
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
