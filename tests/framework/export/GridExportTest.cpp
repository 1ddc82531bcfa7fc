/*
 * Runs TDBGrid2Excel over small in-memory grids and compares the worksheet it builds, or the file
 * read back, with expected cells and formats. Typically a test points DBGrid at a source, sets
 * options or event handlers, and calls ExportDBGrid for a workbook in memory or SaveDBGridAs to
 * export, save and release it in one step. The exporter holds the source by pointer, so the source
 * has to outlive it, and a change to it shows in the next export. Sheet rows and columns count
 * from 1, whereas StartRow and StartCol are offsets and source columns are indexed from 0 with
 * hidden ones included.
 */
#include <gtest/gtest.h>

#include "tests/framework/export/TableSource.h"
#include "tests/platform/workbook/CellValuePrinter.h"

#include "framework/export/TDBGrid2Excel.h"
#include "platform/workbook/WorkbookReader.h"

#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>

using namespace lumora::gridexport;
using namespace lumora::gridexport::testing;
using namespace lumora::workbook;

namespace {

// T, N and E keep the expected tables short: a text from UTF-8, a number, and the empty cell that
// a default CellValue stands for.
CellValue T(const char* s) { return CellValue::text(QString::fromUtf8(s)); }
CellValue N(double d) { return CellValue::number(d); }
const CellValue E;

// Three visible columns and a hidden one between them, two records.
TableSource smallGrid()
{
    TableSource g;
    // The arguments of col are field name, title, kind, display format, width and visibility. Cost
    // is hidden at index 1, so source columns 0, 2 and 3 become sheet columns 1, 2 and 3.
    g.columns = {col("GoodsCode", "商品编号", FieldKind::Text, "", 100), col("Cost", "成本", FieldKind::Float, "", 60, false),
                 col("GoodsName", "商品名称", FieldKind::Text, "", 150), col("Quantity", "数量", FieldKind::Float, "0.00", 70)};
    // The indexes are those of the source, so 2 is GoodsName and 3 is Quantity. Each property is
    // given to a single column, which lets a test check its transfer there and its absence
    // elsewhere.
    g.columns[0].titleFont.name = QStringLiteral("宋体");
    g.columns[0].titleColor = QColor(0xC0, 0xC0, 0xC0);
    g.columns[2].color = QColor(Qt::yellow);
    g.columns[2].font.italic = true;
    g.columns[3].alignment = Qt::AlignRight;
    g.columns[3].titleAlignment = Qt::AlignHCenter;
    // A row carries a value for the hidden Cost too; 9.5 and 1.0 must not turn up in the sheet.
    // The null QString is expected as an empty cell.
    g.rows = {{QStringLiteral("0001"), 9.5, QStringLiteral("螺丝"), 12.0}, {QStringLiteral("0002"), 1.0, QString(), -3.25}};
    return g;
}

TEST(GridExport, WritesVisibleColumnsWithTitlesFormatsAndWidths)
{
    const TableSource grid = smallGrid();
    TDBGrid2Excel exporter;
    exporter.DBGrid = &grid;
    exporter.ExportDBGrid();
    const Worksheet& s = *exporter.WorkSheet();
    EXPECT_EQ(s.name(), QStringLiteral("Sheet1"));
    // The range reads first row, first column, last row, last column: one title row plus two
    // records, across three visible columns.
    EXPECT_EQ(s.usedRange(), (Range{1, 1, 3, 3}));

    const std::vector<std::vector<CellValue>> expected = {
        {T("商品编号"), T("商品名称"), T("数量")}, {T("0001"), T("螺丝"), N(12)}, {T("0002"), E, N(-3.25)}};
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(s.value(r, c), expected[std::size_t(r - 1)][std::size_t(c - 1)]) << r << "," << c;

    const Border thin{LineStyle::Continuous, LineWeight::Thin, {}};
    const CellFormat title = s.format(1, 1);
    // The text format keeps a title that looks like a number or a date as it was written.
    EXPECT_EQ(title.numberFormat, QStringLiteral("@"));
    EXPECT_EQ(title.font->name, QStringLiteral("宋体"));
    EXPECT_EQ(title.fill, QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(title.vertical, VAlign::Centre);
    EXPECT_EQ(title.borders, (std::array<Border, 4>{thin, thin, thin, thin}));
    EXPECT_EQ(s.format(1, 3).horizontal, HAlign::Centre);
    // GoodsName has no title colour, so its title has no fill at all rather than a white one.
    EXPECT_FALSE(s.format(1, 2).fill.isValid());

    // Row 2, column 2 is GoodsName in the first record, the column given the yellow fill and the
    // italic font.
    const CellFormat firstData = s.format(2, 2);
    EXPECT_EQ(firstData.fill, QColor(Qt::yellow));
    EXPECT_TRUE(firstData.font->italic);
    EXPECT_EQ(firstData.border(Edge::Left), thin);
    EXPECT_FALSE(firstData.border(Edge::Top).isSet()) << "the title row's bottom line is kept, not doubled";
    EXPECT_EQ(s.format(3, 3).horizontal, HAlign::Right);
    EXPECT_EQ(s.format(3, 3).numberFormat, QStringLiteral("0.00"));
    EXPECT_EQ(s.format(3, 1).numberFormat, QString());

    // Grid widths are scaled by 0.1433: 100 gives 14.33, 150 gives 21.495 and 70 gives 10.031. The
    // 60 of the hidden Cost is passed over.
    EXPECT_DOUBLE_EQ(*s.columnWidth(1), 100 * 0.1433);
    EXPECT_DOUBLE_EQ(*s.columnWidth(2), 150 * 0.1433);
    EXPECT_DOUBLE_EQ(*s.columnWidth(3), 70 * 0.1433);
}

TEST(GridExport, EmptyGridGivesTheTitleRowOnlyAndOffsetsMoveTheBlock)
{
    TableSource grid = smallGrid();
    grid.rows.clear();
    TDBGrid2Excel exporter;
    exporter.DBGrid = &grid;
    // The offsets are the rows and columns left free: 2 and 1 put the title row at row 3, starting
    // in column 2. Without records the used range is that single row, columns 2 to 4.
    exporter.StartRow = 2;
    exporter.StartCol = 1;
    exporter.WorksheetName = QStringLiteral("货品");
    exporter.ExportDBGrid();
    EXPECT_EQ(exporter.WorkSheet()->name(), QStringLiteral("货品"));
    EXPECT_EQ(exporter.WorkSheet()->usedRange(), (Range{3, 2, 3, 4}));
}

// One grid with every field kind, written to a file and read back cell by cell.
TEST(GridExport, RoundTripsEveryFieldKindThroughTheFile)
{
    TableSource grid;
    grid.columns = {col("Code", "编号", FieldKind::Text),
                    col("Qty", "数量", FieldKind::Integer),
                    col("Price", "单价", FieldKind::Float, "#,##0.00"),
                    col("Amount", "金额", FieldKind::Currency),
                    col("Rate", "税率", FieldKind::FmtBcd, "0.00%"),
                    col("Day", "日期", FieldKind::Date),
                    col("At", "时间", FieldKind::Time, "hh:nn:ss"),
                    col("Stamp", "制单时间", FieldKind::DateTime),
                    col("Stop", "停用", FieldKind::Boolean),
                    col("", "无字段", FieldKind::None)};
    // The second record holds the harder inputs: 1 << 40 is beyond 32 bits but exact in a double,
    // null variants must give empty cells, and the date and the date with time arrive as strings
    // to be parsed.
    grid.rows = {
        {QStringLiteral("A-1"), 7, 1234.5, 99.99, 0.17, QDate(2024, 1, 31), QTime(8, 30, 15),
         QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)), true, QStringLiteral("x")},
        {QStringLiteral("中文"), qint64(1) << 40, -0.5, QVariant(), QVariant(), QStringLiteral("2023-12-01"),
         QVariant(), QStringLiteral("2023-12-01 10:11:12"), false, QVariant()},
    };
    // The lambda reads the rows of this very object, as it captures grid by reference. Its column
    // is the source index, so 8 is Stop, whose booleans reach the sheet as the shown text.
    grid.display = [&grid](int row, int column) {
        const QVariant v = grid.rows[std::size_t(row)][std::size_t(column)];
        if (column == 8)
            return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
        return v.toString();
    };

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.xlsx"));
    TDBGrid2Excel exporter;
    exporter.DBGrid = &grid;
    exporter.WorksheetName = QStringLiteral("全部类型");
    ASSERT_EQ(exporter.SaveDBGridAs(path), 0) << exporter.lastError().toStdString();
    EXPECT_EQ(exporter.Workbook(), nullptr) << "the workbook is released after saving";

