/*
 * Runs batches of statements directly on the native connection handle beneath a Qt database, with
 * prepared statements kept by their SQL text. create() picks the engine's implementation;
 * PostgreSQL gets the batch through a libpq pipeline and its results are read back in sending
 * order, while SQLite steps the statements one after another. Both stop recording at the first
 * failure, so a failed batch ends with the error and may hold fewer outcomes than statements. When
 * a cache outgrows kCacheSize, the least recently used statements are released. The handle is
 * borrowed: neither implementation opens or closes it, and clear() has to run while it is still
 * open.
 */
#include "platform/db/NativeStatements.h"

#include <QHash>
#include <QLocale>
#include <QSqlDriver>

#include <cmath>
#include <initializer_list>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace lumora::db {

namespace {

// PostgreSQL's type numbers of the columns read as numbers (catalog pg_type).
constexpr Oid kBoolOid = 16;
constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kOidOid = 26;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;
constexpr Oid kNumericOid = 1700;

// The driver's handle when its type has one of the names given (Qt names a typedef's pointer by
// the struct it stands for: PGconn* is "pg_conn*").
template <typename Handle>
Handle nativeHandle(const QSqlDatabase& database, std::initializer_list<const char*> typeNames)
{
    // Gives null for a missing driver, an invalid handle or a type name not in the list.
    const QSqlDriver* driver = database.driver();
    const QVariant handle = driver ? driver->handle() : QVariant();
    if (!handle.isValid())
        return nullptr;
    // The name check is what justifies the cast below, which checks nothing itself. The variant
    // stores the pointer, so one dereference of its data yields the handle.
    for (const char* typeName : typeNames)
        if (qstrcmp(handle.typeName(), typeName) == 0)
            return *static_cast<Handle const*>(handle.constData());
    return nullptr;
}

// A value as PostgreSQL's text input reads it, as Qt's driver writes it into a statement.
QByteArray postgresParameter(const QVariant& value)
{
    // Nulls are kept out by the caller, which passes a null pointer for them; here they would turn
    // into ordinary text.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        if (std::isnan(number))
            return QByteArrayLiteral("NaN");
        if (std::isinf(number))
            return number > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
        // The shortest digits that read back as the same double: 0.1 travels as "0.1".
        return QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QByteArray:
        // Hex keeps zero bytes intact in a parameter passed as a C string: the bytes 00 ff become
        // \x00ff.
        return QByteArrayLiteral("\\x") + value.toByteArray().toHex();
    default:
        // Text goes through unchanged, which keeps exact decimal amounts bound as strings exact.
        return value.toString().toUtf8();
    }
}

QVariant postgresValue(const PGresult* result, int row, int column, QSql::NumericalPrecisionPolicy precision)
{
    // Must come first: PQgetvalue returns an empty string for a null, which would otherwise be
    // read as a value.
    if (PQgetisnull(result, row, column))
        return QVariant();
    const char* text = PQgetvalue(result, row, column);
    switch (PQftype(result, column)) {
    case kBoolOid:
        return QVariant(text[0] == 't');
    case kInt8Oid:
        return QVariant(QByteArray(text).toLongLong());
    case kInt2Oid:
    case kInt4Oid:
    case kOidOid:
        return QVariant(QByteArray(text).toInt());
    case kFloat4Oid:
    case kFloat8Oid:
        return QVariant(QByteArray(text).toDouble());
    case kNumericOid:
        // With HighPrecision the digits stay text, so "0.1000" keeps its scale; the other policies
        // give the double 0.1.
        return precision == QSql::HighPrecision ? QVariant(QString::fromLatin1(text)) : QVariant(QByteArray(text).toDouble());
    case kByteaOid: {
        size_t length = 0;
        // The decoded bytes may contain zeros, so the length is taken from libpq. The buffer
        // belongs to libpq's allocator and is freed once QByteArray has copied it.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        const QByteArray value(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
        PQfreemem(bytes);
        return value;
    }
    default:
        return QString::fromUtf8(text, PQgetlength(result, row, column));
    }
}

// The statement with its "?" placeholders numbered ($1, $2, ...) as PostgreSQL's parameters are,
// those inside quoted texts and names left alone: as Qt's driver numbers them.
QByteArray numberedPlaceholders(const QString& sql)
{
    // Example: "a='?' AND b=? AND c=?" becomes "a='?' AND b=$1 AND c=$2".
    QString numbered;
    numbered.reserve(sql.size() + sql.size() / 4);
    QChar quote;
    int count = 0;
    for (const QChar ch : sql) {
        if (!quote.isNull()) {
            // A doubled quote inside a text closes it and the next character opens it again, so
            // the text after it still counts as quoted.
            if (ch == quote)
                quote = QChar();
            numbered += ch;
        } else if (ch == QLatin1Char('?')) {
            numbered += QLatin1Char('$') + QString::number(++count);
        } else {
            if (ch == QLatin1Char('\'') || ch == QLatin1Char('"'))
                quote = ch;
            numbered += ch;
        }
    }
    return numbered.toUtf8();
}

