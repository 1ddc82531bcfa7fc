#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "platform/core/DurableFiles.h"

namespace lumora::updater {

// The files of an update, gathered in a staging folder inside the program folder (so on the same
// file system) and moved over the installation only once all of them have arrived. A move that fails
// puts back everything moved before it: the installation is either the old one or the new one. The
// staging folder goes in every case. Before the first move the files and a journal of the moves
// reach the disk: an update killed during its moves is put back by the next start
// (recoverInterrupted). The moves reach it before the commit: a power cut after it leaves the new
// installation.
class StagedInstall {
public:
    // Puts back what an update killed during its moves left (recoverInterrupted), removes what an
    // interrupted download left and makes an empty staging folder.
    explicit StagedInstall(QString programFolder, FileSystemCalls& calls = SystemFileCalls());
    // Puts the old files back unless commit() was called, then removes the staging folder.
    ~StagedInstall();
    StagedInstall(const StagedInstall&) = delete;
    StagedInstall& operator=(const StagedInstall&) = delete;

    // The staging folder's name in the program folder; no file of an update may take it.
    static QString folderName();
    // When an update was killed during its moves, puts every file kept under old/ back in its place,
    // removes the files and folders it added, and then the staging folder: the installation is the
    // old one again. A staging folder without a journal holds nothing the installation needs (a broken
    // download, or an update killed once committed) and is removed. What cannot be put back
    // raises UpdateError, and the staging folder with the kept files stays for the next attempt.
    // Called only by a run that holds the folder (UpdateRun): the journal of a living run is not
    // an interrupted update.
    static void recoverInterrupted(const QString& programFolder);

    // Called after each move with the number done and the number of moves.
    void setMoveObserver(std::function<void(int done, int total)> observer) { m_moveObserver = std::move(observer); }

    // A folder of the update, relative to the program folder, made in the staging folder at once and
    // in the program folder by install(). A parent is added before its children.
    void addFolder(const QString& relativePath);
    // Where a file of the update, relative to the program folder, is to be downloaded.
    QString addFile(const QString& relativePath);

    // Moves every file over the installation; a replaced file's permissions go to its successor. On
    // failure everything moved is put back and UpdateError names the file and the reason. The
    // files' data reaches the disk before the journal is written, the folders' new entries after
    // the last move.
    void install();
    // Puts the old files back after install().
    void rollBack();
    // Keeps the installed files; the old ones go with the staging folder. The journal goes first, so
    // that from then on a start no longer puts the old files back; UpdateError when it cannot.
    void commit();

private:
    // A file moved into the program folder and where its predecessor was kept (empty when it had none).
    struct Move {
        QString target;
        QString kept;
    };

    void writeJournal() const;
    void makeFolder(const QString& relativePath);
    void moveIn(const QString& relativePath);
    // Writes the staged files' data, or the program folder's entries the moves changed, to the disk.
    void syncStagedFiles();
    void syncMovedEntries();
    QStringList putBack();
    QString journalPath() const;

    QString m_programFolder;
    FileSystemCalls& m_calls;
    QString m_staging;
    QStringList m_folders;
    QStringList m_files;
    QList<Move> m_moves;
    QStringList m_madeFolders;
    bool m_committed = false;
    bool m_keepStaging = false;
    std::function<void(int, int)> m_moveObserver;
};

} // namespace lumora::updater
