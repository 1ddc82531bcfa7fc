/*
 * Checks the SQL that filter rows are turned into, mostly by running it: a fragment is appended to
 * a query on the small Probe table and the selected codes are compared with the expected ones. The
 * shared expectations live in member functions of the first fixture, and a second fixture repeats
 * them over a session opened after the database's quoting setting was changed. The later tests
 * need no database; they cover the readable explanation, the values and columns that are refused,
 * the length limit and the choices offered for each kind of field.
 */
#include <gtest/gtest.h>

#include <QSet>

#include <memory>

#include "framework/metadata/FilterSql.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/VisibleTexts.h"

using namespace lumora;
using namespace lumora::metadata;

namespace {

// Rows the fragments are run against: quotes, "%" and "_" in names, dates at the ends of a month.
class FilterSqlTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        test::BackendTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        conn().execute(QStringLiteral("CREATE TABLE Probe (Code VARCHAR(10), Name VARCHAR(40), Price DOUBLE PRECISION, "
                                      "BillDate VARCHAR(19), TypeCode VARCHAR(20))"));
        // The rows sit on the edges that the cases probe. A1 and A2 are the first and last moments
        // of January, A3 is the midnight right after it and A4 the day before. A1 holds a real
        // percent sign where A3 has an x, so a percent sign read as a wildcard would select both.
        // The type codes share the prefix 0001 except for A3.
        const QVariantList rows[] = {
            {"A1", "O'Brien 50%", 5.0, "2024-01-01 08:00:00", "0001"},
            {"A2", "plain", 12.5, "2024-01-31 23:59:59", "00010002"},
            {"A3", "50x off", 3.0, "2024-02-01 00:00:00", "0002"},
            {"A4", "o'brien", 7.0, "2023-12-31 10:00:00", "0001X"},
        };
        for (const QVariantList& row : rows)
            conn().execute(QStringLiteral("INSERT INTO Probe VALUES (?,?,?,?,?)"), row);
    }

    // Returns the codes that a fragment selects. The fragment follows "WHERE 1=1", so it must be
    // empty or start with a connective, and the fixed order lets the result be compared as a list.
    QStringList select(const QString& fragment)
    {
        QStringList codes;
        QSqlQuery q = session().exec(QStringLiteral("SELECT Code FROM Probe WHERE 1=1 ") + fragment + QStringLiteral(" ORDER BY Code"));
        while (q.next())
            codes << q.value(0).toString();
        return codes;
    }

    // The connection the fragments run on.
    virtual db::Connection& session() { return conn(); }

    // The bodies of these two are kept outside the TEST_P blocks so that the derived fixture can
    // run them again. They reach the database through select(), and so through the virtual
    // session().
    void expectEachKindAndOperatorSelectsTheRightRows();
    void expectHostileValuesAreRefusedOrMatchLiterally();
};

// Builds one filter row as a dialog would leave it. The field name doubles as the caption and the
// first value as the display text, so tests of the explanation must overwrite CFieldName and
// CValue themselves. The connective defaults to 并且 (and).
FilterCondition row(const char* field, int dataType, const char* op, const QString& v1, const QString& v2 = {},
                    const char* andOr = "并且")
{
    FilterCondition c;
    c.FieldsName = QString::fromLatin1(field);
    c.CFieldName = QString::fromLatin1(field);
    c.DataType = dataType;
    c.Operator = QString::fromUtf8(op);
    c.AndOr = QString::fromUtf8(andOr);
    c.CValue1 = v1;
    c.CValue2 = v2;
    c.CValue = v1;
    return c;
}

TEST_P(FilterSqlTest, EachKindAndOperatorSelectsTheRightRows)
{
    expectEachKindAndOperatorSelectsTheRightRows();
}

