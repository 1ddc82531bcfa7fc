/*
 * Sends prepared reports through each output path and judges the result from outside. ReportEngine
 * lays a template and its input out as pages, which then go to a PDF file, a QPrinter or an image,
 * and command-line tools read page counts, text, paper sizes and barcodes back. When pdfinfo or
 * zbarimg gives nothing, a test skips its remaining checks instead of failing. OutputTest prepares
 * a sample order of 90 lines for its tests, while the barcode tests build their own labels.
 */
#include <gtest/gtest.h>

#include <QPrinter>
#include <QTemporaryDir>

#include "platform/report/Barcode.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPainter.h"
#include "tests/platform/report/ReportTestSupport.h"

using namespace lumora::report;
using lumora::test::runTool;
using lumora::test::textBand;

namespace {

// Returns -1 when the tool gave nothing and 0 when its output has no page count, so callers can
// skip on the first and still fail on the second.
int pdfPages(const QString& path)
{
    const auto info = runTool(QStringLiteral("pdfinfo"), {path});
    if (!info)
        return -1;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(*info);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The bands differ in how often they print, which the PDF test counts: title and summary once,
// page header on every page, the master band once for each line. The footer needs the total page
// count, known only after the whole layout is done.
ReportTemplate orderTemplate()
{
    ReportTemplate t;
    t.bands = {textBand(BandKind::ReportTitle, 12, QStringLiteral("采购订单 [OrderNo]")),
               textBand(BandKind::PageHeader, 8, QStringLiteral("供应商：[SupplierName]")),
               textBand(BandKind::MasterData, 7, QStringLiteral("[GoodsCode] [GoodsName] [Amount]")),
               textBand(BandKind::Summary, 8, QStringLiteral("合计金额：[Sum(Amount)]")),
               textBand(BandKind::PageFooter, 8, QStringLiteral("第[Page]张 共[TotalPages]张"))};
    return t;
}

class OutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test writes to a folder
        // that was never created.
        ASSERT_TRUE(dir.isValid());
        lumora::test::fillSampleOrder(header, lines, 90);
        // ReportInput keeps plain pointers, so header and lines must outlive every prepare call;
        // as fixture members they do.
        input.header = &header;
        input.lines = &lines;
        input.title = QStringLiteral("采购订单");
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // Removes the folder with all written files when the fixture is destroyed, which happens after
    // each test.
    QTemporaryDir dir;
    MemoryDataSource header;
    MemoryDataSource lines;
    ReportInput input;
};

TEST_F(OutputTest, PdfHoldsEveryPageAndTheChineseTextAsText)
{
    const PreparedReport r = ReportEngine().prepare(orderTemplate(), input);
    // With a single page, a header printed once per report would look the same as one printed once
    // per page.
    ASSERT_GT(r.pageCount(), 2);
    QString error;
    ASSERT_TRUE(writePdf(r, path("order.pdf"), &error)) << error.toStdString();
    const int pages = pdfPages(path("order.pdf"));
    // The skip comes after writePdf has been checked, so a machine without the tool still tests
    // the writing.
    if (pages < 0)
        GTEST_SKIP() << "pdfinfo is not installed";
    EXPECT_EQ(pages, r.pageCount());
    auto text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path("order.pdf"), QStringLiteral("-")});
    ASSERT_TRUE(text);
    // CJK faces share one glyph between some characters and their radicals (金 and ⾦), and the
    // PDF's text map names the radical; NFKC reads the Kangxi radicals back. (页 maps to a
    // supplement radical that NFKC keeps, so these texts avoid it.)
    text = text->normalized(QString::NormalizationForm_KC);
    // The needle needs the same normalization as the text, since NFKC also turns the full-width
    // colon into an ASCII one and the raw needle would then match nothing.
    const auto count = [&](const QString& needle) { return text->count(needle.normalized(QString::NormalizationForm_KC)); };
    EXPECT_EQ(count(QStringLiteral("采购订单 CG20240301-0001")), 1) << text->left(600).toStdString();
    EXPECT_EQ(count(QStringLiteral("供应商：华南五金有限公司")), r.pageCount());
    // The last order line must appear exactly once, neither lost nor repeated at a page break.
    EXPECT_EQ(count(QStringLiteral("G090 商品90号")), 1);
    // One arg call fills both places with the page count, so only the last page's footer matches,
    // such as 第3张 共3张 in a report of three pages.
    EXPECT_EQ(count(QStringLiteral("第%1张 共%1张").arg(r.pageCount())), 1) << text->right(300).toStdString();
    // The summary adds up the lines, so it must agree with the amount held in the header.
    EXPECT_EQ(count(QStringLiteral("合计金额：%1").arg(formatValue(header.value(0, "Amount")))), 1);
    // The text is drawn with a CJK font embedded in the file.
    const auto fonts = runTool(QStringLiteral("pdffonts"), {path("order.pdf")});
    if (fonts) {
        EXPECT_TRUE(fonts->contains(QStringLiteral("CJK"))) << fonts->toStdString();
    }
}

