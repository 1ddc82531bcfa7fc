/*
 * Checks report expressions from number formats and text templates up to full evaluation, plus the
 * row order that a sort text gives. The evaluation tests parse a text with parseExpression, run
 * the tree against a Scope and compare the formatted or raw result. Scope starts on the first of
 * three fixed rows, so a bare field reads that row while an aggregate covers the rows it is
 * offered. Malformed texts, unknown names and wrong argument counts have to surface as
 * ReportError.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExpression.h"

using namespace lumora::report;

namespace {

struct FormatCase {
    const char* format;
    double value;
    const char* expected;
};

class FormatFloatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatFloatTest, FormatsLikeTheGridDisplayFormats)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(formatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected));
}

// As a double, 2.675 lies slightly below its written value, so rounding the binary value would
// give 2.67; the expected 2.68 asks for rounding of the decimal digits, away from zero on the
// negative side too. A result that rounds to zero drops its minus sign, a format without digit
// places prints as it stands, and the section after a semicolon formats negatives by itself, so -3
// gives (3.00).
INSTANTIATE_TEST_SUITE_P(Cases, FormatFloatTest,
                         ::testing::Values(FormatCase{"0.00", 12.5, "12.50"}, FormatCase{"0.00", 2.675, "2.68"},
                                           FormatCase{"0.00", -2.675, "-2.68"}, FormatCase{"#,##0.00", 1234567.891, "1,234,567.89"},
                                           FormatCase{"#,##0.00", -1234.5, "-1,234.50"}, FormatCase{"0.###", 12.5, "12.5"},
                                           FormatCase{"0.###", 12, "12"}, FormatCase{"0.###", 0.12345, "0.123"},
                                           FormatCase{"0", 0.4, "0"}, FormatCase{"0", -0.4, "0"}, FormatCase{"000", 7, "007"},
                                           FormatCase{"******", 99.5, "******"}, FormatCase{"¥#,##0.00元", 1000, "¥1,000.00元"},
                                           FormatCase{"0.00;(0.00)", -3, "(3.00)"}, FormatCase{"#.##", 0.5, ".5"}));

// A scope over a small line source, as the engine gives expressions.
class Scope final : public EvaluationScope {
public:
    // Taking the registry by value lets a test pass the standard functions or a copy with its own
    // additions.
    explicit Scope(ReportFunctionRegistry registry) : m_registry(std::move(registry))
    {
        m_lines.setFields({"GoodsName", "Quantity", "Price", "OrderDate"});
        m_lines.appendRow({QStringLiteral("螺丝"), 2, 1.5, QDate(2024, 3, 9)});
        m_lines.appendRow({QStringLiteral("螺母"), 3, 0.25, QDate(2024, 3, 10)});
        // The null Quantity is deliberate: Avg(Quantity) must be 5 / 2 = 2.5 and not 5 / 3, and
        // Sum(Quantity * Price) stays 3 + 0.75 = 3.75, while Count() still gives 3.
        m_lines.appendRow({QStringLiteral("垫片"), QVariant(), 4.0, QDate(2024, 3, 11)});
    }
    QVariant lookup(const QString& name, bool* found) override
    {
        // This name is no field of the lines, so it is answered before the field search and gives
        // the same value on every row.
        if (name == QStringLiteral("操作员")) {
            *found = true;
            return QStringLiteral("O'Brien");
        }
        // An empty result means that no field matched. Nothing here folds case, so goodsname finds
        // GoodsName through this call.
        const QString field = m_lines.resolveField(name);
        *found = !field.isEmpty();
        return *found ? m_lines.value(m_row, field) : QVariant();
    }
    const ReportFunctionRegistry& functions() const override { return m_registry; }
    const std::vector<int>& aggregateRows() const override { return m_rows; }
    int currentRow() const override { return m_row; }
    // lookup reads m_row, so code that steps through the aggregate rows must put the former row
    // back before the rest of the expression is evaluated.
    void setCurrentRow(int row) override { m_row = row; }

private:
    ReportFunctionRegistry m_registry;
    MemoryDataSource m_lines;
    // Indexes into m_lines; they must stay in step with the rows appended in the constructor.
    std::vector<int> m_rows{0, 1, 2};
    int m_row = 0;
};

struct EvalCase {
    const char* expression;
    const char* expected; // formatted result
};

class EvaluateTest : public ::testing::TestWithParam<EvalCase> {};

TEST_P(EvaluateTest, EvaluatesOnTheCurrentRow)
{
    Scope scope(ReportFunctionRegistry::standard());
    const EvalCase& c = GetParam();
    // Comparing formatted text lets one table cover every result type: a true condition prints as
    // 1 and a division by zero as empty text.
    EXPECT_EQ(formatValue(evaluate(*parseExpression(QString::fromUtf8(c.expression)), scope)), QString::fromUtf8(c.expected))
        << c.expression;
}

// Bare fields see Quantity 2 and Price 1.5. Copy counts characters from 1, so start 2 and length 3
// give BCD, and a doubled quote inside a literal stands for one quote.
INSTANTIATE_TEST_SUITE_P(
    Cases, EvaluateTest,
    ::testing::Values(EvalCase{"Quantity * Price", "3"}, EvalCase{"1 + 2 * 3", "7"}, EvalCase{"(1 + 2) * 3", "9"},
                      EvalCase{"-Price + 1", "-0.5"}, EvalCase{"'单价:' + Price", "单价:1.5"}, EvalCase{"GoodsName + '/' + goodsname", "螺丝/螺丝"},
                      EvalCase{"Sum(Quantity * Price)", "3.75"}, EvalCase{"Count()", "3"}, EvalCase{"Sum(Quantity)", "5"},
                      EvalCase{"Avg(Quantity)", "2.5"}, EvalCase{"Max(Price)", "4"}, EvalCase{"Min(GoodsName)", "垫片"},
                      EvalCase{"IIF(Quantity > 1, 'many', 'one')", "many"}, EvalCase{"Quantity = 2 and not (Price < 1)", "1"},
                      EvalCase{"Quantity <> 2 or Price >= 1.5", "1"}, EvalCase{"FormatFloat('#,##0.00', 1234.5)", "1,234.50"},
                      EvalCase{"FormatDateTime('yyyy年mm月dd日', OrderDate)", "2024年03月09日"}, EvalCase{"Copy('ABCDEF', 2, 3)", "BCD"},
                      EvalCase{"Round(2.675, 2)", "2.68"}, EvalCase{"10 / 0", ""}, EvalCase{"操作员", "O'Brien"},
                      EvalCase{"'It''s'", "It's"}, EvalCase{"Length(操作员)", "7"}));

TEST(ExpressionErrors, SyntaxAndUnknownNamesAreReportedNotCrashed)
{
    // The last case holds two complete operands with no operator between them, so the parser must
    // refuse leftover text and not stop after the first operand.
    for (const char* bad : {"1 +", "(1", "Sum(", "'open", "1 ? 2", "Price Quantity"})
        EXPECT_THROW(parseExpression(QString::fromUtf8(bad)), ReportError) << bad;

    Scope scope(ReportFunctionRegistry::standard());
    // parseExpression is given no scope, so only evaluate can settle whether this field exists.
    EXPECT_THROW(evaluate(*parseExpression(QStringLiteral("NoSuchField")), scope), ReportError);
    EXPECT_THROW(evaluate(*parseExpression(QStringLiteral("NoSuchFunction(1)")), scope), ReportError);
    EXPECT_THROW(evaluate(*parseExpression(QStringLiteral("Copy('a')")), scope), ReportError);
}

TEST(TextTemplate, SplitsLiteralsAndBracketedExpressions)
{
    // A doubled opening bracket yields one literal bracket, and a closing bracket outside an
    // expression is plain text, so the third segment joins both around 备注. Inside an expression a
    // quoted closing bracket does not end it, which keeps the IIF whole.
    const auto segments = parseTextTemplate(QStringLiteral("金额：[Sum(Amount)] 元 [[备注] [IIF(a = ']', 1, 2)]"));
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_EQ(segments[0].literal, QStringLiteral("金额："));
    EXPECT_TRUE(segments[1].expression);
    EXPECT_EQ(segments[2].literal, QStringLiteral(" 元 [备注] "));
    EXPECT_TRUE(segments[3].expression);
    EXPECT_THROW(parseTextTemplate(QStringLiteral("[Amount")), ReportError);
}

TEST(FunctionRegistry, OutsideFunctionsAreCalledWithEvaluatedArguments)
{
    // Stand-ins for the amounts in words that the framework registers.
    ReportFunctionRegistry registry = ReportFunctionRegistry::standard();
    // The two numbers bound the argument count; with 3 and 3 below, a call with one argument
    // throws.
    registry.add(QStringLiteral("ChangeToCh"), 1, 1, [](const QVariantList& a) { return QVariant(QStringLiteral("大写%1").arg(a[0].toDouble())); });
    registry.add(QStringLiteral("ChangeToEn"), 3, 3, [](const QVariantList& a) {
        // The two strings are filled in by a single arg call, so a percent sign in the first could
        // not be taken for a placeholder of the second.
        return QVariant(QStringLiteral("%1 %2 %3").arg(a[0].toDouble()).arg(a[1].toString(), a[2].toString()));
    });
    // Scope gets a copy, which leaves registry usable for the names check at the end.
    Scope scope(registry);
    EXPECT_EQ(evaluate(*parseExpression(QStringLiteral("changetoch(Sum(Quantity * Price))")), scope).toString(), QStringLiteral("大写3.75"));
    EXPECT_EQ(evaluate(*parseExpression(QStringLiteral("ChangeToEn(Price * 2, 'DOLLARS', 'CENTS')")), scope).toString(),
              QStringLiteral("3 DOLLARS CENTS"));
    EXPECT_THROW(evaluate(*parseExpression(QStringLiteral("ChangeToEn(1)")), scope), ReportError);
    EXPECT_TRUE(registry.names().contains(QStringLiteral("ChangeToCh")));
}

TEST(FormatValue, NullsDatesAndTextNumbers)
{
    EXPECT_EQ(formatValue(QVariant()), QString());
    // A typed null would convert to 0, so it has to be recognised as null before any number
    // formatting.
    EXPECT_EQ(formatValue(QVariant(QMetaType(QMetaType::Double))), QString());
    EXPECT_EQ(formatValue(QDate(2024, 1, 2)), QStringLiteral("2024-01-02"));
    EXPECT_EQ(formatValue(QDateTime(QDate(2024, 1, 2), QTime(8, 5, 0))), QStringLiteral("2024-01-02 08:05:00"));
    // Here mm is the month and nn the minutes.
    EXPECT_EQ(formatValue(QDateTime(QDate(2024, 1, 2), QTime(8, 5, 0)), QStringLiteral("yyyy/mm/dd hh:nn")), QStringLiteral("2024/01/02 08:05"));
    EXPECT_EQ(formatValue(QStringLiteral("12.5"), QStringLiteral("0.00")), QStringLiteral("12.50"));
    // The double sum is 0.30000000000000004, so default formatting must drop the last noise
    // digits.
    EXPECT_EQ(formatValue(0.1 + 0.2), QStringLiteral("0.3"));
    // Dates stored as text: a date without a time of day prints as a date; a date format applies.
    EXPECT_EQ(formatValue(QStringLiteral("2026-12-13 00:00:00")), QStringLiteral("2026-12-13"));
    EXPECT_EQ(formatValue(QStringLiteral("2026-12-13 08:30:00")), QStringLiteral("2026-12-13 08:30:00"));
    EXPECT_EQ(formatValue(QStringLiteral("2026-12-13 08:30:00"), QStringLiteral("yyyy-mm-dd")), QStringLiteral("2026-12-13"));
    // A code that begins with digits must pass through unchanged, neither read as a number nor as
    // a date.
    EXPECT_EQ(formatValue(QStringLiteral("1111XJ000001")), QStringLiteral("1111XJ000001"));
}

TEST(SortedRows, FollowsTheSortTextAndSkipsUnknownFields)
{
    MemoryDataSource lines({"GoodsCode", "Quantity"});
    lines.appendRow({"B", 1});
    lines.appendRow({"A", 5});
    lines.appendRow({"B", 3});
    lines.appendRow({"A", 2});
    // The result holds row indexes. Both A rows come first, quantity 5 (row 1) before 2 (row 3),
    // then the B rows with 3 (row 2) before 1 (row 0).
    EXPECT_EQ(sortedRows(lines, QStringLiteral("goodscode ASC, Quantity DESC")), (std::vector<int>{1, 3, 2, 0}));
    // The unknown field is passed over and Quantity sorts ascending by default: 1, 2, 3, 5 sit in
    // rows 0, 3, 2, 1.
    EXPECT_EQ(sortedRows(lines, QStringLiteral("Nope DESC,Quantity")), (std::vector<int>{0, 3, 2, 1}));
    EXPECT_EQ(sortedRows(lines, QString()), (std::vector<int>{0, 1, 2, 3}));
}

} // namespace
