/*
 * Gives a posting its retry loop, its row locks and its adding upsert, all working through one
 * Connection. RunTransactionStep is the outer frame: it opens the transaction, calls the step and
 * decides from the error kind whether to go round again. Inside a transaction, the lock functions
 * turn a key list into ordered SELECTs and either run them at once or queue them behind the next
 * answer. AdditiveUpsert builds its SQL text once, then adds row after row and reads the new
 * balances back through moneyFromDatabase.
 */
#include "platform/db/Posting.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QThread>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace lumora::db {

namespace {

// A short pause that grows with each try; the random part keeps two workstations that failed
// together from coming back together.
void pauseBeforeRetry(int failedAttempt)
{
    // The wait is base plus 0 to base - 1 milliseconds: 25 to 49 after the first failed try, 50 to
    // 99 after the second. bounded() needs a positive limit, so failedAttempt must be at least 1.
    const int base = 25 * failedAttempt;
    QThread::msleep(static_cast<unsigned long>(base + QRandomGenerator::global()->bounded(base)));
}

// Exact decimal text ("-12.3400") as ten-thousandths; nullopt for anything else.
std::optional<Currency> parseDecimal(const QString& text)
{
    QString digits = text.trimmed();
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative || digits.startsWith(QLatin1Char('+')))
        digits.remove(0, 1);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? digits : digits.left(point);
    QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // The plain digit test also turns away exponents, a second sign and a second point: "1.2.3"
    // leaves the fraction "2.3", which fails on its point.
    for (const QString& part : {whole, fraction})
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
    // Fourteen whole digits counted in ten-thousandths stay within 10^18, which a 64-bit integer
    // holds; longer text is refused before it could overflow.
    if (whole.size() > 14)
        return std::nullopt;
    // Decimals past the fourth round half away from zero, as Currency does.
    const bool roundUp = fraction.size() > 4 && fraction.at(4) >= QLatin1Char('5');
    // Padding gives the digits their place value: "5" becomes "5000", so 0.5 counts as 5000
    // ten-thousandths and not as 5.
    fraction = fraction.left(4).leftJustified(4, QLatin1Char('0'));
    // The sign goes on last, so rounding works on the magnitude: "-1.23456" gives 12345 + 1 =
    // 12346 units, then -12346.
    std::int64_t units = whole.toLongLong() * Currency::kScale + fraction.toLongLong() + (roundUp ? 1 : 0);
    return Currency::fromUnits(negative ? -units : units);
}

} // namespace

// A kind added here makes RunTransactionStep repeat the whole step, so it must be one that a fresh
// transaction can cure.
bool isRetryable(DbErrorKind kind)
{
    return kind == DbErrorKind::Deadlock || kind == DbErrorKind::SerializationFailure;
}

// The step may be called up to kStepAttempts times. Whatever it changes outside the database, such
// as variables it captured by reference, is not rolled back and must be set afresh at its start.
void RunTransactionStep(Connection& connection, const std::function<void(Connection&)>& step, std::source_location where)
{
    if (connection.inTransaction())
        throw DbException(DbErrorKind::Other,
                          QSqlError(QStringLiteral("a step that may be run again cannot join an open transaction"), {},
                                    QSqlError::TransactionError),
                          QString(), where);
    for (int attempt = 1;; ++attempt) {
        // True on the first two tries and false on the third, whose failure is final.
        connection.m_stepMayRetry = attempt < kStepAttempts;
        try {
            Transaction transaction(connection);
            try {
                step(connection);
            } catch (const DbException& error) {
                // Set before the guard rolls back, so that the rollback hooks know the step comes again.
                connection.m_retryingStep = isRetryable(error.kind()) && attempt < kStepAttempts;
                throw;
            }
            // The commit stands inside the outer try because a serialization failure can surface
            // as late as here; it then reruns the step like one raised by a statement.
            transaction.commit();
            connection.m_stepMayRetry = false;
            return;
        } catch (const DbException& error) {
            // Unwinding has already destroyed the guard, so the rollback ran while both flags
            // still held; they are cleared only now, lest they leak into later work on the
            // connection.
            connection.m_retryingStep = false;
            connection.m_stepMayRetry = false;
            if (!isRetryable(error.kind()))
                throw;
            if (attempt == kStepAttempts)
                throw RetriesExhausted(error, attempt, where);
        } catch (...) {
            connection.m_stepMayRetry = false;
            throw;
        }
        // The transaction's scope has ended, so other sessions are not kept waiting on its locks
        // during the pause.
        pauseBeforeRetry(attempt);
    }
}

