/*
 * Runs one approval step on a stored document, or inserts a single row, with no window involved.
 * RunStoredStep loads the header and its lines by order number into two data sets and passes them,
 * with the caller's postings, to a DocumentStep whose result goes back unchanged.
 */
#include "stock/assembly/StoredDocument.h"

#include <QStringList>

#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"

namespace lumora::stock {

documents::StepResult RunStoredStep(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                    const documents::DocumentKind& kind, const QString& orderNo, StoredStep step,
                                    const documents::Postings& postings)
{
    // Placeholders can bind values but not table names, so both names are spliced into the SQL
    // text and must pass this check first.
    db::Dialect::requireSafeIdentifier(kind.headerTable);
    db::Dialect::requireSafeIdentifier(kind.lineTable);
    data::DataSet header;
    data::DataSet lines;
    header.open(connection, QStringLiteral("SELECT * FROM %1 WHERE OrderNo=?").arg(kind.headerTable), {orderNo});
    lines.open(connection, QStringLiteral("SELECT * FROM %1 WHERE OrderNo=? ORDER BY SerialNo").arg(kind.lineTable), {orderNo});
    header.first();
    documents::DocumentStep runner(connection, options, userName, kind);
    switch (step) {
    case StoredStep::Approve:
        return runner.Approve(header, lines, postings);
    case StoredStep::UnApprove:
        return runner.UnApprove(header, lines, postings);
    // Red leaves the switch for the final return, so every path through the function returns a
    // result.
    case StoredStep::Red:
        break;
    }
    return runner.Red(header, lines, postings);
}

void InsertRow(db::Connection& connection, const QString& table, const QStringList& columns, const QVariantList& values)
{
    db::Dialect::requireSafeIdentifier(table);
    for (const QString& column : columns)
        db::Dialect::requireSafeIdentifier(column);
    QStringList marks;
    // One placeholder per column: three columns give "?,?,?". The values must match the columns in
    // number and order.
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    connection.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                       values);
}

} // namespace lumora::stock
