/*
 * Draws prepared pages with QPainter. renderPageImage, writePdf and printReport each set up a
 * device, work out its dots per millimetre and hand pages to paintPage, which scales the painter
 * so that drawing is done in kUnitsPerMm units. Item positions arrive in millimetres and are
 * converted just before they are drawn. textHeight and textWidth measure with fonts in the same
 * units and convert back to millimetres.
 */
#include "platform/report/ReportPainter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <cmath>
#include <optional>

namespace lumora::report {

namespace {

int textFlags(int alignment, bool wordWrap)
{
    int flags = alignment;
    if ((flags & Qt::AlignVertical_Mask) == 0)
        flags |= Qt::AlignTop;
    if (wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

QRectF toUnits(const QRectF& r) { return {r.x() * kUnitsPerMm, r.y() * kUnitsPerMm, r.width() * kUnitsPerMm, r.height() * kUnitsPerMm}; }

QPen pen(const QColor& color, double widthMm)
{
    QPen p(color.isValid() ? color : QColor(Qt::black));
    // The floor of 0.05 mm gives 5 units, so a width of 0 never reaches Qt, which would draw it as
    // a one-dot line at any scale.
    p.setWidthF(std::max(0.05, widthMm) * kUnitsPerMm);
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

QPageLayout pageLayout(const QSizeF& sizeMm)
{
    // QPageLayout wants the paper upright plus an orientation: 297 x 210 mm becomes 210 x 297 with
    // Landscape. Square paper counts as portrait.
    const bool landscape = sizeMm.width() > sizeMm.height();
    const QSizeF portrait = landscape ? sizeMm.transposed() : sizeMm;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

} // namespace

QFont toQFont(const ReportFont& font)
{
    QFont f;
    // Chinese glyphs come from a CJK face when the named face has none. Latin text stays with the
    // named face: CJK faces shape Latin digits to glyphs that PDF text extraction cannot map back.
    f.setFamilies({font.family, QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")});
    // Pixels here are painting units, not device dots: 12 pt is 12 * 25.4 / 72 = 4.233 mm, so 423
    // units. A point size would bring in the device's resolution on top of the painter's scale. Qt
    // refuses a pixel size of 0, hence the minimum.
    f.setPixelSize(std::max(1, int(std::lround(font.pointSize * 25.4 / 72 * kUnitsPerMm))));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

const QFont& FontCache::font(const ReportFont& font)
{
    for (const auto& [key, value] : m_fonts) {
        if (key == font)
            return value;
    }
    // A deque leaves its elements in place when it grows at the end, so references handed out
    // earlier survive this. paintPage depends on that when it compares font addresses.
    return m_fonts.emplace_back(font, toQFont(font)).second;
}

double textHeight(const ReportFont& font, double widthMm, const QString& text, int alignment)
{
    return textHeight(toQFont(font), widthMm, text, alignment);
}

double textHeight(const QFont& font, double widthMm, const QString& text, int alignment)
{
    const QFontMetricsF metrics(font);
    // The box is practically endless downwards, so wrapping alone decides the height. An empty
    // text is measured as one blank and still takes a line. Frame padding is not taken off widthMm
    // here.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, widthMm * kUnitsPerMm, 1e9), textFlags(alignment & Qt::AlignHorizontal_Mask, true),
                                               text.isEmpty() ? QStringLiteral(" ") : text);
    return bounds.height() / kUnitsPerMm + 0.5;
}

double textWidth(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return widest / kUnitsPerMm;
}

void paintPage(QPainter& painter, const PreparedPage& page, double dotsPerMm)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // 600 dpi is about 23.62 dots per mm, so one unit becomes about 0.236 dots.
    painter.scale(dotsPerMm / kUnitsPerMm, dotsPerMm / kUnitsPerMm);
    // The painter resolves every font it is given anew, so fonts, pens and colours are only
    // handed over when they change from one item to the next.
    FontCache fonts;
    const QFont* currentFont = nullptr;
    // The painter has a single pen, and textColor and linePen remember which use set it last.
    // Setting it for one use clears the other; otherwise a text after a line could be drawn with
    // the line's pen.
    std::optional<QColor> textColor;
    std::optional<std::pair<QColor, double>> linePen;
    auto usePen = [&](const QColor& color, double widthMm) {
        if (!linePen || linePen->first != color || linePen->second != widthMm) {
            painter.setPen(pen(color, widthMm));
            linePen = std::make_pair(color, widthMm);
            textColor.reset();
        }
    };
    for (const PreparedItem& item : page.items) {
        const QRectF r = toUnits(item.rect);
        switch (item.kind) {
        case PreparedItem::Kind::Text:
            if (item.fill.isValid())
                painter.fillRect(r, item.fill);
            if (!item.text.isEmpty()) {
                const QFont& font = fonts.font(item.font);
                if (&font != currentFont) {
                    painter.setFont(font);
                    currentFont = &font;
                }
                const QColor color = item.color.isValid() ? item.color : QColor(Qt::black);
                if (textColor != color) {
                    painter.setPen(color);
                    textColor = color;
                    linePen.reset();
                }
                // A little inner space keeps framed text off the lines.
                const QRectF inner = item.frame ? r.adjusted(kFramePaddingMm * kUnitsPerMm, 0, -kFramePaddingMm * kUnitsPerMm, 0) : r;
                painter.drawText(inner, textFlags(item.alignment, item.wordWrap), item.text);
            }
            if (item.frame) {
                usePen(item.color, item.penWidth);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
            }
            break;
        case PreparedItem::Kind::Line:
            usePen(item.color, item.penWidth);
            painter.drawLine(QLineF(item.line.p1() * kUnitsPerMm, item.line.p2() * kUnitsPerMm));
            break;
        case PreparedItem::Kind::Rect:
            usePen(item.color, item.penWidth);
            painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(r);
            // The Image case draws its frame without choosing a brush, so a fill left set here
            // would cover the next framed picture.
            painter.setBrush(Qt::NoBrush);
            break;
        case PreparedItem::Kind::Image:
            if (!item.image.isNull()) {
                // A 200 x 100 picture in a 3000 x 3000 box becomes 3000 x 1500 and moves down by
                // 750 to sit in the middle. The frame below goes round the whole box, not the
                // scaled picture.
                const QSizeF size = QSizeF(item.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                const QRectF target(r.x() + (r.width() - size.width()) / 2, r.y() + (r.height() - size.height()) / 2, size.width(), size.height());
                painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
                painter.drawImage(target, item.image);
            }
            if (item.frame) {
                usePen(item.color, item.penWidth);
                painter.drawRect(r);
            }
            break;
        case PreparedItem::Kind::Bars:
            // Bars are positions on the page, not offsets from item.rect. They are filled without
            // a pen, so no outline widens them.
            for (const QRectF& bar : item.bars)
                painter.fillRect(toUnits(bar), item.color.isValid() ? item.color : QColor(Qt::black));
            break;
        }
    }
    painter.restore();
}

QImage renderPageImage(const PreparedReport& report, int pageIndex, double dotsPerInch)
{
    const double dotsPerMm = dotsPerInch / 25.4;
    // Rounding up keeps the last partial dot: A4 at 150 dpi is 1240.2 x 1753.9 dots and gives 1241
    // x 1754.
    QImage image(int(std::ceil(report.pageSize.width() * dotsPerMm)), int(std::ceil(report.pageSize.height() * dotsPerMm)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(int(std::lround(dotsPerMm * 1000)));
    image.setDotsPerMeterY(int(std::lround(dotsPerMm * 1000)));
    // A page index outside the report leaves the picture blank white, which is also what a report
    // without pages shows.
    if (pageIndex >= 0 && pageIndex < report.pageCount()) {
        QPainter painter(&image);
        paintPage(painter, report.pages[size_t(pageIndex)], dotsPerMm);
    }
    return image;
}

bool writePdf(const PreparedReport& report, const QString& path, QString* error)
{
    // A failed begin() gives no reason, so the path is opened beforehand to get the system's
    // message. Opening for writing creates the file or empties an existing one, even if a later
    // step fails.
    QFile probe(path);
    if (!probe.open(QIODevice::WriteOnly)) {
        if (error)
            *error = probe.errorString();
        return false;
    }
    probe.close();
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setTitle(report.title);
    writer.setCreator(QStringLiteral("Lumora"));
    // The layout has to be in place before begin(), which starts the first page with it.
    writer.setPageLayout(pageLayout(report.pageSize));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QCoreApplication::translate("ReportPainter", "无法写入文件：%1").arg(path);
        return false;
    }
    const double dotsPerMm = writer.resolution() / 25.4;
    for (int i = 0; i < report.pageCount(); ++i) {
        // begin() has already opened the first page, so a new one is asked for only between pages.
        if (i > 0)
            writer.newPage();
        paintPage(painter, report.pages[size_t(i)], dotsPerMm);
    }
    return painter.end();
}

bool printReport(const PreparedReport& report, QPrinter& printer, QString* error)
{
    // Full-page mode counts from the corner of the paper instead of the printable area, and
    // paintPage expects its origin at that corner.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(report.pageSize));
    printer.setDocName(report.title);
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QCoreApplication::translate("ReportPainter", "打印机无法开始打印");
        return false;
    }
    const double dotsPerMm = printer.resolution() / 25.4;
    for (int i = 0; i < report.pageCount(); ++i) {
        if (i > 0)
            printer.newPage();
        paintPage(painter, report.pages[size_t(i)], dotsPerMm);
    }
    return painter.end();
}

} // namespace lumora::report
