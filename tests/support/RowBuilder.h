#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

#include "platform/db/Connection.h"

namespace lumora::test {

// Inserts rows of one table for a test: the columns a case leaves out take the builder's
// defaults, key and code columns a running value, and the row's key comes back. Concrete
// builders (operators here; goods, partners, warehouses and documents with their tables) declare
// their table's defaults once.
class RowBuilder {
public:
    // `keyColumn` names the column whose value insert() returns.
    RowBuilder(db::Connection& connection, QString table, QString keyColumn);

    // A fixed default for a column.
    RowBuilder& with(const QString& column, const QVariant& value);
    // A running default: the value for the n-th row this builder inserts (n from 1).
    RowBuilder& numbered(const QString& column, std::function<QVariant(int n)> value);

    // Inserts one row: the defaults, overridden by `values`; returns the key column's value.
    // Every value is bound; column names must be plain identifiers.
    QVariant insert(const QVariantMap& values = {});
    // Inserts `count` rows with the defaults; their keys in order.
    QVariantList insertMany(int count);

    int inserted() const { return m_inserted; }

private:
    db::Connection& m_connection;
    QString m_table;
    QString m_keyColumn;
    QStringList m_order; // columns in the order they were declared
    QVariantMap m_fixed;
    QMap<QString, std::function<QVariant(int)>> m_numbered;
    int m_inserted = 0;
};

// Operators (JBUser) beside the seeded administrator "001": keys "002", "003", … (from `first`),
// codes "user2", names "Operator 2", active, no password, not administrators.
RowBuilder OperatorBuilder(db::Connection& connection, int first = 2);

} // namespace lumora::test
