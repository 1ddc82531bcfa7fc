/*
 * Answers small questions about server time, schema and single values, and runs simple commands,
 * on the connection passed in. Where a table or column name becomes part of the SQL text, it is
 * first checked as a plain identifier, while values are bound. Conditions and whole statements
 * from callers are used as they come. The text lookups share one conversion that reduces a null to
 * an empty string.
 */
#include "framework/dbhelpers/DbHelpers.h"

#include <QSqlRecord>

#include "accountdb/Schema.h"

namespace lumora {

namespace {

// A stored null and a missing row both come out empty, so callers cannot tell them apart by the
// result.
QString text(const QVariant& value)
{
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

} // namespace

QDateTime GetServerTime(db::Connection& connection)
{
    const QString now = connection.scalar(QStringLiteral("SELECT ") + connection.dialect().nowExpression()).toString();
    // The pattern has to match the text of nowExpression() exactly; fractions of a second or a
    // zone would give an invalid QDateTime without raising an error.
    return QDateTime::fromString(now, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString GetModuleName(db::Connection& connection, const QString& moduleNo)
{
    return text(connection.scalar(QStringLiteral("SELECT ModuleName FROM XTModule WHERE COALESCE(IsMain,0)=1 AND ModuleNo=?"),
                                  {moduleNo}));
}

QString GetPrimaryKeyColumns(db::Connection& connection, const QString& table)
{
    db::Dialect::requireSafeIdentifier(table);
    QStringList columns;
    if (connection.backend() == db::Backend::Sqlite) {
        // SQLite numbers the key columns from 1 in pk and gives 0 to the others, so the filter and
        // the order yield a composite key in its declared order.
        QSqlQuery query = connection.exec(QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk>0 ORDER BY pk"), {table});
        while (query.next())
            columns << query.value(0).toString();
    } else {
        QSqlQuery query = connection.exec(
            QStringLiteral("SELECT k.column_name FROM information_schema.table_constraints c "
                           "JOIN information_schema.key_column_usage k ON k.constraint_name=c.constraint_name "
                           "AND k.table_schema=c.table_schema AND k.table_name=c.table_name "
                           "WHERE c.constraint_type='PRIMARY KEY' AND c.table_schema=current_schema() "
                           "AND lower(c.table_name)=lower(?) ORDER BY k.ordinal_position"),
            {table});
        // An engine that folds unquoted names returns its own spelling, so each name is passed
        // through the account schema for the canonical one.
        while (query.next())
            columns << accountdb::Schema::account().canonicalColumnName(table, query.value(0).toString());
    }
    return columns.join(QLatin1Char(','));
}

bool TableExists(db::Connection& connection, const QString& table)
{
    QSqlQuery query = connection.exec(connection.dialect().listTablesSql());
    while (query.next()) {
        if (query.value(0).toString().compare(table, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool ColumnExists(db::Connection& connection, const QString& table, const QString& column)
{
    db::Dialect::requireSafeIdentifier(table);
    // Without this test a missing table would raise a database error in the SELECT below instead
    // of giving false.
    if (!TableExists(connection, table))
        return false;
    // The condition is never true, so no row is read, yet the result still describes its columns.
    // QSqlRecord::indexOf ignores case.
    const QSqlRecord record = connection.exec(QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(table)).record();
    return record.indexOf(column) >= 0;
}

bool RecordExists(db::Connection& connection, const QString& table, const QString& field, const QVariant& value)
{
    db::Dialect::requireSafeIdentifier(table);
    db::Dialect::requireSafeIdentifier(field);
    // Selecting the constant 1 makes a match a valid value whatever the row holds. A null value
    // matches nothing, because an SQL comparison with null is not true.
    return connection.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2=? LIMIT 1").arg(table, field), {value}).isValid();
}

QString LookupFieldValue(db::Connection& connection, const QString& table, const QString& keyField, const QString& resultField,
                         const QVariant& keyValue)
{
    db::Dialect::requireSafeIdentifier(table);
    db::Dialect::requireSafeIdentifier(keyField);
    db::Dialect::requireSafeIdentifier(resultField);
    // There is no ORDER BY, so when several rows match the engine decides which comes first; the
    // answer is definite only for a unique key.
    return text(connection.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?").arg(resultField, table, keyField), {keyValue}));
}

QString QueryFirstValue(db::Connection& connection, const QString& sql, const QVariantList& values)
{
    return text(connection.scalar(sql, values));
}

bool ExecCommand(db::Connection& connection, const QString& sql, const QVariantList& values)
{
    connection.exec(sql, values);
    return true;
}

void DeleteRows(db::Connection& connection, const QString& table, const QString& condition, const QVariantList& values)
{
    db::Dialect::requireSafeIdentifier(table);
    // A condition of blanks alone also counts as empty and clears the table, so a caller that
    // assembles one must make sure it is not blank.
    if (condition.trimmed().isEmpty())
        connection.execute(QStringLiteral("DELETE FROM %1").arg(table), values);
    else
        connection.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, condition), values);
}

} // namespace lumora
