/*
 * Tests reading workbooks from disk: sound .xlsx and .xls fixtures, files that must be refused,
 * and hand-written sheet XML for formulas and styles. The fixture tests compare each cell with an
 * expected grid and then view the same sheet as a table of captions and records. The refusal and
 * XML tests unpack a sound fixture, replace or drop one part, zip it again and read the result, so
 * that only the changed part can account for the outcome.
 */
#include <gtest/gtest.h>

#include "tests/platform/workbook/CellValuePrinter.h"

#include "platform/workbook/WorkbookReader.h"

#include <QFile>
#include <QTemporaryDir>

#include "platform/workbook/ZipPackage.h"

#include <zip.h>

using namespace lumora::workbook;

namespace {

QString fixture(const char* name)
{
    // The fixture folder is a macro that expands to a string literal, which is why it joins the
    // slash without an operator.
    return QStringLiteral(LUMORA_WORKBOOK_FIXTURES "/") + QString::fromUtf8(name);
}

CellValue T(const char* s) { return CellValue::text(QString::fromUtf8(s)); }
CellValue N(double d) { return CellValue::number(d); }
// Left at its defaults, the time is midnight, which is how a pure date is expected to read.
CellValue D(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return CellValue::dateTime(QDate(y, m, d), QTime(h, mi, s));
}
// Stands for a cell without a value in the expected grids.
const CellValue E;

// The goods sheet of the fixtures, as make_fixtures.py writes it.
std::vector<std::vector<CellValue>> goodsSheet(bool booleansAsNumbers)
{
    // One of the fixtures gives its booleans as the numbers 1 and 0, so the expected grid switches
    // type with it. The comparison is strict, and number 1 does not equal boolean true.
    const CellValue yes = booleansAsNumbers ? N(1) : CellValue::boolean(true);
    const CellValue no = booleansAsNumbers ? N(0) : CellValue::boolean(false);
    return {
        {T("商品编号"), T("商品名称"), T("数量"), T("单价"), T("日期"), T("时间"), T("启用"), T("备注")},
        {T("0001"), T("螺丝 M3"), N(12), N(0.35), D(2024, 1, 31), D(2024, 1, 31, 8, 30, 15), yes, E},
        {T("0002"), T("Nut, \"hex\" <M4>"), N(-3.5), N(1234567.891), D(1900, 2, 28), D(2000, 2, 29, 23, 59, 59), no, T("x")},
        {T("0003"), E, N(0), N(1e-7), E, E, E, T("多行\n文本")},
        {T("合计"), E, N(8.5), E, E, E, E, E},
    };
}

// Puts the type next to the text, because two values can look the same and still differ, such as
// text 1 and number 1.
std::string describe(const CellValue& v)
{
    return std::string(typeName(v.type())) + " '" + v.toString().toStdString() + "'";
}

// Compares the cells one by one and then the used range, so extra rows or columns beyond the
// expected grid fail too. The grid must not be empty, as its first row gives the expected width. A
// failed ASSERT leaves only this helper, and the calling test goes on.
void expectSheet(const Worksheet& sheet, const std::vector<std::vector<CellValue>>& expected)
{
    for (std::size_t r = 0; r < expected.size(); ++r) {
        for (std::size_t c = 0; c < expected[r].size(); ++c) {
            // The grid counts from 0 and the sheet from 1.
            const CellValue& got = sheet.value(int(r) + 1, int(c) + 1);
            EXPECT_EQ(got, expected[r][c]) << sheet.name().toStdString() << " row " << r + 1 << " column " << c + 1
                                           << ": got " << describe(got) << ", expected " << describe(expected[r][c]);
        }
    }
    const auto used = sheet.usedRange();
    ASSERT_TRUE(used.has_value());
    EXPECT_EQ(used->lastRow, int(expected.size()));
    EXPECT_EQ(used->lastColumn, int(expected.front().size()));
}

// A fixture file together with the one way its content may differ from the others.
struct ForeignCase {
    const char* file;
    bool booleansAsNumbers;
};

class ForeignWorkbook : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignWorkbook, ReadsEveryCellWithItsType)
{
    const ReadResult read = readWorkbook(fixture(GetParam().file));
    // Stops here on a failed read, because the lines below index sheets that would not exist.
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    ASSERT_EQ(read.workbook.worksheetNames(), (QStringList{QStringLiteral("货品"), QStringLiteral("Second")}));
    expectSheet(read.workbook.worksheet(0), goodsSheet(GetParam().booleansAsNumbers));

