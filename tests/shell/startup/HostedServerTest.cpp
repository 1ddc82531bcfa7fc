/*
 * Turns a typed server name into an address, a login and a hosted database, by way of an XML file
 * that says where the directory database is and a JBUser table that holds the rows. One test runs
 * without any domain configured; the other builds the table and the file, then resolves a series
 * of names against them. Both go through one helper that fills the in-out arguments with
 * recognisable values first.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "shell/startup/HostedServer.h"
#include "tests/support/ScratchDatabase.h"

using namespace lumora;
using namespace lumora::shell;

namespace {

struct Resolved {
    QString database, user, password, address, hosted;
};

Resolved resolve(const StartupConfig& config, const QString& name, const QString& typedPassword)
{
    // The seeds tell three results apart: "typed" surviving means the operator's login was kept,
    // another user means the directory supplied one, and "stale" must be gone from hosted even
    // when nothing was resolved.
    Resolved r{QString(), QStringLiteral("typed"), typedPassword, QString(), QStringLiteral("stale")};
    ResolveHostedServer(config, name, r.database, r.user, r.password, r.address, r.hosted);
    return r;
}

TEST(HostedServer, OffUntilADomainIsConfigured)
{
    const Resolved r = resolve(StartupConfig{}, QStringLiteral("lumora.shop1"), QStringLiteral("pw"));
    EXPECT_EQ(r.address, QStringLiteral("lumora.shop1"));
    EXPECT_EQ(r.hosted, QString());
    EXPECT_EQ(r.user, QStringLiteral("typed"));
    EXPECT_EQ(r.password, QStringLiteral("pw"));
}

// The directory database is a scratch database on the PostgreSQL server (hosted account sets live
// on database servers only).
class HostedServerTest : public test::BackendTest {};

TEST_P(HostedServerTest, DirectoryRowsGiveTheServerAndTheHostedDatabase)
{
    conn().execute(QStringLiteral("CREATE TABLE JBUser (DnsName VARCHAR(60), IP VARCHAR(60), DBName VARCHAR(60), DBPSW VARCHAR(60))"));
    // The first row has no IP, so its address has to come from the XML file; the second has its
    // own IP and no database, so it gives an address and no hosted set.
    conn().execute(QStringLiteral("INSERT INTO JBUser VALUES ('lumora.shop1', '', 'hosteddb', 'secret'), "
                                  "('lumora.shop2', '10.1.1.1', '', ''), ('shop3', '', 'third', 'p')"));
    QString host;
    int port = 0;
    test::postgresServer(&host, &port);
    const QString server = host + QLatin1Char(':') + QString::number(port);
    QTemporaryDir dir;
    QFile xml(dir.filePath(QStringLiteral("directory.xml")));
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    xml.write(QStringLiteral("<directory><ip>%1</ip><ip2>%1</ip2><dbname>%2</dbname><sa>adm</sa><password>admpsw</password></directory>")
                  .arg(server, scratch().name())
                  .toUtf8());
    // Closing flushes the text to disk before the resolver reads the file by its path.
    xml.close();
    StartupConfig config;
    config.firstHosting = HostedDomain{QStringLiteral("lumora."), xml.fileName()};

    Resolved r = resolve(config, QStringLiteral("lumora.shop1"), QStringLiteral("secret"));
    EXPECT_EQ(r.address, server);
    EXPECT_EQ(r.hosted, QStringLiteral("hosteddb"));
    EXPECT_EQ(r.database, QStringLiteral("hosteddb"));
    EXPECT_EQ(r.user, QStringLiteral("adm"));
    EXPECT_EQ(r.password, QStringLiteral("admpsw"));

    // The typed password is compared with the row's DBPSW; "secret" earned the directory's login
    // above, while "guess" gets the configured dummy password.
    r = resolve(config, QStringLiteral("lumora.shop1"), QStringLiteral("guess"));
    EXPECT_EQ(r.password, config.hostedDummyPassword) << "a wrong password gets no directory login";

    r = resolve(config, QStringLiteral("lumora.shop2"), QStringLiteral("pw"));
    EXPECT_EQ(r.address, QStringLiteral("10.1.1.1"));
    EXPECT_EQ(r.hosted, QString());
    EXPECT_EQ(r.user, QStringLiteral("typed")) << "the operator's own login is kept";

    // The quotes are part of the name being looked up, so no row matches and the name comes back
    // unchanged as the address.
    r = resolve(config, QStringLiteral("lumora.nobody' OR '1'='1"), QStringLiteral("pw"));
    EXPECT_EQ(r.address, QStringLiteral("lumora.nobody' OR '1'='1"));
    EXPECT_EQ(r.hosted, QString());

    // Without the "lumora." prefix the name does not belong to the configured domain and is taken
    // as a plain server address.
    r = resolve(config, QStringLiteral("db1"), QStringLiteral("pw"));
    EXPECT_EQ(r.address, QStringLiteral("db1"));

    config.firstHosting.directoryUrl = dir.filePath(QStringLiteral("missing.xml"));
    r = resolve(config, QStringLiteral("lumora.shop1"), QStringLiteral("secret"));
    EXPECT_EQ(r.address, QStringLiteral("lumora.shop1")) << "an unreadable directory leaves the name alone";
}

INSTANTIATE_TEST_SUITE_P(Backends, HostedServerTest, ::testing::Values(db::Backend::Postgres), test::backendCaseName);

} // namespace
