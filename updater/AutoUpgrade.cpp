#include "updater/AutoUpgrade.h"

#include <QFile>
#include <QFileInfo>

#include "platform/ini/IniFile.h"
#include "updater/AutoConfig.h"
#include "updater/FtpClient.h"
#include "updater/RunningPrograms.h"
#include "updater/StagedInstall.h"
#include "updater/UpdateCheck.h"
#include "updater/UpdateError.h"
#include "updater/UpdateRun.h"

namespace lumora::updater {

namespace {

// Deeper than any program folder: a tree that goes on (a link to its own parent) is an error.
constexpr int kMaxDepth = 32;

// Local settings and report templates stay as the user has them.
bool isKeptLocally(const QString& name)
{
    const QString lower = name.toLower();
    return lower.endsWith(QLatin1String(".ini")) || lower.endsWith(QLatin1String(".frf"));
}

// A listed name becomes a local path: it must name one entry inside the folder, and neither the
// staging folder nor the lock of the run.
void requireSafeName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)) || name == StagedInstall::folderName() || name == UpdateRun::lockName())
        throw UpdateError(QStringLiteral("invalid name on the server: '%1'").arg(name));
}

QString programList(const QList<RunningProgram>& programs)
{
    QStringList lines;
    for (const RunningProgram& p : programs)
        lines << p.executable;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

AutoUpgrade::AutoUpgrade(QString programFolder, Prompter& prompter, ProgressLog& log)
    : m_programFolder(std::move(programFolder))
    , m_configFile(autoConfigPath(m_programFolder))
    , m_prompter(prompter)
    , m_log(log)
{
}

AutoUpgrade::Outcome AutoUpgrade::step()
{
    if (const std::optional<Outcome> stopped = EndRunningPrograms())
        return *stopped;
    return RunUpgrade();
}

std::optional<AutoUpgrade::Outcome> AutoUpgrade::EndRunningPrograms()
{
    const QList<RunningProgram> lsExe = CollectRunningExes(m_programFolder);
    if (!lsExe.isEmpty()) {
        // The window shows why nothing more happens.
        if (!m_prompter.askYesNo(QStringLiteral("提示"), QStringLiteral("有相关软件未退出，需要先退出才能升级，是否强制退出"))) {
            m_log.clear();
            m_log.add(QStringLiteral("有相关软件未退出，升级已取消。"));
            return Outcome::Declined;
        }
        const QList<RunningProgram> left = KillListedProcesses(m_programFolder, lsExe, m_processWaitMs);
        if (!left.isEmpty()) {
            m_log.clear();
            m_log.add(QStringLiteral("有相关软件未能退出，升级已取消。"));
            m_prompter.showMessage(QStringLiteral("升级失败，请重试，原因：") + QStringLiteral("programs still running:\n")
                                   + programList(left));
            return Outcome::ProgramsStillRunning;
        }
    }
    return std::nullopt;
}

AutoUpgrade::Outcome AutoUpgrade::RunUpgrade()
{
    m_cancelled = false;
    m_log.clear();
    // An update killed during its moves is put back first: its settings are read as they were.
    try {
        StagedInstall::recoverInterrupted(m_programFolder);
    } catch (const UpdateError& e) {
        m_log.add(QStringLiteral("升级失败！"));
        m_prompter.showMessage(QStringLiteral("升级失败，请重试，原因：") + e.text());
        return Outcome::InstallFailed;
    }
    const QString path = ReadIniValue(m_configFile, QStringLiteral("update"), QStringLiteral("path"));
    const QString filename = ReadIniValue(m_configFile, QStringLiteral("update"), QStringLiteral("filename"));
    m_exeName = ReadIniValue(m_configFile, QStringLiteral("Main"), QStringLiteral("exename"));
    m_installedExeTime = QDateTime();
    if (path.isEmpty() || m_programFolder.isEmpty() || filename.isEmpty()) {
        m_log.add(QStringLiteral("无效的路径信息！"));
        m_prompter.showMessage(QStringLiteral("无效的路径信息！"));
        return Outcome::InvalidPath;
    }

    FtpClient ftp(readServerSettings(m_configFile, m_programFolder).ftp);
    try {
        m_log.add(QStringLiteral("开始与服务器建立连接，请稍侯..............."));
        ftp.changeTo(path);
        m_log.add(QStringLiteral("与服务器连接成功。"));
    } catch (const UpdateError& e) {
        m_log.add(QStringLiteral("连接失败！"));
        m_prompter.showMessage(QStringLiteral("连接服务器失败") + QLatin1Char('\n') + e.text());
        return Outcome::ConnectFailed;
    }

    try {
        m_log.add(QStringLiteral("开始从服务器下载更新文件，请稍侯........."));
        requireSafeName(filename);
        InstallRemoteTree(ftp, FtpClient::join(path, filename));
        m_log.add(QStringLiteral("升级完毕！"));
        m_prompter.showMessage(QStringLiteral("升级完毕，请重新登录软件完成帐套升级!"));
        return Outcome::Installed;
    } catch (const UpdateError& e) {
        if (m_cancelled) {
            m_log.add(QStringLiteral("升级已取消。"));
            return Outcome::Cancelled;
        }
        m_log.add(QStringLiteral("升级失败！"));
        m_prompter.showMessage(QStringLiteral("升级失败，请重试，原因：") + e.text());
        return Outcome::InstallFailed;
    }
}

void AutoUpgrade::stopWhenCancelled() const
{
    if (m_cancelled)
        throw UpdateError(QStringLiteral("cancelled"));
}

void AutoUpgrade::InstallRemoteTree(FtpClient& ftp, const QString& remoteFolder)
{
    // The whole tree arrives beside the installation first; only then are the old files replaced,
    // so a failure on the way leaves the installation as it was.
    StagedInstall staging(m_programFolder);
    staging.setMoveObserver(m_moveObserver);
    QList<RemoteFile> files;
    ListRemoteDir(ftp, remoteFolder, QString(), staging, 0, files);
    DownloadFiles(ftp, files);
    // The installed version is recorded, so the next check does not offer it again: in a copy of the
    // settings that is moved in last, with the files, so that the settings never name a version the
    // files are not.
    if (m_installedExeTime.isValid()) {
        const QString settings = staging.addFile(QFileInfo(m_configFile).fileName());
        if (!QFile::copy(m_configFile, settings)
            || !IniFile(settings).writeString(QStringLiteral("Main"), QStringLiteral("Currtime"), UpdateCheck::timeText(m_installedExeTime)))
            throw UpdateError(QStringLiteral("cannot write %1").arg(m_configFile));
    }
    stopWhenCancelled();
    staging.install();
    staging.commit();
}

void AutoUpgrade::ListRemoteDir(FtpClient& ftp, const QString& remoteFolder, const QString& localFolder, StagedInstall& staging,
                                int depth, QList<RemoteFile>& files)
{
    stopWhenCancelled();
    if (depth > kMaxDepth)
        throw UpdateError(QStringLiteral("folders nested too deep on the server: %1").arg(remoteFolder));
    QStringList unreadLines;
    const QList<FtpEntry> entries = ftp.list(remoteFolder, &unreadLines);
    // A line that names no entry may stand for a file the update needs: installing without it would
    // mix versions.
    if (!unreadLines.isEmpty()) {
        for (const QString& line : unreadLines)
            m_log.add(QStringLiteral("无法识别的目录行:") + line);
        throw UpdateError(QStringLiteral("%1: listing lines that name no file:\n%2").arg(remoteFolder, unreadLines.join(QLatin1Char('\n'))));
    }
    for (const FtpEntry& entry : entries) {
        requireSafeName(entry.name);
        const QString remote = FtpClient::join(remoteFolder, entry.name);
        const QString local = localFolder.isEmpty() ? entry.name : localFolder + QLatin1Char('/') + entry.name;
        if (entry.isDirectory) {
            staging.addFolder(local);
            ListRemoteDir(ftp, remote, local, staging, depth + 1, files);
            continue;
        }
        if (isKeptLocally(entry.name))
            continue;
        files << RemoteFile{remote, entry.name, staging.addFile(local), entry.unixMode, entry.size,
                            depth == 0 && entry.name.compare(m_exeName, Qt::CaseInsensitive) == 0};
    }
}

void AutoUpgrade::DownloadFiles(FtpClient& ftp, const QList<RemoteFile>& files)
{
    qint64 listed = 0;
    for (const RemoteFile& file : files)
        listed += qMax<qint64>(file.size, 0);
    qint64 arrivedBefore = 0;
    for (const RemoteFile& file : files) {
        stopWhenCancelled();
        m_log.add(QStringLiteral("正在下载:") + file.name + QStringLiteral("..........."));
        m_log.progress(file.name, arrivedBefore, listed);
        ftp.download(file.remote, file.staged, file.mode, file.isMainProgram ? &m_installedExeTime : nullptr, [&](qint64 received) {
            m_log.progress(file.name, arrivedBefore + qMin(received, qMax<qint64>(file.size, 0)), listed);
            return !m_cancelled;
        });
        const qint64 arrived = QFileInfo(file.staged).size();
        if (file.size >= 0 && arrived != file.size)
            throw UpdateError(QStringLiteral("%1: %2 of the %3 bytes listed arrived").arg(file.remote).arg(arrived).arg(file.size));
        arrivedBefore += qMax<qint64>(file.size, 0);
        m_log.progress(file.name, arrivedBefore, listed);
        m_log.add(QStringLiteral("文件:") + file.name + QStringLiteral("完毕!"));
    }
}

} // namespace lumora::updater