class PostgresStatements final : public NativeStatements {
public:
    explicit PostgresStatements(PGconn* connection)
        : m_connection(connection)
    {
    }

    // Works in two phases: first everything is sent, with a note of each command in sent, then the
    // results are read by walking that list. Each command sent owes its own results, so the two
    // must stay in step.
    std::vector<Outcome> run(const std::vector<Statement>& statements, quint64& prepared) override
    {
        std::vector<Outcome> outcomes;
        if (statements.empty())
            return outcomes;
        // Qt's driver may hold the rest of a statement's rows: they are dropped, as its own next
        // statement would drop them.
        while (PGresult* rest = PQgetResult(m_connection))
            PQclear(rest);
        // libpq refuses pipeline mode while a command is still in progress, hence the draining
        // before it.
        if (!PQenterPipelineMode(m_connection)) {
            outcomes.push_back({{}, connectionError()});
            return outcomes;
        }
        // What went out, in order: a statement's prepare (when new) and its run.
        struct Sent {
            qsizetype statement;
            bool prepare;
            // Filled for a prepare, where it is the cache key to remove if the prepare fails.
            QString sql;
        };
        std::vector<Sent> sent;
        bool sendFailed = false;
        for (qsizetype i = 0; i < qsizetype(statements.size()) && !sendFailed; ++i) {
            const Statement& statement = statements[size_t(i)];
            // Statements without values bypass the cache and go out as written, with no
            // placeholder numbering. PQsendQueryParams uses the extended protocol, which a
            // pipeline needs and which takes one command per call.
            if (statement.values.isEmpty()) {
                sendFailed = !PQsendQueryParams(m_connection, statement.sql.toUtf8().constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
                sent.push_back({i, false, {}});
                continue;
            }
            QByteArray name;
            const auto found = m_prepared.find(statement.sql);
            if (found == m_prepared.end()) {
                // The counter is not reset by clear(), so a name is not reused within this object
                // even if the server still holds an old one.
                name = QByteArrayLiteral("lumora_") + QByteArray::number(++m_names);
                if (!PQsendPrepare(m_connection, name.constData(), numberedPlaceholders(statement.sql).constData(), 0, nullptr)) {
                    sendFailed = true;
                    break;
                }
                sent.push_back({i, true, statement.sql});
                // Cached before the server has answered, so a repeat later in the batch can use
                // the name. Two runs of one new text send a prepare and two executions and raise
                // prepared by 1. The reading loop removes the entry if the prepare fails.
                m_prepared.insert(statement.sql, {name, ++m_uses});
                ++prepared;
            } else {
                name = found->name;
                found->lastUse = ++m_uses;
            }
            const int count = int(statement.values.size());
            // texts owns the bytes that parameters points to. It has its full size from the start,
            // so the pointers stay valid until the send, which copies them into libpq's buffer. An
            // entry left null is sent as SQL NULL.
            std::vector<QByteArray> texts(static_cast<size_t>(count));
            std::vector<const char*> parameters(static_cast<size_t>(count), nullptr);
            for (int p = 0; p < count; ++p) {
                const QVariant& value = statement.values[p];
                if (value.isNull() || !value.isValid())
                    continue;
                texts[size_t(p)] = postgresParameter(value);
                parameters[size_t(p)] = texts[size_t(p)].constData();
            }
            sendFailed = !PQsendQueryPrepared(m_connection, name.constData(), count, parameters.data(), nullptr, nullptr, 0);
            sent.push_back({i, false, {}});
        }
        // The statements beyond the cache's size are let go after this run's statements.
        const QList<QByteArray> released = sendFailed ? QList<QByteArray>() : evict();
        // These commands come last because a statement evicted now may have been used earlier in
        // this same batch. DEALLOCATE takes no parameters, so the generated name is placed in the
        // text.
        for (const QByteArray& name : released) {
            if (!PQsendQueryParams(m_connection, (QByteArrayLiteral("DEALLOCATE ") + name).constData(), 0, nullptr, nullptr, nullptr,
                                   nullptr, 0)) {
                sendFailed = true;
                break;
            }
        }
        // The sync marks the point up to which the server skips commands after a failure. If the
        // batch did not go out whole, a single connection error stands for all of it.
        if (sendFailed || !PQpipelineSync(m_connection)) {
            outcomes.push_back({{}, connectionError()});
            leavePipeline();
            forgetUnsent(sent);
            return outcomes;
        }
        bool failed = false;
        for (const Sent& s : sent) {
            // A command's results end with a null. libpq may still be in the single-row mode Qt's
            // driver set for its last statement: then the rows come one result each, then the end.
            StatementRows rows;
            std::optional<QSqlError> error;
            bool aborted = false;
            bool any = false;
            // Reads up to the null that ends this command's results; stopping earlier would hand
            // the remainder to the next entry of sent.
            while (PGresult* result = PQgetResult(m_connection)) {
                any = true;
                switch (PQresultStatus(result)) {
                case PGRES_SINGLE_TUPLE:
                case PGRES_TUPLES_OK:
                case PGRES_COMMAND_OK:
                    if (!s.prepare)
                        addRows(result, statements[size_t(s.statement)].precision, rows);
                    break;
                // The server skipped this command because an earlier one failed.
                case PGRES_PIPELINE_ABORTED:
                    aborted = true;
                    break;
                default:
                    if (!error)
                        error = resultError(result);
                    break;
                }
                PQclear(result);
            }
            if (!any) {
                // Nothing came back for a command sent: the session broke.
                if (!failed)
                    outcomes.push_back({{}, connectionError()});
                failed = true;
                break;
            }
            // The server has no such statement, so the entry must go; otherwise the next run would
            // execute an unknown name.
            if (s.prepare && (error || aborted))
                m_prepared.remove(s.sql);
            // After a failure the remaining results are still read, to keep the connection in
            // step, but not recorded. If the second of three statements fails, the outcomes are
            // one set of rows and one error.
            if (failed || aborted)
                continue;
            if (error) {
                outcomes.push_back({{}, error});
                failed = true;
            } else if (!s.prepare) {
                outcomes.push_back({rows, std::nullopt});
            }
        }
        // Each DEALLOCATE sent owes results too, and they must be read before the pipeline can be
        // left.
        for (qsizetype i = 0; i < released.size(); ++i) {
            while (PGresult* result = PQgetResult(m_connection))
                PQclear(result);
        }
        leavePipeline();
        return outcomes;
    }

    void clear() override
    {
        if (m_prepared.isEmpty())
            return;
        // The names are copied out first because the cache is emptied whether or not the server
        // can be told.
        QList<QByteArray> names;
        for (const Prepared& statement : std::as_const(m_prepared))
            names << statement.name;
        m_prepared.clear();
        // A broken connection or a failed transaction would refuse DEALLOCATE. Forgetting the
        // names is enough for later prepares, which get fresh ones.
        if (PQstatus(m_connection) != CONNECTION_OK || PQtransactionStatus(m_connection) == PQTRANS_INERROR)
            return;
        while (PGresult* rest = PQgetResult(m_connection))
            PQclear(rest);
        for (const QByteArray& name : names)
            PQclear(PQexec(m_connection, (QByteArrayLiteral("DEALLOCATE ") + name).constData()));
    }

private:
    struct Prepared {
        QByteArray name;
        // Stamp from m_uses; the smallest one marks the least recently used statement.
        quint64 lastUse = 0;
    };

    // The least recently used statements beyond the cache's size, dropped from the cache.
    QList<QByteArray> evict()
    {
        QList<QByteArray> released;
        // Runs after the batch's statements are inserted, so the cache may exceed its size during
        // a batch: two entries over the limit release the two oldest.
        while (m_prepared.size() > kCacheSize) {
            auto oldest = m_prepared.begin();
            for (auto it = m_prepared.begin(); it != m_prepared.end(); ++it)
                if (it->lastUse < oldest->lastUse)
                    oldest = it;
            released << oldest->name;
            m_prepared.erase(oldest);
        }
        return released;
    }

    // A run that could not be sent whole prepared nothing for sure.
    template <typename SentList>
    void forgetUnsent(const SentList& sent)
    {
        // Whether the server got these prepares is uncertain, so their texts are prepared again
        // under new names when next used.
        for (const auto& s : sent)
            if (s.prepare)
                m_prepared.remove(s.sql);
    }

    // PQexitPipelineMode fails while results are pending, so each round reads one and tries again.
    // A null from PQgetResult just separates two commands and does not end the loop; a lost
    // connection does.
    void leavePipeline()
    {
        // Results still owed (a run broken off) are read first.
        while (!PQexitPipelineMode(m_connection) && PQstatus(m_connection) == CONNECTION_OK) {
            if (PGresult* result = PQgetResult(m_connection))
                PQclear(result);
        }
    }

    // Adds the rows of one result of a statement; its last result says how many rows it changed.
    static void addRows(PGresult* result, QSql::NumericalPrecisionPolicy precision, StatementRows& rows)
    {
        const int count = PQntuples(result);
        const int columns = PQnfields(result);
        for (int r = 0; r < count; ++r) {
            QVariantList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row << postgresValue(result, r, c, precision);
            rows.rows << row;
        }
        // In single-row mode three rows arrive as three such results and then an empty
        // PGRES_TUPLES_OK, which carries the command status read below.
        if (PQresultStatus(result) == PGRES_SINGLE_TUPLE)
            return;
        // PQcmdTuples counts the rows of a SELECT as well, so those are reported as 0 changed.
        // "UPDATE 3" gives 3, and a command without a count gives 0.
        const char* changed = PQcmdTuples(result);
        const bool select = qstrncmp(PQcmdStatus(result), "SELECT", 6) == 0;
        rows.changed = !select && changed && *changed ? QByteArray(changed).toInt() : 0;
    }

    QSqlError resultError(const PGresult* result) const
    {
        const QString state = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
        QString message = QString::fromUtf8(PQresultErrorMessage(result));
        if (!state.isEmpty())
            message += QStringLiteral("(%1)").arg(state);
        // The SQLSTATE goes in as the native error code, where classifyPostgres looks it up:
        // "23505" becomes UniqueViolation. The connection's status decides the type, so a dropped
        // session is classified as ConnectionLost unless its state says otherwise.
        return QSqlError(QStringLiteral("QPSQL: Unable to create query"), message,
                         PQstatus(m_connection) == CONNECTION_OK ? QSqlError::StatementError : QSqlError::ConnectionError, state);
    }

    QSqlError connectionError() const
    {
        // No result exists here and so no SQLSTATE; classification rests on the error type and on
        // libpq's wording.
        return QSqlError(QStringLiteral("QPSQL: Unable to send query"), QString::fromUtf8(PQerrorMessage(m_connection)),
                         PQstatus(m_connection) == CONNECTION_OK ? QSqlError::StatementError : QSqlError::ConnectionError);
    }

    PGconn* m_connection;
    // Keyed by the SQL as the caller wrote it, with "?" placeholders, not by the numbered form
    // sent to the server.
    QHash<QString, Prepared> m_prepared;
    quint64 m_uses = 0;
    quint64 m_names = 0;
};

class SqliteStatements final : public NativeStatements {
public:
    explicit SqliteStatements(sqlite3* database)
        : m_database(database)
    {
    }

