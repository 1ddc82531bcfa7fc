/*
 * Writes a whole workbook as an HTML page or as an RTF document. Both writers walk the sheets in
 * order, from cell (1,1) to the corner that sheetBlock gives, and take shown text, alignment and
 * column widths from the same helpers, so the two outputs agree. While walking, they also collect
 * what must stand ahead of the cells in the output: style classes for HTML, font and colour tables
 * for RTF. The head is therefore built only after the last cell, and writeText then stores the
 * joined result in one go.
 */
#include "platform/workbook/NumberFormat.h"
#include "platform/workbook/WorkbookWriter.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>

#include <cerrno>
#include <map>

namespace lumora::workbook {

namespace {

// Pixels of a column of the given width in characters (the spreadsheet's own conversion for
// the default font), and of a column without a width.
int columnPixels(const Worksheet& sheet, int column)
{
    // A column without a width counts as 8.43 characters: 8.43 * 7 + 5 + 0.5 = 64.51, cut to 64
    // pixels. The added 0.5 turns the cut into rounding.
    const double chars = sheet.columnWidth(column).value_or(8.43);
    return int(chars * 7 + 5 + 0.5);
}

// The area to write, from (1,1) even when the first used cell lies further in, so that leading
// empty rows and columns keep their place.
Range sheetBlock(const Worksheet& sheet)
{
    // With the last row and column at 0, an empty sheet gives a block whose loops never run, so no
    // row is written for it.
    Range block{1, 1, 0, 0};
    if (const auto used = sheet.usedRange()) {
        block.lastRow = used->lastRow;
        block.lastColumn = used->lastColumn;
    }
    // Merges have to be counted on their own, because usedRange skips empty unformatted cells.
    // With a value in A1 alone and A1:C2 merged, the used range ends at (1,1), but the block must
    // reach row 2 and column 3 for the span to have its cells.
    for (const Range& m : sheet.mergedRanges()) {
        block.lastRow = std::max(block.lastRow, m.lastRow);
        block.lastColumn = std::max(block.lastColumn, m.lastColumn);
    }
    return block;
}

// The cell's text as both writers print it, before any escaping. A number format set on the cell
// wins; without one the code comes from defaultDateFormat for that value. Callers must still
// escape the result for their own format.
QString shownText(const Worksheet& sheet, int row, int column)
{
    const CellValue& v = sheet.value(row, column);
    const QString code = sheet.format(row, column).numberFormat;
    return NumberFormat::render(v, code.isEmpty() ? defaultDateFormat(v) : code);
}

// Resolves General to a real side from the type of the value, so callers never get General back.
// An alignment set on the cell is returned unchanged, whatever the value is.
HAlign effectiveAlignment(const Worksheet& sheet, int row, int column)
{
    const HAlign h = sheet.format(row, column).horizontal;
    if (h != HAlign::General)
        return h;
    // Like the spreadsheet: numbers and dates to the right, text to the left.
    const auto type = sheet.value(row, column).type();
    if (type == CellValue::Type::Number || type == CellValue::Type::DateTime)
        return HAlign::Right;
    if (type == CellValue::Type::Boolean)
        return HAlign::Centre;
    return HAlign::Left;
}

// QSaveFile writes to a temporary file and puts it in place of the target on commit, so a failure
// at any step leaves an existing file at the path as it was.
SaveResult writeText(const QString& path, const QByteArray& content)
{
    // Unbuffered, a write cut short by a full disk is seen here: a buffered one can end in a
    // commit that reports a truncated file as written.
    QSaveFile file(path);
    // Cleared first so that an error left over from an earlier call is not reported as the cause
    // of this failure. The steps below stop at the first one that fails, so commit is reached only
    // after all bytes were accepted.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(content) != content.size() || !file.commit())
        return cannotWrite(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()), errno);
    return {};
}

// ---- HTML ----

QString cssColor(const QColor& c)
{
    return c.name(QColor::HexRgb);
}

// The CSS value for one edge, as width, line and colour. A border without a valid colour is drawn
// black.
QString cssBorder(const Border& b)
{
    if (!b.isSet())
        return QStringLiteral("none");
    QString width;
    switch (b.weight) {
    case LineWeight::Hairline:
    case LineWeight::Thin:
        width = QStringLiteral("1px");
        break;
    case LineWeight::Medium:
        width = QStringLiteral("2px");
        break;
    case LineWeight::Thick:
        width = QStringLiteral("3px");
        break;
    }
    // A double line needs room for two strokes and a gap, so it gets 3px whatever its weight; at
    // 1px a browser would show a single line.
    if (b.style == LineStyle::Double)
        width = QStringLiteral("3px");
    return QStringLiteral("%1 %2 %3")
        .arg(width, b.style == LineStyle::Double ? QStringLiteral("double") : QStringLiteral("solid"),
             b.color.isValid() ? cssColor(b.color) : QStringLiteral("#000000"));
}

// Builds the declarations in a fixed order and from the cell's look alone, apart from the
// alignment, which can depend on the value's type. Equal looks thus give equal strings, which
// saveHtml relies on to share one class between cells.
QString cssFor(const Worksheet& sheet, int row, int column)
{
    const CellFormat& f = sheet.format(row, column);
    QStringList css;
    if (f.font) {
        // The name stands between single quotes, so an apostrophe inside it would end the CSS
        // string early.
        css << QStringLiteral("font-family:'%1'").arg(QString(f.font->name).remove(QLatin1Char('\'')));
        css << QStringLiteral("font-size:%1pt").arg(f.font->size);
        if (f.font->color.isValid())
            css << QStringLiteral("color:%1").arg(cssColor(f.font->color));
        if (f.font->bold)
            css << QStringLiteral("font-weight:bold");
        if (f.font->italic)
            css << QStringLiteral("font-style:italic");
        // Both lines go into one declaration, since a second text-decoration would replace the
        // first. Underline alone leaves a space at the end, which trimmed() takes off.
        if (f.font->underline || f.font->strikeOut)
            css << QStringLiteral("text-decoration:%1%2")
                       .arg(f.font->underline ? QStringLiteral("underline ") : QString(),
                            f.font->strikeOut ? QStringLiteral("line-through") : QString())
                       .trimmed();
    }
    if (f.fill.isValid())
        css << QStringLiteral("background-color:%1").arg(cssColor(f.fill));
    // Follows the order of the borders array: left, top, bottom, right. The RTF writer has the
    // same list in its own words, so a change of that order must reach both.
    static const char* const edges[4] = {"left", "top", "bottom", "right"};
    for (int e = 0; e < 4; ++e) {
        if (f.borders[std::size_t(e)].isSet())
            css << QStringLiteral("border-%1:%2").arg(QLatin1String(edges[e]), cssBorder(f.borders[std::size_t(e)]));
    }
    switch (effectiveAlignment(sheet, row, column)) {
    case HAlign::Left:
        css << QStringLiteral("text-align:left");
        break;
    case HAlign::Centre:
        css << QStringLiteral("text-align:center");
        break;
    case HAlign::Right:
        css << QStringLiteral("text-align:right");
        break;
    // Listed only to complete the switch; effectiveAlignment has already replaced it.
    case HAlign::General:
        break;
    }
    css << (f.vertical == VAlign::Top      ? QStringLiteral("vertical-align:top")
                : f.vertical == VAlign::Centre ? QStringLiteral("vertical-align:middle")
                                               : QStringLiteral("vertical-align:bottom"));
    return css.join(QLatin1Char(';'));
}

// ---- RTF ----

QString rtfEscape(const QString& text)
{
    QString out;
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('{') || ch == QLatin1Char('}')) {
            out += QLatin1Char('\\');
            out += ch;
        } else if (ch == QLatin1Char('\n')) {
            // The space after the control word ends it and is not shown; without it a following
            // letter would be read as part of the word.
            out += QStringLiteral("\\line ");
        } else if (u < 0x80) {
            out += ch;
        } else {
            // Unicode escapes take a signed 16-bit number and one fallback character.
            out += QStringLiteral("\\u%1?").arg(int(qint16(u)));
        }
    }
    return out;
}

