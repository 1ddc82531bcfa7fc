/*
 * Turns the [SysSet] settings into connection parameters and opens two connections with them, one
 * to the catalogue and one to the current account set. The server name decides the backend anew at
 * each call, and databaseParams builds a file path or a host login accordingly. TDMFM keeps one
 * copy of the settings, from which both open methods derive their parameters, so changed settings
 * count from the next opening.
 */
#include "platform/db/DataModule.h"

#include <QDir>
#include <QFileInfo>

#include "platform/core/PrivateFiles.h"
#include "platform/db/DbAdmin.h"
#include "platform/ini/IniFile.h"

namespace lumora::db {

DataModuleSettings DataModuleSettings::fromIni(const IniFile& ini, const QString& dataFolder,
                                               const std::function<QString(const QString&)>& unscramble)
{
    DataModuleSettings s;
    s.serverName = ini.readString(QStringLiteral("SysSet"), QStringLiteral("servername")).trimmed();
    const QString user = ini.readString(QStringLiteral("SysSet"), QStringLiteral("adm")).trimmed();
    if (!user.isEmpty())
        s.user = user;
    // Unlike the server name and the login, the password is not trimmed: spaces at its ends belong
    // to it.
    const QString stored = ini.readString(QStringLiteral("SysSet"), QStringLiteral("admpsw"));
    if (!stored.isEmpty())
        s.password = unscramble ? unscramble(stored) : stored;
    s.dataFolder = dataFolder;
    return s;
}

Backend DataModuleSettings::backend() const
{
    return isEmbeddedServerName(serverName) ? Backend::Sqlite : Backend::Postgres;
}

ConnectionParams DataModuleSettings::databaseParams(const QString& database, int connectTimeoutSeconds) const
{
    ConnectionParams p;
    if (backend() == Backend::Sqlite) {
        p = ConnectionParams::sqliteFile(QDir(dataFolder).filePath(database + QStringLiteral(".db")));
    } else {
        QString host;
        int port = 0;
        splitHostPort(serverName, &host, &port);
        // The name is lowered for PostgreSQL, which folds the unquoted name in CREATE DATABASE:
        // "MSDB" is reached as "msdb", while SQLite keeps "MSDB.db".
        p = ConnectionParams::postgres(host, port, serverDatabaseName(Backend::Postgres, database), user, password);
    }
    p.connectTimeoutSeconds = connectTimeoutSeconds;
    return p;
}

// The order of declaration in the class matters: PADOConnetion1 precedes m_settings and so reads
// the parameter before it is moved from; m_catalogue follows m_settings and reads the stored copy.
TDMFM::TDMFM(DataModuleSettings settings)
    : PADOConnetion1(settings.databaseParams(settings.catalogueName))
    , m_settings(std::move(settings))
    , m_catalogue(m_settings.databaseParams(catalogueDatabase()))
{
}

void TDMFM::setSettings(DataModuleSettings settings)
{
    PADOConnetion1.close();
    m_catalogue.close();
    m_settings = std::move(settings);
}

bool TDMFM::openCatalogue(QString* errorText)
{
    if (backend() == Backend::Sqlite) {
        if (!MakePrivateFolder(m_settings.dataFolder)) {
            if (errorText)
                *errorText = QStringLiteral("cannot create %1").arg(m_settings.dataFolder);
            return false;
        }
        // Made readable by its owner only, like the account sets it lists (an empty file is an
        // empty database).
        const ConnectionParams params = m_settings.databaseParams(catalogueDatabase());
        if (!QFileInfo::exists(params.databaseName))
            CreatePrivateFile(params.databaseName);
        return m_catalogue.open(params, errorText);
    }
    // The catalogue database is made on the server's maintenance database when missing.
    Connection server(m_settings.databaseParams(QStringLiteral("postgres")));
    if (!server.open(errorText))
        return false;
    // CreateDatabase also throws when the name is taken, so the handler asks again: if the
    // database is there by now, the error is dropped and the opening goes on.
    try {
        if (!DatabaseExists(server, catalogueDatabase()))
            CreateDatabase(server, catalogueDatabase());
    } catch (const DbException& e) {
        // Another workstation may have created it at the same moment.
        if (!DatabaseExists(server, catalogueDatabase())) {
            if (errorText)
                *errorText = e.errorText();
            return false;
        }
    }
    return m_catalogue.open(m_settings.databaseParams(catalogueDatabase()), errorText);
}

bool TDMFM::OpenAccountConnection(const QString& dbName, QString* errorText)
{
    // Checked before the name becomes part of a file path: a letter, then up to 63 letters, digits
    // or underscores, so "../x" is refused.
    if (!isValidDatabaseName(dbName)) {
        if (errorText)
            *errorText = QStringLiteral("invalid database name: %1").arg(dbName);
        return false;
    }
    // Opening a SQLite file that is not there would make an empty one.
    if (backend() == Backend::Sqlite && !QFileInfo::exists(m_settings.databaseParams(dbName).databaseName)) {
        if (errorText)
            *errorText = QStringLiteral("database %1 does not exist").arg(dbName);
        return false;
    }
    // On PostgreSQL a missing database shows up here, as a failed opening.
    return PADOConnetion1.open(m_settings.databaseParams(dbName), errorText);
}

bool TDMFM::reconnect(QString* errorText)
{
    return PADOConnetion1.reconnect(kReconnectTimeoutSeconds, errorText);
}

QString TDMFM::GetSqlDataPath() const
{
    // absolutePath drops a trailing slash, so one is added: "/srv/data" and "/srv/data/" both give
    // "/srv/data/".
    return QDir(m_settings.dataFolder).absolutePath() + QLatin1Char('/');
}

} // namespace lumora::db
