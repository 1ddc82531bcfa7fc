#pragma once

#include <QString>
#include <QVariant>

#include <vector>

#include "platform/db/Connection.h"

namespace lumora::bench {

// The minimal raw work of reading a statement: a forward-only query with every value of every row
// read once. Gives back the rows read.
qint64 ReadEveryValue(db::Connection& c, const QString& sql);

// The rows of a statement as held at the least: every value as it came, in a vector of its column.
struct RawRows {
    std::vector<std::vector<QVariant>> columns;
    qint64 rows = 0;
};

// The minimal raw work of holding a statement's rows: run with its values bound, forward only, every
// value kept in its column's vector.
RawRows ReadIntoVectors(db::Connection& c, const QString& sql, const QVariantList& values);

} // namespace lumora::bench
