/*
 * Runs templates and in-memory data through the report engine and checks the pages that come out:
 * which texts are printed, where their boxes lie, and in what font size. A test builds a template
 * of bands, points a report input at its data sources, calls prepare and reads the prepared pages
 * and warnings. The early tests cover bands, groups, labels and expressions, followed by the
 * generated default template, the fitting of narrow table cells, masked fields and stretched text.
 * Many expected values follow from page arithmetic or from the sample order, whose lines are
 * numbered from 1 and carry a quantity equal to their number.
 */
#include <gtest/gtest.h>

#include "platform/report/DefaultTemplate.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPainter.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/PrintedText.h"

using namespace lumora::report;
using lumora::test::textBand;

namespace {

// Offers a sample order with one header record and 60 lines. GoogleTest builds a new fixture
// object for each test, so a test may clear or replace the rows without affecting another.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { lumora::test::fillSampleOrder(header, lines, 60); }

    // The input only points at the fixture's sources, so rows changed by a test before this call
    // are the ones printed. The variables given here are run-time values, as opposed to those
    // stored in the template.
    PreparedReport prepare(const ReportTemplate& t, QVariantMap variables = {})
    {
        ReportInput input;
        input.header = &header;
        input.lines = &lines;
        input.variables = variables;
        input.title = QStringLiteral("采购订单");
        return ReportEngine().prepare(t, input);
    }

    // Texts of every page starting with a prefix.
    static QStringList withPrefix(const PreparedPage& page, const QString& prefix)
    {
        // The prefix is escaped so that characters with a meaning in a regular expression match
        // themselves, and the anchor keeps texts that merely contain it out of the result.
        return page.texts().filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(prefix)));
    }

    MemoryDataSource header;
    MemoryDataSource lines;
};

TEST_F(EngineTest, BandsRepeatPerPageAndRowsBreakOntoNewPages)
{
    // Five bands with different repeat rules: the title prints once, the page header, column
    // header and footer on every page, and the data band once per line.
    ReportTemplate t;
    t.bands = {textBand(BandKind::ReportTitle, 15, QStringLiteral("标题[ReportTitle]")),
               textBand(BandKind::PageHeader, 10, QStringLiteral("页眉[OrderNo]")),
               textBand(BandKind::ColumnHeader, 10, QStringLiteral("列头")),
               textBand(BandKind::MasterData, 10, QStringLiteral("行[Line]:[GoodsName]")),
               textBand(BandKind::PageFooter, 8, QStringLiteral("第[Page]页 共[TotalPages]页"))};
    const PreparedReport r = prepare(t);
    // A4 with 10 mm margins: 269 mm above the footer; the title takes 15 mm of the first page.
    ASSERT_EQ(r.pageCount(), 3);
    EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join('\n').toStdString();
    // Page 1 has 269 - 15 - 10 - 10 = 234 mm for rows of 10 mm, so 23 fit. Later pages have no
    // title and 249 mm, so 24 fit. The last page takes the rest, 60 - 23 - 24 = 13.
    const int expectedRows[] = {23, 24, 13};
    // Counts on across the pages, which shows that no row is lost or printed twice at a page
    // break.
    int line = 0;
    for (int p = 0; p < 3; ++p) {
        const PreparedPage& page = r.pages[size_t(p)];
        EXPECT_EQ(withPrefix(page, QStringLiteral("标题")).size(), p == 0 ? 1 : 0);
        EXPECT_EQ(withPrefix(page, QStringLiteral("页眉")), QStringList{QStringLiteral("页眉CG20240301-0001")});
        EXPECT_EQ(withPrefix(page, QStringLiteral("列头")).size(), 1);
        // The first page already names the total of 3, although that number depends on how all the
        // rows were laid out.
        EXPECT_EQ(withPrefix(page, QStringLiteral("第")), QStringList{QStringLiteral("第%1页 共3页").arg(p + 1)});
        const QStringList rows = withPrefix(page, QStringLiteral("行"));
        ASSERT_EQ(rows.size(), expectedRows[p]) << "page " << p + 1;
        for (const QString& row : rows) {
            ++line;
            // Both %1 markers are filled by the single arg call, so the line number and the goods
            // name must agree.
            EXPECT_EQ(row, QStringLiteral("行%1:商品%1号").arg(line));
        }
        // Nothing is printed below the paper's bottom margin.
        for (const PreparedItem& item : page.items)
            EXPECT_LE(item.rect.bottom(), 287.0 + 1e-6);
    }
    EXPECT_EQ(withPrefix(r.pages[0], QStringLiteral("标题")).front(), QStringLiteral("标题采购订单"));
}

TEST_F(EngineTest, GroupsPrintHeadersFootersAndTheirOwnTotals)
{
    ReportTemplate t;
    // The value is an expression, hence the inner quotes around the sort order. The sample
    // alternates between two categories, so without sorting by Category each row would open a new
    // group.
    t.setVariable(QStringLiteral("StortStr"), QStringLiteral("'Category ASC,SerialNo DESC'"));
    ReportBand group = textBand(BandKind::GroupHeader, 6, QStringLiteral("组:[Category] [Count()]行"));
    group.groupExpression = QStringLiteral("Category");
    t.bands = {group, textBand(BandKind::MasterData, 5, QStringLiteral("行[SerialNo]")),
               textBand(BandKind::GroupFooter, 6, QStringLiteral("小计:[Category]=[Sum(Amount)]")),
               textBand(BandKind::Summary, 6, QStringLiteral("合计:[FormatFloat('0.00', Sum(Amount))] 金额[Header.Amount]"))};
    // Index 2 is the group footer; its object format gives the sum two decimals. The summary gets
    // the same result through FormatFloat inside its text.
    t.bands[2].objects.front().format = QStringLiteral("0.00");
    const PreparedReport r = prepare(t);
    QStringList all;
    for (const PreparedPage& page : r.pages)
        all << page.texts();
    double odd = 0;
    double even = 0;
    for (int i = 0; i < lines.rowCount(); ++i)
        (i % 2 == 0 ? odd : even) += lines.value(i, QStringLiteral("Amount")).toDouble();
    // "五金" sorts after "电料" by code point; rows of a group keep SerialNo descending.
    const QStringList groupLines = all.filter(QRegularExpression(QStringLiteral("^(组|小计|合计)")));
    // Ascending order puts 五金 first, because 五 (U+4E94) is below 电 (U+7535). The header's
    // [Count()] prints 30 before any row of the group is printed, so it has to cover the whole
    // group and not the rows so far. The summary then totals both groups, starting neither from
    // zero at a group change nor from the last group's sum.
    EXPECT_EQ(groupLines, (QStringList{QStringLiteral("组:五金 30行"), QStringLiteral("小计:五金=%1").arg(odd, 0, 'f', 2),
                                       QStringLiteral("组:电料 30行"), QStringLiteral("小计:电料=%1").arg(even, 0, 'f', 2),
                                       QStringLiteral("合计:%1 金额%2").arg(odd + even, 0, 'f', 2).arg(formatFloat("#,##0.00", odd + even))}));
    const int first = int(all.indexOf(QStringLiteral("组:五金 30行")));
    EXPECT_EQ(all.at(first + 1), QStringLiteral("行59"));
    EXPECT_EQ(all.at(first + 30), QStringLiteral("行1"));
}

