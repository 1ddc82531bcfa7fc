/*
 * Times the report engine against direct QPainter calls for the same goods list. Both benchmarks
 * read their rows from the one static source in lines() and paint page after page onto the one
 * image in canvas(), so neither pays for a new image per page. The engine side prepares
 * benchTemplate() afresh in each iteration and then paints the resulting pages, while the bare
 * side works out the same positions in its own loops. A change to the template's sizes therefore
 * has to be repeated by hand in BM_BareQPainter.
 */
#include <benchmark/benchmark.h>

#include <QImage>
#include <QLocale>
#include <QPainter>

#include "bench/support/BenchMain.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPainter.h"

using namespace lumora::report;

namespace {

// 50 A4 pages of goods lines: a page header, 50 rows of four framed cells a page, page numbers.
constexpr int kRowsPerPage = 50;
const int kPages = lumora::bench::Sized(50, 2);
constexpr double kDpi = 96;

// Built on the first call and kept until the program ends, so the pointer stored in ReportInput
// stays valid.
MemoryDataSource& lines()
{
    static MemoryDataSource source = [] {
        MemoryDataSource s({"GoodsCode", "GoodsName", "Quantity", "Amount"});
        s.setDisplayFormat(QStringLiteral("Amount"), QStringLiteral("#,##0.00"));
        for (int i = 0; i < kRowsPerPage * kPages; ++i)
            s.appendRow({QStringLiteral("G%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("商品名称%1").arg(i), i % 17, i * 1.25});
        return s;
    }();
    return source;
}

ReportTemplate benchTemplate()
{
    ReportTemplate t;
    t.page.margins = QMarginsF(10, 10, 10, 10);
    auto text = [](double x, double w, const QString& content) {
        ReportObject o;
        o.geometry = QRectF(x, 0, w, 5);
        o.text = content;
        o.frame = true;
        o.font.pointSize = 9;
        return o;
    };
    // The bands fill an A4 page exactly: 10 mm margin, 12 header, 50 rows of 5, 15 footer and 10
    // margin make 297. A taller band or row would leave no room for 50 rows, and the two
    // benchmarks would no longer draw the same pages.
    ReportBand header;
    header.kind = BandKind::PageHeader;
    header.height = 12;
    header.objects.push_back(text(0, 190, QStringLiteral("商品明细表")));
    ReportBand data;
    data.kind = BandKind::MasterData;
    data.height = 5;
    data.objects = {text(0, 30, QStringLiteral("[GoodsCode]")), text(30, 80, QStringLiteral("[GoodsName]")),
                    text(110, 30, QStringLiteral("[Quantity]")), text(140, 50, QStringLiteral("[Amount]"))};
    ReportBand footer;
    footer.kind = BandKind::PageFooter;
    footer.height = 15;
    footer.objects.push_back(text(0, 190, QStringLiteral("第[Page]页 共[TotalPages]页")));
    t.bands = {header, data, footer};
    return t;
}

QImage& canvas()
{
    // At 96 dpi the truncated size is 793 by 1122 pixels.
    static QImage image(int(210 / 25.4 * kDpi), int(297 / 25.4 * kDpi), QImage::Format_RGB32);
    return image;
}

void BM_ReportEngine(benchmark::State& state)
{
    const ReportTemplate t = benchTemplate();
    ReportInput input;
    // Calling lines() here builds the rows before the timed loop.
    input.lines = &lines();
    ReportEngine engine;
    for (auto _ : state) {
        const PreparedReport r = engine.prepare(t, input);
        for (const PreparedPage& page : r.pages) {
            canvas().fill(Qt::white);
            // The painter ends with each pass, before the next page's fill touches the image.
            QPainter painter(&canvas());
            paintPage(painter, page, kDpi / 25.4);
        }
        benchmark::DoNotOptimize(r.pageCount());
    }
}

// The same page drawn by hand: framed cells, text left-aligned and centred on the line with the
// same inner space, amounts with thousands separators. The least work that gives the same page.
void BM_BareQPainter(benchmark::State& state)
{
    const double mm = kDpi / 25.4;
    QFont font(QStringLiteral("DejaVu Sans"));
    // 9 points are 9/72 inch, about 12 pixels at 96 dpi, to match the template's font size.
    font.setPixelSize(int(9 * 25.4 / 72 * mm));
    QLocale locale(QLocale::English);
    const double widths[] = {30, 80, 30, 50};
    const char* fields[] = {"GoodsCode", "GoodsName", "Quantity", "Amount"};
    const int flags = Qt::AlignLeft | Qt::AlignVCenter;
    auto cell = [&](QPainter& painter, const QRectF& r, const QString& text) {
        painter.drawText(r.adjusted(0.5 * mm, 0, -0.5 * mm, 0), flags, text);
        painter.drawRect(r);
    };
    for (auto _ : state) {
        for (int p = 0; p < kPages; ++p) {
            canvas().fill(Qt::white);
            QPainter painter(&canvas());
            painter.setFont(font);
            cell(painter, QRectF(10 * mm, 10 * mm, 190 * mm, 5 * mm), QStringLiteral("商品明细表"));
            for (int r = 0; r < kRowsPerPage; ++r) {
                // Row numbers run on over the pages: with p = 1 and r = 3 the source row is 53.
                const int row = p * kRowsPerPage + r;
                double x = 10;
                for (int c = 0; c < 4; ++c) {
                    const QVariant v = lines().value(row, QString::fromLatin1(fields[c]));
                    // Rows start at 22 mm, the margin plus the header band, and the 50th ends at
                    // 272 mm, where the footer cell begins.
                    cell(painter, QRectF(x * mm, (22 + r * 5) * mm, widths[c] * mm, 5 * mm),
                         c == 3 ? locale.toString(v.toDouble(), 'f', 2) : v.toString());
                    x += widths[c];
                }
            }
            cell(painter, QRectF(10 * mm, 272 * mm, 190 * mm, 5 * mm), QStringLiteral("第%1页 共%2页").arg(p + 1).arg(kPages));
        }
    }
}

BENCHMARK(BM_ReportEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQPainter)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return lumora::bench::RunBenchmarks(argc, argv, lumora::bench::BenchApp::Widgets);
}
