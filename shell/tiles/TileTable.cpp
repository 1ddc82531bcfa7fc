/*
 * Turns the tab-separated tile table into frames with their tiles and looks frames up by class
 * name. parse goes through the text line by line, adds tiles to the frame opened last, and then
 * checks the links between frames. builtIn does this once for the table compiled in as a resource.
 */
#include "shell/tiles/TileTable.h"

#include <QFile>
#include <QStringList>

#include <stdexcept>

// Stands outside the namespace because Q_INIT_RESOURCE declares a function where it is used and
// would otherwise look for it inside lumora::shell.
static void initTilesResource()
{
    Q_INIT_RESOURCE(tiles);
}

namespace lumora::shell {

namespace {

[[noreturn]] void fail(int lineNo, const QString& what)
{
    throw std::runtime_error(QStringLiteral("tile table line %1: %2").arg(lineNo).arg(what).toStdString());
}

} // namespace

TileTable TileTable::parse(const QString& text)
{
    TileTable table;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList cols = line.split(QLatin1Char('\t'));
        if (line.startsWith(QLatin1Char('['))) {
            // A bracket at index 1 means an empty class name and is refused; "[A]" has it at 2 and
            // yields "A".
            const int close = cols[0].indexOf(QLatin1Char(']'));
            if (close < 2 || cols.size() != 2)
                fail(i + 1, QStringLiteral("a frame line is \"[Class]<TAB>StyleKey\""));
            table.m_frames.push_back(TileFrameDef{cols[0].mid(1, close - 1), cols[1].trimmed(), {}});
            continue;
        }
        if (table.m_frames.empty())
            fail(i + 1, QStringLiteral("a tile before the first frame"));
        if (cols.size() < 3)
            fail(i + 1, QStringLiteral("too few columns"));
        TileDef tile;
        tile.name = cols[0].trimmed();
        // The place is two whole numbers, not a decimal: "2.10" is group 2, position 10.
        const QStringList place = cols[1].split(QLatin1Char('.'));
        bool groupOk = false;
        bool positionOk = false;
        if (place.size() == 2) {
            tile.group = place[0].toInt(&groupOk);
            tile.position = place[1].toInt(&positionOk);
        }
        if (tile.name.isEmpty() || !groupOk || !positionOk)
            fail(i + 1, QStringLiteral("bad name or place"));
        if (cols[2] != QLatin1String("S") && cols[2] != QLatin1String("L"))
            fail(i + 1, QStringLiteral("size is S or L"));
        tile.large = cols[2] == QLatin1String("L");
        // The last two columns may be absent; value() then gives an empty string.
        tile.opens = cols.value(3).trimmed();
        tile.label = cols.value(4).trimmed();
        table.m_frames.back().tiles.push_back(std::move(tile));
    }
    // Checked only after the last line, so a tile may open a frame that stands further down.
    for (const TileFrameDef& frame : table.m_frames)
        for (const TileDef& tile : frame.tiles)
            if (!tile.opens.isEmpty() && !table.find(tile.opens))
                throw std::runtime_error(
                    QStringLiteral("tile table: %1 opens unknown frame %2").arg(tile.name, tile.opens).toStdString());
    return table;
}

const TileTable& TileTable::builtIn()
{
    // If the lambda throws, the static stays uninitialised and the next call tries again.
    static const TileTable table = [] {
        initTilesResource();
        QFile file(QStringLiteral(":/tiles/TileFrames.txt"));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("the tile table is missing from the program");
        return parse(QString::fromUtf8(file.readAll()));
    }();
    return table;
}

const TileFrameDef* TileTable::find(const QString& className) const
{
    for (const TileFrameDef& frame : m_frames)
        if (frame.className == className)
            return &frame;
    return nullptr;
}

} // namespace lumora::shell
