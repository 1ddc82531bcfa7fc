#pragma once

#include <QString>

#include <functional>

#include "platform/db/Connection.h"

namespace lumora {
class IniFile;
}

namespace lumora::db {

// How the program reaches its databases: ConfigServer.ini [SysSet] servername chooses the embedded
// SQLite store (empty, "." or "(local)") in the data folder, or a PostgreSQL host ("host[:port]").
struct DataModuleSettings {
    QString serverName;
    QString user = QStringLiteral("adm");
    QString password = QStringLiteral("admpsw");
    QString dataFolder;
    // The catalogue database's name (tests give each case its own on a shared server).
    QString catalogueName = QStringLiteral("MSDB");

    // Reads [SysSet] servername, adm and admpsw (a stored password passes through `unscramble`);
    // empty login keys keep the defaults.
    static DataModuleSettings fromIni(const IniFile& ini, const QString& dataFolder,
                                      const std::function<QString(const QString&)>& unscramble = {});

    Backend backend() const;
    // Parameters of a database by its name (an account set's DBName, or the catalogue).
    ConnectionParams databaseParams(const QString& database, int connectTimeoutSeconds = 50) const;
};

// The data module: the one shared connection to the current account set and the connection to
// the account-set catalogue (MSDB.db in the data folder, database msdb on PostgreSQL).
class TDMFM {
public:
    static constexpr int kReconnectTimeoutSeconds = 15;
    QString catalogueDatabase() const { return m_settings.catalogueName; }

    explicit TDMFM(DataModuleSettings settings);
    TDMFM(const TDMFM&) = delete;
    TDMFM& operator=(const TDMFM&) = delete;

    // The connection to the current account set, used by every window.
    Connection PADOConnetion1;

    const DataModuleSettings& settings() const { return m_settings; }
    // Points the data module at another server (the wizard's server page); both connections are
    // closed and open again only when asked to.
    void setSettings(DataModuleSettings settings);
    Backend backend() const { return m_settings.backend(); }
    Connection& catalogue() { return m_catalogue; }

    // Opens the catalogue database, creating the empty database when the server has none yet.
    bool openCatalogue(QString* errorText = nullptr);
    // Opens PADOConnetion1 on an existing account set's database.
    bool OpenAccountConnection(const QString& dbName, QString* errorText = nullptr);
    // The one reconnection attempt after a lost connection.
    bool reconnect(QString* errorText = nullptr);
    // The folder of the SQLite databases (recorded as SqlPath of new account sets).
    QString GetSqlDataPath() const;

private:
    DataModuleSettings m_settings;
    Connection m_catalogue;
};

} // namespace lumora::db
