#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <QHash>

#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <vector>

#include "platform/db/Backend.h"
#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "platform/db/NativeStatements.h"

namespace lumora::db {

class Connection;
class CachedQuery;
class DatabaseFileLock;
struct CachedStatement;
// Looks at what a statement sent later returned (Connection::executeLater); throws to fail the work
// it belongs to.
using RowsCheck = std::function<void(const StatementRows&)>;
void RunTransactionStep(Connection& connection, const std::function<void(Connection&)>& step, std::source_location where);

// One named Qt SQL connection with the system's rules: every value bound, every failure raised as a
// classified DbException, and one transaction at a time that inner work joins (see Transaction).
// Set LUMORA_SQL_LOG=1 to log each statement with its bound values.
//
// On PostgreSQL, statements with values are kept prepared in a cache of the connection (keyed by
// their text, at most kStatementCacheSize, the least recently used dropped first): a statement run
// once costs three round trips (prepare, execute, deallocate), run again from the cache one. On
// SQLite, which prepares in the process, each use prepares anew.
// execute, executeOne and scalar go through it; cached() hands a statement of it to a caller that
// reads rows. The cache is emptied when the connection closes and after DDL run on it; a statement
// that failed is prepared anew before its next use.
//
// The postings' statements go through the engine's own library instead (rows, executeLater, claimOne;
// see NativeStatements): on PostgreSQL the statements whose answer a step does not wait for are
// sent with the next one that needs an answer, BEGIN with the first statement of the transaction
// and COMMIT with the last ones, each group in one round trip; on SQLite, which has no round trips,
// they run at once, their values bound by position.
class Connection {
public:
    static constexpr int kStatementCacheSize = 128;

    explicit Connection(ConnectionParams params, QString connectionName = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the connection; on failure returns false with the driver's text in *errorText. A
    // writable connection to a database of the embedded store ("<name>.db") holds the database's
    // lock shared while it is open (DatabaseFileLock), waiting as long as for a busy database
    // while the database is being replaced.
    bool open(QString* errorText = nullptr);
    // Opens the connection with other parameters (another database of the same server, as a rule).
    bool open(ConnectionParams params, QString* errorText = nullptr);
    void close();
    bool isOpen() const;
    // Closes and opens again with the same parameters and a new timeout.
    bool reconnect(int connectTimeoutSeconds, QString* errorText = nullptr);

    Backend backend() const { return m_params.backend; }
    const Dialect& dialect() const { return Dialect::forBackend(m_params.backend); }
    const ConnectionParams& params() const { return m_params; }
    const QString& connectionName() const { return m_name; }
    QSqlDatabase database() const;

    // Runs one statement with positional "?" values; throws DbException on failure.
    QSqlQuery exec(const QString& sql, const QVariantList& values = {},
                   std::source_location where = std::source_location::current());
    // Runs one statement and returns the number of rows it changed.
    int execute(const QString& sql, const QVariantList& values = {},
                std::source_location where = std::source_location::current());
    // Runs a guarding UPDATE that must change exactly one row, the state claim of a posting
    // ("UPDATE … SET CheckFlag=1 WHERE OrderNo=? AND CheckFlag=0"); throws ConcurrentChange when it
    // changed none or several, that is when another workstation changed the row first.
    void executeOne(const QString& sql, const QVariantList& values = {},
                    std::source_location where = std::source_location::current());
    // The same claim for an UPDATE … RETURNING: gives the values the changed row returned (what
    // the step needs of the row and the server's date, read in the same round trip); throws
    // ConcurrentChange when it changed no row or several.
    QVariantList claimOne(const QString& sql, const QVariantList& values = {},
                      std::source_location where = std::source_location::current());
    // Runs one statement and returns its rows, read whole. On PostgreSQL it goes out in one round
    // trip with the statements waiting to be sent (executeLater). Values are bound by position on
    // both engines, so a statement with many values costs in proportion to their number.
    StatementRows rows(const QString& sql, const QVariantList& values = {}, QSql::NumericalPrecisionPolicy precision = QSql::LowPrecisionDouble,
                       std::source_location where = std::source_location::current());
    // A statement of the open transaction whose answer the step does not wait for: on PostgreSQL it
    // is sent with the next statement that needs one (any other statement of the connection, or
    // COMMIT), in one round trip, after the statements queued before it; SQLite runs it at once.
    // `check` (when given) looks at its rows once they are back and may throw; its failure, or the
    // statement's own, is raised by the call that sent it, and the step rolls back as it would
    // have. Nothing may depend on the statement's effect but later statements of the connection.
    // Throws when no transaction is open.
    void executeLater(const QString& sql, const QVariantList& values = {}, RowsCheck check = {},
                      std::source_location where = std::source_location::current());
    // Sends the statements waiting (executeLater), on PostgreSQL in one round trip, and looks at
    // their answers now: for a step that needs what a waiting statement returned before it has
    // another statement to send.
    void sendPending(std::source_location where = std::source_location::current());
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& values = {},
                    std::source_location where = std::source_location::current());
    // The statement from the cache, prepared on first use, held by the caller until the returned
    // object is gone. A statement already held (a caller reading its rows runs the same text again)
    // is prepared once more for the second holder, outside the cache. precision is the statement's
    // numerical precision policy (QSql::HighPrecision reads PostgreSQL's numeric as exact text).
    CachedQuery cached(const QString& sql, QSql::NumericalPrecisionPolicy precision = QSql::LowPrecisionDouble,
                       std::source_location where = std::source_location::current());
    // The statements prepared on this connection since it was opened, those exec() prepares for one
    // run included (on PostgreSQL each costs a prepare and a deallocation besides its run): a
    // measure for tests.
    quint64 preparedCount() const { return m_preparedCount; }
    // The statements run on this connection since it was opened (BEGIN and COMMIT not counted): a
    // measure for tests.
    quint64 executedCount() const { return m_executedCount; }
    // The times this connection waited for the server since it was opened, BEGIN and COMMIT
    // included: on PostgreSQL statements sent together count once, a statement that Qt's driver
    // prepares for one run three times (prepare, run, deallocation); on SQLite every statement
    // counts. A measure for tests.
    quint64 roundTripCount() const { return m_roundTrips; }
    int cachedStatementCount() const { return static_cast<int>(m_statements.size()); }
    // Drops every cached statement (deallocated on the server).
    void clearStatementCache();

