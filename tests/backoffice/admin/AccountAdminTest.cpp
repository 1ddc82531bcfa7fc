#include <gtest/gtest.h>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "accountdb/AccountDatabase.h"
#include "accountdb/Schema.h"
#include "accountdb/UpgradePack.h"
#include "backoffice/admin/AccountAdmin.h"
#include "framework/settings/Settings.h"
#include "platform/core/DurableFiles.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/DbAdmin.h"
#include "tests/accountdb/DatabaseShape.h"
#include "tests/backoffice/admin/AdminTestSupport.h"
#include "tests/support/DamagedFile.h"
#include "tests/support/WatchedPipe.h"
#include "tests/support/Workstations.h"

using namespace lumora;
using namespace lumora::admin;

namespace {

// The rights of the group and of everybody else.
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

bool ownerOnly(const QString& path)
{
    const QFileDevice::Permissions rights = QFileInfo(path).permissions();
    return (rights & QFileDevice::ReadOwner) && !(rights & kOthers);
}

class AccountAdminTest : public test::AdminTest {
protected:
    QString standby() const { return backend() == db::Backend::Postgres ? QStringLiteral("postgres") : QString(); }
    QString file(const QString& name) { return QDir(scratch().folder()).filePath(name); }
    QString keptFolder() { return file(QStringLiteral("Backup")); }
    RestoreTargets targets() { return RestoreTargets{standby(), keptFolder(), {}, {}}; }
    QStringList keptFiles() { return QDir(keptFolder()).entryList(QDir::Files); }
    // The server a restore works from: a database beside the account set (PostgreSQL), the folder (SQLite).
    std::unique_ptr<db::Connection> server()
    {
        auto connection = std::make_unique<db::Connection>(backend() == db::Backend::Postgres
                                                               ? db::databaseParams(conn().params(), standby())
                                                               : conn().params(),
                                                           QStringLiteral("server"));
        if (backend() == db::Backend::Postgres) {
            EXPECT_TRUE(connection->open());
        }
        return connection;
    }
    // Every table of the account set with its rows.
    test::DatabaseShape everything() { return test::ShapeOf(conn(), test::QueryRows(conn(), conn().dialect().listTablesSql())); }
    int users(const QString& userNo) { return count(QStringLiteral("SELECT COUNT(*) FROM JBUser WHERE UserNo=?"), {userNo}); }
    void addZhao() { conn().execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName) VALUES ('003', 'zhao', '赵')")); }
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
        if (backend() == db::Backend::Sqlite) {
            EXPECT_EQ(QDir(scratch().folder()).entryList({QStringLiteral("*.db")}, QDir::Files).size(), 1);
            EXPECT_EQ(QDir(scratch().folder())
                          .entryList({QStringLiteral("*_new*"), QStringLiteral("*_old*"), QStringLiteral("*.part")}, QDir::Files),
                      QStringList());
        } else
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
    RestoreReport report = RestoreAccountSet(conn(), options.DBName, file(QStringLiteral("broken.dat")), targets());
    EXPECT_EQ(report.result, RestoreResult::Failed);
    EXPECT_FALSE(report.reason.isEmpty());
    ASSERT_TRUE(conn().isOpen()) << "back on the account set";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBUser WHERE UserNo='003'")), 1);

    report = RestoreAccountSet(conn(), options.DBName, backup, targets());
    ASSERT_EQ(report.result, RestoreResult::Restored) << report.reason.toStdString() << report.detail.toStdString();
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

// Every file that is no sound account set of this program is refused before anything is touched:
// no database file at all, a damaged one, a database that is no account set (another program's
// file, the upgrade pack, a set without operators), and an account set of a newer program (its
// version row, or a column this program's tables lack, whose values would be dropped on a server).
TEST_P(AccountAdminTest, RestoreRefusesBadFilesAndChangesNothing)
{
    const QString good = file(QStringLiteral("good.dat"));
    QString error;
    ASSERT_TRUE(BackupAccountSet(conn(), options.DBName, good, &error)) << error.toStdString();
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = goodFile.readAll();
    goodFile.close();
    // A copy of the good backup changed by a statement.
    const auto changedCopy = [&](const QString& name, const QString& statement) {
        const QString path = file(name);
        touch(path, bytes);
        db::Connection copy(db::ConnectionParams::sqliteFile(path), QStringLiteral("changed-") + name);
        EXPECT_TRUE(copy.open());
        copy.exec(statement);
        copy.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
        return path;
    };
    const QString foreign = file(QStringLiteral("foreign.dat"));
    {
        db::Connection other(db::ConnectionParams::sqliteFile(foreign), QStringLiteral("foreign-file"));
        ASSERT_TRUE(other.open());
        other.exec(QStringLiteral("CREATE TABLE Notes (Id INTEGER PRIMARY KEY, Memo TEXT)"));
        other.execute(QStringLiteral("INSERT INTO Notes (Memo) VALUES ('x')"));
        other.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    const QString pack = file(QStringLiteral("Upgrade.dat"));
    ASSERT_TRUE(accountdb::BuildUpgradePack(pack, accountdb::AccountSource::builtIn(), &error)) << error.toStdString();
    const QString picture = file(QStringLiteral("picture.dat"));
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture, "PNG"));
    const QString damaged = file(QStringLiteral("damaged.dat"));
    touch(damaged, bytes);
    ASSERT_TRUE(test::DamageRootPage(damaged, QStringLiteral("XTSqlField")));
    const auto cut = [&](const QString& name, int percent) {
        touch(file(name), bytes.left(bytes.size() * percent / 100));
        return file(name);
    };

