/*
 * Runs SQL on SQLite or PostgreSQL for one named connection and keeps its transactions,
 * savepoints, cached statements and open reads in order. Text goes to the engine either through
 * Qt's queries (exec(), cached(), prepare()) or in batches through the native library (rows(),
 * executeLater(), sendWith()). Before a statement runs, open reads it would disturb are read to
 * their end and waiting statements are sent, so the engine sees the work in the order it was asked
 * for. Transaction, Savepoint and CachedQuery are scope objects that steer the connection's shared
 * depth, hook lists and statement flags. Engine errors surface as DbException through raise().
 */
#include "platform/db/Connection.h"

#include <QSqlRecord>

#include <QAtomicInt>
#include <QDebug>
#include <QSqlDriver>
#include <QSqlError>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <atomic>

#include "platform/core/StoredDates.h"
#include "platform/db/DatabaseFileLock.h"
#include "platform/db/Posting.h"
#include "platform/db/SqlScript.h"

namespace lumora::db {

namespace {

// Counts the open transactions of all connections in the process: begin() adds one and
// leaveTransaction() takes it back. Relaxed ordering is enough, since the number guards no other
// memory.
std::atomic<int> g_openTransactions{0};

// PostgreSQL waits as long for a lock as SQLite waits for its busy database (QSQLITE_BUSY_TIMEOUT),
// so that a workstation holding rows meets the same patience on both engines.
constexpr int kLockWaitMilliseconds = 10000;

bool sqlLogEnabled()
{
    // Read once, at the first statement; changing the variable later has no effect. Unset, zero or
    // not a number leaves the log off.
    static const bool enabled = qEnvironmentVariableIntValue("LUMORA_SQL_LOG") != 0;
    return enabled;
}

// A statement that only reads: open reads of SQLite may go on beside it.
bool isReadStatement(const QString& sql)
{
    // A query that starts with WITH counts as writing. That costs no more than reading open
    // readers to their end earlier than needed.
    return QStringView(sql).trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
}

QString newConnectionName()
{
    // Qt keeps its connections in a registry by name, so two connections sharing a name would
    // replace one another; the counter keeps generated names apart within the process.
    static QAtomicInt counter;
    return QStringLiteral("lumora-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Dates travel as "YYYY-MM-DD HH:MM:SS" text: the PostgreSQL driver would shift a bound QDateTime
// to UTC, and the schema stores dates as text on both engines.
QVariant bindable(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        // A null date becomes an invalid QVariant, which is bound as NULL, instead of an empty
        // text.
        return value.isNull() ? QVariant() : QVariant(StoredDateTimeText(value.toDateTime()));
    case QMetaType::QDate:
        return value.isNull() ? QVariant() : QVariant(StoredDateText(value.toDate()));
    default:
        return value;
    }
}

// The values with their dates as text; the list itself (shared, not copied) when none is a date.
QVariantList bindableValues(const QVariantList& values)
{
    const auto isDate = [](const QVariant& value) {
        return value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate;
    };
    if (std::none_of(values.cbegin(), values.cend(), isDate))
        return values;
    QVariantList bound;
    bound.reserve(values.size());
    for (const QVariant& value : values)
        bound << bindable(value);
    return bound;
}

// PostgreSQL runs every statement of a text sent without bound values, and Qt's driver sends even
// its prepared statements that way: a text holding a second statement is refused before it is
// sent. SQLite's driver prepares the first statement and refuses a text with more itself.
void requireSingleStatement(Backend backend, const QString& sql, std::source_location where)
{
    if (backend == Backend::Postgres && !IsSingleStatement(sql))
        throw DbException(DbErrorKind::Other,
                          QSqlError(QStringLiteral("the statement text holds more than one statement"), {}, QSqlError::StatementError), sql,
                          where);
}

// Statements that change the schema: cached statements may describe the tables as they were.
bool changesSchema(const QString& sql)
{
    static const QRegularExpression ddl(QStringLiteral("^\\s*(CREATE|ALTER|DROP)\\b"), QRegularExpression::CaseInsensitiveOption);
    return ddl.match(sql).hasMatch();
}

} // namespace

// A prepared statement shared between the connection's cache and the CachedQuery that uses it.
// Shared ownership lets a user finish its work even when the cache is cleared meanwhile.
struct CachedStatement {
    QString sql;
    QSqlQuery query;
    // Taken from a rising counter, not a clock: the smallest value among the statements not held
    // is evicted first.
    quint64 lastUse = 0;
    // Set while a CachedQuery has the statement. A held one is neither handed out a second time
    // nor evicted to make room, because a second run would reset the rows still being read.
    bool held = false;
    // Set when a run fails. cached() then prepares a new statement in its place, and
    // dropFailedStatements() removes it once the transaction or savepoint is over.
    bool failed = false;
};

// Opens nothing; open() does that with the parameters kept here. An empty name is replaced by a
// generated one.
Connection::Connection(ConnectionParams params, QString connectionName)
    : m_params(std::move(params))
    , m_name(connectionName.isEmpty() ? newConnectionName() : std::move(connectionName))
{
}

Connection::~Connection()
{
    // Readers come first, because finishing them still needs their sessions; statements and the
    // native handle go next, before the database they belong to is closed.
    finishOpenReadersQuietly();
    closeReadingSession();
    leaveTransaction();
    clearStatementCache();
    m_native.reset();
    {
        // The handle lives in its own block because removeDatabase() expects that no QSqlDatabase
        // of that name is still in use.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isValid())
            db.close();
    }
    m_useLock.reset();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Connection::database() const
{
    // The false keeps Qt from opening a closed connection behind the caller's back; an unknown
    // name gives an invalid handle.
    return QSqlDatabase::database(m_name, false);
}

// Starts from a closed state and ends either fully set up or with false: file lock, driver, native
// handle, then the session's settings. Each step needs the one before it.
bool Connection::open(QString* errorText)
{
    close();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
    // The shared lock is taken before the driver touches the file and stays until close().
    // Read-only files and names without ".db", such as a database in memory, are opened without
    // it.
    if (m_params.backend == Backend::Sqlite && !m_params.readOnly && m_params.databaseName.endsWith(QLatin1String(".db"))) {
        m_useLock = DatabaseFileLock::acquire(m_params.databaseName, DatabaseFileLock::Mode::Shared, kLockWaitMilliseconds, errorText);
        if (!m_useLock)
            return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(
        m_params.backend == Backend::Sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), m_name);
    db.setDatabaseName(m_params.databaseName);
    if (m_params.backend == Backend::Sqlite) {
        const QString busy = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kLockWaitMilliseconds);
        db.setConnectOptions(m_params.readOnly ? busy + QStringLiteral(";QSQLITE_OPEN_READONLY") : busy);
    } else {
        db.setHostName(m_params.host);
        db.setPort(m_params.port);
        db.setUserName(m_params.user);
        db.setPassword(m_params.password);
        // Quotes are the only escape in a literal, whatever the server, database or role was set to
        // for old applications: the condition builder's literals and the driver's bound values rely
        // on it. Set at the start of the session, before the driver looks at the setting.
        db.setConnectOptions(
            QStringLiteral("connect_timeout=%1;options='-c standard_conforming_strings=on'").arg(qMax(1, m_params.connectTimeoutSeconds)));
    }
    if (!db.open()) {
        if (errorText)
            *errorText = db.lastError().text();
        // Without an open database the lock must not stay, or it would go on marking the file as
        // in use.
        m_useLock.reset();
        return false;
    }
    // close() has already ended any transaction, so this changes nothing then; the counters below
    // start afresh for the new session.
    leaveTransaction();
    m_rollbackOnly = false;
    m_preparedCount = 0;
    m_executedCount = 0;
    m_roundTrips = 0;
    m_native = NativeStatements::create(m_params.backend, db);
    if (!m_native) {
        if (errorText)
            *errorText = QStringLiteral("the driver gives no handle of the engine's own library");
        close();
        return false;
    }
    QSqlQuery setup(db);
    if (m_params.backend == Backend::Sqlite) {
        // SQLite leaves foreign keys unchecked by default and the setting belongs to the
        // connection, so it is made at each open. WAL lets readers go on beside a writer, but
        // switching to it writes to the file, hence the read-only test.
        setup.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        if (!m_params.readOnly)
            setup.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    } else {
        setup.exec(QStringLiteral("SET client_min_messages TO WARNING"));
        setup.exec(QStringLiteral("SET lock_timeout TO %1").arg(kLockWaitMilliseconds));
        // A server in between that dropped the session option leaves no literal safe.
        if (!setup.exec(QStringLiteral("SHOW standard_conforming_strings")) || !setup.next()
            || setup.value(0).toString() != QLatin1String("on")) {
            if (errorText)
                *errorText = QStringLiteral("standard_conforming_strings cannot be set on for the session");
            close();
            return false;
        }
    }
    return true;
}

// Keeps m_params and the name, so that open() can be called again. The hooks of a transaction
// still open are not run here.
void Connection::close()
{
    finishOpenReadersQuietly();
    closeReadingSession();
    // Deallocated while the connection stands.
    clearStatementCache();
    m_native.reset();
    QSqlDatabase db = database();
    if (db.isValid() && db.isOpen())
        db.close();
    // Given up after the database is closed, so the file is not in use without its lock.
    m_useLock.reset();
    leaveTransaction();
    m_rollbackOnly = false;
}

// Clears the local record of a transaction and sends nothing; statements still waiting are dropped
// unsent. Since the depth is then 0, a second call does not lower the process-wide count again.
void Connection::leaveTransaction()
{
    if (m_transactionDepth > 0)
        g_openTransactions.fetch_sub(1, std::memory_order_relaxed);
    m_transactionDepth = 0;
    m_pending.clear();
    m_beginPending = false;
}

int Connection::openTransactionCount()
{
    return g_openTransactions.load(std::memory_order_relaxed);
}

bool Connection::isOpen() const
{
    const QSqlDatabase db = database();
    return db.isValid() && db.isOpen();
}

bool Connection::open(ConnectionParams params, QString* errorText)
{
    // Closes under the old parameters before they are replaced, as readers being finished may
    // still work with them.
    close();
    m_params = std::move(params);
    return open(errorText);
}

bool Connection::reconnect(int connectTimeoutSeconds, QString* errorText)
{
    // The timeout stays in m_params and holds for later opens too. It goes into the PostgreSQL
    // options, where it is at least 1 second; the SQLite options leave it out.
    m_params.connectTimeoutSeconds = connectTimeoutSeconds;
    return open(errorText);
}

void Connection::logStatement(const QString& sql, const QVariantList& values) const
{
    if (!sqlLogEnabled())
        return;
    QStringList shown;
    for (const QVariant& v : values)
        shown << (v.isNull() ? QStringLiteral("NULL") : v.toString());
    qInfo().noquote() << "[sql]" << m_name << sql << (shown.isEmpty() ? QString() : QLatin1String("<- ") + shown.join(QLatin1String(" | ")));
}

// Does not return. The engine's error is sorted into a kind by backend, and the location is that
// of the caller who asked for the statement, not of this class.
void Connection::raise(const QSqlError& error, const QString& statement, std::source_location where) const
{
    throw DbException(classifyError(m_params.backend, error), error, statement, where);
}

// Starts a read whose rows are fetched while other statements may run. The reader pointer is the
// key of its entry; finish must take in the remaining rows, since the connection calls it when
// another statement would disturb the read. Outside a transaction the read gets a session of its
// own and can go on beside later statements.
QSqlQuery Connection::execOpenRead(const void* reader, std::function<void()> finish, const QString& sql, const QVariantList& values,
                                   std::source_location where)
{
    removeOpenReader(reader);
    // A second session sees neither this one's open transaction nor a database in memory.
    const bool onReadingSession = !inTransaction() && !m_params.databaseName.contains(QLatin1String(":memory:"));
    QSqlQuery query;
    if (onReadingSession) {
        // The session reads one statement at a time: an earlier open read there is read first.
        std::vector<OpenReader> earlier;
        // Copied out first, because finishing a reader may change m_openReaders during the walk.
        for (const OpenReader& open : m_openReaders)
            if (open.onReadingSession)
                earlier.push_back(open);
        for (const OpenReader& open : earlier) {
            open.finish();
            removeOpenReader(open.reader);
        }
        const QString name = m_name + QStringLiteral("-reading");
        QSqlDatabase db = QSqlDatabase::database(name, false);
        // A clone copies the settings but is not open. It stays registered after the read, and
        // later reads use it again until closeReadingSession().
        if (!db.isValid())
            db = QSqlDatabase::cloneDatabase(m_name, name);
        if (!db.isOpen() && !db.open())
            raise(db.lastError(), sql, where);
        logStatement(sql, values);
        requireSingleStatement(m_params.backend, sql, where);
        ++m_executedCount;
        query = QSqlQuery(db);
        query.setForwardOnly(true);
        const bool ran = values.isEmpty() ? query.exec(sql) : query.prepare(sql);
        if (!ran)
            raise(query.lastError(), sql, where);
        if (!values.isEmpty()) {
            ++m_preparedCount;
            for (const QVariant& v : values)
                query.addBindValue(bindable(v));
            if (!query.exec())
                raise(query.lastError(), sql, where);
        }
    } else {
        // Within a transaction the read must see its uncommitted changes, so it runs on the main
        // session, where exec() first settles the other readers and waiting statements.
        query = exec(sql, values, where);
    }
    // Entered after the statement has succeeded, so a failed read leaves no entry whose finish
    // would be called later.
    m_openReaders.push_back({reader, std::move(finish), onReadingSession});
    return query;
}

void Connection::removeOpenReader(const void* reader)
{
    std::erase_if(m_openReaders, [reader](const OpenReader& open) { return open.reader == reader; });
}

// Reads to the end those readers of the main session that the next statement would disturb. On
// SQLite a SELECT disturbs none and a write all of them; on PostgreSQL any statement disturbs
// them. Readers on the reading session are left alone.
void Connection::finishOpenReaders(bool writing)
{
    // A reader that finishes removes itself, and may be the one that runs a statement next.
    const bool sqlite = m_params.backend == Backend::Sqlite;
    for (;;) {
        // The search starts over each round, and reader and finish are copied below, because
        // finish() may change the vector and invalidate the iterator.
        const auto disturbed = std::find_if(m_openReaders.begin(), m_openReaders.end(), [&](const OpenReader& open) {
            // SQLite reads several statements at once; a PostgreSQL session one.
            return !open.onReadingSession && (writing || !sqlite);
        });
        if (disturbed == m_openReaders.end())
            return;
        const void* reader = disturbed->reader;
        const std::function<void()> finish = disturbed->finish;
        finish();
        // Removes the entry even if the reader has not done so itself; otherwise the loop would
        // find it again without end.
        removeOpenReader(reader);
    }
}

void Connection::closeReadingSession()
{
    const QString name = m_name + QStringLiteral("-reading");
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void Connection::finishOpenReadersQuietly()
{
    // Rolling back and closing run while an error unwinds: a reader that fails has given up its
    // statement, and the error it met is only told.
    try {
        for (;;) {
            if (m_openReaders.empty())
                break;
            const OpenReader open = m_openReaders.front();
            open.finish();
            removeOpenReader(open.reader);
        }
    } catch (const std::exception& error) {
        qWarning() << "finishing the rows being read failed:" << error.what();
        // After a failure the remaining entries are dropped without being finished, so nothing
        // calls into them later.
        m_openReaders.clear();
    }
}

// Runs a text at once through Qt. The order of the first steps matters: open readers are settled,
// then a waiting BEGIN and queued statements go out, so this one runs after them and inside their
// transaction.
QSqlQuery Connection::exec(const QString& sql, const QVariantList& values, std::source_location where)
{
    finishOpenReaders(!isReadStatement(sql));
    sendPending(where);
    logStatement(sql, values);
    requireSingleStatement(m_params.backend, sql, where);
    ++m_executedCount;
    // Qt's PostgreSQL driver prepares a statement with values, runs it and deallocates it.
    m_roundTrips += values.isEmpty() || m_params.backend == Backend::Sqlite ? 1 : 3;
    QSqlQuery query(database());
    query.setForwardOnly(true);
    // PostgreSQL cannot prepare utility statements (CREATE DATABASE, VACUUM…): a statement without
    // values runs unprepared.
    if (values.isEmpty()) {
        if (!query.exec(sql))
            raise(query.lastError(), sql, where);
        if (changesSchema(sql))
            clearStatementCache();
        return query;
    }
    if (!query.prepare(sql))
        raise(query.lastError(), sql, where);
    ++m_preparedCount;
    for (const QVariant& v : values)
        query.addBindValue(bindable(v));
    if (!query.exec())
        raise(query.lastError(), sql, where);
    return query;
}

// Returns the number of rows changed. With values the statement comes from cached() and is handed
// back when the function ends, so on PostgreSQL a repeated text is prepared once.
int Connection::execute(const QString& sql, const QVariantList& values, std::source_location where)
{
    if (values.isEmpty())
        return exec(sql, values, where).numRowsAffected();
    CachedQuery statement = cached(sql, QSql::LowPrecisionDouble, where);
    return statement.run(values, where).numRowsAffected();
}

// Throws unless exactly one row was changed: 0 when the WHERE no longer finds the row, 2 or more
// when it is too wide. The statement has already run by then, so undoing it is left to the
// transaction around it.
void Connection::executeOne(const QString& sql, const QVariantList& values, std::source_location where)
{
    const int changed = execute(sql, values, where);
    if (changed != 1)
        throw ConcurrentChange(sql, changed, where);
}

// Like executeOne(), but counts the rows the statement gives back, as with RETURNING, and returns
// the values of that single row.
QVariantList Connection::claimOne(const QString& sql, const QVariantList& values, std::source_location where)
{
    const StatementRows claimed = rows(sql, values, QSql::LowPrecisionDouble, where);
    if (claimed.rows.size() != 1)
        throw ConcurrentChange(sql, static_cast<int>(claimed.rows.size()), where);
    return claimed.rows.first();
}

// Fetches the whole result at once. Waiting statements go out in the same batch ahead of this one,
// which on PostgreSQL makes a single round trip; an error in one of them is therefore thrown here.
StatementRows Connection::rows(const QString& sql, const QVariantList& values, QSql::NumericalPrecisionPolicy precision,
                               std::source_location where)
{
    finishOpenReaders(!isReadStatement(sql));
    requireSingleStatement(m_params.backend, sql, where);
    return sendWith(PendingStatement{sql, bindableValues(values), precision, {}, where}, false, where);
}

// On SQLite the statement runs at once. On PostgreSQL it waits for the next statement or the
// commit, so an error or a failed check may surface in a later call; the location kept with it
// still names the caller here. A transaction is required, as its commit is what sends the last
// waiting statements.
void Connection::executeLater(const QString& sql, const QVariantList& values, RowsCheck check, std::source_location where)
{
    requireTransaction(where);
    finishOpenReaders(!isReadStatement(sql));
    requireSingleStatement(m_params.backend, sql, where);
    PendingStatement statement{sql, bindableValues(values), QSql::LowPrecisionDouble, std::move(check), where};
    if (m_params.backend == Backend::Sqlite)
        sendWith(std::move(statement), false, where);
    else
        m_pending.push_back(std::move(statement));
}

// Does nothing on SQLite, where neither a BEGIN nor a statement is ever left waiting.
void Connection::sendPending(std::source_location where)
{
    if (m_beginPending || !m_pending.empty())
        sendWith(std::nullopt, false, where);
}

// Sends one batch: a waiting BEGIN, the queued statements, then last and COMMIT when given.
// Returns the rows of last, or none without it. Checks are called after the batch has run, in the
// order of its statements.
StatementRows Connection::sendWith(std::optional<PendingStatement> last, bool commit, std::source_location where)
{
    std::vector<PendingStatement> statements;
    // The queue is emptied before anything can fail, so a statement that throws is not sent a
    // second time.
    statements.swap(m_pending);
    if (last)
        statements.push_back(std::move(*last));
    if (!m_native)
        throw DbException(DbErrorKind::ConnectionLost,
                          QSqlError(QStringLiteral("the connection is not open"), {}, QSqlError::ConnectionError),
                          statements.empty() ? QString() : statements.front().sql, where);
    const bool begin = m_beginPending;
    // Cleared before the batch runs: if a statement fails, rollbackOnServer() then knows that a
    // transaction may stand on the server and ends it.
    m_beginPending = false;
    std::vector<NativeStatements::Statement> run;
    run.reserve(statements.size() + 2);
    if (begin)
        run.push_back({QStringLiteral("BEGIN"), {}, QSql::LowPrecisionDouble});
    for (const PendingStatement& statement : statements) {
        logStatement(statement.sql, statement.values);
        run.push_back({statement.sql, statement.values, statement.precision});
    }
    if (commit)
        run.push_back({QStringLiteral("COMMIT"), {}, QSql::LowPrecisionDouble});
    m_executedCount += statements.size();
    const std::vector<NativeStatements::Outcome> outcomes = m_native->run(run, m_preparedCount);
    m_roundTrips += m_params.backend == Backend::Postgres ? 1 : outcomes.size();
    StatementRows lastRows;
    for (size_t i = 0; i < outcomes.size(); ++i) {
        const NativeStatements::Outcome& outcome = outcomes[i];
        // BEGIN and COMMIT have no entry in statements, so the index shifts by one after a BEGIN.
        // With BEGIN, two statements and COMMIT, run holds 4 texts: 1 and 2 map to statements 0
        // and 1, while 0 and 3 are control.
        const bool control = (begin && i == 0) || (commit && i + 1 == run.size());
        const PendingStatement* statement = control ? nullptr : &statements[i - (begin ? 1 : 0)];
        if (outcome.error)
            raise(*outcome.error, run[i].sql, statement ? statement->where : where);
        if (statement && statement->check)
            statement->check(outcome.rows);
        // last still tests true after its value was moved into the list; it tells whether the
        // final statement is the one the caller waits for.
        if (last && statement == &statements.back())
            lastRows = outcome.rows;
    }
    // Fewer outcomes than texts without an error among them is still a failure: the first text
    // that was not run is named in it.
    if (outcomes.size() < run.size())
        raise(QSqlError(QStringLiteral("the statements were not all run"), {}, QSqlError::StatementError), run[outcomes.size()].sql, where);
    return lastRows;
}

// Gives the first column of the first row, or an invalid QVariant when there is no row. The value
// is copied out before the cached statement is handed back.
QVariant Connection::scalar(const QString& sql, const QVariantList& values, std::source_location where)
{
    if (values.isEmpty()) {
        QSqlQuery query = exec(sql, values, where);
        return query.next() ? query.value(0) : QVariant();
    }
    CachedQuery statement = cached(sql, QSql::LowPrecisionDouble, where);
    QSqlQuery& query = statement.run(values, where);
    return query.next() ? query.value(0) : QVariant();
}

// Hands out a prepared statement, held until its CachedQuery is released. A hit sends nothing; a
// miss prepares first, which on PostgreSQL is a round trip of its own.
CachedQuery Connection::cached(const QString& sql, QSql::NumericalPrecisionPolicy precision, std::source_location where)
{
    // The precision policy is part of a prepared query, so the same text with another policy gets
    // its own entry. The usual policy uses the bare text as the key.
    const QString key = precision == QSql::LowPrecisionDouble ? sql : QString::number(precision) + QLatin1Char('\n') + sql;
    const auto found = m_statements.constFind(key);
    if (found != m_statements.cend() && !found.value()->held && !found.value()->failed) {
        found.value()->held = true;
        found.value()->lastUse = ++m_statementUses;
        return CachedQuery(*this, found.value());
    }
    finishOpenReaders(!isReadStatement(sql));
    requireSingleStatement(m_params.backend, sql, where);
    auto statement = std::make_shared<CachedStatement>();
    statement->sql = sql;
    statement->query = QSqlQuery(database());
    statement->query.setForwardOnly(true);
    statement->query.setNumericalPrecisionPolicy(precision);
    if (!statement->query.prepare(sql))
        raise(statement->query.lastError(), sql, where);
    ++m_preparedCount;
    if (m_params.backend == Backend::Postgres)
        ++m_roundTrips;
    statement->held = true;
    // SQLite prepares in the process, without a round trip, and Qt's SQLite driver cannot follow a
    // kept statement whose table another connection has changed: there each hold prepares anew.
    if (m_params.backend == Backend::Sqlite || (found != m_statements.cend() && found.value()->held))
        return CachedQuery(*this, statement);
    // The failed one is replaced now that a statement could be prepared, so the connection can
    // deallocate it.
    m_statements.remove(key);
    // Makes room by evicting the statement unused for longest. If all are held, none is evicted
    // and the cache grows past its size for a while.
    if (m_statements.size() >= kStatementCacheSize) {
        auto oldest = m_statements.end();
        for (auto it = m_statements.begin(); it != m_statements.end(); ++it)
            if (!it.value()->held && (oldest == m_statements.end() || it.value()->lastUse < oldest.value()->lastUse))
                oldest = it;
        if (oldest != m_statements.end())
            m_statements.erase(oldest);
    }
    statement->lastUse = ++m_statementUses;
    m_statements.insert(key, statement);
    return CachedQuery(*this, statement);
}

void Connection::clearStatementCache()
{
    m_statements.clear();
    if (m_native)
        m_native->clear();
}

// PostgreSQL refuses further statements, DEALLOCATE among them, in a failed transaction. Failed
// statements are therefore dropped after the rollback, when the session accepts them again.
void Connection::dropFailedStatements()
{
    m_statements.removeIf([](const auto& entry) { return entry.value()->failed && !entry.value()->held; });
}

void Connection::runBound(CachedStatement& statement, const QVariantList& values, std::source_location where)
{
    finishOpenReaders(!isReadStatement(statement.sql));
    sendPending(where);
    logStatement(statement.sql, values);
    ++m_executedCount;
    ++m_roundTrips;
    QSqlQuery& query = statement.query;
    // Ends the previous result before new values are bound. Binding by position then overwrites
    // the values of the last run instead of adding to them.
    query.finish();
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(static_cast<int>(i), bindable(values[i]));
    if (!query.exec()) {
        // Marked before the throw, so that cached() will not hand this statement out again.
        statement.failed = true;
        raise(query.lastError(), statement.sql, where);
    }
}

// The caller owns the query, which is not cached. It is meant to be run through execPrepared(),
// which adds the ordering, date conversion and counting that a direct exec() would leave out.
QSqlQuery Connection::prepare(const QString& sql, std::source_location where)
{
    finishOpenReaders(!isReadStatement(sql));
    requireSingleStatement(m_params.backend, sql, where);
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        raise(query.lastError(), sql, where);
    ++m_preparedCount;
    if (m_params.backend == Backend::Postgres)
        ++m_roundTrips;
    return query;
}

void Connection::execPrepared(QSqlQuery& query, std::source_location where)
{
    finishOpenReaders(!isReadStatement(query.lastQuery()));
    sendPending(where);
    // Only dates are bound again, as text; the other values stay as the caller set them. Logging
    // follows, so it shows what is really sent.
    const QVariantList bound = query.boundValues();
    for (int i = 0; i < bound.size(); ++i)
        if (bound[i].typeId() == QMetaType::QDateTime || bound[i].typeId() == QMetaType::QDate)
            query.bindValue(i, bindable(bound[i]));
    if (sqlLogEnabled())
        logStatement(query.lastQuery(), query.boundValues());
    ++m_executedCount;
    ++m_roundTrips;
    if (!query.exec())
        raise(query.lastError(), query.lastQuery(), where);
}

void Connection::requireTransaction(std::source_location where) const
{
    if (m_transactionDepth == 0)
        throw DbException(DbErrorKind::Other, QSqlError(QStringLiteral("no transaction is open"), {}, QSqlError::TransactionError),
                          QString(), where);
}

// Hooks run when the outermost transaction ends, in the order they were added; those for the other
// outcome are discarded. Rolling back to a savepoint takes back the ones added since.
void Connection::afterCommit(std::function<void()> hook, std::source_location where)
{
    requireTransaction(where);
    m_afterCommit.push_back(std::move(hook));
}

void Connection::afterRollback(std::function<void()> hook, std::source_location where)
{
    requireTransaction(where);
    m_afterRollback.push_back(std::move(hook));
}

void Connection::finishTransaction(bool committed)
{
    dropFailedStatements();
    // The hooks are moved out before they run. Callers have already left the transaction, so a
    // hook may begin a new one, and begin() clears the lists without touching those still running.
    std::vector<std::function<void()>> hooks;
    hooks.swap(committed ? m_afterCommit : m_afterRollback);
    m_afterCommit.clear();
    m_afterRollback.clear();
    runHooks(hooks);
}

void Connection::runHooks(const std::vector<std::function<void()>>& hooks)
{
    for (const auto& hook : hooks) {
        // Each hook has its own try: the transaction is already decided, so a failure is logged
        // and the next hook still runs.
        try {
            hook();
        } catch (const std::exception& error) {
            qWarning() << "transaction hook failed:" << error.what();
        }
    }
}

// Called by the outermost Transaction alone, as it sets the depth to 1 outright. On PostgreSQL
// nothing is sent yet, so only the open state can be checked here.
void Connection::begin()
{
    finishOpenReaders(true);
    if (m_params.backend == Backend::Postgres) {
        if (!isOpen())
            raise(QSqlError(QStringLiteral("the connection is not open"), {}, QSqlError::ConnectionError), QStringLiteral("BEGIN"));
    } else if (!m_params.readOnly) {
        // The write lock is taken at once: a deferred transaction that has read cannot write once
        // another connection has written, and would fail instead of waiting for its turn.
        QSqlQuery begin(database());
        ++m_roundTrips;
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
            raise(begin.lastError(), QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        ++m_roundTrips;
        QSqlDatabase db = database();
        if (!db.transaction())
            raise(db.lastError(), QStringLiteral("BEGIN"));
    }
    // Counted after the engine has accepted the start, so a BEGIN that throws leaves no
    // transaction on record.
    g_openTransactions.fetch_add(1, std::memory_order_relaxed);
    m_transactionDepth = 1;
    // Tells this transaction from later ones, which lets a Savepoint notice that its own is gone.
    ++m_transactionSerial;
    m_rollbackOnly = false;
    // PostgreSQL's BEGIN goes out with the first statement.
    m_beginPending = m_params.backend == Backend::Postgres;
    m_afterCommit.clear();
    m_afterRollback.clear();
}

void Connection::rollbackOnServer()
{
    // Read before leaveTransaction() clears the flag. If BEGIN was not sent, the server has
    // nothing to roll back.
    const bool begun = !m_beginPending;
    leaveTransaction();
    QSqlDatabase db = database();
    if (begun && db.isValid() && db.isOpen()) {
        ++m_roundTrips;
        db.rollback();
    }
}

// Ends the transaction for good either way: when the engine refuses the commit, or a waiting
// statement or check fails, it is rolled back, the rollback hooks run and the error is thrown on.
void Connection::commit()
{
    finishOpenReaders(true);
    // An inner Transaction ended without commit(), so its changes must not be stored. The throw
    // tells the outer caller, who asked for a commit, that nothing was kept.
    if (m_rollbackOnly) {
        m_rollbackOnly = false;
        rollbackOnServer();
        finishTransaction(false);
        throw DbException(DbErrorKind::Other,
                          QSqlError(QStringLiteral("an inner step failed; the transaction was rolled back"), {},
                                    QSqlError::TransactionError),
                          QStringLiteral("COMMIT"));
    }
    if (m_params.backend == Backend::Postgres) {
        // Nothing sent, nothing to end.
        if (m_beginPending && m_pending.empty()) {
            // An empty transaction counts as committed, so its commit hooks run.
            leaveTransaction();
            finishTransaction(true);
            return;
        }
        try {
            // A statement whose rows are checked is answered before COMMIT goes out; the others go
            // with it.
            if (std::any_of(m_pending.begin(), m_pending.end(), [](const PendingStatement& statement) { return bool(statement.check); }))
                sendPending(std::source_location::current());
            sendWith(std::nullopt, true, std::source_location::current());
        } catch (const DbException& error) {
            // Set before finishTransaction(), so the mark already stands while the rollback hooks
            // run.
            m_retryingStep = m_stepMayRetry && isRetryable(error.kind());
            rollbackOnServer();
            finishTransaction(false);
            throw;
        } catch (...) {
            // A check may throw something other than a DbException; the transaction is rolled back
            // just the same.
            rollbackOnServer();
            finishTransaction(false);
            throw;
        }
        leaveTransaction();
        finishTransaction(true);
        return;
    }
    QSqlDatabase db = database();
    leaveTransaction();
    ++m_roundTrips;
    if (!db.commit()) {
        // The error is copied first, because the rollback could replace the driver's last error.
        // SQLite can leave the transaction open after a failed COMMIT, so it is ended explicitly.
        const QSqlError error = db.lastError();
        db.rollback();
        finishTransaction(false);
        raise(error, QStringLiteral("COMMIT"));
    }
    finishTransaction(true);
}

void Connection::rollback()
{
    // Transaction's destructor comes through here, so a reader's error must not escape.
    finishOpenReadersQuietly();
    m_rollbackOnly = false;
    rollbackOnServer();
    finishTransaction(false);
}

// The first Transaction begins and owns the real one; those within it only raise the depth. With
// one inside another the depth is 2, and commit() of the inner one lowers it to 1 without reaching
// the engine.
Transaction::Transaction(Connection& connection)
    : m_connection(connection)
    , m_owner(!connection.inTransaction())
{
    if (m_owner)
        m_connection.begin();
    else
        ++m_connection.m_transactionDepth;
}

// Leaving the scope without commit() undoes the work. An inner one cannot roll back its part
// alone, so it marks the whole transaction and the owner's commit() then fails.
Transaction::~Transaction()
{
    if (m_done)
        return;
    if (m_owner) {
        m_connection.rollback();
    } else {
        --m_connection.m_transactionDepth;
        m_connection.m_rollbackOnly = true;
    }
}

void Transaction::commit()
{
    if (m_done)
        return;
    // Set before the commit, which rolls back by itself when it fails; the destructor would
    // otherwise roll back a second time.
    m_done = true;
    if (m_owner)
        m_connection.commit();
    else
        --m_connection.m_transactionDepth;
}

// Remembers the state to return to: the transaction's serial, the length of both hook lists and
// the rollback-only mark. SAVEPOINT goes through exec(), which sends waiting statements first, so
// these stay outside the savepoint.
Savepoint::Savepoint(Connection& connection, std::source_location where)
    : m_connection(connection)
    , m_transactionSerial(connection.m_transactionSerial)
    , m_commitHooks(connection.m_afterCommit.size())
    , m_rollbackHooks(connection.m_afterRollback.size())
    , m_rollbackOnly(connection.m_rollbackOnly)
{
    connection.requireTransaction(where);
    m_name = QStringLiteral("lumora_sp_%1").arg(++connection.m_savepointSerial);
    connection.execute(QStringLiteral("SAVEPOINT ") + m_name, {}, where);
}

// A savepoint neither released nor rolled back is undone here. Nothing may be thrown from a
// destructor, so a failure is only logged.
Savepoint::~Savepoint()
{
    if (m_done)
        return;
    try {
        rollback();
    } catch (const std::exception& error) {
        // The transaction cannot go on; its owner's commit or rollback reports what is wrong.
        qWarning() << "rollback to a savepoint failed:" << error.what();
    }
}

// False once the transaction has ended, even if another has begun since: the serials then differ,
// and the savepoint's name means nothing to the new one.
bool Savepoint::transactionStands() const
{
    return m_connection.inTransaction() && m_connection.m_transactionSerial == m_transactionSerial;
}

// Keeps the work done since the savepoint. Hooks added meanwhile stay with the transaction and
// wait for its end.
void Savepoint::release()
{
    if (m_done)
        return;
    m_done = true;
    if (transactionStands())
        m_connection.execute(QStringLiteral("RELEASE SAVEPOINT ") + m_name);
}

void Savepoint::rollback()
{
    if (m_done)
        return;
    m_done = true;
    if (!transactionStands())
        return;
    // What waits to be sent was done after the savepoint: it is undone unsent.
    m_connection.m_pending.clear();
    // ROLLBACK TO undoes the changes but leaves the savepoint standing; the RELEASE after it
    // removes it.
    m_connection.execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_name);
    m_connection.execute(QStringLiteral("RELEASE SAVEPOINT ") + m_name);
    m_connection.dropFailedStatements();
    // Takes back a mark left by an inner Transaction that failed after the savepoint, so the outer
    // one can still commit. A mark set earlier stays.
    m_connection.m_rollbackOnly = m_rollbackOnly;
    // With 2 commit hooks at the savepoint and 5 now, the last 3 belong to undone work and are
    // dropped.
    if (m_connection.m_afterCommit.size() > m_commitHooks)
        m_connection.m_afterCommit.resize(m_commitHooks);
    if (m_connection.m_afterRollback.size() > m_rollbackHooks) {
        // Rollback hooks added since the savepoint are due now, as their work is undone. They are
        // cut from the list before they run, so a later rollback of the whole transaction does not
        // run them again.
        std::vector<std::function<void()>> undone(m_connection.m_afterRollback.begin() + static_cast<std::ptrdiff_t>(m_rollbackHooks),
                                                  m_connection.m_afterRollback.end());
        m_connection.m_afterRollback.resize(m_rollbackHooks);
        Connection::runHooks(undone);
    }
}

CachedQuery::CachedQuery(Connection& connection, std::shared_ptr<CachedStatement> statement)
    : m_connection(&connection)
    , m_statement(std::move(statement))
{
}

CachedQuery::CachedQuery(CachedQuery&& other) noexcept
    : m_connection(other.m_connection)
    , m_statement(std::move(other.m_statement))
{
}

// Hands back its own statement before taking the other's; otherwise the old one would stay marked
// as held and could not be used again. The other object is left empty.
CachedQuery& CachedQuery::operator=(CachedQuery&& other) noexcept
{
    if (this != &other) {
        release();
        m_connection = other.m_connection;
        m_statement = std::move(other.m_statement);
    }
    return *this;
}

CachedQuery::~CachedQuery()
{
    release();
}

void CachedQuery::release()
{
    if (!m_statement)
        return;
    // The result is closed before the held mark goes, so the next user does not find a statement
    // still reading rows. An empty or moved-from object has nothing to hand back.
    m_statement->query.finish();
    m_statement->held = false;
    m_statement.reset();
}

// The reference points into the held statement: it ends with release(), and the next run()
// replaces its rows. A moved-from object has no statement and must not be run.
QSqlQuery& CachedQuery::run(const QVariantList& values, std::source_location where)
{
    m_connection->runBound(*m_statement, values, where);
    return m_statement->query;
}

QSqlQuery& CachedQuery::query()
{
    return m_statement->query;
}

const QString& CachedQuery::sql() const
{
    return m_statement->sql;
}

} // namespace lumora::db
