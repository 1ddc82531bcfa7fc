#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <thread>

#include "platform/db/DatabaseFileLock.h"
#include "platform/db/DbAdmin.h"
#include "tests/support/DamagedFile.h"
#include "tests/support/ScratchDatabase.h"

using namespace lumora::db;
using lumora::test::BackendTest;

namespace {

// The system's calls, recorded in order; a rename fails while `cutBeforeRename` is set, as a power
// cut right before it would end the work.
class RecordedCalls : public lumora::FileSystemCalls {
public:
    bool fsyncFile(const QString& path, QString* errorText) override
    {
        calls << QStringLiteral("fsyncFile ") + QFileInfo(path).fileName();
        return lumora::SystemFileCalls().fsyncFile(path, errorText);
    }
    bool rename(const QString& from, const QString& to, bool replace, QString* errorText) override
    {
        calls << QStringLiteral("rename %1 %2").arg(QFileInfo(from).fileName(), QFileInfo(to).fileName());
        if (cutBeforeRename)
            return false;
        return lumora::SystemFileCalls().rename(from, to, replace, errorText);
    }
    bool fsyncDir(const QString& folder, QString* errorText) override
    {
        calls << QStringLiteral("fsyncDir");
        return lumora::SystemFileCalls().fsyncDir(folder, errorText);
    }
    bool remove(const QString& path, QString* errorText) override
    {
        calls << QStringLiteral("remove ") + QFileInfo(path).fileName();
        return lumora::SystemFileCalls().remove(path, errorText);
    }

    QStringList calls;
    bool cutBeforeRename = false;
};

// A small schema with every column type, a reference between tables and a numbered key.
const QStringList kPortableSchema = {
    QStringLiteral("CREATE TABLE Item (ItemNo VARCHAR(20) NOT NULL PRIMARY KEY, Name VARCHAR(100), Qty DOUBLE PRECISION, "
                   "Price {money}, Pic {blob}, Stamp {datetime}, Flag INTEGER)"),
    QStringLiteral("CREATE TABLE ItemLog (LogNo {identity}, ItemNo VARCHAR(20) NOT NULL REFERENCES Item (ItemNo), Note TEXT)"),
};

// The rights of the group and of everybody else.
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

QStringList schemaFor(const Dialect& dialect)
{
    QStringList out;
    for (const QString& s : kPortableSchema)
        out << dialect.expandTypeTokens(s);
    return out;
}

class DbAdminTest : public BackendTest {
protected:
    void TearDown() override
    {
        for (const QString& name : m_created) {
            try {
                if (DatabaseExists(conn(), name)) {
                    if (backend() == Backend::Postgres)
                        conn().execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name.toLower()));
                    else
                        DropDatabase(conn(), name);
                }
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
        BackendTest::TearDown();
    }

    // A database name of this test, dropped afterwards.
    QString newName(const char* prefix)
    {
        const QString name = QString::fromLatin1(prefix) + QStringLiteral("_") + QUuid::createUuid().toString(QUuid::Id128).left(10);
        m_created << name;
        return name;
    }

    std::unique_ptr<Connection> openDatabase(const QString& name)
    {
        auto c = std::make_unique<Connection>(databaseParams(conn().params(), name));
        QString error;
        EXPECT_TRUE(c->open(&error)) << error.toStdString();
        return c;
    }

    // A database holding the small schema and two items whose texts all carry a quote.
    QString makeFilledDatabase()
    {
        const QString name = newName("src");
        CreateDatabase(conn(), name);
        auto db = openDatabase(name);
        for (const QString& s : schemaFor(db->dialect()))
            db->execute(s);
        db->execute(QStringLiteral("INSERT INTO Item VALUES (?,?,?,?,?,?,?)"),
                    {QStringLiteral("I'1"), QStringLiteral("O'Brien \"box\"; --"), 2.5, 12.3456, m_blob,
                     QStringLiteral("2024-03-05 10:20:30"), 1});
        db->execute(QStringLiteral("INSERT INTO Item VALUES (?,?,?,?,?,?,?)"),
                    {QStringLiteral("I2"), QStringLiteral("'"), QVariant(), QVariant(), QByteArray(), QVariant(), QVariant()});
        db->execute(QStringLiteral("INSERT INTO ItemLog (ItemNo, Note) VALUES (?, ?)"), {QStringLiteral("I'1"), QStringLiteral("a'b")});
        db->execute(QStringLiteral("INSERT INTO ItemLog (ItemNo, Note) VALUES (?, ?)"), {QStringLiteral("I2"), QStringLiteral("c")});
        db->execute(QStringLiteral("CREATE TABLE Extra (Code VARCHAR(10), Amount DOUBLE PRECISION)"));
        db->execute(QStringLiteral("INSERT INTO Extra VALUES (?, ?)"), {QStringLiteral("x'"), 1.25});
        return name;
    }

