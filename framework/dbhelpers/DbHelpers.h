#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>

#include "platform/db/Connection.h"

// Server and metadata helpers on a connection (as a rule the shared account connection). Each
// opens a short-lived statement, caches nothing and lets database errors propagate. Every value is
// bound; table and column names must be plain identifiers (DbException otherwise).
namespace lumora {

// The database server's local time.
QDateTime GetServerTime(db::Connection& connection);

// The name of a module registered as a main module in XTModule; empty otherwise.
QString GetModuleName(db::Connection& connection, const QString& moduleNo);

// The table's primary-key columns in key order, joined by ","; empty when it has none.
QString GetPrimaryKeyColumns(db::Connection& connection, const QString& table);

// Whether the database has a table of that name (without regard to case).
bool TableExists(db::Connection& connection, const QString& table);
// Whether the table has a column of that name (without regard to case); false without the table.
bool ColumnExists(db::Connection& connection, const QString& table, const QString& column);
// Whether a row of the table has the value in the field.
bool RecordExists(db::Connection& connection, const QString& table, const QString& field, const QVariant& value);
// The result field of the first row whose key field holds the value, as text; empty when none.
QString LookupFieldValue(db::Connection& connection, const QString& table, const QString& keyField,
                         const QString& resultField, const QVariant& keyValue);
// The first column of the first row as text; empty when there is no row.
QString QueryFirstValue(db::Connection& connection, const QString& sql, const QVariantList& values = {});
// Runs a statement; always true, errors are thrown.
bool ExecCommand(db::Connection& connection, const QString& sql, const QVariantList& values = {});
// Deletes the rows matching the condition (its values bound), or every row when it is empty.
void DeleteRows(db::Connection& connection, const QString& table, const QString& condition = {},
                const QVariantList& values = {});

} // namespace lumora