    const ReadResult read = readWorkbook(path);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    ASSERT_EQ(read.workbook.worksheetNames(), QStringList{QStringLiteral("全部类型")});
    const Worksheet& s = read.workbook.worksheet(0);
    // Formats do not round or scale the stored values: 0.17 under 0.00% reads back as 0.17. The
    // column of kind None stays empty even where the row supplies x.
    const std::vector<std::vector<CellValue>> expected = {
        {T("编号"), T("数量"), T("单价"), T("金额"), T("税率"), T("日期"), T("时间"), T("制单时间"), T("停用"), T("无字段")},
        {T("A-1"), N(7), N(1234.5), N(99.99), N(0.17), CellValue::dateTime(QDate(2024, 1, 31)),
         CellValue::timeOfDay(QTime(8, 30, 15)), CellValue::dateTime(QDate(2024, 2, 29), QTime(23, 59, 59)), T("是"), E},
        {T("中文"), N(double(qint64(1) << 40)), N(-0.5), E, E, CellValue::dateTime(QDate(2023, 12, 1)), E,
         CellValue::dateTime(QDate(2023, 12, 1), QTime(10, 11, 12)), T("否"), E},
    };
    for (std::size_t r = 0; r < expected.size(); ++r)
        for (std::size_t c = 0; c < expected[r].size(); ++c)
            EXPECT_EQ(s.value(int(r) + 1, int(c) + 1), expected[r][c]) << "row " << r + 1 << " column " << c + 1;
    EXPECT_EQ(s.usedRange()->lastRow, 3);
}

