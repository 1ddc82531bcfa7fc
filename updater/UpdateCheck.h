#pragma once

#include <QString>

#include "updater/Prompter.h"

namespace lumora::updater {

// The version check: which remote folder holds the newest files for this customer and edition, and
// whether the main program there is newer than the installed one. The check window shows its state.
class UpdateCheck {
public:
    enum class Result { Failed, NoNewerVersion, NewerVersion };

    UpdateCheck(QString programFolder, Prompter& prompter);

    // Reads section Main of AutoConfig.ini and forgets what an earlier check found.
    void readLocalSettings();
    // Forgets the remote folder, sub-folder and server time before a new check.
    void clearRemote();
    // One check with its messages: the entry, the server time, the comparison.
    Result run();

    // The customer's own row of the edition in AutoDownLoad, else the general row; writes path and
    // filename to section update (also when empty). False, after the message, on any failure.
    bool QueryUpdateEntry();
    // The server time of the main program's executable in the remote sub-folder, as UTC text
    // "yyyy-MM-dd hh:mm:ss". False, after the message, on any failure.
    bool CheckServerExeTime();

    const QString& configFileName() const { return pconfigFileName; }
    const QString& clientNo() const { return strClientNo; }
    const QString& currModifyTime() const { return strCurrModifyTime; }
    const QString& currVersion() const { return strCurrVersion; }
    const QString& remotPath() const { return strRemotPath; }
    const QString& remoteFileName() const { return strFileName; }
    const QString& versionNo() const { return strVersionNo; }
    const QString& serverTime() const { return strServerTime; }

    // The text form of times in AutoConfig.ini and on screen.
    static QString timeText(const QDateTime& utc);

private:
    Prompter& m_prompter;
    QString localPath;
    QString pconfigFileName;
    QString strClientNo;
    QString strCurrModifyTime;
    QString strCurrVersion;
    QString strSoftNo;
    QString strExEName;
    QString strRemotPath;
    QString strFileName;
    QString strVersionNo;
    QString strServerTime;
};

} // namespace lumora::updater