    const struct {
        const char* name;
        QString path;
        RestoreFault fault;
    } cases[] = {
        {"empty",
         [&] {
             touch(file(QStringLiteral("empty.dat")), QByteArray());
             return file(QStringLiteral("empty.dat"));
         }(),
         RestoreFault::NotABackup},
        {"random",
         [&] {
             touch(file(QStringLiteral("random.dat")), test::RandomBytes(65536));
             return file(QStringLiteral("random.dat"));
         }(),
         RestoreFault::NotABackup},
        {"a picture", picture, RestoreFault::NotABackup},
        {"random behind a database header",
         [&] {
             touch(file(QStringLiteral("header.dat")), QByteArray("SQLite format 3", 16) + test::RandomBytes(65536));
             return file(QStringLiteral("header.dat"));
         }(),
         RestoreFault::Damaged},
        {"cut at 50 %", cut(QStringLiteral("cut50.dat"), 50), RestoreFault::Damaged},
        {"cut at 99 %", cut(QStringLiteral("cut99.dat"), 99), RestoreFault::Damaged},
        {"one damaged page", damaged, RestoreFault::Damaged},
        {"another program's database", foreign, RestoreFault::NoAccountSet},
        {"the upgrade pack", pack, RestoreFault::NoAccountSet},
        {"no operators", changedCopy(QStringLiteral("nobody.dat"), QStringLiteral("DELETE FROM JBUser")), RestoreFault::NoAccountSet},
        {"a newer version row",
         changedCopy(QStringLiteral("newer.dat"), QStringLiteral("INSERT INTO XTUpgrade (UpgradeID, CurrVersion) VALUES (99, '9.9')")),
         RestoreFault::NewerVersion},
        {"a newer column",
         changedCopy(QStringLiteral("column.dat"), QStringLiteral("ALTER TABLE JBUser ADD COLUMN Badge TEXT DEFAULT 'gold'")),
         RestoreFault::UnknownColumns},
    };
    const test::DatabaseShape before = everything();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RestoreReport report = RestoreAccountSet(conn(), options.DBName, c.path, targets());
        EXPECT_EQ(report.result, RestoreResult::Failed);
        EXPECT_EQ(report.fault, c.fault);
        EXPECT_FALSE(report.reason.isEmpty());
        ASSERT_TRUE(conn().isOpen());
        test::ExpectSameShape(everything(), before);
        expectNoWorkDatabaseLeft();
        EXPECT_EQ(keptFiles(), QStringList()) << "nothing was replaced, so nothing is kept";
    }
    // The refusals name what is wrong; a newer backup names both versions.
    QString reason;
    EXPECT_EQ(CheckBackupFile(file(QStringLiteral("newer.dat")), &reason), RestoreFault::NewerVersion);
    EXPECT_EQ(reason, QStringLiteral("备份文件的版本9.9高于本程序的版本%1").arg(accountdb::ProgramVersion()));
    EXPECT_EQ(CheckBackupFile(file(QStringLiteral("column.dat")), &reason), RestoreFault::UnknownColumns);
    EXPECT_TRUE(reason.contains(QLatin1String("JBUser.Badge"))) << reason.toStdString();
    EXPECT_EQ(CheckBackupFile(good, &reason), RestoreFault::None);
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
    RestoreTargets declined = targets();
    declined.confirmKill = [&asked] {
        ++asked;
        return false;
    };
    EXPECT_EQ(RestoreAccountSet(conn(), options.DBName, backup, declined).result, RestoreResult::SessionsKept);
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(conn().isOpen());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBUser WHERE UserNo='003'")), 1) << "nothing restored";
    EXPECT_TRUE(db::ConnectionAlive(*other));

    RestoreTargets agreed = targets();
    agreed.confirmKill = [&asked] {
        ++asked;
        return true;
    };
    const RestoreReport report = RestoreAccountSet(conn(), options.DBName, backup, agreed);
    EXPECT_EQ(report.result, RestoreResult::Restored) << report.detail.toStdString();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBUser WHERE UserNo='003'")), 0);
}

