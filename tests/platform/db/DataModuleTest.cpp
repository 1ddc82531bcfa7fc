/*
 * Checks how the data module's settings become connection parameters, and how the module opens its
 * catalogue and the account sets beside it. The settings test only writes ini files to a temporary
 * folder and connects to nothing. The backend test builds its settings in code, opens the
 * catalogue, tries names that must be refused, and then opens the fixture's scratch database as an
 * account set and reconnects to it.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/db/DataModule.h"
#include "platform/db/DbAdmin.h"
#include "platform/ini/IniFile.h"
#include "tests/support/ScratchDatabase.h"

using namespace lumora::db;

namespace {

TEST(DataModuleSettings, ServerNameChoosesTheBackend)
{
    QTemporaryDir dir;
    struct Case {
        const char* serverName;
        Backend backend;
        const char* host;
        int port;
    };
    // An empty name, "." and "(local)" choose the embedded store, where host and port are not
    // looked at; a server name without a port gets 5432.
    const Case cases[] = {
        {"", Backend::Sqlite, "", 0},
        {".", Backend::Sqlite, "", 0},
        {"(local)", Backend::Sqlite, "", 0},
        {"db1", Backend::Postgres, "db1", 5432},
        {"10.0.0.5:6543", Backend::Postgres, "10.0.0.5", 6543},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serverName);
        lumora::IniFile ini(dir.filePath(QStringLiteral("ConfigServer.ini")));
        // Every case writes to the same file, so the value of the case before is replaced.
        ini.writeString(QStringLiteral("SysSet"), QStringLiteral("servername"), QString::fromUtf8(c.serverName));
        const DataModuleSettings s = DataModuleSettings::fromIni(ini, dir.filePath(QStringLiteral("Data")));
        EXPECT_EQ(s.backend(), c.backend);
        // The account name keeps its case in the embedded file name, but is lowered for the
        // server: Pruk3 becomes Pruk3.db or pruk3.
        const ConnectionParams account = s.databaseParams(QStringLiteral("Pruk3"));
        if (c.backend == Backend::Sqlite) {
            EXPECT_EQ(account.databaseName, dir.filePath(QStringLiteral("Data/Pruk3.db")));
        } else {
            EXPECT_EQ(account.host.toStdString(), c.host);
            EXPECT_EQ(account.port, c.port);
            EXPECT_EQ(account.databaseName, QStringLiteral("pruk3"));
            // The loop writes neither a user nor a password key, so these are the defaults.
            EXPECT_EQ(account.user, QStringLiteral("adm"));
            EXPECT_EQ(account.password, QStringLiteral("admpsw"));
        }
    }

    lumora::IniFile ini(dir.filePath(QStringLiteral("Other.ini")));
    ini.writeString(QStringLiteral("SysSet"), QStringLiteral("adm"), QStringLiteral("boss"));
    ini.writeString(QStringLiteral("SysSet"), QStringLiteral("admpsw"), QStringLiteral("xyz"));
    // The function given last is applied to the stored password and not to the user name, which
    // stays in lower case.
    const DataModuleSettings s = DataModuleSettings::fromIni(ini, dir.path(), [](const QString& t) { return t.toUpper(); });
    EXPECT_EQ(s.user, QStringLiteral("boss"));
    EXPECT_EQ(s.password, QStringLiteral("XYZ"));
}

class DataModuleTest : public lumora::test::BackendTest {
protected:
    // serverName is filled in only for PostgreSQL; on the embedded store it keeps its default and
    // only the data folder counts.
    DataModuleSettings settings()
    {
        DataModuleSettings s;
        s.dataFolder = m_home.filePath(QStringLiteral("Data"));
        if (backend() == Backend::Postgres) {
            QString host;
            int port = 0;
            lumora::test::postgresServer(&host, &port);
            s.serverName = host + QLatin1Char(':') + QString::number(port);
        }
        return s;
    }

    // Belongs to the fixture, so the folder outlives the module that a test body creates in it.
    QTemporaryDir m_home;
};

TEST_P(DataModuleTest, OpensCatalogueAndExistingAccountSetsOnly)
{
    TDMFM dm(settings());
    QString error;
    ASSERT_TRUE(dm.openCatalogue(&error)) << error.toStdString();
    ASSERT_TRUE(dm.openCatalogue(&error)) << "a second start finds the catalogue database";
    EXPECT_TRUE(ConnectionAlive(dm.catalogue()));
    if (backend() == Backend::Sqlite) {
        // The data folder and the catalogue in it are readable by their owner only.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        EXPECT_TRUE(QFileInfo::exists(m_home.filePath(QStringLiteral("Data/MSDB.db"))));
        EXPECT_EQ(QFileInfo(m_home.filePath(QStringLiteral("Data/MSDB.db"))).permissions() & others, QFileDevice::Permissions());
        EXPECT_EQ(QFileInfo(m_home.filePath(QStringLiteral("Data"))).permissions() & others, QFileDevice::Permissions());
    }
    EXPECT_EQ(dm.GetSqlDataPath(), QDir(m_home.filePath(QStringLiteral("Data"))).absolutePath() + QLatin1Char('/'));

    // The first name is well formed but has no database; the second is no valid name.
    EXPECT_FALSE(dm.OpenAccountConnection(QStringLiteral("NoSuchSet"), &error));
    EXPECT_FALSE(dm.OpenAccountConnection(QStringLiteral("x;y"), &error));
    if (backend() == Backend::Sqlite) {
        // SQLite creates a missing file when it opens it, so the module has to check that the file
        // exists before connecting.
        EXPECT_FALSE(QFileInfo::exists(m_home.filePath(QStringLiteral("Data/NoSuchSet.db")))) << "no empty file is left behind";
    }

    // The scratch database stands for an account set on the same server.
    conn().execute(QStringLiteral("CREATE TABLE JBUser (UserNo VARCHAR(20))"));
    // Only the main file is copied below, so the connection is closed first to have everything
    // written into it. On a server the scratch database is found under its name and needs no copy.
    conn().close();
    if (backend() == Backend::Sqlite)
        QFile::copy(scratch().params().databaseName, m_home.filePath(QStringLiteral("Data/%1.db").arg(scratch().name())));
    ASSERT_TRUE(dm.OpenAccountConnection(scratch().name(), &error)) << error.toStdString();
    EXPECT_TRUE(DbObjectExists(dm.PADOConnetion1, QString(), QStringLiteral("JBUser")));
    ASSERT_TRUE(dm.reconnect(&error)) << error.toStdString();
    // The reconnection uses its own time limit, and finding JBUser again shows that it returned to
    // the same account set and not to the catalogue.
    EXPECT_EQ(dm.PADOConnetion1.params().connectTimeoutSeconds, TDMFM::kReconnectTimeoutSeconds);
    EXPECT_TRUE(DbObjectExists(dm.PADOConnetion1, QString(), QStringLiteral("JBUser")));
}

LUMORA_INSTANTIATE_BACKENDS(DataModuleTest);

} // namespace
