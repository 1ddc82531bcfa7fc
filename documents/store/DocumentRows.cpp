/*
 * Builds multi-row INSERT statements from a column list and rows of values, and sends them for a
 * document's header and lines. Columns are declared first, then rows are added, and statements()
 * turns both into SQL text with a flat list of values in the order of its question marks. The rows
 * come straight from a caller or from a dataset through RowsOfDataSet. StoreDocumentRows sends the
 * header before the lines, inside a transaction that must already be open.
 */
#include "documents/store/DocumentRows.h"

#include <QMetaType>

#include <algorithm>
#include <stdexcept>

#include "documents/state/DocumentNames.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Posting.h"

namespace lumora::documents {

TableRows& TableRows::add(const QString& name, Kind kind, const QString& sql, int bound)
{
    db::Dialect::requireSafeIdentifier(name);
    // Rows already added were checked against the old m_bound, so a later column would leave them
    // with too few values for the tuple.
    if (!m_rows.isEmpty())
        throw std::invalid_argument("a column added after the rows: " + name.toStdString());
    m_names << name;
    m_columns.append({kind, sql, bound});
    m_bound += bound;
    return *this;
}

TableRows& TableRows::column(const QString& name)
{
    return add(name, Kind::Bound, QString(), 1);
}

TableRows& TableRows::money(const QString& name)
{
    return add(name, Kind::Money, QString(), 1);
}

TableRows& TableRows::expression(const QString& name, const QString& sql)
{
    // Every question mark in the SQL counts as a bound place, even one inside a string literal, so
    // an expression must use it for parameters only. COALESCE(?,?), for example, takes two values
    // from each row.
    return add(name, Kind::Expression, sql, static_cast<int>(sql.count(QLatin1Char('?'))));
}

TableRows& TableRows::columns(const QStringList& names)
{
    for (const QString& name : names)
        column(name);
    return *this;
}

TableRows& TableRows::row(const QVariantList& values)
{
    if (values.size() != m_bound)
        throw std::invalid_argument("a row of " + std::to_string(values.size()) + " values for " + std::to_string(m_bound) + " places");
    m_rows << values;
    return *this;
}

QList<std::pair<QString, QVariantList>> TableRows::statements(db::Connection& connection, const QString& table) const
{
    db::Dialect::requireSafeIdentifier(table);
    QList<std::pair<QString, QVariantList>> statements;
    if (m_rows.isEmpty())
        return statements;
    const db::Dialect& dialect = connection.dialect();
    QStringList placeholders;
    for (const Column& column : m_columns) {
        switch (column.kind) {
        case Kind::Bound:
            placeholders << QStringLiteral("?");
            break;
        case Kind::Money:
            placeholders << dialect.moneyParameter();
            break;
        case Kind::Expression:
            placeholders << column.sql;
            break;
        }
    }
    // The places of the money values within a row.
    QList<int> moneyPlaces;
    // A place is an index into the row's values, not a column number: after an expression with two
    // question marks, a money column at index 1 has its value at place 2.
    int place = 0;
    for (const Column& column : m_columns) {
        if (column.kind == Kind::Money)
            moneyPlaces << place;
        place += column.bound;
    }
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, m_names.join(QLatin1Char(',')));
    const QString tuple = QLatin1Char('(') + placeholders.join(QLatin1Char(',')) + QLatin1Char(')');
    // The division rounds down to keep a statement within the limit: were it 900, rows of 7 values
    // would go 128 to a statement. The inner max avoids a division by zero when no column binds a
    // value; the outer one keeps the loop advancing when a single row exceeds the limit.
    const qsizetype perStatement = std::max<qsizetype>(1, db::kValuesPerStatement / std::max(1, m_bound));
    for (qsizetype from = 0; from < m_rows.size(); from += perStatement) {
        const qsizetype count = std::min(perStatement, m_rows.size() - from);
        QVariantList values;
        values.reserve(count * m_bound);
        for (qsizetype r = from; r < from + count; ++r) {
            // The row is a copy, so converting its money leaves m_rows as given and statements()
            // can run again.
            QVariantList row = m_rows[r];
            for (int at : moneyPlaces) {
                const QVariant& given = row[at];
                const Currency amount = given.metaType() == QMetaType::fromType<Currency>() ? given.value<Currency>()
                                                                                          : db::moneyFromDatabase(given);
                // A null stays null here instead of becoming an amount of zero.
                row[at] = given.isNull() ? QVariant() : dialect.moneyValue(amount);
            }
            values << row;
        }
        statements.append({head + QStringList(count, tuple).join(QLatin1Char(',')), values});
    }
    return statements;
}

QVariant MoneyValue(Currency amount)
{
    return QVariant::fromValue(amount);
}

TableRows RowsOfDataSet(data::DataSet& dataSet, const QStringList& tableColumns)
{
    dataSet.checkBrowseMode();
    TableRows rows;
    QList<const data::Field*> fields;
    // The fields and the columns of the rows grow together, so values gathered in field order fit
    // the bound places. A table column the dataset lacks is left out of the INSERT and takes the
    // table's default.
    for (const QString& column : tableColumns) {
        if (const data::Field* field = dataSet.findField(column)) {
            rows.column(column);
            fields << field;
        }
    }
    if (fields.isEmpty())
        throw std::invalid_argument("no column of the table in the rows");
    for (int r = 0; r < dataSet.recordCount(); ++r) {
        QVariantList values;
        values.reserve(fields.size());
        for (const data::Field* field : fields)
            values << field->bindValue(dataSet.valueAt(r, field->index()));
        rows.row(values);
    }
    return rows;
}

bool SharesColumn(const data::DataSet& dataSet, const QStringList& tableColumns)
{
    return std::any_of(tableColumns.cbegin(), tableColumns.cend(), [&](const QString& column) { return dataSet.findField(column); });
}

namespace {

void send(db::Connection& connection, const TableRows& rows, const QString& table, StoreSending sending)
{
    for (const auto& [sql, values] : rows.statements(connection, table)) {
        // A deferred statement has not run yet when this returns, so a database error in it can
        // surface only at a later call.
        if (sending == StoreSending::Now)
            connection.rows(sql, values);
        else
            connection.executeLater(sql, values);
    }
}

} // namespace

void StoreDocumentRows(db::Connection& connection, const DocumentNames& names, const TableRows& header, const TableRows& lines,
                       StoreSending sending)
{
    connection.requireTransaction();
    // Checked before anything is sent, so lines that have no table stop the store before its
    // header row is written.
    if (!lines.isEmpty() && names.lineTable.isEmpty())
        throw std::invalid_argument("lines for a document without a line table: " + names.className.toStdString());
    send(connection, header, names.headerTable, sending);
    if (!names.lineTable.isEmpty())
        send(connection, lines, names.lineTable, sending);
}

} // namespace lumora::documents
