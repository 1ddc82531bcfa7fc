#pragma once

#include <QString>

#include "platform/db/Connection.h"

namespace lumora::bench {

// The minimal raw work of reading a statement: a forward-only query with every value of every row
// read once. Gives back the rows read.
qint64 ReadEveryValue(db::Connection& c, const QString& sql);

} // namespace lumora::bench
