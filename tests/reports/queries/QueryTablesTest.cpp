/*
 * Checks the two steps that prepare a declared query: turning named parameters into placeholders
 * with a list of values, and reading tab-separated tables into query declarations. The parameter
 * tests work on strings alone. The table tests share a fixture that writes seven related tables
 * into a temporary directory and hands their paths to the reader, so a test has to call writeAll()
 * before it reads paths(). Two of them read the full set and check the parsed fields and the drill
 * targets; the last swaps in one bad table at a time and looks for the reason in the exception's
 * text.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "reports/queries/NamedParameters.h"
#include "reports/queries/QueryDeclaration.h"
#include "tests/support/Utf8.h"

using namespace lumora;
using reports::BindNamedParameters;
using reports::QueryDeclaration;
using reports::QueryDrill;

namespace {

using test::u;

// One statement with its expected result. The values stand in the order of the placeholders, not
// of the names in the map, so a name used twice is listed twice.
struct BindCase {
    const char* name;
    const char* sql;
    const char* bound;
    QVariantList values;
};

// Each ":Name" becomes one "?" as often as it is named, whatever its case; quoted text and
// "::" casts stay as written.
TEST(NamedParameters, EachNameBecomesAPlaceholderWithItsValue)
{
    // The keys' case is deliberately uneven: "BrandNAme" has to be found by ":brandname" below.
    // Quantity is a Null that still carries the type double, which the "casts" case expects back.
    const QHash<QString, QVariant> values = {{QStringLiteral("BeginDate"), QStringLiteral("2026-11-01")},
                                             {QStringLiteral("EndDate"), QStringLiteral("2026-11-30")},
                                             {QStringLiteral("BrandNAme"), QString()},
                                             {QStringLiteral("Quantity"), QVariant(QMetaType::fromType<double>())}};
    // In "quoted text" the doubled quote in 'it''s :EndDate' must not end the literal early, and
    // ":Col" sits in double quotes; so only the last :EndDate is bound and one value results. In
    // the last case a colon before a space or inside quotes names nothing, and the value list
    // stays empty.
    const BindCase cases[] = {
        {"plain", "SELECT * FROM T WHERE D>=:BeginDate AND D<=:EndDate", "SELECT * FROM T WHERE D>=? AND D<=?",
         {QStringLiteral("2026-11-01"), QStringLiteral("2026-11-30")}},
        {"repeated", "SELECT :BeginDate AS B, X FROM T WHERE D<:BeginDate", "SELECT ? AS B, X FROM T WHERE D<?",
         {QStringLiteral("2026-11-01"), QStringLiteral("2026-11-01")}},
        {"any case", "SELECT 1 WHERE :brandname='' AND :BEGINDATE<>''", "SELECT 1 WHERE ?='' AND ?<>''",
         {QString(), QStringLiteral("2026-11-01")}},
        {"quoted text", "SELECT ':EndDate', 'it''s :EndDate', \":Col\" FROM T WHERE D=:EndDate",
         "SELECT ':EndDate', 'it''s :EndDate', \":Col\" FROM T WHERE D=?", {QStringLiteral("2026-11-30")}},
        {"casts", "SELECT CAST(:Quantity AS DOUBLE PRECISION), X::text FROM T", "SELECT CAST(? AS DOUBLE PRECISION), X::text FROM T",
         {QVariant(QMetaType::fromType<double>())}},
        {"a colon without a name", "SELECT '10:30' AS T, 1 : 2", "SELECT '10:30' AS T, 1 : 2", {}},
    };
    for (const BindCase& c : cases) {
        SCOPED_TRACE(c.name);
        const reports::BoundStatement bound = BindNamedParameters(u(c.sql), values);
        EXPECT_EQ(bound.sql, u(c.bound));
        // Comparing variants looks at type and value only, so a Null double would equal 0.0 here.
        // The loop that follows is what tells the two apart.
        EXPECT_EQ(bound.values, c.values);
        // A Null stays a Null of its type.
        for (qsizetype i = 0; i < bound.values.size(); ++i)
            EXPECT_EQ(bound.values[i].isNull(), c.values[i].isNull());
    }
}

// BeginDate is supplied and StoreName is not, so binding has to throw instead of passing a Null
// for the name it lacks.
TEST(NamedParameters, AMissingParameterIsNamed)
{
    try {
        BindNamedParameters(QStringLiteral("SELECT * FROM T WHERE D>=:BeginDate AND S=:StoreName"), {{QStringLiteral("BeginDate"), 1}});
        FAIL() << "bound without StoreName";
    } catch (const reports::MissingParameterError& error) {
        // The error carries the bare name, while its message shows the name with the colon, as it
        // is written in the statement.
        EXPECT_EQ(error.name(), QStringLiteral("StoreName"));
        EXPECT_NE(std::string(error.what()).find(":StoreName"), std::string::npos);
    }
}

// "{DaysOpen:column}" becomes each engine's count of days to the bound today, for every token and
// whatever the case of its name; a statement without one is left alone, and a column that is no
// plain name is refused.
TEST(NamedParameters, DaysOpenBecomesTheEnginesDayCount)
{
    // The second token differs in the case of its name and has spaces around the column. The
    // expected text below uses plain "OrderDate", so the spaces must be trimmed.
    const QString sql = QStringLiteral("SELECT {DaysOpen:q.OrderDate} AS D, {daysopen: OrderDate } AS E FROM q");
    for (const db::Backend backend : {db::Backend::Sqlite, db::Backend::Postgres}) {
        const db::Dialect& dialect = db::Dialect::forBackend(backend);
        // ExpandDaysOpen rewrites its argument in place, so each engine starts from a fresh copy
        // that still holds the tokens.
        QString expanded = sql;
        ASSERT_TRUE(reports::ExpandDaysOpen(expanded, dialect));
        // The expansion leaves a named parameter behind, so it has to run before
        // BindNamedParameters. The bound text "2026-11-15 09:00:00" is 19 characters long and just
        // fits the cast.
        const QString today = QStringLiteral("CAST(:DaysOpenToday AS VARCHAR(19))");
        // The expected text is built with the dialect's own daysBetween, so this pins the column,
        // the argument order and the untouched rest of the statement, not each engine's SQL.
        EXPECT_EQ(expanded, QStringLiteral("SELECT %1 AS D, %2 AS E FROM q")
                                .arg(dialect.daysBetween(QStringLiteral("q.OrderDate"), today), dialect.daysBetween(QStringLiteral("OrderDate"), today)));
        const reports::BoundStatement bound = BindNamedParameters(expanded, {{reports::kDaysOpenToday, QStringLiteral("2026-11-15 09:00:00")}});
        // Two tokens give two placeholders, so the single entry for today is bound twice.
        EXPECT_EQ(bound.values.size(), 2);
    }
    // Without a colon and a column the braces are no token: the result is false and the text must
    // come back unchanged.
    QString plain = QStringLiteral("SELECT '{DaysOpen}' FROM q");
    EXPECT_FALSE(reports::ExpandDaysOpen(plain, db::Dialect::forBackend(db::Backend::Sqlite)));
    EXPECT_EQ(plain, QStringLiteral("SELECT '{DaysOpen}' FROM q"));
    // The column becomes part of the statement's text and cannot be bound as a value, so anything
    // with brackets or operators has to throw before it is inserted.
    QString unsafe = QStringLiteral("SELECT {DaysOpen:OrderDate) OR (1=1} FROM q");
    EXPECT_THROW(reports::ExpandDaysOpen(unsafe, db::Dialect::forBackend(db::Backend::Sqlite)), db::DbException);
}

// A set of tables written by the test.
class QueryTables : public ::testing::Test {
protected:
    // Returns void because ASSERT_TRUE can only leave a void function. The file closes when it
    // goes out of scope, so the rows are on disk before a reader opens them.
    void write(const char* name, const QString& rows)
    {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(rows.toUtf8());
    }
    // Writes the whole set, taking a table's text from the argument where its name is a key and
    // the default otherwise. A replacement is a complete table, header line included. Opening for
    // writing truncates, so a repeated call leaves nothing of the previous set.
    void writeAll(const QHash<QString, QString>& replaced = {})
    {
        // The Class column ties the rows of the other tables to a window, and "-" marks a cell
        // without a value. The three windows cover different shapes: a params window with date
        // edits that drills by type, a where window that drills to another query, and one that
        // drills by number prefix. Tests rely on this order and these rows.
        const QHash<QString, QString> tables = {
            {QStringLiteral("windows"),
             u("Class\tForm\tCaption\tDataNo\tDateField\tPeriod\tFixed\tSums\tViewFormType\tMasks\tMode\tDateMessage\tHidden\tSort\n"
               "TfrmQryLedger\tfrmQryLedger\t明细账\tSQLQryLedger\tOrderDate\texplained\t-\tOrderDate;-\t0\t-\tparams\teach\tsuitbAdd,bbtBB\toff\n"
               "TfrmQryLedgerTotal\tfrmQryLedgerTotal\t汇总表\tSQLQryLedgerTotal\t-\tnone\t-\t-\t1\t-\twhere\t-\t-\ton\n"
               "TfrmQryDebts\tfrmQryDebts\t欠款\tSQLQryDebts\t-\tnone\t-\t-\t2\t-\twhere\t-\t-\ton\n")},
            {QStringLiteral("panels"),
             u("Class\tControl\tKind\tHint\tCaption\tTag\tLookup\n"
               "TfrmQryLedger\tsuiEdtGoodsCode\tedit\tGoodsCode\t商品编号\t21\t0\n"
               "TfrmQryLedger\tsuiEdtEmployeeName\thidden\tEmployeeName\t业务员\t21\t6\n"
               "TfrmQryLedger\tsuiCheckBox1\tcheck\t-\t只显示本期发生过业务的商品\t0\t0\n")},
            {QStringLiteral("parameters"),
             u("Class\tName\tSource\tControl\n"
               "TfrmQryLedger\tBeginDate\tdate\tdtBeginDate\n"
               "TfrmQryLedger\tGoodsCode\ttrimmed\tsuiEdtGoodsCode\n"
               "TfrmQryLedger\tBrandNAme\tempty\t-\n"
               "TfrmQryLedger\tShowExecute\tchecked\tsuiCheckBox1\n")},
            {QStringLiteral("steps"),
             u("Class\tStep\tColumns\tCondition\tOpening\tFormula\tArithmetic\n"
               "TfrmQryLedger\ttranslate\tType\tGoodsNo<>null\t-\t-\t-\n"
               "TfrmQryLedger\tsort\tClientNo ASC,OrderDate ASC\t-\t-\t-\t-\n"
               "TfrmQryLedger\tbalance\tClientNo,EndAmount\t-\t期初应收\tHKAmount+FYAmount-SKAmount-YSAmount\tmoney\n")},
            {QStringLiteral("drills"),
             u("Class\tRule\tTarget\tKeys\tCopied\tRow\n"
               "TfrmQryLedger\ttype\t-\tnumber=OrderNO\t-\t-\n"
               "TfrmQryLedgerTotal\tquery\tTfrmQryLedger\tGoodsCode=GoodsCode\tdtBeginDate,dtEndDate\tsuiEdtGoodsCode=GoodsCode,suiEdtEmployeeName=\n"
               "TfrmQryDebts\tprefix\tXJ:TfrmCKXSOrder,XS:TfrmXSExpense\t-\t-\t-\n")},
            {QStringLiteral("charts"), u("Class\tLabels\tValues\nTfrmQryLedgerTotal\tGoodsCode\tQuantity\n")},
            {QStringLiteral("drillTypes"),
             u("Class\tTarget\tNames\n"
               "TfrmQryLedger\tTfrmCKMove\t调拨入库,调拨出库\n"
               "TfrmQryLedger\tPD:TfrmCKCheck,TfrmCKAllCheck\t盘亏出库,盘盈入库\n")},
        };
        for (auto it = tables.cbegin(); it != tables.cend(); ++it)
            write(qPrintable(it.key()), replaced.value(it.key(), it.value()));
    }
    // Filled by position, so the order here has to follow the members of the struct. The reports::
    // qualifier is needed because the plain name means this fixture inside the class.
    reports::QueryTables paths()
    {
        return {dir.filePath(QStringLiteral("windows")),    dir.filePath(QStringLiteral("panels")),
                dir.filePath(QStringLiteral("parameters")), dir.filePath(QStringLiteral("steps")),
                dir.filePath(QStringLiteral("drills")),     dir.filePath(QStringLiteral("drillTypes")),
                dir.filePath(QStringLiteral("charts"))};
    }
    // Each test gets its own fixture object and so its own directory, which is removed with it.
    QTemporaryDir dir;
};

TEST_F(QueryTables, ReadsEveryPartOfADeclaration)
{
    writeAll();
    const QList<QueryDeclaration> read = reports::ReadQueryDeclarations(paths());
    // Fatal, because the lines below index the list. The declarations come in the order of the
    // windows table: ledger, total, debts.
    ASSERT_EQ(read.size(), 3);
    const QueryDeclaration& ledger = read[0];
    EXPECT_EQ(ledger.period, reports::QueryPeriod::EditsExplained);
    EXPECT_EQ(ledger.mode, reports::QueryMode::Params);
    EXPECT_EQ(ledger.dateMessage, reports::QueryDateMessage::EachEnd);
    // The cell is "OrderDate;-"; the "-" after the semicolon adds no field.
    EXPECT_EQ(ledger.sumFields, QStringList{QStringLiteral("OrderDate")});
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(ledger.hiddenButtons, (QStringList{QStringLiteral("suitbAdd"), QStringLiteral("bbtBB")}));
    EXPECT_FALSE(ledger.sortByTitles);
    ASSERT_EQ(ledger.panel.size(), 3);
    EXPECT_EQ(ledger.panel[1].kind, reports::QueryPanelControl::Kind::Hidden);
    EXPECT_EQ(ledger.panel[1].lookupKind, 6);
    EXPECT_EQ(ledger.panel[2].kind, reports::QueryPanelControl::Kind::Check);
    // A "-" in the table reads as an empty string, not as the character itself.
    EXPECT_TRUE(ledger.panel[2].hint.isEmpty());
    ASSERT_EQ(ledger.parameters.size(), 4);
    EXPECT_EQ(ledger.parameters[0].source, reports::QueryParameter::Source::Date);
    EXPECT_EQ(ledger.parameters[2].source, reports::QueryParameter::Source::Empty);
    EXPECT_EQ(ledger.parameters[3].control, QStringLiteral("suiCheckBox1"));
    // Steps keep the order of their rows: translate, sort, balance.
    ASSERT_EQ(ledger.afterOpen.size(), 3);
    EXPECT_EQ(ledger.afterOpen[0].condition, QStringLiteral("GoodsNo<>null"));
    // A sort's columns stay one string, with the commas and directions as written.
    EXPECT_EQ(ledger.afterOpen[1].columns, QStringLiteral("ClientNo ASC,OrderDate ASC"));
    const reports::QueryAfterOpenStep& balance = ledger.afterOpen[2];
    EXPECT_EQ(balance.openingType, u("期初应收"));
    EXPECT_TRUE(balance.money);
    // HKAmount+FYAmount-SKAmount-YSAmount is split into signed terms. The first column has no sign
    // before it and counts as +1; each later one takes the sign in front of it.
    const QList<QPair<int, QString>> terms = {{1, QStringLiteral("HKAmount")},
                                              {1, QStringLiteral("FYAmount")},
                                              {-1, QStringLiteral("SKAmount")},
                                              {-1, QStringLiteral("YSAmount")}};
    EXPECT_EQ(balance.terms, terms);
    EXPECT_EQ(ledger.drill.rule, QueryDrill::Rule::Type);
    EXPECT_EQ(ledger.drill.numberField, QStringLiteral("OrderNO"));
    // The types come from a separate table: its two rows for this class are joined to the drill.
    EXPECT_EQ(ledger.drill.types.size(), 2);

    EXPECT_EQ(read[1].chartX, QStringLiteral("GoodsCode"));
    EXPECT_EQ(read[1].chartY, QStringLiteral("Quantity"));
    // Only the total window has a row in the charts table, so the ledger's chart columns stay
    // empty.
    EXPECT_TRUE(read[0].chartX.isEmpty());
    const QueryDrill& total = read[1].drill;
    EXPECT_EQ(total.rule, QueryDrill::Rule::Query);
    // A query drill has a single target, so the number passed in makes no difference.
    EXPECT_EQ(total.targetOfNumber(QStringLiteral("anything")), QStringLiteral("TfrmQryLedger"));
    ASSERT_EQ(total.rowValues.size(), 2);
    EXPECT_EQ(total.rowValues[1].edit, QStringLiteral("suiEdtEmployeeName"));
    // "suiEdtEmployeeName=" has nothing after the equals sign. The entry is kept with an empty
    // field, not dropped.
    EXPECT_TRUE(total.rowValues[1].field.isEmpty());
}

// Where a document drill goes by the row's number and type.
TEST_F(QueryTables, DrillTargetsFollowTheNumberAndTheType)
{
    writeAll();
    const QList<QueryDeclaration> read = reports::ReadQueryDeclarations(paths());
    const QueryDrill& ledger = read[0].drill;
    const QueryDrill& debts = read[2].drill;
    // The type is left empty for the prefix drill, which looks at the number alone. An empty
    // target means that no window is found.
    struct Case {
        const QueryDrill* drill;
        const char* type;
        const char* number;
        const char* target;
    };
    // The type is trimmed and picks the row of the type table. For "PD:TfrmCKCheck,TfrmCKAllCheck"
    // a number containing PD anywhere takes the first window, so XPD01 goes to TfrmCKCheck, and
    // other numbers take the second. The prefix drill is stricter: XJ has to start the number, so
    // AXJ001 finds nothing, and neither does X, which is shorter than a prefix.
    const Case cases[] = {
        {&ledger, "调拨入库", "DB001", "TfrmCKMove"},
        {&ledger, "  调拨出库 ", "DB001", "TfrmCKMove"},
        {&ledger, "盘盈入库", "PD0001", "TfrmCKCheck"},
        {&ledger, "盘亏出库", "XPD01", "TfrmCKCheck"},
        // The marker is matched as written.
        {&ledger, "盘盈入库", "pd0001", "TfrmCKAllCheck"},
        {&ledger, "盘盈入库", "QC0001", "TfrmCKAllCheck"},
        {&ledger, "期初录入", "QC0001", ""},
        {&debts, "", "XJ0001", "TfrmCKXSOrder"},
        {&debts, "", "XS0001", "TfrmXSExpense"},
        {&debts, "", "AXJ001", ""},
        {&debts, "", "X", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.number);
        const QString target = c.drill->rule == QueryDrill::Rule::Type ? c.drill->targetOfType(u(c.type), u(c.number))
                                                                       : c.drill->targetOfNumber(u(c.number));
        EXPECT_EQ(target, u(c.target));
    }
}

// A row that does not read is refused with the table's row and the reason.
TEST_F(QueryTables, ARowThatDoesNotReadIsRefused)
{
    // The rows replace the named table entirely; the reason is a part of the expected message.
    struct Case {
        const char* table;
        const char* rows;
        const char* reason;
    };
    // The windows cases keep only the ledger, while the default drills table still names other
    // windows. Their reasons can come out only if the windows table is checked before the tables
    // that refer to it. In "A+-B" the formula has no column between its two signs, and "EndAmount"
    // alone lacks the key column of a balance.
    const Case cases[] = {
        {"windows",
         "Class\tForm\tCaption\tDataNo\tDateField\tPeriod\tFixed\tSums\tViewFormType\tMasks\tMode\tDateMessage\tHidden\tSort\n"
         "TfrmQryLedger\tfrmQryLedger\tX\tSQL\t-\tnone\t-\t-\t0\t-\tbound\t-\t-\ton\n",
         "unknown mode"},
        {"windows",
         "Class\tForm\tCaption\tDataNo\tDateField\tPeriod\tFixed\tSums\tViewFormType\tMasks\tMode\tDateMessage\tHidden\tSort\n"
         "TfrmQryLedger\tfrmQryLedger\tX\tSQL\t-\tnone\t-\t-\t0\t-\tparams\tboth\t-\ton\n",
         "a date message without date edits"},
        {"windows",
         "Class\tForm\tCaption\tDataNo\tDateField\tPeriod\tFixed\tSums\tViewFormType\tMasks\tMode\tDateMessage\tHidden\tSort\n"
         "TfrmQryLedger\tfrmQryLedger\tX\tSQL\tOrderDate\tedits\t-\t-\t0\t-\tparams\tboth\t-\ton\n",
         "a params window's edits are its rows' period: explained"},
        {"windows",
         "Class\tForm\tCaption\tDataNo\tDateField\tPeriod\tFixed\tSums\tViewFormType\tMasks\tMode\tDateMessage\tHidden\tSort\n"
         "TfrmQryLedger\tfrmQryLedger\tX\tSQL\t-\tnone\t-\t-\t0\t-\twhere\t-\t-\tmaybe\n",
         "sort is on or off"},
        {"panels", "Class\tControl\tKind\tHint\tCaption\tTag\tLookup\nTfrmQryLedger\tx\tcombo\tA\tB\t21\t0\n", "unknown control kind"},
        {"parameters", "Class\tName\tSource\tControl\nTfrmQryLedger\tX\tguess\tY\n", "unknown source"},
        {"parameters", "Class\tName\tSource\tControl\nTfrmQryLedger\tX\ttext\t-\n", "a parameter without its control"},
        {"parameters", "Class\tName\tSource\tControl\nTfrmQryDebts\tX\ttext\tY\n", "parameters of a where-mode window"},
        {"steps", "Class\tStep\tColumns\tCondition\tOpening\tFormula\tArithmetic\nTfrmQryLedger\tbalance\tEndAmount\t-\t-\tA\tmoney\n",
         "a balance's columns are key,balance"},
        {"steps", "Class\tStep\tColumns\tCondition\tOpening\tFormula\tArithmetic\nTfrmQryLedger\tbalance\tK,B\t-\t-\tA+-B\tmoney\n",
         "a formula is columns joined by + and -"},
        {"steps", "Class\tStep\tColumns\tCondition\tOpening\tFormula\tArithmetic\nTfrmQryLedger\tbalance\tK,B\t-\t-\tA\tcents\n",
         "arithmetic is money or float"},
        {"drills", "Class\tRule\tTarget\tKeys\tCopied\tRow\nTfrmQryLedger\tquery\tTfrmQryLedgerTotal\t-\t-\t-\n",
         "a query drill has one target and its keys"},
        {"drills", "Class\tRule\tTarget\tKeys\tCopied\tRow\nTfrmQryLedger\ttype\tTfrmCKMove\t-\t-\t-\n",
         "a type drill names its windows in its type table"},
        {"drills", "Class\tRule\tTarget\tKeys\tCopied\tRow\nTfrmQryLedger\tdocument\tTfrmCKMove\tcode=OrderNo\t-\t-\n",
         "a document drill's keys are number= and type="},
        {"drills", "Class\tRule\tTarget\tKeys\tCopied\tRow\nTfrmQryNone\tdocument\tTfrmCKMove\t-\t-\t-\n", "no such window"},
        {"drillTypes", "Class\tTarget\tNames\nTfrmQryDebts\tTfrmCKMove\tA\n", "types of a window that does not drill by type"},
        {"charts", "Class\tLabels\tValues\nTfrmQryDebts\t-\tQuantity\n", "a chart names its label and value columns"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Rewrites all seven tables, so the bad table of the previous case is replaced by its
        // default again.
        writeAll({{QString::fromLatin1(c.table), u(c.rows)}});
        try {
            reports::ReadQueryDeclarations(paths());
            // Unlike FAIL, this does not leave the function, so the remaining cases still run.
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& error) {
            // Searches for the reason inside the message because the text also says where the row
            // stands; the full message is printed on a mismatch.
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
}

} // namespace