// The replaced account set is kept as a dated backup, so that a restore of the wrong file can be
// undone; backups, the kept one and the restored set are readable by their owner only.
TEST_P(AccountAdminTest, RestoreKeepsTheReplacedSetAsADatedBackupReadableByItsOwnerOnly)
{
    const QString backup = file(QStringLiteral("set.dat"));
    ASSERT_TRUE(BackupAccountSet(conn(), options.DBName, backup, nullptr));
    EXPECT_TRUE(ownerOnly(backup));
    // A backup handed around with wider rights.
    ASSERT_TRUE(
        QFile::setPermissions(backup, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    addZhao();

    const RestoreReport report = RestoreAccountSet(conn(), options.DBName, backup, targets());
    ASSERT_EQ(report.result, RestoreResult::Restored) << report.detail.toStdString();
    EXPECT_EQ(users(QStringLiteral("003")), 0);
    EXPECT_EQ(QFileInfo(report.keptFile).absolutePath(), QFileInfo(keptFolder()).absoluteFilePath());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1_\\d{8}-\\d{6}\\.dat$").arg(options.DBName))
                    .match(QFileInfo(report.keptFile).fileName())
                    .hasMatch())
        << report.keptFile.toStdString();
    EXPECT_TRUE(ownerOnly(report.keptFile));
    EXPECT_FALSE(QFileInfo(keptFolder()).permissions() & kOthers) << "the folder made for it too";
    if (backend() == db::Backend::Sqlite) {
        EXPECT_TRUE(ownerOnly(conn().params().databaseName)) << "the restored account set";
    }

    // Restoring the kept file undoes the restore.
    const RestoreReport undo = RestoreAccountSet(conn(), options.DBName, report.keptFile, targets());
    ASSERT_EQ(undo.result, RestoreResult::Restored) << undo.detail.toStdString();
    EXPECT_EQ(users(QStringLiteral("003")), 1);
    EXPECT_EQ(keptFiles().size(), 2);
    expectNoWorkDatabaseLeft();
}

// On the embedded store other users cannot be ended: a restore while another connection (another
// window, another instance of the program) has the account set open is refused, and that
// connection's later work stays in the account set.
TEST_P(AccountAdminTest, EmbeddedRestoreIsRefusedWhileAnotherConnectionHasTheSetOpen)
{
    if (backend() != db::Backend::Sqlite)
        GTEST_SKIP() << "a server's sessions are ended with consent";
    const QString backup = file(QStringLiteral("set.dat"));
    ASSERT_TRUE(BackupAccountSet(conn(), options.DBName, backup, nullptr));
    std::unique_ptr<db::Connection> other = scratch().connect();
    int asked = 0;
    RestoreTargets t = targets();
    t.confirmKill = [&asked] {
        ++asked;
        return true;
    };
    EXPECT_EQ(RestoreAccountSet(conn(), options.DBName, backup, t).result, RestoreResult::SessionsKept);
    EXPECT_EQ(asked, 0) << "nothing to ask: they cannot be ended";
    ASSERT_TRUE(conn().isOpen());
    expectNoWorkDatabaseLeft();
    EXPECT_EQ(keptFiles(), QStringList());

    other->execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName) VALUES ('003', 'zhao', '赵')"));
    EXPECT_EQ(users(QStringLiteral("003")), 1) << "the other connection's later work is in the account set";
    other.reset();
    EXPECT_EQ(RestoreAccountSet(conn(), options.DBName, backup, t).result, RestoreResult::Restored) << "once it has left";
    EXPECT_EQ(users(QStringLiteral("003")), 0);
}