// One call of numberFormatFor with its expected result. The name becomes the test's suffix, which
// GoogleTest requires to be unique and free of spaces and punctuation.
struct FormatCase {
    const char* name;
    FieldKind kind;
    const char* displayFormat;
    // Counts for a DateTime without a display format, where the time of day in the value decides
    // between a date format and one with the time.
    QVariant value;
    const char* numberFormat;
};

class GridNumberFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(GridNumberFormat, FollowsTheFieldTypeAndDisplayFormat)
{
    const FormatCase c = GetParam();
    TDBGrid2Excel exporter;
    // The conversion to std::string makes the comparison one of contents, not of pointers, and
    // prints readable text on a mismatch.
    EXPECT_EQ(exporter.numberFormatFor(col("F", "F", c.kind, c.displayFormat), c.value).toStdString(), c.numberFormat);
}

// In display formats nn means minutes and becomes mm, zzz becomes 000, and ampm and A/P become
// AM/PM. The letters S and s in "0 Sets" are escaped, because s means seconds in a number format.
// With an empty format, midnight gives yyyy-mm-dd and one second later gives yyyy-mm-dd hh:mm:ss;
// currency and time fall back to defaults, a float to none. A Text field ignores its display
// format.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridNumberFormat,
    ::testing::Values(
        FormatCase{"FloatWithFormat", FieldKind::Float, "#,##0.00", 1.0, "#,##0.00"},
        FormatCase{"PercentKept", FieldKind::Bcd, "0.00%", 1.0, "0.00%"},
        FormatCase{"LettersSEscaped", FieldKind::Integer, "0 Sets", 1, "0 \\Set\\s"},
        FormatCase{"FloatWithoutFormat", FieldKind::Float, "", 1.0, ""},
        FormatCase{"CurrencyDefault", FieldKind::Currency, "", 1.0, "#,##0.00"},
        FormatCase{"CurrencyOwn", FieldKind::Currency, "0.0000", 1.0, "0.0000"},
        FormatCase{"DateDefault", FieldKind::Date, "", QDate(2024, 1, 1), "yyyy-mm-dd"},
        FormatCase{"TimeMinutes", FieldKind::Time, "hh:nn:ss", QTime(1, 2, 3), "hh:mm:ss"},
        FormatCase{"TimeDefault", FieldKind::Time, "", QTime(1, 2, 3), "hh:mm:ss"},
        FormatCase{"Milliseconds", FieldKind::DateTime, "yyyy-mm-dd hh:nn:ss.zzz", QDateTime(), "yyyy-mm-dd hh:mm:ss.000"},
        FormatCase{"AmPm", FieldKind::DateTime, "h:nn ampm", QDateTime(), "h:mm AM/PM"},
        FormatCase{"AP", FieldKind::Time, "h:nn A/P", QTime(), "h:mm AM/PM"},
        FormatCase{"MidnightIsADate", FieldKind::DateTime, "", QDateTime(QDate(2024, 1, 1), QTime(0, 0)), "yyyy-mm-dd"},
        FormatCase{"TimeOfDayShown", FieldKind::DateTime, "", QDateTime(QDate(2024, 1, 1), QTime(0, 0, 1)),
                   "yyyy-mm-dd hh:mm:ss"},
        FormatCase{"TextDateWithTime", FieldKind::DateTime, "", QStringLiteral("2024-01-01 10:00:00"), "yyyy-mm-dd hh:mm:ss"},
        FormatCase{"BooleanNone", FieldKind::Boolean, "", true, ""},
        FormatCase{"TextNone", FieldKind::Text, "0.00", QStringLiteral("x"), ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GridExport, SecondExportIntoTheSameSheetGoesDirectlyBelow)
{
    const TableSource grid = smallGrid();
    TDBGrid2Excel exporter;
    exporter.DBGrid = &grid;
    exporter.ExportDBGrid();
    // Passing false stays on the current sheet and continues under its last used row. Rows 1 to 3
    // are taken, so the second title row is row 4 and the last record is row 6.
    exporter.ExportDBGrid(false);
    const Worksheet& s = *exporter.WorkSheet();
    EXPECT_EQ(exporter.Workbook()->worksheetCount(), 1);
    EXPECT_EQ(s.value(4, 1), T("商品编号"));
    EXPECT_EQ(s.value(6, 3), N(-3.25));
    EXPECT_EQ(s.usedRange(), (Range{1, 1, 6, 3}));
    // Offsets given in the call replace that position: ten rows and five columns are left free, so
    // the block starts at row 11, column 6.
    exporter.ExportDBGrid(false, 10, 5);
    EXPECT_EQ(s.value(11, 6), T("商品编号"));
    // Passing true adds a sheet to the same workbook and starts at its top again. WorkSheet() now
    // gives the new sheet, while s still refers to the first. A name already taken gets a number
    // in brackets.
    exporter.ExportDBGrid(true);
    EXPECT_EQ(exporter.Workbook()->worksheetCount(), 2);
    EXPECT_EQ(exporter.WorkSheet()->name(), QStringLiteral("Sheet1 (2)"));
    EXPECT_EQ(exporter.WorkSheet()->value(1, 1), T("商品编号"));
}

TEST(GridExport, SplitsLongGridsIntoSheetsWithUniqueNames)
{
    TableSource grid;
    grid.columns = {col("N", "序号", FieldKind::Integer)};
    for (int i = 1; i <= 20; ++i)
        grid.rows.push_back({i});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("split.xlsx"));
    TDBGrid2Excel exporter;
    exporter.DBGrid = &grid;
    exporter.WorksheetName = QStringLiteral("明细");
    // The limit includes the title row, so 10 rows hold 9 records. The 20 records split into 9 + 9
    // + 2, and the sheets end at rows 10, 10 and 3.
    ASSERT_TRUE(exporter.setRowsPerSheet(10));
    std::vector<Range> exports;
    // Fires once for each sheet of a split export, so three ranges are collected by one save.
    exporter.AfterExport = [&](Worksheet&, const Range& r) { exports.push_back(r); };
    ASSERT_EQ(exporter.SaveDBGridAs(path), 0);

    const ReadResult read = readWorkbook(path);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    ASSERT_EQ(read.workbook.worksheetNames(),
              (QStringList{QStringLiteral("明细"), QStringLiteral("明细 (2)"), QStringLiteral("明细 (3)")}));
    // Runs on across the sheets, so a record lost or repeated at a break shows up. It ends at 21,
    // one past the last record.
    int record = 1;
    for (int sheet = 0; sheet < 3; ++sheet) {
        const Worksheet& s = read.workbook.worksheet(sheet);
        EXPECT_EQ(s.value(1, 1), T("序号"));
        const int last = s.usedRange()->lastRow;
        EXPECT_EQ(last, sheet < 2 ? 10 : 3);
        for (int r = 2; r <= last; ++r)
            EXPECT_EQ(s.value(r, 1), N(record++)) << "sheet " << sheet << " row " << r;
    }
    EXPECT_EQ(record, 21);
    EXPECT_EQ(exports, (std::vector<Range>{{1, 1, 10, 1}, {1, 1, 10, 1}, {1, 1, 3, 1}}));
}