TEST_F(EngineTest, NestedGroupsCloseInnermostFirstAndNewPagePerGroup)
{
    MemoryDataSource data({"Region", "City", "Amount"});
    // Naming std::tuple for the first row fixes the element type, so the other rows can be plain
    // braces.
    for (const auto& [region, city, amount] : {std::tuple{"北", "京", 1}, {"北", "京", 2}, {"北", "津", 4}, {"南", "沪", 8}})
        data.appendRow({QString::fromUtf8(region), QString::fromUtf8(city), amount});
    ReportTemplate t;
    ReportBand outer = textBand(BandKind::GroupHeader, 5, QStringLiteral("区[Region]"));
    outer.groupExpression = QStringLiteral("Region");
    // Asks for a new page per region. Two regions must give exactly two pages, so the first group
    // may not leave an empty page in front of it.
    outer.startNewPage = true;
    ReportBand inner = textBand(BandKind::GroupHeader, 5, QStringLiteral("市[City]"));
    inner.groupExpression = QStringLiteral("City");
    // Level 1 nests this group inside the region group, whose level is left at its default.
    inner.groupLevel = 1;
    ReportBand innerFooter = textBand(BandKind::GroupFooter, 5, QStringLiteral("市计[Sum(Amount)]"));
    innerFooter.groupLevel = 1;
    // The inner header is listed before the outer one on purpose: the printed order has to follow
    // the group level, not the position in the list.
    t.bands = {inner, outer, textBand(BandKind::MasterData, 5, QStringLiteral("[Amount]")), innerFooter,
               textBand(BandKind::GroupFooter, 5, QStringLiteral("区计[Sum(Amount)]"))};
    ReportInput input;
    input.lines = &data;
    const PreparedReport r = ReportEngine().prepare(t, input);
    ASSERT_EQ(r.pageCount(), 2);
    // The change from 京 to 津 closes only the city group, with 1 + 2 = 3. The region ends after 津,
    // so the city footer with 4 comes first and then the region footer with 3 + 4 = 7.
    EXPECT_EQ(r.pages[0].texts(), (QStringList{"区北", "市京", "1", "2", "市计3", "市津", "4", "市计4", "区计7"}));
    // The sums start again at the new region; carried over, the region footer would show 15
    // instead of 8.
    EXPECT_EQ(r.pages[1].texts(), (QStringList{"区南", "市沪", "8", "市计8", "区计8"}));
}

TEST_F(EngineTest, PageFooterSumsTheRowsOfItsPage)
{
    ReportTemplate t;
    t.page.size = QSizeF(100, 80); // 50 mm for rows: five rows a page
    t.bands = {textBand(BandKind::MasterData, 10, QStringLiteral("[Quantity]")),
               textBand(BandKind::PageFooter, 10, QStringLiteral("本页[Sum(Quantity)]"))};
    const PreparedReport r = prepare(t);
    ASSERT_EQ(r.pageCount(), 12);
    // Quantities equal line numbers, so the first page sums 1 + 2 + 3 + 4 + 5 = 15.
    EXPECT_EQ(withPrefix(r.pages[0], QStringLiteral("本页")), QStringList{QStringLiteral("本页15")});
    // Only rows 56 to 60 count here, which gives 290; a running total would have reached 1830.
    EXPECT_EQ(withPrefix(r.pages[11], QStringLiteral("本页")), QStringList{QStringLiteral("本页%1").arg(56 + 57 + 58 + 59 + 60)});
}

struct LabelCase {
    const char* name;
    QSizeF paper;
    // Applied to all four sides of the paper.
    double margin;
    int columns;
    double labelHeight;
    int labels;
    // Columns times the rows that fit between the margins. It is stated by hand, so that the test
    // does not borrow the number from the engine.
    int perPage;
};

// EngineTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class LabelSheetTest : public EngineTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(LabelSheetTest, LabelsFillRowsAcrossThenPages)
{
    const LabelCase& c = GetParam();
    MemoryDataSource labels({"GoodsCode"});
    for (int i = 1; i <= c.labels; ++i)
        labels.appendRow({QStringLiteral("L%1").arg(i)});
    ReportTemplate t;
    t.page.paperName = QStringLiteral("Custom");
    t.page.size = c.paper;
    t.page.margins = QMarginsF(c.margin, c.margin, c.margin, c.margin);
    t.page.columns = c.columns;
    // A gap makes sense only between columns, so a single column gets none.
    t.page.columnGap = c.columns > 1 ? 2 : 0;
    // The text box is made exactly one label column wide, so the check of its right edge below
    // also covers the column width calculation.
    t.bands = {textBand(BandKind::MasterData, c.labelHeight, QStringLiteral("[GoodsCode]"), t.page.columnWidth())};
    ReportInput input;
    input.lines = &labels;
    const PreparedReport r = ReportEngine().prepare(t, input);
    // Division rounded up: 60 labels at 27 per page give (60 + 26) / 27 = 3 pages, and 7 labels at
    // 4 per page give 10 / 4 = 2.
    const int pages = (c.labels + c.perPage - 1) / c.perPage;
    ASSERT_EQ(r.pageCount(), pages);
    int n = 0;
    for (const PreparedPage& page : r.pages) {
        // Full pages hold perPage labels and the last one the remainder, for example 60 - 54 = 6
        // on the third A4 sheet.
        EXPECT_EQ(int(page.items.size()), std::min(c.perPage, c.labels - n));
        for (const PreparedItem& item : page.items) {
            // Place of the label on its own page. Labels run across first, so the remainder by
            // columns is the column and the quotient is the row. On the A4 sheet n = 31 gives
            // index 31 - 27 = 4, which is column 1 and row 1, so its top is 5 + 30 = 35 mm.
            const int index = n % c.perPage;
            EXPECT_EQ(item.text, QStringLiteral("L%1").arg(n + 1));
            EXPECT_NEAR(item.rect.left(), c.margin + (index % c.columns) * (t.page.columnWidth() + t.page.columnGap), 1e-6);
            EXPECT_NEAR(item.rect.top(), c.margin + (index / c.columns) * c.labelHeight, 1e-6);
            EXPECT_LE(item.rect.right(), c.paper.width() - c.margin + 1e-6);
            ++n;
        }
    }
    // Guards against labels missing at the end, which the checks inside the loop would not notice.
    EXPECT_EQ(n, c.labels);
}

