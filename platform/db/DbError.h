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
    ConnectionLost,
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
    // The engine's own text, as the system shows it after its fixed message.
    QString errorText() const;
    const std::source_location& where() const { return m_where; }

private:
    DbErrorKind m_kind;
    QSqlError m_error;
    QString m_statement;
    std::source_location m_where;
};

} // namespace lumora::db