// An interruption at any step (a crash: only destructors run) leaves the account set openable by
// its name with its old data, or with the new data once the swap is done; the next restore tidies
// what was left, and so does the start of the program.
TEST_P(AccountAdminTest, AnInterruptedRestoreLeavesTheOldOrTheNewSetUnderItsName)
{
    const QString backup = file(QStringLiteral("set.dat"));
    ASSERT_TRUE(BackupAccountSet(conn(), options.DBName, backup, nullptr));
    const struct {
        RestoreStep step;
        bool restored;
    } cases[] = {{RestoreStep::Staged, false}, {RestoreStep::Kept, false}, {RestoreStep::ShutOut, false}, {RestoreStep::Swapped, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        addZhao();
        RestoreTargets t = targets();
        t.onStep = [&c](RestoreStep step) {
            if (step == c.step)
                throw std::runtime_error("interrupted");
        };
        EXPECT_THROW(RestoreAccountSet(conn(), options.DBName, backup, t), std::runtime_error);
        {
            std::unique_ptr<db::Connection> byName = scratch().connect();
            EXPECT_EQ(byName->scalar(QStringLiteral("SELECT COUNT(*) FROM JBUser WHERE UserNo='003'")).toInt(), c.restored ? 0 : 1);
        }
        // The start of the program tidies the embedded store's leftovers; a server's staging
        // database waits for the next restore, which may be running on another workstation.
        db::RecoverReplacement(*server(), options.DBName, false);
        if (backend() == db::Backend::Sqlite)
            expectNoWorkDatabaseLeft();
        ASSERT_TRUE(conn().open());
        if (c.restored)
            addZhao();
        const RestoreReport again = RestoreAccountSet(conn(), options.DBName, backup, targets());
        EXPECT_EQ(again.result, RestoreResult::Restored) << again.detail.toStdString();
        EXPECT_EQ(users(QStringLiteral("003")), 0);
        expectNoWorkDatabaseLeft();
        conn().execute(QStringLiteral("DELETE FROM JBUser WHERE UserNo='003'"));
    }
}

// A workstation that connects again while a long restore copies is ended right before the swap,
// instead of making the restore fail at its very end.
TEST_P(AccountAdminTest, AWorkstationThatConnectsDuringTheRestoreIsEndedBeforeTheSwap)
{
    if (backend() != db::Backend::Postgres)
        GTEST_SKIP() << "the embedded store refuses connections while it is replaced";
    const QString backup = file(QStringLiteral("set.dat"));
    ASSERT_TRUE(BackupAccountSet(conn(), options.DBName, backup, nullptr));
    addZhao();
    std::unique_ptr<db::Connection> late;
    RestoreTargets t = targets();
    t.onStep = [&](RestoreStep step) {
        if (step == RestoreStep::Staged) {
            late = scratch().connect();
            late->exec(QStringLiteral("SELECT 1"));
        }
    };
    const RestoreReport report = RestoreAccountSet(conn(), options.DBName, backup, t);
    EXPECT_EQ(report.result, RestoreResult::Restored) << report.detail.toStdString();
    ASSERT_NE(late, nullptr);
    EXPECT_FALSE(db::ConnectionAlive(*late));
    EXPECT_EQ(users(QStringLiteral("003")), 0);
    expectNoWorkDatabaseLeft();
}

// A backup taken while another workstation approves documents is the account set at one moment:
// on every backup the stock equals the signed sum of the approved lines.
TEST_P(AccountAdminTest, ABackupTakenWhileOthersApproveIsOneSnapshot)
{
    conn().execute(QStringLiteral("INSERT INTO JBStore (StoreNo, StoreCode, StoreName) VALUES ('S1', '01', 'Main')"));
    conn().execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName) VALUES ('G1', '01', 'Bolt')"));
    conn().execute(QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity) VALUES ('S1', 'G1', 0)"));
    constexpr int kBackups = 3;
    std::atomic<int> approved{0};
    std::atomic<bool> done{false};
    test::RunWorkstations(scratch().params(), 2, [&](int w, db::Connection& c) {
        if (w == 0) {
            // Each approval: the document, its line and the stock, in one transaction.
            for (int n = 1; !done; ++n) {
                db::Transaction tx(c);
                const QString orderNo = QStringLiteral("QT%1").arg(n, 6, 10, QLatin1Char('0'));
                const int out = n % 3 == 0 ? 1 : 0;
                const double quantity = 1 + n % 4;
                c.execute(QStringLiteral("INSERT INTO CKOtherInOut (OrderNo, InOutFlag, StoreNo, CheckFlag) VALUES (?, ?, 'S1', 1)"),
                          {orderNo, out});
                c.execute(QStringLiteral("INSERT INTO CKOtherInOutDetail (OrderNo, SerialNo, GoodsNo, Quantity) VALUES (?, 1, 'G1', ?)"),
                          {orderNo, quantity});
                c.execute(QStringLiteral("UPDATE CKCurrStore SET Quantity=Quantity+? WHERE StoreNo='S1' AND GoodsNo='G1'"),
                          {out ? -quantity : quantity});
                tx.commit();
                ++approved;
            }
            return;
        }
        while (approved < 20)
            QThread::msleep(5);
        for (int b = 0; b < kBackups; ++b) {
            QString error;
            if (!BackupAccountSet(c, options.DBName, file(QStringLiteral("busy%1.dat").arg(b)), &error))
                ADD_FAILURE() << error.toStdString();
        }
        done = true;
    });
    for (int b = 0; b < kBackups; ++b) {
        SCOPED_TRACE(b);
        db::ConnectionParams params = db::ConnectionParams::sqliteFile(file(QStringLiteral("busy%1.dat").arg(b)));
        params.readOnly = true;
        db::Connection backup(params, QStringLiteral("busy-backup"));
        ASSERT_TRUE(backup.open());
        const double stock = backup.scalar(QStringLiteral("SELECT Quantity FROM CKCurrStore")).toDouble();
        const double lines = backup
                                 .scalar(QStringLiteral(
                                     "SELECT COALESCE(SUM(CASE WHEN h.InOutFlag=1 THEN -d.Quantity ELSE d.Quantity END), 0) "
                                     "FROM CKOtherInOutDetail d JOIN CKOtherInOut h ON h.OrderNo=d.OrderNo WHERE h.CheckFlag=1"))
                                 .toDouble();
        EXPECT_GT(backup.scalar(QStringLiteral("SELECT COUNT(*) FROM CKOtherInOut")).toInt(), 0);
        EXPECT_EQ(backup.scalar(QStringLiteral("SELECT COUNT(*) FROM CKOtherInOut")).toInt(),
                  backup.scalar(QStringLiteral("SELECT COUNT(*) FROM CKOtherInOutDetail")).toInt());
        EXPECT_DOUBLE_EQ(stock, lines);
    }
}

