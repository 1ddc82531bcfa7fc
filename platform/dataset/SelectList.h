#pragma once

#include <QString>
#include <QStringList>

namespace lumora::data {

// The result-column names a SELECT text spells out in its column list: aliases, or the column of a
// plain (qualified) column reference. Items such as "*", "a.*" or unaliased expressions give no name.
// Used to give back the spelling that PostgreSQL folds to lower case.
QStringList selectListNames(const QString& sql);

} // namespace lumora::data
