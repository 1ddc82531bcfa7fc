#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace lumora::updater {

// The files of an update, gathered in a staging folder inside the program folder (so on the same
// file system) and moved over the installation only once all of them have arrived. A move that fails
// puts back everything moved before it: the installation is either the old one or the new one. The
// staging folder goes in every case.
class StagedInstall {
public:
    // Removes what an interrupted update left behind and makes an empty staging folder.
    explicit StagedInstall(QString programFolder);
    // Puts the old files back unless commit() was called, then removes the staging folder.
    ~StagedInstall();
    StagedInstall(const StagedInstall&) = delete;
    StagedInstall& operator=(const StagedInstall&) = delete;

    // The staging folder's name in the program folder; no file of an update may take it.
    static QString folderName();

    // A folder of the update, relative to the program folder, made in the staging folder at once and
    // in the program folder by install(). A parent is added before its children.
    void addFolder(const QString& relativePath);
    // Where a file of the update, relative to the program folder, is to be downloaded.
    QString addFile(const QString& relativePath);

    // Moves every file over the installation; a replaced file's permissions go to its successor. On
    // failure everything moved is put back and UpdateError names the file and the reason.
    void install();
    // Puts the old files back after install().
    void rollBack();
    // Keeps the installed files; the old ones go with the staging folder.
    void commit() { m_committed = true; }

private:
    // A file moved into the program folder and where its predecessor was kept (empty when it had none).
    struct Move {
        QString target;
        QString kept;
    };

    void makeFolder(const QString& relativePath);
    void moveIn(const QString& relativePath);
    QStringList putBack();

    QString m_programFolder;
    QString m_staging;
    QStringList m_folders;
    QStringList m_files;
    QList<Move> m_moves;
    QStringList m_madeFolders;
    bool m_committed = false;
    bool m_keepStaging = false;
};

} // namespace lumora::updater
