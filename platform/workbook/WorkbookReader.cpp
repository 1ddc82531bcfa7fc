/*
 * Turns a workbook file into typed sheets and, on request, a sheet into a table of captions and
 * records. readWorkbook looks at the first bytes and hands over to readXlsx, which walks the XML
 * parts of a zip package, or to readXls, which asks freexl cell by cell. The Open XML path has a
 * fixed order: relationships and sheet list, then shared strings and date styles, then the cells,
 * because cells refer to strings and styles by index. Helpers report trouble through a bool and a
 * `why` text, which the readers turn into an error. One bad part or cell fails the whole read.
 */
#include "platform/workbook/WorkbookReader.h"

#include "platform/workbook/NumberFormat.h"
#include "platform/workbook/ZipPackage.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <freexl.h>

#include <optional>

namespace lumora::workbook {

namespace {

// Builds a fresh result, so the workbook handed back has no sheets even when the caller had
// already filled some in its own result.
ReadResult failure(const QString& message)
{
    ReadResult r;
    r.error = message;
    return r;
}

// Names the file without its folder; `why` is the detail in brackets, from an XML error, the
// package or freexl.
QString damaged(const QString& path, const QString& why)
{
    return QStringLiteral("The workbook %1 is damaged and cannot be read (%2).").arg(QFileInfo(path).fileName(), why);
}

// ---- Open XML ----

QString xmlError(const QXmlStreamReader& xml, const QString& part)
{
    return QStringLiteral("%1, line %2: %3").arg(part).arg(xml.lineNumber()).arg(xml.errorString());
}

// The relationship id attribute, whatever prefix or namespace version the file uses.
QString relationshipId(const QXmlStreamAttributes& attributes)
{
    // The local name must be exactly "id" and carry a namespace, so the plain sheetId attribute of
    // a sheet element does not match.
    for (const QXmlStreamAttribute& a : attributes) {
        if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
            return a.value().toString();
    }
    return {};
}

// Turns a relationship target into the name of a package entry, which has no leading slash. A
// relative target counts from the folder of the part that owns the relationships: "xl/" with
// "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml". `baseFolder` must be empty or end in a
// slash, since the two are simply joined.
QString resolveTarget(const QString& baseFolder, const QString& target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    // Each ".." drops the folder before it: "xl/" with "../data/a.xml" gives "data/a.xml".
    QStringList parts = (baseFolder + target).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList resolved;
    for (const QString& p : parts) {
        if (p == QLatin1String(".."))
            resolved.removeLast();
        else if (p != QLatin1String("."))
            resolved << p;
    }
    return resolved.join(QLatin1Char('/'));
}

// Fills `targets` with relationship id to entry name, so a sheet's id can be looked up later.
// `officeDocument` is set only when a relationship of that type is found and otherwise keeps the
// caller's value. `part` serves the error text alone.
bool readRelationships(const QByteArray& bytes, const QString& baseFolder, QHash<QString, QString>& targets,
                       QString& officeDocument, QString& why, const QString& part)
{
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
            const auto a = xml.attributes();
            const QString target = resolveTarget(baseFolder, a.value(QLatin1String("Target")).toString());
            targets.insert(a.value(QLatin1String("Id")).toString(), target);
            // Only the end of the type is compared, because its leading namespace differs between
            // the transitional and strict forms of Open XML.
            if (a.value(QLatin1String("Type")).endsWith(QLatin1String("/officeDocument")))
                officeDocument = target;
        }
    }
    // atEnd() is also true after a parse error, so the loop alone cannot tell a finished part from
    // a broken one; the other XML loops here need the same check.
    if (xml.hasError()) {
        why = xmlError(xml, part);
        return false;
    }
    return true;
}

// Text of an <si> or <is> element: its <t>, or the <t> of its runs; phonetic runs left out.
QString richText(QXmlStreamReader& xml)
{
    // The reader must stand on the start tag of the element. Its name is kept as the end mark, so
    // the same loop serves <si> and <is>, and on return the reader stands on the matching end tag,
    // ready for the caller's next readNext().
    QString text;
    const QString end = xml.name().toString();
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // Phonetic runs hold <t> elements of their own; while the counter is above zero their
            // text is passed over.
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

// Appends one string for each <si>, an empty one included, because cells refer to the strings by
// position. Skipping one would shift every later index.
bool readSharedStrings(const QByteArray& bytes, QStringList& strings, QString& why)
{
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings << richText(xml);
    }
    if (xml.hasError()) {
        why = xmlError(xml, QStringLiteral("shared strings"));
        return false;
    }
    return true;
}

