/*
 * Runs one SQL statement many times: the first run takes it from the connection's cache, later
 * runs reuse that handle.
 */
#include "documents/postings/procedures/PreparedStatement.h"

namespace lumora::documents {

PreparedStatement::PreparedStatement(db::Connection& connection, QString sql)
    : m_connection(connection)
    , m_sql(std::move(sql))
{
}

QSqlQuery& PreparedStatement::run(const QVariantList& values)
{
    if (!m_query)
        m_query.emplace(m_connection.cached(m_sql));
    return m_query->run(values);
}

} // namespace lumora::documents
