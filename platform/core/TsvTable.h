#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace lumora {

// The data rows of a table kept as a TAB-separated text file (usually a resource): lines starting
// with '#' and blank lines are skipped, the first other line is the heading. Every row must have
// `columns` cells; a missing file or a row of another width throws std::runtime_error naming it.
QList<QStringList> ReadTsvRows(const QString& path, int columns);

} // namespace lumora
