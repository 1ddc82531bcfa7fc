#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include "accountdb/Schema.h"
#include "accountdb/UpgradePack.h"
#include "backoffice/admin/AccountAdmin.h"
#include "framework/settings/Settings.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/DbAdmin.h"
#include "tests/accountdb/DatabaseShape.h"
#include "tests/backoffice/admin/AdminTestSupport.h"

using namespace lumora;
using namespace lumora::admin;

namespace {

class AccountAdminTest : public test::AdminTest {
protected:
    QString standby() const { return backend() == db::Backend::Postgres ? QStringLiteral("postgres") : QString(); }
    QString file(const QString& name) { return QDir(scratch().folder()).filePath(name); }
    void touch(const QString& path, const QByteArray& bytes = "x")
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Nothing but the account set's own database is left from a restore: no temporary copy.
    void expectNoWorkDatabaseLeft()
    {
        if (backend() == db::Backend::Sqlite)
            EXPECT_EQ(QDir(scratch().folder()).entryList({QStringLiteral("*.db")}, QDir::Files).size(), 1);
        else
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname LIKE ?"),
                            {scratch().name().toLower() + QStringLiteral("\\_%")}),
                      0);
    }
};

TEST_P(AccountAdminTest, BackupPathsAndFileNames)
{
    const struct {
        QString path;
        BackupPath expected;
    } cases[] = {
        {QStringLiteral("  "), BackupPath::Empty},
        {QStringLiteral("nightly.dat"), BackupPath::BareName},
        {file(QStringLiteral("nightly.dat")), BackupPath::Ok},
        {file(QStringLiteral("missing/nightly.dat")), BackupPath::MissingFolder},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckBackupPath(c.path), c.expected) << c.path.toStdString();
    EXPECT_EQ(BackupFilePath(QStringLiteral(" a.dat "), QStringLiteral("/home/x/Backup")), QStringLiteral("/home/x/Backup/a.dat"));
    EXPECT_EQ(BackupFilePath(QStringLiteral("/tmp/a.dat"), QStringLiteral("/home/x/Backup")), QStringLiteral("/tmp/a.dat"));
    EXPECT_EQ(WithBackupExtension(QStringLiteral("/tmp/a.dat")), QStringLiteral("/tmp/a.dat.dat"));
    EXPECT_EQ(WithBackupExtension(QString()), QString());
}

TEST_P(AccountAdminTest, BackupAndRestoreRoundTripOverTheAccountSetItself)
{
    const QString backup = file(QStringLiteral("backups/set.dat"));
    QString error;
    ASSERT_TRUE(BackupAccountSet(conn(), options.DBName, backup, &error)) << error.toStdString();
    conn().execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName) VALUES ('003', 'zhao', '赵')"));
    conn().execute(QStringLiteral("DELETE FROM JBUser WHERE UserNo='002'"));

    // A file that is no backup changes nothing.
    touch(file(QStringLiteral("broken.dat")), "not a database");
    EXPECT_EQ(RestoreAccountSet(conn(), options.DBName, file(QStringLiteral("broken.dat")), standby(), {}, &error),
              RestoreResult::Failed);
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(conn().isOpen()) << "back on the account set";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBUser WHERE UserNo='003'")), 1);

    ASSERT_EQ(RestoreAccountSet(conn(), options.DBName, backup, standby(), {}, &error), RestoreResult::Restored)
        << error.toStdString();
    ASSERT_TRUE(conn().isOpen());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBUser WHERE UserNo='003'")), 0);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Password FROM JBUser WHERE UserNo='002'")).toString(), QStringLiteral("it's"));
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM XTSqlData")), 0);
    // Keys numbered by the engine go on after the restored ones.
    conn().execute(QStringLiteral("INSERT INTO XTUserLog (UserNo, ActionContent) VALUES ('001', 'a')"));
    expectNoWorkDatabaseLeft();
}

// A backup never writes over a database of the embedded data folder: neither the account set's own
// file (its later work would go into a deleted file) nor another account set or the catalogue.
TEST_P(AccountAdminTest, BackupNeverOverwritesADatabaseFile)
{
    if (backend() != db::Backend::Sqlite)
        GTEST_SKIP() << "a server keeps its databases out of the file system";
    const QDir folder(db::sqliteFolder(conn().params()));
    const QString other = folder.filePath(QStringLiteral("OtherSet.db"));
    touch(other, "another account set");
    const QString targets[] = {folder.filePath(options.DBName + QStringLiteral(".db")), other,
                               folder.filePath(options.DBName + QStringLiteral(".db-wal"))};
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        QString error;
        EXPECT_FALSE(BackupAccountSet(conn(), options.DBName, target, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    QFile kept(other);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("another account set"));
    conn().execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName) VALUES ('003', 'zhao', '赵')"));
    db::Connection again(conn().params(), QStringLiteral("account-again"));
    ASSERT_TRUE(again.open());
    EXPECT_EQ(again.scalar(QStringLiteral("SELECT COUNT(*) FROM JBUser")).toInt(), 3) << "the account set's file is the one in use";
    EXPECT_TRUE(BackupAccountSet(conn(), options.DBName, folder.filePath(QStringLiteral("set.dat")), nullptr)) << "other names do";
}