    // A prepared statement to run many times (bind and call execPrepared).
    QSqlQuery prepare(const QString& sql, std::source_location where = std::source_location::current());
    void execPrepared(QSqlQuery& query, std::source_location where = std::source_location::current());

    // Runs a SELECT whose rows the caller (`reader`) reads over several turns of the event loop (a
    // dataset reading in pages); `finish` reads the rest. It runs on a second session of the same
    // database kept for such reads, one at a time (a second reads the rest of the first), so its rows
    // are those of the moment it ran whatever this connection writes meanwhile. In a transaction or
    // on a database in memory it runs here: then whatever may write (SQLite; any statement on
    // PostgreSQL, whose session reads one statement at a time) reads the rest first. Closing reads
    // the rest of every open read. A reader that stops reading calls removeOpenReader.
    QSqlQuery execOpenRead(const void* reader, std::function<void()> finish, const QString& sql, const QVariantList& values = {},
                           std::source_location where = std::source_location::current());
    void removeOpenReader(const void* reader);

    bool inTransaction() const { return m_transactionDepth > 0; }
    // Transactions open on all connections of the process. No modal message may wait for the
    // operator while one is open (its locks would wait with it): see ui::MessageCollector.
    static int openTransactionCount();
    // True while RunTransactionStep rolls back an attempt that it is going to run again; rollback
    // hooks that speak to the operator stay silent then.
    bool retryingStep() const { return m_retryingStep; }
    // Work that may only follow the outcome of the open transaction: run in the order given once
    // the owner has committed, or once the transaction has rolled back; the other list is dropped.
    // Throws when no transaction is open. The hooks must not throw; a throwing hook is logged.
    void afterCommit(std::function<void()> hook,
                     std::source_location where = std::source_location::current());
    void afterRollback(std::function<void()> hook,
                       std::source_location where = std::source_location::current());
    // Throws when no transaction is open: helpers and postings join the caller's transaction.
    void requireTransaction(std::source_location where = std::source_location::current()) const;

