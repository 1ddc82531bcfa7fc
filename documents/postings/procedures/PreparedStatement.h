#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <optional>

#include "platform/db/Connection.h"

namespace lumora::documents {

// A statement of the connection's cache, taken on its first run and held until this object is
// gone: the procedures run once per line and once per posting, and a statement prepared each time
// would cost PostgreSQL two more round trips (prepare, deallocate). Taking it late keeps a
// procedure that is never run from needing its tables.
class PreparedStatement {
public:
    PreparedStatement(db::Connection& connection, QString sql);

    // Runs the statement with the values in order; the query is positioned before its first row.
    QSqlQuery& run(const QVariantList& values);
    const QString& sql() const { return m_sql; }

private:
    db::Connection& m_connection;
    QString m_sql;
    std::optional<db::CachedQuery> m_query;
};

} // namespace lumora::documents