// For every cell style (xf of cellXfs, in order): whether its number format shows a date.
bool readDateStyles(const QByteArray& bytes, std::vector<bool>& dateStyles, QString& why)
{
    QHash<int, QString> custom;
    QXmlStreamReader xml(bytes);
    // <xf> elements also stand under cellStyleXfs. Only those of cellXfs may be counted, since a
    // cell's style number is an index into that list alone.
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto a = xml.attributes();
            if (xml.name() == QLatin1String("numFmt")) {
                // The styles part puts the numFmt list before cellXfs, so the custom codes are
                // known by the time an <xf> asks for one.
                custom.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
            } else if (xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                // A code defined in the file wins over the built-in one of the same id. With no
                // code from either, the style counts as not a date.
                const QString code = custom.contains(id) ? custom.value(id) : NumberFormat::builtinCode(id);
                dateStyles.push_back(!code.isEmpty() && NumberFormat::isDateFormat(code));
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    if (xml.hasError()) {
        why = xmlError(xml, QStringLiteral("styles"));
        return false;
    }
    return true;
}

// "BC12" into row 12, column 55; false for anything else.
bool parseReference(QStringView ref, int& row, int& column)
{
    int i = 0;
    column = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        // Letters are digits in base 26 running from A = 1 to Z = 26: for "BC", B gives 2, then 2
        // * 26 + 3 = 55. The last allowed column, XFD, gives 24 * 676 + 6 * 26 + 4 = 16384.
        column = column * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    // Both a column and a row are required, so "12" and "BC" are refused.
    if (i == 0 || i == ref.size() || column > Worksheet::kMaxColumns)
        return false;
    bool ok = false;
    row = ref.mid(i).toInt(&ok);
    return ok && row >= 1 && row <= Worksheet::kMaxRows;
}

// What the cells of all sheets share. It holds references to readXlsx's own lists, so it must not
// outlive that call. `dateOffset` is the number of days added to a date serial before conversion.
struct SheetContext {
    const QStringList& sharedStrings;
    const std::vector<bool>& dateStyles;
    double dateOffset;
};

// Converts the raw text of one cell by its type attribute; a cell without one is a number, or a
// date if its style says so. An empty result with `bad` unset means an empty cell, while `bad` set
// makes readSheet give up. `bad` is only ever set to true here, so the caller must start it at
// false.
CellValue cellValue(const QString& type, const QString& raw, const QString& inlineText, int style,
                    const SheetContext& ctx, bool& bad)
{
    // The raw text is an index into the shared strings, not the text itself. This comes before the
    // test for empty text, so a missing index counts as bad rather than as an empty cell.
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = raw.toInt(&ok);
        if (!ok || index < 0 || index >= ctx.sharedStrings.size()) {
            bad = true;
            return {};
        }
        return CellValue::text(ctx.sharedStrings[index]);
    }
    // Inline text comes from <is>, not <v>, so `raw` is normally empty here and the test below
    // would lose the text.
    if (type == QLatin1String("inlineStr"))
        return CellValue::text(inlineText);
    if (raw.isEmpty())
        return {};
    // An error result such as #DIV/0! is kept as its text.
    if (type == QLatin1String("str") || type == QLatin1String("e"))
        return CellValue::text(raw);
    if (type == QLatin1String("b"))
        return CellValue::boolean(raw.trimmed() == QLatin1String("1") || raw.trimmed() == QLatin1String("true"));
    // ISO text is tried as a date with time, then as a date, then as a time. A time alone is
    // placed on 1899-12-30, day zero of the serial dates, which defaultDateFormat also takes as
    // the mark of a time without a date.
    if (type == QLatin1String("d")) {
        QDateTime dt = QDateTime::fromString(raw, Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(raw, Qt::ISODate), QTime(0, 0));
        if (!dt.isValid())
            dt = QDateTime(QDate(1899, 12, 30), QTime::fromString(raw, Qt::ISODateWithMs));
        return CellValue::dateTime(dt);
    }
    bool ok = false;
    const double number = raw.toDouble(&ok);
    if (!ok) {
        bad = true;
        return {};
    }
    // Dates are stored as plain numbers and only the style tells them apart. A style number
    // outside the list leaves the value a number.
    if (style >= 0 && style < int(ctx.dateStyles.size()) && ctx.dateStyles[std::size_t(style)])
        return CellValue::dateTime(CellValue::fromSerial(number + ctx.dateOffset));
    return CellValue::number(number);
}

