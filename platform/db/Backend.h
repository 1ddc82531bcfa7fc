#pragma once

#include <QString>

namespace lumora::db {

enum class Backend { Sqlite, Postgres };

QString backendName(Backend backend);

// What a connection is opened with. For SQLite the database is a file path; for PostgreSQL a
// database on a server.
struct ConnectionParams {
    Backend backend = Backend::Sqlite;
    QString databaseName;
    QString host;
    int port = 5432;
    QString user;
    QString password;
    int connectTimeoutSeconds = 50;
    // SQLite only: open the file read-only and leave its journal mode alone (backups, template sets
    // in a read-only folder).
    bool readOnly = false;

    static ConnectionParams sqliteFile(const QString& path);
    static ConnectionParams postgres(const QString& host, int port, const QString& database, const QString& user,
                                     const QString& password);

    // The same server (or, on SQLite, the same folder) with another database.
    ConnectionParams withDatabase(const QString& database) const;
};

// ConfigServer.ini's server name: empty, "." or "(local)" is the embedded store, anything else a
// PostgreSQL host written as "host" or "host:port".
bool isEmbeddedServerName(const QString& serverName);
void splitHostPort(const QString& serverName, QString* host, int* port);

} // namespace lumora::db
