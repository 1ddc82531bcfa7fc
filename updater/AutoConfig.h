#pragma once

#include <QString>

#include "platform/db/Backend.h"

namespace lumora::updater {

// The update program's settings file, in the program folder.
QString autoConfigPath(const QString& programFolder);

// Opens the file, reads one key (empty when missing) and closes it again.
QString ReadIniValue(const QString& file, const QString& section, const QString& key);

struct FtpAccount {
    QString host;
    int port = 21;
    QString user;
    QString password;
};

// Section Server of AutoConfig.ini: where the vendor's update database and FTP server are, and the
// logins of both. DBServer empty, "." or "(local)" names an SQLite file DBName (relative to the
// program folder); anything else is a PostgreSQL host written "host" or "host:port". FtpServer is
// "host" or "host:port" (port 21 when none is given).
struct ServerSettings {
    db::ConnectionParams database;
    FtpAccount ftp;
};

ServerSettings readServerSettings(const QString& configFile, const QString& programFolder);

} // namespace lumora::updater
