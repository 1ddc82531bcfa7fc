#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUuid>

#include "platform/db/DbAdmin.h"
#include "tests/support/ScratchDatabase.h"

using namespace lumora::db;
using lumora::test::BackendTest;

namespace {

// A small schema with every column type, a reference between tables and a numbered key.
const QStringList kPortableSchema = {
    QStringLiteral("CREATE TABLE Item (ItemNo VARCHAR(20) NOT NULL PRIMARY KEY, Name VARCHAR(100), Qty DOUBLE PRECISION, "
                   "Price {money}, Pic {blob}, Stamp {datetime}, Flag INTEGER)"),
    QStringLiteral("CREATE TABLE ItemLog (LogNo {identity}, ItemNo VARCHAR(20) NOT NULL REFERENCES Item (ItemNo), Note TEXT)"),
};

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

LUMORA_INSTANTIATE_BACKENDS(DbAdminTest);

} // namespace