// A backup or a reset's copy removes only what killed copies of its own file left: in a folder it
// shares with other programs (a download folder), their part files, a download's journal and a pipe
// named like a part stay as they are, and the copy is written without waiting on the pipe.
TEST_P(AccountAdminTest, ACopyLeavesOtherProgramsFilesInItsFolderAlone)
{
    const struct {
        const char* name;
        const char* folder;
        std::function<QString(const QString& folder)> copy; // the file written, empty on failure
    } cases[] = {
        {"a backup", "Downloads",
         [this](const QString& folder) {
             const QString target = QDir(folder).filePath(QStringLiteral("set.dat"));
             QString error;
             EXPECT_TRUE(BackupAccountSet(conn(), options.DBName, target, &error)) << error.toStdString();
             return QFileInfo::exists(target) ? target : QString();
         }},
        {"a reset's copy", "Shared",
         [this](const QString& folder) {
             return ResetAccountSet(conn(), options.DBName, folder, ResetOptions{}, ResetTargets{}).keptFile;
         }},
    };
    const QStringList others{QStringLiteral("movie.dat.part"), QStringLiteral("movie.dat.part-journal"),
                             QStringLiteral("photos.0123456789abcdef0123456789abcdef.part")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QDir folder(file(QLatin1String(c.folder)));
        for (const QString& other : others)
            touch(folder.filePath(other), "another program's");
        test::WatchedPipe pipe(folder.filePath(QStringLiteral("stream.dat.part")));
        ASSERT_TRUE(pipe.made());
        const QString written = c.copy(folder.path());
        EXPECT_FALSE(pipe.readerWaited()) << "the copy waited on the pipe";
        EXPECT_TRUE(pipe.stillThere());
        ASSERT_FALSE(written.isEmpty());
        for (const QString& other : others) {
            QFile kept(folder.filePath(other));
            EXPECT_TRUE(kept.open(QIODevice::ReadOnly) && kept.readAll() == "another program's") << other.toStdString() << " touched";
        }
        QStringList expected = others + QStringList{QStringLiteral("stream.dat.part"), QFileInfo(written).fileName()};
        expected.sort();
        EXPECT_EQ(folder.entryList(QDir::Files | QDir::System | QDir::Hidden), expected);
    }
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
        // The account set's own status in place of the defaults it came with.
        conn().execute(QStringLiteral("DELETE FROM KHBStatus"));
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

// Every table's rows, sorted, with values written alike whichever engine holds them: numbers to four
// decimals, times as "yyyy-MM-dd HH:mm:ss", blobs in hex.
QMap<QString, QStringList> tablesOf(db::Connection& connection)
{
    QMap<QString, QStringList> tables;
    for (const QString& table : test::QueryRows(connection, connection.dialect().listTablesSql())) {
        QStringList rows;
        QSqlQuery query = connection.exec(QStringLiteral("SELECT * FROM %1").arg(table));
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i) {
                const QVariant value = query.value(i);
                bool number = false;
                const double asNumber = value.toString().toDouble(&number);
                if (value.isNull())
                    values << QStringLiteral("<null>");
                else if (value.metaType().id() == QMetaType::QDateTime)
                    values << value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                else if (value.metaType().id() == QMetaType::QByteArray)
                    values << QString::fromLatin1(value.toByteArray().toHex());
                else if (number)
                    values << QString::number(asNumber, 'f', 4);
                else
                    values << value.toString();
            }
            rows << values.join(QLatin1Char('|'));
        }
        rows.sort();
        tables.insert(table.toLower(), rows);
    }
    return tables;
}

// A reset keeps the account set first, as a restore keeps the set it replaces: a dated backup in the
// backup folder, readable by its owner only, holding every table as it stood. A copy that cannot be
// made stops the reset before anything is deleted.
TEST_P(AccountResetTest, KeepsACopyOfTheSetAsItWasBeforeEmptyingIt)
{
    conn().execute(QStringLiteral("UPDATE JBGoods SET CostPrice=12.3456"));
    const QMap<QString, QStringList> before = tablesOf(conn());
    ASSERT_GT(before.value(QStringLiteral("jbuser")).size(), 1);

    touch(keptFolder());
    EXPECT_THROW(ResetAccountSet(conn(), options.DBName, keptFolder(), ResetOptions{}, targets), db::DbException);
    EXPECT_TRUE(tablesOf(conn()) == before) << "nothing deleted without a copy";
    ASSERT_TRUE(QFile::remove(keptFolder()));

    const ResetReport report = ResetAccountSet(conn(), options.DBName, keptFolder(), ResetOptions{}, targets);
    EXPECT_EQ(report.organCode, QStringLiteral("1111"));
    EXPECT_EQ(users(), QStringLiteral("001")) << "the set is emptied";
    EXPECT_EQ(QFileInfo(report.keptFile).absolutePath(), QFileInfo(keptFolder()).absoluteFilePath());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1_\\d{8}-\\d{6}\\.dat$").arg(options.DBName))
                    .match(QFileInfo(report.keptFile).fileName())
                    .hasMatch())
        << report.keptFile.toStdString();
    EXPECT_TRUE(ownerOnly(report.keptFile));
    db::ConnectionParams params = db::ConnectionParams::sqliteFile(report.keptFile);
    params.readOnly = true;
    db::Connection copy(params, QStringLiteral("kept-copy"));
    ASSERT_TRUE(copy.open());
    const QMap<QString, QStringList> kept = tablesOf(copy);
    EXPECT_EQ(kept.keys(), before.keys());
    for (auto table = before.cbegin(); table != before.cend(); ++table)
        EXPECT_EQ(kept.value(table.key()), table.value()) << table.key().toStdString();
}

// What a workstation writes when it approves a purchase receipt: the receipt, its line and the
// stock, in one transaction (the caller's, when one is open).
void writeReceipt(db::Connection& c, const QString& orderNo)
{
    db::Transaction tx(c);
    c.execute(QStringLiteral("INSERT INTO CKJHCheck (OrderNo, SupplierNo, StoreNo, CheckFlag) VALUES (?, 'P1', 'S1', 1)"), {orderNo});
    c.execute(QStringLiteral("INSERT INTO CKJHCheckDetail (OrderNo, SerialNo, GoodsNo, StoreNo, Quantity) VALUES (?, 1, 'G1', 'S1', 2)"),
              {orderNo});
    c.execute(QStringLiteral("UPDATE CKCurrStore SET Quantity=Quantity+2 WHERE StoreNo='S1' AND GoodsNo='G1'"));
    tx.commit();
}

// The warehouse, goods and supplier the receipts name, with the goods' stock.
void addReceiptMasters(db::Connection& c)
{
    c.execute(QStringLiteral("INSERT INTO JBStore (StoreNo, StoreCode, StoreName) VALUES ('S1', '01', 'Main')"));
    c.execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName) VALUES ('G1', '01', 'Bolt')"));
    c.execute(QStringLiteral("INSERT INTO JBSupplier (SupplierNo, SupplierCode, SupplierName) VALUES ('P1', '01', 'Acme')"));
    c.execute(QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity) VALUES ('S1', 'G1', 0)"));
}

