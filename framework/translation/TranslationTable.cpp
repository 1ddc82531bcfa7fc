/*
 * Reads the phrase table from its text form and answers exact lookups in it. parse walks the lines
 * as a small state machine over the two sections, storing rows in file order and indexing each
 * Chinese phrase by the position of its first row. builtIn does this once for the embedded
 * resource and shares the result, and find goes through the index to the row.
 */
#include "framework/translation/TranslationTable.h"

#include <QFile>

#include <stdexcept>

// Resources of a static library are registered by hand before first use.
static void initTranslationResource()
{
    // The macro refers to a function of the global namespace, so its caller has to stand outside
    // lumora.
    Q_INIT_RESOURCE(translation);
}

namespace lumora {

namespace {

[[noreturn]] void fail(int lineNo, const QString& why)
{
    throw std::runtime_error(QStringLiteral("translation table line %1: %2").arg(lineNo).arg(why).toStdString());
}

} // namespace

// Format: lines starting with "#" are comments; blank lines are ignored; "[table]" opens the
// fixed rows and "[added]" the added rows; a row is "Chinese<TAB>English"; a line holding only
// "~" is an empty row of the fixed table.
TranslationTable TranslationTable::parse(const QString& text)
{
    TranslationTable table;
    enum class Section { None, Table, Added } section = Section::None;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Splitting at the line feed leaves a carriage return behind in files with Windows line
        // ends; without the cut it would become part of the English text.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const int lineNo = i + 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line == QLatin1String("[table]")) {
            if (section != Section::None)
                fail(lineNo, QStringLiteral("[table] must come first"));
            section = Section::Table;
            continue;
        }
        if (line == QLatin1String("[added]")) {
            if (section != Section::Table)
                fail(lineNo, QStringLiteral("[added] must follow [table]"));
            section = Section::Added;
            // The count is fixed when the added rows begin; a table without an [added] section
            // gets its count after the loop.
            table.m_builtInCount = static_cast<int>(table.m_rows.size());
            continue;
        }
        if (section == Section::None)
            fail(lineNo, QStringLiteral("row before [table]"));
        TranslationRow row;
        // An empty row is stored to hold its place in the numbering of the fixed table but is not
        // indexed, so find never returns it.
        if (line == QLatin1String("~")) {
            if (section != Section::Table)
                fail(lineNo, QStringLiteral("empty rows belong to the fixed table"));
        } else {
            const QStringList cells = line.split(QLatin1Char('\t'));
            if (cells.size() != 2 || cells[0].isEmpty() || cells[1].isEmpty())
                fail(lineNo, QStringLiteral("expected Chinese<TAB>English"));
            row = {cells[0], cells[1]};
            // A phrase listed twice is found at its first row.
            if (!table.m_firstRow.contains(row.chinese))
                table.m_firstRow.insert(row.chinese, static_cast<int>(table.m_rows.size()));
        }
        table.m_rows.push_back(row);
    }
    if (section == Section::Table)
        table.m_builtInCount = static_cast<int>(table.m_rows.size());
    return table;
}

const TranslationTable& TranslationTable::builtIn()
{
    // Loaded at the first call and kept until the program ends. If loading throws, the static
    // stays uninitialised and the next call tries again.
    static const TranslationTable table = [] {
        initTranslationResource();
        QFile file(QStringLiteral(":/translation/TranslationTable.txt"));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("the translation table is not built into the program");
        return parse(QString::fromUtf8(file.readAll()));
    }();
    return table;
}

std::optional<QString> TranslationTable::find(const QString& chinese, int column) const
{
    if (column != 0 && column != 1)
        return std::nullopt;
    const auto it = m_firstRow.constFind(chinese);
    if (it == m_firstRow.constEnd())
        return std::nullopt;
    // The index is in range because parse enters the current row count just before it appends that
    // row, and rows are not removed.
    const TranslationRow& row = m_rows[static_cast<std::size_t>(*it)];
    return column == 0 ? row.chinese : row.english;
}

} // namespace lumora