void FilterSqlTest::expectEachKindAndOperatorSelectsTheRightRows()
{
    struct Case {
        FilterCondition condition;
        QStringList codes;
    };
    // 左包含 tests the end of the text and 右包含 its beginning, the reverse of what left and right
    // suggest. Dates cover whole days: the range from 2024-01-01 to 2024-01-31 includes A2 at
    // 23:59:59 but not A3 one second later. The code prefix 0001 selects 0001, 00010002 and 0001X,
    // and spaces around a number, as in " 5 ", are ignored.
    const Case cases[] = {
        {row("Name", FilterText, "等于", QString::fromUtf8("O'Brien 50%")), {"A1"}},
        {row("Name", FilterText, "不等于", QString::fromUtf8("plain")), {"A1", "A3", "A4"}},
        {row("Name", FilterText, "包含", QString::fromUtf8("50%")), {"A1"}},           // "%" matches itself only
        {row("Name", FilterText, "包含", QString::fromUtf8("o'brien")), {"A1", "A4"}}, // without regard to case
        {row("Name", FilterText, "不包含", QString::fromUtf8("'")), {"A2", "A3"}},
        {row("Name", FilterText, "左包含", QString::fromUtf8("off")), {"A3"}}, // ends with
        {row("Name", FilterText, "右包含", QString::fromUtf8("50_")), {}},     // "_" matches itself only
        {row("Name", FilterText, "右包含", QString::fromUtf8("50x")), {"A3"}}, // begins with
        {row("Price", FilterNumber, "大于", QString::fromUtf8("5")), {"A2", "A4"}},
        {row("Price", FilterNumber, "小于", QString::fromUtf8("5")), {"A3"}},
        {row("Price", FilterNumber, "大于等于", QString::fromUtf8("5")), {"A1", "A2", "A4"}},
        {row("Price", FilterNumber, "小于等于", QString::fromUtf8(" 5 ")), {"A1", "A3"}},
        {row("Price", FilterNumber, "等于", QString::fromUtf8("12.5")), {"A2"}},
        {row("Price", FilterNumber, "不等于", QString::fromUtf8("-5")), {"A1", "A2", "A3", "A4"}},
        {row("BillDate", FilterDate, "属于", QString::fromUtf8("2024-01-01"), QString::fromUtf8("2024-01-31")), {"A1", "A2"}},
        // One end left empty: the range is open on that side, never compared with an empty date.
        {row("BillDate", FilterDate, "属于", QString::fromUtf8("2024-01-31"), QString()), {"A2", "A3"}},
        {row("BillDate", FilterDate, "属于", QString(), QString::fromUtf8("2024-01-01")), {"A1", "A4"}},
        {row("BillDate", FilterDate, "等于", QString::fromUtf8("2024-01-31")), {"A2"}},
        {row("TypeCode", FilterCodePrefix, "等于", QString::fromUtf8("0001")), {"A1", "A2", "A4"}},
        {row("Code", FilterTextKey, "等于", QString::fromUtf8("A3")), {"A3"}},
        {row("Price", FilterNumberKey, "等于", QString::fromUtf8("7")), {"A4"}},
        {row("Name", FilterText, "属于", QString::fromUtf8("x")), {"A1", "A2", "A3", "A4"}}, // not offered: connective only
    };
    for (const Case& c : cases) {
        const FilterSql built = BuildFilterSql({c.condition});
        SCOPED_TRACE(built.sql.toStdString());
        // The connective " and " is five characters long, so mid(5) is the bare condition. For an
        // operator not offered for the field nothing is left after it; the fragment then becomes
        // empty and all four rows are selected.
        EXPECT_TRUE(built.sql.startsWith(QStringLiteral(" and ")));
        // A fragment that stands alone in the condition text.
        const QString fragment = built.sql.mid(5).isEmpty() ? QString() : QStringLiteral(" and ") + built.sql.mid(5);
        EXPECT_EQ(select(fragment), c.codes);
    }
}

