#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "accountdb/AccountDatabase.h"
#include "accountdb/UpgradePack.h"
#include "platform/db/DbAdmin.h"
#include "tests/accountdb/DatabaseShape.h"
#include "tests/support/ScratchDatabase.h"

using namespace lumora;
using namespace lumora::accountdb;

namespace {

QString packOfTheBuild()
{
    return QDir(QStringLiteral(LUMORA_BUILD_DATA_DIR)).filePath(QStringLiteral("Upgrade.dat"));
}

AccountSource secondVersion()
{
    return AccountSource::builtIn().overlaid(QStringLiteral(LUMORA_TEST_PACK_DIR));
}

QString fileText(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

db::Connection& openPack(std::unique_ptr<db::Connection>& holder, const QString& path)
{
    db::ConnectionParams params = db::ConnectionParams::sqliteFile(path);
    params.readOnly = true;
    holder = std::make_unique<db::Connection>(params);
    EXPECT_TRUE(holder->open());
    return *holder;
}

class UpgradePackTest : public test::BackendTest {
protected:
    // The pack holds exactly the system tables, with the rows a new account set of the same
    // source starts with (made here in the case's database).
    void expectPackOfANewAccountSet(const QString& path, const AccountSource& source)
    {
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        std::unique_ptr<db::Connection> holder;
        db::Connection& pack = openPack(holder, path);
        QStringList tables;
        QSqlQuery list = pack.exec(pack.dialect().listTablesSql());
        while (list.next())
            tables << list.value(0).toString().toLower();
        QStringList expected;
        for (const QString& table : UpgradePackTables())
            expected << table.toLower();
        tables.sort();
        expected.sort();
        EXPECT_EQ(tables, expected);

        CreateAccountDatabase(conn(), source);
        for (const QString& table : UpgradePackTables())
            EXPECT_EQ(test::RowsOf(pack, table), test::RowsOf(conn(), table)) << table.toStdString();
    }
};

// New account sets are restored from the shipped empty set, whose system rows include those made
// at build time (the documents' default print templates): the shipped pack holds the same rows.
TEST_P(UpgradePackTest, ShippedPackHoldsTheRowsOfANewAccountSet)
{
    std::unique_ptr<db::Connection> packHolder;
    std::unique_ptr<db::Connection> emptyHolder;
    db::Connection& pack = openPack(packHolder, packOfTheBuild());
    db::Connection& empty = openPack(emptyHolder, QDir(QStringLiteral(LUMORA_BUILD_DATA_DIR)).filePath(QStringLiteral("Vesk.dat")));
    for (const QString& table : UpgradePackTables())
        EXPECT_EQ(test::RowsOf(pack, table), test::RowsOf(empty, table)) << table.toStdString();
    EXPECT_GT(empty.scalar(QStringLiteral("SELECT COUNT(*) FROM XTReport WHERE IsDefault=1")).toInt(), 0);
}

// A second version laid over the shipped one: its version row carries its scripts as written, in
// the pack and in a new account set alike.
TEST_P(UpgradePackTest, SecondVersionCarriesItsScripts)
{
    const QString path = QDir(scratch().folder()).filePath(QStringLiteral("Upgrade.dat"));
    QString error;
    ASSERT_TRUE(BuildUpgradePack(path, secondVersion(), &error)) << error.toStdString();
    expectPackOfANewAccountSet(path, secondVersion());

    const QString scripts = QStringLiteral(LUMORA_TEST_PACK_DIR "/upgrade/1.92/");
    QSqlQuery row = conn().exec(QStringLiteral("SELECT TableSQL, ProceViewSQL FROM XTUpgrade WHERE CurrVersion=?"), {QStringLiteral("1.92")});
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), fileText(scripts + QStringLiteral("Table.sql")));
    EXPECT_EQ(row.value(1).toString(), fileText(scripts + QStringLiteral("ProcedureView.sql")));
    EXPECT_EQ(db::GetDatabaseVersion(conn()), QStringLiteral("1.92"));
    EXPECT_TRUE(db::DbObjectExists(conn(), {}, QStringLiteral("V_OperatorNote")));
}

// Scripts of a version that has no version row would never run: the build refuses them and leaves
// no pack behind.
TEST_P(UpgradePackTest, ScriptsWithoutAVersionRowAreRefused)
{
    const QString overlay = QDir(scratch().folder()).filePath(QStringLiteral("overlay"));
    ASSERT_TRUE(QDir().mkpath(overlay + QStringLiteral("/upgrade/1.92")));
    QFile script(overlay + QStringLiteral("/upgrade/1.92/Table.sql"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("CREATE TABLE Orphan (Id INTEGER);\n");
    script.close();

    const QString path = QDir(scratch().folder()).filePath(QStringLiteral("Upgrade.dat"));
    QString error;
    EXPECT_FALSE(BuildUpgradePack(path, AccountSource::builtIn().overlaid(overlay), &error));
    EXPECT_TRUE(error.contains(QLatin1String("1.92"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_THROW(CreateAccountDatabase(conn(), AccountSource::builtIn().overlaid(overlay)), db::DbException);
    EXPECT_FALSE(db::DbObjectExists(conn(), {}, QStringLiteral("JBUser"))) << "the new account database is made whole or not at all";
}

// The pack written from an account database holds its rows, also of a column a version's script
// added to a system table beyond the schema.
TEST_P(UpgradePackTest, PackOfAnAccountDatabaseKeepsColumnsBeyondTheSchema)
{
    CreateAccountDatabase(conn());
    conn().execute(QStringLiteral("ALTER TABLE XTModule ADD COLUMN HelpTopic VARCHAR(40)"));
    conn().execute(QStringLiteral("UPDATE XTModule SET HelpTopic=? || ModuleNo"), {QStringLiteral("topic-")});
    const QString path = QDir(scratch().folder()).filePath(QStringLiteral("Release/Upgrade.dat"));
    QString error;
    ASSERT_TRUE(WriteUpgradePack(conn(), path, &error)) << error.toStdString();
    std::unique_ptr<db::Connection> holder;
    db::Connection& pack = openPack(holder, path);
    for (const QString& table : UpgradePackTables())
        EXPECT_EQ(test::RowsOf(pack, table), test::RowsOf(conn(), table)) << table.toStdString();
    EXPECT_EQ(pack.scalar(QStringLiteral("SELECT COUNT(*) FROM XTModule WHERE HelpTopic IS NULL")).toInt(), 0);
}

// An account database without one of the pack tables gives no pack: the file of an earlier pack
// stays as it was, and nothing half-written is left beside it.
TEST_P(UpgradePackTest, AccountDatabaseWithoutAPackTableLeavesTheFileAlone)
{
    CreateAccountDatabase(conn());
    conn().execute(QStringLiteral("DROP TABLE XTSqlFieldE"));
    const QString path = QDir(scratch().folder()).filePath(QStringLiteral("Upgrade.dat"));
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier pack");
    earlier.close();
    QString error;
    EXPECT_FALSE(WriteUpgradePack(conn(), path, &error));
    EXPECT_TRUE(error.contains(QLatin1String("XTSqlFieldE"))) << error.toStdString();
    EXPECT_EQ(fileText(path), QStringLiteral("earlier pack"));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".part")));
}

LUMORA_INSTANTIATE_BACKENDS(UpgradePackTest);

} // namespace
