/*
 * Builds a printable template from grid column descriptions, with lengths in millimetres. The line
 * columns come first, because their total width decides the page orientation and thus the width
 * that the other bands are laid out in. The bands are then added from top to bottom: title with
 * header fields, column captions, data, summary and page footer.
 */
#include "platform/report/DefaultTemplate.h"

namespace lumora::report {

namespace {

// At 96 pixels to the inch, a column of 80 pixels becomes about 21.2 mm.
constexpr double kMmPerPixel = 25.4 / 96;
constexpr int kLeft = 0x0001;
constexpr int kRight = 0x0002;
constexpr int kHCenter = 0x0004;
constexpr int kVCenter = 0x0080;

ReportObject text(const QRectF& geometry, const QString& content, double pointSize = 9, int alignment = kLeft | kVCenter)
{
    ReportObject o;
    o.kind = ObjectKind::Text;
    o.geometry = geometry;
    o.text = content;
    o.font.pointSize = pointSize;
    o.alignment = alignment;
    return o;
}

// A format such as "#,##0.00" marks a number column even when neither flag is set.
bool looksNumeric(const GridColumnInfo& c)
{
    return c.numeric || c.sum || c.displayFormat.contains(QLatin1Char('0')) || c.displayFormat.contains(QLatin1Char('#'));
}

// Square brackets in captions would be read as expressions.
QString literal(const QString& s) { return QString(s).replace(QLatin1Char('['), QLatin1String("[[")); }

} // namespace

ReportTemplate defaultTemplate(const std::vector<GridColumnInfo>& lineColumns, const std::vector<GridColumnInfo>& headerColumns,
                               const DefaultTemplateTexts& texts)
{
    ReportTemplate t;
    t.page.paperName = QStringLiteral("A4");
    t.page.margins = QMarginsF(10, 10, 10, 10);

    std::vector<TableColumn> columns;
    double total = 0;
    for (const GridColumnInfo& c : lineColumns) {
        if (!c.visible || c.key)
            continue;
        TableColumn column;
        column.field = c.field;
        column.caption = c.caption.isEmpty() ? c.field : c.caption;
        // A narrow column gets at least 8 mm here: 20 pixels would be 5.3 mm. The narrowing below
        // can still take it under that.
        column.width = std::max(8.0, c.width * kMmPerPixel);
        column.format = c.displayFormat;
        column.alignment = looksNumeric(c) ? kRight : kLeft;
        column.sum = c.sum;
        columns.push_back(column);
        total += column.width;
    }
    const QSizeF a4 = paperSize(QStringLiteral("A4"));
    const double portraitWidth = a4.width() - 20;
    // The size must be set before the printable width is asked for. A4 less its margins leaves 190
    // mm upright, so columns totalling 200 mm turn the page.
    t.page.size = total > portraitWidth ? a4.transposed() : a4;
    const double width = t.page.printableWidth();
    // Columns still too wide shrink in proportion: a total of 300 mm on 277 mm makes a 30 mm
    // column 27.7 mm.
    if (total > width) {
        for (TableColumn& column : columns)
            column.width *= width / total;
        total = width;
    }
    const double tableWidth = columns.empty() ? width : total;

    ReportBand title;
    title.kind = BandKind::ReportTitle;
    title.objects.push_back(text(QRectF(0, 0, width, 10), QStringLiteral("[ReportTitle]"), 16, kHCenter | kVCenter));
    title.objects.back().font.bold = true;
    double y = 12;
    const int perRow = 3;
    const double cellWidth = width / perRow;
    int placed = 0;
    for (const GridColumnInfo& c : headerColumns) {
        if (!c.visible)
            continue;
        // Counts placed fields only, so hidden ones leave no gap: the fourth shown field starts
        // the second row.
        const QRectF cell((placed % perRow) * cellWidth, y + (placed / perRow) * 6, cellWidth, 6);
        const QString label = c.caption.isEmpty() ? c.field : c.caption;
        // A Chinese caption takes the full-width colon, an English one ": ".
        const bool chinese = !label.isEmpty() && label.back().unicode() >= 0x3000;
        ReportObject o = text(cell, literal(label) + (chinese ? QStringLiteral("：") : QStringLiteral(": ")) + QStringLiteral("[Header.") + c.field
                                        + QLatin1Char(']'));
        o.format = c.displayFormat;
        o.stretch = true;
        title.objects.push_back(o);
        ++placed;
    }
    // Rounds up to whole rows: four fields take two rows, so the next line starts at 12 + 12 = 24;
    // with no fields it starts at 12.
    double lineTop = y + ((placed + perRow - 1) / perRow) * 6;
    for (const QString& line : texts.headingLines) {
        title.objects.push_back(text(QRectF(0, lineTop, width, 6), line));
        title.objects.back().stretch = true;
        lineTop += 6;
    }
    title.height = lineTop + 2;
    t.bands.push_back(title);

    if (!columns.empty()) {
        // One table object serves the caption, data and summary bands. Each push_back stores a
        // copy, so the settings changed between them affect only the bands that follow, and a
        // setting not reset carries over.
        ReportObject table;
        table.kind = ObjectKind::Table;
        table.frame = true;
        table.hideEmptyColumns = true;
        table.columns = columns;
        table.font.pointSize = 9;

        ReportBand header;
        header.kind = BandKind::ColumnHeader;
        header.height = 7;
        table.geometry = QRectF(0, 0, tableWidth, 7);
        table.fill = QColor(0xee, 0xee, 0xee);
        table.font.bold = true;
        header.objects.push_back(table);
        t.bands.push_back(header);

        ReportBand data;
        data.kind = BandKind::MasterData;
        data.height = 6;
        table.geometry = QRectF(0, 0, tableWidth, 6);
        table.fill = QColor();
        table.font.bold = false;
        table.stretch = true;
        data.objects.push_back(table);
        t.bands.push_back(data);

        const bool anySum = std::any_of(columns.begin(), columns.end(), [](const TableColumn& c) { return c.sum; });
        if (anySum) {
            ReportBand summary;
            summary.kind = BandKind::Summary;
            summary.height = 6;
            table.stretch = false;
            table.text = literal(texts.totalLabel);
            table.font.bold = true;
            summary.objects.push_back(table);
            t.bands.push_back(summary);
        }
    }
    // Closing lines share the summary band with the totals, or get a band of their own when no
    // column is summed. After totals of height 6, two lines start at 8 and 14 and the band becomes
    // 21 high.
    if (!texts.closingLines.isEmpty()) {
        ReportBand* summary = t.band(BandKind::Summary);
        if (!summary) {
            ReportBand band;
            band.kind = BandKind::Summary;
            band.height = 0;
            t.bands.push_back(band);
            // Taken after the push_back, since adding a band may move the others.
            summary = &t.bands.back();
        }
        double lineTop = summary->height + 2;
        for (const QString& line : texts.closingLines) {
            summary->objects.push_back(text(QRectF(0, lineTop, width, 6), line));
            summary->objects.back().stretch = true;
            lineTop += 6;
        }
        summary->height = lineTop + 1;
    }

    ReportBand footer;
    footer.kind = BandKind::PageFooter;
    footer.height = 8;
    // Labels are escaped so that only the bracketed part added here is an expression; the page
    // text goes in unescaped because it carries its own expressions.
    footer.objects.push_back(text(QRectF(0, 2, width / 3, 6), literal(texts.printedBy) + QStringLiteral("[操作员]"), 8));
    footer.objects.push_back(text(QRectF(width / 3, 2, width / 3, 6), texts.pageText, 8, kHCenter | kVCenter));
    footer.objects.push_back(text(QRectF(2 * width / 3, 2, width / 3, 6), literal(texts.printDate) + QStringLiteral("[Date]"), 8, kRight | kVCenter));
    t.bands.push_back(footer);
    return t;
}

} // namespace lumora::report
