/*
 * Tests the path of a value between a DataSet and the widgets that show it. One way leads through
 * DataSetModel to the cells, footer and headers of a DataGridView, the other through FieldBinder
 * to single edit controls. The dataset holds the shared state: its cursor, sort, filter and row
 * state drive the widgets, and what is typed is written back through field change handlers. Text
 * still in an editor has to reach its row before that row is posted or left, and several tests
 * check this order. Many tests show a real window, since focus, key presses and visible geometry
 * depend on one.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <functional>

#include "platform/dataset/DataSetHelpers.h"
#include "platform/grid/BandedHeader.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"
#include "platform/grid/DateEdit.h"
#include "platform/grid/FieldBinder.h"

using namespace lumora;
using namespace lumora::grid;
using data::DataSet;
using data::FieldType;

namespace {

// Document lines shown in a grid: label column, a hidden key, quantities and money with footers.
class GridFixture : public ::testing::Test {
protected:
    // Builds four rows and then the model over them. The tests rely on this order of rows and
    // columns: they address cells by number, with GoodsName as 0, the hidden GoodsNo as 1,
    // Quantity as 2, Amount as 3 and Memo as 4.
    void SetUp() override
    {
        lines.openLocal({{QStringLiteral("GoodsName"), FieldType::Text},
                         {QStringLiteral("GoodsNo"), FieldType::Text},
                         {QStringLiteral("Quantity"), FieldType::Integer},
                         {QStringLiteral("Amount"), FieldType::Double},
                         {QStringLiteral("Memo"), FieldType::Text}});
        // a-nut comes twice, so that a second sort key has something to decide. The amount 1.00005
        // has five decimals, which brings the rounding of the sum into play.
        const struct {
            const char* name;
            int qty;
            double amount;
        } rows[] = {{"b-bolt", 2, 1.00005}, {"a-nut", 5, 2.5}, {"c-screw", 1, 10}, {"a-nut", 3, 0.25}};
        for (const auto& r : rows) {
            lines.append();
            lines.setValue(QStringLiteral("GoodsName"), QString::fromUtf8(r.name));
            // The key is the first letter of the name (b, a, c, a), so a filter on 'a' leaves the
            // second and the fourth row.
            lines.setValue(QStringLiteral("GoodsNo"), QString::fromUtf8(r.name).left(1));
            lines.setValue(QStringLiteral("Quantity"), r.qty);
            lines.setValue(QStringLiteral("Amount"), r.amount);
            lines.post();
        }
        // After the loop the cursor stands on the last appended row; the tests start from the
        // first.
        lines.first();
        model = std::make_unique<DataSetModel>(&lines);
        // Each column gives its field, title, width, visibility, display format and kind of
        // footer. The last flag, set for Amount alone, makes that column read-only.
        model->setColumns({{QStringLiteral("GoodsName"), QStringLiteral("商品"), 120, true, {}, FooterKind::Label},
                           {QStringLiteral("GoodsNo"), QStringLiteral("编号"), 60, false, {}, FooterKind::None},
                           {QStringLiteral("Quantity"), QStringLiteral("数量"), 70, true, {}, FooterKind::Sum},
                           {QStringLiteral("Amount"), QStringLiteral("金额"), 80, true, QStringLiteral("#,##0.00"), FooterKind::Sum, true},
                           {QStringLiteral("Memo"), QStringLiteral("备注"), 300, true, {}, FooterKind::Count}});
        model->setFooterLabel(QStringLiteral("合计"));
    }

    // Declared before the model, which keeps a pointer to it: members are destroyed in reverse
    // order, so the model goes first.
    DataSet lines;
    std::unique_ptr<DataSetModel> model;
};

// The quantities 2, 5, 1 and 3 add up to 11. The footer covers the rows that pass the filter, not
// the whole dataset: with GoodsNo='a' the rows with 5 and 3 remain, which gives 8 and a count of
// 2. A hidden column without a footer gives an empty text.
TEST_F(GridFixture, FooterShowsLabelSumsAndCountOverVisibleRows)
{
    EXPECT_EQ(model->footerText(0), QStringLiteral("合计"));
    EXPECT_EQ(model->footerText(1), QString());
    EXPECT_EQ(model->footerText(2), QStringLiteral("11"));
    EXPECT_EQ(model->footerText(3), QStringLiteral("13.75")); // 13.75005 rounded to 4 decimals, shown with 2
    EXPECT_EQ(model->footerText(4), QStringLiteral("4"));

    lines.setFilter(QStringLiteral("GoodsNo='a'"));
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->footerText(2), QStringLiteral("8"));
    EXPECT_EQ(model->footerText(4), QStringLiteral("2"));

    // A write through the grid changes the sum and runs the field's change handler.
    int handled = 0;
    lines.field(QStringLiteral("Quantity")).setOnChange([&](data::Field&) { ++handled; });
    // Row numbers of the model count filtered rows. Row 1 is now the second a-nut, so its 3
    // becomes 10 and the sum is 5 + 10 = 15.
    EXPECT_TRUE(model->setData(model->index(1, 2), 10, Qt::EditRole));
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(model->footerText(2), QStringLiteral("15"));
    EXPECT_EQ(model->data(model->index(1, 2), Qt::DisplayRole).toString(), QStringLiteral("10"));
    EXPECT_EQ(model->data(model->index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("2.50"));

    // Read-only columns and a read-only grid refuse edits.
    EXPECT_FALSE(model->flags(model->index(0, 3)) & Qt::ItemIsEditable);
    // The flags keep a view from opening an editor, while setData has to refuse on its own,
    // because code can call it without asking for the flags.
    EXPECT_FALSE(model->setData(model->index(0, 3), 1.0, Qt::EditRole));
    model->setReadOnly(true);
    EXPECT_FALSE(model->flags(model->index(0, 2)) & Qt::ItemIsEditable);
    // Row headers count from 1, so row 1 reads 2.
    EXPECT_EQ(model->headerData(1, Qt::Vertical, Qt::DisplayRole).toInt(), 2);
}

// Money shows with two decimals where no format is given (cells and footer), stored to four;
// unit prices and quantities keep their digits, a column's or field's own format wins.
TEST(GridMoney, AmountsShowTwoDecimalsPricesKeepTheirs)
{
    DataSet lines;
    lines.openLocal({{QStringLiteral("CKAmount"), FieldType::Double},
                     {QStringLiteral("CKPrice"), FieldType::Double},
                     {QStringLiteral("Quantity"), FieldType::Double},
                     {QStringLiteral("EndAmount"), FieldType::Double},
                     {QStringLiteral("Amount"), FieldType::Double}});
    // Both values go into all five fields, so differences between the columns come from their
    // names and formats alone. The sum is 345.5103 + 875 = 1220.5103.
    for (const double value : {345.5103, 875.0}) {
        lines.append();
        for (const char* field : {"CKAmount", "CKPrice", "Quantity", "EndAmount", "Amount"})
            lines.setValue(QLatin1String(field), value);
        lines.post();
    }
    // The format is set on the field, not on the column. It holds no digit places, so the cell
    // shows the asterisks instead of the number.
    lines.field(QStringLiteral("EndAmount")).setDisplayFormat(QStringLiteral("******"));
    DataSetModel model(&lines);
    model.setColumns({{QStringLiteral("CKAmount"), QStringLiteral("成本金额"), 80, true, {}, FooterKind::Sum},
                      {QStringLiteral("CKPrice"), QStringLiteral("成本价"), 80, true, {}, FooterKind::None},
                      {QStringLiteral("Quantity"), QStringLiteral("数量"), 80, true, {}, FooterKind::Sum},
                      {QStringLiteral("EndAmount"), QStringLiteral("期末金额"), 80, true, {}, FooterKind::Sum},
                      {QStringLiteral("Amount"), QStringLiteral("金额"), 80, true, QStringLiteral("0.0000"), FooterKind::Sum}});
    // Reads the first row as it is displayed; the value behind it is read through EditRole.
    const auto cell = [&](int column) { return model.data(model.index(0, column), Qt::DisplayRole).toString(); };
    EXPECT_EQ(cell(0), QStringLiteral("345.51"));
    // The default money format groups the digits and rounds for display: 1220.5103 shows as
    // 1,220.51. The column format 0.0000 asks for no grouping, so the same sum shows below as
    // 1220.5103.
    EXPECT_EQ(model.footerText(0), QStringLiteral("1,220.51"));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::EditRole).toDouble(), 345.5103) << "the value keeps its decimals";
    EXPECT_EQ(cell(1), QStringLiteral("345.5103"));
    EXPECT_EQ(cell(2), QStringLiteral("345.5103"));
    EXPECT_EQ(cell(3), QStringLiteral("******"));
    EXPECT_EQ(cell(4), QStringLiteral("345.5103"));
    EXPECT_EQ(model.footerText(4), QStringLiteral("1220.5103"));

    // An amount summed from whole numbers comes as an integer and shows as money too.
    DataSet summed;
    // Both fields are integers here. What sets them apart is the name: BeginAmount counts as money
    // and shows 240.00, BeginQty shows its plain 3.
    summed.openLocal({{QStringLiteral("BeginAmount"), FieldType::Integer}, {QStringLiteral("BeginQty"), FieldType::Integer}});
    summed.append();
    summed.setValue(QStringLiteral("BeginAmount"), 240);
    summed.setValue(QStringLiteral("BeginQty"), 3);
    summed.post();
    DataSetModel wholes(&summed);
    wholes.setColumns({{QStringLiteral("BeginAmount"), QStringLiteral("期初金额"), 80, true, {}, FooterKind::Sum},
                       {QStringLiteral("BeginQty"), QStringLiteral("期初数量"), 80, true, {}, FooterKind::Sum}});
    EXPECT_EQ(wholes.data(wholes.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("240.00"));
    EXPECT_EQ(wholes.footerText(0), QStringLiteral("240.00"));
    EXPECT_EQ(wholes.data(wholes.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("3"));
}

// A discount worked out from a price is a per cent of many decimals: its column shows at most two
// (the value keeps them); a column's own format wins.
TEST(GridDiscount, ShowsAtMostTwoDecimals)
{
    DataSet lines;
    lines.openLocal({{QStringLiteral("DisCount"), FieldType::Double}, {QStringLiteral("Discount"), FieldType::Double}});
    // The first value is 94.1176470588…, which shows as 94.12. Two decimals are the upper limit
    // and not a fixed width: 85.5 stays 85.5 and 100 gets no decimal point.
    for (const double value : {0.8 / 0.85 * 100, 85.5, 100.0}) {
        lines.append();
        lines.setValue(QStringLiteral("DisCount"), value);
        lines.setValue(QStringLiteral("Discount"), value);
        lines.post();
    }
    DataSetModel model(&lines);
    // Both fields hold the same values, so the columns differ by the format 0.0000 alone, under
    // which the first value shows as 94.1176.
    model.setColumns({{QStringLiteral("DisCount"), QStringLiteral("折扣"), 50, true, {}, FooterKind::None},
                      {QStringLiteral("Discount"), QStringLiteral("折扣"), 50, true, QStringLiteral("0.0000"), FooterKind::None}});
    const auto cell = [&](int row, int column) { return model.data(model.index(row, column), Qt::DisplayRole).toString(); };
    EXPECT_EQ(cell(0, 0), QStringLiteral("94.12"));
    EXPECT_EQ(cell(1, 0), QStringLiteral("85.5"));
    EXPECT_EQ(cell(2, 0), QStringLiteral("100"));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::EditRole).toDouble(), 0.8 / 0.85 * 100) << "the value keeps its decimals";
    EXPECT_EQ(cell(0, 1), QStringLiteral("94.1176"));
}

// The second argument of clickSortColumn tells whether the click adds to the sort or replaces it.
// Adding a new column puts it last, adding one that is already marked turns its direction and
// keeps its place.
TEST_F(GridFixture, TitleClicksSortTheDatasetInMarkingOrder)
{
    model->clickSortColumn(0, false);
    EXPECT_EQ(lines.sort(), QStringLiteral("GoodsName ASC"));
    model->clickSortColumn(3, true);
    EXPECT_EQ(lines.sort(), QStringLiteral("GoodsName ASC,Amount ASC"));
    model->clickSortColumn(3, true);
    EXPECT_EQ(lines.sort(), QStringLiteral("GoodsName ASC,Amount DESC"));
    // The two a-nut rows tie on the name, so the descending amount puts 2.50 before 0.25.
    EXPECT_EQ(model->data(model->index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("2.50"));
    EXPECT_EQ(model->data(model->index(1, 3), Qt::DisplayRole).toString(), QStringLiteral("0.25"));
    // The arrow follows the title: up for ascending, down for descending. The check looks at the
    // start of the text, so more may follow the arrow.
    EXPECT_TRUE(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString().startsWith(QStringLiteral("商品 \u25B2")));
    EXPECT_TRUE(model->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString().startsWith(QStringLiteral("金额 \u25BC")));

    model->clickSortColumn(0, false); // the only marker now, order toggled
    EXPECT_EQ(lines.sort(), QStringLiteral("GoodsName DESC"));
    EXPECT_EQ(model->data(model->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("c-screw"));

    // Switching sorting off makes clicks do nothing but leaves the present order in place; it
    // takes clearSort to drop the order and the arrow.
    model->setSortEnabled(false);
    model->clickSortColumn(2, false);
    EXPECT_EQ(lines.sort(), QStringLiteral("GoodsName DESC"));
    model->clearSort();
    EXPECT_TRUE(lines.sort().isEmpty());
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("商品"));
}

TEST_F(GridFixture, ViewKeepsCursorSelectionFrozenColumnsAndFooter)
{
    DataGridView view;
    // The visible columns are given 120 + 70 + 80 + 300 = 570 pixels, more than the window is
    // wide, so there is something to scroll sideways.
    view.resize(400, 300);
    view.setDataSetModel(model.get());
    // The count of frozen columns includes hidden ones: of the two, GoodsName shows and GoodsNo
    // does not, so the overlay is 120 wide.
    view.setFrozenColumns(2);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // Cursor in step both ways.
    lines.setRecNo(2);
    EXPECT_EQ(view.currentIndex().row(), 2);
    view.setCurrentIndex(model->index(1, 0));
    EXPECT_EQ(lines.recNo(), 1);

    // Hidden column, frozen columns: the overlay shows the first two columns (one hidden).
    EXPECT_TRUE(view.isColumnHidden(1));
    // The overlay is a second table view over the left edge of the grid. It hides the columns that
    // are not frozen and keeps its place while the grid scrolls under it.
    QTableView* frozen = view.frozenView();
    ASSERT_NE(frozen, nullptr);
    EXPECT_TRUE(frozen->isVisible());
    EXPECT_FALSE(frozen->isColumnHidden(0));
    EXPECT_TRUE(frozen->isColumnHidden(1));
    EXPECT_TRUE(frozen->isColumnHidden(2));
    EXPECT_EQ(frozen->width(), 120);
    const int frozenX = frozen->x();
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
    // Lets pending layout and scroll events run before the positions are compared.
    QCoreApplication::processEvents();
    EXPECT_GT(view.horizontalScrollBar()->value(), 0);
    EXPECT_EQ(frozen->x(), frozenX);
    EXPECT_EQ(frozen->columnWidth(0), view.columnWidth(0));

    // Multi-selection comes back in list order, whatever the click order.
    view.selectionModel()->clearSelection();
    // The rows are picked as 3, 0, 2 so that the order of picking and the order in the list
    // differ.
    for (int row : {3, 0, 2})
        view.selectionModel()->select(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(view.selectedRowsInListOrder(), (QList<int>{0, 2, 3}));
    // Bookmarks have to follow the same list order as the row numbers above.
    EXPECT_EQ(view.selectedBookmarks(), (QList<DataSet::Bookmark>{lines.bookmarkAt(0), lines.bookmarkAt(2), lines.bookmarkAt(3)}));

    // Footer under the rows, with the model's texts.
    ASSERT_TRUE(view.footerBar()->isVisible());
    // The footer must not cover any row. QRect::bottom() is the last pixel line inside the
    // rectangle, so an equal value still passes.
    EXPECT_GE(view.footerBar()->y(), view.viewport()->geometry().bottom());
    EXPECT_EQ(view.footerBar()->cellText(2), QStringLiteral("11"));
    view.setFooterVisible(false);
    EXPECT_FALSE(view.footerBar()->isVisible());

    // A title click sorts; the cursor row follows the dataset.
    view.horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(lines.sort(), QStringLiteral("Quantity ASC"));
    EXPECT_EQ(view.currentIndex().row(), lines.recNo());
}

// A column is at least as wide as its title, in whatever language the title reads; a width the
// operator saved stays as saved, and a column wider than its title keeps its width.
TEST_F(GridFixture, ColumnsAreAsWideAsTheirTitlesUnlessTheOperatorSavedAWidth)
{
    const QString longTitle = QStringLiteral("Goods Category Name");
    struct Case {
        const char* label;
        QString caption;
        int width;
        bool saved;
        bool fitsTitle; // the column ends at least as wide as its title
        bool keepsWidth;
    };
    const Case cases[] = {
        {"narrow, English title", longTitle, 60, false, true, false},
        {"narrow, saved by the operator", longTitle, 60, true, false, true},
        {"wider than its title", longTitle, 400, false, true, true},
        {"Chinese title that fits", QStringLiteral("商品"), 120, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The members not named take their defaults; widthSaved is set on its own, because it
        // tells a width the operator chose from one that comes with the program.
        ColumnSpec column{QStringLiteral("GoodsName"), c.caption, c.width, true, {}};
        column.widthSaved = c.saved;
        model->setColumns({column});
        // A new view for each case, so that a width settled in one case cannot reach the next. It
        // is destroyed at the end of the loop body, before the model gets other columns.
        DataGridView view;
        view.setDataSetModel(model.get());
        view.show();
        const QHeaderView* header = view.horizontalHeader();
        // The width of the title in the header's font plus the style's margin on both sides. It is
        // measured and not written as a number, because it depends on font and style.
        const int titleWidth = header->fontMetrics().horizontalAdvance(c.caption)
                               + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        // Both flags are checked for equality, so a case fails in either direction: the saved
        // width of 60 has to stay narrower than its title, just as the unsaved one has to grow.
        EXPECT_EQ(view.columnWidth(0) >= titleWidth, c.fitsTitle) << view.columnWidth(0) << " for " << titleWidth;
        EXPECT_EQ(view.columnWidth(0) == c.width, c.keepsWidth) << view.columnWidth(0);
    }
}

// Titles of two levels: "本期" is one band over the adjacent columns titled "本期|…" (a hidden one
// between them passed over), "期末" another; a plain title takes both rows. Moving a column out of
// its band, or freezing part of it, splits the band; sorting marks the column under it.
TEST_F(GridFixture, TitlesOfSeveralLevelsShareABandOverTheirColumns)
{
    // The bar in a title separates its levels. The hidden GoodsNo carries the same first level as
    // its neighbours, so it does not break the band from column 1 to column 3.
    model->setColumns({{QStringLiteral("GoodsName"), QStringLiteral("商品"), 120, true, {}, FooterKind::Label},
                       {QStringLiteral("Quantity"), QStringLiteral("本期|数量"), 70, true, {}, FooterKind::Sum},
                       {QStringLiteral("GoodsNo"), QStringLiteral("本期|编号"), 60, false, {}},
                       {QStringLiteral("Amount"), QStringLiteral("本期|金额"), 80, true, QStringLiteral("#,##0.00"), FooterKind::Sum},
                       {QStringLiteral("Memo"), QStringLiteral("期末|备注"), 100, true, {}}});
    DataGridView view;
    view.resize(600, 300);
    view.setDataSetModel(model.get());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The view creates its own header; the cast checks that it is the banded one.
    auto* header = qobject_cast<BandedHeader*>(view.horizontalHeader());
    ASSERT_NE(header, nullptr);

    // A second grid with a one-level title gives the height of a single row, so the banded header
    // can be checked as twice that without a number tied to the style.
    DataSet plainLines;
    plainLines.openLocal({{QStringLiteral("GoodsName"), FieldType::Text}});
    DataSetModel plainModel(&plainLines);
    plainModel.setColumns({{QStringLiteral("GoodsName"), QStringLiteral("商品"), 120, true, {}}});
    DataGridView plain;
    plain.setDataSetModel(&plainModel);
    plain.show();
    EXPECT_EQ(qobject_cast<BandedHeader*>(plain.horizontalHeader())->levelCount(), 1);
    EXPECT_EQ(header->levelCount(), 2);
    EXPECT_EQ(header->height(), 2 * plain.horizontalHeader()->height());

    // The area of a column's first-level title. Columns that share a band give the same rectangle.
    const auto band = [&](int column) { return header->titleRect(column, 0); };
    // The rectangle a band should fill in the upper row, from the left edge of the first column to
    // the right edge of the last, in viewport coordinates. It is worked out anew at each call, so
    // it stays right after sorting, moving and freezing.
    const auto spanOf = [&](int first, int last) {
        const int x = header->sectionViewportPosition(first);
        return QRect(x, 0, header->sectionViewportPosition(last) + header->sectionSize(last) - x, header->height() / 2);
    };
    EXPECT_EQ(band(1), spanOf(1, 3));
    EXPECT_EQ(band(3), band(1));
    EXPECT_EQ(band(4), spanOf(4, 4));
    EXPECT_EQ(band(0), QRect(0, 0, view.columnWidth(0), header->height())) << "a plain title takes both rows";
    // A plain title fills the whole height at level 0, so nothing is left for level 1.
    EXPECT_TRUE(header->titleRect(0, 1).isEmpty());
    // The lower row takes the height less the upper half, so the odd pixel of an uneven height
    // goes to it.
    EXPECT_EQ(header->titleRect(3, 1), QRect(header->sectionViewportPosition(3), header->height() / 2, view.columnWidth(3),
                                             header->height() - header->height() / 2));

    // A title click sorts by the column under the band; the marker goes with its own title.
    header->sectionClicked(3);
    EXPECT_EQ(lines.sort(), QStringLiteral("Amount ASC"));
    EXPECT_EQ(BandedHeader::TitleLevels(model->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString()),
              (QStringList{QStringLiteral("本期"), QStringLiteral("金额 \u25B2")}));
    // The arrow is put on the last level of the title. On the first level it would make the text
    // differ from the neighbours' and break the band.
    EXPECT_EQ(band(3), band(1));
    EXPECT_EQ(model->footerText(1), QStringLiteral("11"));

    // Moved between them, the 期末 column splits the 本期 band in two.
    header->moveSection(header->visualIndex(4), header->visualIndex(3));
    EXPECT_EQ(band(1), spanOf(1, 1));
    EXPECT_EQ(band(3), spanOf(3, 3));
    // Puts the column back at the end, so that the next check sees a band split by freezing alone.
    header->moveSection(header->visualIndex(4), 4);

    // Frozen up to the first 本期 column: the band stops at the frozen edge, in both headers, whose
    // rows line up; a click on the frozen titles sorts too.
    view.setFrozenColumns(2);
    // Pending layout events have to run before the two headers are compared.
    QCoreApplication::processEvents();
    auto* frozenHeader = qobject_cast<BandedHeader*>(view.frozenView()->horizontalHeader());
    ASSERT_NE(frozenHeader, nullptr);
    EXPECT_EQ(band(1), spanOf(1, 1));
    EXPECT_EQ(band(3), spanOf(3, 3));
    EXPECT_EQ(frozenHeader->height(), header->height());
    EXPECT_EQ(frozenHeader->levelCount(), 2);
    // In the overlay the band is as wide as the one frozen column it covers there.
    EXPECT_EQ(frozenHeader->titleRect(1, 0).width(), view.columnWidth(1));
    frozenHeader->sectionClicked(0);
    EXPECT_EQ(lines.sort(), QStringLiteral("GoodsName ASC"));
    // Rendering into a pixmap runs the painting of both headers, which the geometry checks above
    // do not reach.
    EXPECT_FALSE(view.grab().isNull());

    // A column is as wide as its own title, not as its band's.
    model->setColumns({{QStringLiteral("Quantity"), QStringLiteral("本期发生的数量与金额合计|数"), 10, true, {}}});
    const int bandWidth = header->fontMetrics().horizontalAdvance(QStringLiteral("本期发生的数量与金额合计"));
    EXPECT_LT(view.columnWidth(0), bandWidth);
    EXPECT_GE(view.columnWidth(0), header->fontMetrics().horizontalAdvance(QStringLiteral("数")));
}

TEST_F(GridFixture, BinderShowsTheCurrentRowAndWritesChanges)
{
    // The fixture's dataset is used again with other fields, so it has to be closed before it is
    // opened with them.
    lines.close();
    lines.openLocal({{QStringLiteral("ClientName"), FieldType::Text},
                     {QStringLiteral("StoreNo"), FieldType::Text},
                     {QStringLiteral("OrderDate"), FieldType::DateTime},
                     {QStringLiteral("SettleFlag"), FieldType::Integer},
                     {QStringLiteral("Memo"), FieldType::Text},
                     {QStringLiteral("Amount"), FieldType::Double}});
    // StoreNo, SettleFlag, Memo and Amount are left without a value, so the second row can later
    // show how the controls look when their field is empty.
    for (const char* client : {"c1", "c2"}) {
        lines.append();
        lines.setValue(QStringLiteral("ClientName"), QLatin1String(client));
        lines.setValue(QStringLiteral("OrderDate"), QStringLiteral("2024-03-04"));
        lines.post();
    }
    lines.first();

    QWidget panel;
    auto* name = new QLineEdit(&panel);
    auto* store = new QComboBox(&panel);
    // The second argument is the value the field stores; the first is what the operator reads.
    store->addItem(QStringLiteral("总仓"), QStringLiteral("S01"));
    store->addItem(QStringLiteral("分仓"), QStringLiteral("S02"));
    auto* date = new QDateEdit(&panel);
    auto* settle = new QCheckBox(&panel);
    auto* memo = new QPlainTextEdit(&panel);
    auto* amount = new QLineEdit(&panel);
    // Declared after the panel and so destroyed before it, while the bound controls still exist.
    FieldBinder binder(&lines);
    binder.bind(name, QStringLiteral("ClientName"));
    binder.bind(store, QStringLiteral("StoreNo"));
    binder.bind(date, QStringLiteral("OrderDate"));
    binder.bind(settle, QStringLiteral("SettleFlag"));
    binder.bind(memo, QStringLiteral("Memo"));
    binder.bind(amount, QStringLiteral("Amount"));
    EXPECT_EQ(name->text(), QStringLiteral("c1"));
    EXPECT_EQ(date->date(), QDate(2024, 3, 4));

    QStringList lookups;
    // Each run of the handler adds the value it saw, so a second write of the same name would show
    // as a second entry.
    lines.field(QStringLiteral("ClientName")).setOnChange([&](data::Field& f) { lookups << f.asString(); });
    name->setText(QStringLiteral("O'Neil"));
    // setText clears the modified mark that real typing sets, so it has to be set again after the
    // text.
    name->setModified(true);
    Q_EMIT name->editingFinished();
    Q_EMIT name->editingFinished(); // unchanged text is not written again
    EXPECT_EQ(lookups, QStringList{QStringLiteral("O'Neil")});
    store->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, the signal for a choice made by the user, so the
    // test emits it.
    Q_EMIT store->activated(1);
    date->setDate(QDate(2024, 5, 6));
    settle->setChecked(true);
    memo->setPlainText(QStringLiteral("备注"));
    // An emptied number edit stands for no value: the field becomes Null and not 0.
    amount->setText(QString());
    amount->setModified(true);
    Q_EMIT amount->editingFinished();
    EXPECT_EQ(lines.value(QStringLiteral("ClientName")).toString(), QStringLiteral("O'Neil"));
    EXPECT_EQ(lines.value(QStringLiteral("StoreNo")).toString(), QStringLiteral("S02"));
    // A date without a time is stored as midnight of that day.
    EXPECT_EQ(lines.value(QStringLiteral("OrderDate")).toDateTime(), QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
    EXPECT_EQ(lines.value(QStringLiteral("SettleFlag")).toLongLong(), 1);
    EXPECT_EQ(lines.value(QStringLiteral("Memo")).toString(), QStringLiteral("备注"));
    EXPECT_TRUE(lines.field(QStringLiteral("Amount")).isNull());

    // Moving posts the edit and shows the next row; a write from code shows at once.
    lines.next();
    EXPECT_EQ(lines.rowStatusAt(0), data::RowStatus::Inserted);
    EXPECT_EQ(name->text(), QStringLiteral("c2"));
    EXPECT_FALSE(settle->isChecked());
    // The second row has no store. The box has to show no choice, since keeping the first row's
    // store would display something the row does not hold.
    EXPECT_EQ(store->currentIndex(), -1);
    lines.setValue(QStringLiteral("StoreNo"), QStringLiteral("S01"));
    EXPECT_EQ(store->currentIndex(), 0);

    binder.setReadOnly(true);
    EXPECT_TRUE(name->isReadOnly());
    // A check box has no read-only mode, so it is disabled instead.
    EXPECT_FALSE(settle->isEnabled());
}

// Header controls of a document: amounts, dates kept as date-times and as text, an operator name
// that is never typed.
class HeaderBinding : public ::testing::Test {
protected:
    // Fills one row before the controls are bound, so binding has something to show. DueDate and
    // Operator stay without a value. OrderDate is a date-time field, while DueDate and CheckDate
    // keep their dates as text.
    void SetUp() override
    {
        header.openLocal({{QStringLiteral("Amount"), FieldType::Double},
                          {QStringLiteral("Qty"), FieldType::Integer},
                          {QStringLiteral("Rate"), FieldType::Double},
                          {QStringLiteral("OrderDate"), FieldType::DateTime},
                          {QStringLiteral("DueDate"), FieldType::Text},
                          {QStringLiteral("CheckDate"), FieldType::Text},
                          {QStringLiteral("Operator"), FieldType::Text}});
        header.append();
        header.setValue(QStringLiteral("Amount"), 1234567.5);
        header.setValue(QStringLiteral("Qty"), 1234);
        header.setValue(QStringLiteral("Rate"), 0.5);
        header.setValue(QStringLiteral("OrderDate"), QStringLiteral("2024-03-04 10:11:12"));
        header.setValue(QStringLiteral("CheckDate"), QStringLiteral("2024-03-05 08:00:00"));
        header.post();
        // Set before the edit is bound, so its first text already follows the format.
        header.field(QStringLiteral("Rate")).setDisplayFormat(QStringLiteral("0.000"));
        // The loop goes over the addresses of the pointer members in order to fill them. The panel
        // is the parent and deletes the edits with itself.
        for (QLineEdit** edit : {&amount, &qty, &rate, &operatorName})
            *edit = new QLineEdit(&panel);
        orderDate = new QDateTimeEdit(&panel);
        dueDate = new QDateEdit(&panel);
        checkDate = new QDateTimeEdit(&panel);
        for (QDateTimeEdit* edit : {orderDate, checkDate})
            edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        binder.bind(amount, QStringLiteral("Amount"));
        binder.bind(qty, QStringLiteral("Qty"));
        binder.bind(rate, QStringLiteral("Rate"));
        binder.bind(operatorName, QStringLiteral("Operator"));
        binder.bind(orderDate, QStringLiteral("OrderDate"));
        binder.bind(dueDate, QStringLiteral("DueDate"));
        binder.bind(checkDate, QStringLiteral("CheckDate"));
    }

    // Does what an operator does in an edit: changes the text, marks it modified, which setText
    // alone would undo, and leaves the edit.
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->setText(text);
        edit->setModified(true);
        Q_EMIT edit->editingFinished();
    }

    DataSet header;
    QWidget panel;
    QLineEdit* amount;
    QLineEdit* qty;
    QLineEdit* rate;
    QLineEdit* operatorName;
    QDateTimeEdit* orderDate;
    QDateEdit* dueDate;
    QDateTimeEdit* checkDate;
    // The last member on purpose: it refers to the dataset and to the controls, so it has to be
    // destroyed before both.
    FieldBinder binder{&header};
};

// A month edit (a query's month) takes a month typed in the usual forms, and its own text as it
// shows it; a day typed into it is refused.
TEST(TypedDateEdit, AMonthEditTakesATypedMonth)
{
    QWidget panel;
    auto* month = new DateEdit(&panel);
    month->setDisplayFormat(QStringLiteral("yyyy-MM"));
    month->setDate(QDate(2026, 10, 1));
    QStringList refused;
    month->onRefused = [&](const QString& text) { refused << text; };
    panel.show();
    // Key presses need a shown window with a focus widget, so the test stops here if none appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // The cases run on one edit, so a refused text leaves the date of the case before it. 2026/11
    // and 202612 give the first of their month, and 2026-13 has no such month, so 2026-12-01
    // stays.
    const struct {
        const char* typed;
        QDate date;
    } cases[] = {
        {"2026/11", QDate(2026, 11, 1)}, {"202612", QDate(2026, 12, 1)}, {"2026-12", QDate(2026, 12, 1)}, {"2026-13", QDate(2026, 12, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        month->setFocus();
        // With the whole text selected, the first key replaces it; otherwise the characters would
        // be put among the old ones.
        month->selectAll();
        QTest::keyClicks(month, QString::fromLatin1(c.typed));
        month->commitTyped();
        EXPECT_EQ(month->date(), c.date);
    }
    // Only the last text was refused, and the handler gets it as it was typed.
    EXPECT_EQ(refused, QStringList{QStringLiteral("2026-13")});
}

// Taking a typed date says whether it was taken, through the binder too, so that what asked for it
// (a save, a query) stops on a date refused; nothing typed is taken. Clearing leaves no date.
TEST(TypedDateEdit, TakingATypedDateSaysWhetherItWasTaken)
{
    DataSet header;
    header.openLocal({{QStringLiteral("NextDate"), FieldType::Text}});
    header.append();
    QWidget panel;
    auto* next = new DateEdit(&panel);
    FieldBinder binder(&header);
    binder.bind(next, QStringLiteral("NextDate"));
    QStringList refused;
    next->onRefused = [&](const QString& text) { refused << text; };
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // The cases build on one another: the refused 2026-12-32 leaves the 2026-11-25 of the line
    // above it, and zz leaves 2026-11-26. With nothing typed before the first date, the field
    // stays Null and the answer is still true.
    const struct {
        const char* typed;
        bool taken;
        const char* stored; // null: no date
    } cases[] = {
        {"", true, nullptr}, // nothing typed
        {"2026/11/25", true, "2026-11-25 00:00:00"},
        {"2026-12-32", false, "2026-11-25 00:00:00"},
        {"20261126", true, "2026-11-26 00:00:00"},
        {"zz", false, "2026-11-26 00:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        next->setFocus();
        next->selectAll();
        QTest::keyClicks(next, QString::fromLatin1(c.typed));
        // The binder passes on the answer of the edit, so a caller can stop on false without
        // knowing which control refused.
        EXPECT_EQ(binder.commitPending(), c.taken);
        if (c.stored)
            EXPECT_EQ(header.value(QStringLiteral("NextDate")).toString(), QString::fromLatin1(c.stored));
        else
            EXPECT_TRUE(header.field(QStringLiteral("NextDate")).isNull());
        EXPECT_EQ(next->commitTyped(), true) << "a date refused is shown again, not refused twice";
    }
    EXPECT_EQ(refused, (QStringList{QStringLiteral("2026-12-32"), QStringLiteral("zz")}));

    // Clearing from code reaches the field at once, without a commit.
    next->clear();
    EXPECT_TRUE(next->isEmpty());
    EXPECT_TRUE(header.field(QStringLiteral("NextDate")).isNull());
}

TEST_F(HeaderBinding, NumbersShowGroupedDigitsAndAreTakenWithOrWithoutThem)
{
    EXPECT_EQ(amount->text(), QStringLiteral("1,234,567.50"));
    EXPECT_EQ(qty->text(), QStringLiteral("1,234"));
    EXPECT_EQ(rate->text(), QStringLiteral("0.500")) << "a field's own display format wins";

    // What is typed into an edit, the value the field should then hold, and the text the edit
    // should show after it has been formatted again.
    struct Case {
        QLineEdit* edit;
        const char* field;
        const char* typed;
        QVariant stored;
        const char* shown;
    };
    // The order matters: 12,34 is refused, so the 1000 of the line before it has to be there
    // still. An empty text is not refused but stores no value.
    const Case cases[] = {
        {amount, "Amount", "1,234.5", 1234.5, "1,234.50"},
        {amount, "Amount", "98765.4321", 98765.4321, "98,765.43"}, // money shows two decimals, keeps four
        {amount, "Amount", "-2,000", -2000.0, "-2,000.00"},
        {qty, "Qty", "1,000", qlonglong(1000), "1,000"},
        {qty, "Qty", "12,34", qlonglong(1000), "1,000"}, // not a grouping: refused, the field shown again
        {qty, "Qty", "", QVariant(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        type(c.edit, QLatin1String(c.typed));
        EXPECT_EQ(header.value(QLatin1String(c.field)), c.stored);
        EXPECT_EQ(c.edit->text(), QLatin1String(c.shown));
    }
}

TEST_F(HeaderBinding, DatesAreWrittenInTheStoredForm)
{
    // The text field with the date 2024-03-05 08:00:00 is read into the same kind of edit as the
    // real date-time field.
    EXPECT_EQ(orderDate->dateTime(), QDateTime(QDate(2024, 3, 4), QTime(10, 11, 12)));
    EXPECT_EQ(checkDate->dateTime(), QDateTime(QDate(2024, 3, 5), QTime(8, 0)));

    // The 600 milliseconds are there to be dropped: the stored form ends at the seconds, so
    // 13:14:15 is expected.
    orderDate->setDateTime(QDateTime(QDate(2024, 6, 7), QTime(13, 14, 15, 600)));
    dueDate->setDate(QDate(2024, 7, 8));
    checkDate->setDateTime(QDateTime(QDate(2024, 8, 9), QTime(1, 2, 3)));
    EXPECT_EQ(header.value(QStringLiteral("OrderDate")), QVariant(QDateTime(QDate(2024, 6, 7), QTime(13, 14, 15))));
    // A text field gets the full form with a time even from an edit that has a date alone, so
    // stored texts keep one length and sort by date.
    EXPECT_EQ(header.value(QStringLiteral("DueDate")), QVariant(QStringLiteral("2024-07-08 00:00:00")));
    EXPECT_EQ(header.value(QStringLiteral("CheckDate")), QVariant(QStringLiteral("2024-08-09 01:02:03")));
}

// A field without a date shows blank, not the edit's earliest date; clearing it back stores Null.
TEST_F(HeaderBinding, NoDateShowsBlankAndStaysNull)
{
    EXPECT_TRUE(dueDate->text().trimmed().isEmpty()) << dueDate->text().toStdString();
    EXPECT_TRUE(header.field(QStringLiteral("DueDate")).isNull()) << "showing an empty date writes nothing";

    // The earliest date of the edit stands for no date. Setting it has to store Null and show a
    // blank, not that date.
    checkDate->setDateTime(checkDate->minimumDateTime());
    EXPECT_TRUE(checkDate->text().trimmed().isEmpty()) << checkDate->text().toStdString();
    EXPECT_TRUE(header.field(QStringLiteral("CheckDate")).isNull());
}

TEST_F(HeaderBinding, ControlMarkedReadOnlyStaysSoInEveryMode)
{
    binder.setControlReadOnly(operatorName, true);
    binder.setControlReadOnly(checkDate, true);
    // Browsing is switched on and off again, because the way back is the risky step: unlocking the
    // form must not unlock the two marked controls.
    for (bool browsing : {false, true, false}) {
        SCOPED_TRACE(browsing);
        binder.setReadOnly(browsing);
        EXPECT_TRUE(operatorName->isReadOnly());
        EXPECT_TRUE(checkDate->isReadOnly());
        EXPECT_EQ(amount->isReadOnly(), browsing);
        EXPECT_EQ(orderDate->isReadOnly(), browsing);
    }
    // The binder is in editing mode at this point, so removing the mark makes the edit writable at
    // once.
    binder.setControlReadOnly(operatorName, false);
    EXPECT_FALSE(operatorName->isReadOnly());
}

// A number is typed over: entering its edit, by a click too, selects the text ("1.00" then "50"
// gives 50, not "1.0050"); a text edit keeps the cursor where the click put it.
TEST_F(HeaderBinding, NumberEditsSelectTheirTextOnEntry)
{
    panel.show();
    panel.activateWindow();
    // Focus goes to an edit only in an active window, and the selection under test depends on
    // focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    header.setValue(QStringLiteral("Rate"), 1.0);
    header.setValue(QStringLiteral("Operator"), QStringLiteral("Li"));
    // The click lands near the right end, where it would normally put the cursor behind the text
    // and the keys would be added to it.
    QTest::mouseClick(rate, Qt::LeftButton, {}, QPoint(rate->width() - 3, rate->height() / 2));
    // Runs the event loop once between click and keys, so that work put off until after the click
    // is done before the first key arrives.
    QTest::qWait(1);
    QTest::keyClicks(rate, QStringLiteral("50"));
    EXPECT_EQ(rate->text(), QStringLiteral("50"));
    // The click also takes the focus from the rate edit. Leaving it writes the typed 50, which the
    // last line of the test reads from the field.
    QTest::mouseClick(operatorName, Qt::LeftButton, {}, QPoint(operatorName->width() - 3, operatorName->height() / 2));
    QTest::qWait(1);
    QTest::keyClicks(operatorName, QStringLiteral("u"));
    EXPECT_EQ(operatorName->text(), QStringLiteral("Liu"));
    EXPECT_EQ(header.value(QStringLiteral("Rate")).toDouble(), 50.0);
}

// Read-only edits look read-only (the window's colour), and white again when they take typing.
TEST_F(HeaderBinding, ReadOnlyEditsLookReadOnly)
{
    const QColor window = panel.palette().color(QPalette::Window);
    const QColor base = panel.palette().color(QPalette::Base);
    // With a style where both colours are equal, the checks below could not tell the two modes
    // apart.
    ASSERT_NE(window, base);
    binder.setReadOnly(true);
    // One edit of each class, since number edits, date edits and date-time edits have to change
    // alike.
    for (QWidget* edit : std::initializer_list<QWidget*>{amount, dueDate, orderDate})
        EXPECT_EQ(edit->palette().color(QPalette::Base), window) << edit->metaObject()->className();
    binder.setReadOnly(false);
    for (QWidget* edit : std::initializer_list<QWidget*>{amount, dueDate, orderDate})
        EXPECT_EQ(edit->palette().color(QPalette::Base), base) << edit->metaObject()->className();
}

TEST_F(HeaderBinding, TypedTextIsWrittenBeforeTheRowIsLeft)
{
    // A second row gives the move somewhere to go and shows whether the text went to the wrong
    // row.
    header.append();
    header.setValue(QStringLiteral("Operator"), QStringLiteral("second"));
    header.post();
    struct Case {
        const char* name;
        std::function<void()> action;
    };
    // Three ways in which a row can be finished while an edit still has the focus. In none of them
    // has editingFinished been emitted for the typed text.
    const Case cases[] = {
        {"move", [&] { header.next(); }},
        {"post", [&] { header.post(); }},
        {"commit", [&] { binder.commitPending(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves the cursor on the second row, so each case goes back to the first.
        header.first();
        operatorName->setText(QString::fromLatin1(c.name)); // typed, the edit not left yet
        operatorName->setModified(true);
        amount->setText(QStringLiteral("2,500"));
        amount->setModified(true);
        c.action();
        // valueAt reads by row number and not through the cursor, which stands on the second row
        // after a move.
        EXPECT_EQ(header.valueAt(0, header.fieldIndex(QStringLiteral("Operator"))).toString(), QString::fromLatin1(c.name));
        EXPECT_EQ(header.valueAt(0, header.fieldIndex(QStringLiteral("Amount"))).toDouble(), 2500.0);
        // Had the text been written after the move, it would have ended up in this row.
        EXPECT_EQ(header.valueAt(1, header.fieldIndex(QStringLiteral("Operator"))).toString(), QStringLiteral("second"));
    }
}

// Document lines as a goods document enters them: padded to 30 blank lines, each appended line
// numbered by the after-insert event, and a goods code typed into a cell whose change handler fills
// the line and then, as the end of a picker's batch does, posts it, appends a line and returns to it.
class LineEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        lines.openLocal({{QStringLiteral("SerialNo"), FieldType::Integer},
                         {QStringLiteral("GoodsCode"), FieldType::Text},
                         {QStringLiteral("GoodsName"), FieldType::Text},
                         {QStringLiteral("Quantity"), FieldType::Integer},
                         {QStringLiteral("Memo"), FieldType::Text}});
        // Numbers the lines from 1 as they are inserted. Through the member serial the tests know
        // the number of the line appended last.
        lines.setAfterInsert([this](DataSet& ds) { ds.setValue(QStringLiteral("SerialNo"), ++serial); });
        // Done before the change handler is attached. The padding uses the serial numbers 1 to 30,
        // so the first line appended by a lookup gets 31.
        data::AppendBlankRows(lines, 30);
        // Posts, appends and moves the cursor while the write of the code is still going on. The
        // model and the view have to stand this without losing the line, the cursor or the editor.
        lines.field(QStringLiteral("GoodsCode")).setOnChange([this](data::Field& code) {
            ++lookups;
            // Keeps the handler of GoodsCode detached until the end of this lambda, so that the
            // writes and the post below do not start the lookup again.
            data::ChangeEventsDetached detached(lines, {QStringLiteral("GoodsCode")});
            lines.setValue(QStringLiteral("GoodsName"), QStringLiteral("name of ") + code.asString());
            lines.setValue(QStringLiteral("Quantity"), 1);
            if (lines.state() != data::DataSetState::Browse)
                lines.post();
            // The append moves the cursor to the new line. The bookmark leads back to the line
            // being entered, and is checked first in case that line is gone.
            const DataSet::Bookmark mark = lines.bookmark();
            lines.append();
            if (lines.bookmarkValid(mark))
                lines.gotoBookmark(mark);
            // The operator has not finished the line, so it is left in the Edit state, as a typed
            // value would leave it.
            lines.edit();
            // A test can hook in here, at the end of the lookup but before the outer write has
            // returned.
            if (duringLookup)
                duringLookup();
        });
        model = std::make_unique<DataSetModel>(&lines);
        model->setColumns({{QStringLiteral("SerialNo"), QStringLiteral("序号"), 50, true, {}, FooterKind::None},
                           {QStringLiteral("GoodsCode"), QStringLiteral("商品编号"), 100, true, {}, FooterKind::None},
                           {QStringLiteral("GoodsName"), QStringLiteral("商品名称"), 160, true, {}, FooterKind::None},
                           {QStringLiteral("Quantity"), QStringLiteral("数量"), 70, true, {}, FooterKind::None},
                           {QStringLiteral("Memo"), QStringLiteral("备注"), 200, true, {}, FooterKind::None}});
        view.resize(400, 300);
        view.setDataSetModel(model.get());
        view.show();
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    }

    // Opens the cell editor of a line's column by keyboard, as the operator does.
    QLineEdit* openEditor(int row, int column)
    {
        // F2 opens the editor of the current cell, so focus and current cell have to be set first.
        // Gives null if no line edit took the focus, which the callers check before they type.
        view.setFocus();
        view.setCurrentIndex(model->index(row, column));
        QTest::keyClick(&view, Qt::Key_F2);
        return qobject_cast<QLineEdit*>(QApplication::focusWidget());
    }

    // Leaves the cell editor by a key; Enter commits through the event loop.
    static void leave(QWidget* editor, Qt::Key key)
    {
        // The commit by Enter is queued, so without the event loop run the value would not be in
        // the dataset yet.
        QTest::keyClick(editor, key);
        QCoreApplication::processEvents();
    }

    // A cell editor of the grid has the focus.
    bool editing() const
    {
        // Cell editors are children of the grid's viewport. That sets them apart from the view
        // itself, which can also have the focus.
        const QWidget* focus = QApplication::focusWidget();
        return focus && focus->parentWidget() == view.viewport();
    }

    // Reads a value by row number, without moving the cursor that the tests are watching.
    QVariant cell(int row, const char* field) const { return lines.valueAt(row, lines.fieldIndex(QLatin1String(field))); }

    DataSet lines;
    qlonglong serial = 0;
    int lookups = 0;
    std::function<void()> duringLookup;
    std::unique_ptr<DataSetModel> model;
    // The last member, so it is destroyed before the model and the dataset it shows.
    DataGridView view;
};

TEST_F(LineEntry, CodeTypedInACellKeepsTheNewLineTheCursorAndTheEditor)
{
    struct Case {
        const char* name;
        int row;
        Qt::Key key; // how the operator leaves the cell; Key_unknown: written through the model
        int down;    // rows the operator moved down by leaving the cell
    };
    // The rows lie three apart, so the cell edited in one case has not been touched by another.
    const Case cases[] = {
        {"model", 12, Qt::Key_unknown, 0},
        {"Enter", 15, Qt::Key_Return, 0},
        {"Tab", 18, Qt::Key_Tab, 0},
        {"Down", 21, Qt::Key_Down, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lookups = 0;
        const QString code = QString::fromLatin1(c.name);
        // With the row in the middle of the window, moving down one row needs no scrolling, so a
        // changed scroll position afterwards is a jump caused by the lookup.
        static_cast<QAbstractItemView&>(view).scrollTo(model->index(c.row, 1), QAbstractItemView::PositionAtCenter);
        const int scrolled = view.verticalScrollBar()->value();
        // The appended line becomes the last one, so the former row count is also its row number:
        // 30 rows before, new line at row 30.
        const int rowsBefore = lines.recordCount();
        if (c.key == Qt::Key_unknown) {
            lines.setRecNo(c.row);
            ASSERT_TRUE(model->setData(model->index(c.row, 1), code, Qt::EditRole));
        } else {
            QLineEdit* editor = openEditor(c.row, 1);
            ASSERT_NE(editor, nullptr);
            QTest::keyClicks(editor, code);
            leave(editor, c.key);
        }

        EXPECT_EQ(lookups, 1);
        // An assertion and not an expectation, because the next lines read the row at that number.
        ASSERT_EQ(lines.recordCount(), rowsBefore + 1) << "the appended line is kept";
        EXPECT_EQ(model->rowCount(), lines.recordCount());
        EXPECT_EQ(cell(rowsBefore, "SerialNo").toLongLong(), serial);
        EXPECT_EQ(cell(c.row, "GoodsCode").toString(), code);
        EXPECT_EQ(cell(c.row, "GoodsName").toString(), QStringLiteral("name of ") + code);
        // Down moves the operator from row 21 to row 22. In the other cases the cursor stays on
        // the row of the code, although the lookup has been to the new line meanwhile.
        const int cursor = c.row + c.down;
        EXPECT_EQ(lines.recNo(), cursor);
        EXPECT_EQ(view.currentIndex().row(), cursor);
        EXPECT_EQ(view.verticalScrollBar()->value(), scrolled) << "the rows do not jump";
        if (c.key == Qt::Key_Tab) {
            // Tab moves from the code in column 1 to the name in column 2 and opens its editor.
            EXPECT_EQ(view.currentIndex().column(), 2);
            EXPECT_TRUE(editing()) << "the next cell is being edited";
        }

        // The next write goes to the line the cursor is on.
        ASSERT_TRUE(model->setData(model->index(cursor, 4), QStringLiteral("next"), Qt::EditRole));
        EXPECT_EQ(cell(cursor, "Memo").toString(), QStringLiteral("next"));
        // Closes the editor that Tab left open and then posts the line, so the next case starts
        // with no editor and no pending edit.
        view.commitEditor();
        lines.checkBrowseMode();
    }
}

TEST_F(LineEntry, ViewSignalsComeWhenTheOutermostChangeHasReturned)
{
    QStringList seen;
    // Makes a slot for one signal. The name is captured by value, because it is a parameter that
    // is gone once this function has returned.
    auto record = [&](const char* name) {
        return [&, name](int position) {
            // A view reading the dataset now finds every position in range and the cursor on a row.
            EXPECT_FALSE(lines.isMutating()) << name;
            // The signals wait until the change is over, so a position from its middle could be
            // out of range by then. Each one is compared with the row count at the time it
            // arrives.
            EXPECT_LT(position, lines.recordCount()) << name;
            EXPECT_GE(lines.recNo(), 0) << name;
            seen << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(position);
        };
    };
    // The context object of the connections. It is declared after the list and the lambda and so
    // destroyed before them, which cuts the connections while the dataset lives on.
    QObject receiver;
    QObject::connect(&lines, &DataSet::rowInserted, &receiver, record("inserted"));
    QObject::connect(&lines, &DataSet::rowRemoved, &receiver, record("removed"));
    QObject::connect(&lines, &DataSet::rowChanged, &receiver, record("changed"));
    QObject::connect(&lines, &DataSet::currentChanged, &receiver, record("current"));

    // The view's own cursor moves are ignored while the change runs; the view follows the dataset.
    duringLookup = [&] { view.setCurrentIndex(model->index(5, 1)); };
    lines.setRecNo(3);
    // Drops what the move to row 3 has signalled.
    seen.clear();
    lines.setValue(QStringLiteral("GoodsCode"), QStringLiteral("G7"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("inserted 30"), QStringLiteral("changed 3"), QStringLiteral("changed 30"),
                                 QStringLiteral("current 3")}));
    EXPECT_EQ(lines.recNo(), 3);
    EXPECT_EQ(lines.state(), data::DataSetState::Edit);
    EXPECT_EQ(view.currentIndex().row(), 3);
}

TEST_F(LineEntry, TypedCellTextIsWrittenBeforeTheLinesPostOrMove)
{
    // Left unchanged, an editor writes nothing: the goods lookup does not run again.
    QLineEdit* editor = openEditor(2, 1);
    ASSERT_NE(editor, nullptr);
    // False means that there was nothing to write. The editor is closed all the same.
    EXPECT_FALSE(view.commitEditor());
    EXPECT_EQ(lookups, 0);
    EXPECT_FALSE(editing());

    struct Case {
        const char* name;
        std::function<void()> action;
    };
    // Four ways to finish the line while its editor is still open. The dataset has to fetch the
    // typed text before it posts or moves.
    const Case cases[] = {
        {"post", [&] { lines.post(); }},
        {"move", [&] { lines.next(); }},
        {"check browse mode", [&] { lines.checkBrowseMode(); }},
        {"commit by the window", [&] { view.commitEditor(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lookups = 0;
        // Memo has no change handler, so this part tests the writing alone. The same cell serves
        // all cases, and each text has to replace the one before it.
        editor = openEditor(2, 4);
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, QString::fromLatin1(c.name));
        c.action();
        // Read at row 2 by number, because the move has taken the cursor to row 3.
        EXPECT_EQ(cell(2, "Memo").toString(), QString::fromLatin1(c.name));
        EXPECT_FALSE(editing());
        lines.checkBrowseMode();
    }

    // A code typed and committed by the dataset runs its lookup once, though the lookup posts.
    editor = openEditor(2, 1);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("G2"));
    // The post fetches the code from the editor, which starts the lookup, and the lookup posts the
    // same line from within. The editor's text must not be fetched a second time on the way.
    lines.post();
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(cell(2, "GoodsName").toString(), QStringLiteral("name of G2"));
    // The 30 padded lines and the one the lookup appended.
    EXPECT_EQ(lines.recordCount(), 31);
}

TEST_F(LineEntry, FrozenColumnsStepAsideWhileOneOfThemIsEdited)
{
    view.setFrozenColumns(2);
    // The columns are given 580 pixels in a window of 400, so the grid can scroll, and the frozen
    // columns then lie over others.
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
    ASSERT_GT(view.horizontalScrollBar()->value(), 0);
    ASSERT_TRUE(view.frozenView()->isVisible());

    // Column 1 is frozen. Its real cell lies in the grid under the overlay and is scrolled out of
    // sight, so the grid has to scroll back to 0 and hide the overlay for the editor to be seen.
    QLineEdit* editor = openEditor(1, 1);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(view.frozenView()->isVisible()) << "the editor is not hidden under the frozen columns";
    EXPECT_EQ(view.horizontalScrollBar()->value(), 0);
    // The editor has to sit on the cell it belongs to after the scrolling, not where the cell was
    // before.
    EXPECT_TRUE(view.visualRect(model->index(1, 1)).contains(editor->geometry().center()));
    QTest::keyClicks(editor, QStringLiteral("G3"));
    leave(editor, Qt::Key_Return);
    EXPECT_EQ(cell(1, "GoodsName").toString(), QStringLiteral("name of G3"));
    EXPECT_TRUE(view.frozenView()->isVisible());

    // A double click on a frozen cell edits it in the grid, and the grid reports the double click.
    int doubleClicks = 0;
    QObject::connect(&view, &QAbstractItemView::doubleClicked, &view, [&](const QModelIndex&) { ++doubleClicks; });
    // Taken in the coordinates of the overlay, because the clicks are sent to its viewport and not
    // to the grid's.
    const QPoint frozenCell = view.frozenView()->visualRect(model->index(3, 1)).center();
    // A real double click starts with a single one, so that is sent first.
    QTest::mouseClick(view.frozenView()->viewport(), Qt::LeftButton, {}, frozenCell);
    QTest::mouseDClick(view.frozenView()->viewport(), Qt::LeftButton, {}, frozenCell);
    // One and not two: the double click on the overlay has to reach the grid's listeners exactly
    // once.
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_TRUE(editing());
    EXPECT_FALSE(view.frozenView()->isVisible());
    // Nothing was typed, but closing the editor is enough to bring the overlay back.
    view.commitEditor();
    EXPECT_TRUE(view.frozenView()->isVisible());
}

} // namespace