TEST(GridExport, RowsPerSheetAcceptsOnlyRoomForATitleAndARecord)
{
    TDBGrid2Excel exporter;
    exporter.StartRow = 5;
    // With five rows left free, the title takes row 6 and the first record row 7, so 7 is the
    // smallest limit accepted. At the upper end 65535 passes and 65536 is refused.
    const std::vector<std::pair<int, bool>> cases = {{6, false}, {7, true}, {65535, true}, {65536, false}, {0, false}};
    for (const auto& [rows, accepted] : cases) {
        EXPECT_EQ(exporter.setRowsPerSheet(rows), accepted) << rows;
        if (accepted) {
            EXPECT_EQ(exporter.RowsPerSheet(), rows);
        }
    }
    // The refused 65536 and 0 come after 65535 in the list, so a refusal is seen to leave the
    // previous limit in place.
    EXPECT_EQ(exporter.RowsPerSheet(), 65535);
}

TEST(GridExport, SavesByTheFileNameEnding)
{
    const TableSource grid = smallGrid();
    QTemporaryDir dir;
    TDBGrid2Excel exporter;
    // Nothing has been exported yet, so there is no workbook to save and no file may be created.
    EXPECT_EQ(exporter.SaveAs(dir.filePath(QStringLiteral("none.xlsx"))), TDBGrid2Excel::kNoWorkbook);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.xlsx"))));
    exporter.DBGrid = &grid;
    exporter.ExportDBGrid();
    // The ending is matched without regard to case. PK is how a zip package begins, so .xls and a
    // name without an ending get the zip-based workbook as well.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"a.xlsx", "PK"}, {"b.XLSX", "PK"}, {"c.xls", "PK"}, {"d", "PK"}, {"e.html", "<!DOCTYPE html>"},
        {"f.HTM", "<!DOCTYPE html>"}, {"g.rtf", "{\\rtf1"}};
    for (const auto& [name, head] : cases) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        // SaveAs leaves the workbook in place, so the single export above serves all seven saves;
        // SaveDBGridAs would release it.
        ASSERT_EQ(exporter.SaveAs(path), 0) << name;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        EXPECT_TRUE(f.readAll().startsWith(head)) << name;
    }
    // A folder that does not exist is reported by a non-zero result and a text in lastError.
    EXPECT_NE(exporter.SaveAs(dir.filePath(QStringLiteral("no/such/folder.xlsx"))), 0);
    EXPECT_FALSE(exporter.lastError().isEmpty());
}

