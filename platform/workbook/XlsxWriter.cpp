/*
 * Writes a workbook as an Open XML file through libxlsxwriter and sends saveWorkbook's other
 * formats to their own savers. saveXlsx lets the library build a draft: writeSheet sets outline,
 * widths, row levels and merges, then writeCell puts in the values with formats from a
 * FormatCache. The closed draft is copied with its numbers shortened, and the copy is renamed onto
 * the target, so a failed save does not leave half a file there. Rows and columns are 1-based in
 * the workbook and 0-based in the library. The system error is picked up before any clean-up and
 * sorted into a cause by cannotWrite.
 */
#include "platform/workbook/WorkbookWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <xlsxwriter.h>
#include <zip.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/workbook/ZipPackage.h"

namespace lumora::workbook {

namespace {

// The most characters a spreadsheet cell can hold. The library refuses a longer string with an
// error, which would fail the whole save, so writeCell cuts the text.
constexpr int kMaxCellText = 32767;

lxw_color_t rgb(const QColor& c)
{
    // QColor puts the alpha in the top byte, which the library's colours do not have: opaque red
    // 0xFFFF0000 becomes 0xFF0000.
    return lxw_color_t(c.rgb() & 0xFFFFFF);
}

// The style is decided first, so the weight matters only for a continuous line; a double line
// ignores it.
std::uint8_t lineCode(const Border& b)
{
    if (b.style == LineStyle::Double)
        return LXW_BORDER_DOUBLE;
    if (b.style == LineStyle::None)
        return LXW_BORDER_NONE;
    switch (b.weight) {
    case LineWeight::Hairline:
        return LXW_BORDER_HAIR;
    case LineWeight::Thin:
        return LXW_BORDER_THIN;
    case LineWeight::Medium:
        return LXW_BORDER_MEDIUM;
    case LineWeight::Thick:
        return LXW_BORDER_THICK;
    }
    return LXW_BORDER_THIN;
}

// Builds the library's formats lazily, one per pooled format and default date code.
class FormatCache {
public:
    // Both the library workbook and the sheet must outlive the cache. The formats belong to the
    // library workbook, which frees them when it is closed.
    FormatCache(lxw_workbook* book, const Worksheet& sheet) : m_book(book), m_sheet(sheet) {}