    // SQLite will not fully close a connection that still has unfinalized statements, so this
    // object must be cleared or destroyed before the database is closed.
    ~SqliteStatements() override { clear(); }

    std::vector<Outcome> run(const std::vector<Statement>& statements, quint64& prepared) override
    {
        std::vector<Outcome> outcomes;
        for (const Statement& statement : statements) {
            // There is no round trip to save, so each statement runs to its end before the next
            // starts.
            outcomes.push_back(runOne(statement, prepared));
            if (outcomes.back().error)
                break;
        }
        return outcomes;
    }

    void clear() override
    {
        for (const Prepared& statement : std::as_const(m_prepared))
            sqlite3_finalize(statement.statement);
        m_prepared.clear();
    }

private:
    struct Prepared {
        sqlite3_stmt* statement = nullptr;
        quint64 lastUse = 0;
    };

    Outcome runOne(const Statement& statement, quint64& prepared)
    {
        sqlite3_stmt* stmt = statementFor(statement.sql, prepared);
        if (!stmt)
            return {{}, error()};
        // SQLite treats an unbound parameter as NULL, so too few values would run without
        // complaint; the count is compared up front.
        const int count = sqlite3_bind_parameter_count(stmt);
        if (count != statement.values.size()) {
            sqlite3_reset(stmt);
            return {{},
                    QSqlError(QStringLiteral("Parameter count mismatch"),
                              QStringLiteral("the statement has %1 parameters, %2 values were given").arg(count).arg(statement.values.size()),
                              QSqlError::StatementError)};
        }
        // SQLite numbers parameters from 1, the value list from 0.
        for (int p = 0; p < count; ++p)
            bind(stmt, p + 1, statement.values[p]);
        Outcome outcome;
        const int columns = sqlite3_column_count(stmt);
        int status = SQLITE_OK;
        while ((status = sqlite3_step(stmt)) == SQLITE_ROW) {
            QVariantList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row << value(stmt, c);
            outcome.rows.rows << row;
        }
        // The error is taken right after the failing step, before another call on the handle can
        // replace it. sqlite3_changes keeps the count of an earlier write, so read-only statements
        // report 0 instead.
        if (status != SQLITE_DONE)
            outcome.error = error();
        else
            outcome.rows.changed = sqlite3_stmt_readonly(stmt) ? 0 : sqlite3_changes(m_database);
        // The reset ends the execution, so the cached statement stops holding its locks and can
        // run again. It leaves the bindings in place, hence the separate call that drops the
        // copied values.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return outcome;
    }