// Hands out the numbers by which the body refers to fonts and colours, adding an entry on first
// use. Numbers are positions in the tables, so entries must never be removed or reordered once
// given out, and header() has to be called after the last cell has asked for its numbers.
class RtfTables {
public:
    int font(const QString& name)
    {
        const int at = int(m_fonts.indexOf(name));
        if (at >= 0)
            return at;
        m_fonts << name;
        return int(m_fonts.size()) - 1;
    }
    int color(const QColor& c)
    {
        // Alpha is dropped because RTF colours have none, so colours that differ only in
        // transparency share one entry.
        const QRgb rgb = c.rgb() & 0xFFFFFF;
        const auto it = m_colorIds.find(rgb);
        if (it != m_colorIds.end())
            return it->second;
        m_colors.push_back(rgb);
        const int id = int(m_colors.size()); // index 0 is the automatic colour
        m_colorIds[rgb] = id;
        return id;
    }
    QString header() const
    {
        QString out = QStringLiteral("{\\fonttbl");
        for (int i = 0; i < m_fonts.size(); ++i)
            out += QStringLiteral("{\\f%1\\fnil\\fcharset0 %2;}").arg(i).arg(rtfEscape(m_fonts[i]));
        // The lone semicolon is the empty entry 0, the automatic colour. It makes the first stored
        // colour number 1, matching the ids that color() returned.
        out += QStringLiteral("}\n{\\colortbl;");
        for (const QRgb c : m_colors)
            out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
        out += QStringLiteral("}\n");
        return out;
    }

private:
    // Arial holds number 0 from the start, since the document's default font and the sheet
    // headings refer to \f0 without asking font() for it.
    QStringList m_fonts{QStringLiteral("Arial")};
    std::vector<QRgb> m_colors;
    std::map<QRgb, int> m_colorIds;
};

