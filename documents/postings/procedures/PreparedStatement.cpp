#include "documents/postings/procedures/PreparedStatement.h"

#include "platform/db/Connection.h"

namespace lumora::documents {

PreparedStatement::PreparedStatement(db::Connection& connection, QString sql)
    : m_connection(connection)
    , m_sql(std::move(sql))
{
}

QSqlQuery& PreparedStatement::run(const QVariantList& values)
{
    if (!m_query)
        m_query = m_connection.prepare(m_sql);
    else
        m_query->finish();
    for (int i = 0; i < values.size(); ++i)
        m_query->bindValue(i, values[i]);
    m_connection.execPrepared(*m_query);
    return *m_query;
}

} // namespace lumora::documents
