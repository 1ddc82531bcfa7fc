/*
 * Reads and changes the state of stored documents (approved, reversed, linked) and carries that
 * state into data sets being edited. Names given by callers are checked before they enter the SQL
 * text, because a placeholder can stand only for a value. The functions that read state and then
 * rely on it call requireTransaction() first, and SetLinkedHasRed() and SetOrderField() queue
 * their update with executeLater(). Reads of a single column share columnOfDocument(), whose
 * invalid result for a missing row becomes false or empty text.
 */
#include "documents/state/DocumentState.h"

#include <QHash>
#include <QSqlQuery>

#include "platform/dataset/DataSet.h"

#include "framework/dbhelpers/DbHelpers.h"
#include "platform/db/Connection.h"

namespace lumora::documents {

// The base class is initialised before m_text, so the text is converted for what() before it is
// moved from.
DocumentRefused::DocumentRefused(QString text)
    : std::runtime_error(text.toStdString())
    , m_text(std::move(text))
{
}

// Only 1 counts as set: Null, 0, 2 and a text that is no number all read as false.
bool IsFlagSet(const QVariant& value)
{
    return value.isValid() && !value.isNull() && value.toInt() == 1;
}

QString ChangedMeanwhileText()
{
    return QStringLiteral("该单已被其他用户修改或删除，请重新打开。");
}

void DeleteOrderRows(db::Connection& connection, const QString& headerTable, const QString& lineTable, const QString& orderNo,
                     const QString& keyColumn)
{
    connection.requireTransaction();
    db::Dialect::requireSafeIdentifier(headerTable);
    if (!lineTable.isEmpty())
        db::Dialect::requireSafeIdentifier(lineTable);
    db::Dialect::requireSafeIdentifier(keyColumn);
    if (lumora::ColumnExists(connection, headerTable, QStringLiteral("CheckFlag"))) {
        // Read with the row locked, so that an approval at another workstation cannot slip in
        // between the test and the delete.
        const QVariant flag = connection.scalar(
            QStringLiteral("SELECT CheckFlag FROM %1 WHERE %2=?%3").arg(headerTable, keyColumn, connection.dialect().forUpdate()), {orderNo});
        // A number with no stored row gives an invalid value here and passes; the deletes below
        // then match nothing. The refusal comes before either delete, so a refused document keeps
        // its lines.
        if (flag.isValid() && !flag.isNull() && flag.toInt() == 1)
            throw DocumentRefused(QStringLiteral("该单已审核，不能修改或者删除。"));
    }
    // Lines go before the header, since a foreign key from the lines to the header would refuse
    // the opposite order.
    if (!lineTable.isEmpty())
        connection.execute(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(lineTable, keyColumn), {orderNo});
    connection.execute(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(headerTable, keyColumn), {orderNo});
}

void SetChecked(db::Connection& connection, const QString& table, const QString& orderNo, const QString& checkDate,
                const QString& checkMan)
{
    db::Dialect::requireSafeIdentifier(table);
    connection.execute(QStringLiteral("UPDATE %1 SET CheckMan=?, CheckDate=?, CheckFlag=1 WHERE OrderNo=?").arg(table),
                       {checkMan, checkDate, orderNo});
}

void SetUnChecked(db::Connection& connection, const QString& table, const QString& orderNo)
{
    db::Dialect::requireSafeIdentifier(table);
    connection.execute(QStringLiteral("UPDATE %1 SET CheckMan='', CheckDate=NULL, CheckFlag=0 WHERE OrderNo=?").arg(table), {orderNo});
}

void SetHasRed(db::Connection& connection, const QString& table, const QString& orderNo)
{
    db::Dialect::requireSafeIdentifier(table);
    const QString sql = QStringLiteral("UPDATE %1 SET HasRed=1 WHERE OrderNo=?").arg(table);
    // Inside a transaction the update may wait for the next statement that needs an answer;
    // outside one it is sent at once, as no later statement is certain to follow.
    if (connection.inTransaction())
        connection.executeLater(sql, {orderNo});
    else
        connection.execute(sql, {orderNo});
}

// Marks the document whose number stands in linkColumn of the row linkingNo in linkingTable. The
// number is looked up by the update itself, which saves a read. Where that row is absent or its
// link is Null, the comparison is with Null and no row is changed.
void SetLinkedHasRed(db::Connection& connection, const QString& table, const QString& linkingTable, const QString& linkColumn,
                     const QString& linkingNo)
{
    connection.requireTransaction();
    db::Dialect::requireSafeIdentifier(table);
    db::Dialect::requireSafeIdentifier(linkingTable);
    db::Dialect::requireSafeIdentifier(linkColumn);
    connection.executeLater(
        QStringLiteral("UPDATE %1 SET HasRed=1 WHERE OrderNo=(SELECT l.%3 FROM %2 l WHERE l.OrderNo=?)").arg(table, linkingTable, linkColumn),
        {linkingNo});
}

namespace {

// The flags are reset to 0 and the names and dates to Null, which is why they are two lists;
// KeepStoredDocumentState() reads both.
const char* const kStateFlags[] = {"CheckFlag", "RedFlag", "HasRed"};
const char* const kStateNames[] = {"CheckMan", "CheckDate", "RedMan", "RedDate"};

} // namespace

void SetNewDocumentState(data::DataSet& header, const QStringList& progress)
{
    for (const char* column : kStateFlags) {
        const data::Field* field = header.findField(QLatin1String(column));
        // Null is replaced as well as any other value than 0; a flag that is already 0 is not
        // written again.
        if (field && (field->isNull() || field->value().toDouble() != 0))
            header.setValue(QLatin1String(column), 0);
    }
    for (const char* column : kStateNames) {
        const data::Field* field = header.findField(QLatin1String(column));
        if (field && !field->isNull())
            header.setValue(QLatin1String(column), QVariant());
    }
    // No progress (Null) is left as it is.
    for (const QString& column : progress) {
        const data::Field* field = header.findField(column);
        if (field && !field->isNull() && field->value().toDouble() != 0)
            header.setValue(column, 0);
    }
}

// Overwrites the state columns of the header being edited, and those in `kept`, with what the
// table holds now, so that saving it cannot put back an older state. The row is read with a lock,
// which is why a transaction is required: the values stay true until it ends. A document that is
// gone is refused.
void KeepStoredDocumentState(db::Connection& connection, const QString& table, const QStringList& tableColumns, const QString& orderNo,
                             data::DataSet& header, const QStringList& kept)
{
    connection.requireTransaction();
    db::Dialect::requireSafeIdentifier(table);
    QStringList wanted;
    for (const char* column : kStateFlags)
        wanted << QLatin1String(column);
    for (const char* column : kStateNames)
        wanted << QLatin1String(column);
    wanted << kept;
    QStringList columns;
    // A column must be both in the data set and in the table, as it is selected from one and
    // written to the other.
    for (const QString& column : std::as_const(wanted))
        if (header.findField(column) && tableColumns.contains(column, Qt::CaseInsensitive))
            columns << column;
    header.edit();
    for (const QString& column : std::as_const(columns))
        db::Dialect::requireSafeIdentifier(column);
    // The number is read besides, so that a header without state columns is found as well.
    const db::StatementRows stored = connection.rows(QStringLiteral("SELECT OrderNo%1%2 FROM %3 WHERE OrderNo=?%4")
                                                         .arg(columns.isEmpty() ? QString() : QStringLiteral(","),
                                                              columns.join(QLatin1Char(',')), table, connection.dialect().forUpdate()),
                                                     {orderNo});
    if (stored.rows.isEmpty())
        throw DocumentRefused(ChangedMeanwhileText());
    const QVariantList& row = stored.rows.first();
    // Value 0 of the row is OrderNo, so the columns start at 1: for CheckFlag and HasRed the
    // statement selects OrderNo,CheckFlag,HasRed, and columns[1] takes value 2.
    for (int i = 0; i < columns.size(); ++i)
        header.setValue(columns[i], row.value(i + 1));
}

// Sets the progress columns of the lines being edited to their stored values, matching lines by
// SerialNo. A line with no stored counterpart has made no progress, so a number it carries, for
// instance from a copied line, becomes 0. Nothing is read or changed when no progress column is
// shared or the lines have no SerialNo.
void KeepStoredLineProgress(db::Connection& connection, const QString& lineTable, const QStringList& tableColumns, const QString& orderNo,
                            data::DataSet& lines, const QStringList& progress)
{
    connection.requireTransaction();
    QStringList columns;
    for (const QString& column : progress)
        if (lines.findField(column) && tableColumns.contains(column, Qt::CaseInsensitive))
            columns << column;
    const QString serialNo = QStringLiteral("SerialNo");
    if (columns.isEmpty() || !lines.isActive() || !lines.findField(serialNo))
        return;
    db::Dialect::requireSafeIdentifier(lineTable);
    for (const QString& column : std::as_const(columns))
        db::Dialect::requireSafeIdentifier(column);
    const db::StatementRows read =
        connection.rows(QStringLiteral("SELECT SerialNo,%1 FROM %2 WHERE OrderNo=?").arg(columns.join(QLatin1Char(',')), lineTable),
                        {orderNo});
    QHash<qlonglong, QVariantList> stored;
    // mid(1) drops SerialNo, so that position i in the stored list belongs to columns[i].
    for (const QVariantList& row : read.rows)
        stored.insert(row.value(0).toLongLong(), row.mid(1));
    data::ChangeEventsDetached held(lines, columns);
    // The handler is taken off for the walk, so that it does not run for these corrections, and is
    // put back at the end.
    const auto afterPost = lines.afterPost();
    lines.setAfterPost({});
    for (lines.first(); !lines.eof(); lines.next()) {
        const data::Field& serial = lines.field(serialNo);
        // A line without a SerialNo cannot be stored yet and is treated like one that was not
        // found.
        const auto line = serial.isNull() ? stored.constEnd() : stored.constFind(serial.value().toLongLong());
        for (int i = 0; i < columns.size(); ++i) {
            const data::Field& field = lines.field(columns[i]);
            if (line != stored.constEnd()) {
                const QVariant& kept = line->at(i);
                // Written only on a real difference: 5 against 5.0 or Null against Null leaves the
                // line untouched, while Null against a stored 0 is written.
                if (field.isNull() != (!kept.isValid() || kept.isNull()) || (!field.isNull() && field.asDouble() != kept.toDouble()))
                    lines.setValue(columns[i], kept);
            } else if (!field.isNull() && field.asDouble() != 0) {
                lines.setValue(columns[i], 0);
            }
        }
    }
    // The last changed line may still be in edit when the loop ends; this settles it before the
    // handler returns.
    lines.checkBrowseMode();
    lines.first();
    lines.setAfterPost(afterPost);
}

namespace {

// Only `table` and `column` are checked. keyColumn and `order` enter the statement as given, so
// they must be literals, as they are in the callers below.
QVariant columnOfDocument(db::Connection& connection, const QString& table, const QString& column, const QString& keyColumn,
                          const QString& key, const QString& order = {})
{
    db::Dialect::requireSafeIdentifier(table);
    db::Dialect::requireSafeIdentifier(column);
    // In a posting it goes out with the statements waiting to be sent, in one round trip.
    const db::StatementRows read = connection.rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?%4").arg(column, table, keyColumn, order), {key});
    return read.rows.isEmpty() ? QVariant() : read.rows.first().value(0);
}

} // namespace

// With the numbers A1, A3 and A5, A3 has both neighbours and A5 only an earlier one. An empty
// orderNo means no document is open: the largest and smallest numbers are read instead, so both
// directions are offered as soon as the table holds a number.
DocumentNeighbours FindNeighbours(db::Connection& connection, const QString& table, const QString& keyColumn, const QString& orderNo)
{
    db::Dialect::requireSafeIdentifier(table);
    db::Dialect::requireSafeIdentifier(keyColumn);
    // The comparisons of the walk itself, so that a command is offered exactly when it finds one.
    QSqlQuery row = orderNo.isEmpty()
        ? connection.exec(QStringLiteral("SELECT MAX(%1), MIN(%1) FROM %2").arg(keyColumn, table))
        : connection.exec(QStringLiteral("SELECT (SELECT MAX(%1) FROM %2 WHERE %1<?), (SELECT MIN(%1) FROM %2 WHERE %1>?)").arg(keyColumn, table),
                          {orderNo, orderNo});
    // MAX and MIN give Null when no row matches, so a row always comes back and its values must be
    // tested; an empty number does not count as a document.
    const auto found = [&row](int column) { return !row.value(column).isNull() && !row.value(column).toString().isEmpty(); };
    DocumentNeighbours neighbours;
    if (row.next()) {
        neighbours.earlier = found(0);
        neighbours.later = found(1);
    }
    return neighbours;
}

bool GetOrderFlag(db::Connection& connection, const QString& table, const QString& column, const QString& orderNo)
{
    return IsFlagSet(columnOfDocument(connection, table, column, QStringLiteral("OrderNo"), orderNo));
}

bool IsFlagSetByBillOrderNo(db::Connection& connection, const QString& table, const QString& column,
                            const QString& billOrderNo)
{
    // Several documents may carry the same BillOrderNo; the ordering makes the choice among them
    // fixed.
    return IsFlagSet(columnOfDocument(connection, table, column, QStringLiteral("BillOrderNo"), billOrderNo,
                                  QStringLiteral(" ORDER BY OrderNo LIMIT 1")));
}

QString GetOrderFieldText(db::Connection& connection, const QString& table, const QString& column, const QString& orderNo)
{
    return columnOfDocument(connection, table, column, QStringLiteral("OrderNo"), orderNo).toString();
}

void SetOrderField(db::Connection& connection, const QString& table, const QString& orderNo, const QString& value,
                   const QString& column)
{
    connection.requireTransaction();
    db::Dialect::requireSafeIdentifier(table);
    db::Dialect::requireSafeIdentifier(column);
    // A null string would be bound as Null.
    const QString text = value.isNull() ? QString(QLatin1String("")) : value;
    connection.executeLater(QStringLiteral("UPDATE %1 SET %2=? WHERE OrderNo=?").arg(table, column), {text, orderNo});
}

} // namespace lumora::documents