// Reads the cells of one sheet part into `sheet`. `row` and `column` hold the position of the last
// cell seen, because both row numbers and cell references may be left out of the file. On failure
// the cells stored so far stay in `sheet`; readXlsx then discards the whole workbook.
bool readSheet(const QByteArray& bytes, Worksheet& sheet, const SheetContext& ctx, QString& why)
{
    QXmlStreamReader xml(bytes);
    int row = 0;
    int column = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            const int r = xml.attributes().value(QLatin1String("r")).toInt();
            // A row without a number follows the one before it. Setting the column to 0 makes the
            // first cell without a reference land in column 1.
            row = r > 0 ? r : row + 1;
            column = 0;
            continue;
        }
        if (xml.name() != QLatin1String("c"))
            continue;
        const auto a = xml.attributes();
        const QString type = a.value(QLatin1String("t")).toString();
        // A cell without a style attribute uses style 0, the first entry of the date styles.
        const int style = a.hasAttribute(QLatin1String("s")) ? a.value(QLatin1String("s")).toInt() : 0;
        int r = row;
        int c = column + 1;
        // A reference overrides the counted position; without one, `r` and `c` keep the row and
        // the next column.
        if (a.hasAttribute(QLatin1String("r")) && !parseReference(a.value(QLatin1String("r")), r, c)) {
            why = QStringLiteral("bad cell reference %1").arg(a.value(QLatin1String("r")));
            return false;
        }
        // Guards against a cell that comes before any row and has no reference, as sheet rows
        // start at 1.
        if (r < 1)
            r = 1;
        // Later cells count on from here: after C5, a cell without a reference is D5.
        row = r;
        column = c;
        QString raw;
        QString inlineText;
        // Present but empty differs from absent: a cell can have an <f> element without text, as
        // members of a shared formula do, and it is still a formula cell.
        std::optional<QString> formula;
        bool hasResult = false;
        // Collects the children up to the cell's own end tag before judging anything, since the
        // meaning of <v> depends on the type and on whether there is a formula.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                break;
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("v")) {
                raw = xml.readElementText();
                hasResult = true;
            } else if (xml.name() == QLatin1String("f")) {
                formula = xml.readElementText();
            } else if (xml.name() == QLatin1String("is")) {
                inlineText = richText(xml);
            } else {
                // Steps over the whole unknown element, so that nothing nested in it is taken for
                // a value or for the end of the cell.
                xml.skipCurrentElement();
            }
        }
        // A formula without its result (no value, or an empty one where only a text result may
        // be empty) has no value to give: it is not an empty cell.
        if (formula && (!hasResult || (raw.isEmpty() && type != QLatin1String("str")))) {
            sheet.setValue(r, c, CellValue::uncalculatedFormula(*formula));
            continue;
        }
        bool bad = false;
        const CellValue value = cellValue(type, raw, inlineText, style, ctx, bad);
        if (bad) {
            why = QStringLiteral("bad value in cell %1").arg(a.value(QLatin1String("r")));
            return false;
        }
        // Cells that carry only a style are not stored, so they do not widen the sheet's used
        // range.
        if (!value.isEmpty())
            sheet.setValue(r, c, value);
    }
    if (xml.hasError()) {
        why = xmlError(xml, sheet.name());
        return false;
    }
    return true;
}

// ---- classic workbooks ----

QString freexlError(int code)
{
    // Groups freexl's codes into phrases for the brackets of the "damaged" message; an ungrouped
    // code is shown as its number.
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("file not found");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("out of memory");
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
        return QStringLiteral("container structure is broken");
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("workbook stream is broken or missing");
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("unsupported character set");
    default:
        return QStringLiteral("error %1").arg(code);
    }
}

// Closes the freexl handle on every way out of readXls, the early error returns included. A handle
// that was not opened stays null and is left alone.
class FreexlHandle {
public:
    ~FreexlHandle()
    {
        if (handle)
            freexl_close(handle);
    }
    const void* handle = nullptr;
};

} // namespace