    const Worksheet& second = read.workbook.worksheet(1);
    EXPECT_EQ(second.value(1, 1), T("only"));
    EXPECT_EQ(second.value(5, 3), N(42));
    // Only the corners (1, 1) and (5, 3) are checked for values, and the used range spans the
    // rectangle between them, including cells that hold nothing.
    EXPECT_EQ(second.usedRange(), (Range{1, 1, 5, 3}));
    EXPECT_TRUE(second.value(3, 2).isEmpty());
}

// The first row supplies the eight captions, so the five rows of the goods sheet leave four
// records, numbered from 0.
TEST_P(ForeignWorkbook, GivesTheFirstSheetAsATableOfCaptionsAndRecords)
{
    const ReadResult read = readWorkbook(fixture(GetParam().file));
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    const SheetTable table = sheetTable(read.workbook.worksheet(0));
    EXPECT_EQ(table.captions.size(), 8);
    ASSERT_EQ(table.rows.size(), 4u);
    // Spaces around the requested caption are ignored.
    EXPECT_EQ(table.value(0, QStringLiteral(" 商品编号 ")), T("0001"));
    EXPECT_EQ(table.value(3, QStringLiteral("商品编号")), T("合计"));
    EXPECT_EQ(table.value(1, QStringLiteral("单价")), N(1234567.891));
    // An unknown caption is no error: the value is empty and the column is -1, so callers can
    // probe for optional columns.
    EXPECT_TRUE(table.value(0, QStringLiteral("盘点数量")).isEmpty());
    EXPECT_EQ(table.column(QStringLiteral("盘点数量")), -1);
}

INSTANTIATE_TEST_SUITE_P(Files, ForeignWorkbook,
                         ::testing::Values(ForeignCase{"foreign-shared.xlsx", false},
                                           ForeignCase{"foreign-inline.xlsx", false}, ForeignCase{"foreign.xls", true}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so foreign-shared.xlsx becomes foreign_shared_xlsx.
                             QString name = QString::fromLatin1(info.param.file);
                             return name.replace(QLatin1Char('-'), QLatin1Char('_')).replace(QLatin1Char('.'), QLatin1Char('_')).toStdString();
                         });