TEST_F(OutputTest, LandscapeAndLabelPapersKeepTheirSizeInThePdf)
{
    for (const QSizeF size : {QSizeF(297, 210), QSizeF(40, 30)}) {
        ReportTemplate t;
        t.page.size = size;
        t.page.margins = QMarginsF(1, 1, 1, 1);
        // The text is 2 mm narrower than the paper to fit between the two margins of 1 mm.
        t.bands = {textBand(BandKind::MasterData, 20, QStringLiteral("[GoodsCode]"), size.width() - 2)};
        // Naming the file by its width keeps the second paper from overwriting the first.
        const QString file = path(QStringLiteral("paper-%1.pdf").arg(size.width()));
        ASSERT_TRUE(writePdf(ReportEngine().prepare(t, input), file));
        const auto info = runTool(QStringLiteral("pdfinfo"), {file});
        if (!info)
            GTEST_SKIP() << "pdfinfo is not installed";
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(*info);
        ASSERT_TRUE(m.hasMatch()) << info->toStdString();
        // Millimetres become points at 72 to the inch: 297 mm gives about 841.9 and 40 mm about
        // 113.4. The tolerance allows for rounding to whole points.
        EXPECT_NEAR(m.captured(1).toDouble(), size.width() / 25.4 * 72, 1.5);
        EXPECT_NEAR(m.captured(2).toDouble(), size.height() / 25.4 * 72, 1.5);
    }
}

TEST_F(OutputTest, PrinterPathWritesTheSamePages)
{
    const PreparedReport r = ReportEngine().prepare(orderTemplate(), input);
    QPrinter printer(QPrinter::HighResolution);
    // PDF output makes the printer path testable with no printer attached.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path("printed.pdf"));
    ASSERT_TRUE(printReport(r, printer));
    // The file is read while printer still exists, so printReport must have finished painting by
    // the time it returns.
    const int pages = pdfPages(path("printed.pdf"));
    if (pages < 0)
        GTEST_SKIP() << "pdfinfo is not installed";
    EXPECT_EQ(pages, r.pageCount());
}