TEST(GridExport, EventsSeeEveryCellAndAbortLeavesNoFile)
{
    const TableSource grid = smallGrid();
    QTemporaryDir dir;
    TDBGrid2Excel exporter;
    exporter.DBGrid = &grid;
    QStringList log;
    // The handlers write to one shared log, so a single list comparison checks their arguments and
    // their order together.
    exporter.OnWorksheetCreate = [&](Worksheet& s) { log << QStringLiteral("sheet ") + s.name(); };
    // The index counts exported columns from 0 and skips hidden ones: GoodsName is column 2 in the
    // source but #1 here.
    exporter.AfterHeaderCell = [&](const CellRef& c, int index, const ExportColumn& column) {
        log << QStringLiteral("title %1,%2 #%3 %4").arg(c.row).arg(c.column).arg(index).arg(column.fieldName);
    };
    exporter.AfterHeader = [&](Worksheet&, const Range& r) { log << QStringLiteral("header %1-%2").arg(r.firstColumn).arg(r.lastColumn); };
    // Logging only sheet column 1 keeps the list to one cell entry for each record. dataRow counts
    // records from 1, so record 1 is sheet row 2.
    exporter.AfterDetailCell = [&](const CellRef& c, int dataRow, int, const ExportColumn&) {
        if (c.column == 1)
            log << QStringLiteral("cell %1 record %2").arg(c.row).arg(dataRow);
    };
    exporter.AfterDetailRow = [&](Worksheet&, const Range& r, int dataRow) { log << QStringLiteral("row %1 #%2").arg(r.firstRow).arg(dataRow); };
    exporter.AfterDetail = [&](Worksheet&, const Range& r) { log << QStringLiteral("detail %1-%2").arg(r.firstRow).arg(r.lastRow); };
    exporter.AfterExport = [&](Worksheet&, const Range& r) {
        log << QStringLiteral("export %1,%2-%3,%4").arg(r.firstRow).arg(r.firstColumn).arg(r.lastRow).arg(r.lastColumn);
    };
    ASSERT_EQ(exporter.SaveDBGridAs(dir.filePath(QStringLiteral("ok.xlsx"))), 0);
    // A record's cell event comes before its row event, the header and detail events close their
    // sections, and the export event comes last with a range that includes the title row.
    EXPECT_EQ(log, (QStringList{QStringLiteral("sheet Sheet1"), QStringLiteral("title 1,1 #0 GoodsCode"),
                                QStringLiteral("title 1,2 #1 GoodsName"), QStringLiteral("title 1,3 #2 Quantity"),
                                QStringLiteral("header 1-3"), QStringLiteral("cell 2 record 1"), QStringLiteral("row 2 #1"),
                                QStringLiteral("cell 3 record 2"), QStringLiteral("row 3 #2"), QStringLiteral("detail 2-3"),
                                QStringLiteral("export 1,1-3,3")}));

    // Replaces this one handler; the others stay connected. The abort comes during the second
    // record, when the title row and one record are already written, so there is a partial result
    // to discard.
    exporter.AfterDetailCell = [&](const CellRef&, int dataRow, int, const ExportColumn&) {
        if (dataRow == 2)
            exporter.Abort();
    };
    const QString aborted = dir.filePath(QStringLiteral("aborted.xlsx"));
    // An abort has a return code of its own, and neither a file nor a workbook in memory may
    // remain.
    EXPECT_EQ(exporter.SaveDBGridAs(aborted), TDBGrid2Excel::kAborted);
    EXPECT_FALSE(QFile::exists(aborted));
    EXPECT_EQ(exporter.Workbook(), nullptr);
}

