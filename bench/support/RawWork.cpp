/*
 * Reads query results with little work around them: one function merely touches each value, the
 * other keeps the values by column.
 */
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
            // Keeps the compiler from discarding a read whose result is not used.
            benchmark::DoNotOptimize(v);
        }
        ++rows;
    }
    return rows;
}

RawRows ReadIntoVectors(db::Connection& c, const QString& sql, const QVariantList& values)
{
    QSqlQuery query = c.exec(sql, values);
    RawRows raw;
    // Sized before the first row, so a result without rows still has its columns.
    raw.columns.resize(static_cast<size_t>(query.record().count()));
    while (query.next()) {
        for (size_t i = 0; i < raw.columns.size(); ++i)
            raw.columns[i].push_back(query.value(static_cast<int>(i)));
        ++raw.rows;
    }
    return raw;
}

} // namespace lumora::bench