TEST_P(FilterSqlTest, ConnectivesJoinRowsAndTheLeadingOneIsStripped)
{
    struct Case {
        QList<FilterCondition> rows;
        QStringList codes;
    };
    // First case: plain selects A2 and a price of at least 7 selects A2 and A4, so Or gives both.
    // Second case: o'b selects A1 and A4, a price above 5 selects A2 and A4, so And leaves A4. The
    // connective is accepted in Chinese or as "or", and " OR " with spaces and capitals on a
    // single row must be stripped as well.
    const Case cases[] = {
        // Or binds each row on its own: the date range stays whole.
        {{row("Name", FilterText, "等于", QString::fromUtf8("plain")), row("Price", FilterNumber, "大于等于", QString::fromUtf8("7"), {}, "或者")}, {"A2", "A4"}},
        {{row("Name", FilterText, "包含", QString::fromUtf8("o'b")), row("Price", FilterNumber, "大于", QString::fromUtf8("5"), {}, "并且")}, {"A4"}},
        {{row("Code", FilterTextKey, "等于", QString::fromUtf8("A3")), row("BillDate", FilterDate, "属于", QString::fromUtf8("2024-01-01"), QString::fromUtf8("2024-01-01"), "or")},
         {"A1", "A3"}},
        {{row("Code", FilterTextKey, "等于", QString::fromUtf8("A3"), {}, " OR ")}, {"A3"}},
    };
    for (const Case& c : cases) {
        const FilterSql built = BuildFilterSql(c.rows);
        SCOPED_TRACE(built.sql.toStdString());
        const QString condition = StripLeadingConnective(built.sql);
        EXPECT_FALSE(condition.trimmed().startsWith(QStringLiteral("and"), Qt::CaseInsensitive));
        EXPECT_FALSE(condition.trimmed().startsWith(QStringLiteral("or"), Qt::CaseInsensitive));
        // The condition is put in brackets behind a connective of its own. A leading connective
        // that was not stripped would give "( and ..." or "( or ...", which the engine rejects.
        EXPECT_EQ(select(QStringLiteral(" and (") + condition + QLatin1Char(')')), c.codes);
    }
}

// Typed values that try to leave their quotes or are not what their kind says: each is either
// refused with a ConditionError or matches literally; none may reach the engine as broken SQL.
TEST_P(FilterSqlTest, HostileValuesAreRefusedOrMatchLiterally)
{
    expectHostileValuesAreRefusedOrMatchLiterally();
}

void FilterSqlTest::expectHostileValuesAreRefusedOrMatchLiterally()
{
    // When refused is true the builder has to throw, and codes is not looked at. Otherwise the
    // fragment is run and has to select exactly these codes.
    struct Case {
        FilterCondition condition;
        bool refused;
        QStringList codes;
    };
    const QChar nul(0);
    // Text is accepted whatever it holds and simply matches nothing unless a stored name equals
    // it; a NUL is dropped, which is why A1 followed by one still finds A1. Numbers are stricter:
    // exponents, hexadecimal and digits outside ASCII are refused, while "1." counts as 1 and
    // selects all four prices. Dates must exist in the calendar, so 30 February is refused.
    const Case cases[] = {
        {row("Name", FilterText, "等于", QString::fromUtf8("x\\' or '1'='1")), false, {}},
        {row("Name", FilterText, "等于", QString::fromUtf8("\\")), false, {}},
        {row("Name", FilterText, "包含", QString::fromUtf8("\\'")), false, {}},
        {row("Name", FilterText, "等于", QString::fromUtf8("o\u2019brien")), false, {}},
        // A NUL would end the statement text inside the quotes; no stored text holds one.
        {row("Name", FilterText, "等于", QStringLiteral("plain") + nul + QStringLiteral("' or '1'='1")), false, {}},
        {row("Code", FilterTextKey, "等于", QStringLiteral("A1") + nul), false, {"A1"}},
        {row("Name", FilterText, "等于", QString::fromUtf8("-- ")), false, {}},
        {row("Price", FilterNumber, "大于", QString::fromUtf8("1e5")), true, {}},
        {row("Price", FilterNumber, "大于", QString::fromUtf8("0x10")), true, {}},
        {row("Price", FilterNumber, "大于", QString::fromUtf8("--")), true, {}},
        {row("Price", FilterNumber, "大于", QString::fromUtf8("1.")), false, {"A1", "A2", "A3", "A4"}},
        {row("Price", FilterNumber, "小于", QString::fromUtf8("-1")), false, {}},
        {row("Price", FilterNumber, "等于", QString::fromUtf8("１２.５")), true, {}},     // full-width digits
        {row("Price", FilterNumberKey, "等于", QString::fromUtf8("٧")), true, {}},       // Arabic-Indic seven
        {row("BillDate", FilterDate, "等于", QString::fromUtf8("2026-02-30")), true, {}},
        {row("BillDate", FilterDate, "属于", QString::fromUtf8("２０２４-０１-０１"), QString::fromUtf8("2024-01-31")), true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition.CValue1.toStdString());
        FilterSql built;
        // A refusal ends the case here, before any query is sent. Leaving the loop body normally
        // means the value was accepted, which the check after the catch compares with the flag.
        try {
            built = BuildFilterSql({c.condition});
        } catch (const ConditionError&) {
            EXPECT_TRUE(c.refused);
            continue;
        }
        EXPECT_FALSE(c.refused) << built.sql.toStdString();
        EXPECT_EQ(select(built.sql), c.codes);
    }
}

