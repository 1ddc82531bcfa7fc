#pragma once

#include <QDateTime>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

#include "updater/Prompter.h"

namespace lumora::updater {

class FtpClient;
class StagedInstall;

// The progress lines of the download window.
class ProgressLog {
public:
    virtual ~ProgressLog() = default;
    virtual void clear() = 0;
    virtual void add(const QString& line) = 0;
    // The file being fetched, and the bytes of the whole tree that have arrived of those listed.
    virtual void progress(const QString& file, qint64 arrived, qint64 listed)
    {
        Q_UNUSED(file);
        Q_UNUSED(arrived);
        Q_UNUSED(listed);
    }
};

// The installation: ends the programs running from the program folder (after asking), then copies
// the remote folder tree named in section update of AutoConfig.ini over the program folder, leaving
// settings (".ini") and report templates (".frf") alone, and records the installed version. The tree
// is downloaded whole before any old file is replaced: a failed installation changes nothing.
class AutoUpgrade {
public:
    enum class Outcome {
        Declined,            // running programs, and the user would not end them
        ProgramsStillRunning,
        InvalidPath,
        ConnectFailed,
        Installed,
        InstallFailed,
        Cancelled, // stopped on request during the download: nothing installed
    };
    AutoUpgrade(QString programFolder, Prompter& prompter, ProgressLog& log);

    // The timer step of the download window: running programs, then RunUpgrade.
    Outcome step();
    // The first part of step: ends the running programs after asking; the outcome when the step
    // stops there, nothing when RunUpgrade may follow.
    std::optional<Outcome> EndRunningPrograms();
    // Asks a RunUpgrade running on another thread to stop: a download under way breaks off, the
    // staging folder goes and the installation stays as it was (Cancelled). Once the files are being
    // moved the installation runs to its end.
    void cancel() { m_cancelled = true; }
    // Puts back an update killed during its moves (StagedInstall::recoverInterrupted), then connects
    // and downloads. Installed and InstallFailed end the update program.
    Outcome RunUpgrade();

    // How long ending the running programs may take before they are killed.
    void setProcessWaitMs(int ms) { m_processWaitMs = ms; }
    // Called after each file moved over the installation, with the number moved and the number of moves.
    void setMoveObserver(std::function<void(int done, int total)> observer) { m_moveObserver = std::move(observer); }

private:
    // Downloads the remote tree whole, then replaces the installation's files with it and records the
    // installed version; on any failure the installation stays as it was.
    void InstallRemoteTree(FtpClient& ftp, const QString& remoteFolder);
    // A file of the remote tree to download.
    struct RemoteFile {
        QString remote;
        QString name;
        QString staged;
        int mode = -1;
        qint64 size = -1;
        bool isMainProgram = false;
    };
    // Lists the remote folder into the staging area as localFolder (relative to the program folder):
    // its folders are made there, its files added to `files`.
    void ListRemoteDir(FtpClient& ftp, const QString& remoteFolder, const QString& localFolder, StagedInstall& staging, int depth,
                       QList<RemoteFile>& files);
    // Downloads the listed files, reporting the bytes of the whole tree.
    void DownloadFiles(FtpClient& ftp, const QList<RemoteFile>& files);
    void stopWhenCancelled() const;

    QString m_programFolder;
    QString m_configFile;
    Prompter& m_prompter;
    ProgressLog& m_log;
    int m_processWaitMs = 5000;
    QString m_exeName;
    QDateTime m_installedExeTime;
    std::function<void(int, int)> m_moveObserver;
    std::atomic<bool> m_cancelled = false;
};

} // namespace lumora::updater