// A database file that is no account set (another program's file, the upgrade pack) is refused:
// restoring it would leave an account set nobody can log in to, and the old one gone.
TEST_P(AccountAdminTest, RestoreRefusesADatabaseThatIsNoAccountSet)
{
    const QString foreign = file(QStringLiteral("foreign.dat"));
    {
        db::Connection other(db::ConnectionParams::sqliteFile(foreign), QStringLiteral("foreign-file"));
        ASSERT_TRUE(other.open());
        other.exec(QStringLiteral("CREATE TABLE Notes (Id INTEGER PRIMARY KEY, Memo TEXT)"));
        other.execute(QStringLiteral("INSERT INTO Notes (Memo) VALUES ('x')"));
        other.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    const QString pack = file(QStringLiteral("Upgrade.dat"));
    QString error;
    ASSERT_TRUE(accountdb::BuildUpgradePack(pack, accountdb::AccountSource::builtIn(), &error)) << error.toStdString();
    for (const QString& wrong : {foreign, pack}) {
        SCOPED_TRACE(wrong.toStdString());
        error.clear();
        EXPECT_EQ(RestoreAccountSet(conn(), options.DBName, wrong, standby(), {}, &error), RestoreResult::Failed);
        EXPECT_FALSE(error.isEmpty());
        ASSERT_TRUE(conn().isOpen());
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBUser")), 2) << "the account set is as it was";
    }
    expectNoWorkDatabaseLeft();
}

TEST_P(AccountAdminTest, RestoreWithOtherSessionsNeedsConsent)
{
    if (backend() != db::Backend::Postgres)
        GTEST_SKIP() << "an embedded account set keeps no sessions";
    const QString backup = file(QStringLiteral("set.dat"));
    ASSERT_TRUE(BackupAccountSet(conn(), options.DBName, backup, nullptr));
    conn().execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName) VALUES ('003', 'zhao', '赵')"));
    std::unique_ptr<db::Connection> other = scratch().connect();
    int asked = 0;
    QString error;
    EXPECT_EQ(RestoreAccountSet(conn(), options.DBName, backup, standby(), [&asked] { ++asked; return false; }, &error),
              RestoreResult::SessionsKept);
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(conn().isOpen());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBUser WHERE UserNo='003'")), 1) << "nothing restored";
    EXPECT_TRUE(db::ConnectionAlive(*other));

    EXPECT_EQ(RestoreAccountSet(conn(), options.DBName, backup, standby(), [&asked] { ++asked; return true; }, &error),
              RestoreResult::Restored)
        << error.toStdString();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBUser WHERE UserNo='003'")), 0);
}