LUMORA_INSTANTIATE_BACKENDS(FilterSqlTest);

// The same rows on a database set, as a server may be for old applications, to read backslashes as
// escapes in plain texts: the program's session reads quotes as the only escape all the same.
class FilterSqlOnOldServerTest : public FilterSqlTest {
protected:
    // The order matters. The base class creates and fills Probe over conn(), then the database
    // setting is changed, and only then is the second session opened. PostgreSQL applies a setting
    // made with ALTER DATABASE to sessions started afterwards, so conn() itself would not see it.
    void SetUp() override
    {
        FilterSqlTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Only PostgreSQL has this setting. On another backend the statement is left out and the
        // tests still run over the second session.
        if (backend() == db::Backend::Postgres)
            conn().execute(QStringLiteral("ALTER DATABASE %1 SET standard_conforming_strings = off").arg(scratch().name()));
        m_session = scratch().connect();
    }
    // Closes the second session before the base class tears down, so that it is no longer open
    // when the shared parts go.
    void TearDown() override
    {
        m_session.reset();
        FilterSqlTest::TearDown();
    }
    // Sends the inherited select() over the second session. The pointer is null until SetUp has
    // connected, which is fine for the base SetUp because it works through conn() alone.
    db::Connection& session() override { return *m_session; }

    std::unique_ptr<db::Connection> m_session;
};

TEST_P(FilterSqlOnOldServerTest, TypedValuesStayInsideTheirQuotes)
{
    expectEachKindAndOperatorSelectsTheRightRows();
    expectHostileValuesAreRefusedOrMatchLiterally();
    // What the quick query and the pickers write for a typed text, every way of matching.
    const QString typed[] = {
        QStringLiteral("\\'); UPDATE Probe SET Name=$$pwned$$; --"),
        QStringLiteral("\\' or '1'='1"),
        QStringLiteral("1=1) OR (1=1"),
        QStringLiteral("x'; DELETE FROM Probe; --"),
        QStringLiteral("\\"),
        QStringLiteral("O'Brien 50\\%"),
    };
    for (const QString& value : typed) {
        for (const TextMatch match : {TextMatch::Contains, TextMatch::NotContains, TextMatch::EndsWith, TextMatch::StartsWith}) {
            SCOPED_TRACE(value.toStdString());
            const QStringList codes = select(QStringLiteral(" and ") + cond::textLike(QStringLiteral("Name"), match, value));
            // None of the four names contains, starts with or ends with any of these texts, so a
            // literal match selects nothing and its negation selects all four rows. Any other
            // count means that part of the text was read as a pattern or as SQL.
            EXPECT_EQ(codes.size(), match == TextMatch::NotContains ? 4 : 0);
        }
        EXPECT_TRUE(select(QStringLiteral(" and ") + cond::textCompare(QStringLiteral("Name"), Compare::Equal, value)).isEmpty());
    }
    EXPECT_EQ(select(QStringLiteral(" and ") + cond::textLike(QStringLiteral("Name"), TextMatch::Contains, QStringLiteral("brien"))),
              (QStringList{"A1", "A4"}))
        << "LIKE searches work";
    // Counts the four original names after all the typed texts have run. A changed or deleted row
    // would lower the number.
    EXPECT_EQ(session()
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM Probe WHERE Name IN ('O''Brien 50%', 'plain', '50x off', 'o''brien')"))
                  .toInt(),
              4)
        << "no row changed";
}

