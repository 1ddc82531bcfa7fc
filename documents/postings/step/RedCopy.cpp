#include "documents/postings/step/RedCopy.h"

#include "documents/state/CounterNumbers.h"
#include "documents/state/DocumentMessages.h"
#include "documents/state/DocumentNames.h"
#include "documents/state/DocumentState.h"
#include "documents/store/DocumentRows.h"
#include "framework/keys/Keys.h"
#include "framework/translation/Translate.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/db/Connection.h"
#include "platform/db/DbAdmin.h"

namespace lumora::documents {

namespace {

void write(data::DataSet& dataSet, const QString& name, const QVariant& value)
{
    data::Field& field = dataSet.field(name);
    field.setReadOnly(false);
    field.setValue(value);
}

// Negates and resets the named columns of the current row (those the dataset has).
void negateAndReset(data::DataSet& dataSet, const QStringList& negated, const QStringList& reset)
{
    for (const QString& name : negated) {
        if (data::Field* field = dataSet.findField(name); field && !field->isNull())
            write(dataSet, name, -field->asDouble());
    }
    for (const QString& name : reset) {
        if (dataSet.findField(name))
            write(dataSet, name, 0);
    }
}

} // namespace

RedCopy MakeRedCopy(db::Connection& connection, const TAccountOptions& options, const RedCopyRequest& request,
                    const data::DataSet& header, const data::DataSet& lines)
{
    connection.requireTransaction();
    const QString reversedNo = header.value(QStringLiteral("OrderNo")).toString();
    // A missing counter would show its own error box inside the transaction: refuse before. The
    // refusal and the columns the copy is inserted into come back with the number, in one round trip.
    connection.executeLater(QStringLiteral("SELECT BillName FROM JBBill WHERE BillName=?"), {request.counterKey},
                            [](const db::StatementRows& counter) {
                                if (counter.rows.isEmpty())
                                    throw DocumentRefused(CounterFailedText());
                            });
    QStringList tables{request.headerTable};
    if (!request.lineTable.isEmpty())
        tables << request.lineTable;
    QHash<QString, QStringList> columns;
    db::ReadInsertColumnsLater(connection, tables, [&](const QHash<QString, QStringList>& read) { columns = read; });
    RedCopy copy;
    copy.orderNo = TakeNumberInStep(connection, options, request.counterKey, request.headerTable);

    copy.header = header.clone();
    data::DataSet& h = *copy.header;
    // Only the reversed document's own row is copied.
    h.first();
    while (!h.eof()) {
        if (h.value(QStringLiteral("OrderNo")).toString() == reversedNo)
            h.next();
        else
            h.remove();
    }
    h.first();
    write(h, QStringLiteral("OrderNo"), copy.orderNo);
    write(h, QStringLiteral("RedFlag"), 1);
    write(h, QStringLiteral("RedMan"), request.redMan);
    write(h, QStringLiteral("RedDate"), request.serverDate());
    write(h, QStringLiteral("Memo"), QStringLiteral("冲红单据[") + reversedNo + QStringLiteral("]"));
    if (h.findField(QStringLiteral("HasRed")))
        write(h, QStringLiteral("HasRed"), 0);
    negateAndReset(h, request.columns.negatedHeader, request.columns.resetHeader);
    h.post();

    // A red line negates every quantity it holds: the unit quantity follows the quantity, so that
    // UnitQuantity × UnitRate = Quantity holds on the copy as on the line it reverses.
    QStringList negatedLines = request.columns.negatedLines;
    if (negatedLines.contains(QStringLiteral("Quantity"), Qt::CaseInsensitive)
        && !negatedLines.contains(QStringLiteral("UnitQuantity"), Qt::CaseInsensitive))
        negatedLines << QStringLiteral("UnitQuantity");
    DocumentNames names;
    names.headerTable = request.headerTable;
    names.lineTable = request.lineTable;
    TableRows lineRows;
    // A document without a line table is copied by its header alone.
    if (request.lineTable.isEmpty()) {
        copy.lines = std::make_unique<data::DataSet>();
    } else {
        copy.lines = lines.clone();
        data::DataSet& l = *copy.lines;
        if (!request.columns.goodsColumn.isEmpty())
            data::DeleteBlankRows(l, request.columns.goodsColumn);
        l.first();
        while (!l.eof()) {
            write(l, QStringLiteral("OrderNo"), copy.orderNo);
            negateAndReset(l, negatedLines, request.columns.resetLines);
            l.next();
        }
        l.checkBrowseMode();
        l.first();
        lineRows = RowsOfDataSet(l, columns.value(request.lineTable));
    }
    StoreDocumentRows(connection, names, RowsOfDataSet(h, columns.value(request.headerTable)), lineRows, StoreSending::WithNextAnswer);
    return copy;
}

} // namespace lumora::documents
