/*
 * Checks that a report template survives being saved to bytes and read back, and that unusable
 * bytes are refused with a reason. One builder fills a template with many kinds of content; the
 * round-trip test saves it, loads it, compares the two objects and then compares a second save
 * with the first. A table of malformed inputs runs through one parameterized test that looks at
 * the error text. The remaining tests cover a default template and stored data that leaves out
 * optional keys.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "platform/report/ReportTemplate.h"
#include "tests/platform/report/ReportTestSupport.h"

using namespace lumora::report;

namespace {

// A template that uses every kind of band and object and every stored property.
ReportTemplate everything()
{
    ReportTemplate t;
    t.page.paperName = QStringLiteral("Custom");
    t.page.size = QSizeF(100, 60);
    t.page.margins = QMarginsF(2, 3, 4, 5);
    t.page.columns = 3;
    t.page.columnGap = 1.5;
    t.page.rowGap = 0.5;
    t.variables = {{QStringLiteral("StortStr"), QStringLiteral("'GoodsCode DESC'")}, {QStringLiteral("打印员"), QString()}};
    // The position in this list also feeds the band data: heights run from 5 for ReportTitle to 12
    // for PageFooter, and the same index goes into names and texts. Two bands swapped on loading
    // would therefore compare unequal.
    const BandKind kinds[] = {BandKind::ReportTitle, BandKind::PageHeader, BandKind::ColumnHeader, BandKind::GroupHeader,
                              BandKind::MasterData, BandKind::GroupFooter, BandKind::Summary, BandKind::PageFooter};
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    // Encodes the picture in memory; the buffer writes straight into `png`, which is later stored
    // in the Picture objects as is.
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    int i = 0;
    for (BandKind kind : kinds) {
        // Chinese text, brackets, both quote marks and a trailing backslash are mixed on purpose:
        // each must come back unchanged from the text-based storage.
        ReportBand band = lumora::test::textBand(kind, 5 + i, QStringLiteral("区域 %1 [Page] 'q' \"dq\" \\").arg(i));
        // Group settings differ by band kind, so set and unset values are both stored in the same
        // template.
        band.groupExpression = kind == BandKind::GroupHeader ? QStringLiteral("Category") : QString();
        band.groupLevel = kind == BandKind::GroupFooter ? 1 : 0;
        band.startNewPage = kind == BandKind::GroupHeader;
        // This reference is good only until the next push_back, which can move the objects. Set
        // the first object completely before adding others, and reach the later ones through
        // back().
        ReportObject& o = band.objects.front();
        o.name = QStringLiteral("obj%1").arg(i);
        o.font = {QStringLiteral("Noto Serif CJK SC"), 11.5, true, true, true};
        o.alignment = 0x0002 | 0x0020;
        o.wordWrap = true;
        o.stretch = true;
        o.frame = true;
        o.color = QColor(10, 20, 30);
        // Partly transparent: a format that kept only red, green and blue would load alpha 255
        // instead of 128 and fail the comparison.
        o.fill = QColor(200, 210, 220, 128);
        o.penWidth = 0.35;
        o.format = QStringLiteral("#,##0.00");
        o.printWhen = QStringLiteral("CheckFlag = 1");
        ++i;
        band.objects.push_back({});
        band.objects.back().kind = ObjectKind::Line;
        // A horizontal line has zero height, so an empty rectangle must still be stored with its
        // position and width.
        band.objects.back().geometry = QRectF(0, 1, 50, 0);
        band.objects.push_back({});
        band.objects.back().kind = ObjectKind::Picture;
        band.objects.back().picture = png;
        band.objects.push_back({});
        band.objects.back().kind = ObjectKind::Barcode;
        band.objects.back().symbology = QStringLiteral("QRCode");
        band.objects.back().showBarcodeText = false;
        band.objects.back().text = QStringLiteral("BarCode");
        band.objects.push_back({});
        band.objects.back().kind = ObjectKind::Table;
        // The two columns differ in the flag and in having a display format, so a value lost or
        // shared between columns shows up.
        band.objects.back().columns = {{QStringLiteral("Amount"), QStringLiteral("金额"), 22.5, QStringLiteral("0.00"), 0x0002, true},
                                       {QStringLiteral("GoodsName"), QStringLiteral("名称"), 40, {}, 0x0001, false}};
        band.objects.push_back({});
        band.objects.back().kind = ObjectKind::Rect;
        // A default QColor is invalid, which is not equal to black; loading must keep that
        // difference.
        band.objects.back().fill = QColor();
        t.bands.push_back(band);
    }
    return t;
}

TEST(TemplateFormat, RoundTripKeepsEveryProperty)
{
    const ReportTemplate original = everything();
    const QByteArray bytes = original.toBytes();
    // The file starts with a plain text line holding the mark and the version, ended by a newline;
    // the JSON follows it.
    EXPECT_TRUE(bytes.startsWith("LUMORA-REPORT 1\n"));
    QString error;
    const auto loaded = ReportTemplate::fromBytes(bytes, &error);
    ASSERT_TRUE(loaded) << error.toStdString();
    EXPECT_EQ(*loaded, original);
    // Stable: saving what was loaded gives the same bytes, so stored templates diff cleanly.
    EXPECT_EQ(loaded->toBytes(), bytes);
}

// No property is set here, so the defaults themselves must be written and read back as equal.
TEST(TemplateFormat, EmptyTemplateRoundTrips)
{
    const auto loaded = ReportTemplate::fromBytes(ReportTemplate().toBytes());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, ReportTemplate());
}

// One refused input. `name` becomes the test's name suffix, so it must be unique and made of
// letters and digits; `messagePart` is UTF-8 and needs to be only a piece of the full message.
struct ForeignCase {
    const char* name;
    QByteArray bytes;
    const char* messagePart;
};

class ForeignFileTest : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignFileTest, IsRefusedWithAReason)
{
    QString error;
    // Refusal and reason are checked separately, because a load that fails silently would leave
    // `error` empty. An empty messagePart would match every error, so a new case needs real text.
    EXPECT_FALSE(ReportTemplate::fromBytes(GetParam().bytes, &error));
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().messagePart))) << error.toStdString();
}

// The added prefix ends in a space, so `rest` begins with the version: "2\n{}" becomes
// "LUMORA-REPORT 2\n{}", and "\n{}" leaves the version blank.
QByteArray withMagic(const char* rest) { return QByteArray("LUMORA-REPORT ") + rest; }

// Cases go from a missing mark through the version line and the JSON to its contents. The foreign
// stream passes its length because it holds zero bytes, where a plain C string would end. In
// MarginsEatThePage two margins of 10 use up a side of 20, leaving no room to print.
INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignFileTest,
    ::testing::Values(ForeignCase{"Empty", QByteArray(), "不是本系统的打印报表文件"},
                      ForeignCase{"OtherEngineStream", QByteArray("\x17\x00\x00\x00FRF2.4\x01\x02\xff\xfe", 14), "不是本系统的打印报表文件"},
                      ForeignCase{"PlainJson", QByteArray("{\"bands\":[]}"), "不是本系统的打印报表文件"},
                      ForeignCase{"Binary", QByteArray(4096, '\xff'), "不是本系统的打印报表文件"},
                      ForeignCase{"NoVersion", withMagic("\n{}"), "版本行无效"},
                      ForeignCase{"NoNewline", withMagic("1"), "版本行无效"},
                      ForeignCase{"NewerVersion", withMagic("2\n{}"), "比本程序新"},
                      ForeignCase{"BrokenJson", withMagic("1\n{\"page\":"), "已损坏"},
                      ForeignCase{"JsonArray", withMagic("1\n[1,2]"), "已损坏"},
                      ForeignCase{"UnknownBand", withMagic("1\n{\"bands\":[{\"kind\":\"Nope\"}]}"), "未知的报表区域类型"},
                      ForeignCase{"UnknownObject", withMagic("1\n{\"bands\":[{\"kind\":\"MasterData\",\"objects\":[{\"kind\":\"Blob\"}]}]}"),
                                  "未知的报表对象类型"},
                      ForeignCase{"ZeroPaper", withMagic("1\n{\"page\":{\"width\":0,\"height\":10}}"), "纸张大小无效"},
                      ForeignCase{"MarginsEatThePage", withMagic("1\n{\"page\":{\"width\":20,\"height\":20,\"margins\":[10,0,10,0]}}"),
                                  "纸张大小无效"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TemplateFormat, MissingOptionalKeysTakeDefaults)
{
    // Only the kinds are given, so page, font and colour must come from the same defaults a newly
    // built object has.
    const auto t = ReportTemplate::fromBytes(withMagic("1\n{\"bands\":[{\"kind\":\"MasterData\",\"objects\":[{\"kind\":\"Text\"}]}]}"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->page, PageSetup());
    // Stops the test before bands[0] is read from an empty list.
    ASSERT_EQ(t->bands.size(), 1u);
    EXPECT_EQ(t->bands[0].objects[0].font, ReportFont());
    EXPECT_EQ(t->bands[0].objects[0].color, QColor(Qt::black));
}

} // namespace
