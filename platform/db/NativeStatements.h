#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

#include "platform/db/Backend.h"

namespace lumora::db {

// The rows a statement returned, read whole, and the number of rows it changed (an INSERT, UPDATE
// or DELETE; one with RETURNING changed as many rows as it returned; a SELECT none).
struct StatementRows {
    int changed = 0;
    QList<QVariantList> rows;
};

// Statements run through the engine's own library on the session Qt opened, beside Qt's own, for
// the work whose cost Qt's drivers multiply:
// - PostgreSQL: statements go out together in one round trip (libpq's pipeline mode), prepared
//   once under names of their own and run with their values as parameters. Qt's driver runs one
//   statement a round trip and writes the values into the statement's text.
// - SQLite: values are bound by position. Qt's driver turns every "?" into a named placeholder,
//   whose lookup makes SQLite's parse and bind grow with the square of their number.
// Statements with values are kept prepared (at most kCacheSize, the least recently used dropped
// first). Values are bound as the Connection binds them (dates already as text); rows come back as
// Qt's drivers give them (integers, doubles, text, byte arrays; PostgreSQL's numeric as a double, or
// as exact text with QSql::HighPrecision).
class NativeStatements {
public:
    static constexpr int kCacheSize = 128;

    struct Statement {
        QString sql;
        QVariantList values;
        QSql::NumericalPrecisionPolicy precision = QSql::LowPrecisionDouble;
    };
    // What one statement gave: its rows, or the failure that stopped the run.
    struct Outcome {
        StatementRows rows;
        std::optional<QSqlError> error;
    };

    // Null when the session's native handle cannot be had.
    static std::unique_ptr<NativeStatements> create(Backend backend, const QSqlDatabase& database);
    virtual ~NativeStatements() = default;

    // Runs the statements in order and stops at the first failure: one outcome for each statement
    // run, the last one carrying the failure. On PostgreSQL the run is one round trip; the statements
    // after a failed one are not run. prepared counts the statements prepared for the run.
    virtual std::vector<Outcome> run(const std::vector<Statement>& statements, quint64& prepared) = 0;
    // Forgets the prepared statements (after the schema changed, before the session closes).
    virtual void clear() = 0;
};

} // namespace lumora::db
