/*
 * Decides whether the server holds a newer main program by joining three sources: AutoConfig.ini,
 * the AutoDownLoad table and the FTP listing. run() first looks up the remote folder in the
 * database, then asks the FTP server for the executable's time, and last compares that time with
 * the one in the ini file. The steps pass their results on through the members, so
 * readLocalSettings() must come before run(). Errors inside a step end as a message and a false
 * result.
 */
#include "updater/UpdateCheck.h"

#include <QDateTime>
#include <QFile>

#include "platform/db/Connection.h"
#include "platform/ini/IniFile.h"
#include "updater/AutoConfig.h"
#include "updater/FtpClient.h"
#include "updater/UpdateError.h"

namespace lumora::updater {

namespace {

const QString kMain = QStringLiteral("Main");

// The edition number is a number; anything else is refused before it reaches the database.
QVariant editionNumber(const QString& text)
{
    bool ok = false;
    // Whole numbers are tried first so that they stay integers: "12" gives the integer 12, "1.5"
    // fails here and becomes a double below, and an empty text fails both and throws.
    const qlonglong whole = text.trimmed().toLongLong(&ok);
    if (ok)
        return whole;
    const double fraction = text.trimmed().toDouble(&ok);
    if (ok)
        return fraction;
    throw UpdateError(QStringLiteral("AutoConfig.ini [Main] Version is not a number: '%1'").arg(text));
}

} // namespace

// pconfigFileName is computed from the member localPath, as the parameter is already moved from;
// localPath must stay declared before it.
UpdateCheck::UpdateCheck(QString programFolder, Prompter& prompter)
    : m_prompter(prompter)
    , localPath(std::move(programFolder))
    , pconfigFileName(autoConfigPath(localPath))
{
}

QString UpdateCheck::timeText(const QDateTime& utc)
{
    // Zero-padded fields from year down to second make text order equal time order, which run()
    // relies on.
    return utc.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void UpdateCheck::readLocalSettings()
{
    strClientNo = ReadIniValue(pconfigFileName, kMain, QStringLiteral("ClientNo"));
    strCurrModifyTime = ReadIniValue(pconfigFileName, kMain, QStringLiteral("Currtime"));
    strCurrVersion = ReadIniValue(pconfigFileName, kMain, QStringLiteral("CurrVersion"));
    strSoftNo = ReadIniValue(pconfigFileName, kMain, QStringLiteral("Version"));
    strExEName = ReadIniValue(pconfigFileName, kMain, QStringLiteral("exename"));
    clearRemote();
}

void UpdateCheck::clearRemote()
{
    strRemotPath.clear();
    strFileName.clear();
    strServerTime.clear();
}

UpdateCheck::Result UpdateCheck::run()
{
    // The order matters: CheckServerExeTime() uses the folder that QueryUpdateEntry() stores, and
    // is skipped when that fails.
    if (!QueryUpdateEntry() || !CheckServerExeTime())
        return Result::Failed;
    // Compared as text: "2024-03-10 08:00:00" is greater than "2024-03-09 21:30:00", so it is
    // newer. Equal times count as not newer, and an empty Currtime makes any server time newer.
    if (QString::compare(strServerTime, strCurrModifyTime, Qt::CaseSensitive) <= 0) {
        m_prompter.showMessage(QStringLiteral("未发现最新版本！"));
        return Result::NoNewerVersion;
    }
    m_prompter.showMessage(QStringLiteral("发现最新版本，可升级！"));
    return Result::NewerVersion;
}

bool UpdateCheck::QueryUpdateEntry()
{
    try {
        const ServerSettings server = readServerSettings(pconfigFileName, localPath);
        // Opening a missing SQLite file normally creates an empty one, so the absence is reported
        // here first.
        if (server.database.backend == db::Backend::Sqlite && !QFile::exists(server.database.databaseName))
            throw UpdateError(QStringLiteral("update database not found: '%1'").arg(server.database.databaseName));
        const QVariant edition = editionNumber(strSoftNo);
        db::Connection connection(server.database);
        QString error;
        if (!connection.open(&error))
            throw UpdateError(error);
        // The customer's own row sorts before the general row of the edition.
        QSqlQuery query = connection.exec(
            QStringLiteral("SELECT FilePath, FileName, VersionNo FROM AutoDownLoad "
                           "WHERE COALESCE(ClientNo, '') IN (?, '') AND Version = ? "
                           "ORDER BY CASE WHEN COALESCE(ClientNo, '') = '' THEN 1 ELSE 0 END, ID LIMIT 1"),
            {strClientNo, edition});
        // Finding no row is no failure here: the empty values are written to the ini file too, and
        // CheckServerExeTime() then reports the missing folder.
        if (query.next()) {
            strRemotPath = query.value(0).toString();
            strFileName = query.value(1).toString();
            strVersionNo = query.value(2).toString();
        } else {
            strRemotPath.clear();
            strFileName.clear();
            strVersionNo.clear();
        }
        IniFile ini(pconfigFileName);
        if (!ini.writeString(QStringLiteral("update"), QStringLiteral("path"), strRemotPath)
            || !ini.writeString(QStringLiteral("update"), QStringLiteral("filename"), strFileName))
            throw UpdateError(QStringLiteral("cannot write %1").arg(pconfigFileName));
        return true;
    } catch (const UpdateError& e) {
        m_prompter.showMessage(QStringLiteral("检查失败，请重新检查，原因：") + e.text());
    } catch (const db::DbException& e) {
        m_prompter.showMessage(QStringLiteral("检查失败，请重新检查，原因：") + e.errorText());
    }
    return false;
}

bool UpdateCheck::CheckServerExeTime()
{
    try {
        FtpClient ftp(readServerSettings(pconfigFileName, localPath).ftp);
        try {
            // No row for the edition leaves no folder to change to.
            if (strRemotPath.isEmpty() || strFileName.isEmpty())
                throw UpdateError(QStringLiteral("AutoDownLoad holds no folder for this edition"));
            ftp.changeTo(strRemotPath);
        } catch (const UpdateError& e) {
            m_prompter.showMessage(QStringLiteral("连接服务器失败，请重新检查") + QLatin1Char('\n') + e.text());
            return false;
        }
        // strFileName names a sub-folder of the remote folder, not a file; the executable is
        // looked for inside it.
        const QString folder = FtpClient::join(strRemotPath, strFileName);
        QStringList unreadLines;
        for (const FtpEntry& entry : ftp.list(folder, &unreadLines)) {
            // Case is ignored, so "Shop.EXE" matches "shop.exe"; the time is then asked for under
            // the server's own spelling, which a case-sensitive server needs.
            if (!entry.isDirectory && entry.name.toLower() == strExEName.toLower()) {
                strServerTime = timeText(ftp.modificationTime(FtpClient::join(folder, entry.name)));
                return true;
            }
        }
        // The program may stand in a line that could not be read.
        const QString unread = unreadLines.isEmpty()
            ? QString()
            : QStringLiteral("\n%1: listing lines that name no file:\n%2").arg(folder, unreadLines.join(QLatin1Char('\n')));
        m_prompter.showMessage(QStringLiteral("服务器无对应exe文件，请重新检查") + unread);
    } catch (const UpdateError& e) {
        // A sub-folder that cannot be listed, or a connection lost on the way, is a failed check too.
        m_prompter.showMessage(QStringLiteral("连接服务器失败，请重新检查") + QLatin1Char('\n') + e.text());
    }
    return false;
}

} // namespace lumora::updater
