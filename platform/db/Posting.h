#pragma once

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>
#include <source_location>

#include "platform/core/Currency.h"
#include "platform/db/Connection.h"

// The toolkit every posting (stock, cost, balances, progress) is written with. A posting step:
//   1. claims the document's state with Connection::executeOne or claimOne (a guarding UPDATE that
//      must change one row), so that two workstations never post one document twice;
//   2. locks the rows it will change in one global order (goods by ascending key) with
//      LockRowsInOrder, so that two postings wait for each other instead of deadlocking;
//   3. changes balances and stock only by adding (AdditiveUpsert, Dialect::addMoney), with money
//      kept at 4 decimals, so that no update is lost and a posting and its reversal cancel exactly;
//   4. runs whole inside RunTransactionStep, which reruns it on a deadlock or serialization
//      failure, and shows no message while the transaction is open (ui::MessageCollector).
// A failure that is caught and handled inside the step is fenced with a Savepoint. Statements whose
// answer the step does not read go with Connection::executeLater: on PostgreSQL they travel with the
// next statement that needs an answer, so a posting costs a few round trips whatever it writes.
namespace lumora::db {

// Deadlocks and serialization failures end the transaction through no fault of the step; running
// the whole step again in a fresh transaction cures them.
bool isRetryable(DbErrorKind kind);

// The tries RunTransactionStep makes in all before it reports RetriesExhausted.
inline constexpr int kStepAttempts = 3;

// Runs step in a fresh transaction of its own and commits it. A deadlock or serialization failure
// rolls the attempt back and runs the whole step again after a short, growing pause; after
// kStepAttempts tries it throws RetriesExhausted (the system's message). Any other failure rolls
// back and passes on as it is. Refuses (throws, without running the step) inside an open
// transaction: a joined step cannot be run again on its own.
void RunTransactionStep(Connection& connection, const std::function<void(Connection&)>& step,
                        std::source_location where = std::source_location::current());

// Statements over a set of keys bind a few values per key (IN lists, CASE arms, rows of VALUES).
// They take the keys in slices of at most kKeySlice, far below the engines' limits on bound values
// (SQLite's 32766) with several values per key, so that a document of any size needs one
// statement per slice.
inline constexpr qsizetype kKeySlice = 512;

// Statements that insert rows bind every value of each row: they take at most this many values
// (below SQLite's limit of 32766 and PostgreSQL's of 65535), as many rows as fit to a statement.
inline constexpr qsizetype kValuesPerStatement = 30000;

// The width a slice of n keys is padded to (repeating its last key, which an IN list or a CASE
// finds once): the next power of two, so that a handful of statement texts serve every number of
// keys from the connection's cache. Rows that are inserted cannot be padded.
qsizetype PaddedWidth(qsizetype n);
// The slice of `keys` from `from` (at most kKeySlice of them) padded to PaddedWidth by repeating
// its last key: the keys a statement over one slice binds.
template <class Key> QList<Key> PaddedSlice(const QList<Key>& keys, qsizetype from)
{
    QList<Key> slice = keys.mid(from, kKeySlice);
    const qsizetype width = PaddedWidth(slice.size());
    while (slice.size() < width)
        slice.append(slice.last());
    return slice;
}
// count copies of one placeholder ("?" unless given), joined by commas.
QString Placeholders(qsizetype count, const QString& placeholder = QStringLiteral("?"));

// Locks the rows of table whose keyColumn is one of keys, in ascending key order (keys compared as
// text by code point, each key once) with one SELECT … ORDER BY … FOR UPDATE per kKeySlice keys,
// until the transaction ends. Every posting locks
// the rows it shares with others in this one order (goods by ascending GoodsNo), so that two
// postings over the same goods queue instead of deadlocking. On SQLite the statements lock
// nothing (its writers are serialised whole) but run all the same. Requires an open transaction;
// returns the number of rows found.
int LockRowsInOrder(Connection& connection, const QString& table, const QString& keyColumn, QStringList keys,
                    std::source_location where = std::source_location::current());
// The same for a posting that does not look at the rows found: the statements are sent with the
// next one that needs an answer (Connection::executeLater), which PostgreSQL then runs under the
// locks. On SQLite it sends nothing (LockRowsLater).
void LockRowsInOrderLater(Connection& connection, const QString& table, const QString& keyColumn, QStringList keys,
                          std::source_location where = std::source_location::current());
// Locks the rows `select` finds (its text without FOR UPDATE, ordered as the lock order asks), sent
// with the next statement that needs an answer. On SQLite nothing is sent: its transactions begin
// IMMEDIATE and hold the database's write lock to the end, so a SELECT that nothing reads would
// only cost its run.
void LockRowsLater(Connection& connection, const QString& select, const QVariantList& values,
                   std::source_location where = std::source_location::current());

// A money value read from the database, exactly: PostgreSQL's numeric arrives as decimal text
// (read with QSql::HighPrecision), SQLite's REAL as a double rounded to 4 decimals. Null is 0.
Currency moneyFromDatabase(const QVariant& value);

// Adds to one row of a table and creates the row with the amounts when it is missing, in one
// statement (INSERT … ON CONFLICT (keys) DO UPDATE … RETURNING), so that concurrent postings never
// lose each other's additions. Quantities are doubles added as they stand; money columns are added
// exactly to 4 decimals (a null counts as 0). The key columns must form the table's primary key or
// a unique constraint. The statement is taken from the connection's cache once and run for each row.
class AdditiveUpsert {
public:
    struct Result {
        QList<double> quantities; // new values, in the order of the quantity columns
        QList<Currency> money;    // new values, in the order of the money columns
    };

    AdditiveUpsert(Connection& connection, const QString& table, const QStringList& keyColumns,
                   const QStringList& quantityColumns, const QStringList& moneyColumns = {});

    // Adds to the row of the key values (in the order of the key columns) and returns its new values.
    Result add(const QVariantList& keys, const QList<double>& quantities, const QList<Currency>& money = {},
               std::source_location where = std::source_location::current());
    const QString& sql() const { return m_sql; }

private:
    Connection& m_connection;
    int m_keyCount;
    int m_quantityCount;
    int m_moneyCount;
    QString m_sql;
    std::optional<CachedQuery> m_statement;
};

} // namespace lumora::db
