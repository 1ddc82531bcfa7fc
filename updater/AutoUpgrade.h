#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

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
    };
    AutoUpgrade(QString programFolder, Prompter& prompter, ProgressLog& log);

    // The timer step of the download window: running programs, then RunUpgrade.
    Outcome step();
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
    // Downloads the remote folder into the staging area as localFolder (relative to the program folder).
    void DownloadRemoteDir(FtpClient& ftp, const QString& remoteFolder, const QString& localFolder, StagedInstall& staging, int depth);

    QString m_programFolder;
    QString m_configFile;
    Prompter& m_prompter;
    ProgressLog& m_log;
    int m_processWaitMs = 5000;
    QString m_exeName;
    QDateTime m_installedExeTime;
    std::function<void(int, int)> m_moveObserver;
};

} // namespace lumora::updater