class AccountResetTest : public AccountAdminTest {
protected:
    void SetUp() override
    {
        AccountAdminTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        catalogueDb = std::make_unique<test::ScratchDatabase>(backend());
        catalogue = catalogueDb->connect();
        for (const QString& statement : accountdb::Schema::catalogue().statementsFor()(catalogue->dialect()))
            catalogue->exec(statement);
        catalogue->execute(QStringLiteral("INSERT INTO AccountInfo (AccountNo, AccountName, DBName, OrgDptNo) VALUES (1, 'a', ?, '2222')"),
                           {options.DBName});
        conn().execute(QStringLiteral("UPDATE JBOrgan SET OrganCode='2222'"));
        conn().execute(QStringLiteral("INSERT INTO XTOPRight (UserNo, ModuleId, RightTypeNo) VALUES ('002', 1, '01')"));
        conn().execute(QStringLiteral("INSERT INTO XTUserLog (UserNo, ActionContent) VALUES ('002', 'x')"));
        conn().execute(QStringLiteral("UPDATE JBBill SET OrderNo=7"));
        // An expense kind of the organisation below a supplied one.
        conn().execute(QStringLiteral("INSERT INTO JBExpenseType (TypeNo, ParentNo, TypeCode, TypeName, AutoCode) "
                                      "VALUES ('22220001', '00000002', '101', 'Rent', '0000000222220001')"));
        // A lookup table with its defaults file.
        conn().execute(QStringLiteral("INSERT INTO KHBStatus (KHStatusNo, KHStatusCode, KHStatusNAme) VALUES ('9', '9', 'old')"));
        db::Connection defaults(db::ConnectionParams::sqliteFile(file(QStringLiteral("Vesk.dat"))), QStringLiteral("defaults-file"));
        ASSERT_TRUE(defaults.open());
        defaults.exec(QStringLiteral("CREATE TABLE KHBStatus (KHStatusNo VARCHAR(20) PRIMARY KEY, KHStatusCode VARCHAR(20), "
                                     "KHStatusNAme VARCHAR(60))"));
        defaults.execute(QStringLiteral("INSERT INTO KHBStatus VALUES ('1', '1', '潜在'), ('2', '2', '成交')"));
        defaults.close();
        targets.catalogue = catalogue.get();
        targets.accountNo = 1;
        targets.lookupDefaultsFile = file(QStringLiteral("Vesk.dat"));
        targets.pictureFolder = file(QStringLiteral("Image/set/JBGoodsPicture"));
        targets.configIniPath = file(QStringLiteral("ConfigServer.ini"));
        targets.pictureMarkKey = QStringLiteral("set.JBGoodsPicture");
        touch(targets.pictureFolder + QStringLiteral("/G1.jpg"));
        touch(targets.pictureFolder + QStringLiteral("/notes.txt"));
        IniWriteString(targets.configIniPath, QStringLiteral("DownLogNo"), targets.pictureMarkKey, QStringLiteral("42"));
    }
    void TearDown() override
    {
        catalogue.reset();
        catalogueDb.reset();
        AccountAdminTest::TearDown();
    }
    QString users()
    {
        QStringList list;
        QSqlQuery rows = conn().exec(QStringLiteral("SELECT UserNo FROM JBUser ORDER BY UserNo"));
        while (rows.next())
            list << rows.value(0).toString();
        return list.join(QLatin1Char(','));
    }
    QString lookupRows()
    {
        QStringList list;
        QSqlQuery rows = conn().exec(QStringLiteral("SELECT KHStatusNo FROM KHBStatus ORDER BY KHStatusNo"));
        while (rows.next())
            list << rows.value(0).toString();
        return list.join(QLatin1Char(','));
    }

    std::unique_ptr<test::ScratchDatabase> catalogueDb;
    std::unique_ptr<db::Connection> catalogue;
    ResetTargets targets;
};

TEST_P(AccountResetTest, KeepsWhatTheOptionsKeepAndPutsBackTheDefaults)
{
    struct Case {
        const char* name;
        ResetOptions options;
        const char* users;
        int rights;
        const char* organCode;     // JBOrgan afterwards
        const char* catalogueCode; // AccountInfo.OrgDptNo afterwards
        const char* lookup;
    };
    const Case cases[] = {
        {"nothing kept", {false, false, false}, "001", 0, "1111", "1111", "1,2"},
        {"master data", {true, false, false}, "001", 0, "2222", "2222", "9"},
        {"operators", {false, false, true}, "001,002", 0, "1111", "1111", "1,2"},
        {"master data and operators", {true, true, true}, "001,002", 1, "2222", "2222", "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same account set.
        TearDown();
        SetUp();
        QList<int> positions;
        targets.progress = [&positions](int p) { positions << p; };
        const QString code = ClearAccountTables(conn(), c.options, targets);
        EXPECT_EQ(code, c.options.keepBase ? QString() : QString::fromUtf8(c.organCode));
        EXPECT_EQ(users(), QString::fromLatin1(c.users));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XTOPRight")), c.rights);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XTUserLog")), 0);
        EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM XTSqlData")), 0) << "system tables stay";
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT OrganCode FROM JBOrgan")).toString(), QString::fromLatin1(c.organCode));
        EXPECT_EQ(catalogue->scalar(QStringLiteral("SELECT OrgDptNo FROM AccountInfo")).toString(), QString::fromLatin1(c.catalogueCode));
        EXPECT_EQ(lookupRows(), QString::fromLatin1(c.lookup));
        // The supplied master rows are there whatever was kept; the organisation's own go with the master data.
        EXPECT_EQ(test::QueryRows(conn(), QStringLiteral("SELECT TypeNo FROM JBExpenseType ORDER BY TypeNo")),
                  (c.options.keepBase ? QStringList{"00000001", "00000002", "00000003", "00000004", "00000005", "22220001"}
                                      : QStringList{"00000001", "00000002", "00000003", "00000004", "00000005"}));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBAccountObj WHERE SysFlag=1")), 18);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBAccountDetail")), 3);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBSTInOutType")), 2);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBBill WHERE OrderNo IS NOT NULL")),
                  c.options.keepBase ? 0 : count(QStringLiteral("SELECT COUNT(*) FROM JBBill")))
            << "counters start again when master data is kept";
        if (!c.options.keepUser) {
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBUser WHERE UserNo='001' AND UserCode='system' AND SystemFlag=1")), 1);
        }
        EXPECT_FALSE(QFile::exists(targets.pictureFolder + QStringLiteral("/G1.jpg")));
        EXPECT_TRUE(QFile::exists(targets.pictureFolder + QStringLiteral("/notes.txt")));
        EXPECT_EQ(IniReadString(targets.configIniPath, QStringLiteral("DownLogNo"), targets.pictureMarkKey), QStringLiteral("0"));
        ASSERT_FALSE(positions.isEmpty());
        EXPECT_EQ(positions.first(), 10);
        EXPECT_EQ(positions.last(), 130);
    }
}