// The control words for one edge, to follow the \clbrdr word that names the edge. A double style
// takes precedence over the weight, and a valid colour is entered in the tables on the way.
// Callers check isSet() first, as there is no word here for a missing border.
QString rtfBorder(const Border& b, RtfTables& tables)
{
    QString out;
    if (b.style == LineStyle::Double) {
        out = QStringLiteral("\\brdrdb\\brdrw10");
    } else {
        switch (b.weight) {
        case LineWeight::Hairline:
            out = QStringLiteral("\\brdrhair");
            break;
        case LineWeight::Thin:
            out = QStringLiteral("\\brdrs\\brdrw10");
            break;
        case LineWeight::Medium:
            out = QStringLiteral("\\brdrs\\brdrw20");
            break;
        case LineWeight::Thick:
            out = QStringLiteral("\\brdrs\\brdrw30");
            break;
        }
    }
    if (b.color.isValid())
        out += QStringLiteral("\\brdrcf%1").arg(tables.color(b.color));
    return out;
}

} // namespace

SaveResult saveHtml(const Workbook& book, const QString& path)
{
    // Cells share their style through a class, one per distinct style: a list of ten thousand rows
    // repeats a handful of styles, not one per cell.
    QHash<QString, int> classes;
    QString styles;
    // Returns the class number for a style, numbering from 0, and writes its rule the first time
    // it is seen. The rules gather in styles while the tables are being built, so the head can be
    // put together only after the loop.
    const auto classOf = [&](const QString& css) {
        const auto found = classes.constFind(css);
        if (found != classes.constEnd())
            return found.value();
        const int id = int(classes.size());
        classes.insert(css, id);
        styles += QStringLiteral("td.c%1{%2}\n").arg(id).arg(css);
        return id;
    };
    QString out;
    for (int i = 0; i < book.worksheetCount(); ++i) {
        const Worksheet& sheet = book.worksheet(i);
        const Range block = sheetBlock(sheet);
        out += QStringLiteral("<table>\n<caption>%1</caption>\n<colgroup>").arg(sheet.name().toHtmlEscaped());
        for (int c = 1; c <= block.lastColumn; ++c)
            out += QStringLiteral("<col style=\"width:%1px\">").arg(columnPixels(sheet, c));
        out += QStringLiteral("</colgroup>\n");
        for (int r = 1; r <= block.lastRow; ++r) {
            out += QStringLiteral("<tr>");
            for (int c = 1; c <= block.lastColumn; ++c) {
                // The first cell of the merge already spans this place; another td here would push
                // the rest of the row to the right.
                if (sheet.isCoveredByMerge(r, c))
                    continue;
                QString span;
                if (const auto m = sheet.mergeAt(r, c)) {
                    if (m->columnCount() > 1)
                        span += QStringLiteral(" colspan=\"%1\"").arg(m->columnCount());
                    if (m->rowCount() > 1)
                        span += QStringLiteral(" rowspan=\"%1\"").arg(m->rowCount());
                }
                // The cell text goes in last, so a "%1" typed in a cell is not taken for a
                // placeholder. It is escaped before line breaks become <br>, as otherwise the tags
                // themselves would be escaped.
                out += QStringLiteral("<td%1 class=\"c%2\">%3</td>")
                           .arg(span)
                           .arg(classOf(cssFor(sheet, r, c)))
                           .arg(shownText(sheet, r, c).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
            }
            out += QStringLiteral("</tr>\n");
        }
        out += QStringLiteral("</table>\n");
    }
    // A style holds no markup, but a font name could: it is kept out of the style element's end.
    styles.replace(QStringLiteral("</"), QStringLiteral("<\\/"));
    const QString head = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n")
                             .arg(book.worksheetCount() ? book.worksheet(0).name().toHtmlEscaped() : QString())
        + QStringLiteral("<style>\ntable{border-collapse:collapse;margin-bottom:1em}\ntd{padding:1px 3px}\n") + styles
        + QStringLiteral("</style>\n</head>\n<body>\n");
    out += QStringLiteral("</body>\n</html>\n");
    return writeText(path, (head + out).toUtf8());
}

SaveResult saveRtf(const Workbook& book, const QString& path)
{
    RtfTables tables;
    QString body;
    for (int i = 0; i < book.worksheetCount(); ++i) {
        const Worksheet& sheet = book.worksheet(i);
        const Range block = sheetBlock(sheet);
        if (i > 0)
            body += QStringLiteral("\\page\n");
        body += QStringLiteral("\\pard\\plain\\f0\\fs24\\b %1\\b0\\par\n").arg(rtfEscape(sheet.name()));
        for (int r = 1; r <= block.lastRow; ++r) {
            // A row needs the definitions of all its cells before their contents, so the two are
            // collected side by side and joined at the end of the row. Each column must add
            // exactly one \cellx and one \cell, or definitions and contents no longer match.
            QString rowDef = QStringLiteral("\\trowd\\trgaph60");
            QString cells;
            int right = 0;
            for (int c = 1; c <= block.lastColumn; ++c) {
                // \cellx takes the right edge of the cell, not its width, hence the running sum:
                // two columns of 64 pixels end at 960 and 1920.
                right += columnPixels(sheet, c) * 15; // twips
                const CellFormat& f = sheet.format(r, c);
                // Merged blocks: the first cell of a run opens it, the covered ones continue it.
                for (const Range& m : sheet.mergedRanges()) {
                    if (!m.contains(r, c))
                        continue;
                    // The two directions are marked separately. In a merge of two rows by two
                    // columns, the cell at the top right gets \clvmgf and \clmrg, the one at the
                    // bottom left \clvmrg and \clmgf.
                    if (m.rowCount() > 1)
                        rowDef += r == m.firstRow ? QStringLiteral("\\clvmgf") : QStringLiteral("\\clvmrg");
                    if (m.columnCount() > 1)
                        rowDef += c == m.firstColumn ? QStringLiteral("\\clmgf") : QStringLiteral("\\clmrg");
                }
                static const char* const edges[4] = {"l", "t", "b", "r"};
                for (int e = 0; e < 4; ++e) {
                    if (f.borders[std::size_t(e)].isSet())
                        rowDef += QStringLiteral("\\clbrdr%1%2")
                                      .arg(QLatin1String(edges[e]), rtfBorder(f.borders[std::size_t(e)], tables));
                }
                if (f.fill.isValid())
                    rowDef += QStringLiteral("\\clcbpat%1").arg(tables.color(f.fill));
                if (f.vertical == VAlign::Centre)
                    rowDef += QStringLiteral("\\clvertalc");
                else if (f.vertical == VAlign::Top)
                    rowDef += QStringLiteral("\\clvertalt");
                else
                    rowDef += QStringLiteral("\\clvertalb");
                // Closes the definition of this cell, so every border, fill and merge word for it
                // has to be added before this point.
                rowDef += QStringLiteral("\\cellx%1").arg(right);

                QString para = QStringLiteral("\\pard\\intbl");
                switch (effectiveAlignment(sheet, r, c)) {
                case HAlign::Centre:
                    para += QStringLiteral("\\qc");
                    break;
                case HAlign::Right:
                    para += QStringLiteral("\\qr");
                    break;
                default:
                    para += QStringLiteral("\\ql");
                    break;
                }
                const Font font = f.font.value_or(Font());
                // \fs counts half points: a size of 10.5 is written as 21.
                QString run = QStringLiteral("\\f%1\\fs%2").arg(tables.font(font.name)).arg(int(font.size * 2 + 0.5));
                if (font.color.isValid())
                    run += QStringLiteral("\\cf%1").arg(tables.color(font.color));
                if (font.bold)
                    run += QStringLiteral("\\b");
                if (font.italic)
                    run += QStringLiteral("\\i");
                if (font.underline)
                    run += QStringLiteral("\\ul");
                if (font.strikeOut)
                    run += QStringLiteral("\\strike");
                // Covered cells cannot be left out as in HTML, so they are written with empty
                // text; a value stored under a merge is not shown.
                const QString text = sheet.isCoveredByMerge(r, c) ? QString() : shownText(sheet, r, c);
                cells += QStringLiteral("%1{%2 %3}\\cell\n").arg(para, run, rtfEscape(text));
            }
            body += rowDef + QLatin1Char('\n') + cells + QStringLiteral("\\row\n");
        }
        // Leaves the table, so that the next sheet's heading does not become part of it.
        body += QStringLiteral("\\pard\\par\n");
    }
    const QString doc = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n") + tables.header() + body + QStringLiteral("}\n");
    return writeText(path, doc.toLatin1());
}

} // namespace lumora::workbook