    lxw_format* get(int id, const QString& dateDefault)
    {
        // The date code is part of the key because one pooled format may serve both text and
        // dates: id 3 gives "3|" for text and "3|yyyy-mm-dd" for a date, and so two library
        // formats.
        const QString key = QString::number(id) + QLatin1Char('|') + dateDefault;
        const auto it = m_cache.constFind(key);
        // Found by iterator rather than by value, because null is a valid cached answer: it stands
        // for the default format.
        if (it != m_cache.constEnd())
            return it.value();
        lxw_format* made = make(m_sheet.formatById(id), dateDefault);
        m_cache.insert(key, made);
        return made;
    }

private:
    lxw_format* make(const CellFormat& f, const QString& dateDefault)
    {
        // A null format tells the library to use its default, so plain cells need no format of
        // their own.
        if (f == CellFormat() && dateDefault.isEmpty())
            return nullptr;
        lxw_format* x = workbook_add_format(m_book);
        if (f.font) {
            const Font& font = *f.font;
            format_set_font_name(x, font.name.toUtf8().constData());
            format_set_font_size(x, font.size);
            if (font.color.isValid())
                format_set_font_color(x, rgb(font.color));
            if (font.bold)
                format_set_bold(x);
            if (font.italic)
                format_set_italic(x);
            if (font.underline)
                format_set_underline(x, LXW_UNDERLINE_SINGLE);
            if (font.strikeOut)
                format_set_font_strikeout(x);
            // The library takes the charset as one byte, hence the upper bound; 1, the default
            // charset, is not written.
            if (font.charset > 1 && font.charset < 256)
                format_set_font_charset(x, std::uint8_t(font.charset));
        }
        if (f.fill.isValid()) {
            format_set_pattern(x, LXW_PATTERN_SOLID);
            format_set_bg_color(x, rgb(f.fill));
        }
        using Setter = void (*)(lxw_format*, std::uint8_t);
        using ColorSetter = void (*)(lxw_format*, lxw_color_t);
        // Both tables must follow the numbers of Edge (left 0, top 1, bottom 2, right 3), because
        // the loop uses one index for them and for the borders. Another order would put lines on
        // the wrong sides.
        const Setter setters[4] = {format_set_left, format_set_top, format_set_bottom, format_set_right};
        const ColorSetter colorSetters[4] = {format_set_left_color, format_set_top_color, format_set_bottom_color,
                                             format_set_right_color};
        for (int e = 0; e < 4; ++e) {
            const Border& b = f.borders[std::size_t(e)];
            if (!b.isSet())
                continue;
            setters[e](x, lineCode(b));
            if (b.color.isValid())
                colorSetters[e](x, rgb(b.color));
        }
        // General makes no call, so the spreadsheet aligns by the type of value; Bottom below
        // likewise stays the default.
        switch (f.horizontal) {
        case HAlign::Left:
            format_set_align(x, LXW_ALIGN_LEFT);
            break;
        case HAlign::Centre:
            format_set_align(x, LXW_ALIGN_CENTER);
            break;
        case HAlign::Right:
            format_set_align(x, LXW_ALIGN_RIGHT);
            break;
        case HAlign::General:
            break;
        }
        if (f.vertical == VAlign::Top)
            format_set_align(x, LXW_ALIGN_VERTICAL_TOP);
        else if (f.vertical == VAlign::Centre)
            format_set_align(x, LXW_ALIGN_VERTICAL_CENTER);
        // A number format of the cell's own wins over the date default. With neither, the cell
        // stays General.
        const QString code = f.numberFormat.isEmpty() ? dateDefault : f.numberFormat;
        if (!code.isEmpty())
            format_set_num_format(x, code.toUtf8().constData());
        return x;
    }