TEST_P(AccountResetTest, AFailureLeavesEverythingAsItWas)
{
    targets.lookupDefaultsFile = file(QStringLiteral("missing.dat"));
    EXPECT_THROW(ClearAccountTables(conn(), ResetOptions{}, targets), db::DbException);
    EXPECT_EQ(users(), QStringLiteral("001,002"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XTOPRight")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XTUserLog")), 1);
    EXPECT_EQ(catalogue->scalar(QStringLiteral("SELECT OrgDptNo FROM AccountInfo")).toString(), QStringLiteral("2222"));
    EXPECT_TRUE(QFile::exists(targets.pictureFolder + QStringLiteral("/G1.jpg")));
    EXPECT_EQ(IniReadString(targets.configIniPath, QStringLiteral("DownLogNo"), targets.pictureMarkKey), QStringLiteral("42"));
}

class SystemLogTest : public test::AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const char* rows[][4] = {
            {"001", "2024-03-01 08:00:00", "WS-A", "进入 [备份数据]"},
            {"002", "2024-03-02 23:59:59", "ws-b", "删除 100%_x"},
            {"002", "2024-03-03 00:00:00", "WS-A", "退出 [备份数据]"},
            {"009", "2024-03-04 10:00:00", "WS-C", "登陆系统"},
        };
        for (const auto& r : rows)
            conn().execute(QStringLiteral("INSERT INTO XTUserLog (UserNo, ActionDate, Computer, ActionContent) VALUES (?, ?, ?, ?)"),
                           {QString::fromLatin1(r[0]), QString::fromLatin1(r[1]), QString::fromLatin1(r[2]), QString::fromUtf8(r[3])});
    }
    QString listed(const LogFilter& filter)
    {
        QVariantList values;
        log.open(conn(), SystemLogBaseSql() + SystemLogCondition(conn(), filter, values), values);
        QStringList dates;
        for (log.first(); !log.eof(); log.next())
            dates << QString::number(log.value(QStringLiteral("ActionDate")).toString().mid(8, 2).toInt());
        return dates.join(QLatin1Char(','));
    }
    data::DataSet log;
};

TEST_P(SystemLogTest, FiltersAndClearsTheListedRows)
{
    const struct {
        const char* name;
        LogFilter filter;
        const char* expected;
    } cases[] = {
        {"all", {}, "1,2,3,4"},
        {"end date includes its day", {{}, QDate(2024, 3, 2), {}, {}, {}}, "1,2"},
        {"begin date includes its day", {QDate(2024, 3, 3), {}, {}, {}, {}}, "3,4"},
        {"computer, any case", {{}, {}, QStringLiteral("ws-a"), {}, {}}, "1,3"},
        {"wild cards are literal", {{}, {}, {}, QStringLiteral("%_"), {}}, "2"},
        {"description", {{}, {}, {}, QStringLiteral("备份"), {}}, "1,3"},
        {"operator code", {{}, {}, {}, {}, QStringLiteral("LI")}, "2,3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listed(c.filter), QString::fromLatin1(c.expected)) << c.name;

    EXPECT_EQ(listed({{}, {}, QStringLiteral("WS-A"), {}, {}}), QStringLiteral("1,3"));
    log.first();
    EXPECT_EQ(log.value(QStringLiteral("UserName")).toString(), QStringLiteral("系统管理员"));
    EXPECT_EQ(ClearListedLog(conn(), log), 2);
    EXPECT_EQ(listed({}), QStringLiteral("2,4")) << "rows hidden by the condition stay";
}

LUMORA_INSTANTIATE_BACKENDS(AccountAdminTest);
LUMORA_INSTANTIATE_BACKENDS(AccountResetTest);
LUMORA_INSTANTIATE_BACKENDS(SystemLogTest);

} // namespace
