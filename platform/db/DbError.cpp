/*
 * Turns raw driver errors into DbErrorKind values and builds the exceptions that carry them.
 * classifyError hands an error to the classifier of its engine, which looks at the native code
 * first and at message wording or the error type afterwards. The exception constructors do not
 * classify: they take the kind as given, compose the what() text and keep the parts for the
 * accessors. ConcurrentChange and RetriesExhausted pass a fixed system sentence through the
 * protected constructor, and errorText() prefers it to the engine's message.
 */
#include "platform/db/DbError.h"

namespace lumora::db {

namespace {

// The order of the tests matters: exact extended codes, then the low byte, then the message text,
// then the error type. A later test sees just what the earlier ones left undecided.
DbErrorKind classifySqlite(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    if (ok) {
        switch (code) {
        case 2067: // SQLITE_CONSTRAINT_UNIQUE
        case 1555: // SQLITE_CONSTRAINT_PRIMARYKEY
            return DbErrorKind::UniqueViolation;
        case 787: // SQLITE_CONSTRAINT_FOREIGNKEY
            return DbErrorKind::ForeignKeyViolation;
        case 1299: // SQLITE_CONSTRAINT_NOTNULL
            return DbErrorKind::NotNullViolation;
        case 275: // SQLITE_CONSTRAINT_CHECK
            return DbErrorKind::CheckViolation;
        // This has to be caught before the low byte is taken: 517 & 0xff is 5, which would make it
        // Busy, a wait that ran out, instead of a failure that calls for a rerun.
        case 517: // SQLITE_BUSY_SNAPSHOT: the snapshot went stale under a write; only a rerun helps
            return DbErrorKind::SerializationFailure;
        default:
            break;
        }
        // Primary codes of the extended ones: SQLITE_IOERR_READ and its kin are I/O errors too.
        switch (code & 0xff) {
        case 5: // SQLITE_BUSY
        case 6: // SQLITE_LOCKED
            return DbErrorKind::Busy;
        case 10: // SQLITE_IOERR
        case 14: // SQLITE_CANTOPEN
        case 26: // SQLITE_NOTADB
            return DbErrorKind::ConnectionLost;
        default:
            break;
        }
    }
    // Drivers that report only the primary code (19, SQLITE_CONSTRAINT) keep the detail in the text.
    const QString text = error.databaseText();
    if (text.contains(QLatin1String("UNIQUE constraint failed")))
        return DbErrorKind::UniqueViolation;
    if (text.contains(QLatin1String("FOREIGN KEY constraint failed")))
        return DbErrorKind::ForeignKeyViolation;
    if (text.contains(QLatin1String("NOT NULL constraint failed")))
        return DbErrorKind::NotNullViolation;
    if (text.contains(QLatin1String("CHECK constraint failed")))
        return DbErrorKind::CheckViolation;
    if (text.contains(QLatin1String("database is locked")) || text.contains(QLatin1String("database table is locked")))
        return DbErrorKind::Busy;
    // Qt's driver reports every failed step as a connection error; with an engine code at hand the
    // code has decided (a check constraint or a busy database is no lost connection).
    if (!ok && error.type() == QSqlError::ConnectionError)
        return DbErrorKind::ConnectionLost;
    // Reached also with a readable code that no test knows, such as 1, even when the driver calls
    // it a connection error.
    return DbErrorKind::Other;
}

DbErrorKind classifyPostgres(const QSqlError& error)
{
    static const struct {
        const char* state;
        DbErrorKind kind;
    } states[] = {
        {"23505", DbErrorKind::UniqueViolation},      {"23503", DbErrorKind::ForeignKeyViolation},
        {"23502", DbErrorKind::NotNullViolation},     {"23514", DbErrorKind::CheckViolation},
        {"40P01", DbErrorKind::Deadlock},             {"40001", DbErrorKind::SerializationFailure},
        {"55P03", DbErrorKind::LockTimeout},          {"25P02", DbErrorKind::TransactionAborted},
    };
    // For errors built by PostgresStatements this is the SQLSTATE of the server's result, or empty
    // when the failure came from the connection itself.
    const QString state = error.nativeErrorCode();
    for (const auto& s : states)
        if (state == QLatin1String(s.state))
            return s.kind;
    // Class 08 (connection exception) and the shutdown codes of class 57P.
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") || state == QLatin1String("57P02")
        || state == QLatin1String("57P03"))
        return DbErrorKind::ConnectionLost;
    // Tested after the table, so a recognised SQLSTATE wins over the driver's general error type.
    if (error.type() == QSqlError::ConnectionError)
        return DbErrorKind::ConnectionLost;
    // Without a SQLSTATE the wording is the last clue. Both texts are searched, since either may
    // hold the client library's message.
    const QString text = error.databaseText() + error.driverText();
    if (state.isEmpty()
        && (text.contains(QLatin1String("server closed the connection")) || text.contains(QLatin1String("no connection to the server"))
            || text.contains(QLatin1String("terminating connection"))))
        return DbErrorKind::ConnectionLost;
    return DbErrorKind::Other;
}

} // namespace

DbErrorKind classifyError(Backend backend, const QSqlError& error)
{
    return backend == Backend::Sqlite ? classifySqlite(error) : classifyPostgres(error);
}

DbException::DbException(DbErrorKind kind, QSqlError error, QString statement, std::source_location where)
    : DbException(kind, std::move(error), std::move(statement), QString(), where)
{
}

// The base class is initialised before the members, so the message is composed while error,
// statement and systemText still hold their values; the moves come afterwards. With a system text,
// what() reads "system text, error text [statement]".
DbException::DbException(DbErrorKind kind, QSqlError error, QString statement, QString systemText, std::source_location where)
    : std::runtime_error(((systemText.isEmpty() ? error.text() : systemText + QLatin1Char(' ') + error.text()) + QLatin1String(" [")
                          + statement + QLatin1Char(']'))
                             .toStdString())
    , m_kind(kind)
    , m_error(std::move(error))
    , m_statement(std::move(statement))
    , m_systemText(std::move(systemText))
    , m_where(where)
{
}

QString DbException::errorText() const
{
    // Tries the system sentence, then the engine's text, then the combined text of the QSqlError,
    // which also covers errors where just the driver text is set.
    if (!m_systemText.isEmpty())
        return m_systemText;
    const QString text = m_error.databaseText();
    return text.isEmpty() ? m_error.text() : text;
}

// The row count goes into the driver text, so a claim that hit nothing reads "the statement
// changed 0 rows instead of one" in what() and sqlError(), while errorText() gives kText.
ConcurrentChange::ConcurrentChange(QString statement, int rowsChanged, std::source_location where)
    : DbException(DbErrorKind::ConcurrentChange,
                  QSqlError(QStringLiteral("the statement changed %1 rows instead of one").arg(rowsChanged), {},
                            QSqlError::StatementError),
                  std::move(statement), QString::fromUtf8(kText), where)
    , m_rowsChanged(rowsChanged)
{
}

// Keeps the kind, error and statement of the last failure, but where() is the place given here,
// not that of the last failure.
RetriesExhausted::RetriesExhausted(const DbException& last, int attempts, std::source_location where)
    : DbException(last.kind(), last.sqlError(), last.statement(), QString::fromUtf8(kText), where)
    , m_attempts(attempts)
{
}

} // namespace lumora::db