    lxw_workbook* m_book;
    const Worksheet& m_sheet;
    QHash<QString, lxw_format*> m_cache;
};

// Writes one cell by the type of its value and returns the library's error, which ends the save.
// `row` and `column` count from 1.
lxw_error writeCell(lxw_worksheet* ws, FormatCache& formats, const Worksheet& sheet, int row, int column)
{
    const CellValue& v = sheet.value(row, column);
    const int id = sheet.formatId(row, column);
    const lxw_row_t r = lxw_row_t(row - 1);
    const lxw_col_t c = lxw_col_t(column - 1);
    switch (v.type()) {
    case CellValue::Type::Empty:
        // An empty cell is written only if it has a format, so that its fill or borders show; id 0
        // counts as no format.
        return id == 0 ? LXW_NO_ERROR : worksheet_write_blank(ws, r, c, formats.get(id, {}));
    case CellValue::Type::Text: {
        const QByteArray text = v.asText().left(kMaxCellText).toUtf8();
        return worksheet_write_string(ws, r, c, text.constData(), formats.get(id, {}));
    }
    case CellValue::Type::Number:
        // A cell cannot store an infinity or NaN as a number. A blank keeps the formatting and
        // lets the save go on.
        if (!std::isfinite(v.asNumber()))
            return worksheet_write_blank(ws, r, c, formats.get(id, {}));
        return worksheet_write_number(ws, r, c, v.asNumber(), formats.get(id, {}));
    case CellValue::Type::Boolean:
        return worksheet_write_boolean(ws, r, c, v.asBoolean() ? 1 : 0, formats.get(id, {}));
    case CellValue::Type::DateTime:
        // A date is stored as its serial number, and only a date format makes it look like one.
        // Without the default given here, an unformatted date would show as a bare number.
        return worksheet_write_number(ws, r, c, CellValue::toSerial(v.asDateTime()),
                                      formats.get(id, defaultDateFormat(v)));
    case CellValue::Type::UncalculatedFormula: {
        // The spreadsheet calculates it when it opens the file.
        const QByteArray formula = v.asFormula().toUtf8();
        return worksheet_write_formula(ws, r, c, formula.constData(), formats.get(id, {}));
    }
    }
    return LXW_NO_ERROR;
}

lxw_error writeSheet(lxw_workbook* book, lxw_worksheet* ws, const Worksheet& sheet)
{
    // One cache for each sheet, because format ids are numbered within a sheet and the same id
    // means something else in the next.
    FormatCache formats(book, sheet);
    worksheet_outline_settings(ws, LXW_TRUE, sheet.outlineSummaryBelow() ? LXW_TRUE : LXW_FALSE, LXW_TRUE, LXW_FALSE);
    // Goes through every possible column because a width can be set on a column that has no cells.
    for (int column = 1; column <= Worksheet::kMaxColumns; ++column) {
        if (const auto width = sheet.columnWidth(column))
            worksheet_set_column(ws, lxw_col_t(column - 1), lxw_col_t(column - 1), *width, nullptr);
    }
    for (int row = 1; row <= sheet.rowCount(); ++row) {
        if (const int level = sheet.rowOutlineLevel(row)) {
            lxw_row_col_options options{0, std::uint8_t(level), 0};
            worksheet_set_row_opt(ws, lxw_row_t(row - 1), LXW_DEF_ROW_HEIGHT, nullptr, &options);
        }
    }
    // Merges come before the cells: the library writes an empty text into the top-left cell, and
    // the cell loop then puts the real value over it. The other way round, the value would be
    // lost. B2:D3 is passed as rows 1 to 2 and columns 1 to 3.
    for (const Range& m : sheet.mergedRanges()) {
        const lxw_error err = worksheet_merge_range(ws, lxw_row_t(m.firstRow - 1), lxw_col_t(m.firstColumn - 1),
                                                    lxw_row_t(m.lastRow - 1), lxw_col_t(m.lastColumn - 1), "",
                                                    formats.get(sheet.formatId(m.firstRow, m.firstColumn), {}));
        if (err != LXW_NO_ERROR)
            return err;
    }
    for (int row = 1; row <= sheet.rowCount(); ++row) {
        for (int column = 1; column <= sheet.columnCount(row); ++column) {
            // The library has already given the covered cells the format of the merge; writing
            // them again would undo that.
            if (sheet.isCoveredByMerge(row, column))
                continue;
            const lxw_error err = writeCell(ws, formats, sheet, row, column);
            if (err != LXW_NO_ERROR)
                return err;
        }
    }
    return LXW_NO_ERROR;
}

// libxlsxwriter writes a number with 16 significant digits, which turns 644.94 into
// 644.9400000000001 in the file; a number cell (one without a type) gets the shortest text that
// reads back as the same number instead, as spreadsheet programs write it.
QByteArray withShortestNumbers(const QByteArray& xml)
{
    QByteArray out;
    out.reserve(xml.size());
    // Everything before `from` is already in `out`. Each pass copies up to a point of its choice
    // and moves `from` there, so no byte is lost or doubled.
    qsizetype from = 0;
    for (qsizetype cell = xml.indexOf("<c ", from); cell >= 0; cell = xml.indexOf("<c ", from)) {
        const qsizetype tagEnd = xml.indexOf('>', cell);
        if (tagEnd < 0)
            break;
        const QByteArrayView tag(xml.constData() + cell, tagEnd - cell);
        // The first character after "<v>", which is three long; whether that tag is really there
        // is tested below.
        const qsizetype valueStart = tagEnd + 1 + 3;
        const qsizetype valueEnd = xml.indexOf("</v>", valueStart);
        // Typed cells, formulas and blank cells have no plain number right after their tag. Only
        // the tag is copied, and the search goes on behind it.
        if (tag.contains(" t=\"") || !QByteArrayView(xml).sliced(tagEnd + 1).startsWith("<v>") || valueEnd < 0) {
            out.append(xml.constData() + from, tagEnd + 1 - from);
            from = tagEnd + 1;
            continue;
        }
        double number = 0;
        const char* first = xml.constData() + valueStart;
        const char* last = xml.constData() + valueEnd;
        char shortest[32];
        const auto parsed = std::from_chars(first, last, number);
        // Without a format, to_chars gives the shortest text that reads back as the same double:
        // 644.9400000000001 becomes 644.94, and 100000 becomes 1e+05. No double needs more than
        // the 32 characters.
        const auto written = std::to_chars(shortest, shortest + sizeof shortest, number);
        out.append(xml.constData() + from, valueStart - from);
        // The new text is used only if the whole old text was a number and the new one is shorter.
        // Otherwise the old text is kept as it was, so 42 stays 42.
        if (parsed.ec == std::errc() && parsed.ptr == last && written.ec == std::errc() && written.ptr - shortest < last - first)
            out.append(shortest, written.ptr - shortest);
        else
            out.append(first, last - first);
        // Stops before "</v>", which is copied along with the next piece or the rest.
        from = valueEnd;
    }
    out.append(xml.constData() + from, xml.size() - from);
    return out;
}

// Copies the package at `from` to `to` with its worksheets' numbers in their shortest text.
bool copyWithShortestNumbers(const QString& from, const QString& to)
{
    // On failure a partial file can remain at `to`; saveXlsx removes it.
    const ZipPackage package(from);
    if (!package.isOpen())
        return false;
    zipFile out = zipOpen64(QFile::encodeName(to).constData(), APPEND_STATUS_CREATE);
    if (!out)
        return false;
    bool ok = true;
    for (const QString& name : package.entryNames()) {
        QByteArray bytes;
        QString why;
        ok = package.read(name, bytes, why);
        if (!ok)
            break;
        // Only worksheet parts hold cells; the other entries are copied with their bytes
        // unchanged.
        if (name.startsWith(QLatin1String("xl/worksheets/sheet")) && name.endsWith(QLatin1String(".xml")))
            bytes = withShortestNumbers(bytes);
        zip_fileinfo info{};
        info.tmz_date.tm_mday = 1; // 1980-01-01, the date libxlsxwriter gives its parts
        info.tmz_date.tm_year = 1980;
        ok = zipOpenNewFileInZip64(out, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION, bytes.size() >= 0xffffffffLL)
                == ZIP_OK
            && zipWriteInFileInZip(out, bytes.constData(), unsigned(bytes.size())) == ZIP_OK;
        // The close stands before `&& ok`, so the entry is closed even when writing it failed.
        ok = zipCloseFileInZip(out) == ZIP_OK && ok;
        if (!ok)
            break;
    }
    // zipClose runs on every path from here, as it writes the package's directory and frees `out`.
    // Its own failure, such as a disk that fills up at the end, also counts.
    return zipClose(out, nullptr) == ZIP_OK && ok;
}

} // namespace

// A date on day zero, 1899-12-30, is a time alone, and this is tested first: midnight on that day
// shows as 00:00:00, not as a date. 2024-03-05 at midnight gets the date alone, at 14:30 the date
// and time. Other types get an empty text.
QString defaultDateFormat(const CellValue& value)
{
    if (value.type() != CellValue::Type::DateTime)
        return {};
    const QDateTime dt = value.asDateTime();
    if (dt.date() == QDate(1899, 12, 30))
        return QStringLiteral("hh:mm:ss");
    if (dt.time() == QTime(0, 0))
        return QStringLiteral("yyyy-mm-dd");
    return QStringLiteral("yyyy-mm-dd hh:mm:ss");
}

SaveResult saveXlsx(const Workbook& book, const QString& path)
{
    // The library writes a draft beside the file; the file appears only whole, its numbers rewritten.
    const QString draft = path + QStringLiteral(".draft");
    const QByteArray file = QFile::encodeName(draft);
    lxw_workbook* x = workbook_new(file.constData());
    if (!x)
        return {SaveResult::CannotWrite, QStringLiteral("Cannot create the workbook %1").arg(path)};
    lxw_error err = LXW_NO_ERROR;
    for (int i = 0; i < book.worksheetCount() && err == LXW_NO_ERROR; ++i) {
        const Worksheet& sheet = book.worksheet(i);
        lxw_worksheet* ws = workbook_add_worksheet(x, sheet.name().toUtf8().constData());
        if (!ws) {
            err = LXW_ERROR_SHEETNAME_ALREADY_USED;
            break;
        }
        err = writeSheet(x, ws, sheet);
    }
    // A workbook file needs at least one sheet; a null name lets the library choose one.
    if (book.worksheetCount() == 0)
        workbook_add_worksheet(x, nullptr);
    if (err != LXW_NO_ERROR) {
        // Closing is also what frees the library's workbook, so it is needed after an error too.
        // It may write the draft, which is why the removal comes after it.
        workbook_close(x);
        QFile::remove(draft);
        return {SaveResult::InvalidContent, QString::fromUtf8(lxw_strerror(err))};
    }
    // A call that succeeds need not reset errno, so an old value could pass for the cause of this
    // failure. It is read again before QFile::remove, which may change it.
    errno = 0;
    err = workbook_close(x);
    if (err != LXW_NO_ERROR) {
        const int why = errno;
        QFile::remove(draft);
        return cannotWrite(QStringLiteral("Cannot write %1: %2").arg(path, QString::fromUtf8(lxw_strerror(err))), why);
    }
    const QString rewritten = path + QStringLiteral(".part");
    errno = 0;
    const bool copied = copyWithShortestNumbers(draft, rewritten);
    // Both names lie in the same folder, so the rename moves no data between disks. It is tried
    // only after a complete copy; until then an existing file at `path` stays as it was.
    const bool renamed = copied && std::rename(QFile::encodeName(rewritten).constData(), QFile::encodeName(path).constData()) == 0;
    const int why = errno;
    QFile::remove(draft);
    if (!renamed) {
        QFile::remove(rewritten);
        return cannotWrite(QStringLiteral("Cannot write %1").arg(path), why);
    }
    return {};
}

SaveResult cannotWrite(const QString& error, int systemError)
{
    // Starts from Other, so an unlisted number, or 0 when the system gave none, still leaves a
    // usable cause.
    SaveResult result{SaveResult::CannotWrite, error, SaveResult::Cause::Other};
    switch (systemError) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: // no room left for a file this large
        result.cause = SaveResult::Cause::DiskFull;
        break;
    // A missing folder and a path that is no folder are grouped with denied access, since each
    // means that the file cannot be placed there.
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
        result.cause = SaveResult::Cause::FolderNotWritable;
        break;
    default:
        break;
    }
    if (systemError != 0) {
        const QString system = QString::fromLocal8Bit(std::strerror(systemError));
        // The library's message may already contain the system's text, which is then not added
        // again.
        if (!result.error.contains(system))
            result.error += QStringLiteral(" (%1)").arg(system);
    }
    return result;
}

SaveResult saveWorkbook(const Workbook& book, const QString& path, FileFormat format)
{
    switch (format) {
    case FileFormat::Xlsx:
        return saveXlsx(book, path);
    case FileFormat::Html:
        return saveHtml(book, path);
    case FileFormat::Rtf:
        return saveRtf(book, path);
    }
    // Reached only with a value outside the enumeration, since each format returns above.
    return {SaveResult::InvalidContent, QStringLiteral("Unknown file format")};
}

} // namespace lumora::workbook
