/*
 * Reads a TAB-separated text file whole and returns its data rows, checking the width of each. The
 * heading is dropped without its width being checked.
 */
#include "platform/core/TsvTable.h"

#include <QFile>

#include <stdexcept>

namespace lumora {

QList<QStringList> ReadTsvRows(const QString& path, int columns)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing table " + path.toStdString());
    QList<QStringList> rows;
    bool heading = true;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (heading) {
            heading = false;
            continue;
        }
        QStringList cells = line.split(QLatin1Char('\t'));
        // With CRLF line ends the '\r' sticks to the last cell: for 3 columns, "a\tb\t\r" gives a,
        // b and an empty cell.
        if (cells.size() == columns && cells.last().endsWith(QLatin1Char('\r')))
            cells.last().chop(1);
        if (cells.size() != columns)
            throw std::runtime_error("bad row in " + path.toStdString() + ": " + line.toStdString());
        rows << cells;
    }
    return rows;
}

} // namespace lumora
