/*
 * Turns the visible columns and rows of an ExportSource into cells of a workbook and saves the
 * result as Open XML, HTML or RTF. ExportDBGrid settles the sheet and the block's offsets, then
 * runs writeHeader, writeData and closeSheet, which share their progress through one Run. When a
 * sheet is full, writeData closes it and continues on a new one under a fresh header. m_rowOffset
 * and m_colOffset count the rows and columns before the block, while sheet cells are numbered from
 * 1. The exporter owns the workbook until it is taken, replaced or released, and m_sheet points
 * into it, so the two must change together.
 */
#include "framework/export/TDBGrid2Excel.h"

#include "platform/workbook/WorkbookWriter.h"

#include <QHash>

#include <stdexcept>

namespace lumora::gridexport {

using workbook::Border;
using workbook::CellFormat;
using workbook::CellValue;
using workbook::Edge;
using workbook::LineStyle;
using workbook::LineWeight;
using workbook::Range;
using workbook::Worksheet;

namespace {

// Thrown by Abort() and caught by SaveDBGridAs.
struct ExportAborted {
    const char* text = "Aborted by user!";
};

// An empty result means no line at all, so callers leave the edges of the cell format unset.
std::optional<Border> headerBorder(TDBGrid2Excel::TBorderStyle style, const QColor& color)
{
    switch (style) {
    case TDBGrid2Excel::BorderStyleSingleHair:
        return Border{LineStyle::Continuous, LineWeight::Hairline, color};
    case TDBGrid2Excel::BorderStyleSingleThick:
        return Border{LineStyle::Continuous, LineWeight::Thick, color};
    case TDBGrid2Excel::BorderStyleSingleThin:
        return Border{LineStyle::Continuous, LineWeight::Thin, color};
    case TDBGrid2Excel::BorderStyleDouble:
        return Border{LineStyle::Double, LineWeight::Thin, color};
    case TDBGrid2Excel::BorderStyleNone:
        break;
    }
    return std::nullopt;
}

// Data and group rows draw the double line thick; any other style draws nothing.
std::optional<Border> detailBorder(TDBGrid2Excel::TBorderStyle style, const QColor& color)
{
    // Only the double line differs from the header's; the single styles and none are resolved by
    // headerBorder.
    if (style == TDBGrid2Excel::BorderStyleDouble)
        return Border{LineStyle::Double, LineWeight::Thick, color};
    return headerBorder(style, color);
}

// Right is tested before centre, and whatever is neither, justified text included, becomes left.
workbook::HAlign horizontal(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return workbook::HAlign::Right;
    if (a & Qt::AlignHCenter)
        return workbook::HAlign::Centre;
    return workbook::HAlign::Left;
}

// Text dates as SQLite hands them back become real dates; an empty text is no date at all.
QVariant asDateValue(const QVariant& v)
{
    if (v.metaType().id() != QMetaType::QString)
        return v;
    const QString s = v.toString().trimmed();
    if (s.isEmpty())
        return {};
    // A full date is tried before a bare time such as "14:30:00". Text that is neither comes back
    // unchanged and is written as text.
    const QDateTime dt = DateOfText(s);
    if (dt.isValid())
        return dt;
    const QTime t = QTime::fromString(s, Qt::ISODateWithMs);
    return t.isValid() ? QVariant(t) : v;
}

// A date and time at exactly midnight counts as a plain date, as does a value of any other type.
bool hasTimeOfDay(const QVariant& v)
{
    return v.metaType().id() == QMetaType::QDateTime && v.toDateTime().time() != QTime(0, 0);
}

} // namespace

struct TDBGrid2Excel::Group {
    int column;      // index into the source's columns
    // Also the index into Run::columns, counted from 0.
    int sheetColumn; // visible columns before it
    QString lastValue;
};

// State of one ExportDBGrid call. It refers to the source without owning it, and visible and
// columns run in parallel: entry i of both describes the same exported column.
struct TDBGrid2Excel::Run {
    const ExportSource& source;
    std::vector<int> visible; // source column indexes in display order
    std::vector<ExportColumn> columns;
    int written = 0;          // columns written in the current row
    int firstDataRow = 0;     // first data row of the current sheet
    int currentRow = 0;
    int sheetRows = 0;        // data and group rows on the current sheet
    std::vector<Group> groups;
    // False makes writeGroupTitles write every level for the next record, whatever the last values
    // were.
    bool groupsOpen = false;
    // Maps a key built in writeData to a format id of the current sheet; writeHeader empties it
    // because ids from one sheet must not be used on the next.
    QHash<QString, int> formatIds; // per sheet
};

TDBGrid2Excel::TDBGrid2Excel()
{
    // Header captions use this font only when OriginalHeaderFont is off; group titles use
    // GroupFont in every case.
    HeaderFont.bold = true;
    GroupFont.size = 12;
    GroupFont.bold = true;
}

TDBGrid2Excel::~TDBGrid2Excel() = default;

bool TDBGrid2Excel::setRowsPerSheet(int rows)
{
    // With StartRow 0 the smallest accepted value is 2: the title in row 1 and one record in row
    // 2. The check uses StartRow as it is now, so set StartRow first.
    if (rows <= StartRow + 1 || rows > kMaxRowsPerSheet)
        return false;
    m_rowsPerSheet = rows;
    return true;
}

void TDBGrid2Excel::Abort()
{
    // The exception passes through the event that called this. SaveDBGridAs turns it into
    // kAborted; a caller that runs ExportDBGrid directly receives it.
    throw ExportAborted{};
}

void TDBGrid2Excel::setWorkbook(std::unique_ptr<workbook::Workbook> book)
{
    m_book = std::move(book);
    // The old sheet pointer led into the workbook just replaced.
    m_sheet = nullptr;
}

std::unique_ptr<workbook::Workbook> TDBGrid2Excel::takeWorkbook()
{
    m_sheet = nullptr;
    return std::move(m_book);
}

void TDBGrid2Excel::setWorkSheet(Worksheet* sheet)
{
    if (!sheet) {
        m_book.reset();
        m_sheet = nullptr;
        return;
    }
    // Sheets are matched by address. Without a held workbook the loop does not run and the call
    // throws.
    for (int i = 0; m_book && i < m_book->worksheetCount(); ++i) {
        if (&m_book->worksheet(i) == sheet) {
            m_sheet = sheet;
            return;
        }
    }
    throw std::invalid_argument("the sheet does not belong to the exporter's workbook");
}

QString TDBGrid2Excel::ConvertDateTimeFormat(const QString& pattern)
{
    QString out = pattern;
    out.replace(QStringLiteral("ampm"), QStringLiteral("AM/PM"), Qt::CaseInsensitive);
    out.replace(QStringLiteral("a/p"), QStringLiteral("AM/PM"), Qt::CaseInsensitive);
    // In a spreadsheet an m next to hours or seconds means minutes, so "hh:nn:ss" becomes
    // "hh:mm:ss". Each z becomes a 0 digit, so "zzz" gives "000".
    out.replace(QLatin1Char('n'), QLatin1Char('m'));
    out.replace(QLatin1Char('z'), QLatin1Char('0'));
    return out;
}

// The value matters only for DateTime columns without a display format; for the other kinds the
// column alone decides.
QString TDBGrid2Excel::numberFormatFor(const ExportColumn& column, const QVariant& value) const
{
    switch (column.kind) {
    case FieldKind::Integer:
    case FieldKind::Float:
    case FieldKind::Bcd:
    case FieldKind::FmtBcd: {
        // A bare S or s would be read as seconds.
        QString f = column.displayFormat;
        // Both replacements are case-sensitive, so the second does not touch what the first
        // escaped: "0 pcs" becomes "0 pc\s".
        f.replace(QLatin1Char('S'), QStringLiteral("\\S"));
        f.replace(QLatin1Char('s'), QStringLiteral("\\s"));
        return f;
    }
    case FieldKind::Currency:
        return column.displayFormat.isEmpty() ? QStringLiteral("#,##0.00") : column.displayFormat;
    case FieldKind::Date:
        return ConvertDateTimeFormat(column.displayFormat.isEmpty() ? ShortDateFormat : column.displayFormat);
    case FieldKind::Time:
        return ConvertDateTimeFormat(column.displayFormat.isEmpty() ? ShortTimeFormat : column.displayFormat);
    case FieldKind::DateTime:
        if (!column.displayFormat.isEmpty())
            return ConvertDateTimeFormat(column.displayFormat);
        // The value may still be date text, so it is converted before the test. Cells of one
        // column can thus get different formats: 14:30 on a day shows date and time, midnight
        // shows the date alone.
        if (hasTimeOfDay(asDateValue(value)))
            return ConvertDateTimeFormat(ShortDateFormat + QLatin1Char(' ') + ShortTimeFormat);
        return ConvertDateTimeFormat(ShortDateFormat);
    default:
        return {};
    }
}

// Needs a held workbook. It also puts the offsets back to StartRow and StartCol, so a sheet begun
// by a split starts there even when the export was given its own Row and Col.
void TDBGrid2Excel::addSheet()
{
    m_sheet = &m_book->addWorksheet(WorksheetName.isEmpty() ? QStringLiteral("Sheet1") : WorksheetName);
    // Group titles stand above the rows they head, so the outline's summary rows must be above
    // too.
    m_sheet->setOutlineSummaryBelow(false);
    m_colOffset = StartCol;
    m_rowOffset = StartRow;
    if (OnWorksheetCreate)
        OnWorksheetCreate(*m_sheet);
}

void TDBGrid2Excel::ExportDBGrid(bool NewSheet, int Row, int Col)
{
    if (!DBGrid)
        throw std::invalid_argument("no grid to export");
    bool isNew = false;
    // Without a workbook a sheet is added even when NewSheet is false. With one, NewSheet false
    // continues on the current sheet, then on the active one, and adds a sheet only if there is
    // neither.
    if (!m_book) {
        m_book = std::make_unique<workbook::Workbook>();
        addSheet();
        isNew = true;
    } else if (NewSheet) {
        addSheet();
        isNew = true;
    } else if (!m_sheet) {
        m_sheet = m_book->activeWorksheet();
        if (!m_sheet) {
            addSheet();
            isNew = true;
        }
    }

    // One negative argument is enough to ignore both.
    if (Row < 0 || Col < 0) {
        m_colOffset = StartCol;
        const std::optional<Range> used = m_sheet->usedRange();
        const bool singleCell = !used || (used->rowCount() == 1 && used->columnCount() == 1);
        // Content in rows 1 to 10 with StartRow 0 gives offset 10, so the title lands in row 11;
        // StartRow 2 would leave two blank rows between. A used range of a single cell is treated
        // like an empty sheet.
        m_rowOffset = isNew || singleCell ? StartRow : used->firstRow + used->rowCount() + StartRow - 1;
    } else {
        m_colOffset = Col;
        m_rowOffset = Row;
    }

    // The initialisers are positional and must follow the order of Run's members.
    Run run{*DBGrid, {}, {}, 0, 0, 0, 0, {}, false, {}};
    for (int i = 0; i < DBGrid->columnCount(); ++i) {
        ExportColumn c = DBGrid->column(i);
        if (!c.visible)
            continue;
        run.visible.push_back(i);
        run.columns.push_back(std::move(c));
    }
    // The order matters: writeHeader sets the first data row that writeData starts from, and
    // closeSheet works out its ranges from where writing stopped.
    writeHeader(run);
    writeData(run);
    closeSheet(run);
}

// Runs for every sheet, even with the header switched off, because it also sets the column widths,
// clears the format ids and fixes the first data row.
void TDBGrid2Excel::writeHeader(Run& run)
{
    Worksheet& sheet = *m_sheet;
    run.formatIds.clear();
    run.written = 0;
    const int row = m_rowOffset + 1;
    for (std::size_t i = 0; i < run.columns.size(); ++i) {
        const ExportColumn& column = run.columns[i];
        const int col = m_colOffset + ++run.written;
        if (SetColumnsWidth)
            sheet.setColumnWidth(col, column.width * kWidthFactor);
        if (!ExportHeader())
            continue;
        sheet.setValue(row, col, CellValue::text(column.caption));
        CellFormat f;
        if (!(DisableFormat & foFont)) {
            f.font = OriginalHeaderFont ? column.titleFont : HeaderFont;
            const QColor fill = OriginalHeaderColor ? column.titleColor : HeaderColor;
            if (fill.isValid())
                f.fill = fill;
        }
        // The text format keeps a caption that looks like a number or date as it was typed.
        if (!(DisableFormat & foNumberFormat))
            f.numberFormat = QStringLiteral("@");
        if (!(DisableFormat & foBorders)) {
            if (const auto b = headerBorder(HeaderBorderStyle, HeaderBorderColor))
                f.borders = {*b, *b, *b, *b};
        }
        if (!(DisableFormat & foAlignment)) {
            f.horizontal = horizontal(column.titleAlignment);
            f.vertical = workbook::VAlign::Centre;
        }
        sheet.setFormat(row, col, f);
        if (AfterHeaderCell)
            AfterHeaderCell(CellRef{&sheet, row, col}, int(i), column);
    }
    if (ExportHeader() && run.written > 0 && AfterHeader)
        AfterHeader(sheet, Range{row, m_colOffset + 1, row, m_colOffset + run.written});
    // With offset 0 the data starts in row 2 under a header and in row 1 without one.
    run.firstDataRow = m_rowOffset + m_rowsPerHeader + 1;
    run.currentRow = run.firstDataRow;
    run.sheetRows = 0;
}

// Group fields are matched against column captions, not field names, ignoring case and outer
// spaces. The first matching column wins, a name that matches none is skipped, and the order of
// GroupFields is the order of nesting.
void TDBGrid2Excel::prepareGroups(Run& run)
{
    run.groups.clear();
    for (const QString& wanted : GroupFields) {
        for (std::size_t i = 0; i < run.columns.size(); ++i) {
            if (run.columns[i].caption.trimmed().compare(wanted.trimmed(), Qt::CaseInsensitive) == 0) {
                run.groups.push_back(Group{run.visible[i], int(i), QString()});
                break;
            }
        }
    }
    run.groupsOpen = false;
}

// Finds the outermost group whose value differs from the last title and writes that title and all
// deeper ones. With groups City and Shop, a new City repeats the Shop title even if the shop's
// value is the same; a new Shop alone writes one title. Records are compared only with the one
// before, so unsorted records produce repeated titles.
void TDBGrid2Excel::writeGroupTitles(Run& run, int record)
{
    Worksheet& sheet = *m_sheet;
    std::size_t first = run.groups.size();
    for (std::size_t g = 0; g < run.groups.size(); ++g) {
        const QString value = run.source.value(record, run.groups[g].column).toString();
        if (!run.groupsOpen || value != run.groups[g].lastValue) {
            first = g;
            break;
        }
    }
    for (std::size_t g = first; g < run.groups.size(); ++g) {
        Group& group = run.groups[g];
        group.lastValue = run.source.value(record, group.column).toString();
        const int row = run.currentRow;
        const int lastColumn = m_colOffset + int(run.columns.size());
        const Range range{row, m_colOffset + 1, row, lastColumn};
        for (int col = range.firstColumn; col <= range.lastColumn; ++col) {
            CellFormat f;
            f.font = GroupFont;
            if (GroupColor.isValid())
                f.fill = GroupColor;
            if (const auto b = detailBorder(GroupBorderStyle, GroupBorderColor)) {
                f.border(Edge::Left) = f.border(Edge::Bottom) = f.border(Edge::Right) = *b;
                // In the first data row the header's bottom edge already serves as the top line,
                // so a second one is not drawn over it.
                const bool topDrawn = row == run.firstDataRow && row > 1 && sheet.format(row - 1, col).border(Edge::Bottom).isSet();
                if (!topDrawn)
                    f.border(Edge::Top) = *b;
            }
            sheet.setFormat(row, col, f);
        }
        const int titleColumn = m_colOffset + group.sheetColumn + 1;
        sheet.setValue(row, titleColumn, CellValue::fromVariant(group.lastValue));
        // With two groups the titles get levels 1 and 2, and writeData puts the records at level
        // 3.
        sheet.setRowOutlineLevel(row, int(g) + 1);
        if (AfterGroupTitle)
            AfterGroupTitle(int(g), range, CellRef{&sheet, row, titleColumn});
        ++run.currentRow;
        ++run.sheetRows;
    }
    run.groupsOpen = true;
}

void TDBGrid2Excel::writeData(Run& run)
{
    prepareGroups(run);
    const int records = run.source.rowCount();
    // The parts of each column's data format that do not change from row to row.
    std::vector<CellFormat> base(run.columns.size());
    // The top edge and the number format are left out here, since they depend on the row above and
    // on the value.
    for (std::size_t i = 0; i < run.columns.size(); ++i) {
        const ExportColumn& column = run.columns[i];
        CellFormat& f = base[i];
        if (!(DisableFormat & foFont)) {
            f.font = OriginalDetailFont ? column.font : DetailFont;
            const QColor fill = OriginalDetailColor ? column.color : DetailColor;
            if (fill.isValid())
                f.fill = fill;
        }
        if (!(DisableFormat & foBorders)) {
            if (const auto b = detailBorder(DetailBorderStyle, DetailBorderColor))
                f.border(Edge::Left) = f.border(Edge::Bottom) = f.border(Edge::Right) = *b;
        }
        if (!(DisableFormat & foAlignment))
            f.horizontal = horizontal(column.alignment);
    }
    const std::optional<Border> top =
        DisableFormat & foBorders ? std::nullopt : detailBorder(DetailBorderStyle, DetailBorderColor);

    for (int record = 0; record < records; ++record) {
        Worksheet& sheet = *m_sheet;
        run.written = 0;
        if (!run.groups.empty())
            writeGroupTitles(run, record);
        const int row = run.currentRow;
        for (std::size_t i = 0; i < run.columns.size(); ++i) {
            const ExportColumn& column = run.columns[i];
            const int source = run.visible[i];
            const int col = m_colOffset + ++run.written;
            const bool groupColumn = std::any_of(run.groups.begin(), run.groups.end(),
                                                 [&](const Group& g) { return g.column == source; });
            // The value stands in the group title instead. The column has already been counted, so
            // the cells to its right keep their places, and AfterDetailCell is not called for it.
            if (groupColumn && ClearGroupFields)
                continue;

            const QVariant stored = run.source.value(record, source);
            CellValue value;
            switch (column.kind) {
            case FieldKind::None:
                break;
            case FieldKind::Text:
            case FieldKind::Boolean: {
                const QString text = run.source.displayText(record, source);
                if (!text.isEmpty())
                    value = CellValue::text(text);
                break;
            }
            case FieldKind::FmtBcd:
                if (!stored.isNull())
                    value = CellValue::number(stored.toDouble());
                break;
            case FieldKind::Date:
            case FieldKind::Time:
            case FieldKind::DateTime:
                value = CellValue::fromVariant(asDateValue(stored));
                break;
            default:
                value = CellValue::fromVariant(stored);
                break;
            }
            sheet.setValue(row, col, value);

            // Neighbouring cells share an edge: a bottom line above, or a top line already on this
            // cell, makes another top line unnecessary. The row test keeps the lookup from going
            // above row 1.
            const bool topDrawn = sheet.format(row, col).border(Edge::Top).isSet()
                || (row > 1 && sheet.format(row - 1, col).border(Edge::Bottom).isSet());
            const QString code = DisableFormat & foNumberFormat ? QString() : numberFormatFor(column, stored);
            // A column's format varies only by top edge and number format, so a key such as
            // "d2|1|0.00" stands for one format and each is added once per sheet. The number
            // format is inserted last so that a percent sign in it is not taken for a placeholder.
            const QString key = QStringLiteral("d%1|%2|%3").arg(i).arg(topDrawn).arg(code);
            auto id = run.formatIds.constFind(key);
            if (id == run.formatIds.constEnd()) {
                CellFormat f = base[i];
                if (top && !topDrawn)
                    f.border(Edge::Top) = *top;
                f.numberFormat = code;
                id = run.formatIds.insert(key, sheet.addFormat(f));
            }
            sheet.setFormatId(row, col, id.value());
            if (!run.groups.empty())
                sheet.setRowOutlineLevel(row, int(run.groups.size()) + 1);
            // Called after value and format are set, so the event can override both. The record
            // number counts from 1 across all sheets, the column index from 0 among the visible
            // columns.
            if (AfterDetailCell)
                AfterDetailCell(CellRef{&sheet, row, col}, record + 1, int(i), column);
        }
        if (run.written > 0 && AfterDetailRow)
            AfterDetailRow(sheet, Range{row, m_colOffset + 1, row, m_colOffset + run.written}, record + 1);
        ++run.currentRow;
        ++run.sheetRows;

        // currentRow is the next free row: with a limit of 3 and a title in row 1, records fill
        // rows 2 and 3, and the move to 4 starts a new sheet. The test for a further record avoids
        // a last sheet holding only a header.
        if (run.currentRow > m_rowsPerSheet && record + 1 < records) {
            // closeSheet must come first, because it reports on m_sheet and the offsets, which
            // addSheet replaces.
            closeSheet(run);
            addSheet();
            writeHeader(run);
            // Makes the new sheet open with its full set of group titles, even in the middle of a
            // group.
            run.groupsOpen = false;
        }
    }
    // Written once, on the last sheet, and before closeSheet so that the ranges given to the
    // events include it.
    if (ExportFooter && records > 0 && run.source.hasFooter())
        writeFooter(run);
}

void TDBGrid2Excel::writeFooter(Run& run)
{
    Worksheet& sheet = *m_sheet;
    const int row = run.currentRow;
    int n = 0;
    for (const ExportColumn& column : run.columns) {
        const int col = m_colOffset + ++n;
        sheet.setValue(row, col, CellValue::fromVariant(column.footerValue));
        CellFormat f;
        if (!(DisableFormat & foFont)) {
            f.font = OriginalDetailFont ? column.font : DetailFont;
            // Changes the copy in this cell's format; the column's font and DetailFont stay as
            // they are.
            f.font->bold = true;
        }
        if (!(DisableFormat & foBorders)) {
            if (const auto b = detailBorder(DetailBorderStyle, DetailBorderColor))
                f.borders = {*b, *b, *b, *b};
        }
        if (!(DisableFormat & foAlignment))
            f.horizontal = horizontal(column.alignment);
        // A footer given as text, such as a label, gets no number format; other values take the
        // column's own.
        const QMetaType::Type type = QMetaType::Type(column.footerValue.metaType().id());
        if (!(DisableFormat & foNumberFormat) && type != QMetaType::QString)
            f.numberFormat = numberFormatFor(column, column.footerValue);
        sheet.setFormat(row, col, f);
    }
    ++run.currentRow;
    ++run.sheetRows;
}

// Reports the finished sheet to the events, so AfterDetail and AfterExport fire once per sheet of
// a split export. Data rows include group titles and the footer. With offset 0, a header and five
// records, AfterDetail gets rows 2 to 6 and AfterExport rows 1 to 6. Without columns neither is
// called.
void TDBGrid2Excel::closeSheet(Run& run)
{
    Worksheet& sheet = *m_sheet;
    const int columns = run.written > 0 ? run.written : int(run.columns.size());
    const int dataRows = run.currentRow - run.firstDataRow;
    if (dataRows > 0 && columns > 0 && AfterDetail)
        AfterDetail(sheet, Range{run.firstDataRow, m_colOffset + 1, run.currentRow - 1, m_colOffset + columns});
    if (AfterExport && columns > 0 && m_rowsPerHeader + dataRows > 0)
        AfterExport(sheet, Range{m_rowOffset + 1, m_colOffset + 1, m_rowOffset + m_rowsPerHeader + dataRows,
                                 m_colOffset + columns});
}

int TDBGrid2Excel::SaveAs(const QString& FileName)
{
    if (!m_book)
        return kNoWorkbook;
    // Four characters cover ".htm" and ".rtf" with their dot, but only "html" of ".html". Case is
    // ignored.
    const QString ending = FileName.right(4).toLower();
    workbook::FileFormat format = workbook::FileFormat::Xlsx;
    if (ending == QLatin1String(".htm") || ending == QLatin1String("html"))
        format = workbook::FileFormat::Html;
    else if (ending == QLatin1String(".rtf"))
        format = workbook::FileFormat::Rtf;
    const workbook::SaveResult result = workbook::saveWorkbook(*m_book, FileName, format);
    // Overwritten by every save that reaches the writer, a successful one too; the workbook stays
    // held, so it can be saved again.
    m_lastError = result.error;
    m_lastCause = result.cause;
    return result.code;
}

// Only an abort is caught here; any other exception leaves with the workbook still held.
int TDBGrid2Excel::SaveDBGridAs(const QString& FileName)
{
    try {
        ExportDBGrid();
    } catch (const ExportAborted&) {
        // Drops the whole workbook, including sheets it held before this export.
        setWorkbook(nullptr);
        m_lastError = QStringLiteral("Aborted by user!");
        return kAborted;
    }
    const int result = SaveAs(FileName);
    // Released even when saving failed; the reason remains in lastError() and lastCause().
    setWorkbook(nullptr);
    return result;
}

} // namespace lumora::gridexport
