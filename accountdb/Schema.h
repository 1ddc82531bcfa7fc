#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/db/DbAdmin.h"
#include "platform/db/Dialect.h"

namespace lumora::accountdb {

enum class ColumnType { Text, Integer, Double, Money, DateTime, Blob };

struct Column {
    QString name;
    ColumnType type = ColumnType::Text;
    bool identity = false;
    bool notNull = false;
};

struct Table {
    QString name;
    QList<Column> columns;
    QStringList primaryKey;

    // The column of that name, compared without regard to case; null when the table has none.
    const Column* column(const QString& name) const;
};

// A database schema written once as portable DDL, and what the program needs to know of it: every
// table with its columns, their canonical spelling and type. PostgreSQL hands column names back in
// lower case; the registry gives them their spelling again.
class Schema {
public:
    // Parses portable DDL (statements split at ";", type tokens {money}, {blob}, {identity},
    // {datetime}, one column per line).
    static Schema fromPortableSql(const QString& portableSql);
    // The account database and the account-set catalogue, from the DDL files compiled in.
    static const Schema& account();
    static const Schema& catalogue();

    const QList<Table>& tables() const { return m_tables; }
    const Table* table(const QString& name) const;
    // The canonical spelling of a table or column; the name as given when the schema lacks it.
    QString canonicalTableName(const QString& name) const;
    QString canonicalColumnName(const QString& table, const QString& column) const;

    // The statements that create the schema on one engine, in order.
    QStringList statements(const db::Dialect& dialect) const;
    // Only the statements that create the named tables and their indexes.
    QStringList statements(const db::Dialect& dialect, const QStringList& tables) const;
    db::SchemaStatements statementsFor() const;

    // A value ready to be written into the column: money rounded to 4 decimals, Null kept.
    QVariant storableValue(const QString& table, const QString& column, const QVariant& value) const;

private:
    QStringList m_portableStatements;
    QList<Table> m_tables;
};

} // namespace lumora::accountdb