// The A4 sheet leaves 297 - 10 = 287 mm, enough for 9 rows of 30 mm and 27 labels. The single roll
// leaves 30 - 2 = 28 mm, exactly one label, so a rounding error would push it off the page. The
// last roll has no margin and holds 50 / 25 = 2 rows of 2.
INSTANTIATE_TEST_SUITE_P(Cases, LabelSheetTest,
                         ::testing::Values(LabelCase{"A4ThreeAcross", QSizeF(210, 297), 5, 3, 30, 60, 27},
                                           LabelCase{"SingleLabelRoll", QSizeF(40, 30), 1, 1, 28, 5, 1},
                                           LabelCase{"TwoAcrossRollOfFour", QSizeF(80, 50), 0, 2, 25, 7, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, PrintWhenHidesObjectsSuchAsStamps)
{
    ReportTemplate t;
    ReportBand title = textBand(BandKind::ReportTitle, 10, QStringLiteral("单号[OrderNo]"));
    // A copy of the title's own object, so the two differ only in text and condition and any
    // difference in printing comes from the condition.
    ReportObject stamp = title.objects.front();
    stamp.text = QStringLiteral("已审核");
    stamp.printWhen = QStringLiteral("CheckFlag = 1");
    title.objects.push_back(stamp);
    t.bands = {title};
    EXPECT_TRUE(prepare(t).pages[0].texts().contains(QStringLiteral("已审核")));
    MemoryDataSource unapproved(header.fieldNames());
    // Values are given in the order of the header's field names. None of them is 1, so the stamp's
    // condition cannot hold, while the order number beside it still prints.
    unapproved.appendRow({QStringLiteral("CG1"), QVariant(), QString(), QString(), QString(), 0, 0});
    ReportInput input;
    input.header = &unapproved;
    EXPECT_EQ(ReportEngine().prepare(t, input).pages[0].texts(), QStringList{QStringLiteral("单号CG1")});
}

TEST_F(EngineTest, VariablesAreValuesNotExpressions)
{
    ReportTemplate t;
    // Variables kept in a template are expressions: this one is a quoted text, and the next one is
    // calculated to 0.13. The value passed to prepare for the same name has to win over this one.
    t.setVariable(QStringLiteral("操作员"), QStringLiteral("'设计时'"));
    t.setVariable(QStringLiteral("税率"), QStringLiteral("13 / 100"));
    t.bands = {textBand(BandKind::ReportTitle, 10, QStringLiteral("[操作员]|[查询条件]|[Amount * 税率]"))};
    // Clears any format on the object, so the tax prints in the plain form that formatValue gives.
    t.bands[0].objects.front().format = QString();
    // Holds both quotes and brackets. If a run-time value were parsed or expanded again, [全部]
    // would be taken for a field and the quote in O'Neil would break the expression.
    const QString condition = QStringLiteral("名称包含'螺丝' [全部]");
    const PreparedReport r = prepare(t, {{QStringLiteral("操作员"), QStringLiteral("O'Neil")}, {QStringLiteral("查询条件"), condition}});
    const double tax = header.value(0, QStringLiteral("Amount")).toDouble() * 0.13;
    EXPECT_EQ(r.pages[0].texts(), QStringList{QStringLiteral("O'Neil|%1|%2").arg(condition, formatValue(tax))});
}

TEST_F(EngineTest, BareNamesPreferTheHeaderOutsideDataBands)
{
    ReportTemplate t;
    // The same bare name stands in both bands: the title must take it from the header and the data
    // band from the current line. The prefixes Header and Lines name the source outright.
    t.bands = {textBand(BandKind::ReportTitle, 10, QStringLiteral("头[Amount]")), textBand(BandKind::MasterData, 10, QStringLiteral("行[Amount]|[Lines.Amount]|[Header.OrderNo]"))};
    lines.clearRows();
    // A single line with an amount of 6, so the line's amount is easily told from the header's
    // total.
    lines.appendRow({1, QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("五金"), 2, 3.0, 6.0});
    const PreparedReport r = prepare(t);
    EXPECT_EQ(r.pages[0].texts(), (QStringList{QStringLiteral("头%1").arg(formatFloat("#,##0.00", header.value(0, "Amount").toDouble())),
                                               QStringLiteral("行6.00|6.00|CG20240301-0001")}));
}

TEST_F(EngineTest, UnknownNamesWarnAndPrintTheRest)
{
    ReportTemplate t;
    // The unknown field prints as nothing between A and B, and the summary band shows that the
    // report carries on after it.
    t.bands = {textBand(BandKind::ReportTitle, 10, QStringLiteral("A[NoSuchField]B")), textBand(BandKind::Summary, 10, QStringLiteral("共[Count()]行"))};
    const PreparedReport r = prepare(t);
    EXPECT_EQ(r.pages[0].texts(), (QStringList{QStringLiteral("AB"), QStringLiteral("共60行")}));
    // The warning has to name the field, so that the mistake can be found in the template.
    ASSERT_EQ(r.warnings.size(), 1);
    EXPECT_TRUE(r.warnings.front().contains(QStringLiteral("NoSuchField")));
}

TEST_F(EngineTest, BrokenExpressionsFailBeforeLayout)
{
    // An unclosed call, an unclosed bracket and an operator without its right side. The last one
    // follows valid text, so an error anywhere in a text must stop the report. An unknown name, by
    // contrast, only warns.
    for (const char* text : {"[Sum(Amount]", "[Amount", "ok [1 +]"}) {
        ReportTemplate t;
        t.bands = {textBand(BandKind::MasterData, 10, QString::fromUtf8(text))};
        EXPECT_THROW(prepare(t), ReportError) << text;
    }
    ReportTemplate t;
    ReportBand group = textBand(BandKind::GroupHeader, 5, QStringLiteral("x"));
    // A group expression is written without brackets, and it too has to parse before anything is
    // printed.
    group.groupExpression = QStringLiteral("Category +");
    t.bands = {group};
    EXPECT_THROW(prepare(t), ReportError);
}

TEST_F(EngineTest, StretchedTextGrowsItsBandAndPushesTheNextRowDown)
{
    ReportBand text = textBand(BandKind::MasterData, 6, QStringLiteral("[GoodsName]"), 20);
    text.objects.front().stretch = true;
    // The table starts as a copy of the text band, so it keeps the stretch flag and the 6 mm
    // starting height, and both kinds of object go through the same checks.
    ReportBand table = text;
    table.objects.front().kind = ObjectKind::Table;
    // Two columns of 10 and 20 mm. Only the name is long enough to wrap, so the serial number cell
    // has to grow with its neighbour.
    table.objects.front().columns = {{QStringLiteral("SerialNo"), {}, 10, {}, 0x0001, false}, {QStringLiteral("GoodsName"), {}, 20, {}, 0x0001, false}};
    lines.clearRows();
    lines.appendRow({1, "G1", QStringLiteral("很长很长很长很长很长很长很长很长很长很长很长很长的商品名称"), "", 1, 1.0, 1.0});
    lines.appendRow({2, "G2", QStringLiteral("短"), "", 1, 1.0, 1.0});
    for (const ReportBand& band : {text, table}) {
        ReportTemplate t;
        t.bands = {band};
        const PreparedReport r = prepare(t);
        const auto& items = r.pages[0].items;
        // Two lines are printed, so half of the items belong to each: one for the text band, two
        // for the table.
        const size_t perRow = items.size() / 2;
        ASSERT_EQ(items.size(), perRow * 2);
        // The last item of the first line is the one holding the long goods name in both layouts.
        const QRectF first = items[perRow - 1].rect;
        EXPECT_GT(first.height(), 12.0);
        EXPECT_TRUE(items[perRow - 1].wordWrap);
        for (size_t i = 0; i < perRow; ++i) {
            EXPECT_DOUBLE_EQ(items[i].rect.height(), first.height()) << "cells of a row are equally tall";
            // Compares with the grown bottom edge; a second row placed by the band's designed 6 mm
            // would overlap the first.
            EXPECT_NEAR(items[perRow + i].rect.top(), first.bottom(), 1e-6);
        }
    }
}

TEST(DefaultTemplate, TableOfVisibleColumnsWithSumsOnEveryPage)
{
    MemoryDataSource header;
    MemoryDataSource lines;
    lumora::test::fillSampleOrder(header, lines, 80);
    // The first flag tells whether the column is visible and the last whether it is summed.
    // Category is hidden, so its caption must not turn up on any page.
    const std::vector<GridColumnInfo> columns{{"GoodsCode", "商品编号", 80, true, {}, false},
                                              {"Category", "类别", 60, false, {}, false},
                                              {"GoodsName", "商品名称", 160, true, {}, false},
                                              {"Quantity", "数量", 60, true, "0.##", true},
                                              {"Amount", "金额", 90, true, "#,##0.00", true}};
    // These header fields print above the table as caption and value, for example
    // 单据编号：CG20240301-0001.
    const std::vector<GridColumnInfo> headerColumns{{"OrderNo", "单据编号", 100, true, {}, false}, {"SupplierName", "供应商", 100, true, {}, false}};
    const ReportTemplate t = defaultTemplate(columns, headerColumns);
    EXPECT_FALSE(t.page.landscape());
    ReportInput input;
    input.header = &header;
    input.lines = &lines;
    input.title = QStringLiteral("采购订单");
    input.variables[QStringLiteral("操作员")] = QStringLiteral("张三");
    const PreparedReport r = ReportEngine().prepare(t, input);
    // With a single page, the checks that captions and footers repeat would prove nothing.
    ASSERT_GT(r.pageCount(), 1);
    EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join('\n').toStdString();
    double total = 0;
    for (int i = 0; i < lines.rowCount(); ++i)
        total += lines.value(i, "Amount").toDouble();
    for (int p = 0; p < r.pageCount(); ++p) {
        const QStringList texts = r.pages[size_t(p)].texts();
        EXPECT_EQ(texts.count(QStringLiteral("商品编号")), 1) << "captions repeat on page " << p + 1;
        EXPECT_FALSE(texts.contains(QStringLiteral("类别")));
        EXPECT_TRUE(texts.contains(QStringLiteral("第%1页 共%2页").arg(p + 1).arg(r.pageCount())));
        EXPECT_TRUE(texts.contains(QStringLiteral("打印员：张三")));
    }
    const QStringList first = r.pages.front().texts();
    EXPECT_EQ(first.front(), QStringLiteral("采购订单"));
    EXPECT_TRUE(first.contains(QStringLiteral("单据编号：CG20240301-0001")));
    const QStringList last = r.pages.back().texts();
    EXPECT_TRUE(last.contains(QStringLiteral("合计")));
    // The totals are looked for on the last page: the amount in the format of its column, and the
    // quantity as 80 * 81 / 2 = 3240, since quantities run from 1 to 80.
    EXPECT_TRUE(last.contains(formatFloat(QStringLiteral("#,##0.00"), total)));
    EXPECT_TRUE(last.contains(QString::number(80 * 81 / 2)));
}

TEST(DefaultTemplate, WideGridsTurnLandscapeAndFitThePaper)
{
    std::vector<GridColumnInfo> columns;
    // Fourteen columns of 90 are too wide for upright paper. The bracketed number in each caption
    // would be evaluated if the caption reached the engine as ordinary template text, and 列[0]
    // would lose its brackets.
    for (int i = 0; i < 14; ++i)
        columns.push_back({QStringLiteral("F%1").arg(i), QStringLiteral("列[%1]").arg(i), 90, true, {}, false});
    const ReportTemplate t = defaultTemplate(columns);
    EXPECT_TRUE(t.page.landscape());
    const ReportBand* data = t.band(BandKind::MasterData);
    ASSERT_TRUE(data);
    double width = 0;
    for (const TableColumn& c : data->objects.front().columns)
        width += c.width;
    // The grid's widths are scaled, not cut, so together they fill the printable width exactly.
    EXPECT_NEAR(width, t.page.printableWidth(), 1e-6);
    EXPECT_FALSE(t.band(BandKind::Summary)) << "no summed column, no sum row";
    // Captions with brackets print as written.
    MemoryDataSource lines({"F0"});
    // Data for the first column is enough, as only a caption is looked for.
    lines.appendRow({1});
    ReportInput input;
    input.lines = &lines;
    EXPECT_TRUE(ReportEngine().prepare(t, input).pages[0].texts().contains(QStringLiteral("列[0]")));
}

// A column of numbers prints them to the right even when it is not summed and has no format; the
// heading lines print under the title of the first page only.
TEST(DefaultTemplate, NumbersToTheRightAndHeadingLinesOnTheFirstPage)
{
    MemoryDataSource header;
    MemoryDataSource lines;
    lumora::test::fillSampleOrder(header, lines, 80);
    GridColumnInfo serial{"SerialNo", "序号", 40, true, {}, false};
    // Marks the column as numeric, which is what has to turn it to the right here; it has neither
    // a format nor a sum.
    serial.numeric = true;
    const std::vector<GridColumnInfo> columns{serial, {"GoodsCode", "商品编号", 80, true, {}, false}};
    DefaultTemplateTexts texts;
    // Unlike captions, heading lines are template text: the label before the colon prints as it
    // stands and the bracketed name is replaced by the variable.
    texts.headingLines << QStringLiteral("查询条件: [查询条件]");
    const ReportTemplate t = defaultTemplate(columns, {}, texts);
    ReportInput input;
    input.lines = &lines;
    input.title = QStringLiteral("查询");
    input.variables[QStringLiteral("查询条件")] = QStringLiteral("【时间段:本月】");
    const PreparedReport r = ReportEngine().prepare(t, input);
    ASSERT_GT(r.pageCount(), 1);
    for (int p = 0; p < r.pageCount(); ++p)
        EXPECT_EQ(r.pages[size_t(p)].texts().contains(QStringLiteral("查询条件: 【时间段:本月】")), p == 0) << "page " << p + 1;
    const QStringList first = r.pages.front().texts();
    // Texts come in printing order, so a smaller index means the line was placed before the
    // table's captions.
    EXPECT_LT(first.indexOf(QStringLiteral("查询条件: 【时间段:本月】")), first.indexOf(QStringLiteral("序号"))) << "above the table";
    for (const PreparedItem& item : r.pages.front().items) {
        if (item.text == QStringLiteral("7")) {
            EXPECT_TRUE(item.alignment & 0x0002) << "a number to the right";
        }
        if (item.text == QStringLiteral("G007")) {
            EXPECT_TRUE(item.alignment & 0x0001) << "a code to the left";
        }
    }
}

using lumora::test::brokenInsideAWord;

// Every text of the pages fits its box, measured with the font it is printed in.
void expectNothingClipped(const PreparedReport& r)
{
    for (const PreparedPage& page : r.pages)
        for (const PreparedItem& item : page.items) {
            // Items that are not text, and empty cells, have nothing to measure.
            if (item.kind != PreparedItem::Kind::Text || item.text.isEmpty())
                continue;
            // A framed cell loses its padding on the left and on the right, so the text has less
            // room than the box is wide.
            const double room = item.rect.width() - (item.frame ? 2 * kFramePaddingMm : 0);
            EXPECT_LE(textWidth(toQFont(item.font), item.text), room + 1e-6) << item.text.toStdString();
            // The width check allows only for rounding, while the height may exceed the box by up
            // to 0.6.
            EXPECT_LE(textHeight(item.font, item.rect.width(), item.text, item.alignment), item.rect.height() + 0.6) << item.text.toStdString();
        }
}

// A column of one figure, code or caption too narrow for it, and the text it must print whole.
struct NarrowColumn {
    const char* caption;
    // The type matters: a number is treated as a figure that may not be broken, while a string may
    // be wrapped as a last resort.
    QVariant value;
    const char* format;
    double width;
    // Compared after line breaks have been removed, so a wrapped text still counts as whole.
    const char* printed;
};

// Narrow cells of a table: figures are set smaller, never cut (a cut figure reads as two numbers),
// down to 4 pt where nothing else helps; captions wrap; a code with no room even at the smallest
// size wraps; every cell prints its whole text and nothing runs past a cell.
TEST(TableCells, FiguresAndCaptionsAreNeverCut)
{
    const NarrowColumn cases[] = {
        {"Amount", 120.0, "0.00", 8, "120.00"},
        {"Total", 438.0, "#,##0.00", 7, "438.00"},
        {"Source No.", QStringLiteral("1111XD000004"), "", 12, "1111XD000004"},
        {"Date", QStringLiteral("2026-12-13"), "", 10, "2026-12-13"},
        {"Goods Code", QStringLiteral("A-1"), "", 9, "A-1"},
        {"Line No.", 1, "", 8, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printed);
        MemoryDataSource lines({QStringLiteral("F")});
        lines.appendRow({c.value});
        // The same line twice, so the value is expected twice and the sum differs from it, for
        // example 120.00 and 240.00.
        lines.appendRow({c.value});
        ReportObject table;
        table.kind = ObjectKind::Table;
        table.frame = true;
        table.font.pointSize = 9;
        table.geometry = QRectF(0, 0, c.width, 6);
        // The only column of its table, so there is no neighbour to take width from and a smaller
        // font or a line break is all that is left.
        table.columns = {{QStringLiteral("F"), QLatin1String(c.caption), c.width, QLatin1String(c.format), 0x0002, true}};
        ReportTemplate t;
        // One table object serves all three bands; the kind of band decides whether it prints
        // captions, a line or sums.
        for (BandKind kind : {BandKind::ColumnHeader, BandKind::MasterData, BandKind::Summary}) {
            ReportBand band;
            band.kind = kind;
            band.height = 6;
            band.objects = {table};
            t.bands.push_back(band);
        }
        ReportInput input;
        input.lines = &lines;
        const PreparedReport r = ReportEngine().prepare(t, input);
        expectNothingClipped(r);
        QStringList whole;
        for (const PreparedItem& item : r.pages[0].items) {
            // Wrapped items carry their line breaks in the text, so these are removed before
            // comparing.
            whole << QString(item.text).remove(QLatin1Char('\n'));
            // Lines and sums of a numeric column may go down to 4 pt and must stay on one line.
            // Captions and codes stop at 5 pt and may wrap.
            const bool figure = isNumeric(c.value) && whole.back() != QLatin1String(c.caption); // a line's or the sum
            EXPECT_GE(item.font.pointSize, figure ? 4.0 : 5.0);
            if (figure) {
                EXPECT_FALSE(item.text.contains(QLatin1Char('\n'))) << item.text.toStdString();
            }
        }
        EXPECT_EQ(whole.count(QLatin1String(c.caption)), 1) << whole.join('|').toStdString();
        // One for each line. The sum row shows a different number, so it does not add to the
        // count.
        EXPECT_EQ(whole.count(QLatin1String(c.printed)), 2) << whole.join('|').toStdString();
        // A caption with a blank is wrapped there, not between letters.
        for (const PreparedItem& item : r.pages[0].items) {
            const bool caption = QString(item.text).remove(QLatin1Char('\n')) == QLatin1String(c.caption);
            // The blank stays at the end of the first part, so a good break reads "Source \nNo.",
            // with the blank right before the line break.
            if (caption && item.text.contains(QLatin1Char('\n')) && item.text.contains(QLatin1Char(' '))) {
                EXPECT_TRUE(item.text.contains(QStringLiteral(" \n"))) << item.text.toStdString();
            }
        }
    }
}

// A table of header, line and sum rows over the columns, with the rows given.
PreparedReport printTable(const std::vector<TableColumn>& columns, const QStringList& fields, const std::vector<QVariantList>& rows)
{
    // This source is gone when the function returns, so the report handed back has to hold
    // finished texts and not refer to the data.
    MemoryDataSource lines(fields);
    for (const QVariantList& row : rows)
        lines.appendRow(row);
    ReportObject table;
    table.kind = ObjectKind::Table;
    table.frame = true;
    table.font.pointSize = 9;
    table.columns = columns;
    // The table is made as wide as its columns together, so any change of a column's width in a
    // result comes from the fitting and not from scaling to another table width.
    double width = 0;
    for (const TableColumn& c : columns)
        width += c.width;
    table.geometry = QRectF(0, 0, width, 6);
    ReportTemplate t;
    for (BandKind kind : {BandKind::ColumnHeader, BandKind::MasterData, BandKind::Summary}) {
        ReportBand band;
        band.kind = kind;
        band.height = 6;
        band.objects = {table};
        t.bands.push_back(band);
    }
    ReportInput input;
    input.lines = &lines;
    return ReportEngine().prepare(t, input);
}

// A document number or a caption word in a column too narrow for it is never broken over two
// lines: the column takes the width from a column with room to spare, or the word is set smaller.
// A caption of several words breaks between them.
TEST(TableCells, CodesAndCaptionWordsStayWhole)
{
    // Long enough to fill much of the wide column, which nevertheless has to give up some of its
    // width.
    const QString name = QStringLiteral("Goods with a rather long name");
    const NarrowColumn cases[] = {
        {"Order No.", QStringLiteral("1111XJ000001"), "", 12, "1111XJ000001"},
        {"Quantity", 12.5, "0.##", 9, "12.5"},
        {"Amount", 12345.5, "#,##0.00", 10, "12,345.50"},
        {"Unit Price", 3.25, "", 10, "3.25"},
        {"单据编号", QStringLiteral("1111XJ000002"), "", 10, "1111XJ000002"},
        {"Date", QStringLiteral("2026/12/13"), "", 10, "2026/12/13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printed);
        // Only floating-point values get a sum; the order numbers and dates are strings. The
        // second column, at 70 mm, is the one with room to spare.
        const std::vector<TableColumn> columns{{QStringLiteral("F"), QString::fromUtf8(c.caption), c.width, QLatin1String(c.format), 0x0002, c.value.typeId() == QMetaType::Double},
                                               {QStringLiteral("Name"), QStringLiteral("Goods"), 70, {}, 0x0001, false}};
        const PreparedReport r = printTable(columns, {QStringLiteral("F"), QStringLiteral("Name")}, {{c.value, name}, {c.value, name}});
        expectNothingClipped(r);
        QStringList whole;
        for (const PreparedItem& item : r.pages[0].items) {
            // The table is set in 9 pt, so texts may shrink a little, but a fit that needs less
            // than 7 pt means the neighbour's room was not used.
            EXPECT_GE(item.font.pointSize, 7.0) << item.text.toStdString();
            EXPECT_FALSE(brokenInsideAWord(item.text)) << item.text.toStdString();
            whole << QString(item.text).remove(QLatin1Char('\n'));
        }
        EXPECT_EQ(whole.count(QString::fromUtf8(c.caption)), 1) << whole.join('|').toStdString();
        EXPECT_GE(whole.count(QLatin1String(c.printed)), 2) << whole.join('|').toStdString();
        // The caption, line and sum rows keep their columns one above the other.
        const QRectF first = r.pages[0].items.front().rect;
        // Each item must begin at the left edge of the first column or at its right edge, where
        // the second column starts. If the caption, line and sum rows were fitted separately,
        // their widths would differ and some items would start elsewhere.
        for (const PreparedItem& item : r.pages[0].items)
            EXPECT_TRUE(std::abs(item.rect.left() - first.left()) < 1e-6 || std::abs(item.rect.left() - first.right()) < 1e-6)
                << item.text.toStdString();
    }
}

// A caption of words joined by a slash breaks after the slash, never inside a word, in a column as
// narrow as a real query's (7 pt, 13.1 mm): "Department/" and "Workshop", the column taking from its
// neighbour with room what its longer word needs.
TEST(TableCells, ASlashBreaksACaptionBetweenItsWords)
{
    // The columns add up to 29.1 mm, the width given to the table below.
    std::vector<TableColumn> columns{{QStringLiteral("Dept"), QStringLiteral("Department/Workshop"), 13.1, {}, 0x0001, false},
                                     {QStringLiteral("Name"), QStringLiteral("Goods"), 16, {}, 0x0001, false}};
    MemoryDataSource lines({QStringLiteral("Dept"), QStringLiteral("Name")});
    lines.appendRow({QStringLiteral("W1"), QStringLiteral("Bolt")});
    ReportObject table;
    table.kind = ObjectKind::Table;
    table.frame = true;
    // Built here and not with printTable, which sets its text in 9 pt and not in bold.
    table.font.pointSize = 7;
    table.font.bold = true;
    table.columns = columns;
    table.geometry = QRectF(0, 0, 29.1, 6);
    ReportTemplate t;
    for (BandKind kind : {BandKind::ColumnHeader, BandKind::MasterData}) {
        ReportBand band;
        band.kind = kind;
        band.height = 6;
        band.objects = {table};
        t.bands.push_back(band);
    }
    ReportInput input;
    input.lines = &lines;
    const PreparedReport r = ReportEngine().prepare(t, input);
    expectNothingClipped(r);
    const PreparedItem& caption = r.pages[0].items.front();
    // The engine puts the line break into the text itself, and the slash stays at the end of the
    // first line.
    EXPECT_EQ(caption.text, QStringLiteral("Department/\nWorkshop"));
    // The size must stay at 7 pt: the missing width has to come from the neighbour, not from a
    // smaller caption.
    EXPECT_GE(caption.font.pointSize, 7.0);
    // Whatever the first column gained the second must have lost; growing without taking would
    // push the table past its edge.
    EXPECT_NEAR(caption.rect.width() + r.pages[0].items.at(1).rect.width(), 29.1, 1e-6) << "the table keeps its width";
}

// A table too narrow for a caption word even after its columns with room gave theirs sets its
// captions smaller, down to 6 pt, rather than break the word; the figures keep 7 pt and stay whole.
TEST(TableCells, CaptionsWithoutRoomAreSetSmallerNotBroken)
{
    // Both columns are 13 mm wide, and the figure in the second needs most of its own, so there is
    // little to give to the long caption word.
    const std::vector<TableColumn> columns{{QStringLiteral("Store"), QStringLiteral("Warehouse"), 13, {}, 0x0001, false},
                                           {QStringLiteral("Amount"), QStringLiteral("Sum"), 13, QStringLiteral("#,##0.00"), 0x0002, false}};
    const PreparedReport r = printTable(columns, {QStringLiteral("Store"), QStringLiteral("Amount")}, {{QStringLiteral("W1"), 1234.5}});
    expectNothingClipped(r);
    QStringList texts;
    for (const PreparedItem& item : r.pages[0].items) {
        texts << item.text;
        EXPECT_FALSE(brokenInsideAWord(item.text)) << item.text.toStdString();
        // Each kind of text has its own lower limit here: 7 pt for the figure, 6 pt for everything
        // else.
        EXPECT_GE(item.font.pointSize, item.text == QLatin1String("1,234.50") ? 7.0 : 6.0) << item.text.toStdString();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Warehouse"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("1,234.50"))) << texts.join('|').toStdString();
}

// A column too narrow for its figure, code or caption word at the table's size takes the width
// from a column with room to spare before any text is set smaller.
TEST(TableCells, ColumnsWithRoomGiveItBeforeTextIsSetSmaller)
{
    // Each value or caption is too wide for its column at 9 pt, and the last case is one where
    // only the caption word is.
    const NarrowColumn cases[] = {
        {"Amount", 5678.9, "#,##0.00", 10, "5,678.90"},
        {"Tax", 160493.83, "#,##0.00", 12, "160,493.83"},
        {"Order No.", QStringLiteral("1111XS000001"), "", 14, "1111XS000001"},
        {"Warehouse", QStringLiteral("W1"), "", 10, "W1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printed);
        // The neighbour has 60 mm for two short words, so it can cover what the first column
        // lacks.
        const std::vector<TableColumn> columns{{QStringLiteral("F"), QLatin1String(c.caption), c.width, QLatin1String(c.format), 0x0002, false},
                                               {QStringLiteral("Name"), QStringLiteral("Goods"), 60, {}, 0x0001, false}};
        const PreparedReport r = printTable(columns, {QStringLiteral("F"), QStringLiteral("Name")}, {{c.value, QStringLiteral("Bolt")}});
        expectNothingClipped(r);
        QStringList texts;
        for (const PreparedItem& item : r.pages[0].items) {
            texts << item.text;
            // Still exactly the table's own size, which proves that width was moved and no font
            // was touched.
            EXPECT_EQ(item.font.pointSize, 9.0) << item.text.toStdString();
        }
        EXPECT_TRUE(texts.contains(QLatin1String(c.caption))) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.contains(QLatin1String(c.printed))) << texts.join('|').toStdString();
        // The first two items are the two captions, and their widths add up to the same total as
        // before, for example 10 + 60 = 70 mm.
        EXPECT_NEAR(r.pages[0].items.at(0).rect.width() + r.pages[0].items.at(1).rect.width(), c.width + 60, 1e-6) << "the table keeps its width";
    }
}

// A table too narrow for its words even at 7 pt (a wide query on its paper, amounts of millions)
// sets its texts smaller rather than break a figure, a caption word or a name's word; the figures
// of one row print at one size; the table keeps its width.
TEST(TableCells, ATableTooNarrowForItsWordsSetsThemSmallerNotBroken)
{
    // Six columns with a total of 80 mm and texts too long for nearly all of them, so moving width
    // between columns cannot solve it alone.
    const std::vector<TableColumn> columns{{QStringLiteral("Store"), QStringLiteral("Warehouse Name"), 13, {}, 0x0001, false},
                                           {QStringLiteral("Kind"), QStringLiteral("Document Type"), 12, {}, 0x0001, false},
                                           {QStringLiteral("Quantity"), QStringLiteral("Quantity"), 10, QStringLiteral("0.##"), 0x0002, true},
                                           {QStringLiteral("Amount"), QStringLiteral("Amount"), 16, QStringLiteral("#,##0.00"), 0x0002, true},
                                           {QStringLiteral("Tax"), QStringLiteral("Tax"), 14, QStringLiteral("#,##0.00"), 0x0002, true},
                                           {QStringLiteral("Operator"), QStringLiteral("Prepared By"), 15, {}, 0x0001, false}};
    const QStringList fields{QStringLiteral("Store"), QStringLiteral("Kind"), QStringLiteral("Quantity"), QStringLiteral("Amount"), QStringLiteral("Tax"),
                             QStringLiteral("Operator")};
    // Printed twice below, so the sums are twice these values: 20, 2,469,135.78 and 320,987.66.
    const QVariantList row{QStringLiteral("Main Warehouse"), QStringLiteral("Sales Delivery"), 10, 1234567.89, 160493.83,
                           QStringLiteral("System Administrator")};
    const PreparedReport r = printTable(columns, fields, {row, row});
    expectNothingClipped(r);
    const std::vector<PreparedItem>& items = r.pages[0].items;
    // One caption row, two lines and the sum row with six cells each make 24. Cells without a sum
    // are items too, which the index arithmetic further down depends on.
    ASSERT_EQ(items.size(), 4 * columns.size());
    QStringList texts;
    for (const PreparedItem& item : items) {
        texts << QString(item.text).remove(QLatin1Char('\n'));
        EXPECT_FALSE(brokenInsideAWord(item.text)) << item.text.toStdString();
        EXPECT_GE(item.font.pointSize, 5.0) << item.text.toStdString();
    }
    for (const char* whole : {"Warehouse Name", "Document Type", "Quantity", "Prepared By", "Main Warehouse", "1,234,567.89", "160,493.83",
                              "System Administrator", "2,469,135.78", "320,987.66", "20"})
        EXPECT_TRUE(texts.contains(QLatin1String(whole))) << whole << " in " << texts.join('|').toStdString();
    double width = 0;
    // The first six items are the caption row, so they give the width of each column.
    for (size_t i = 0; i < columns.size(); ++i)
        width += items[i].rect.width();
    EXPECT_NEAR(width, 80, 1e-6) << "the table keeps its width";
    // Quantity, amount and tax of each line and of the sum row.
    for (size_t line = 1; line < 4; ++line) {
        const size_t first = line * columns.size();
        EXPECT_EQ(items[first + 2].font.pointSize, items[first + 3].font.pointSize) << texts.join('|').toStdString();
        EXPECT_EQ(items[first + 3].font.pointSize, items[first + 4].font.pointSize) << texts.join('|').toStdString();
    }
}

// Captions of two levels print as two header rows: the upper level once over the columns that
// share it, a caption of one level over both rows; the lines start under them.
TEST(TableCells, TwoLevelCaptionsPrintAsTwoHeaderRows)
{
    // The bar separates the upper level from the lower one. Neighbouring columns with the same
    // upper part share one cell, while 商品 has a single level.
    const std::vector<TableColumn> columns{{QStringLiteral("Name"), QStringLiteral("商品"), 40, {}, 0x0001, false},
                                           {QStringLiteral("Q0"), QStringLiteral("期初|数量"), 20, {}, 0x0002, true},
                                           {QStringLiteral("A0"), QStringLiteral("期初|金额"), 30, QStringLiteral("0.00"), 0x0002, true},
                                           {QStringLiteral("Q1"), QStringLiteral("期末|数量"), 20, {}, 0x0002, true}};
    const PreparedReport r = printTable(columns, {QStringLiteral("Name"), QStringLiteral("Q0"), QStringLiteral("A0"), QStringLiteral("Q1")},
                                        {{QStringLiteral("G1"), 2, 10.0, 3}});
    const PreparedPage& page = r.pages[0];
    // Finds the nth item with a given text, counting from 0. The counter goes down only when the
    // text matches, because && stops at the first false part. A missing text records a failure and
    // returns the first item, so that the caller still has a valid reference.
    const auto item = [&](const QString& text, int nth = 0) -> const PreparedItem& {
        for (const PreparedItem& i : page.items)
            if (i.text == text && nth-- == 0)
                return i;
        ADD_FAILURE() << "no " << text.toStdString();
        return page.items.front();
    };
    for (const QString& text : page.texts())
        EXPECT_FALSE(text.contains(QLatin1Char('|'))) << text.toStdString();
    EXPECT_EQ(page.texts().count(QStringLiteral("期初")), 1);
    const PreparedItem& opening = item(QStringLiteral("期初"));
    const PreparedItem& closing = item(QStringLiteral("期末"));
    // The shared cell spans its two columns, 20 + 30 = 50 mm, and the other covers only its single
    // column of 20 mm.
    EXPECT_DOUBLE_EQ(opening.rect.width(), 50);
    EXPECT_DOUBLE_EQ(closing.rect.width(), 20);
    const PreparedItem& goods = item(QStringLiteral("商品"));
    const PreparedItem& quantity = item(QStringLiteral("数量"));
    const PreparedItem& amount = item(QStringLiteral("金额"));
    EXPECT_DOUBLE_EQ(quantity.rect.top(), opening.rect.bottom());
    // The lower captions keep their own columns, so the amount begins 20 mm to the right, after
    // the quantity.
    EXPECT_DOUBLE_EQ(amount.rect.left(), opening.rect.left() + 20);
    // 数量 occurs under both upper captions; number 1 is the second of them, under 期末.
    EXPECT_DOUBLE_EQ(item(QStringLiteral("数量"), 1).rect.left(), closing.rect.left());
    EXPECT_DOUBLE_EQ(goods.rect.top(), opening.rect.top());
    // A single-level caption is as tall as both header rows, so its bottom meets that of the lower
    // captions.
    EXPECT_DOUBLE_EQ(goods.rect.bottom(), quantity.rect.bottom());
    EXPECT_GE(item(QStringLiteral("G1")).rect.top(), goods.rect.bottom() - 1e-6) << "the lines start under both rows";
    EXPECT_DOUBLE_EQ(item(QStringLiteral("10.00")).rect.left(), amount.rect.left());
}

// Columns holding nothing on any line are left out of a table that asks for it; the others share
// the table's width, on the caption, line and sum rows alike.
TEST(TableCells, EmptyColumnsLeftOutAndTheirWidthShared)
{
    MemoryDataSource lines({QStringLiteral("Code"), QStringLiteral("Spare"), QStringLiteral("Amount")});
    lines.appendRow({QStringLiteral("G1"), QString(), 5.0});
    // A missing value counts as empty just as the empty string on the line above does. The amount
    // of 0 is a value, and its column stays in any case because of the 5 on the first line.
    lines.appendRow({QStringLiteral("G2"), QVariant(), 0.0});
    ReportObject table;
    table.kind = ObjectKind::Table;
    table.hideEmptyColumns = true;
    table.geometry = QRectF(0, 0, 90, 6);
    // Three columns of 30 mm; without Spare, the other two share 90 mm and get 45 each.
    table.columns = {{QStringLiteral("Code"), QStringLiteral("Code"), 30, {}, 0x0001, false},
                     {QStringLiteral("Spare"), QStringLiteral("Spare"), 30, {}, 0x0001, false},
                     {QStringLiteral("Amount"), QStringLiteral("Amount"), 30, QStringLiteral("0.00"), 0x0002, true}};
    ReportTemplate t;
    for (BandKind kind : {BandKind::ColumnHeader, BandKind::MasterData, BandKind::Summary}) {
        ReportBand band;
        band.kind = kind;
        band.objects = {table};
        t.bands.push_back(band);
    }
    ReportInput input;
    input.lines = &lines;
    const PreparedReport r = ReportEngine().prepare(t, input);
    const std::vector<PreparedItem>& items = r.pages[0].items;
    // Caption row, two lines and sum row with two cells each.
    ASSERT_EQ(items.size(), 8u) << "two columns on four rows";
    for (const PreparedItem& item : items)
        EXPECT_DOUBLE_EQ(item.rect.width(), 45);
    // Seven texts from eight items: the sum row has nothing to print under Code, and texts()
    // leaves that empty cell out.
    EXPECT_EQ(r.pages[0].texts(), (QStringList{"Code", "Amount", "G1", "5.00", "G2", "0.00", "5.00"}));
    ReportTemplate kept = t;
    for (ReportBand& band : kept.bands)
        band.objects.front().hideEmptyColumns = false;
    // With the flag off, all three columns are back on the four rows, 3 * 4 = 12 items, which
    // shows that leaving out empty columns happens only on request.
    EXPECT_EQ(ReportEngine().prepare(kept, input).pages[0].items.size(), 12u);
}

// A field whose display format masks it (a cost the operator may not see) prints its mask in a
// table whatever format the column asks for, in the column's sum, and in any text that reads it,
// an amount in words included.
TEST(MaskedFields, StayMaskedOnPaper)
{
    MemoryDataSource header({QStringLiteral("OrderNo"), QStringLiteral("Amount")});
    // The mask belongs to the data source, not to the template, so a template cannot lift it by
    // asking for another format.
    header.setDisplayFormat(QStringLiteral("Amount"), QStringLiteral("******"));
    header.appendRow({QStringLiteral("PD0001"), 246.5});
    MemoryDataSource lines({QStringLiteral("GoodsName"), QStringLiteral("CKPrice"), QStringLiteral("CKAmount")});
    lines.setDisplayFormat(QStringLiteral("CKPrice"), QStringLiteral("******"));
    lines.setDisplayFormat(QStringLiteral("CKAmount"), QStringLiteral("******"));
    lines.appendRow({QStringLiteral("Goods 1"), 12.25, 123.25});
    lines.appendRow({QStringLiteral("Goods 2"), 12.25, 123.25});
    ReportObject table;
    table.kind = ObjectKind::Table;
    table.geometry = QRectF(0, 0, 90, 6);
    // Both cost columns ask for two decimals on purpose; the mask has to win over a column's own
    // format, and over the sum of the last one.
    table.columns = {{QStringLiteral("GoodsName"), QStringLiteral("Goods"), 30, {}, 0x0001, false},
                     {QStringLiteral("CKPrice"), QStringLiteral("Cost"), 30, QStringLiteral("0.00"), 0x0002, false},
                     {QStringLiteral("CKAmount"), QStringLiteral("Cost amount"), 30, QStringLiteral("0.00"), 0x0002, true}};
    ReportTemplate t;
    ReportBand data;
    data.kind = BandKind::MasterData;
    data.objects = {table};
    // The function calls stand in for an amount in words. Without the mask they would print
    // 246.50, and the result must not contain any part of that figure.
    ReportBand summary = textBand(BandKind::Summary, 6, QStringLiteral("No. [OrderNo] in words: [Copy(FormatFloat('0.00', Header.Amount), 1, 9)]"));
    // A format on the object is a further way to ask for the figure, and it must have no effect on
    // a masked one.
    summary.objects.front().format = QStringLiteral("0.00");
    summary.objects.push_back(summary.objects.front());
    summary.objects.back().text = QStringLiteral("Lines: [Sum(CKAmount)]");
    summary.objects.back().geometry.moveTop(6);
    // Becomes the label in the first cell of the sum row. The data band took its copy of the table
    // earlier and is not affected.
    table.text = QStringLiteral("Sum");
    summary.objects.push_back(table);
    summary.objects.back().geometry.moveTop(12);
    t.bands = {data, summary};
    ReportInput input;
    input.header = &header;
    input.lines = &lines;
    const QStringList texts = ReportEngine().prepare(t, input).pages[0].texts();
    // Masking is decided for each expression, so the order number still prints in the same text as
    // the masked amount. The price column has no sum, and its empty cell is not listed.
    EXPECT_EQ(texts, (QStringList{"Goods 1", "******", "******", "Goods 2", "******", "******", "No. PD0001 in words: ******",
                                  "Lines: ******", "Sum", "******"}));
}

// Whatever a template computes from a masked field stays masked: a variable that is the field, an
// aggregate, an amount in words, arithmetic, a choice, a condition of printing (the object printed
// for no row) and the sort order. Without the masks the same template prints the figures.
TEST(MaskedFields, NothingComputedFromThemTellsTheirValue)
{
    // The names in this test contain no digits, so a digit in the masked output could only come
    // from a figure.
    MemoryDataSource header({QStringLiteral("OrderNo"), QStringLiteral("Amount")});
    header.appendRow({QStringLiteral("PD-A"), 246.5});
    MemoryDataSource lines({QStringLiteral("GoodsName"), QStringLiteral("CKPrice"), QStringLiteral("CKAmount")});
    lines.appendRow({QStringLiteral("Goods B"), 12.5, 25});
    lines.appendRow({QStringLiteral("Goods A"), 30.1, 90.3});
    ReportTemplate t;
    // Stands for the field of the current line, so a mask has to be followed through the
    // variable's name. T does the same for an aggregate, and the sort order reads the masked field
    // directly.
    t.setVariable(QStringLiteral("V"), QStringLiteral("CKAmount"));
    t.setVariable(QStringLiteral("T"), QStringLiteral("Sum(CKPrice)"));
    t.setVariable(QStringLiteral("StortStr"), QStringLiteral("'CKAmount DESC'"));
    ReportBand data = textBand(BandKind::MasterData, 6, QStringLiteral("[GoodsName]: [V]"), 60);
    data.objects.push_back(data.objects.front());
    data.objects.back().geometry.moveLeft(60);
    // Even a choice between two words would tell whether the amount is above fifty, so its result
    // has to be masked as well.
    data.objects.back().text = QStringLiteral("[IIF(CKAmount > 50, 'high', 'low')]");
    data.objects.push_back(data.objects.front());
    data.objects.back().geometry.moveLeft(120);
    data.objects.back().text = QStringLiteral("[GoodsName] over fifty");
    // Here the hint would be whether the object prints at all. The condition also reaches the
    // field through V and not by its own name.
    data.objects.back().printWhen = QStringLiteral("V > 50");
    ReportBand summary = textBand(BandKind::Summary, 30, QStringLiteral("Total [T]"), 60);
    const QStringList closing{QStringLiteral("Words [Words(Sum(CKAmount))]"), QStringLiteral("Twice [Sum(Lines.CKAmount) * 2]"),
                              QStringLiteral("Max [Max(CKPrice)]"), QStringLiteral("Header [Round(Header.Amount)]")};
    for (const QString& text : closing) {
        summary.objects.push_back(summary.objects.front());
        summary.objects.back().text = text;
        // The objects are set 6 mm apart: the first one added makes the list two long and goes to
        // 6, the last to 24, all within the band of 30 mm.
        summary.objects.back().geometry.moveTop(6.0 * double(summary.objects.size() - 1));
    }
    t.bands = {data, summary};
    ReportFunctionRegistry functions = ReportFunctionRegistry::standard();
    // Takes exactly one argument. The fixed words in front show whether the function's own result
    // was printed: a masked amount must give the mask alone, without them.
    functions.add(QStringLiteral("Words"), 1, 1, [](const QVariantList& a) { return QVariant(QStringLiteral("words of ") + formatValue(a[0])); });
    ReportInput input;
    input.header = &header;
    input.lines = &lines;

    const QStringList shown = ReportEngine(functions).prepare(t, input).pages[0].texts();
    // Sorted by falling amount, 90.3 comes before 25. The rest follows from the rows: 12.5 + 30.1
    // = 42.6, 25 + 90.3 = 115.3, twice that is 230.6, and 246.5 rounds to 247.
    EXPECT_EQ(shown, (QStringList{"Goods A: 90.3", "high", "Goods A over fifty", "Goods B: 25", "low", "Total 42.6", "Words words of 115.3",
                                  "Twice 230.6", "Max 30.1", "Header 247"}));

    // Only the sources change here. The template, the functions and the rows stay as they were, so
    // each difference from the first print is due to the masks.
    header.setDisplayFormat(QStringLiteral("Amount"), QStringLiteral("******"));
    lines.setDisplayFormat(QStringLiteral("CKPrice"), QStringLiteral("******"));
    lines.setDisplayFormat(QStringLiteral("CKAmount"), QStringLiteral("******"));
    const QStringList masked = ReportEngine(functions).prepare(t, input).pages[0].texts();
    // The lines are back in the order they were added, because sorting by a masked amount would
    // show which one is larger. The text about fifty is missing from both lines, although the
    // condition is true for Goods A.
    EXPECT_EQ(masked, (QStringList{"Goods B: ******", "******", "Goods A: ******", "******", "Total ******", "Words ******", "Twice ******",
                                   "Max ******", "Header ******"}));
    EXPECT_FALSE(masked.join(QLatin1Char('|')).contains(QRegularExpression(QStringLiteral("\\d")))) << "no figure of a masked field";
}

// A stretched text that wraps pushes the objects under it down, so a long header value does not
// run over the next row of the band.
TEST(StretchedText, PushesTheObjectsUnderItDown)
{
    MemoryDataSource header({QStringLiteral("Memo"), QStringLiteral("OrderNo")});
    header.appendRow({QStringLiteral("a memo long enough to need three lines or more in its narrow box"), QStringLiteral("PD0001")});
    // The box is 40 mm wide, which makes the memo wrap; its height is cut to 6 mm so that another
    // object fits below it in the band.
    ReportBand title = textBand(BandKind::ReportTitle, 12, QStringLiteral("Memo: [Memo]"), 40);
    title.objects.front().geometry.setHeight(6);
    title.objects.front().stretch = true;
    title.objects.push_back(title.objects.front());
    title.objects.back().text = QStringLiteral("Beside");
    // Starts at 50 mm, to the right of the memo's 40 mm, so the growing text is not above it and
    // must not move it.
    title.objects.back().geometry.moveLeft(50);
    title.objects.push_back(title.objects.front());
    title.objects.back().text = QStringLiteral("No.: [OrderNo]");
    // Directly below the memo as designed, from 6 mm on. It is the object that would be printed
    // over if the memo grew without moving it.
    title.objects.back().geometry.moveTop(6);
    ReportTemplate t;
    // A band after the title shows whether the extra height also reaches what follows.
    t.bands = {title, textBand(BandKind::Summary, 6, QStringLiteral("End"))};
    ReportInput input;
    input.header = &header;
    const PreparedReport r = ReportEngine().prepare(t, input);
    const std::vector<PreparedItem>& items = r.pages[0].items;
    ASSERT_EQ(items.size(), 4u);
    // More than twice the designed 6 mm, so the object below would be covered completely if it
    // stayed in place.
    EXPECT_GT(items[0].rect.height(), 12);
    EXPECT_DOUBLE_EQ(items[1].rect.top(), items[0].rect.top()) << "beside it stays";
    // The object below keeps its designed distance of zero from the memo, measured from the memo's
    // new bottom edge.
    EXPECT_NEAR(items[2].rect.top(), items[0].rect.bottom(), 1e-6);
    EXPECT_GE(items[3].rect.top(), items[2].rect.bottom() - 1e-6) << "the band grew";
    expectNothingClipped(r);
}

} // namespace
