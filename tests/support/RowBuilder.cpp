/*
 * Builds and runs single-row INSERT statements from per-column defaults plus the values a case
 * passes. Defaults are declared first, through with() and numbered(), and m_order keeps their
 * columns in order of declaration. insert() then merges them with the overrides, binds each value
 * and returns the key. Table and column names go into the SQL text itself, so each passes
 * requireSafeIdentifier before it is used.
 */
#include "tests/support/RowBuilder.h"

#include <stdexcept>

#include "platform/db/Dialect.h"

namespace lumora::test {

RowBuilder::RowBuilder(db::Connection& connection, QString table, QString keyColumn)
    : m_connection(connection)
    , m_table(std::move(table))
    , m_keyColumn(std::move(keyColumn))
{
    db::Dialect::requireSafeIdentifier(m_table);
    db::Dialect::requireSafeIdentifier(m_keyColumn);
}

RowBuilder& RowBuilder::with(const QString& column, const QVariant& value)
{
    db::Dialect::requireSafeIdentifier(column);
    m_numbered.remove(column);
    m_fixed.insert(column, value);
    if (!m_order.contains(column))
        m_order << column;
    return *this;
}

RowBuilder& RowBuilder::numbered(const QString& column, std::function<QVariant(int)> value)
{
    db::Dialect::requireSafeIdentifier(column);
    // insert() looks in the fixed defaults first, so a fixed value left here would hide the
    // running one. The column keeps its first place in m_order.
    m_fixed.remove(column);
    m_numbered.insert(column, std::move(value));
    if (!m_order.contains(column))
        m_order << column;
    return *this;
}

QVariant RowBuilder::insert(const QVariantMap& values)
{
    // One counter serves all running columns of a row. It is raised only after the INSERT
    // succeeds, so a failed row leaves its number to the next, while a row with an overridden key
    // still uses one up.
    const int n = m_inserted + 1;
    QStringList columns;
    QVariantList bound;
    for (const QString& column : m_order) {
        if (values.contains(column))
            continue;
        columns << column;
        bound << (m_fixed.contains(column) ? m_fixed.value(column) : m_numbered.value(column)(n));
    }
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        db::Dialect::requireSafeIdentifier(it.key());
        columns << it.key();
        bound << it.value();
    }
    // columns and bound grow in pairs, so the key's index in one is also its index in the other.
    const int key = columns.indexOf(m_keyColumn);
    if (key < 0)
        throw std::logic_error("a row of " + m_table.toStdString() + " needs its key " + m_keyColumn.toStdString());
    const QString marks = QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','));
    m_connection.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(m_table, columns.join(QLatin1Char(',')), marks), bound);
    ++m_inserted;
    return bound[key];
}

QVariantList RowBuilder::insertMany(int count)
{
    QVariantList keys;
    for (int i = 0; i < count; ++i)
        keys << insert();
    return keys;
}

RowBuilder OperatorBuilder(db::Connection& connection, int first)
{
    RowBuilder builder(connection, QStringLiteral("JBUser"), QStringLiteral("UserNo"));
    // With first = 2 the offset is 1, so row n = 1 gets "002", "user2" and "Operator 2". The
    // number is padded with zeros to three digits.
    const int offset = first - 1;
    builder.numbered(QStringLiteral("UserNo"), [offset](int n) { return QStringLiteral("%1").arg(n + offset, 3, 10, QLatin1Char('0')); })
        .numbered(QStringLiteral("UserCode"), [offset](int n) { return QStringLiteral("user%1").arg(n + offset); })
        .numbered(QStringLiteral("UserName"), [offset](int n) { return QStringLiteral("Operator %1").arg(n + offset); })
        .with(QStringLiteral("Password"), QStringLiteral("")) // empty, not Null: the login compares it
        .with(QStringLiteral("StopFlag"), 0)
        .with(QStringLiteral("SystemFlag"), 0);
    return builder;
}

} // namespace lumora::test
