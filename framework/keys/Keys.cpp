#include "framework/keys/Keys.h"

#include <QDate>
#include <QSqlError>

#include "framework/dbhelpers/DbHelpers.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"

namespace lumora {

namespace {

bool allDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

void unknownKind(UnknownCounter unknown)
{
    if (unknown == UnknownCounter::Shown)
        ShowError(Translate(QStringLiteral("未找到该表相关单类型名")));
}

constexpr int kMaxDatedLength = 17;

QString datedNumber(const QString& preNo, const QDate& date, int line)
{
    const QString lineText = QStringLiteral("%1").arg(line, 4, 10, QLatin1Char('0'));
    QString number = preNo + date.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-') + lineText;
    // More than 9999 numbers a day: the century gives way to the longer line.
    if (number.size() > kMaxDatedLength)
        number = preNo + date.toString(QStringLiteral("yyMMdd")) + QLatin1Char('-') + lineText;
    return number;
}

QString sequentialNumber(const TAccountOptions& options, const QString& preNo, qint64 counter)
{
    return options.OrgDptNo + preNo + QStringLiteral("%1").arg(counter, qMax(1, options.OrderNoLength), 10, QLatin1Char('0'));
}

QDate storedDate(const QVariant& value)
{
    if (value.isNull())
        return {};
    return QDate::fromString(value.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

// An integer padded with zeros to `width` digits and never cut, as SQL: the counter part of a
// number as sequentialNumber and datedNumber write it. `zeros` is `width` zeros, as SQL.
QString paddedSql(const QString& integer, const QString& width, const QString& zeros)
{
    const QString text = QStringLiteral("CAST(") + integer + QStringLiteral(" AS VARCHAR(20))");
    return QStringLiteral("CASE WHEN LENGTH(") + text + QStringLiteral(") >= ") + width + QStringLiteral(" THEN ") + text
           + QStringLiteral(" ELSE SUBSTR(") + zeros + QStringLiteral(" || ") + text + QStringLiteral(", LENGTH(") + text
           + QStringLiteral(") + 1) END");
}

// The condition "the number `number` (an SQL expression with `numberValues`) is stored in one of
// the tables", each table's key looked up on its own; appends the values it binds.
QString storedSql(const QStringList& tables, const QString& number, const QVariantList& numberValues, QVariantList& values)
{
    QStringList lookups;
    for (const QString& table : tables) {
        db::Dialect::requireSafeIdentifier(table);
        lookups << QStringLiteral("(SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE OrderNo = (") + number + QStringLiteral("))");
        values << numberValues;
    }
    return lookups.join(QStringLiteral(" + ")) + QStringLiteral(" > 0");
}

// "column=" the first counter value on from the counter row's next whose number none of the
// tables holds. b reads the counter row as `counterColumns` (the next value n first, then the parts
// of its number, named `names`), locked: a take that waits for another workstation's computes from
// the row that one left, not from the row it read before. c walks the candidates up from b's while
// their number is `stored`. Binds the counter's name.
QString passingOverSql(const db::Dialect& dialect, const QString& column, const QString& counterColumns, const QString& names,
                       const QString& stored)
{
    QString carried;
    for (const QString& name : names.split(QLatin1Char(',')).mid(1))
        carried += QStringLiteral(", c.") + name.trimmed();
    return column + QStringLiteral("=(WITH RECURSIVE b(") + names + QStringLiteral(") AS (SELECT ") + counterColumns
           + QStringLiteral(" FROM JBBill WHERE BillName=?") + dialect.forUpdate() + QStringLiteral("), c(") + names
           + QStringLiteral(") AS (SELECT ") + names + QStringLiteral(" FROM b UNION ALL SELECT c.n+1") + carried
           + QStringLiteral(" FROM c WHERE ") + stored + QStringLiteral(") SELECT MAX(n) FROM c)");
}

} // namespace

QString NextTableSerial(db::Connection& connection, const TAccountOptions& options, const QString& table,
                        const QString& field, int width, int count)
{
    if (width >= 7) {
        ShowError(TranslatePieces({QStringLiteral("【"), QStringLiteral("表序号"), QStringLiteral("】"), QStringLiteral("长度不能大于")}) + QStringLiteral(" : 6"));
        return {};
    }
    db::Dialect::requireSafeIdentifier(table);
    db::Dialect::requireSafeIdentifier(field);
    const QString& code = options.OrgDptNo;
    const QString firstKey = code + QStringLiteral("%1").arg(1, width, 10, QLatin1Char('0'));
    const QString lastKey = code + QString(width, QLatin1Char('9'));
    // Only keys of the current organisation code count: after the code changed, the keys of the
    // old one (the "LayBy" goods row among them) would otherwise carry the old code on.
    const QVariant max = connection.scalar(
        QStringLiteral("SELECT MAX(CAST(%1 AS BIGINT)) FROM %2 WHERE LENGTH(%1) = ? AND SUBSTR(%1, 1, ?) = ?").arg(field, table),
        {firstKey.size(), code.size(), code});
    const qint64 candidate = max.isNull() ? firstKey.toLongLong() : max.toLongLong() + 1;
    // The counter remembers the last key given out, so a key taken by another workstation but not
    // yet saved is not given twice; a remembered key of another code or length does not count.
    // Several keys taken at once follow the first one; the counter keeps the last.
    const qint64 last =
        connection
            .scalar(QStringLiteral("INSERT INTO XTKeySerial (TableName, FieldName, LastKey) VALUES (?, ?, ?) "
                                   "ON CONFLICT (TableName, FieldName) DO UPDATE SET LastKey = CASE WHEN "
                                   "XTKeySerial.LastKey >= ? AND XTKeySerial.LastKey < ? "
                                   "THEN XTKeySerial.LastKey + ? ELSE excluded.LastKey END RETURNING LastKey"),
                    {table.toUpper(), field.toUpper(), candidate + count - 1, candidate, lastKey.toLongLong(), count})
            .toLongLong();
    return QString::number(last - count + 1);
}

qint64 NextCounterValue(db::Connection& connection, const QString& table, const QString& field, int count)
{
    db::Dialect::requireSafeIdentifier(table);
    db::Dialect::requireSafeIdentifier(field);
    const qint64 candidate =
        connection.scalar(QStringLiteral("SELECT COALESCE(MAX(%1),0)+1 FROM %2").arg(field, table)).toLongLong();
    // A counter behind the table (rows written by other paths) catches up with it.
    const qint64 last =
        connection
            .scalar(QStringLiteral("INSERT INTO XTKeySerial (TableName, FieldName, LastKey) VALUES (?, ?, ?) "
                                   "ON CONFLICT (TableName, FieldName) DO UPDATE SET LastKey = CASE WHEN "
                                   "XTKeySerial.LastKey >= ? THEN XTKeySerial.LastKey + ? "
                                   "ELSE excluded.LastKey END RETURNING LastKey"),
                    {table.toUpper(), field.toUpper(), candidate + count - 1, candidate, count})
            .toLongLong();
    return last - count + 1;
}

QString NextNumericCode(db::Connection& connection, const QString& table, const QString& field, int width)
{
    db::Dialect::requireSafeIdentifier(table);
    db::Dialect::requireSafeIdentifier(field);
    // Codes of one length sort like numbers; the first all-digit one from the top is the largest.
    QSqlQuery query = connection.exec(
        QStringLiteral("SELECT %1 FROM %2 WHERE LENGTH(%1)=? ORDER BY %1 DESC").arg(field, table), {width});
    while (query.next()) {
        const QString code = query.value(0).toString();
        if (allDigits(code))
            return QStringLiteral("%1").arg(code.toLongLong() + 1, width, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1").arg(1, width, 10, QLatin1Char('0'));
}

QString NewOrderNoSequential(db::Connection& connection, const TAccountOptions& options, const QString& kind, int take,
                             UnknownCounter unknown, const QStringList& storedIn)
{
    QString sql = take == 1 ? QStringLiteral("UPDATE JBBill SET OrderNo=COALESCE(OrderNo,0)+1 WHERE BillName=? RETURNING OrderNo, PreNo")
                            : QStringLiteral("SELECT COALESCE(OrderNo,0)+1, PreNo FROM JBBill WHERE BillName=?");
    QVariantList values;
    if (take == 1 && !storedIn.isEmpty()) {
        const int width = qMax(1, options.OrderNoLength);
        values << options.OrgDptNo << kind;
        const QString number = QStringLiteral("c.p || ") + paddedSql(QStringLiteral("c.n"), QStringLiteral("?"), QStringLiteral("?"));
        const QString stored = storedSql(storedIn, number, {width, QString(width, QLatin1Char('0'))}, values);
        sql = QStringLiteral("UPDATE JBBill SET ")
              + passingOverSql(connection.dialect(), QStringLiteral("OrderNo"),
                               QStringLiteral("COALESCE(OrderNo,0)+1, COALESCE(?,'') || COALESCE(PreNo,'')"), QStringLiteral("n, p"), stored)
              + QStringLiteral(" WHERE BillName=? RETURNING OrderNo, PreNo");
    }
    values << kind;
    // Inside a posting the number is drawn in the round trip of the statements waiting to be sent.
    const db::StatementRows drawn = connection.rows(sql, values);
    if (drawn.rows.isEmpty()) {
        unknownKind(unknown);
        return {};
    }
    return sequentialNumber(options, drawn.rows.first().value(1).toString(), drawn.rows.first().value(0).toLongLong());
}

QString NewOrderNoDated(db::Connection& connection, const QString& kind, int take, UnknownCounter unknown, const QStringList& storedIn)
{
    // Today is the server's date, read by the statement that draws the number.
    const QString today = QStringLiteral("SUBSTR(%1,1,10)").arg(connection.dialect().nowExpression());
    // A stored date on or after today keeps counting on that date; an older one starts a new day.
    const QString sameDay = QStringLiteral("JBBill.BillDate IS NOT NULL AND SUBSTR(JBBill.BillDate,1,10) >= ") + today;
    const QString line = QStringLiteral("CASE WHEN %1 THEN COALESCE(JBBill.BillLine,0)+1 ELSE 1 END").arg(sameDay);
    const QString date = QStringLiteral("CASE WHEN %1 THEN JBBill.BillDate ELSE %2 || ' 00:00:00' END").arg(sameDay, today);
    QString sql = take == 1 ? QStringLiteral("UPDATE JBBill SET BillLine = %1, BillDate = %2 WHERE BillName=? RETURNING BillLine, BillDate, PreNo")
                                  .arg(line, date)
                            : QStringLiteral("SELECT %1, %2, PreNo FROM JBBill WHERE BillName=?").arg(line, date);
    QVariantList values;
    if (take == 1 && !storedIn.isEmpty()) {
        // The candidate lines walk up on the day the take keeps.
        const QString day = QStringLiteral("REPLACE(SUBSTR(c.d,1,10),'-','')");
        const QString lineText = paddedSql(QStringLiteral("c.n"), QStringLiteral("4"), QStringLiteral("'0000'"));
        const QString full = QStringLiteral("c.p || ") + day + QStringLiteral(" || '-' || ") + lineText;
        const QString number = QStringLiteral("CASE WHEN LENGTH(") + full + QStringLiteral(") > ") + QString::number(kMaxDatedLength)
                               + QStringLiteral(" THEN c.p || SUBSTR(") + day + QStringLiteral(",3) || '-' || ") + lineText
                               + QStringLiteral(" ELSE ") + full + QStringLiteral(" END");
        values << kind;
        const QString stored = storedSql(storedIn, number, {}, values);
        sql = QStringLiteral("UPDATE JBBill SET ")
              + passingOverSql(connection.dialect(), QStringLiteral("BillLine"), line + QStringLiteral(", ") + date + QStringLiteral(", COALESCE(PreNo,'')"),
                               QStringLiteral("n, d, p"), stored)
              + QStringLiteral(", BillDate = ") + date + QStringLiteral(" WHERE BillName=? RETURNING BillLine, BillDate, PreNo");
    }
    values << kind;
    const db::StatementRows drawn = connection.rows(sql, values);
    if (drawn.rows.isEmpty()) {
        unknownKind(unknown);
        return {};
    }
    const QVariantList& row = drawn.rows.first();
    return datedNumber(row.value(2).toString(), storedDate(row.value(1)), row.value(0).toInt());
}

QString NewOrderNo(db::Connection& connection, const TAccountOptions& options, const QString& kind, int take, UnknownCounter unknown,
                   const QStringList& storedIn)
{
    if (options.GetBillType == 0)
        return NewOrderNoDated(connection, kind, take, unknown, storedIn);
    return NewOrderNoSequential(connection, options, kind, take, unknown, storedIn);
}

} // namespace lumora
