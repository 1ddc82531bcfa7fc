#pragma once

#include <QFont>
#include <QImage>
#include <QString>

#include <deque>
#include <utility>

#include "platform/report/ReportEngine.h"

class QPainter;
class QPagedPaintDevice;
class QPrinter;

namespace lumora::report {

// Painting works in hundredths of a millimetre, so the same page comes out alike on screen,
// in a PDF and on paper. Fonts are sized in those units too.
constexpr double kUnitsPerMm = 100;

QFont toQFont(const ReportFont& font);

// The fonts of one page or print: each built once and kept in the same QFont, whose resolved
// face Qt then reuses. References stay valid while the cache lives.
class FontCache {
public:
    const QFont& font(const ReportFont& font);

private:
    std::deque<std::pair<ReportFont, QFont>> m_fonts;
};

// The height in millimetres that a text needs in a box of the given width.
double textHeight(const ReportFont& font, double widthMm, const QString& text, int alignment);
double textHeight(const QFont& font, double widthMm, const QString& text, int alignment);
// The width in millimetres of a text's widest line, blanks at the ends of lines left out (they
// are not painted).
double textWidth(const QFont& font, const QString& text);
// Space kept between a framed text and its frame on either side.
constexpr double kFramePaddingMm = 0.5;

// Paints one page with the paper's top-left corner at the painter's origin, at dotsPerMm.
void paintPage(QPainter& painter, const PreparedPage& page, double dotsPerMm);

// A page as a picture at the given resolution, on white.
QImage renderPageImage(const PreparedReport& report, int pageIndex, double dotsPerInch);
// Writes every page to a PDF file; false with the reason when the file cannot be written.
bool writePdf(const PreparedReport& report, const QString& path, QString* error = nullptr);
// Prints every page on the printer, whose paper is set to the report's page size first.
bool printReport(const PreparedReport& report, QPrinter& printer, QString* error = nullptr);

} // namespace lumora::report