    // Raises a DbException for a driver error on this connection.
    [[noreturn]] void raise(const QSqlError& error, const QString& statement,
                            std::source_location where = std::source_location::current()) const;

private:
    friend class Transaction;
    friend class Savepoint;
    friend class CachedQuery;
    friend void RunTransactionStep(Connection&, const std::function<void(Connection&)>&, std::source_location);
    void begin();
    void commit();
    void rollback();
    // Rolls the transaction back on the server, unless it never began there, and forgets it.
    void rollbackOnServer();
    // The statements waiting to be sent (with BEGIN when the transaction has not begun on the
    // server yet) and then `last`, in one run; raises the first failure or the first check that
    // throws, in their order. Returns the rows of `last`.
    struct PendingStatement {
        QString sql;
        QVariantList values;
        QSql::NumericalPrecisionPolicy precision = QSql::LowPrecisionDouble;
        RowsCheck check;
        std::source_location where;
    };
    StatementRows sendWith(std::optional<PendingStatement> last, bool commit, std::source_location where);
    // Forgets the open transaction (ended, or lost with the connection).
    void leaveTransaction();
    void logStatement(const QString& sql, const QVariantList& values) const;
    void finishTransaction(bool committed);
    static void runHooks(const std::vector<std::function<void()>>& hooks);
    // Binds values (dates as text) and runs the cached statement; throws DbException on failure
    // and marks the statement to be prepared anew.
    void runBound(CachedStatement& statement, const QVariantList& values, std::source_location where);
    // Drops the cached statements that failed: called where the connection can deallocate them
    // (PostgreSQL refuses even DEALLOCATE in a transaction that a failure has aborted).
    void dropFailedStatements();
    // Reads the rest of the open reads that a statement about to run would disturb.
    void finishOpenReaders(bool writing);
    void finishOpenReadersQuietly();
    void closeReadingSession();

    ConnectionParams m_params;
    QString m_name;
    int m_transactionDepth = 0;
    // Counts the transactions begun, so that a savepoint knows whether its transaction still stands.
    quint64 m_transactionSerial = 0;
    int m_savepointSerial = 0;
    bool m_rollbackOnly = false;
    bool m_retryingStep = false;
    // RunTransactionStep will run the step again after a deadlock or serialization failure of the
    // attempt under way (set for each attempt but the last).
    bool m_stepMayRetry = false;
    // PostgreSQL: BEGIN is sent with the transaction's first statement.
    bool m_beginPending = false;
    std::vector<PendingStatement> m_pending;
    std::unique_ptr<NativeStatements> m_native;
    std::vector<std::function<void()>> m_afterCommit;
    std::vector<std::function<void()>> m_afterRollback;
    struct OpenReader {
        const void* reader;
        std::function<void()> finish;
        bool onReadingSession;
    };
    std::vector<OpenReader> m_openReaders;
    QHash<QString, std::shared_ptr<CachedStatement>> m_statements;
    std::unique_ptr<DatabaseFileLock> m_useLock;
    quint64 m_statementUses = 0;
    quint64 m_preparedCount = 0;
    quint64 m_executedCount = 0;
    quint64 m_roundTrips = 0;
};

// A statement of a connection's cache while one caller holds it: run it, read its rows, run it
// again. Letting it go finishes its rows (SQLite's statement is reset, PostgreSQL's rows dropped)
// and hands it back to the cache. Must not outlive its connection.
class CachedQuery {
public:
    CachedQuery(CachedQuery&& other) noexcept;
    CachedQuery& operator=(CachedQuery&& other) noexcept;
    CachedQuery(const CachedQuery&) = delete;
    CachedQuery& operator=(const CachedQuery&) = delete;
    ~CachedQuery();

    // Binds the values in order and runs the statement (the previous rows are dropped); throws
    // DbException on failure. The query stands before its first row.
    QSqlQuery& run(const QVariantList& values, std::source_location where = std::source_location::current());
    QSqlQuery& query();
    const QString& sql() const;

private:
    friend class Connection;
    CachedQuery(Connection& connection, std::shared_ptr<CachedStatement> statement);
    void release();

    Connection* m_connection;
    std::shared_ptr<CachedStatement> m_statement;
};

// Opens a transaction when none is open, else joins the open one. Only the owner commits; an owner
// destroyed before commit rolls back, and a joined guard destroyed before commit marks the whole
// transaction for rollback, so an inner failure cannot be committed by the outer caller.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    bool owner() const { return m_owner; }

private:
    Connection& m_connection;
    bool m_owner;
    bool m_done = false;
};

// A point inside the open transaction that a failure can be undone to, so that the transaction
// goes on: PostgreSQL refuses every statement of a transaction after one has failed, while SQLite
// would go on. Undoing to the savepoint drops the commit hooks added since, runs the rollback
// hooks added since, and takes back the rollback mark of a joined guard that failed after it.
class Savepoint {
public:
    // Throws when no transaction is open.
    explicit Savepoint(Connection& connection, std::source_location where = std::source_location::current());
    // Undoes the work since the savepoint unless it was released.
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    // Keeps the work done since the savepoint as part of the transaction.
    void release();
    // Undoes the work done since the savepoint; the transaction goes on.
    void rollback();

private:
    bool transactionStands() const;

    Connection& m_connection;
    QString m_name;
    quint64 m_transactionSerial;
    std::size_t m_commitHooks;
    std::size_t m_rollbackHooks;
    bool m_rollbackOnly;
    bool m_done = false;
};

} // namespace lumora::db
