/*
 * Reads the updater's settings from ini files: where the database is and how to reach the FTP
 * server. DBServer decides between a local SQLite file and a PostgreSQL server, and the remaining
 * keys are read to suit.
 */
#include "updater/AutoConfig.h"

#include <QDir>

#include "platform/ini/IniFile.h"

namespace lumora::updater {

namespace {
const QString kServer = QStringLiteral("Server");
} // namespace

QString autoConfigPath(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("AutoConfig.ini"));
}

QString ReadIniValue(const QString& file, const QString& section, const QString& key)
{
    return IniFile(file).readString(section, key);
}

ServerSettings readServerSettings(const QString& configFile, const QString& programFolder)
{
    const IniFile ini(configFile);
    ServerSettings settings;

    const QString dbServer = ini.readString(kServer, QStringLiteral("DBServer"));
    const QString dbName = ini.readString(kServer, QStringLiteral("DBName"));
    if (db::isEmbeddedServerName(dbServer)) {
        // A relative DBName is taken from the program folder and an absolute one stays as it is.
        // An empty name is passed on empty, since resolving it would yield the folder itself.
        settings.database = db::ConnectionParams::sqliteFile(dbName.isEmpty() ? QString() : QDir(programFolder).absoluteFilePath(dbName));
    } else {
        QString host;
        int port = 0;
        db::splitHostPort(dbServer, &host, &port);
        settings.database = db::ConnectionParams::postgres(host, port, dbName, ini.readString(kServer, QStringLiteral("DBUser")),
                                                           ini.readString(kServer, QStringLiteral("DBPassword")));
    }
    settings.database.connectTimeoutSeconds = 15;

    const QString ftpServer = ini.readString(kServer, QStringLiteral("FtpServer")).trimmed();
    const qsizetype colon = ftpServer.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const int port = colon > 0 ? ftpServer.mid(colon + 1).toInt(&ok) : 0;
    // "files:2121" splits into host "files" and port 2121. With no colon, or with a port that is
    // not a number from 1 to 65535, the whole text becomes the host and the port keeps its
    // default.
    if (ok && port > 0 && port < 65536) {
        settings.ftp.host = ftpServer.left(colon);
        settings.ftp.port = port;
    } else {
        settings.ftp.host = ftpServer;
    }
    settings.ftp.user = ini.readString(kServer, QStringLiteral("FtpUser"));
    settings.ftp.password = ini.readString(kServer, QStringLiteral("FtpPassword"));
    return settings;
}

} // namespace lumora::updater
