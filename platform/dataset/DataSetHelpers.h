#pragma once

#include <QString>
#include <QVariant>

#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"

// Dataset helpers of the shared helper unit: the row operations the windows run on their datasets
// before saving, and the parameterised INSERT of a dataset's rows.
namespace lumora::data {

// The columns an INSERT into the table names: its columns in its order and spelling, those the
// engine numbers itself left out.
QStringList InsertColumns(db::Connection& connection, const QString& table);
// "insert into T(A,B) values(:A,:B)" over the table's columns (in the table's order and spelling)
// that the dataset also has; empty when they share none.
QString MakeInsertSql(db::Connection& connection, const QString& table, const DataSet& dataSet);
// Runs an INSERT text of MakeInsertSql for every visible row, in order (each ":Name" bound from the
// field of that name, money rounded): on SQLite many rows a statement, elsewhere one statement
// prepared once. Runs in the caller's transaction; errors propagate.
void ExecInsertRows(db::Connection& connection, const QString& insertSql, DataSet& dataSet);

// Opens the dataset on a SELECT with bound values (closing it first).
void ReopenDataSet(db::Connection& connection, DataSet& dataSet, const QString& sql, const QVariantList& values = {});
// Opens the dataset again with its own statement.
void RefreshDataSet(DataSet& dataSet);
// Replaces the filter; an empty text shows every row.
void SetDataSetFilter(DataSet& dataSet, const QString& filterText);
// Deletes the visible rows whose field is Null or an empty text, then clears the filter and moves
// to the first row.
void DeleteBlankRows(DataSet& dataSet, const QString& fieldName);
// Appends and posts empty rows until the dataset holds `count` rows, then moves to the first row.
void AppendBlankRows(DataSet& dataSet, int count);
// Deletes every visible row.
void DeleteAllRows(DataSet& dataSet);
// Sets the integer field of every visible row to 1 (flag 1) or 0.
void SetFlagAllRows(DataSet& dataSet, int flag, const QString& fieldName);
// For each source row in turn, copies the fields the destination also has into the destination's
// current row; only while the destination is in edit or insert state.
void CopyAllRows(const DataSet& source, DataSet& destination);
// Copies the source's current row into the destination's current row (put into edit state).
void CopyCurrentRow(const DataSet& source, DataSet& destination);
// The largest integer of the field over the visible rows, 0 when none is above 0.
qlonglong MaxIntInDataSet(const DataSet& dataSet, const QString& fieldName);
// True when the value occurs in more than one visible row of the field (a duplicate test).
bool LocateRow(const DataSet& dataSet, const QString& fieldName, const QVariant& value);
// True when at least two visible rows of the field hold the value, compared as text (a component
// chosen twice for one product).
bool HasDuplicateValue(const DataSet& dataSet, const QString& fieldName, const QString& value);
// The first word after the first whole word "from" of a SELECT text, in lower case.
QString ExtractTableName(const QString& sql);

} // namespace lumora::data
