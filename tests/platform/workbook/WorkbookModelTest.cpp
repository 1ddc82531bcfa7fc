/*
 * Exercises the in-memory workbook without files: how sheet names are made valid and unique, and
 * how a worksheet stores values, formats, widths, outline levels and merges. Rows and columns
 * count from 1, and bad coordinates or overlapping merges throw.
 */
#include <gtest/gtest.h>

#include "platform/workbook/Workbook.h"

using namespace lumora::workbook;

namespace {

TEST(Workbook, SheetNamesAreFittedAndUniqueRegardlessOfCase)
{
    Workbook book;
    EXPECT_EQ(book.addWorksheet(QString()).name(), QStringLiteral("Sheet1"));
    EXPECT_EQ(book.addWorksheet(QStringLiteral("sheet1")).name(), QStringLiteral("sheet1 (2)"));
    // Both the plain name and \" (2)\" are taken when case is ignored, so the counter goes on to
    // 3.
    EXPECT_EQ(book.addWorksheet(QStringLiteral("Sheet1")).name(), QStringLiteral("Sheet1 (3)"));
    EXPECT_EQ(book.addWorksheet(QStringLiteral("进货/退货:[明细]?")).name(), QStringLiteral("进货_退货__明细__"));
    const QString longName(40, QLatin1Char('x'));
    EXPECT_EQ(book.addWorksheet(longName).name(), longName.left(31));
    // The suffix counts towards the 31 characters: 27 from the name plus 4 for \" (2)\".
    EXPECT_EQ(book.addWorksheet(longName).name(), longName.left(27) + QStringLiteral(" (2)"));
    EXPECT_EQ(book.worksheetCount(), 6);
    EXPECT_EQ(book.activeWorksheet()->name(), longName.left(27) + QStringLiteral(" (2)"));
}

TEST(Worksheet, KeepsValuesFormatsAndLayout)
{
    Workbook book;
    Worksheet& s = book.addWorksheet(QStringLiteral("a"));
    EXPECT_FALSE(s.usedRange().has_value());
    s.setValue(3, 2, CellValue::number(1));
    CellFormat bold;
    bold.font = Font();
    bold.font->bold = true;
    s.setFormat(5, 4, bold);
    // A cell with only a format extends the used range just as a value does.
    EXPECT_EQ(s.usedRange(), (Range{3, 2, 5, 4}));
    EXPECT_EQ(s.format(5, 4), bold);
    EXPECT_EQ(s.format(3, 2), CellFormat());
    EXPECT_EQ(s.addFormat(bold), s.formatId(5, 4)) << "equal formats share one pooled entry";
    EXPECT_TRUE(s.value(100, 100).isEmpty());

    s.setRowOutlineLevel(4, 9);
    // Levels above 7 are clamped, not refused.
    EXPECT_EQ(s.rowOutlineLevel(4), 7);
    s.setColumnWidth(2, 12.5);
    EXPECT_EQ(s.columnWidth(2), 12.5);
    EXPECT_FALSE(s.columnWidth(3).has_value());

    s.mergeCells({1, 1, 1, 3});
    EXPECT_TRUE(s.isCoveredByMerge(1, 2));
    // The top left cell of a merge is not covered, since it is the one that shows.
    EXPECT_FALSE(s.isCoveredByMerge(1, 1));
    // This range shares cell (1, 3) with the merge above.
    EXPECT_THROW(s.mergeCells({1, 3, 2, 4}), std::invalid_argument);
    EXPECT_THROW(s.setValue(0, 1, CellValue()), std::out_of_range);
    EXPECT_THROW(s.setValue(1, Worksheet::kMaxColumns + 1, CellValue()), std::out_of_range);
}

} // namespace
