#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <optional>

namespace lumora::db {
class Connection;
}

namespace lumora::documents {

// A statement prepared on its first run and run again with new values: the procedures run once
// per line, and preparing per line would cost a round trip each time. Preparing late keeps a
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
    std::optional<QSqlQuery> m_query;
};

} // namespace lumora::documents
