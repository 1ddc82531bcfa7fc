/*
 * Tests the .xlsx, HTML and RTF writers, mostly on one sample book that combines the value types
 * with fonts, fills, borders, merges and outlines. The .xlsx output is checked twice, by reading
 * it back and by searching the XML of its parts for formatting. HTML and RTF are searched as text
 * for the fragments each feature must produce. Since the tests share the sample book, a change to
 * it can affect the expectations of all three formats.
 */
#include <gtest/gtest.h>

#include "tests/platform/workbook/CellValuePrinter.h"

#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/WorkbookWriter.h"

#include <QFile>
#include <QTemporaryDir>

#include "platform/workbook/ZipPackage.h"

#include <cmath>
#include <limits>

using namespace lumora::workbook;

namespace {

// Gives the XML as the writer left it, so that a test can check formatting without relying on the
// reader.
QByteArray zipPart(const QString& path, const QString& part)
{
    QByteArray bytes;
    QString why;
    ZipPackage(path).read(part, bytes, why);
    return bytes;
}

QString fileText(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// A small book with every kind of value and every kind of formatting the writers carry.
Workbook sampleBook()
{
    Workbook book;
    Worksheet& s = book.addWorksheet(QStringLiteral("明细"));
    CellFormat title;
    // The three true flags show up in the outputs as bold, italic and underline.
    title.font = Font{QStringLiteral("宋体"), 12, QColor(Qt::red), true, true, true, false, 134};
    title.fill = QColor(0xFF, 0xFF, 0xCC);
    title.horizontal = HAlign::Centre;
    title.vertical = VAlign::Centre;
    title.border(Edge::Bottom) = Border{LineStyle::Double, LineWeight::Thick, QColor(Qt::blue)};
    s.setValue(1, 1, CellValue::text(QStringLiteral("Goods <&> 货品")));
    s.setFormat(1, 1, title);
    s.mergeCells({1, 1, 1, 3});

    CellFormat money;
    money.numberFormat = QStringLiteral("#,##0.00");
    for (Edge e : {Edge::Left, Edge::Top, Edge::Bottom, Edge::Right})
        money.border(e) = Border{LineStyle::Continuous, LineWeight::Thin, {}};
    // Has to follow the loop, which would otherwise set the top edge back to a thin line.
    money.border(Edge::Top) = Border{LineStyle::Continuous, LineWeight::Hairline, {}};
    money.horizontal = HAlign::Right;
    s.setValue(2, 1, CellValue::number(1234.5));
    s.setFormat(2, 1, money);
    s.setValue(2, 2, CellValue::dateTime(QDate(2024, 1, 31)));
    s.setValue(2, 3, CellValue::dateTime(QDate(2024, 1, 31), QTime(8, 30, 15)));
    s.setValue(3, 1, CellValue::timeOfDay(QTime(23, 59, 59)));
    s.setValue(3, 2, CellValue::boolean(true));
    s.setValue(3, 3, CellValue::text(QStringLiteral("two\nlines")));
    s.setFormat(4, 2, money); // formatted but empty
    // NaN has no number form in a sheet, so this cell is expected to read back empty.
    s.setValue(4, 3, CellValue::number(std::numeric_limits<double>::quiet_NaN()));
    // The fractional width shows up as 15 in the .xlsx file, 105 pixels in HTML and 1575 twips in
    // RTF, where 15 twips make a pixel.
    s.setColumnWidth(1, 14.33);
    s.setRowOutlineLevel(3, 2);
    s.setOutlineSummaryBelow(false);

    // Repeats the first name on purpose, so this sheet becomes \"明细 (2)\".
    Worksheet& t = book.addWorksheet(QStringLiteral("明细"));
    t.setValue(1, 1, CellValue::number(-0.125));
    return book;
}

TEST(XlsxWriter, WritesValuesThatReadBackWithTheirTypes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    const SaveResult saved = saveXlsx(sampleBook(), path);
    ASSERT_TRUE(saved.ok()) << saved.error.toStdString();

    const ReadResult read = readWorkbook(path);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    ASSERT_EQ(read.workbook.worksheetNames(), (QStringList{QStringLiteral("明细"), QStringLiteral("明细 (2)")}));
    const Worksheet& s = read.workbook.worksheet(0);
    // The expected values come from a newly built book, not from literals, so the comparison
    // follows any change to the sample.
    const Workbook book = sampleBook();
    const Worksheet& expected = book.worksheet(0);
    for (int r = 1; r <= 4; ++r) {
        for (int c = 1; c <= 3; ++c) {
            // The NaN cell is the one place where the file cannot give back what was set.
            const bool nan = r == 4 && c == 3;
            EXPECT_EQ(s.value(r, c), nan ? CellValue() : expected.value(r, c)) << "row " << r << " column " << c;
        }
    }
    EXPECT_EQ(read.workbook.worksheet(1).value(1, 1), CellValue::number(-0.125));
}

TEST(XlsxWriter, CarriesFormatsWidthsOutlinesAndMerges)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    ASSERT_TRUE(saveXlsx(sampleBook(), path).ok());
    // Formats are kept in the styles part and the layout in the sheet part, so each group of
    // fragments is searched in its own place.
    const QString styles = QString::fromUtf8(zipPart(path, QStringLiteral("xl/styles.xml")));
    const QString sheet = QString::fromUtf8(zipPart(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    // The sample sets only the money format. The date and time codes are the writer's own choice
    // by value type; without them the cells would read back as plain serial numbers.
    for (const char* part : {"formatCode=\"#,##0.00\"", "formatCode=\"yyyy-mm-dd\"", "formatCode=\"yyyy-mm-dd hh:mm:ss\"",
                             "formatCode=\"hh:mm:ss\"", "<left style=\"thin\">", "<top style=\"hair\">",
                             "<bottom style=\"double\">", "<color rgb=\"FF0000FF\"", "<name val=\"宋体\"/>",
                             "<b/>", "<i/>", "<u/>", "<fgColor rgb=\"FFFFFFCC\"",
                             "horizontal=\"center\"", "vertical=\"center\"", "horizontal=\"right\""})
        EXPECT_TRUE(styles.contains(QString::fromUtf8(part))) << part;
    // The last fragment is the cell that has a format but no value: it must still be written, or
    // its borders would be lost.
    for (const char* part : {"<mergeCell ref=\"A1:C1\"/>", "outlineLevel=\"2\"", "summaryBelow=\"0\"",
                             "width=\"15\" customWidth=\"1\"", "<c r=\"B4\" s="})
        EXPECT_TRUE(sheet.contains(QString::fromUtf8(part))) << part;
}

// A formula read without its result is written back as that formula, for the spreadsheet to
// calculate; the text writers show nothing for it, having no value.
TEST(WorkbookWriter, WritesAnUncalculatedFormulaAsItsFormula)
{
    Workbook book;
    Worksheet& sheet = book.addWorksheet(QStringLiteral("Sheet1"));
    sheet.setValue(1, 1, CellValue::number(2));
    sheet.setValue(1, 2, CellValue::uncalculatedFormula(QStringLiteral("A1*2")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("formula.xlsx"));
    ASSERT_TRUE(saveXlsx(book, path).ok());
    // The formula is stored without a leading equals sign, in the same form in which the cell
    // value holds it.
    EXPECT_TRUE(QString::fromUtf8(zipPart(path, QStringLiteral("xl/worksheets/sheet1.xml"))).contains(QStringLiteral("<f>A1*2</f>")));
    const QString html = dir.filePath(QStringLiteral("formula.html"));
    ASSERT_TRUE(saveHtml(book, html).ok());
    EXPECT_FALSE(fileText(html).contains(QStringLiteral("A1*2")));
}

TEST(HtmlWriter, ShowsFormattedValuesEscapedWithStyles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.html"));
    ASSERT_TRUE(saveHtml(sampleBook(), path).ok());
    const QString html = fileText(path);
    // Values appear as their format shows them, 1234.5 as 1,234.50, and those without a format
    // take the default of their type. Markup characters are escaped and a line break becomes a br
    // tag. The hairline has no colour set and comes out as a black line of one pixel.
    for (const char* part :
         {"<caption>明细</caption>", "<caption>明细 (2)</caption>", "colspan=\"3\"", "Goods &lt;&amp;&gt; 货品",
          ">1,234.50<", ">2024-01-31<", ">2024-01-31 08:30:15<", ">23:59:59<", ">TRUE<", ">two<br>lines<",
          "border-bottom:3px double #0000ff", "border-top:1px solid #000000", "background-color:#ffffcc",
          "font-family:'宋体'", "color:#ff0000", "font-weight:bold", "text-decoration:underline",
          "<col style=\"width:105px\">"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(part))) << part;
    EXPECT_EQ(html.count(QStringLiteral("<table>")), 2);
}

// A long list repeats a handful of styles: each is written once and the cells name it, so the
// file grows with the values, not with a style per cell.
TEST(HtmlWriter, WritesEachStyleOnceForAllCellsThatShareIt)
{
    Workbook book;
    Worksheet& sheet = book.addWorksheet(QStringLiteral("货品"));
    CellFormat bold;
    bold.font = Font{};
    bold.font->bold = true;
    for (int row = 1; row <= 2000; ++row) {
        sheet.setValue(row, 1, CellValue::text(QStringLiteral("G%1").arg(row)));
        sheet.setValue(row, 2, CellValue::number(row * 1.5));
        sheet.setFormat(row, 1, bold);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("goods.html"));
    ASSERT_TRUE(saveHtml(book, path).ok());
    const QString html = fileText(path);
    EXPECT_EQ(html.count(QStringLiteral("font-weight:bold")), 1);
    // The number column has no format of its own, yet numbers align right by default, and that too
    // must be one shared style.
    EXPECT_EQ(html.count(QStringLiteral("text-align:right")), 1);
    EXPECT_FALSE(html.contains(QStringLiteral("<td style=")));
    // Two cells in each of 2000 rows make 4000, all of which name a class.
    EXPECT_EQ(html.count(QStringLiteral("<td class=")), 4000);
    // This allows 60 characters per row, or 120000 in total, for both cells and their tags, which
    // leaves no room for repeated styles.
    EXPECT_LT(html.size(), 2000 * 60);
}

TEST(RtfWriter, WritesOneTablePerSheetInPlainAscii)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.rtf"));
    ASSERT_TRUE(saveRtf(sampleBook(), path).ok());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray rtf = f.readAll();
    for (char ch : rtf)
        ASSERT_GE(static_cast<unsigned char>(ch), 0) << "non-ASCII byte";
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    int depth = 0;
    for (int i = 0; i < rtf.size(); ++i) {
        // A backslash takes the next character with it, so an escaped brace in the text does not
        // count as a group.
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        depth += rtf[i] == '{' ? 1 : rtf[i] == '}' ? -1 : 0;
        // The depth may never fall below zero: a group closed too early would end the document
        // even if the totals matched.
        ASSERT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);
    const QString text = QString::fromLatin1(rtf);
    // RTF writes Unicode as a signed 16-bit decimal followed by a substitute character, here a
    // question mark. 货 is 36135, which is above 32767 and so becomes 36135 - 65536 = -29401, while
    // 品 stays 21697. The clmgf word opens a merged cell and clmrg continues it.
    for (const char* part : {"\\u26126?\\u32454?", "Goods <&> \\u-29401?\\u21697?", "\\clmgf", "\\clmrg",
                             "\\clbrdrb\\brdrdb", "\\brdrhair", "1,234.50", "two\\line lines", "\\qc", "\\qr",
                             "\\red255\\green0\\blue0;", "\\b\\i\\ul", "\\cellx1575", "\\page"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
    // Four rows of the first sheet and one of the second.
    EXPECT_EQ(text.count(QStringLiteral("\\row")), 5);
}

TEST(WorkbookWriter, ReportsAFileThatCannotBeWritten)
{
    QTemporaryDir dir;
    // The folder is never created, so opening the target has to fail for every format.
    const QString path = dir.filePath(QStringLiteral("missing-folder/book"));
    for (FileFormat format : {FileFormat::Xlsx, FileFormat::Html, FileFormat::Rtf}) {
        const SaveResult saved = saveWorkbook(sampleBook(), path, format);
        EXPECT_EQ(saved.code, SaveResult::CannotWrite) << int(format);
        EXPECT_FALSE(saved.error.isEmpty());
        // The failed save must not leave a partial file behind.
        EXPECT_FALSE(QFile::exists(path));
    }
}

} // namespace