    // The file of an embedded database.
    QString fileOf(const QString& name) { return databaseParams(conn().params(), name).databaseName; }
    int items(const QString& name) { return openDatabase(name)->scalar(QStringLiteral("SELECT COUNT(*) FROM Item")).toInt(); }
    // The files of the embedded store's folder that belong to no database: side copies and partial files.
    QStringList leftovers()
    {
        QStringList found;
        for (const QString& file : QDir(sqliteFolder(conn().params())).entryList(QDir::Files)) {
            if (file.contains(QLatin1String("_new")) || file.contains(QLatin1String("_old")) || file.endsWith(QLatin1String(".part")))
                found << file;
        }
        return found;
    }

    QStringList m_created;
    const QByteArray m_blob = QByteArray("\x00\x01'\xff\"\\;", 7) + QByteArray(5000, 'z');
};

TEST_P(DbAdminTest, BackupDropRestoreKeepsEveryValue)
{
    const QString name = makeFilledDatabase();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("backup.dat"));
    QString error;
    ASSERT_TRUE(BackupDatabase(conn(), name, file, schemaFor, &error)) << error.toStdString();
    ASSERT_TRUE(DropDatabase(conn(), name));
    EXPECT_FALSE(DatabaseExists(conn(), name));

    ASSERT_TRUE(RestoreDatabase(conn(), file, name, schemaFor, &error)) << error.toStdString();
    auto db = openDatabase(name);
    QSqlQuery row = db->exec(QStringLiteral("SELECT ItemNo, Name, Qty, Price, Pic, Stamp, Flag FROM Item WHERE ItemNo=?"), {QStringLiteral("I'1")});
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("O'Brien \"box\"; --"));
    EXPECT_DOUBLE_EQ(row.value(2).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(row.value(3).toDouble(), 12.3456);
    EXPECT_EQ(row.value(4).toByteArray(), m_blob);
    EXPECT_EQ(row.value(5).toString(), QStringLiteral("2024-03-05 10:20:30"));
    EXPECT_EQ(row.value(6).toInt(), 1);
    row = db->exec(QStringLiteral("SELECT Name, Qty, Price, Stamp FROM Item WHERE ItemNo='I2'"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("'"));
    EXPECT_TRUE(row.value(1).isNull());
    EXPECT_TRUE(row.value(2).isNull());
    EXPECT_TRUE(row.value(3).isNull());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Note FROM ItemLog WHERE LogNo=1")).toString(), QStringLiteral("a'b"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Code FROM Extra WHERE Amount=1.25")).toString(), QStringLiteral("x'"));

    // The restored database numbers new rows after the copied ones and keeps its references.
    db->execute(QStringLiteral("INSERT INTO ItemLog (ItemNo, Note) VALUES ('I2', 'new')"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT LogNo FROM ItemLog WHERE Note='new'")).toInt(), 3);
    try {
        db->execute(QStringLiteral("INSERT INTO ItemLog (ItemNo, Note) VALUES ('none', 'x')"));
        ADD_FAILURE() << "a log row of a missing item was accepted";
    } catch (const DbException& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::ForeignKeyViolation);
    }
    try {
        db->execute(QStringLiteral("INSERT INTO Item (ItemNo) VALUES ('I2')"));
        ADD_FAILURE() << "a duplicate key was accepted";
    } catch (const DbException& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::UniqueViolation);
    }
}

// What a backup into `file` cut short by the end of the program leaves beside it: its part file,
// a rollback journal and a write-ahead log whose committed pages (an Item table of one row) are not
// those of the next backup.
void leaveBackupCutShort(const QString& file)
{
    const QString part = file + QStringLiteral(".part");
    const QString earlier = file + QStringLiteral(".earlier");
    const QString name = QStringLiteral("cut-short-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(earlier);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        for (const char* statement : {"PRAGMA journal_mode=WAL", "PRAGMA wal_autocheckpoint=0",
                                      "CREATE TABLE Item (ItemNo VARCHAR(20) NOT NULL PRIMARY KEY, Name VARCHAR(100))",
                                      "INSERT INTO Item (ItemNo, Name) VALUES ('stale', 'cut short')"})
            ASSERT_TRUE(query.exec(QLatin1String(statement))) << statement;
        // Copied while the log still holds the pages: closing writes them into the file.
        ASSERT_TRUE(QFile::copy(earlier + QStringLiteral("-wal"), part + QStringLiteral("-wal")));
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    QFile::remove(earlier);
    for (const QString& leftover : {part, part + QStringLiteral("-journal")}) {
        QFile f(leftover);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
}

// A backup takes nothing from one to the same file that was cut short, and leaves no part of
// itself (neither its part file nor that file's journal or log), whether it succeeds or fails.
TEST_P(DbAdminTest, ABackupTakesNothingFromOneCutShortAndLeavesNoPartOfItself)
{
    const QString name = makeFilledDatabase();
    QTemporaryDir dir;
    const auto leftovers = [&dir](const QString& file) {
        return QDir(dir.path()).entryList({QFileInfo(file).fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    };
    const QString file = dir.filePath(QStringLiteral("backup.dat"));
    ASSERT_NO_FATAL_FAILURE(leaveBackupCutShort(file));
    QString error;
    ASSERT_TRUE(BackupDatabase(conn(), name, file, schemaFor, &error)) << error.toStdString();
    EXPECT_EQ(leftovers(file), QStringList());
    const QString restored = newName("restored");
    ASSERT_TRUE(RestoreDatabase(conn(), file, restored, schemaFor, &error)) << error.toStdString();
    EXPECT_EQ(openDatabase(restored)->scalar(QStringLiteral("SELECT COUNT(*) FROM Item WHERE ItemNo IN ('I''1', 'I2')")).toInt(), 2);
    EXPECT_EQ(openDatabase(restored)->scalar(QStringLiteral("SELECT COUNT(*) FROM Item")).toInt(), 2);

    // A backup that fails at its end: its name is taken by a folder.
    const QString taken = dir.filePath(QStringLiteral("taken.dat"));
    ASSERT_TRUE(QDir().mkpath(taken));
    ASSERT_NO_FATAL_FAILURE(leaveBackupCutShort(taken));
    EXPECT_FALSE(BackupDatabase(conn(), name, taken, schemaFor, &error));
    EXPECT_EQ(leftovers(taken), QStringList());
}

// Work that copies a database and then changes it: held from before the copy to the commit, the
// copy is what the transaction then changed, and nobody else writes in between. On a server,
// another session's open work refuses the hold at once.
TEST_P(DbAdminTest, AHeldDatabaseIsCopiedAsTheTransactionThatChangesItSeesIt)
{
    const QString name = makeFilledDatabase();
    auto holder = openDatabase(name);
    auto other = openDatabase(name);
    // The other connection gives up at once instead of waiting for the holder.
    other->exec(backend() == Backend::Sqlite ? QStringLiteral("PRAGMA busy_timeout=0") : QStringLiteral("SET lock_timeout TO 100"));
    const auto addItem = [&other](const char* itemNo) {
        other->execute(QStringLiteral("INSERT INTO Item (ItemNo) VALUES (?)"), {QLatin1String(itemNo)});
    };
    if (backend() == Backend::Postgres) {
        Transaction open(*other);
        addItem("open");
        Transaction tx(*holder);
        try {
            HoldDatabase(*holder);
            ADD_FAILURE() << "held while another session's work was open";
        } catch (const DbException& e) {
            EXPECT_EQ(e.kind(), DbErrorKind::LockTimeout);
        }
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("held.dat"));
    {
        Transaction tx(*holder);
        HoldDatabase(*holder);
        EXPECT_THROW(addItem("before the copy"), DbException);
        QString error;
        ASSERT_EQ(BackupInTransaction(*holder, lumora::NewFileName{dir.path(), QStringLiteral("held"), QStringLiteral(".dat")}, schemaFor, &error),
                  file)
            << error.toStdString();
        EXPECT_THROW(addItem("after the copy"), DbException);
        holder->execute(QStringLiteral("DELETE FROM ItemLog"));
        holder->execute(QStringLiteral("DELETE FROM Item"));
        tx.commit();
    }
    addItem("after the commit");
    const QString restored = newName("held");
    QString error;
    ASSERT_TRUE(RestoreDatabase(conn(), file, restored, schemaFor, &error)) << error.toStdString();
    QStringList kept;
    auto copy = openDatabase(restored);
    QSqlQuery rows = copy->exec(QStringLiteral("SELECT ItemNo FROM Item ORDER BY ItemNo"));
    while (rows.next())
        kept << rows.value(0).toString();
    EXPECT_EQ(kept, (QStringList{QStringLiteral("I'1"), QStringLiteral("I2")}));
    EXPECT_EQ(openDatabase(name)->scalar(QStringLiteral("SELECT COUNT(*) FROM Item")).toInt(), 1);
}

TEST_P(DbAdminTest, CreatingAndRestoringNeverReplaceADatabase)
{
    const QString name = makeFilledDatabase();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("backup.dat"));
    ASSERT_TRUE(BackupDatabase(conn(), name, file, schemaFor));
    {
        auto db = openDatabase(name);
        db->execute(QStringLiteral("INSERT INTO Item (ItemNo) VALUES ('after backup')"));
    }

    QString error;
    EXPECT_FALSE(RestoreDatabase(conn(), file, name, schemaFor, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_THROW(CreateDatabase(conn(), name), DbException);
    EXPECT_EQ(openDatabase(name)->scalar(QStringLiteral("SELECT COUNT(*) FROM Item")).toInt(), 3);

    // Not inside a transaction, and not from something that is not a backup.
    const QString other = newName("other");
    {
        Transaction tx(conn());
        EXPECT_FALSE(RestoreDatabase(conn(), file, other, schemaFor, &error));
        EXPECT_THROW(CreateDatabase(conn(), other), DbException);
        EXPECT_FALSE(UseDatabase(conn(), name));
    }
    QFile junk(dir.filePath(QStringLiteral("junk.dat")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database at all");
    junk.close();
    EXPECT_FALSE(RestoreDatabase(conn(), junk.fileName(), other, schemaFor, &error));
    EXPECT_FALSE(DatabaseExists(conn(), other));

    // A file registered under a new name is a database of its own.
    ASSERT_TRUE(AttachDatabase(conn(), file, other, schemaFor, &error)) << error.toStdString();
    EXPECT_EQ(openDatabase(other)->scalar(QStringLiteral("SELECT COUNT(*) FROM Item")).toInt(), 2);
}

TEST_P(DbAdminTest, RefusesBadDatabaseNames)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("none.dat"));
    for (const QString& bad : {QString(), QStringLiteral("1abc"), QStringLiteral("_abc"), QStringLiteral("a-b"),
                               QStringLiteral("a;DROP DATABASE x"), QStringLiteral("a b"), QStringLiteral("帐套"),
                               QStringLiteral("x").repeated(65), QStringLiteral("../etc")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(isValidDatabaseName(bad));
        EXPECT_FALSE(UseDatabase(conn(), bad));
        EXPECT_THROW(DropDatabase(conn(), bad), DbException);
        EXPECT_THROW(CreateDatabase(conn(), bad), DbException);
        EXPECT_FALSE(RestoreDatabase(conn(), file, bad, schemaFor));
        EXPECT_FALSE(BackupDatabase(conn(), bad, file, schemaFor));
    }
    EXPECT_TRUE(isValidDatabaseName(QStringLiteral("Pruk3")));
    EXPECT_TRUE(isValidDatabaseName(QStringLiteral("a_") + QStringLiteral("9").repeated(62)));
    EXPECT_TRUE(ConnectionAlive(conn()));
}

TEST_P(DbAdminTest, UseAndDropDatabase)
{
    const QString name = makeFilledDatabase();
    EXPECT_FALSE(UseDatabase(conn(), newName("missing")));
    EXPECT_TRUE(ConnectionAlive(conn())) << "a failed switch leaves the connection where it was";
    EXPECT_FALSE(DbObjectExists(conn(), QString(), QStringLiteral("Item")));
    EXPECT_TRUE(DbObjectExists(conn(), name, QStringLiteral("item")));
    EXPECT_FALSE(DbObjectExists(conn(), name, QStringLiteral("Nothing")));
    EXPECT_FALSE(DbObjectExists(conn(), QStringLiteral("NoSuchDb"), QStringLiteral("Item")));

    const QString home = scratch().name();
    ASSERT_TRUE(UseDatabase(conn(), name));
    EXPECT_TRUE(DbObjectExists(conn(), QString(), QStringLiteral("Item")));
    EXPECT_THROW(DropDatabase(conn(), name), DbException) << "the connection's own database";
    ASSERT_TRUE(UseDatabase(conn(), home));
    EXPECT_TRUE(DropDatabase(conn(), name));
    EXPECT_FALSE(DatabaseExists(conn(), name));
    EXPECT_THROW(DropDatabase(conn(), name), DbException);
}

TEST_P(DbAdminTest, CopiesRowsByColumnNameAndCondition)
{
    const QString name = makeFilledDatabase();
    auto source = openDatabase(name);
    conn().execute(QStringLiteral("CREATE TABLE ItemLog (LogNo %1, NOTE TEXT, ItemNo VARCHAR(20), Other INTEGER)")
                       .arg(conn().dialect().identityColumnType()));
    conn().execute(QStringLiteral("INSERT INTO ItemLog (NOTE) VALUES ('mine')"));

    CopyTableRows(*source, conn(), QStringLiteral("ItemLog"), QStringLiteral("ItemLog"), QStringLiteral("Note=?"), {QStringLiteral("a'b")});
    QSqlQuery rows = conn().exec(QStringLiteral("SELECT LogNo, NOTE, ItemNo, Other FROM ItemLog ORDER BY LogNo"));
    ASSERT_TRUE(rows.next());
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toInt(), 2) << "the target numbers its own rows";
    EXPECT_EQ(rows.value(1).toString(), QStringLiteral("a'b"));
    EXPECT_EQ(rows.value(2).toString(), QStringLiteral("I'1"));
    EXPECT_TRUE(rows.value(3).isNull());
    EXPECT_FALSE(rows.next());

    // A target without the table takes nothing and raises nothing.
    EXPECT_NO_THROW(CopyTableRows(*source, conn(), QStringLiteral("Item"), QStringLiteral("Item")));
    EXPECT_FALSE(DbObjectExists(conn(), QString(), QStringLiteral("Item")));

    EXPECT_EQ(GetMaxFieldValue(conn(), QStringLiteral("ItemLog"), QStringLiteral("LogNo")), 2);
    conn().execute(QStringLiteral("DELETE FROM ItemLog"));
    EXPECT_EQ(GetMaxFieldValue(conn(), QStringLiteral("ItemLog"), QStringLiteral("LogNo")), 0);
    EXPECT_THROW(GetMaxFieldValue(conn(), QStringLiteral("ItemLog; DROP TABLE x"), QStringLiteral("LogNo")), DbException);
}

TEST_P(DbAdminTest, DatabaseVersionIsTheNumericMaximum)
{
    conn().execute(QStringLiteral("CREATE TABLE XTUpgrade (UpgradeID INTEGER, CurrVersion VARCHAR(20))"));
    EXPECT_EQ(GetDatabaseVersion(conn()), QString());
    struct Case {
        QStringList versions;
        const char* expected;
    };
    const Case cases[] = {
        {{QStringLiteral("9.5"), QStringLiteral("10.0")}, "10.0"},
        {{QStringLiteral("3.12"), QStringLiteral("3.9"), QStringLiteral("3.15")}, "3.9"},
        {{QStringLiteral("1.0"), QStringLiteral("abc")}, "1.0"},
    };
    for (const Case& c : cases) {
        conn().execute(QStringLiteral("DELETE FROM XTUpgrade"));
        int id = 0;
        for (const QString& v : c.versions)
            conn().execute(QStringLiteral("INSERT INTO XTUpgrade VALUES (?, ?)"), {++id, v});
        EXPECT_EQ(GetDatabaseVersion(conn()).toStdString(), c.expected) << c.versions.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_P(DbAdminTest, KillDatabaseUsersEndsOtherSessions)
{
    Connection other(scratch().params());
    ASSERT_TRUE(other.open());
    int asked = 0;
    if (backend() == Backend::Sqlite) {
        EXPECT_TRUE(KillDatabaseUsers(conn(), scratch().name(), [&] { return ++asked, false; }));
        EXPECT_EQ(asked, 0);
        EXPECT_TRUE(ConnectionAlive(other));
        return;
    }
    EXPECT_FALSE(KillDatabaseUsers(conn(), scratch().name(), [&] { return ++asked, false; }));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(ConnectionAlive(other)) << "declined: nobody is disconnected";

    EXPECT_TRUE(KillDatabaseUsers(conn(), scratch().name(), [&] { return ++asked, true; }));
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(ConnectionAlive(other));
    EXPECT_TRUE(ConnectionAlive(conn())) << "the caller's own session stays";
    EXPECT_TRUE(KillDatabaseUsers(conn(), scratch().name(), [&] { return ++asked, false; }));
    EXPECT_EQ(asked, 2) << "nobody left to ask about";
}

// Backups and the databases made from them hold the operators' passwords: readable by their owner
// only, whatever rights the backup file was given on its way.
TEST_P(DbAdminTest, BackupsAndRestoredDatabasesAreReadableByTheirOwnerOnly)
{
    const QString name = makeFilledDatabase();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("backup.dat"));
    ASSERT_TRUE(BackupDatabase(conn(), name, file, schemaFor));
    EXPECT_EQ(QFileInfo(file).permissions() & kOthers, QFileDevice::Permissions());
    ASSERT_TRUE(
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QString restored = newName("restored");
    QString error;
    ASSERT_TRUE(RestoreDatabase(conn(), file, restored, schemaFor, &error)) << error.toStdString();
    EXPECT_EQ(items(restored), 2);
    if (backend() != Backend::Sqlite)
        return;
    const QString created = newName("created");
    CreateDatabase(conn(), created);
    for (const QString& database : {restored, created}) {
        EXPECT_EQ(QFileInfo(fileOf(database)).permissions() & kOthers, QFileDevice::Permissions()) << database.toStdString();
        EXPECT_TRUE(QFileInfo(fileOf(database)).permissions() & QFileDevice::ReadOwner);
    }
}

// A page overwritten in the backup is found before the file becomes a database: here the index of
// Item's key, which a copy of the rows by table scans would pass over.
TEST_P(DbAdminTest, RestoreRefusesAFileWithADamagedPage)
{
    const QString name = makeFilledDatabase();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("backup.dat"));
    ASSERT_TRUE(BackupDatabase(conn(), name, file, schemaFor));
    ASSERT_TRUE(lumora::test::DamageRootPage(file, QStringLiteral("sqlite_autoindex_Item_1")));
    const QString restored = newName("restored");
    QString error;
    EXPECT_FALSE(RestoreDatabase(conn(), file, restored, schemaFor, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(DatabaseExists(conn(), restored));
    if (backend() == Backend::Sqlite) {
        EXPECT_EQ(leftovers(), QStringList());
    }
}

// Like a server, the embedded store does not drop a database that another connection has open:
// its work would go into a file that is gone.
TEST_P(DbAdminTest, DropRefusesADatabaseInUse)
{
    const QString name = makeFilledDatabase();
    {
        auto other = openDatabase(name);
        EXPECT_THROW(DropDatabase(conn(), name), DbException);
        EXPECT_TRUE(DatabaseExists(conn(), name));
        other->execute(QStringLiteral("INSERT INTO Item (ItemNo) VALUES ('I3')"));
    }
    EXPECT_EQ(items(name), 3);
    EXPECT_TRUE(DropDatabase(conn(), name));
    EXPECT_FALSE(DatabaseExists(conn(), name));
    if (backend() == Backend::Sqlite) {
        EXPECT_EQ(QDir(sqliteFolder(conn().params())).entryList({name + QStringLiteral("*")}, QDir::Files), QStringList());
    }
}

// The staging database takes the name in one step, while the database is held alone: on the
// embedded store nobody else may have it open, and a connection opened meanwhile waits and then
// finds the new database; on a server the other sessions are ended and new ones refused. A copy
// made while it is held is the database the swap replaces, also where no connection can be opened.
TEST_P(DbAdminTest, AReplacementTakesTheNameInOneStepWithTheDatabaseAlone)
{
    const QString name = makeFilledDatabase();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("backup.dat"));
    ASSERT_TRUE(BackupDatabase(conn(), name, file, schemaFor));
    const QString staging = StagingDatabaseName(name);
    m_created << staging;
    ASSERT_TRUE(RestoreDatabase(conn(), file, staging, schemaFor));
    openDatabase(name)->execute(QStringLiteral("INSERT INTO Item (ItemNo) VALUES ('replaced')"));

    auto other = openDatabase(name);
    if (backend() == Backend::Sqlite) {
        QString why;
        EXPECT_EQ(SoleUse::take(conn(), name, &why), nullptr) << "another connection has it open";
        EXPECT_FALSE(why.isEmpty());
        other.reset();
    }
    std::atomic<int> seenByLate{-1};
    std::thread late;
    QString kept;
    {
        const std::unique_ptr<SoleUse> alone = SoleUse::take(conn(), name);
        ASSERT_NE(alone, nullptr);
        if (backend() == Backend::Postgres) {
            EXPECT_FALSE(ConnectionAlive(*other)) << "ended";
            Connection refused(databaseParams(conn().params(), name));
            EXPECT_FALSE(refused.open()) << "closed to new connections";
        } else {
            late = std::thread([params = databaseParams(conn().params(), name), &seenByLate] {
                Connection waiting(params);
                if (waiting.open())
                    seenByLate = waiting.scalar(QStringLiteral("SELECT COUNT(*) FROM Item")).toInt();
            });
            QThread::msleep(300);
            EXPECT_EQ(seenByLate.load(), -1) << "a connection waits while the database is held";
        }
        QString why;
        kept = alone->backupToNewFile(lumora::NewFileName{dir.path(), QStringLiteral("kept"), QStringLiteral(".dat")}, schemaFor, &why);
        EXPECT_EQ(kept, dir.filePath(QStringLiteral("kept.dat"))) << why.toStdString();
        alone->swap(staging);
    }
    if (late.joinable())
        late.join();
    if (backend() == Backend::Sqlite) {
        EXPECT_EQ(seenByLate.load(), 2) << "and then finds the new database under the name";
    }
    EXPECT_FALSE(DatabaseExists(conn(), staging));
    EXPECT_EQ(items(name), 2);
    const QString copy = newName("copy");
    ASSERT_TRUE(RestoreDatabase(conn(), kept, copy, schemaFor));
    EXPECT_EQ(openDatabase(copy)->scalar(QStringLiteral("SELECT COUNT(*) FROM Item WHERE ItemNo='replaced'")).toInt(), 1);
    if (backend() == Backend::Sqlite) {
        EXPECT_EQ(leftovers(), QStringList());
    } else {
        EXPECT_EQ(conn()
                      .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname LIKE ?"),
                              {name.toLower() + QStringLiteral("\\_%")})
                      .toInt(),
                  0);
    }
}

// A program killed while it had the database open leaves its last transactions in the write-ahead
// log beside the file. A replacement cut short before its rename keeps them; one that completes
// reaches the disk in order: the staging file, its rename, the folder, and only then the removal of
// the old side files.
TEST_P(DbAdminTest, AReplacementCutShortKeepsTheLastTransactionsAndCompletesInADurableOrder)
{
    if (backend() != Backend::Sqlite)
        GTEST_SKIP() << "a server keeps its own files";
    const QString name = makeFilledDatabase();
    QTemporaryDir dir;
    const QString backup = dir.filePath(QStringLiteral("backup.dat"));
    ASSERT_TRUE(BackupDatabase(conn(), name, backup, schemaFor));
    const QString staging = StagingDatabaseName(name);
    m_created << staging;
    ASSERT_TRUE(RestoreDatabase(conn(), backup, staging, schemaFor));
    {
        // The files as the killed program left them: the row committed, in the log only.
        auto killed = openDatabase(name);
        killed->execute(QStringLiteral("INSERT INTO Item (ItemNo) VALUES ('last')"));
        for (const char* suffix : {"", "-wal"})
            ASSERT_TRUE(QFile::copy(fileOf(name) + QLatin1String(suffix), dir.filePath(QStringLiteral("left") + QLatin1String(suffix))));
    }
    for (const char* suffix : {"", "-wal"}) {
        QFile::remove(fileOf(name) + QLatin1String(suffix));
        ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("left") + QLatin1String(suffix)), fileOf(name) + QLatin1String(suffix)));
    }
    ASSERT_TRUE(QFileInfo::exists(fileOf(name) + QStringLiteral("-wal")));

    RecordedCalls cut;
    cut.cutBeforeRename = true;
    {
        const std::unique_ptr<SoleUse> alone = SoleUse::take(conn(), name);
        ASSERT_NE(alone, nullptr);
        EXPECT_THROW(alone->swap(staging, cut), DbException);
    }
    EXPECT_EQ(items(name), 3) << "the row the log held is still there";
    EXPECT_TRUE(DatabaseExists(conn(), staging));

    RecordedCalls calls;
    {
        const std::unique_ptr<SoleUse> alone = SoleUse::take(conn(), name);
        ASSERT_NE(alone, nullptr);
        alone->swap(staging, calls);
    }
    const QString file = QFileInfo(fileOf(name)).fileName();
    const QString stagingFile = QFileInfo(fileOf(staging)).fileName();
    QStringList expected{QStringLiteral("fsyncFile ") + stagingFile, QStringLiteral("rename %1 %2").arg(stagingFile, file),
                         QStringLiteral("fsyncDir")};
    for (const QString& side : {file, stagingFile})
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            expected << QStringLiteral("remove ") + side + QLatin1String(suffix);
    expected << QStringLiteral("fsyncDir");
    EXPECT_EQ(calls.calls, expected);
    EXPECT_EQ(items(name), 2) << "the restored database";
    EXPECT_FALSE(DatabaseExists(conn(), staging));
    EXPECT_EQ(leftovers(), QStringList());
}

// What an interrupted replacement left is tidied: the copy an earlier version set aside while the
// name had none is put back, a database left closed to connections is opened, staging copies and
// partial files go. A database someone has open is left alone.
TEST_P(DbAdminTest, RecoveryPutsBackTheSetAsideDatabaseAndTidies)
{
    const QString name = makeFilledDatabase();
    const QString setAside = name + QStringLiteral("_old0123456789ab");
    const QString staged = name + QStringLiteral("_new0123456789ab");
    m_created << setAside << staged;
    if (backend() == Backend::Sqlite) {
        ASSERT_TRUE(QFile::rename(fileOf(name), fileOf(setAside)));
        ASSERT_TRUE(QFile::copy(fileOf(setAside), fileOf(staged)));
        for (const QString& junk :
             {fileOf(staged) + QStringLiteral("-wal"), fileOf(name) + QStringLiteral(".0123456789abcdef0123456789abcdef.part")}) {
            QFile f(junk);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        {
            // A replacement running elsewhere holds the name.
            const auto held = DatabaseFileLock::acquire(fileOf(name), DatabaseFileLock::Mode::Shared, 0);
            ASSERT_NE(held, nullptr);
            RecoverReplacement(conn(), name, false);
            EXPECT_FALSE(QFileInfo::exists(fileOf(name)));
            EXPECT_EQ(leftovers().size(), 4);
        }
        RecoverReplacement(conn(), name, false);
        EXPECT_EQ(leftovers(), QStringList());
    } else {
        conn().execute(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(name.toLower(), setAside.toLower()));
        CreateDatabase(conn(), staged);
        RecoverReplacement(conn(), name, false);
        EXPECT_TRUE(DatabaseExists(conn(), staged)) << "another workstation may be building it";
        conn().execute(QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS false").arg(name.toLower()));
        RecoverReplacement(conn(), name, true);
        EXPECT_FALSE(DatabaseExists(conn(), staged));
        EXPECT_FALSE(DatabaseExists(conn(), setAside));
    }
    ASSERT_TRUE(DatabaseExists(conn(), name));
    EXPECT_EQ(items(name), 2) << "the set-aside copy is the database again, and open to connections";
}

LUMORA_INSTANTIATE_BACKENDS(DbAdminTest);

} // namespace