LUMORA_INSTANTIATE_BACKENDS(FilterSqlOnOldServerTest);

TEST(FilterSql, ExplanationFollowsTheRowsInTheSessionLanguage)
{
    // The explanation is built from the caption and the SQL from the field name, so the two are
    // set to different texts here to tell them apart.
    FilterCondition name = row("GoodsName", FilterText, "包含", QString::fromUtf8("a"));
    name.CFieldName = QString::fromUtf8("商品名称");
    FilterCondition price = row("Price", FilterNumber, "大于等于", QString::fromUtf8("5"), {}, "或者");
    price.CFieldName = QString::fromUtf8("单价");
    // A period is named by its field's caption, as the dialog names it.
    FilterCondition date = row("BillDate", FilterDate, "属于", QStringLiteral("2026-11-01"), QStringLiteral("2026-12-31"));
    date.CFieldName = QString::fromUtf8("单据日期");
    date.CValue = QStringLiteral("2026-11-01 - 2026-12-31");
    FilterCondition client = row("ClientNo", FilterTextKey, "等于", QStringLiteral("c1"));
    client.CFieldName = QString::fromUtf8("客户");
    // The condition filters by the key c1, while the explanation shows this display text.
    client.CValue = QStringLiteral("Client 1");
    {
        ScopedSessionLanguage chinese(LanguageChinese);
        // The connective of the first row is left out of the explanation because nothing stands
        // before it; that of the second row, 或者, joins the two.
        const FilterSql built = BuildFilterSql({name, price});
        EXPECT_EQ(built.explain, QString::fromUtf8("【商品名称 包含 a】  或者 【单价 >= 5】 "));
        EXPECT_TRUE(built.sql.contains(QStringLiteral(" Or Price>=5")));
        EXPECT_EQ(BuildFilterSql({date, client}).explain, QString::fromUtf8("【单据日期：2026-11-01 - 2026-12-31】  并且 【客户：Client 1】 "));
    }
    {
        // Square brackets and colons, as the period line of the date menu reads.
        ScopedSessionLanguage english(LanguageEnglish);
        // The same rows are built again under the English session. The rows keep Chinese captions,
        // operators and connectives, and the wording is translated while the explanation is being
        // written.
        const FilterSql built = BuildFilterSql({name, price});
        EXPECT_EQ(built.explain, QStringLiteral("[Goods Name containing a]  or [Unit Price >= 5] "));
        const QString dated = BuildFilterSql({date, client}).explain;
        EXPECT_EQ(dated, QStringLiteral("[Document Date: 2026-11-01 - 2026-12-31]  and [Customer: Client 1] "));
        for (const QString& explain : {built.explain, dated})
            EXPECT_FALSE(test::HasChinese(explain)) << explain.toStdString();
    }
}

