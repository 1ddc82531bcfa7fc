/*
 * Keeps the sheets of a workbook in memory, with their values, formats, column widths, outline
 * levels and merges. Writing a cell goes through cellAt, which checks the address and grows the
 * storage; reading goes through findCell, which gives null beyond the stored cells, so reading
 * neither grows a sheet nor throws. A cell holds only the number of its format in the sheet's own
 * table, where addFormat stores equal formats once. The workbook owns its sheets and gives each
 * added one a name that differs from the others by more than case.
 */
#include "platform/workbook/Workbook.h"

#include <QDataStream>
#include <QIODevice>

#include <stdexcept>

namespace lumora::workbook {

namespace {

// Addresses count from 1. Everything that grows the storage checks here first, so a bad address
// throws before anything changes.
void checkAddress(int row, int column)
{
    if (row < 1 || row > Worksheet::kMaxRows || column < 1 || column > Worksheet::kMaxColumns)
        throw std::out_of_range("cell address outside the worksheet");
}

void writeColor(QDataStream& out, const QColor& c)
{
    // All invalid colours are written alike, and the leading flag keeps them apart from a valid,
    // fully transparent black, whose value is also 0.
    out << c.isValid() << (c.isValid() ? c.rgba() : 0u);
}

// Turns a format into bytes so that formats can be looked up by content. A field missing here
// would make addFormat treat two formats that differ only in it as the same, and cells would
// silently take the look of the first one.
QByteArray formatKey(const CellFormat& f)
{
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << f.font.has_value();
    if (f.font) {
        out << f.font->name << f.font->size << f.font->bold << f.font->italic << f.font->underline
            << f.font->strikeOut << f.font->charset;
        writeColor(out, f.font->color);
    }
    writeColor(out, f.fill);
    for (const Border& b : f.borders) {
        out << int(b.style) << int(b.weight);
        writeColor(out, b.color);
    }
    out << int(f.horizontal) << int(f.vertical) << f.numberFormat;
    return key;
}

} // namespace

Worksheet::Worksheet(QString name) : m_name(std::move(name))
{
    // Format 0 is the default one and must exist before any lookup, as cells that are not stored
    // report number 0. Entering its key as well makes addFormat return 0 for a default format.
    m_formats.emplace_back();
    m_formatIds.insert(formatKey(m_formats.front()), 0);
}

const Worksheet::Cell* Worksheet::findCell(int row, int column) const
{
    if (row < 1 || row > int(m_rows.size()))
        return nullptr;
    const Row& r = m_rows[std::size_t(row - 1)];
    if (column < 1 || column > int(r.cells.size()))
        return nullptr;
    return &r.cells[std::size_t(column - 1)];
}

// Rows differ in length: each is stored only up to the furthest column touched so far. Writing to
// (5,3) of an empty sheet creates five rows, of which only the fifth has cells, three of them.
Worksheet::Cell& Worksheet::cellAt(int row, int column)
{
    checkAddress(row, column);
    if (row > int(m_rows.size()))
        m_rows.resize(std::size_t(row));
    Row& r = m_rows[std::size_t(row - 1)];
    if (column > int(r.cells.size()))
        r.cells.resize(std::size_t(column));
    return r.cells[std::size_t(column - 1)];
}

const CellValue& Worksheet::value(int row, int column) const
{
    // One shared empty value stands in for all cells that are not stored, so a reference can be
    // returned for any address, even one outside the sheet.
    static const CellValue empty;
    const Cell* c = findCell(row, column);
    return c ? c->value : empty;
}

void Worksheet::setValue(int row, int column, const CellValue& value)
{
    cellAt(row, column).value = value;
}

int Worksheet::formatId(int row, int column) const
{
    const Cell* c = findCell(row, column);
    return c ? c->formatId : 0;
}

const CellFormat& Worksheet::format(int row, int column) const
{
    return m_formats[std::size_t(formatId(row, column))];
}

int Worksheet::addFormat(const CellFormat& format)
{
    const QByteArray key = formatKey(format);
    const auto it = m_formatIds.constFind(key);
    if (it != m_formatIds.constEnd())
        return it.value();
    m_formats.push_back(format);
    const int id = int(m_formats.size()) - 1;
    m_formatIds.insert(key, id);
    return id;
}

// The id has to come from addFormat of the same sheet, since each sheet numbers its formats
// itself. It is checked before cellAt, so a wrong id does not create the cell.
void Worksheet::setFormatId(int row, int column, int id)
{
    if (id < 0 || id >= int(m_formats.size()))
        throw std::out_of_range("unknown cell format");
    cellAt(row, column).formatId = id;
}

void Worksheet::setFormat(int row, int column, const CellFormat& format)
{
    setFormatId(row, column, addFormat(format));
}

std::optional<double> Worksheet::columnWidth(int column) const
{
    if (column < 1 || column > int(m_columnWidths.size()))
        return std::nullopt;
    return m_columnWidths[std::size_t(column - 1)];
}

void Worksheet::setColumnWidth(int column, double width)
{
    // Only the column matters here; row 1 is passed as one that is valid.
    checkAddress(1, column);
    if (column > int(m_columnWidths.size()))
        m_columnWidths.resize(std::size_t(column));
    m_columnWidths[std::size_t(column - 1)] = width;
}

int Worksheet::rowOutlineLevel(int row) const
{
    if (row < 1 || row > int(m_rows.size()))
        return 0;
    return m_rows[std::size_t(row - 1)].outlineLevel;
}

void Worksheet::setRowOutlineLevel(int row, int level)
{
    checkAddress(row, 1);
    if (row > int(m_rows.size()))
        m_rows.resize(std::size_t(row));
    // The spreadsheet allows seven levels below the top.
    m_rows[std::size_t(row - 1)].outlineLevel = std::clamp(level, 0, 7);
}

// All checks come before the first change, so a rejected range leaves the sheet as it was.
void Worksheet::mergeCells(const Range& range)
{
    checkAddress(range.firstRow, range.firstColumn);
    checkAddress(range.lastRow, range.lastColumn);
    if (range.lastRow < range.firstRow || range.lastColumn < range.firstColumn)
        throw std::invalid_argument("merged range is reversed");
    for (const Range& r : m_merged) {
        // Ranges are apart when one ends before the other begins, in rows or in columns. Rows 1-2
        // and 3-4 are apart, as 2 < 3; a shared row and column is an overlap, and so is the same
        // range given twice.
        const bool apart = range.lastRow < r.firstRow || r.lastRow < range.firstRow
            || range.lastColumn < r.firstColumn || r.lastColumn < range.firstColumn;
        if (!apart)
            throw std::invalid_argument("merged ranges overlap");
    }
    m_merged.push_back(range);
    // Creates the last cell so that the stored rows reach the end of the merge. It stays empty, so
    // usedRange does not count it.
    cellAt(range.lastRow, range.lastColumn);
}

// Finds a merge only from its top left cell; for the other cells of the range isCoveredByMerge
// answers true instead.
std::optional<Range> Worksheet::mergeAt(int row, int column) const
{
    for (const Range& r : m_merged) {
        if (r.firstRow == row && r.firstColumn == column)
            return r;
    }
    return std::nullopt;
}

bool Worksheet::isCoveredByMerge(int row, int column) const
{
    for (const Range& r : m_merged) {
        if (r.contains(row, column) && !(r.firstRow == row && r.firstColumn == column))
            return true;
    }
    return false;
}

// Counts the stored cells of the row, including empty ones that were created on the way to a later
// column.
int Worksheet::columnCount(int row) const
{
    if (row < 1 || row > int(m_rows.size()))
        return 0;
    return int(m_rows[std::size_t(row - 1)].cells.size());
}

std::optional<Range> Worksheet::usedRange() const
{
    std::optional<Range> used;
    for (int r = 1; r <= int(m_rows.size()); ++r) {
        const Row& row = m_rows[std::size_t(r - 1)];
        for (int c = 1; c <= int(row.cells.size()); ++c) {
            const Cell& cell = row.cells[std::size_t(c - 1)];
            // An empty cell still counts as used when it has a format of its own, such as a fill
            // or a border.
            if (cell.value.isEmpty() && cell.formatId == 0)
                continue;
            if (!used) {
                used = Range{r, c, r, c};
                continue;
            }
            // The range widens with each used cell: values in B2 and D5 give rows 2 to 5 and
            // columns 2 to 4. A sheet without any used cell returns no range.
            used->firstRow = std::min(used->firstRow, r);
            used->lastRow = std::max(used->lastRow, r);
            used->firstColumn = std::min(used->firstColumn, c);
            used->lastColumn = std::max(used->lastColumn, c);
        }
    }
    return used;
}

QString Workbook::fitSheetName(const QString& name)
{
    QString fitted;
    for (const QChar ch : name) {
        static const QString forbidden = QStringLiteral("[]:*?/\\");
        // Replaced one for one, so "Q1/Q2" becomes "Q1_Q2".
        fitted += forbidden.contains(ch) ? QChar('_') : ch;
    }
    // A name may not begin or end with an apostrophe.
    while (fitted.startsWith(QLatin1Char('\'')))
        fitted.remove(0, 1);
    while (fitted.endsWith(QLatin1Char('\'')))
        fitted.chop(1);
    fitted = fitted.trimmed();
    if (fitted.isEmpty())
        fitted = QStringLiteral("Sheet1");
    return fitted.left(kMaxSheetNameLength);
}

// Compares the name as given, without fitting it first. The sheet stays owned by the workbook.
Worksheet* Workbook::findWorksheet(const QString& name)
{
    for (auto& sheet : m_sheets) {
        if (sheet->name().compare(name, Qt::CaseInsensitive) == 0)
            return sheet.get();
    }
    return nullptr;
}

Worksheet& Workbook::addWorksheet(const QString& name)
{
    const QString base = fitSheetName(name);
    QString unique = base;
    // A second "Data" becomes "Data (2)", a third "Data (3)". The base is shortened by the length
    // of the suffix, so the number survives in a name that is already at the limit.
    for (int n = 2; findWorksheet(unique); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        unique = base.left(kMaxSheetNameLength - suffix.size()) + suffix;
    }
    // Sheets are held by pointer, so the returned reference stays valid when more are added.
    m_sheets.push_back(std::unique_ptr<Worksheet>(new Worksheet(unique)));
    return *m_sheets.back();
}

QStringList Workbook::worksheetNames() const
{
    QStringList names;
    for (const auto& sheet : m_sheets)
        names << sheet->name();
    return names;
}

} // namespace lumora::workbook
