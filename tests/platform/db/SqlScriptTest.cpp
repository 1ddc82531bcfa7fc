/*
 * Checks how SQL scripts are cut up and run. Tables of named cases feed three text functions that
 * need no database: one cuts at GO lines, one at semicolons, and one says whether a text holds a
 * second statement. The last two tests run whole scripts, from a string and from a file, on the
 * connection of the backend under test and then read the tables back to see what ran. A new case
 * is one more line in a table, and its name becomes part of the test's name.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/db/SqlScript.h"
#include "tests/support/ScratchDatabase.h"

using namespace lumora::db;
using lumora::test::BackendTest;

namespace {

// One text and the pieces expected from it, used for batches and statements alike. An empty list
// means that nothing is left to run.
struct SplitCase {
    const char* name;
    const char* text;
    std::vector<const char*> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SplitCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

QStringList toList(const std::vector<const char*>& items)
{
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

QStringList trimmed(QStringList list)
{
    for (QString& s : list)
        s = s.trimmed();
    return list;
}

class SplitBatches : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitBatches, EndsBatchesOnlyAtGoLinesOutsideTexts)
{
    // Blanks and line ends around a batch are left out of the comparison; those within it count,
    // as in the case with a quoted GO.
    EXPECT_EQ(trimmed(SplitSqlBatches(QString::fromUtf8(GetParam().text))), toList(GetParam().expected));
}

// Blanks around GO and its letter case do not matter, but the line must hold nothing else: GOTO;
// and GO; stay in their batch. A batch of blanks or comments alone is dropped, so three GO lines
// with a note between them and a; at the end give one batch. Case names must differ within the
// suite and may hold letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitBatches,
    ::testing::Values(
        SplitCase{"LastBatchWithoutGo", "a;\nGO\nb;", {"a;", "b;"}},
        SplitCase{"BlankAndLowerCaseGo", "a;\n  go  \nb;\r\nGo\r\n", {"a;", "b;"}},
        SplitCase{"EmptyBatchesDropped", "GO\n\nGO\n-- only a note\nGO\na;", {"a;"}},
        SplitCase{"GoInsideQuotedText", "INSERT INTO t VALUES ('first\nGO\nlast');\nGO\nb;", {"INSERT INTO t VALUES ('first\nGO\nlast');", "b;"}},
        SplitCase{"GoInsideBlockComment", "/* note\nGO\n*/ a;\nGO\nb;", {"/* note\nGO\n*/ a;", "b;"}},
        SplitCase{"GoAsPartOfAWord", "GOTO;\nGO;\nGO\nb;", {"GOTO;\nGO;", "b;"}}),
    [](const auto& info) { return std::string(info.param.name); });

class SplitStatements : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitStatements, SplitsAtSemicolonsOfCodeOnly)
{
    // Compared without trimming, unlike the batches: "a; b ;c" has to come back as a, b and c,
    // with neither blanks nor semicolons.
    EXPECT_EQ(SplitSqlStatements(QString::fromUtf8(GetParam().text)), toList(GetParam().expected));
}