ReadResult readXlsx(const QString& path)
{
    const ZipPackage package(path);
    if (!package.isOpen())
        return failure(damaged(path, QStringLiteral("not a readable zip package")));
    QString why;
    QByteArray bytes;
    QHash<QString, QString> rootTargets;
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    // The package relationships name the workbook part. If they cannot be read from the package,
    // the usual xl/workbook.xml is tried; if they are there but are broken XML, the read fails.
    if (package.read(QStringLiteral("_rels/.rels"), bytes, why)) {
        QString office;
        if (!readRelationships(bytes, QString(), rootTargets, office, why, QStringLiteral("package relationships")))
            return failure(damaged(path, why));
        if (!office.isEmpty())
            workbookPart = office;
    }
    if (!package.read(workbookPart, bytes, why))
        return failure(damaged(path, why));

    struct SheetEntry {
        QString name;
        QString relId;
    };
    // Kept in the order the workbook lists them, which becomes the order of the sheets in the
    // result.
    std::vector<SheetEntry> entries;
    double dateOffset = 0;
    {
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("sheet"))
                entries.push_back({xml.attributes().value(QLatin1String("name")).toString(),
                                   relationshipId(xml.attributes())});
            else if (xml.name() == QLatin1String("workbookPr")) {
                const auto v = xml.attributes().value(QLatin1String("date1904"));
                if (v == QLatin1String("1") || v == QLatin1String("true"))
                    dateOffset = 1462;
            }
        }
        if (xml.hasError())
            return failure(damaged(path, xmlError(xml, QStringLiteral("workbook"))));
    }
    if (entries.empty())
        return failure(damaged(path, QStringLiteral("the workbook lists no sheets")));

    // A part's relationships lie in a _rels folder beside it: "xl/workbook.xml" gives the folder
    // "xl/" and "xl/_rels/workbook.xml.rels". For a part at the root, lastIndexOf gives -1, the
    // folder is empty and mid(0) takes the whole name.
    const int slash = int(workbookPart.lastIndexOf(QLatin1Char('/')));
    const QString folder = slash >= 0 ? workbookPart.left(slash + 1) : QString();
    const QString relsPart = folder + QStringLiteral("_rels/") + workbookPart.mid(slash + 1) + QStringLiteral(".rels");
    QHash<QString, QString> targets;
    QString sharedStringsPart = folder + QStringLiteral("sharedStrings.xml");
    QString stylesPart = folder + QStringLiteral("styles.xml");
    // Required, unlike the package relationships: without it no sheet id can be turned into a
    // part.
    if (!package.read(relsPart, bytes, why))
        return failure(damaged(path, why));
    {
        QString unused;
        if (!readRelationships(bytes, folder, targets, unused, why, QStringLiteral("workbook relationships")))
            return failure(damaged(path, why));
    }

    // A workbook without text may have no shared strings. The list then stays empty, and a cell
    // that still refers to one fails the range check in cellValue.
    QStringList sharedStrings;
    if (package.contains(sharedStringsPart)) {
        if (!package.read(sharedStringsPart, bytes, why) || !readSharedStrings(bytes, sharedStrings, why))
            return failure(damaged(path, why));
    }
    // Without a styles part no cell can be known as a date, so serials come out as plain numbers.
    std::vector<bool> dateStyles;
    if (package.contains(stylesPart)) {
        if (!package.read(stylesPart, bytes, why) || !readDateStyles(bytes, dateStyles, why))
            return failure(damaged(path, why));
    }

    ReadResult result;
    const SheetContext ctx{sharedStrings, dateStyles, dateOffset};
    for (const SheetEntry& entry : entries) {
        const QString part = targets.value(entry.relId);
        if (part.isEmpty())
            return failure(damaged(path, QStringLiteral("sheet %1 has no part").arg(entry.name)));
        // The sheet may get a changed name, as addWorksheet makes names fit and unique. The
        // reference stays valid while more sheets are added, since the workbook holds each sheet
        // by pointer.
        Worksheet& sheet = result.workbook.addWorksheet(entry.name);
        if (!package.read(part, bytes, why) || !readSheet(bytes, sheet, ctx, why))
            return failure(damaged(path, why));
    }
    return result;
}

