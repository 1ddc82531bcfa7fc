/*
 * Builds and runs INSERT statements from the rows of a dataset, and bundles row loops such as
 * deleting, flagging, copying and searching. For an insert, the table's columns are narrowed to
 * those the dataset has, written as ":Name" placeholders, then turned into positional ones that
 * take their values row by row. The loops go through the dataset's public cursor and fields, so
 * they see visible rows only: a row hidden by a filter is neither inserted, deleted, flagged nor
 * counted. Changes made by the row helpers stay pending in the dataset until a batch is applied.
 */
#include "platform/dataset/DataSetHelpers.h"

#include "platform/db/DbAdmin.h"
#include "platform/db/Posting.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace lumora::data {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Replaces each ":Name" placeholder (outside quoted text) by "?" and returns the names in order.
QString positionalPlaceholders(const QString& sql, QStringList* names)
{
    // For example "(:A, ':B', x::int)" becomes "(?, ':B', x::int)" with the one name A. A name
    // used twice is returned twice, so names and question marks stay paired by position.
    QString out;
    out.reserve(sql.size());
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            // A doubled quote inside a text closes it here and the next character opens it again,
            // so the scan stays in step without a special case.
            if (c == quote)
                quote = QChar();
            out += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
            continue;
        }
        // Both colons of a "::" cast are passed over: the first is not followed by a name
        // character, the second has a colon before it.
        if (c == QLatin1Char(':') && i + 1 < sql.size() && isNameChar(sql[i + 1]) && (i == 0 || sql[i - 1] != QLatin1Char(':'))) {
            qsizetype end = i + 1;
            while (end < sql.size() && isNameChar(sql[end]))
                ++end;
            *names << sql.mid(i + 1, end - i - 1);
            out += QLatin1Char('?');
            // The loop's own increment then lands on the first character after the name.
            i = end - 1;
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace

namespace {

// The table's insert columns that the dataset also has.
QStringList insertColumns(db::Connection& connection, const QString& table, const DataSet& dataSet)
{
    QStringList columns = InsertColumns(connection, table);
    columns.removeIf([&](const QString& column) { return !dataSet.findField(column); });
    // The names are pasted into the statement text, where they cannot be bound as values. Columns
    // the dataset lacks are already gone, so they cannot cause the throw.
    for (const QString& column : columns) {
        if (!db::Dialect::isSafeIdentifier(column))
            throw DataSetError(QStringLiteral("not a valid identifier: %1").arg(column));
    }
    return columns;
}

} // namespace

// Leaves out the columns the engine numbers itself; the others keep the table's order and
// spelling.
QStringList InsertColumns(db::Connection& connection, const QString& table)
{
    QStringList columns = tableColumns(connection, table);
    const QStringList identity = db::IdentityColumns(connection, table);
    columns.removeIf([&](const QString& column) { return identity.contains(column, Qt::CaseInsensitive); });
    return columns;
}

// Columns A and B give "insert into T(A,B) values(:A,:B)", the form ExecInsertRows takes. With no
// column in common the result is empty, which ExecInsertRows refuses.
QString MakeInsertSql(db::Connection& connection, const QString& table, const DataSet& dataSet)
{
    const QStringList columns = insertColumns(connection, table, dataSet);
    if (columns.isEmpty())
        return {};
    QStringList values;
    for (const QString& column : columns)
        values << QLatin1Char(':') + column;
    return QStringLiteral("insert into %1(%2) values(%3)").arg(table, columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
}

void ExecInsertRows(db::Connection& connection, const QString& insertSql, DataSet& dataSet)
{
    if (insertSql.trimmed().isEmpty())
        throw DataSetError(QStringLiteral("there is no INSERT statement to run"));
    QStringList names;
    const QString sql = positionalPlaceholders(insertSql, &names);
    std::vector<const Field*> fields;
    fields.reserve(static_cast<size_t>(names.size()));
    // A placeholder without a field of that name throws here, before any row is written.
    for (const QString& name : names)
        fields.push_back(&dataSet.field(name));
    // Posts a row still in edit, typed text included, and drops an untouched appended row, so the
    // rows read below are final.
    dataSet.checkBrowseMode();
    // SQLite: the plain "INSERT ... VALUES (?,...)" takes many rows a statement through the engine's
    // own library (bound by position, prepared once a size), where Qt's driver would name each value
    // it binds, row after row.
    static const QRegularExpression plainValues(QStringLiteral("^(.*\\bvalues\\s*)(\\(\\s*\\?(\\s*,\\s*\\?)*\\s*\\))\\s*$"),
                                                QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // Matches only when a single tuple of bare question marks ends the statement. "insert into
    // T(A,B) values(?,?)" splits into the text up to "values" and the tuple "(?,?)", which can
    // then be repeated per row.
    const QRegularExpressionMatch plain = plainValues.match(sql);
    if (connection.backend() == db::Backend::Sqlite && plain.hasMatch() && !fields.empty()) {
        const QString head = plain.captured(1);
        const QString tuple = plain.captured(2);
        const int rows = dataSet.recordCount();
        // Whole rows only: a limit of 10 values with 3 fields would give 3 rows a statement. The
        // lower bound of 1 keeps the loop advancing when one row alone exceeds the limit.
        const int perStatement = std::max(1, static_cast<int>(db::kValuesPerStatement) / static_cast<int>(fields.size()));
        for (int from = 0; from < rows; from += perStatement) {
            const int count = std::min(perStatement, rows - from);
            QVariantList values;
            values.reserve(qsizetype(count) * qsizetype(fields.size()));
            // Row by row, then in placeholder order, to line up with the repeated tuples.
            for (int row = from; row < from + count; ++row)
                for (const Field* f : fields)
                    values.append(f->bindValue(dataSet.valueAt(row, f->index())));
            connection.rows(head + QStringList(count, tuple).join(QLatin1Char(',')), values);
        }
        return;
    }
    // Not forward-only: PostgreSQL's driver then runs each INSERT in one round trip.
    QSqlQuery query(connection.database());
    if (!query.prepare(sql))
        connection.raise(query.lastError(), sql);
    const int rows = dataSet.recordCount();
    for (int row = 0; row < rows; ++row) {
        for (int p = 0; p < static_cast<int>(fields.size()); ++p) {
            const Field* f = fields[static_cast<size_t>(p)];
            query.bindValue(p, f->bindValue(dataSet.valueAt(row, f->index())));
        }
        connection.execPrepared(query);
    }
}

void ReopenDataSet(db::Connection& connection, DataSet& dataSet, const QString& sql, const QVariantList& values)
{
    dataSet.open(connection, sql, values);
}

void RefreshDataSet(DataSet& dataSet)
{
    dataSet.reopen();
}

void SetDataSetFilter(DataSet& dataSet, const QString& filterText)
{
    dataSet.setFilter(filterText);
}

void DeleteBlankRows(DataSet& dataSet, const QString& fieldName)
{
    // Throws for a missing field before the filter is touched.
    const QString name = dataSet.field(fieldName).name();
    dataSet.setFilter(name + QStringLiteral("=Null or ") + name + QStringLiteral("=''"));
    while (!dataSet.isEmpty()) {
        dataSet.first();
        dataSet.remove();
    }
    // Clears the filter rather than restoring the one set before the call.
    dataSet.setFilter(QString());
    dataSet.first();
}

// The count is a total, not a number to add: 3 rows and a count of 5 append 2. Each row is posted
// at once, since moving off an unwritten appended row would drop it.
void AppendBlankRows(DataSet& dataSet, int count)
{
    while (dataSet.recordCount() < count) {
        dataSet.append();
        dataSet.post();
    }
    dataSet.first();
}

void DeleteAllRows(DataSet& dataSet)
{
    ControlsDisabled controls(dataSet);
    dataSet.checkBrowseMode();
    // Removing shrinks the visible rows, so the loop takes the first one until none is left.
    while (!dataSet.isEmpty()) {
        dataSet.first();
        dataSet.remove();
    }
}

void SetFlagAllRows(DataSet& dataSet, int flag, const QString& fieldName)
{
    Field& field = dataSet.field(fieldName);
    // Any flag other than 1 is stored as 0.
    const QVariant value(qlonglong(flag == 1 ? 1 : 0));
    ControlsDisabled controls(dataSet);
    dataSet.first();
    while (!dataSet.eof()) {
        // The write starts an edit of the current row, and moving on posts it.
        field.setValue(value);
        dataSet.next();
    }
}

void CopyAllRows(const DataSet& source, DataSet& destination)
{
    if (destination.state() != DataSetState::Edit && destination.state() != DataSetState::Insert)
        return;
    // The destination's cursor is not moved, so each source row writes over the same record and
    // the last one's values remain.
    for (int row = 0; row < source.recordCount(); ++row) {
        for (int i = 0; i < source.fieldCount(); ++i) {
            if (Field* target = destination.findField(source.fieldAt(i).name()))
                target->setValue(source.valueAt(row, i));
        }
    }
}

void CopyCurrentRow(const DataSet& source, DataSet& destination)
{
    // On an empty destination this appends a row. The row is left unposted for the caller.
    if (destination.state() != DataSetState::Edit && destination.state() != DataSetState::Insert)
        destination.edit();
    for (int i = 0; i < source.fieldCount(); ++i) {
        if (Field* target = destination.findField(source.fieldAt(i).name()))
            target->setValue(source.fieldAt(i).value());
    }
}

qlonglong MaxIntInDataSet(const DataSet& dataSet, const QString& fieldName)
{
    const int index = dataSet.field(fieldName).index();
    // Starting at 0 means an empty dataset, or one with only Null or negative values, gives 0.
    qlonglong best = 0;
    for (int row = 0; row < dataSet.recordCount(); ++row) {
        const QVariant v = dataSet.valueAt(row, index);
        if (!v.isNull())
            best = std::max(best, v.toLongLong());
    }
    return best;
}

bool HasDuplicateValue(const DataSet& dataSet, const QString& fieldName, const QString& value)
{
    const int column = dataSet.fieldIndex(fieldName);
    int matches = 0;
    for (int row = 0; row < dataSet.recordCount(); ++row)
        if (dataSet.valueAt(row, column).toString() == value && ++matches > 1)
            return true;
    return false;
}

// True only once a second row holds the value; a single match gives false. The cursor does not
// move.
bool LocateRow(const DataSet& dataSet, const QString& fieldName, const QVariant& value)
{
    const Field& field = dataSet.field(fieldName);
    QVariant wanted;
    try {
        // Converted to the field's type so that like is compared with like; a value that cannot be
        // converted matches nothing.
        wanted = field.coerce(value);
    } catch (const DataSetError&) {
        return false;
    }
    if (wanted.isNull())
        return false;
    int matches = 0;
    for (int row = 0; row < dataSet.recordCount(); ++row) {
        const QVariant v = dataSet.valueAt(row, field.index());
        if (!v.isNull() && v == wanted && ++matches > 1)
            return true;
    }
    return false;
}

// Returns the word after the first standalone "from", in lower case: "select id from Orders, X"
// gives "orders". A bracket right after it, as before a subquery, gives an empty text.
QString ExtractTableName(const QString& sql)
{
    const QString text = sql.toLower();
    for (qsizetype i = 0; i + 4 <= text.size(); ++i) {
        if (QStringView(text).mid(i, 4) != u"from")
            continue;
        // Skips "from" inside a longer name such as "valid_from" or "fromDate".
        if ((i > 0 && isNameChar(text[i - 1])) || (i + 4 < text.size() && isNameChar(text[i + 4])))
            continue;
        qsizetype start = i + 4;
        while (start < text.size() && text[start].isSpace())
            ++start;
        qsizetype end = start;
        while (end < text.size() && !text[end].isSpace() && text[end] != QLatin1Char(',') && text[end] != QLatin1Char(';') &&
               text[end] != QLatin1Char('(') && text[end] != QLatin1Char(')'))
            ++end;
        return text.mid(start, end - start);
    }
    return {};
}

} // namespace lumora::data
