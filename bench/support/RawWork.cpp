#include "bench/support/RawWork.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

namespace lumora::bench {

qint64 ReadEveryValue(db::Connection& c, const QString& sql)
{
    QSqlQuery query(c.database());
    query.setForwardOnly(true);
    query.exec(sql);
    const int columns = query.record().count();
    qint64 rows = 0;
    while (query.next()) {
        for (int i = 0; i < columns; ++i) {
            QVariant v = query.value(i);
            benchmark::DoNotOptimize(v);
        }
        ++rows;
    }
    return rows;
}

} // namespace lumora::bench