TEST(GridExport, GroupsRowsUnderTitleRowsWithOutlineLevels)
{
    TableSource grid;
    grid.columns = {col("Type", "类别", FieldKind::Text), col("Name", "名称", FieldKind::Text),
                    col("Qty", "数量", FieldKind::Integer)};
    // The rows come ordered by 类别, two under 螺丝 and one under 螺母, so a change of value marks where
    // the next group begins.
    grid.rows = {{QStringLiteral("螺丝"), QStringLiteral("M3"), 1}, {QStringLiteral("螺丝"), QStringLiteral("M4"), 2},
                 {QStringLiteral("螺母"), QStringLiteral("M3"), 3}};
    TDBGrid2Excel exporter;
    exporter.DBGrid = &grid;
    // The group column is given by its title, not by its field name Type, and the spaces around it
    // must not prevent the match.
    exporter.GroupFields = {QStringLiteral(" 类别 ")};
    exporter.GroupColor = QColor(Qt::cyan);
    std::vector<int> titles;
    // The group argument is 0 for both titles, as there is one grouping field. The range spans the
    // three columns, while the cell is the one that holds the group's text.
    exporter.AfterGroupTitle = [&](int group, const Range& r, const CellRef& cell) {
        EXPECT_EQ(group, 0);
        EXPECT_EQ(r.lastColumn, 3);
        EXPECT_EQ(cell.column, 1);
        titles.push_back(r.firstRow);
    };
    exporter.ExportDBGrid();
    const Worksheet& s = *exporter.WorkSheet();
    // 螺丝 has its title in row 2 and its records in rows 3 and 4, so 螺母 follows in row 5.
    EXPECT_EQ(titles, (std::vector<int>{2, 5}));
    // The group value stands in the group's title row only; the records below leave that column
    // empty.
    const std::vector<std::vector<CellValue>> expected = {{T("类别"), T("名称"), T("数量")}, {T("螺丝"), E, E},
                                                          {E, T("M3"), N(1)},           {E, T("M4"), N(2)},
                                                          {T("螺母"), E, E},           {E, T("M3"), N(3)}};
    for (std::size_t r = 0; r < expected.size(); ++r) {
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_EQ(s.value(int(r) + 1, int(c) + 1), expected[r][c]) << r + 1 << "," << c + 1;
    }
    // The column titles stay outside the outline at level 0, group titles are at level 1 and
    // records at level 2.
    const std::vector<int> levels = {0, 1, 2, 2, 1, 2};
    for (std::size_t r = 0; r < levels.size(); ++r)
        EXPECT_EQ(s.rowOutlineLevel(int(r) + 1), levels[r]) << r + 1;
    // Column 3 has no value in a group title, so this shows that the colour runs across the row's
    // width.
    EXPECT_EQ(s.format(2, 3).fill, QColor(Qt::cyan));
    EXPECT_EQ(s.format(2, 1).font->size, 12);
    // Group titles stand above their records, so the outline must not expect its summary rows
    // below them.
    EXPECT_FALSE(s.outlineSummaryBelow());
}

