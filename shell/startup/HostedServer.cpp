/*
 * Turns a server name into the address, login and database to connect to. ResolveHostedServer
 * matches the name against the two configured domains, fetches the chosen domain's XML document,
 * uses its elements to log in to a directory database and looks the name up there. The address
 * starts as the name itself and the other outputs change only once a row is found, so each earlier
 * failure ends in the same fallback.
 */
#include "shell/startup/HostedServer.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>

#include "platform/db/Backend.h"
#include "platform/db/Connection.h"

namespace lumora::shell {

namespace {

QByteArray readDirectory(const QString& location)
{
    const QUrl url(location);
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) {
        QNetworkAccessManager manager;
        QNetworkReply* reply = manager.get(QNetworkRequest(url));
        // The local loop turns the asynchronous request into a wait of about 15000 ms at most;
        // other events are still delivered during it.
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        loop.exec();
        // After a timeout error() can still be NoError, so isFinished() is needed to tell a
        // complete body from a partial one.
        const QByteArray body = reply->isFinished() && reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
        reply->deleteLater();
        return body;
    }
    QFile file(url.isLocalFile() ? url.toLocalFile() : location);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The texts of the document element's children, by element name; false when it is no XML.
bool readElements(const QByteArray& xml, QHash<QString, QString>* values)
{
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement())
        return false;
    // Names are lower-cased for the later lookups by "ip2" or "dbname"; a repeated element
    // overwrites the earlier text.
    while (reader.readNextStartElement())
        values->insert(reader.name().toString().toLower(), reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed());
    return !reader.hasError();
}

} // namespace

void ResolveHostedServer(const StartupConfig& config, const QString& name, QString& database, QString& user,
                         QString& password, QString& address, QString& hostedDbName)
{
    hostedDbName.clear();
    address = name;
    auto configured = [](const HostedDomain& d) { return !d.prefix.isEmpty() && !d.directoryUrl.isEmpty(); };
    const HostedDomain& first = config.firstHosting;
    const HostedDomain& second = config.secondHosting;
    const bool startsFirst = configured(first) && name.startsWith(first.prefix);
    const bool startsSecond = configured(second) && name.startsWith(second.prefix);
    if (!startsFirst && !startsSecond)
        return;
    const HostedDomain* domain = nullptr;
    bool atEnd = false;
    if (configured(first) && name.endsWith(first.prefix)) {
        domain = &first;
        atEnd = true;
    } else if (startsFirst) {
        domain = &first;
    } else if (configured(second) && name.endsWith(second.prefix)) {
        domain = &second;
        atEnd = true;
    } else {
        domain = &second;
    }

    QHash<QString, QString> elements;
    if (!readElements(readDirectory(domain->directoryUrl), &elements))
        return;
    const QString directoryAddress = elements.value(QLatin1String(atEnd ? "ip2" : "ip"));
    const QString directoryDb = elements.value(QStringLiteral("dbname"));
    const QString directoryUser = elements.value(QStringLiteral("sa"));
    const QString directoryPassword = elements.value(QStringLiteral("password"));
    // A prefix at the end is cut off for the lookup: 10 characters with a 4-character prefix leave
    // the first 6. Otherwise the whole name is looked up, prefix included.
    const QString dnsName = atEnd ? name.left(name.size() - domain->prefix.size()) : name;

    QString host;
    int port = 0;
    db::splitHostPort(directoryAddress, &host, &port);
    db::Connection directory(db::ConnectionParams::postgres(host, port, directoryDb.toLower(), directoryUser, directoryPassword));
    if (!directory.open())
        return;
    try {
        QSqlQuery row = directory.exec(QStringLiteral("SELECT IP, DBName, DBPSW FROM JBUser WHERE DnsName=?"), {dnsName});
        if (!row.next())
            return;
        const QString ip = row.value(0).toString().trimmed();
        const QString dbName = row.value(1).toString().trimmed();
        const QString storedPassword = row.value(2).toString();
        // A row with a DBName is a hosted account set and replaces the whole login; a row with
        // only an IP just redirects the address, and a row with neither leaves the name.
        if (!dbName.isEmpty()) {
            address = directoryAddress;
            hostedDbName = dbName;
            database = dbName;
            user = directoryUser;
            // On the right-hand side password still holds the caller's input, so it must not be
            // overwritten before this comparison.
            password = storedPassword == password ? directoryPassword : config.hostedDummyPassword;
        } else if (!ip.isEmpty()) {
            address = ip;
        }
    } catch (const db::DbException&) {
        // An unreadable directory leaves the ordinary connection attempt to succeed or fail.
    }
}

} // namespace lumora::shell