// Semicolons between a trigger's BEGIN and its END belong to the body, and the END of a CASE must
// not be taken for that END. In TriggerBody, BEGIN opens the body, CASE opens a second level, the
// END before the bracket closes it and the last END closes the body, so the cut comes just before
// SELECT 5. A plain BEGIN; opens no body and gives three statements. A comment next to code stays
// with its statement.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitStatements,
    ::testing::Values(
        SplitCase{"Plain", "a; b ;c", {"a", "b", "c"}},
        SplitCase{"QuotedSemicolonAndDoubledQuote", "INSERT INTO t VALUES ('x;y', 'it''s;');SELECT 1",
                  {"INSERT INTO t VALUES ('x;y', 'it''s;')", "SELECT 1"}},
        SplitCase{"QuotedIdentifier", "SELECT \"a;b\" FROM t; SELECT 2", {"SELECT \"a;b\" FROM t", "SELECT 2"}},
        SplitCase{"Comments", "SELECT 1 -- one; two\n; /* three; */ SELECT 4;", {"SELECT 1 -- one; two", "/* three; */ SELECT 4"}},
        SplitCase{"CommentOnlyDropped", "-- nothing here;\n;  /* nor; here */ ;", {}},
        SplitCase{"TriggerBody",
                  "CREATE TRIGGER tr AFTER INSERT ON t BEGIN UPDATE c SET n=n+1; "
                  "INSERT INTO l VALUES (CASE WHEN new.a>0 THEN 'p;' ELSE 'n' END); END; SELECT 5",
                  {"CREATE TRIGGER tr AFTER INSERT ON t BEGIN UPDATE c SET n=n+1; "
                   "INSERT INTO l VALUES (CASE WHEN new.a>0 THEN 'p;' ELSE 'n' END); END",
                   "SELECT 5"}},
        SplitCase{"TemporaryTrigger", "create temp trigger x before delete on t begin select 1; end;select 2",
                  {"create temp trigger x before delete on t begin select 1; end", "select 2"}},
        SplitCase{"BeginTransactionIsNoTrigger", "BEGIN; SELECT 1; END;", {"BEGIN", "SELECT 1", "END"}},
        SplitCase{"DollarQuotedBody",
                  "CREATE FUNCTION f() RETURNS trigger AS $body$ BEGIN x := 1; RETURN NEW; END $body$ LANGUAGE plpgsql; SELECT 6",
                  {"CREATE FUNCTION f() RETURNS trigger AS $body$ BEGIN x := 1; RETURN NEW; END $body$ LANGUAGE plpgsql",
                   "SELECT 6"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A text and the answer expected from IsSingleStatement; false means that something to run follows
// a semicolon.
struct OneStatementCase {
    const char* name;
    const char* text;
    bool single;
};

void PrintTo(const OneStatementCase& c, std::ostream* os)
{
    *os << c.name;
}

class OneStatement : public ::testing::TestWithParam<OneStatementCase> {};

// Whether a text would run a second statement on PostgreSQL: what the engine reads as quoted text,
// name or comment hides its ";", nothing else does.
TEST_P(OneStatement, FindsASecondStatementWhereTheEngineWouldRunOne)
{
    EXPECT_EQ(IsSingleStatement(QString::fromUtf8(GetParam().text)), GetParam().single);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OneStatement,
    ::testing::Values(
        OneStatementCase{"Plain", "SELECT 1 FROM t", true},
        OneStatementCase{"TrailingSemicolonsBlanksAndComment", "SELECT 1; ;\n -- done; really\n /* and; here */", true},
        OneStatementCase{"SemicolonInTextNameAndComments", "SELECT 'a;b' AS \"x;y\" FROM t -- c;\n/* d; */ WHERE 1=1", true},
        OneStatementCase{"SecondStatement", "SELECT 1 AS x; DELETE FROM JBGoods --", false},
        OneStatementCase{"AfterAComment", "SELECT 1; /* note */ DELETE FROM t", false},
        OneStatementCase{"DoubledQuoteStaysInside", "SELECT 'it'';s'; ", true},
        OneStatementCase{"BackslashIsNoEscapeInPlainText", "SELECT 'x\\'; DELETE FROM t; --'", false},
        OneStatementCase{"EscapeStringKeepsTheQuote", "SELECT E'\\'; x'", true},
        OneStatementCase{"EscapeStringEnds", "SELECT E'\\''; DELETE FROM t; --'", false},
        OneStatementCase{"PrefixIsPartOfAName", "SELECT 1 WHERE a LIKE'x\\'; DELETE FROM t; --'", false},
        OneStatementCase{"DollarQuotedBody",
                         "CREATE FUNCTION f() RETURNS trigger AS $body$ BEGIN x := 1; RETURN NEW; END $body$ LANGUAGE plpgsql", true},
        OneStatementCase{"DollarQuoteAfterANumber", "SELECT 1$$ ' $$; DELETE FROM t; --'", false},
        OneStatementCase{"DollarSignsOfAName", "SELECT a$$; DELETE FROM t; --$$", false},
        OneStatementCase{"ParameterIsNoQuote", "SELECT $1; DELETE FROM t; $1", false},
        OneStatementCase{"DollarQuotedPayload", "SELECT 1 AS x; UPDATE JBGoods SET GoodsName=$$pwned$$ --", false},
        OneStatementCase{"NestedCommentEndsLate", "SELECT 1 /* a /* b */ ' */; DELETE FROM t; --'", false},
        OneStatementCase{"NestedCommentHidesAll", "SELECT 1 /* a /* b */ ; DELETE FROM t; */", true},
        OneStatementCase{"QuotedIdentifierEnds", "SELECT \"a\"\"b\"; DELETE FROM t", false}),
    [](const auto& info) { return std::string(info.param.name); });

class ScriptRunner : public BackendTest {
protected:
    // toInt gives 0 for a value that is invalid or no number, so a check for 0 could not tell an
    // empty table from a missing result.
    int count(const QString& sql) { return conn().scalar(sql).toInt(); }
};

TEST_P(ScriptRunner, RunsBatchesWithTextsTriggersAndComments)
{
    QString trigger;
    // In SQLite the statements stand in the trigger itself, so the end of its body has to be found
    // among the semicolons. PostgreSQL needs a function, whose body is enclosed in $$. Both write
    // to the same Counter table, so the checks below serve both.
    if (backend() == Backend::Sqlite) {
        trigger = QStringLiteral("CREATE TRIGGER TR_Goods AFTER INSERT ON JBGoods BEGIN\n"
                                 "  UPDATE Counter SET N = N + 1;\n"
                                 "  UPDATE Counter SET Last = CASE WHEN new.Name LIKE '%;%' THEN 'semi' ELSE 'plain' END;\n"
                                 "END;\n");
    } else {
        trigger = QStringLiteral("CREATE FUNCTION count_goods() RETURNS trigger AS $$\n"
                                 "BEGIN\n"
                                 "  UPDATE Counter SET N = N + 1;\n"
                                 "  UPDATE Counter SET Last = CASE WHEN new.Name LIKE '%;%' THEN 'semi' ELSE 'plain' END;\n"
                                 "  RETURN NEW;\n"
                                 "END $$ LANGUAGE plpgsql;\n"
                                 "CREATE TRIGGER TR_Goods AFTER INSERT ON JBGoods FOR EACH ROW EXECUTE FUNCTION count_goods();\n");
    }
    // Three batches, cut by a lower-case go and an upper-case GO. The GO line within the second
    // goods name is data, and the last insert ends with neither a semicolon nor a GO.
    const QString script = QStringLiteral("-- goods and a counter\n"
                                          "CREATE TABLE JBGoods (GoodsNo VARCHAR(10) PRIMARY KEY, Name VARCHAR(100));\n"
                                          "CREATE TABLE Counter (N INTEGER, Last VARCHAR(10));\n"
                                          "INSERT INTO Counter VALUES (0, NULL);\n"
                                          "go\n")
        + trigger
        + QStringLiteral("GO\n"
                         "/* rows; with texts that look like code */\n"
                         "INSERT INTO JBGoods VALUES ('1', 'a;b');\n"
                         "INSERT INTO JBGoods VALUES ('2', 'it''s\n"
                         "GO\n"
                         "on');\n"
                         "INSERT INTO JBGoods VALUES ('3', ':colon ?mark')");
    QString error;
    ASSERT_TRUE(ExecSqlScript(conn(), script, &error)) << error.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoods")), 3);
    // The counter starts at 0 and the trigger adds 1 for each of the three inserts.
    EXPECT_EQ(count(QStringLiteral("SELECT N FROM Counter")), 3);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Name FROM JBGoods WHERE GoodsNo='2'")).toString(), QStringLiteral("it's\nGO\non"));
    // A colon or a question mark within a text must not be taken for a placeholder of a bound
    // value.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Name FROM JBGoods WHERE GoodsNo='3'")).toString(), QStringLiteral(":colon ?mark"));
}

// The second batch holds a good insert followed by a failing one. What ran before the failure
// stays, even from the same batch, and the batch after it does not run.
TEST_P(ScriptRunner, StopsAtTheFirstFailureKeepingWhatRan)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("upgrade.sql"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("CREATE TABLE T1 (A INTEGER);\nGO\nINSERT INTO T1 VALUES (1);\nINSERT INTO NoSuchTable VALUES (2);\nGO\n"
               "CREATE TABLE T2 (B INTEGER);\n");
    // QFile buffers its writes, so the file is closed before the script is read; otherwise its end
    // could be missing.
    file.close();

    QString error;
    EXPECT_FALSE(ExecSqlScriptFile(conn(), path, &error));
    // PostgreSQL folds unquoted names to lower case, so its message may spell the table
    // differently from the script.
    EXPECT_TRUE(error.contains(QLatin1String("nosuchtable"), Qt::CaseInsensitive)) << error.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T1")), 1);
    // An invalid value means that the query found no row, so T2 was not created.
    EXPECT_FALSE(conn().scalar(conn().dialect().objectExistsSql(), {QStringLiteral("T2")}).isValid());

    EXPECT_FALSE(ExecSqlScriptFile(conn(), dir.filePath(QStringLiteral("missing.sql")), &error));
    EXPECT_TRUE(error.contains(QLatin1String("missing.sql"))) << error.toStdString();
}

// A TEST_P suite that is not instantiated runs no tests, so this line has to stay with the
// fixture.
LUMORA_INSTANTIATE_BACKENDS(ScriptRunner);

} // namespace
