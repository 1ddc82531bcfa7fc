/*
 * Builds connection parameters for either engine and reads server names: isEmbeddedServerName()
 * tells the embedded store from a host, and splitHostPort() yields the host and port that
 * postgres() takes.
 */
#include "platform/db/Backend.h"

#include <QDir>
#include <QFileInfo>

namespace lumora::db {

QString backendName(Backend backend)
{
    return backend == Backend::Sqlite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

ConnectionParams ConnectionParams::sqliteFile(const QString& path)
{
    ConnectionParams p;
    p.backend = Backend::Sqlite;
    p.databaseName = path;
    return p;
}

ConnectionParams ConnectionParams::postgres(const QString& host, int port, const QString& database,
                                            const QString& user, const QString& password)
{
    ConnectionParams p;
    p.backend = Backend::Postgres;
    p.host = host;
    p.port = port;
    p.databaseName = database;
    p.user = user;
    p.password = password;
    return p;
}

// Keeps the other settings, the read-only flag and timeout included. On SQLite "copy" beside
// "/data/main.db" becomes "/data/copy.db"; a name that already ends in ".db" gets no second
// ending.
ConnectionParams ConnectionParams::withDatabase(const QString& database) const
{
    ConnectionParams p = *this;
    if (backend == Backend::Sqlite) {
        const QString folder = QFileInfo(databaseName).absolutePath();
        p.databaseName = QDir(folder).filePath(database.endsWith(QLatin1String(".db")) ? database
                                                                                        : database + QLatin1String(".db"));
    } else {
        p.databaseName = database;
    }
    return p;
}

bool isEmbeddedServerName(const QString& serverName)
{
    const QString name = serverName.trimmed();
    return name.isEmpty() || name == QLatin1String(".") || name.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0;
}

// "dbhost:5433" gives dbhost and 5433. When the part behind the last colon is not a number from 1
// to 65535, as in "dbhost:0", the whole name is the host and the port 5432. Both pointers are
// written either way, so neither may be null.
void splitHostPort(const QString& serverName, QString* host, int* port)
{
    const QString name = serverName.trimmed();
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const int parsed = colon > 0 ? name.mid(colon + 1).toInt(&ok) : 0;
    if (ok && parsed > 0 && parsed < 65536) {
        *host = name.left(colon);
        *port = parsed;
    } else {
        *host = name;
        *port = 5432;
    }
}

} // namespace lumora::db