// A workstation approves receipts one after another while the account set is restored, connecting
// again whenever it is ended or refused, as the program does: every receipt it was told is approved
// is in the copy the restore kept of the replaced set or in the restored set. On a server it is at
// work right before the replaced set is copied and tries twice more between the copy and the swap.
TEST_P(AccountAdminTest, EveryApprovalReportedDuringARestoreIsKeptOrRestored)
{
    addReceiptMasters(conn());
    const QString backup = file(QStringLiteral("set.dat"));
    ASSERT_TRUE(BackupAccountSet(conn(), options.DBName, backup, nullptr));
    const bool postgres = backend() == db::Backend::Postgres;
    std::atomic<bool> stop{false};
    std::atomic<int> tries{0};
    std::atomic<int> done{0};
    QStringList approved;
    std::thread workstation([&, params = scratch().params()] {
        db::Connection c(params, QStringLiteral("approving"));
        for (int n = 1; !stop; ++n) {
            // The embedded set is opened for each approval: an open connection would keep the restore out.
            if ((postgres && c.isOpen()) || c.open()) {
                const QString orderNo = QStringLiteral("JH20261201-%1").arg(n, 4, 10, QLatin1Char('0'));
                try {
                    writeReceipt(c, orderNo);
                    approved << orderNo;
                    ++done;
                } catch (const db::DbException&) {
                    c.close();
                }
                if (!postgres)
                    c.close();
            }
            ++tries;
            QThread::msleep(2);
        }
    });
    const auto waitUntil = [](const std::function<bool()>& reached) {
        const QDeadlineTimer deadline(20000);
        while (!reached() && !deadline.hasExpired())
            QThread::msleep(2);
        return reached();
    };
    RestoreTargets t = targets();
    t.confirmKill = [] { return true; };
    if (postgres)
        t.onStep = [&](RestoreStep step) {
            if (step == RestoreStep::Staged) {
                const int before = done;
                EXPECT_TRUE(waitUntil([&] { return done > before; })) << "the workstation is back at work";
            } else if (step == RestoreStep::Kept) {
                const int before = tries;
                EXPECT_TRUE(waitUntil([&] { return tries >= before + 2; }));
            }
        };
    RestoreReport report;
    // The embedded set is restored once the workstation is between two approvals.
    const QDeadlineTimer deadline(20000);
    do
        report = RestoreAccountSet(conn(), options.DBName, backup, t);
    while (report.result == RestoreResult::SessionsKept && !deadline.hasExpired());
    const int afterRestore = done;
    EXPECT_TRUE(waitUntil([&] { return done >= afterRestore + 2; })) << "the workstation goes on in the restored set";
    stop = true;
    workstation.join();
    ASSERT_EQ(report.result, RestoreResult::Restored) << report.reason.toStdString() << report.detail.toStdString();
    db::ConnectionParams params = db::ConnectionParams::sqliteFile(report.keptFile);
    params.readOnly = true;
    db::Connection copy(params, QStringLiteral("kept-copy"));
    ASSERT_TRUE(copy.open());
    const QStringList kept = test::QueryRows(copy, QStringLiteral("SELECT OrderNo FROM CKJHCheck"));
    const QStringList restored = test::QueryRows(conn(), QStringLiteral("SELECT OrderNo FROM CKJHCheck"));
    QStringList lost;
    for (const QString& orderNo : approved) {
        if (!kept.contains(orderNo) && !restored.contains(orderNo))
            lost << orderNo;
    }
    EXPECT_EQ(lost, QStringList()) << "reported approved, in neither set";
    EXPECT_FALSE(kept.isEmpty());
    EXPECT_FALSE(restored.isEmpty());
}