// Doubles from 1 until n fits: 5 goes 1, 2, 4, 8 and gives 8, while 512 stays 512. Zero gives 1.
qsizetype PaddedWidth(qsizetype n)
{
    qsizetype width = 1;
    while (width < n)
        width *= 2;
    return width;
}

QString Placeholders(qsizetype count, const QString& placeholder)
{
    return QStringList(count, placeholder).join(QLatin1Char(','));
}

namespace {

// The ordered SELECTs of LockRowsInOrder (FOR UPDATE left to the caller), each with its values, one per slice of keys.
std::vector<std::pair<QString, QVariantList>> rowLocks(const Connection& connection, const QString& table, const QString& keyColumn,
                                                       QStringList keys)
{
    Dialect::requireSafeIdentifier(table);
    Dialect::requireSafeIdentifier(keyColumn);
    // std::unique drops only neighbouring duplicates, so the sort has to come first. It also makes
    // each slice continue where the last one ended.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    const Dialect& dialect = connection.dialect();
    std::vector<std::pair<QString, QVariantList>> locks;
    // The slices go in ascending order and PostgreSQL locks the rows of each as its sort hands them
    // on: the rows are taken in ascending key order, as one statement per key would take them.
    for (qsizetype from = 0; from < keys.size(); from += kKeySlice) {
        const QStringList slice = keys.mid(from, kKeySlice);
        const qsizetype width = PaddedWidth(slice.size());
        QVariantList values;
        for (const QString& key : slice)
            values << key;
        while (values.size() < width)
            values << slice.last();
        // Three keys a, b, c give "IN (?,?,?,?)" with the values a, b, c, c; the number of values
        // has to equal the padded width.
        locks.emplace_back(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IN (%3) ORDER BY %4")
                               .arg(keyColumn, table, Placeholders(width), dialect.codePointOrder(keyColumn)),
                           values);
    }
    return locks;
}

} // namespace

// A repeated or padded key finds its row once, so a caller that compares the result with its own
// list has to count distinct keys. An empty list runs no statement and returns 0.
int LockRowsInOrder(Connection& connection, const QString& table, const QString& keyColumn, QStringList keys,
                    std::source_location where)
{
    connection.requireTransaction(where);
    int found = 0;
    for (const auto& [sql, values] : rowLocks(connection, table, keyColumn, std::move(keys)))
        found += static_cast<int>(connection.rows(sql + connection.dialect().forUpdate(), values, QSql::LowPrecisionDouble, where).rows.size());
    return found;
}

void LockRowsInOrderLater(Connection& connection, const QString& table, const QString& keyColumn, QStringList keys,
                          std::source_location where)
{
    connection.requireTransaction(where);
    for (const auto& [sql, values] : rowLocks(connection, table, keyColumn, std::move(keys)))
        LockRowsLater(connection, sql, values, where);
}

void LockRowsLater(Connection& connection, const QString& select, const QVariantList& values, std::source_location where)
{
    // Checked before the SQLite return, so that a call outside a transaction is caught on either
    // engine.
    connection.requireTransaction(where);
    if (connection.backend() == Backend::Sqlite)
        return;
    connection.executeLater(select + connection.dialect().forUpdate(), values, {}, where);
}

Currency moneyFromDatabase(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    // Text that parseDecimal declines, such as one with an exponent or more than 14 whole digits,
    // falls through to Currency's own conversion below.
    if (value.typeId() == QMetaType::QString) {
        if (const std::optional<Currency> exact = parseDecimal(value.toString()))
            return *exact;
    }
    return Currency::fromVariant(value);
}