ReadResult readXls(const QString& path)
{
    FreexlHandle xls;
    const QByteArray file = QFile::encodeName(path);
    int rc = freexl_open(file.constData(), &xls.handle);
    if (rc != FREEXL_OK)
        return failure(damaged(path, freexlError(rc)));
    // Asked before any cell is read, so a protected file gets its own message instead of being
    // called damaged.
    unsigned int info = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return failure(QStringLiteral("The workbook %1 is protected by a password and cannot be read.")
                           .arg(QFileInfo(path).fileName()));
    unsigned int sheets = 0;
    rc = freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &sheets);
    if (rc != FREEXL_OK)
        return failure(damaged(path, freexlError(rc)));
    if (sheets == 0)
        return failure(damaged(path, QStringLiteral("the workbook lists no sheets")));

    ReadResult result;
    for (unsigned short s = 0; s < sheets; ++s) {
        const char* name = nullptr;
        // freexl's size and cell calls work on the active worksheet, so it must be selected before
        // they are made.
        if ((rc = freexl_get_worksheet_name(xls.handle, s, &name)) != FREEXL_OK
            || (rc = freexl_select_active_worksheet(xls.handle, s)) != FREEXL_OK)
            return failure(damaged(path, freexlError(rc)));
        Worksheet& sheet = result.workbook.addWorksheet(QString::fromUtf8(name));
        unsigned int rows = 0;
        unsigned short columns = 0;
        if ((rc = freexl_worksheet_dimensions(xls.handle, &rows, &columns)) != FREEXL_OK)
            return failure(damaged(path, freexlError(rc)));
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue cell;
                if ((rc = freexl_get_cell_value(xls.handle, r, c, &cell)) != FREEXL_OK)
                    return failure(damaged(path, freexlError(rc)));
                CellValue value;
                // freexl hands over dates and times as text, so this path needs neither date
                // styles nor a date offset. Other cell types leave `value` empty, and the cell is
                // not stored.
                switch (cell.type) {
                case FREEXL_CELL_INT:
                    value = CellValue::number(cell.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    value = CellValue::number(cell.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    value = CellValue::text(QString::fromUtf8(cell.value.text_value));
                    break;
                case FREEXL_CELL_DATE:
                    value = CellValue::dateTime(QDate::fromString(QString::fromLatin1(cell.value.text_value), Qt::ISODate));
                    break;
                case FREEXL_CELL_DATETIME:
                    value = CellValue::dateTime(QDateTime::fromString(QString::fromLatin1(cell.value.text_value),
                                                                      QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                    break;
                case FREEXL_CELL_TIME:
                    value = CellValue::timeOfDay(QTime::fromString(QString::fromLatin1(cell.value.text_value),
                                                                   QStringLiteral("HH:mm:ss")));
                    break;
                default:
                    break;
                }
                // freexl counts rows and columns from 0, the sheet from 1: its (0, 0) is A1.
                if (!value.isEmpty())
                    sheet.setValue(int(r) + 1, int(c) + 1, value);
            }
        }
    }
    return result;
}

ReadResult readWorkbook(const QString& path)
{
    // The checks run from the plainest cause to the least: missing, cannot be opened, empty,
    // unknown content. Each gets its own message, and only then does a format reader open the file
    // again by its path.
    QFile file(path);
    const QString shortName = QFileInfo(path).fileName();
    if (!file.exists())
        return failure(QStringLiteral("The file %1 does not exist.").arg(shortName));
    if (!file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("The file %1 cannot be opened: %2").arg(shortName, file.errorString()));
    if (file.size() == 0)
        return failure(QStringLiteral("The file %1 is empty.").arg(shortName));
    // Eight bytes are enough for both tests: the zip signature takes four, that of the classic
    // container all eight. A shorter file gives a shorter `head`.
    const QByteArray head = file.read(8);
    file.close();
    if (head.startsWith("PK\x03\x04"))
        return readXlsx(path);
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        return readXls(path);
    return failure(QStringLiteral("The file %1 is not a workbook that can be read.").arg(shortName));
}

// With repeated captions the leftmost one wins. The index counts from the first used column, not
// from column A.
int SheetTable::column(const QString& caption) const
{
    const QString wanted = caption.trimmed();
    for (int i = 0; i < captions.size(); ++i) {
        if (captions[i].trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// `row` is the 0-based index of a record, not a row number of the sheet; `rowNumbers` translates
// it.
CellValue SheetTable::value(std::size_t row, const QString& caption) const
{
    const int c = column(caption);
    if (c < 0 || row >= rows.size() || c >= int(rows[row].size()))
        return {};
    return rows[row][std::size_t(c)];
}

// With a used range of B2:D5, row 2 gives three captions, and rows 3 to 5 give up to three records
// whose index 0 is column B. An empty sheet gives a table with no captions and no records.
SheetTable sheetTable(const Worksheet& sheet)
{
    SheetTable table;
    const auto used = sheet.usedRange();
    if (!used)
        return table;
    for (int c = used->firstColumn; c <= used->lastColumn; ++c)
        table.captions << sheet.value(used->firstRow, c).toString();
    for (int r = used->firstRow + 1; r <= used->lastRow; ++r) {
        std::vector<CellValue> record;
        bool any = false;
        for (int c = used->firstColumn; c <= used->lastColumn; ++c) {
            record.push_back(sheet.value(r, c));
            any = any || !record.back().isEmpty();
        }
        // Rows without a value, such as those that are only formatted, are left out, so record
        // indexes and sheet rows drift apart. The two lists must grow together for rowNumbers[i]
        // to belong to rows[i].
        if (any) {
            table.rows.push_back(std::move(record));
            table.rowNumbers.push_back(r);
        }
    }
    return table;
}

} // namespace lumora::workbook