TEST(FilterSql, RefusesValuesAndColumnsThatCannotBeWritten)
{
    // Covers a number with trailing text, an empty number, a month 13, a date with text behind it,
    // and column names with a foreign character or more than one qualifier.
    const FilterCondition bad[] = {
        row("Price", FilterNumber, "大于", QString::fromUtf8("12a")),
        row("Price", FilterNumber, "大于", QString::fromUtf8("1 or 1=1")),
        row("Price", FilterNumberKey, "等于", QString::fromUtf8("")),
        row("BillDate", FilterDate, "属于", QString::fromUtf8("2024-13-01"), QString::fromUtf8("2024-01-31")),
        row("BillDate", FilterDate, "等于", QString::fromUtf8("2024-01-01' or '1'='1")),
        row("Name;--", FilterText, "等于", QString::fromUtf8("x")),
        row("a.b.c", FilterText, "等于", QString::fromUtf8("x")),
    };
    for (const FilterCondition& c : bad) {
        SCOPED_TRACE((c.FieldsName + QLatin1Char(' ') + c.CValue1).toStdString());
        EXPECT_THROW(BuildFilterSql({c}), ConditionError);
    }
    // One table qualifier is allowed, so a.Name passes where a.b.c above is refused.
    EXPECT_NO_THROW(BuildFilterSql({row("a.Name", FilterText, "等于", QString::fromUtf8("x"))}));
    // Each quote is doubled on its own, even when two already stand together: the three in the
    // value become six, plus the enclosing pair.
    EXPECT_EQ(cond::quoteText(QString::fromUtf8("O'Brien''s")), QString::fromUtf8("'O''Brien''''s'"));
}

// A text longer than any code or name is refused before the query with the system's message, not
// sent for SQLite to refuse as a pattern too long (a 40,000-character text pasted into a panel).
TEST(FilterSql, RefusesOverLongTextsBeforeTheQuery)
{
    // The longest accepted text is made of Chinese characters, which take three bytes each in
    // UTF-8. Its acceptance shows that the limit is inclusive and counts characters, not bytes;
    // one more character is refused.
    const QString fits(cond::kMaxConditionText, QChar(0x5546));
    const QString tooLong = fits + QLatin1Char('x');
    const QString pasted(40000, QChar(0x5546));
    for (const char* op : {"等于", "不等于", "包含", "不包含", "左包含", "右包含"}) {
        SCOPED_TRACE(op);
        EXPECT_NO_THROW(BuildFilterSql({row("Name", FilterText, op, fits)}));
        for (const QString& value : {tooLong, pasted}) {
            // The exception is caught by hand because its message is checked too. The line after
            // the call is reached only if nothing was thrown.
            try {
                BuildFilterSql({row("Name", FilterText, op, value)});
                ADD_FAILURE() << "accepted " << value.size() << " characters";
            } catch (const ConditionError& error) {
                EXPECT_EQ(error.message(), QString::fromUtf8("查询内容太长！"));
                // The exception carries the Chinese text and is translated when shown. The English
                // session lasts only for this catch block, so the next value is checked in the
                // default language again.
                ScopedSessionLanguage english(LanguageEnglish);
                EXPECT_EQ(Translate(error.message()), QStringLiteral("The search text is too long."));
            }
        }
    }
}

TEST(FilterSql, OffersOperatorsAndValueEntryByKind)
{
    EXPECT_EQ(FilterOperators(FilterText).size(), 6);
    EXPECT_EQ(DefaultFilterOperator(FilterText), QString::fromUtf8("包含"));
    EXPECT_EQ(FilterOperators(FilterDate), QStringList{QString::fromUtf8("属于")});
    // Codes that are not known give an empty list here and Unchanged below instead of an
    // exception.
    EXPECT_TRUE(FilterOperators(9).isEmpty());
    // These calls take the field's value type, a numbering separate from the data type passed to
    // FilterOperators.
    EXPECT_EQ(FilterValueEntry(2), ValueEntry::DateRange);
    EXPECT_EQ(FilterValueEntry(23), ValueEntry::Picker);
    EXPECT_EQ(FilterValueEntry(99), ValueEntry::Unchanged);
    EXPECT_EQ(FilterFixedList(33).size(), 16);
    EXPECT_EQ(FilterFixedList(34).first().key, QStringLiteral("1"));
}

} // namespace