AdditiveUpsert::AdditiveUpsert(Connection& connection, const QString& table, const QStringList& keyColumns,
                               const QStringList& quantityColumns, const QStringList& moneyColumns)
    : m_connection(connection)
    , m_keyCount(static_cast<int>(keyColumns.size()))
    , m_quantityCount(static_cast<int>(quantityColumns.size()))
    , m_moneyCount(static_cast<int>(moneyColumns.size()))
{
    if (keyColumns.isEmpty() || quantityColumns.size() + moneyColumns.size() == 0)
        throw std::invalid_argument("an additive upsert needs key columns and columns to add to");
    Dialect::requireSafeIdentifier(table);
    const QStringList all = keyColumns + quantityColumns + moneyColumns;
    for (const QString& column : all)
        Dialect::requireSafeIdentifier(column);

    const Dialect& dialect = connection.dialect();
    QStringList values;
    QStringList sums;
    // Placeholders stand in the order of the column list: keys, quantities, money. add() binds its
    // values by position in this same order, so the two must change together.
    for (qsizetype i = 0; i < keyColumns.size() + quantityColumns.size(); ++i)
        values << QStringLiteral("?");
    for (const QString& column : quantityColumns)
        sums << QStringLiteral("%1=COALESCE(%2.%1,0)+excluded.%1").arg(column, table);
    for (const QString& column : moneyColumns) {
        values << dialect.moneyParameter();
        sums << column + QLatin1Char('=') + dialect.moneySum(table + QLatin1Char('.') + column, QStringLiteral("excluded.") + column);
    }
    // For table t with key k and quantity q this reads INSERT INTO t (k,q) VALUES (?,?) ON
    // CONFLICT (k) DO UPDATE SET q=COALESCE(t.q,0)+excluded.q RETURNING q. A stored 10 and an
    // added 2.5 come back as 12.5.
    m_sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) DO UPDATE SET %5 RETURNING %6")
                .arg(table, all.join(QLatin1Char(',')), values.join(QLatin1Char(',')), keyColumns.join(QLatin1Char(',')),
                     sums.join(QLatin1Char(',')), (quantityColumns + moneyColumns).join(QLatin1Char(',')));
}

AdditiveUpsert::Result AdditiveUpsert::add(const QVariantList& keys, const QList<double>& quantities, const QList<Currency>& money,
                                           std::source_location where)
{
    // Values carry no column names, so one too few or too many would shift those after it into the
    // wrong columns.
    if (keys.size() != m_keyCount || quantities.size() != m_quantityCount || money.size() != m_moneyCount)
        throw std::invalid_argument("an additive upsert got another number of values than it has columns");
    // Fetched on the first addition and held by this object for the later ones.
    if (!m_statement)
        // PostgreSQL's numeric then arrives as exact decimal text.
        m_statement.emplace(m_connection.cached(m_sql, QSql::HighPrecision, where));
    QVariantList values = keys;
    for (const double quantity : quantities)
        values << quantity;
    for (const Currency amount : money)
        values << m_connection.dialect().moneyValue(amount);
    QSqlQuery& query = m_statement->run(values, where);
    Result result;
    if (!query.next())
        throw DbException(DbErrorKind::Other, QSqlError(QStringLiteral("the upsert returned no row"), {}, QSqlError::StatementError),
                          m_sql, where);
    // RETURNING lists the quantities first, so money starts at index m_quantityCount. The values
    // are copied out before finish(), after which the row can no longer be read.
    for (int i = 0; i < m_quantityCount; ++i)
        result.quantities << query.value(i).toDouble();
    for (int i = 0; i < m_moneyCount; ++i)
        result.money << moneyFromDatabase(query.value(m_quantityCount + i));
    // The statement is held between additions: finished, it leaves no statement in progress that
    // would keep SQLite from committing.
    query.finish();
    return result;
}

} // namespace lumora::db