// ---- refused files ----

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// ASSERT_TRUE returns without a value, so a helper that uses it has to be void.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A zip package with the given entries, to build damaged workbooks from sound parts.
void writeZip(const QString& path, const std::vector<std::pair<QString, QByteArray>>& entries)
{
    // The zip library takes a byte path, hence the encoding step, and the create mode starts a new
    // archive instead of appending to one.
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, bytes] : entries) {
        // Each entry has to be opened, written and closed before the next one starts, since the
        // library handles one open entry at a time.
        ASSERT_EQ(zipOpenNewFileInZip(zip, name.toUtf8().constData(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                      Z_DEFLATED, Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

// Every entry of a fixture, so that one part can be replaced.
std::vector<std::pair<QString, QByteArray>> zipEntries(const QString& path)
{
    // The entries keep the order in which the package lists them, so a rebuilt file differs from
    // the fixture only where a test changed it.
    std::vector<std::pair<QString, QByteArray>> entries;
    const ZipPackage zip(path);
    for (const QString& name : zip.entryNames()) {
        QByteArray bytes;
        QString why;
        // The content comes back through the second argument and the third takes the reason of a
        // failure.
        zip.read(name, bytes, why);
        entries.emplace_back(name, bytes);
    }
    return entries;
}

// The name becomes the end of the test name, make puts the bad file at the path it is given, and
// messagePart has to occur somewhere in the reported error.
struct RefusedCase {
    const char* name;
    std::function<void(const QString& path)> make;
    const char* messagePart;
};

class RefusedWorkbook : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedWorkbook, GivesAnErrorAndNoSheets)
{
    QTemporaryDir dir;
    // All cases share this name, even the ones holding .xls bytes, so the differing messages come
    // from what is found at the path and not from its extension.
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    GetParam().make(path);
    const ReadResult read = readWorkbook(path);
    EXPECT_FALSE(read.ok());
    EXPECT_TRUE(read.error.contains(QString::fromUtf8(GetParam().messagePart))) << read.error.toStdString();
    // A failed read hands back no sheets at all, so a caller cannot mistake a half-read workbook
    // for a complete one.
    EXPECT_EQ(read.workbook.worksheetCount(), 0);
}

// Gives the entries of the shared-string fixture with the content of one part exchanged. The name
// has to match the full entry path exactly; otherwise the entries come back unchanged.
std::vector<std::pair<QString, QByteArray>> replacedPart(const char* part, const QByteArray& bytes)
{
    auto entries = zipEntries(fixture("foreign-shared.xlsx"));
    for (auto& e : entries)
        if (e.first == QLatin1String(part))
            e.second = bytes;
    return entries;
}

// Drops the part but leaves the rest of the package alone, so the workbook still refers to a sheet
// that is no longer there.
std::vector<std::pair<QString, QByteArray>> withoutPart(const char* part)
{
    auto entries = zipEntries(fixture("foreign-shared.xlsx"));
    std::erase_if(entries, [&](const auto& e) { return e.first == QLatin1String(part); });
    return entries;
}

// The messages fall into groups: nothing at the path, an empty file, content that is no workbook,
// a workbook that is damaged, and a sound one without sheets. Cutting the .xlsx to 700 bytes
// removes the directory that a zip keeps at its end, while the start still looks like a zip. That
// is why it counts as damaged and the plain text does not.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedWorkbook,
    ::testing::Values(
        RefusedCase{"Missing", [](const QString&) {}, "does not exist"},
        RefusedCase{"Empty", [](const QString& p) { writeBytes(p, {}); }, "is empty"},
        RefusedCase{"PlainText", [](const QString& p) { writeBytes(p, "GoodsCode,GoodsName\n1,a\n"); }, "not a workbook"},
        RefusedCase{"TruncatedXlsx",
                    [](const QString& p) { writeBytes(p, fileBytes(fixture("foreign-shared.xlsx")).left(700)); },
                    "damaged"},
        RefusedCase{"TruncatedXls", [](const QString& p) { writeBytes(p, fileBytes(fixture("foreign.xls")).left(1500)); },
                    "damaged"},
        RefusedCase{"XlsWithGarbledStream",
                    [](const QString& p) {
                        QByteArray b = fileBytes(fixture("foreign.xls"));
                        // The first 512 bytes stay as they were, so the file still begins like a
                        // real .xls and the failure has to come from what follows.
                        for (int i = 512; i < b.size(); ++i)
                            b[i] = char(0xA5);
                        writeBytes(p, b);
                    },
                    "damaged"},
        RefusedCase{"ZipWithoutWorkbook",
                    [](const QString& p) { writeZip(p, {{QStringLiteral("readme.txt"), "hello"}}); }, "damaged"},
        RefusedCase{"SheetPartMissing",
                    [](const QString& p) { writeZip(p, withoutPart("xl/worksheets/sheet1.xml")); }, "damaged"},
        RefusedCase{"BrokenSheetXml",
                    [](const QString& p) {
                        // The cell element is never closed and the XML ends early, so the value 1
                        // that was already read must not survive.
                        writeZip(p, replacedPart("xl/worksheets/sheet1.xml",
                                                 "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></row>"));
                    },
                    "damaged"},
        RefusedCase{"SharedStringOutOfRange",
                    [](const QString& p) {
                        // This XML is well formed, but its string index lies beyond the shared
                        // strings of the fixture. The whole read is refused, so the bad reference
                        // does not pass as an empty cell.
                        writeZip(p, replacedPart("xl/worksheets/sheet1.xml",
                                                 "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>999</v></c>"
                                                 "</row></sheetData></worksheet>"));
                    },
                    "damaged"},
        RefusedCase{"NoSheets",
                    [](const QString& p) {
                        // The package and its XML are sound here, which is why the message speaks
                        // of missing sheets and not of damage.
                        writeZip(p, replacedPart("xl/workbook.xml", "<workbook><sheets/></workbook>"));
                    },
                    "no sheets"}),
    [](const auto& info) { return std::string(info.param.name); });

// Records keep the sheet row they came from, empty rows between them skipped.
TEST(WorkbookReader, SheetTableKeepsTheRowNumbersOfItsRecords)
{
    Workbook book;
    Worksheet& sheet = book.addWorksheet(QStringLiteral("Sheet1"));
    // Row 1 stays empty on purpose: the captions come from the first row that has content, here
    // row 2.
    sheet.setValue(2, 1, CellValue::text(QStringLiteral("Code")));
    sheet.setValue(3, 1, CellValue::text(QStringLiteral("A")));
    sheet.setValue(6, 1, CellValue::text(QStringLiteral("B")));
    const SheetTable table = sheetTable(sheet);
    ASSERT_EQ(table.rows.size(), 2u);
    // The numbers are rows of the sheet counted from 1, so a message about a record can name the
    // row the user sees.
    EXPECT_EQ(table.rowNumbers, (std::vector<int>{3, 6}));
}

// A formula gives the result the file stores with it; without one (no value, or an empty value
// where only a text result may be empty) it is an uncalculated formula, not an empty cell, and its
// row is a record of the sheet's table.
TEST(WorkbookReader, FormulasGiveTheirStoredResultOrStayUncalculated)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("formulas.xlsx"));
    // Row 1 holds formulas with results of each type, including the empty text in D1. In row 2
    // nothing usable is stored: A2, C2 and D2 lack a value, and B2 has an empty one without being
    // text. C2 and C3 share a formula whose text stands only in C2.
    writeZip(path, replacedPart("xl/worksheets/sheet1.xml",
                                "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                                "<row r=\"1\"><c r=\"A1\"><f>1+1</f><v>2</v></c><c r=\"B1\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c>"
                                "<c r=\"C1\" t=\"b\"><f>TRUE()</f><v>1</v></c><c r=\"D1\" t=\"str\"><f>\"\"</f><v></v></c></row>"
                                "<row r=\"2\"><c r=\"A2\"><f>A1*2</f></c><c r=\"B2\"><f>A1*3</f><v></v></c>"
                                "<c r=\"C2\"><f t=\"shared\" ref=\"C2:C3\" si=\"0\">A2+1</f></c><c r=\"D2\" t=\"str\"><f>B1</f></c></row>"
                                "<row r=\"3\"><c r=\"C3\"><f t=\"shared\" si=\"0\"/></c></row>"
                                "</sheetData></worksheet>"));
    const ReadResult read = readXlsx(path);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    const Worksheet& s = read.workbook.worksheet(0);
    EXPECT_EQ(s.value(1, 1), N(2));
    EXPECT_EQ(s.value(1, 2), T("ab"));
    EXPECT_EQ(s.value(1, 3), CellValue::boolean(true));
    EXPECT_TRUE(s.value(1, 4).isEmpty()) << "an empty text result";
    EXPECT_EQ(s.value(2, 1), CellValue::uncalculatedFormula(QStringLiteral("A1*2")));
    EXPECT_EQ(s.value(2, 2), CellValue::uncalculatedFormula(QStringLiteral("A1*3")));
    EXPECT_EQ(s.value(2, 3), CellValue::uncalculatedFormula(QStringLiteral("A2+1")));
    EXPECT_EQ(s.value(2, 4), CellValue::uncalculatedFormula(QStringLiteral("B1")));
    // C3 names its shared formula by index alone, so it is marked as uncalculated with no text of
    // its own.
    EXPECT_EQ(s.value(3, 3), CellValue::uncalculatedFormula(QString()));
    EXPECT_EQ(s.value(2, 1).toVariant().value<UncalculatedFormula>().formula, QStringLiteral("A1*2"));
    // The way through QVariant has to keep the marker, or the formula would turn into an empty
    // cell.
    EXPECT_EQ(CellValue::fromVariant(s.value(2, 1).toVariant()), s.value(2, 1));
    EXPECT_TRUE(s.value(2, 1).toString().isEmpty()) << "no value to show";
    // Row 1 serves as captions. Row 3 holds nothing but one uncalculated formula and still counts
    // as a record.
    EXPECT_EQ(sheetTable(s).rowNumbers, (std::vector<int>{2, 3}));
}