    sqlite3_stmt* statementFor(const QString& sql, quint64& prepared)
    {
        const auto found = m_prepared.find(sql);
        if (found != m_prepared.end()) {
            found->lastUse = ++m_uses;
            return found->statement;
        }
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* stmt = nullptr;
        // The persistent flag tells SQLite that the statement will be kept for long. On failure
        // the caller takes the reason from the handle through error().
        if (sqlite3_prepare_v3(m_database, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return nullptr;
        }
        ++prepared;
        // Makes room before inserting, so the new statement cannot be its own victim. The others
        // were reset at the end of their runs, so none is finalized halfway through its rows.
        while (m_prepared.size() >= kCacheSize) {
            auto oldest = m_prepared.begin();
            for (auto it = m_prepared.begin(); it != m_prepared.end(); ++it)
                if (it->lastUse < oldest->lastUse)
                    oldest = it;
            sqlite3_finalize(oldest->statement);
            m_prepared.erase(oldest);
        }
        m_prepared.insert(sql, {stmt, ++m_uses});
        return stmt;
    }

    static void bind(sqlite3_stmt* stmt, int index, const QVariant& value)
    {
        if (value.isNull() || !value.isValid()) {
            sqlite3_bind_null(stmt, index);
            return;
        }
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::UChar:
            sqlite3_bind_int64(stmt, index, value.toLongLong());
            return;
        case QMetaType::ULongLong:
            sqlite3_bind_int64(stmt, index, static_cast<sqlite3_int64>(value.toULongLong()));
            return;
        case QMetaType::Double:
        case QMetaType::Float:
            sqlite3_bind_double(stmt, index, value.toDouble());
            return;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes: the local array is gone when bind
            // returns, before the statement is stepped.
            sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            return;
        }
        default: {
            const QString text = value.toString();
            // The length is in bytes, not characters: "abc" is 6. Types without a case of their
            // own, such as dates, are stored as their toString text.
            sqlite3_bind_text16(stmt, index, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
            return;
        }
        }
    }

