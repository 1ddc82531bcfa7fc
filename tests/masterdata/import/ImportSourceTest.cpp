/*
 * Exercises the readers beneath the import without any wizard or account set. Workbook fixtures
 * are opened and their tables, columns and rows compared, each opener is made to fail and must
 * throw a SourceError with a text, and SQL Server logins are turned into connection strings
 * without connecting. The tests share no state beyond the fixture folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "masterdata/import/ImportSource.h"
#include "tests/support/Utf8.h"

using namespace lumora;
using namespace lumora::masterdata;

namespace {

// LUMORA_IMPORT_FIXTURES must expand to a string literal, as QStringLiteral accepts nothing else.
QString fixture(const char* name)
{
    return QDir(QStringLiteral(LUMORA_IMPORT_FIXTURES)).filePath(QString::fromLatin1(name));
}

using test::u;

// Both workbook kinds are tables of sheets with their first row as column names; cells keep their
// types (numbers stay numbers, empty cells are Null) and a sheet's short rows are padded.
TEST(ImportSource, WorkbooksAreSheetsOfTypedRows)
{
    struct Case {
        const char* file;
        QStringList sheets;
        const char* firstColumn;
    };
    const Case cases[] = {
        {"goods-zh.xlsx", {u("商品"), u("会员")}, "商品编号"},
        {"goods-en.xls", {QStringLiteral("Goods")}, "Goods Code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<ImportSource> source = OpenWorkbookSource(fixture(c.file));
        EXPECT_EQ(source->tables(), c.sheets);
        const QStringList columns = source->columns(c.sheets.first());
        ASSERT_EQ(columns.size(), 8);
        EXPECT_EQ(columns.first(), u(c.firstColumn));
        const SourceRows rows = source->rows(c.sheets.first());
        EXPECT_EQ(rows.columns, columns);
        // Seven data rows: the heading row is not among them, so index 0 is already G001.
        ASSERT_EQ(rows.rows.size(), 7u);
        for (const QVariantList& row : rows.rows)
            EXPECT_EQ(row.size(), 8);
        EXPECT_EQ(rows.rows[0][0], QVariant(u("G001")));
        // 12.5 has an exact binary form, so comparing for equality is sound.
        EXPECT_EQ(rows.rows[0][4].toDouble(), 12.5);
        EXPECT_TRUE(rows.rows[1][4].isNull()) << "an empty cell";
        // Text in the price column is passed on as it stands; refusing it as not a number is left
        // to the import.
        EXPECT_EQ(rows.rows[3][4], QVariant(u("abc")));
        // The reader must not shorten long text, or the import's limit of 100 characters would
        // never see the 101.
        EXPECT_EQ(rows.rows[4][1].toString().size(), 101);
        EXPECT_THROW(source->columns(QStringLiteral("Nope")), SourceError);
    }
}

// A missing file, a file that is no database and a server nobody answers on are reported with the
// reader's or driver's words, quickly.
TEST(ImportSource, UnreadableSourcesAreReported)
{
    QTemporaryDir folder;
    const QString notMdb = folder.filePath(QStringLiteral("plain.mdb"));
    QFile file(notMdb);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    // Closed before use so that the buffered bytes are on disk when the opener reads them.
    file.close();

    // Returns the error's text, or an empty string when nothing was thrown, so one non-empty check
    // proves both the throw and its text. Other exception types pass through and fail the test.
    const auto message = [](const std::function<void()>& open) {
        try {
            open();
        } catch (const SourceError& e) {
            return e.text();
        }
        return QString();
    };
    EXPECT_FALSE(message([&] { OpenWorkbookSource(folder.filePath(QStringLiteral("none.xlsx"))); }).isEmpty());
    EXPECT_FALSE(message([&] { OpenAccessSource(folder.filePath(QStringLiteral("none.mdb"))); }).isEmpty());
    EXPECT_FALSE(message([&] { OpenAccessSource(notMdb); }).isEmpty());
    EXPECT_FALSE(message([&] { OpenAccessSource(fixture("goods-zh.xlsx")); }).isEmpty());

    QElapsedTimer timer;
    timer.start();
    const QString refused = message([] { OpenSqlServerSource({QStringLiteral("127.0.0.1,1"), QStringLiteral("sa"), QString(), QStringLiteral("shop"), 3}); });
    EXPECT_FALSE(refused.isEmpty());
    // Milliseconds, checked after the call returns: this catches a slow refusal but does not cut
    // short a hanging one.
    EXPECT_LT(timer.elapsed(), 30000);
}

// The login's values stay values: a ';' or '}' in a password cannot add a setting of its own.
TEST(ImportSource, SqlServerConnectionTextBracesEveryValue)
{
    struct Case {
        SqlServerLogin login;
        const char* text;
    };
    const Case cases[] = {
        {{QStringLiteral("."), QStringLiteral("sa"), QStringLiteral("pw"), QStringLiteral(" shop ")},
         "DRIVER={FreeTDS};SERVER={127.0.0.1};DATABASE={shop};UID={sa};PWD={pw};TDS_Version=7.4;ClientCharset=UTF-8"},
        {{QStringLiteral("db.example, 1533"), QStringLiteral("o'neil"), QStringLiteral("a;b}c;DATABASE=x"), QStringLiteral("shop")},
         "DRIVER={FreeTDS};SERVER={db.example};PORT={1533};DATABASE={shop};UID={o'neil};PWD={a;b}}c;DATABASE=x};TDS_Version=7.4;"
         "ClientCharset=UTF-8"},
        {{QStringLiteral("(local)"), QStringLiteral("sa"), QString(), QStringLiteral("shop")},
         "DRIVER={FreeTDS};SERVER={127.0.0.1};DATABASE={shop};UID={sa};PWD={};TDS_Version=7.4;ClientCharset=UTF-8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SqlServerConnectionString(c.login).toStdString(), c.text);
}

} // namespace