TEST(GridExport, DisabledFormatsAreNotTransferred)
{
    const TableSource grid = smallGrid();
    TDBGrid2Excel exporter;
    exporter.DBGrid = &grid;
    exporter.DisableFormat = TDBGrid2Excel::foBorders | TDBGrid2Excel::foNumberFormat | TDBGrid2Excel::foFont
        | TDBGrid2Excel::foAlignment;
    // The title row and the column widths have switches of their own, apart from the DisableFormat
    // flags.
    exporter.setExportHeader(false);
    exporter.SetColumnsWidth = false;
    exporter.ExportDBGrid();
    const Worksheet& s = *exporter.WorkSheet();
    EXPECT_EQ(s.value(1, 1), T("0001")) << "without a title row the records start at the top";
    // The whole format is compared with a default one, so the yellow fill of GoodsName has to be
    // absent under these flags as well.
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(s.format(r, c), CellFormat()) << r << "," << c;
    EXPECT_FALSE(s.columnWidth(1).has_value());
}

TEST(GridExport, OwnFontsAndColoursReplaceTheGridsWhenAsked)
{
    const TableSource grid = smallGrid();
    TDBGrid2Excel exporter;
    exporter.DBGrid = &grid;
    // With these switches off, the exporter's own header and detail settings apply even where the
    // grid has a value, such as the 宋体 title font or the yellow GoodsName column.
    exporter.OriginalHeaderFont = exporter.OriginalHeaderColor = false;
    exporter.OriginalDetailFont = exporter.OriginalDetailColor = false;
    exporter.HeaderColor = QColor(Qt::gray);
    exporter.DetailFont.name = QStringLiteral("Courier");
    exporter.DetailBorderStyle = TDBGrid2Excel::BorderStyleDouble;
    exporter.DetailBorderColor = QColor(Qt::red);
    exporter.HeaderBorderStyle = TDBGrid2Excel::BorderStyleSingleHair;
    exporter.ExportDBGrid();
    const Worksheet& s = *exporter.WorkSheet();
    // HeaderFont is not touched in this test, so the bold checked next is the exporter's default.
    EXPECT_EQ(s.format(1, 1).font, exporter.HeaderFont);
    EXPECT_TRUE(s.format(1, 1).font->bold);
    EXPECT_EQ(s.format(1, 1).fill, QColor(Qt::gray));
    EXPECT_EQ(s.format(1, 1).border(Edge::Top), (Border{LineStyle::Continuous, LineWeight::Hairline, {}}));
    EXPECT_EQ(s.format(2, 2).font->name, QStringLiteral("Courier"));
    // DetailColor is not set, so the cell ends up without a fill rather than with the grid's
    // yellow.
    EXPECT_FALSE(s.format(2, 2).fill.isValid());
    EXPECT_EQ(s.format(2, 2).border(Edge::Bottom), (Border{LineStyle::Double, LineWeight::Thick, QColor(Qt::red)}));
    // The first record still has no top line; the hairline under the title row remains the border
    // between them.
    EXPECT_FALSE(s.format(2, 2).border(Edge::Top).isSet());
}