    static QVariant value(sqlite3_stmt* stmt, int column)
    {
        // The type is that of the stored value, not of the column's declaration, so one column may
        // give different types from row to row. A bool bound as an integer comes back as a number.
        switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(stmt, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt, column));
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, column)), sqlite3_column_bytes(stmt, column));
        case SQLITE_NULL:
            return QVariant();
        default:
            // The size is in bytes, so 6 bytes make 3 UTF-16 units.
            return QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(stmt, column)),
                           sqlite3_column_bytes16(stmt, column) / int(sizeof(QChar)));
        }
    }

    QSqlError error() const
    {
        // The extended code becomes the native error code that classifySqlite switches on: a
        // duplicate in a unique index gives "2067".
        return QSqlError(QStringLiteral("Unable to execute statement"), QString::fromUtf8(sqlite3_errmsg(m_database)),
                         QSqlError::StatementError, QString::number(sqlite3_extended_errcode(m_database)));
    }

    sqlite3* m_database;
    QHash<QString, Prepared> m_prepared;
    quint64 m_uses = 0;
};

} // namespace

// Returns null when the driver's handle is not of the expected type, so callers must check the
// result. The handle is read once here, which ties the object to the connection open at that
// moment.
std::unique_ptr<NativeStatements> NativeStatements::create(Backend backend, const QSqlDatabase& database)
{
    if (backend == Backend::Postgres) {
        if (PGconn* connection = nativeHandle<PGconn*>(database, {"pg_conn*", "PGconn*"}))
            return std::make_unique<PostgresStatements>(connection);
        return nullptr;
    }
    if (sqlite3* handle = nativeHandle<sqlite3*>(database, {"sqlite3*"}))
        return std::make_unique<SqliteStatements>(handle);
    return nullptr;
}

} // namespace lumora::db