TEST(WorkbookReader, ReadsCellsWithoutReferencesAndDateStylesByNumberFormat)
{
    // Cells may omit their reference, and dates hide behind custom and built-in number formats.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plain.xlsx"));
    // A row or cell without a reference follows the one before it: the first row is row 1 with
    // columns A to C, and after B3 come C3, D3 and E3. The s attribute is a position in the
    // cellXfs list of the styles, counted from 0.
    auto entries = replacedPart(
        "xl/worksheets/sheet1.xml",
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row><c><v>45322</v></c><c s=\"1\"><v>45322.5</v></c><c t=\"b\"><v>1</v></c></row>"
        "<row r=\"3\"><c r=\"B3\" s=\"2\"><v>45322</v></c><c s=\"3\"><v>0.25</v></c><c t=\"str\"><v>=x</v></c>"
        "<c t=\"d\"><v>2024-02-03T04:05:06</v></c></row>"
        "</sheetData></worksheet>");
    // Style 1 uses the custom date code 164, style 2 the code 165 with its quoted d, and style 3
    // the built-in id 21. The entry under cellStyleXfs is a date format that must not be counted.
    // If it were, the list would shift by one and A1, which has no style, would read as a date.
    for (auto& e : entries)
        if (e.first == QLatin1String("xl/styles.xml"))
            e.second = "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;\"/>"
                       "<numFmt numFmtId=\"165\" formatCode=\"&quot;d&quot;0.00\"/></numFmts>"
                       "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
                       "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"21\"/></cellXfs>"
                       "</styleSheet>";
    writeZip(path, entries);
    const ReadResult read = readXlsx(path);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    const Worksheet& s = read.workbook.worksheet(0);
    EXPECT_EQ(s.value(1, 1), N(45322));
    // The half in 45322.5 is noon.
    EXPECT_EQ(s.value(1, 2), D(2024, 1, 31, 12, 0, 0));
    EXPECT_EQ(s.value(1, 3), CellValue::boolean(true));
    EXPECT_EQ(s.value(3, 2), N(45322)) << "a quoted d in a format is text, not a day";
    // A serial below 1 under a time format is a time of day without a date: 0.25 of 24 hours is
    // 06:00.
    EXPECT_EQ(s.value(3, 3), CellValue::timeOfDay(QTime(6, 0)));
    // Text that begins with an equals sign stays text, because only an f element makes a formula.
    EXPECT_EQ(s.value(3, 4), T("=x"));
    EXPECT_EQ(s.value(3, 5), D(2024, 2, 3, 4, 5, 6));
}

} // namespace