TEST(GridExport, WritesTheFooterRowThatImportsSkip)
{
    TableSource grid = smallGrid();
    grid.footer = true;
    // The footer values belong to source columns, so 3 is Quantity despite the hidden column
    // before it. The exporter writes them as given; 8.75 is 12 - 3.25.
    grid.columns[0].footerValue = QStringLiteral("合计");
    grid.columns[3].footerValue = 8.75;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("footer.xlsx"));
    TDBGrid2Excel exporter;
    exporter.DBGrid = &grid;
    ASSERT_EQ(exporter.SaveDBGridAs(path), 0);
    const ReadResult read = readWorkbook(path);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    const SheetTable table = sheetTable(read.workbook.worksheet(0));
    // Two records plus the footer, which sheetTable returns as a last row at index 2.
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.value(2, QStringLiteral("商品编号")), T("合计"));
    EXPECT_EQ(table.value(2, QStringLiteral("数量")), N(8.75));
    EXPECT_TRUE(table.value(2, QStringLiteral("商品名称")).isEmpty());

    // The exporter sees the cleared rows through its pointer, and grid.footer is still true. The
    // save above released its workbook, so this export starts a new one.
    grid.rows.clear();
    exporter.ExportDBGrid();
    EXPECT_EQ(exporter.WorkSheet()->usedRange()->lastRow, 1) << "no footer under an empty grid";
}

TEST(GridExport, ReadsAnItemModelThroughTheAdapter)
{
    QStandardItemModel model(2, 3);
    model.setData(model.index(0, 0), QStringLiteral("0001"));
    model.setData(model.index(0, 2), 12.5);
    model.setData(model.index(1, 0), QStringLiteral("0002"));
    model.setData(model.index(1, 2), 3);
    // The last list maps export columns to model columns: Qty reads model column 2 and Code reads
    // column 0, so the sheet shows them in the opposite order to the model.
    const ItemModelExportSource source(model, {col("Qty", "数量", FieldKind::Float), col("Code", "编号", FieldKind::Text)}, {2, 0});
    TDBGrid2Excel exporter;
    exporter.DBGrid = &source;
    exporter.ExportDBGrid();
    const Worksheet& s = *exporter.WorkSheet();
    EXPECT_EQ(s.value(1, 1), T("数量"));
    EXPECT_EQ(s.value(2, 1), N(12.5));
    // Row 3 is the second record below the title row, and column 2 is Code, read from model column
    // 0.
    EXPECT_EQ(s.value(3, 2), T("0002"));
    EXPECT_FALSE(source.hasFooter());
}

} // namespace