TEST_F(OutputTest, WritingToAnUnwritablePlaceFails)
{
    QString error;
    // The parent folders do not exist, and writePdf has to report that through error instead of
    // creating them.
    EXPECT_FALSE(writePdf(ReportEngine().prepare(orderTemplate(), input), path("no/such/folder/x.pdf"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(OutputTest, PageImagesShowInkWhereTheReportDraws)
{
    ReportTemplate t;
    t.page.size = QSizeF(50, 50);
    // Without margins the band starts at the paper's corner, so box coordinates are also page
    // coordinates.
    t.page.margins = QMarginsF(0, 0, 0, 0);
    ReportBand band;
    band.kind = BandKind::ReportTitle;
    band.height = 50;
    ReportObject box;
    box.kind = ObjectKind::Rect;
    box.geometry = QRectF(10, 10, 20, 20);
    box.fill = Qt::black;
    band.objects.push_back(box);
    t.bands = {band};
    const QImage image = renderPageImage(ReportEngine().prepare(t, {}), 0, 254); // 10 dots a millimetre
    // 50 mm at 10 dots each make 500 pixels. The box covers pixels 100 to 300 both ways, so the
    // dark sample lies at its centre and the two white ones lie before and beyond it.
    EXPECT_EQ(image.size(), QSize(500, 500));
    EXPECT_EQ(qGray(image.pixel(200, 200)), 0);
    EXPECT_EQ(qGray(image.pixel(50, 50)), 255);
    EXPECT_EQ(qGray(image.pixel(350, 350)), 255);
}

struct BarcodeCase {
    const char* symbology;
    const char* data;
    // The name zbarimg prints before the data, spelled differently from the template's symbology.
    const char* zbarType;
};

class BarcodeOutputTest : public ::testing::TestWithParam<BarcodeCase> {};

TEST_P(BarcodeOutputTest, PrintedBarcodesDecodeToTheirData)
{
    const BarcodeCase& c = GetParam();
    QTemporaryDir dir;
    MemoryDataSource labels({"BarCode", "GoodsName"});
    labels.appendRow({QString::fromUtf8(c.data), QStringLiteral("螺丝")});
    ReportTemplate t;
    t.page.size = QSizeF(80, 50);
    t.page.margins = QMarginsF(2, 2, 2, 2);
    ReportBand band;
    band.kind = BandKind::MasterData;
    band.height = 46;
    ReportObject code;
    code.kind = ObjectKind::Barcode;
    code.symbology = QString::fromUtf8(c.symbology);
    // For a barcode object the text is an expression, here a field name, so the row's value is
    // encoded and not the word itself.
    code.text = QStringLiteral("BarCode");
    // Leaves blank paper around the code, which scanners need to find its edges.
    code.geometry = QRectF(4, 4, 68, 36);
    band.objects.push_back(code);
    t.bands = {band};
    ReportInput input;
    input.lines = &labels;
    const PreparedReport r = ReportEngine().prepare(t, input);
    // Refused data becomes a warning and plain text, so checking here shows the cause before the
    // decoder merely finds no code.
    ASSERT_TRUE(r.warnings.isEmpty()) << r.warnings.join('\n').toStdString();
    const QString file = dir.filePath("label.png");
    ASSERT_TRUE(renderPageImage(r, 0, 300).save(file));
    const auto decoded = runTool(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), file});
    if (!decoded)
        GTEST_SKIP() << "zbarimg is not installed";
    // The tool prints type and data on one line, such as EAN-13:6901234567892, and trimming
    // removes the line end.
    EXPECT_EQ(decoded->trimmed(), QStringLiteral("%1:%2").arg(QString::fromUtf8(c.zbarType), QString::fromUtf8(c.data)));
}

// The same 13 digits appear as Code128 and as EAN13, which proves that the symbology decides the
// encoding and not the look of the data. The index in the test name keeps the two Code128 cases
// apart, since GoogleTest requires unique names.
INSTANTIATE_TEST_SUITE_P(Cases, BarcodeOutputTest,
                         ::testing::Values(BarcodeCase{"Code128", "G001-abc/7", "CODE-128"}, BarcodeCase{"Code128", "6901234567892", "CODE-128"},
                                           BarcodeCase{"EAN13", "6901234567892", "EAN-13"}, BarcodeCase{"Code39", "ABC-123", "CODE-39"},
                                           BarcodeCase{"QRCode", "CG20240301-0001 华南五金", "QR-Code"}),
                         [](const auto& info) { return std::string(info.param.symbology) + std::to_string(info.index); });

TEST(Barcode, BadDataAndUnknownKindsAreRefusedAndPrintAsText)
{
    QString error;
    EXPECT_FALSE(encodeBarcode(QStringLiteral("EAN13"), QStringLiteral("ABC"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(encodeBarcode(QStringLiteral("Nope"), QStringLiteral("1"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Nope")));

    MemoryDataSource labels({"BarCode"});
    labels.appendRow({QStringLiteral("ABC")});
    ReportTemplate t;
    ReportBand band;
    band.kind = BandKind::MasterData;
    band.height = 20;
    ReportObject code;
    code.kind = ObjectKind::Barcode;
    code.symbology = QStringLiteral("EAN13");
    code.text = QStringLiteral("BarCode");
    code.geometry = QRectF(0, 0, 40, 20);
    band.objects.push_back(code);
    t.bands = {band};
    ReportInput input;
    input.lines = &labels;
    const PreparedReport r = ReportEngine().prepare(t, input);
    // Data that cannot be encoded must not stop the report: it costs one warning, and the value
    // prints as text in place of the bars.
    EXPECT_EQ(r.warnings.size(), 1);
    EXPECT_EQ(r.pages[0].texts(), QStringList{QStringLiteral("ABC")});
}

} // namespace
