/*
 * Checks how a number format code turns a cell value into shown text, and how date codes are told
 * from number codes. Rendering runs from a table of value, code and expected text, one test per
 * row. Classification runs over a list of codes in one loop, then over codes looked up by built-in
 * id, since a stored number counts as a date only through its format.
 */
#include <gtest/gtest.h>

#include "tests/platform/workbook/CellValuePrinter.h"

#include "platform/workbook/NumberFormat.h"

using lumora::workbook::CellValue;
namespace NumberFormat = lumora::workbook::NumberFormat;

namespace {

// Both strings are UTF-8, because some codes and results hold Chinese text or a currency sign.
struct RenderCase {
    CellValue value;
    const char* code;
    const char* shown;
};

class NumberFormatRender : public ::testing::TestWithParam<RenderCase> {};

TEST_P(NumberFormatRender, ShowsTheValueAsTheSpreadsheetDoes)
{
    const RenderCase c = GetParam();
    EXPECT_EQ(NumberFormat::render(c.value, QString::fromUtf8(c.code)).toStdString(), c.shown) << c.code;
}

// The 45 milliseconds appear only where the code asks for them: \".000\" shows 045, and plain
// seconds stay 09.
const CellValue stamp = CellValue::dateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 45));

// Semicolons split a code into sections: -5 under 0;(0) takes the second one, whose parentheses
// replace the minus sign, and 0 takes the third when there is one. A percent sign multiplies by
// 100, so 0.1234 shows as 12.34%. With a literal prefix the minus comes first, giving -S12. The
// letter m means month next to years and days but minutes after hours. Text passes through a
// numeric code unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberFormatRender,
    ::testing::Values(RenderCase{CellValue::number(1234567.891), "#,##0.00", "1,234,567.89"},
                      RenderCase{CellValue::number(-1234.5), "#,##0.00", "-1,234.50"},
                      RenderCase{CellValue::number(0.5), "#,##0.00", "0.50"},
                      RenderCase{CellValue::number(0.1234), "0.00%", "12.34%"},
                      RenderCase{CellValue::number(3), "0.000", "3.000"},
                      RenderCase{CellValue::number(2.5), "#.##", "2.5"},
                      RenderCase{CellValue::number(7), "000", "007"},
                      RenderCase{CellValue::number(-5), "0;(0)", "(5)"},
                      RenderCase{CellValue::number(0), "0;(0);\"zero\"", "zero"},
                      RenderCase{CellValue::number(12), "\"￥\"#,##0.00", "￥12.00"},
                      RenderCase{CellValue::number(-12), "\\S#,##0", "-S12"},
                      RenderCase{CellValue::number(1234.5), "", "1234.5"},
                      RenderCase{CellValue::number(45322), "yyyy-mm-dd", "2024-01-31"},
                      RenderCase{stamp, "yyyy-mm-dd hh:mm:ss", "2024-03-05 14:07:09"},
                      RenderCase{stamp, "yyyy-mm-dd hh:mm:ss.000", "2024-03-05 14:07:09.045"},
                      RenderCase{stamp, "hh:mm", "14:07"},
                      RenderCase{stamp, "m/d/yy h:mm AM/PM", "3/5/24 2:07 PM"},
                      RenderCase{stamp, "yyyy\"年\"m\"月\"d\"日\"", "2024年3月5日"},
                      RenderCase{stamp, "", "2024-03-05 14:07:09"},
                      RenderCase{CellValue::text(QStringLiteral("abc")), "@", "abc"},
                      RenderCase{CellValue::text(QStringLiteral("abc")), "0.00", "abc"},
                      RenderCase{CellValue::boolean(false), "", "FALSE"},
                      RenderCase{CellValue(), "0.00", ""}));

TEST(NumberFormat, TellsDateFormatsFromNumberFormats)
{
    // Date letters count only as real placeholders. The d in quoted text, after a backslash or in
    // the colour name Red must not make a date, while the bracketed h of elapsed hours belongs to
    // one.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"yyyy-mm-dd", true}, {"hh:mm:ss", true}, {"[h]:mm", true}, {"d-mmm-yy", true},
        {"[$-804]yyyy\"年\"m\"月\"", true}, {"General", false}, {"#,##0.00", false}, {"0.00%", false},
        {"\"days\" 0", false}, {"0\\d", false}, {"[Red]0.00", false}, {"@", false}, {"0.00E+00", false},
    };
    for (const auto& [code, isDate] : cases)
        EXPECT_EQ(NumberFormat::isDateFormat(QString::fromUtf8(code)), isDate) << code;
    // Built-in formats are known by id, so the code is looked up first and then judged like a
    // custom one.
    EXPECT_TRUE(NumberFormat::isDateFormat(NumberFormat::builtinCode(14)));
    EXPECT_TRUE(NumberFormat::isDateFormat(NumberFormat::builtinCode(31)));
    EXPECT_FALSE(NumberFormat::isDateFormat(NumberFormat::builtinCode(4)));
}

} // namespace
