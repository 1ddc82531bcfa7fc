/*
 * Checks the path from a dataset to a finished workbook. Rows go into a DataSet, a DataSetModel
 * lays columns, titles, formats and footers over it, and a GridExportSource built from that model
 * is what ExportGridToExcel writes to an xlsx file. The source is examined directly where column
 * kinds, values or footers are in question, and the written file is read back where the cells
 * matter. The order of the setup counts: filter, mask, footer label and sorting are in place
 * before the source is built. The model takes a pointer to the dataset, so the dataset is declared
 * first and outlives it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "framework/export/ExportToExcel.h"
#include "framework/export/GridExportSource.h"
#include "platform/dataset/DataSet.h"
#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/ZipPackage.h"
#include "tests/platform/workbook/CellValuePrinter.h"
#include "tests/support/ScratchDatabase.h"

using namespace lumora;
using workbook::CellValue;

namespace {

// A grid over a filtered dataset, one hidden column and a footer: what the operator sees is what
// the workbook holds, in the view's column order.
TEST(GridExportSource, ExportsVisibleColumnsRowsAndFooterOfTheGrid)
{
    data::DataSet ds;
    // Memo is never given a value and is also the hidden column, so it must show neither in the
    // column count nor in the sheet.
    ds.openLocal({{QStringLiteral("GoodsCode"), data::FieldType::Text},
                  {QStringLiteral("GoodsName"), data::FieldType::Text},
                  {QStringLiteral("Quantity"), data::FieldType::Double},
                  {QStringLiteral("CheckDate"), data::FieldType::DateTime},
                  {QStringLiteral("Memo"), data::FieldType::Text}});
    // The third row has an empty code and is there only to be filtered out. The second puts an
    // apostrophe and double quotes through the export.
    const struct {
        const char* code;
        const char* name;
        double qty;
    } rows[] = {{"00001", "螺丝 M3", 12.5}, {"00002", "O'Brien \"nut\"", 3}, {"", "", 0}};
    for (const auto& r : rows) {
        ds.append();
        ds.setValue(QStringLiteral("GoodsCode"), QString::fromUtf8(r.code));
        ds.setValue(QStringLiteral("GoodsName"), QString::fromUtf8(r.name));
        ds.setValue(QStringLiteral("Quantity"), r.qty);
        ds.setValue(QStringLiteral("CheckDate"), QDateTime(QDate(2026, 12, 1), QTime(8, 30)));
        ds.post();
    }
    // Leaves 00001 and 00002, so the source must count two rows although three were posted.
    ds.setFilter(QStringLiteral("GoodsCode<>''"));

    grid::DataSetModel model(&ds);
    // The fourth value is the visibility, false for Memo alone. Quantity is the one column that
    // sums, 12.5 + 3 = 15.5, and GoodsCode carries the footer label.
    model.setColumns({{QStringLiteral("GoodsCode"), QStringLiteral("编号"), 80, true, {}, grid::FooterKind::Label, false},
                      {QStringLiteral("GoodsName"), QStringLiteral("名称"), 120, true, {}, grid::FooterKind::None, false},
                      {QStringLiteral("Quantity"), QStringLiteral("数量"), 80, true, QStringLiteral("0.00"), grid::FooterKind::Sum, false},
                      {QStringLiteral("CheckDate"), QStringLiteral("日期"), 80, true, QStringLiteral("yyyy-mm-dd"), grid::FooterKind::None, false},
                      {QStringLiteral("Memo"), QStringLiteral("备注"), 80, false, {}, grid::FooterKind::None, false}});
    model.setFooterLabel(QStringLiteral("合计"));

    // The view shows Quantity before GoodsName.
    const gridexport::GridExportSource source(model, {0, 2, 1, 3, 4});
    // The list passed above holds model column indexes in view order and still includes the hidden
    // column 4. The source drops it and keeps GoodsCode, Quantity, GoodsName, CheckDate, so source
    // column 1 is model column 2.
    ASSERT_EQ(source.columnCount(), 4);
    EXPECT_EQ(source.column(1).fieldName, QStringLiteral("Quantity"));
    EXPECT_EQ(source.column(1).kind, gridexport::FieldKind::Float);
    EXPECT_EQ(source.column(3).kind, gridexport::FieldKind::DateTime);
    ASSERT_EQ(source.rowCount(), 2);

    // QTemporaryDir deletes the folder and its contents when it goes out of scope, so the file has
    // to be read back inside the test.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.xlsx"));
    ASSERT_TRUE(gridexport::ExportGridToExcel(source, path, QStringLiteral("商品")).ok());
    const workbook::ReadResult read = workbook::readWorkbook(path);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    const workbook::Worksheet& sheet = read.workbook.worksheet(0);

    // Titles, then the two visible rows, then the footer.
    int titleRow = 0;
    // The title row is searched for, since the caption handed to the export may take rows above
    // it. Sheet rows count from 1, so a titleRow still at 0 means not found.
    for (int r = 1; r <= 5 && !titleRow; ++r)
        if (sheet.value(r, 1).asText() == QStringLiteral("编号"))
            titleRow = r;
    // Stops the test when the search failed, because the checks below count from titleRow and
    // would read unrelated cells.
    ASSERT_GT(titleRow, 0);
    EXPECT_EQ(sheet.value(titleRow, 2).asText(), QStringLiteral("数量"));
    // The leading zeros show that the code stayed text; as a number it would read back as 1.
    EXPECT_EQ(sheet.value(titleRow + 1, 1).asText(), QStringLiteral("00001"));
    EXPECT_DOUBLE_EQ(sheet.value(titleRow + 1, 2).asNumber(), 12.5);
    EXPECT_EQ(sheet.value(titleRow + 2, 3).asText(), QStringLiteral("O'Brien \"nut\""));
    EXPECT_EQ(sheet.value(titleRow + 2, 4).asDateTime().date(), QDate(2026, 12, 1));
    EXPECT_EQ(sheet.value(titleRow + 3, 1).asText(), QStringLiteral("合计"));
    EXPECT_DOUBLE_EQ(sheet.value(titleRow + 3, 2).asNumber(), 15.5);
    // Memo would have been the fifth column had it been exported.
    EXPECT_TRUE(sheet.value(titleRow + 1, 5).isEmpty());
}

// Amounts the engine computed or summed in binary floating point are written as the figures they
// stand for: no 87369.99999999999 in a footer, no 374.93999999999994 in a row; stored decimals kept.
TEST(GridExportSource, FiguresAreWrittenWithoutFloatingPointResidue)
{
    data::DataSet ds;
    ds.openLocal({{QStringLiteral("GoodsCode"), data::FieldType::Text}, {QStringLiteral("Amount"), data::FieldType::Double}});
    // The first amount lies next to 374.94 in binary, 0.1 + 0.2 gives 0.30000000000000004 in
    // doubles, and 12.345678 has more decimals than the display format shows.
    const double amounts[] = {374.93999999999994, 0.1, 0.2, 12.345678, 87000.0};
    for (const double amount : amounts) {
        ds.append();
        ds.setValue(QStringLiteral("GoodsCode"), QStringLiteral("G"));
        ds.setValue(QStringLiteral("Amount"), amount);
        ds.post();
    }
    grid::DataSetModel model(&ds);
    model.setColumns({{QStringLiteral("GoodsCode"), QStringLiteral("编号"), 80, true, {}, grid::FooterKind::Label, false},
                      {QStringLiteral("Amount"), QStringLiteral("金额"), 80, true, QStringLiteral("#,##0.00"), grid::FooterKind::Sum, false}});
    model.setFooterLabel(QStringLiteral("合计"));
    // Without an order list the source keeps the model's column order, so Amount is column 1.
    const gridexport::GridExportSource source(model);
    // The comparison has to be exact. EXPECT_DOUBLE_EQ allows a few units in the last place and
    // would accept 374.93999999999994 as 374.94.
    EXPECT_EQ(source.value(0, 1).toDouble(), 374.94);
    EXPECT_EQ(source.value(1, 1).toDouble(), 0.1);
    // Six decimals survive, so row values are cleaned without being cut to the two decimals of the
    // display format or the four of the footer.
    EXPECT_EQ(source.value(3, 1).toDouble(), 12.345678);
    // 374.94 + 0.1 + 0.2 + 12.345678 + 87000 at the money scale.
    EXPECT_EQ(source.column(1).footerValue.toDouble(), 87387.5857);
}

// The workbook file holds each figure as written at its stored scale, with no digits a spreadsheet
// program would not write: a customer's sum 644.94 and the footer 670.94 read "644.94" and "670.94",
// not "644.9400000000001". Text cells and the figures themselves are untouched.
TEST(GridExportSource, TheFileHoldsFiguresWithoutFloatingPointResidue)
{
    data::DataSet ds;
    ds.openLocal({{QStringLiteral("ClientName"), data::FieldType::Text}, {QStringLiteral("Amount"), data::FieldType::Double}});
    // The client named 1.10 looks like a number and must come back as text with its trailing zero.
    // The amounts add up to 644.94 + 26 + 0.1 - 0.3 = 670.74, the footer looked for below.
    const struct {
        const char* client;
        double amount;
    } rows[] = {{"1.10", 644.94}, {"Client B", 26.0}, {"Client C", 0.1}, {"Client D", -0.3}};
    for (const auto& row : rows) {
        ds.append();
        ds.setValue(QStringLiteral("ClientName"), QLatin1String(row.client));
        ds.setValue(QStringLiteral("Amount"), row.amount);
        ds.post();
    }
    grid::DataSetModel model(&ds);
    model.setColumns({{QStringLiteral("ClientName"), QStringLiteral("客户"), 80, true, {}, grid::FooterKind::Label, false},
                      {QStringLiteral("Amount"), QStringLiteral("金额"), 80, true, {}, grid::FooterKind::Sum, false}});
    model.setFooterLabel(QStringLiteral("合计"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sales Summary by Customer.xlsx"));
    ASSERT_TRUE(gridexport::ExportGridToExcel(gridexport::GridExportSource(model), path, QStringLiteral("客户销售汇总表")).ok());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Sales Summary by Customer.xlsx")}) << "no draft left";

    // Reads the sheet's XML as it is stored, because a workbook reader turns the digits into a
    // double and can no longer tell 644.94 from a longer spelling of the same number.
    const workbook::ZipPackage package(path);
    QByteArray sheet;
    QString why;
    ASSERT_TRUE(package.read(QStringLiteral("xl/worksheets/sheet1.xml"), sheet, why)) << why.toStdString();
    // The tags around each figure make the match exact: 26 must be stored without decimals, and
    // 644.94 with nothing after the 4.
    for (const char* figure : {"<v>644.94</v>", "<v>26</v>", "<v>0.1</v>", "<v>-0.3</v>", "<v>670.74</v>"})
        EXPECT_TRUE(sheet.contains(figure)) << figure << " in " << sheet.toStdString();
    // A run of zeros is the trace of residue such as 644.9400000000001. None of the names and
    // amounts above has such a run of its own.
    EXPECT_FALSE(sheet.contains("00000")) << sheet.toStdString();

    const workbook::ReadResult read = workbook::readWorkbook(path);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    const workbook::Worksheet& book = read.workbook.worksheet(0);
    // The cells are gathered without their positions, so the check does not depend on how many
    // rows stand above the titles.
    QList<CellValue> cells;
    for (int r = 1; r <= book.rowCount(); ++r)
        for (int c = 1; c <= 2; ++c)
            cells << book.value(r, c);
    for (const CellValue& expected : {CellValue::text(QStringLiteral("1.10")), CellValue::number(644.94), CellValue::number(-0.3), CellValue::number(670.74)})
        EXPECT_TRUE(cells.contains(expected)) << expected.asText().toStdString();
}

// A cost column masked for the operator leaves the grid as the mask, footer included.
TEST(GridExportSource, MaskedColumnsExportWhatTheGridShows)
{
    data::DataSet ds;
    ds.openLocal({{QStringLiteral("GoodsName"), data::FieldType::Text}, {QStringLiteral("CostPrice"), data::FieldType::Double}});
    ds.append();
    ds.setValue(QStringLiteral("GoodsName"), QStringLiteral("螺丝"));
    ds.setValue(QStringLiteral("CostPrice"), 12.34);
    ds.post();
    // The mask is a display format set on the dataset's field; the column spec below leaves its
    // own format empty.
    ds.field(QStringLiteral("CostPrice")).setDisplayFormat(QStringLiteral("******"));
    grid::DataSetModel model(&ds);
    model.setColumns({{QStringLiteral("GoodsName"), QStringLiteral("名称"), 80, true, {}, grid::FooterKind::Label, false},
                      {QStringLiteral("CostPrice"), QStringLiteral("成本价"), 80, true, {}, grid::FooterKind::Sum, false}});
    model.setFooterLabel(QStringLiteral("合计"));

    const gridexport::GridExportSource source(model);
    // The field is a Double, yet the column must turn into Text, since a Float column would carry
    // 12.34 into the workbook behind the mask.
    EXPECT_EQ(source.column(1).kind, gridexport::FieldKind::Text);
    EXPECT_EQ(source.value(0, 1).toString(), QStringLiteral("******"));
    EXPECT_EQ(source.displayText(0, 1), QStringLiteral("******"));
    // The sum over this single row is 12.34, so an unmasked footer would give the cost away as
    // plainly as the cell.
    EXPECT_FALSE(source.column(1).footerValue.toString().contains(QStringLiteral("12")));
}

// The workbook's one title row holds each column's title as declared: every level of a title of
// several levels (two 数量 columns stay apart), and no sort marker of the grid's titles.
TEST(GridExportSource, TitlesKeepTheirLevelsAndLeaveTheSortMarker)
{
    data::DataSet ds;
    ds.openLocal({{QStringLiteral("GoodsName"), data::FieldType::Text},
                  {QStringLiteral("BeginQty"), data::FieldType::Double},
                  {QStringLiteral("EndQty"), data::FieldType::Double}});
    // The quantities are entered as 2, then 1, so that sorting changes the row order. EndQty is
    // one more than BeginQty, which tells the two 数量 columns apart by value.
    for (const double qty : {2.0, 1.0}) {
        ds.append();
        ds.setValue(QStringLiteral("GoodsName"), QStringLiteral("螺丝"));
        ds.setValue(QStringLiteral("BeginQty"), qty);
        ds.setValue(QStringLiteral("EndQty"), qty + 1);
        ds.post();
    }
    grid::DataSetModel model(&ds);
    // GoodsName has an empty title and is expected to export under its field name. The bar
    // separates the levels of a title.
    model.setColumns({{QStringLiteral("GoodsName"), QString(), 80, true, {}},
                      {QStringLiteral("BeginQty"), QStringLiteral("期初|数量"), 80, true, {}},
                      {QStringLiteral("EndQty"), QStringLiteral("期末|数量"), 80, true, {}}});
    // Both rows have the same GoodsName, so only the click on BeginQty can decide their order.
    model.clickSortColumn(1, false);
    model.clickSortColumn(0, true);
    // Guards the test itself: if the grid showed the declared title unchanged, the caption check
    // below would pass with no marker to leave out.
    ASSERT_NE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("期初|数量"));

    const gridexport::GridExportSource source(model);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("levels.xlsx"));
    ASSERT_TRUE(gridexport::ExportGridToExcel(source, path, QString()).ok());
    const workbook::ReadResult read = workbook::readWorkbook(path);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    const workbook::SheetTable table = workbook::sheetTable(read.workbook.worksheet(0));
    EXPECT_EQ(table.captions, (QStringList{QStringLiteral("GoodsName"), QStringLiteral("期初|数量"), QStringLiteral("期末|数量")}));
    ASSERT_EQ(table.rows.size(), 2u);
    // The record entered second now comes first, with BeginQty 1 and EndQty 1 + 1 = 2, so the
    // export follows the grid's sorted order.
    EXPECT_DOUBLE_EQ(table.value(0, QStringLiteral("期初|数量")).asNumber(), 1.0);
    EXPECT_DOUBLE_EQ(table.value(0, QStringLiteral("期末|数量")).asNumber(), 2.0);
}

// Dates are date cells with a date format on both engines, whether the database hands them back
// typed (a date column), as text (SQLite's expressions) or the way a text column keeps them; a text
// column that only partly holds dates stays text.
class GridExportDates : public test::BackendTest {};

TEST_P(GridExportDates, DateColumnsAreDateCellsWithADateFormat)
{
    // The dialect puts the engine's own column type in place of {datetime}, so one statement
    // serves the different backends.
    conn().execute(conn().dialect().expandTypeTokens(
        QStringLiteral("CREATE TABLE Delivery (Code VARCHAR(10), OrderDate {datetime}, DueText VARCHAR(20), Memo VARCHAR(30))")));
    // DueText holds a date, a NULL and an empty string, so its only real content is a date. Memo
    // mixes a date with x, and that difference decides which of the two becomes a date column.
    conn().execute(QStringLiteral("INSERT INTO Delivery VALUES ('A', '2026-11-02 00:00:00', '2026-11-05', 'x'), "
                                  "('B', '2026-11-03 08:30:00', NULL, '2026-11-03'), ('C', '2026-11-04 00:00:00', '', '')"));
    data::DataSet ds;
    // COALESCE of a column with itself changes no value but makes the result an expression, which
    // has no declared type on SQLite. ORDER BY fixes which record each row index below means.
    ds.open(conn(), QStringLiteral("SELECT Code, OrderDate, COALESCE(OrderDate, OrderDate) AS SourceDate, DueText, Memo "
                                   "FROM Delivery ORDER BY Code"));
    grid::DataSetModel model(&ds);
    QList<grid::ColumnSpec> columns;
    for (const char* field : {"Code", "OrderDate", "SourceDate", "DueText", "Memo"})
        columns.append({QString::fromLatin1(field), QString::fromLatin1(field), 80, true, {}, grid::FooterKind::None, false});
    model.setColumns(columns);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dates.xlsx"));
    ASSERT_TRUE(gridexport::ExportGridToExcel(gridexport::GridExportSource(model), path, QStringLiteral("Delivery")).ok());
    const workbook::ReadResult read = workbook::readWorkbook(path);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    const workbook::SheetTable table = workbook::sheetTable(read.workbook.worksheet(0));
    ASSERT_EQ(table.rows.size(), 3u);

    // The reader gives a date only for a number under a date format.
    const CellValue nov2 = CellValue::dateTime(QDate(2026, 11, 2));
    const CellValue nov3 = CellValue::dateTime(QDate(2026, 11, 3), QTime(8, 30));
    for (const char* column : {"OrderDate", "SourceDate"}) {
        SCOPED_TRACE(column);
        EXPECT_EQ(table.value(0, QString::fromLatin1(column)), nov2);
        EXPECT_EQ(table.value(1, QString::fromLatin1(column)), nov3);
    }
    EXPECT_EQ(table.value(0, QStringLiteral("DueText")), CellValue::dateTime(QDate(2026, 11, 5)));
    // NULL and the empty string both end as empty cells, not as a zero date or an empty text.
    EXPECT_TRUE(table.value(1, QStringLiteral("DueText")).isEmpty());
    EXPECT_TRUE(table.value(2, QStringLiteral("DueText")).isEmpty());
    EXPECT_EQ(table.value(0, QStringLiteral("Memo")), CellValue::text(QStringLiteral("x")));
    EXPECT_EQ(table.value(1, QStringLiteral("Memo")), CellValue::text(QStringLiteral("2026-11-03")));
}

// A TEST_P suite runs nothing until it is instantiated with parameters.
LUMORA_INSTANTIATE_BACKENDS(GridExportDates);

} // namespace
