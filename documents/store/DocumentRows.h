#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include "platform/core/Currency.h"

namespace lumora::db {
class Connection;
}
namespace lumora::data {
class DataSet;
}

namespace lumora::documents {

struct DocumentNames;

// The rows to insert into one of a document's tables. Each column is written by a bound value, a
// money value (the engine's money type) or an SQL expression over bound values (a price read by
// the statement itself); a row gives the values of the columns in their order, an expression as
// many as it has "?".
class TableRows {
public:
    TableRows& column(const QString& name);
    // Its value: a Currency (MoneyValue) or a number, rounded to money.
    TableRows& money(const QString& name);
    TableRows& expression(const QString& name, const QString& sql);
    // Several bound columns at once.
    TableRows& columns(const QStringList& names);

    // Appends a row; throws std::invalid_argument when it does not give one value a bound place.
    TableRows& row(const QVariantList& values);

    bool isEmpty() const { return m_rows.isEmpty(); }
    qsizetype rowCount() const { return m_rows.size(); }
    const QStringList& columnNames() const { return m_names; }

    // The INSERT statements of the rows into `table`, as many rows to a statement as
    // db::kValuesPerStatement allows, each with its bound values.
    QList<std::pair<QString, QVariantList>> statements(db::Connection& connection, const QString& table) const;

private:
    enum class Kind { Bound, Money, Expression };
    struct Column {
        Kind kind;
        QString sql; // an expression's SQL
        int bound;   // the values it takes
    };
    TableRows& add(const QString& name, Kind kind, const QString& sql, int bound);

    QStringList m_names;
    QList<Column> m_columns;
    int m_bound = 0;
    QList<QVariantList> m_rows;
};

// A money value for a money column of a row.
QVariant MoneyValue(Currency amount);

// The rows of a dataset's visible rows: the columns of `tableColumns` (an INSERT's columns of the
// table, data::InsertColumns) that the dataset has, each value bound as its field writes it
// (money rounded).
TableRows RowsOfDataSet(data::DataSet& dataSet, const QStringList& tableColumns);
// Whether the dataset has a column of `tableColumns`.
bool SharesColumn(const data::DataSet& dataSet, const QStringList& tableColumns);

// When the statements of a store go out: at once, or (inside a step) with the transaction's next
// statement that needs an answer (Connection::executeLater).
enum class StoreSending { Now, WithNextAnswer };

// The one store of a document: its header rows into the kind's header table and its line rows into
// its line table, inside the caller's transaction. Nothing is sent for a table without rows; lines
// for a kind without a line table throw std::invalid_argument. Database failures propagate.
void StoreDocumentRows(db::Connection& connection, const DocumentNames& names, const TableRows& header, const TableRows& lines,
                       StoreSending sending = StoreSending::Now);

} // namespace lumora::documents