class ResetWhileOthersWorkTest : public AccountResetTest {
protected:
    void SetUp() override
    {
        AccountResetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addReceiptMasters(conn());
        writeReceipt(conn(), QStringLiteral("JH20261201-001"));
    }
    int receipts() { return count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck")); }
};

// A reset that fails leaves the account set as it was and no copy of it, and says why in the
// screen's language with the engine's own text apart.
TEST_P(ResetWhileOthersWorkTest, AFailedResetLeavesTheSetAsItWasAndNoCopy)
{
    const struct {
        const char* name;
        std::function<void()> arrange;
        const char* reason;
    } cases[] = {
        {"the lookup defaults are missing", [&] { targets.lookupDefaultsFile = file(QStringLiteral("missing.dat")); },
         "重建帐套数据时发生错误"},
        {"the copy cannot be written",
         [&] {
             // The backup folder's name is taken by a file.
             QDir(keptFolder()).removeRecursively();
             touch(keptFolder());
         },
         "不能保存重建前的帐套数据"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ResetTargets kept = targets;
        const QMap<QString, QStringList> before = tablesOf(conn());
        c.arrange();
        try {
            ResetAccountSet(conn(), options.DBName, keptFolder(), ResetOptions{}, targets);
            ADD_FAILURE() << "the reset went through";
        } catch (const ResetFailure& failure) {
            EXPECT_EQ(failure.errorText(), QString::fromUtf8(c.reason));
            EXPECT_FALSE(failure.detail().isEmpty()) << "the engine's text goes to the detail";
            EXPECT_FALSE(failure.detail().contains(QString::fromUtf8(c.reason)));
            EXPECT_EQ(failure.keptFile(), QString());
        }
        EXPECT_TRUE(tablesOf(conn()) == before) << "nothing deleted";
        EXPECT_EQ(keptFiles(), QStringList()) << "no copy left";
        EXPECT_EQ(catalogue->scalar(QStringLiteral("SELECT OrgDptNo FROM AccountInfo")).toString(), QStringLiteral("2222"));
        EXPECT_TRUE(QFile::exists(targets.pictureFolder + QStringLiteral("/G1.jpg")));
        targets = kept;
    }
}

// A workstation approves a receipt while the reset starts and commits it as soon as the reset has
// taken its copy (or has given up): the receipt is in the copy or stays in the set, never in
// neither. A reset cannot take its copy while the approval is open: it is refused, and says so.
TEST_P(ResetWhileOthersWorkTest, AReceiptApprovedAsTheResetStartsIsInItsCopyOrStaysInTheSet)
{
    targets.catalogue = nullptr; // the reset runs on a workstation's thread, which the catalogue's connection is not
    const auto copies = [this] { return QDir(keptFolder()).entryList({QStringLiteral("*.dat")}, QDir::Files); };
    std::atomic<bool> approving{false};
    std::atomic<bool> resetOver{false};
    std::optional<ResetReport> report;
    QString reason;
    QString detail;
    test::RunWorkstations(scratch().params(), 2, [&](int w, db::Connection& c) {
        if (w == 0) {
            db::Transaction tx(c);
            writeReceipt(c, QStringLiteral("JH20261201-002"));
            approving = true;
            while (!resetOver && copies().isEmpty())
                QThread::msleep(5);
            tx.commit();
            return;
        }
        while (!approving)
            QThread::msleep(5);
        try {
            report = ResetAccountSet(c, options.DBName, keptFolder(), ResetOptions{}, targets);
        } catch (const ResetFailure& failure) {
            reason = failure.errorText();
            detail = failure.detail();
        }
        resetOver = true;
    });
    QStringList kept;
    if (report) {
        db::ConnectionParams params = db::ConnectionParams::sqliteFile(report->keptFile);
        params.readOnly = true;
        db::Connection copy(params, QStringLiteral("kept-copy"));
        ASSERT_TRUE(copy.open());
        kept = test::QueryRows(copy, QStringLiteral("SELECT OrderNo FROM CKJHCheck ORDER BY OrderNo"));
    }
    const QStringList left = test::QueryRows(conn(), QStringLiteral("SELECT OrderNo FROM CKJHCheck ORDER BY OrderNo"));
    for (const char* receipt : {"JH20261201-001", "JH20261201-002"})
        EXPECT_TRUE(kept.contains(QLatin1String(receipt)) || left.contains(QLatin1String(receipt))) << receipt << " is lost";
    ASSERT_FALSE(report) << "the reset took its copy while an approval was open";
    EXPECT_EQ(reason, QStringLiteral("可能有其他用户正在使用该帐套"));
    EXPECT_FALSE(detail.isEmpty()) << "the engine's text goes to the detail";
    EXPECT_EQ(keptFiles(), QStringList()) << "no copy left";
    EXPECT_EQ(left, (QStringList{QStringLiteral("JH20261201-001"), QStringLiteral("JH20261201-002")})) << "nothing deleted";
    EXPECT_TRUE(QFile::exists(targets.pictureFolder + QStringLiteral("/G1.jpg")));
}

// Workstations that approve while a reset runs wait for it: from before its copy to its commit
// nobody changes the set, so the copy holds every receipt the reset deleted.
TEST_P(ResetWhileOthersWorkTest, ApprovalsWaitForTheResetSoItsCopyHoldsEverythingItDeleted)
{
    // Another workstation, which gives up at once instead of waiting for the reset.
    const std::unique_ptr<db::Connection> other = scratch().connect();
    if (backend() == db::Backend::Sqlite)
        other->exec(QStringLiteral("PRAGMA busy_timeout=0"));
    else
        other->exec(QStringLiteral("SET lock_timeout TO 100"));
    const QMap<QString, QStringList> before = tablesOf(conn());
    bool tried = false;
    std::optional<db::DbErrorKind> refused;
    targets.progress = [&](int) {
        if (std::exchange(tried, true))
            return;
        try {
            writeReceipt(*other, QStringLiteral("JH20261201-002"));
        } catch (const db::DbException& e) {
            refused = e.kind();
        }
    };
    const ResetReport report = ResetAccountSet(conn(), options.DBName, keptFolder(), ResetOptions{}, targets);
    ASSERT_TRUE(tried);
    EXPECT_TRUE(refused) << "a receipt approved during the reset";
    EXPECT_EQ(receipts(), 0) << "the set is emptied";
    db::ConnectionParams params = db::ConnectionParams::sqliteFile(report.keptFile);
    params.readOnly = true;
    db::Connection copy(params, QStringLiteral("kept-copy"));
    ASSERT_TRUE(copy.open());
    const QMap<QString, QStringList> kept = tablesOf(copy);
    EXPECT_EQ(kept.keys(), before.keys());
    for (auto table = before.cbegin(); table != before.cend(); ++table)
        EXPECT_EQ(kept.value(table.key()), table.value()) << table.key().toStdString();
}

// Two resets of one set started together, the second a moment after the first has taken the set:
// every copy a reset names is a file of its own holding the set as it stood before that reset,
// whether the second goes through after the first or gives up waiting while the first holds the set.
// The data the first emptied is in a copy, and the copies of others in the folder stay as they were.
TEST_P(ResetWhileOthersWorkTest, TwoResetsStartedTogetherKeepACopyEachAndLoseNothing)
{
    const struct {
        const char* name;
        bool secondGivesUp;
    } cases[] = {{"the second waits its turn", false}, {"the second gives up while the first holds the set", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        targets.catalogue = nullptr; // the resets run on workstations' threads, which the catalogue's connection is not
        const QMap<QString, QStringList> before = tablesOf(conn());
        // Copies another program made in this second and the next ones.
        QStringList others;
        const QDateTime now = QDateTime::currentDateTime();
        for (int second = 0; second < 3; ++second) {
            others << QStringLiteral("%1_%2.dat").arg(options.DBName, now.addSecs(second).toString(QStringLiteral("yyyyMMdd-HHmmss")));
            touch(QDir(keptFolder()).filePath(others.last()), "another copy");
        }
        std::optional<ResetReport> reports[2];
        QString reasons[2];
        QString failedCopies[2];
        std::atomic<bool> secondOver{false};
        test::Meeting start(2, std::chrono::seconds(5));
        ResetTargets first = targets;
        first.progress = [&](int) {
            const QDeadlineTimer deadline(30000);
            while (c.secondGivesUp && !secondOver && !deadline.hasExpired())
                QThread::msleep(5);
        };
        test::RunWorkstations(scratch().params(), 2, [&](int w, db::Connection& connection) {
            if (w == 1 && c.secondGivesUp)
                connection.exec(backend() == db::Backend::Sqlite ? QStringLiteral("PRAGMA busy_timeout=300")
                                                                 : QStringLiteral("SET lock_timeout TO 300"));
            start.meet();
            if (w == 1)
                QThread::msleep(5);
            try {
                reports[w] = ResetAccountSet(connection, options.DBName, keptFolder(), ResetOptions{}, w == 0 ? first : targets);
            } catch (const ResetFailure& failure) {
                reasons[w] = failure.errorText();
                failedCopies[w] = failure.keptFile();
            }
            if (w == 1)
                secondOver = true;
        });
        QStringList named = others;
        int holdingTheSet = 0;
        for (int w : {0, 1}) {
            SCOPED_TRACE(w);
            if (!reports[w]) {
                EXPECT_EQ(reasons[w], QStringLiteral("可能有其他用户正在使用该帐套"));
                EXPECT_EQ(failedCopies[w], QString());
                continue;
            }
            const QString kept = reports[w]->keptFile;
            ASSERT_TRUE(QFileInfo::exists(kept)) << kept.toStdString() << " is named but missing";
            EXPECT_FALSE(named.contains(QFileInfo(kept).fileName())) << "two resets name one file";
            named << QFileInfo(kept).fileName();
            db::ConnectionParams params = db::ConnectionParams::sqliteFile(kept);
            params.readOnly = true;
            db::Connection copy(params, QStringLiteral("kept-copy"));
            ASSERT_TRUE(copy.open());
            // The first reset's copy is the set as it stood; a reset after it copies the set it emptied.
            if (tablesOf(copy) == before)
                ++holdingTheSet;
            else {
                EXPECT_EQ(test::QueryRows(copy, QStringLiteral("SELECT UserNo FROM JBUser")), QStringList{QStringLiteral("001")});
                EXPECT_EQ(test::QueryRows(copy, QStringLiteral("SELECT OrderNo FROM CKJHCheck")), QStringList());
            }
        }
        EXPECT_EQ(holdingTheSet, 1) << "the data the first reset emptied is in one copy";
        EXPECT_EQ(receipts(), 0) << "the set is emptied";
        named.sort();
        EXPECT_EQ(keptFiles(), named) << "a copy for each reset that went through, besides the others'";
        for (const QString& other : others) {
            QFile file(QDir(keptFolder()).filePath(other));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("another copy")) << other.toStdString() << " replaced";
        }
    }
}

// What a copy killed while it was written left in the backup folder (its part file with the part's
// journal) goes at the next start; the part another program's copy is writing right now, and files
// that are no parts of a copy, stay.
TEST_P(AccountResetTest, AStartRemovesWhatAKilledCopyLeftAndNothingElse)
{
    const QDir folder(keptFolder());
    const QString killed = folder.filePath(options.DBName + QStringLiteral("_20261201-101010.dat.part"));
    touch(killed);
    touch(killed + QStringLiteral("-journal"));
    touch(folder.filePath(QStringLiteral("download.part")));
    QString why;
    const std::unique_ptr<PartFile> living = PartFile::create(folder.filePath(options.DBName + QStringLiteral("_20261201-101011.dat")), &why);
    ASSERT_TRUE(living) << why.toStdString();
    const ResetReport report = ResetAccountSet(conn(), options.DBName, keptFolder(), ResetOptions{}, targets);
    QStringList expected{QFileInfo(report.keptFile).fileName(), QFileInfo(living->path()).fileName(), QStringLiteral("download.part")};
    expected.sort();
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), expected);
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
LUMORA_INSTANTIATE_BACKENDS(ResetWhileOthersWorkTest);
LUMORA_INSTANTIATE_BACKENDS(SystemLogTest);

} // namespace
