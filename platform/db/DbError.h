#pragma once

#include <QSqlError>
#include <QString>
#include <QVariantList>

#include <source_location>
#include <stdexcept>

#include "platform/db/Backend.h"

namespace lumora::db {

enum class DbErrorKind {
    UniqueViolation,
    ForeignKeyViolation,
    NotNullViolation,
    CheckViolation,
    ConnectionLost,
    // SQLite gave up waiting for another connection's lock (after the 10 s busy timeout).
    Busy,
    // PostgreSQL gave up waiting for a row or table lock (after the session's lock_timeout).
    LockTimeout,
    // The engine broke a lock cycle by aborting this transaction; rerunning the step cures it.
    Deadlock,
    // The transaction read data another one changed meanwhile; rerunning the step cures it.
    SerializationFailure,
    // PostgreSQL refuses every statement of a transaction after one has failed (use a Savepoint).
    TransactionAborted,
    // A state claim changed no row, or more than one: another workstation got there first.
    ConcurrentChange,
    Other,
};

// Classifies a driver error from its native code (SQLite extended result code or PostgreSQL
// SQLSTATE), falling back on the engine's own wording where a driver gives only the primary code.
DbErrorKind classifyError(Backend backend, const QSqlError& error);

// A failed statement: what failed, where it was called from, and the engine's message.
class DbException : public std::runtime_error {
public:
    DbException(DbErrorKind kind, QSqlError error, QString statement,
                std::source_location where = std::source_location::current());

    DbErrorKind kind() const { return m_kind; }
    const QSqlError& sqlError() const { return m_error; }
    const QString& statement() const { return m_statement; }
    // The engine's own text, as the system shows it after its fixed message; for a failure the
    // system reports in its own words, that Chinese sentence (pass it through Translate).
    QString errorText() const;
    const std::source_location& where() const { return m_where; }

protected:
    DbException(DbErrorKind kind, QSqlError error, QString statement, QString systemText, std::source_location where);

private:
    DbErrorKind m_kind;
    QSqlError m_error;
    QString m_statement;
    QString m_systemText;
    std::source_location m_where;
};

// A state claim (a guarding UPDATE of Connection::executeOne) changed no row or several: the
// document was approved, reversed or changed at another workstation since it was read.
class ConcurrentChange : public DbException {
public:
    // The system's message; the translation table holds its English.
    static constexpr const char* kText = "单据已被其他工作站修改，请刷新后重试！";

    ConcurrentChange(QString statement, int rowsChanged, std::source_location where = std::source_location::current());
    int rowsChanged() const { return m_rowsChanged; }

private:
    int m_rowsChanged;
};

// A transaction step that kept failing on deadlocks or serialization failures until the step
// runner gave up. kind() and sqlError() are those of the last failure.
class RetriesExhausted : public DbException {
public:
    // The system's message; the translation table holds its English.
    static constexpr const char* kText = "其他工作站正在修改相同的数据，请稍后重试！";

    RetriesExhausted(const DbException& last, int attempts, std::source_location where = std::source_location::current());
    int attempts() const { return m_attempts; }

private:
    int m_attempts;
};

} // namespace lumora::db
