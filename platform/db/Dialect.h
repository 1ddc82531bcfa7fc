#pragma once

#include <QString>
#include <QStringList>

#include "platform/core/Currency.h"
#include "platform/db/Backend.h"

namespace lumora::db {

// The few places where SQLite and PostgreSQL differ. Everything else is written once, in the SQL
// both engines share.
class Dialect {
public:
    virtual ~Dialect() = default;

    static const Dialect& forBackend(Backend backend);

    virtual Backend backend() const = 0;
    virtual QString blobType() const = 0;
    virtual QString moneyType() const = 0;
    // An integer key the engine numbers itself.
    virtual QString identityColumnType() const = 0;
    // A date and time, kept as "YYYY-MM-DD HH:MM:SS" text on both engines so that values, sorting
    // and comparisons with bound texts come out alike.
    QString dateTimeType() const { return QStringLiteral("VARCHAR(19)"); }
    // The schema's portable DDL with its type tokens {money}, {blob}, {identity} and {datetime}
    // replaced by this engine's types.
    QString expandTypeTokens(const QString& portableSql) const;
    // The server's local time as "YYYY-MM-DD HH:MM:SS" text.
    virtual QString nowExpression() const = 0;
    // "<column> LIKE ? ESCAPE '\'" matching without regard to case; bind an escaped pattern.
    virtual QString caseInsensitiveLike(const QString& column) const = 0;
    // One statement naming a table or view (case-insensitively) with one bound value: the name.
    virtual QString objectExistsSql() const = 0;
    // Names of the base tables of the current database, no parameters.
    virtual QString listTablesSql() const = 0;
    // The single-column foreign keys of a table named (case-insensitively) by the one bound value:
    // rows of (column, referenced table, referenced column), in the engine's spelling of the names.
    virtual QString foreignKeysSql() const = 0;

    // "INSERT INTO table (cols) VALUES (?,…) ON CONFLICT (keys) DO UPDATE SET …" with one bound
    // value per column, in the order given.
    QString upsertSql(const QString& table, const QStringList& keyColumns, const QStringList& columns) const;

    // Appended to a SELECT to lock the rows it reads until the transaction ends: " FOR UPDATE" on
    // PostgreSQL; nothing on SQLite, whose writers are serialised whole by BEGIN IMMEDIATE.
    virtual QString forUpdate() const = 0;
    // A text column as an ORDER BY term sorting by code point, as the program sorts keys (QString's
    // order), whatever the database's collation: the global lock order of the postings.
    virtual QString codePointOrder(const QString& column) const = 0;
    // The whole days from the day of one date text to the day of another (both "YYYY-MM-DD…"
    // expressions), as an integer: negative when the second lies before the first.
    virtual QString daysBetween(const QString& from, const QString& to) const = 0;

    // Money is added, never read and written back, so that two workstations keep each other's
    // amounts, and the sum is exact to 4 decimals, so that a posting and its reversal cancel.
    // The placeholder of one money value: bind moneyValue(amount) to it.
    virtual QString moneyParameter() const = 0;
    // The value to bind for an amount: a double on SQLite (money columns are REAL there), exact
    // decimal text on PostgreSQL (numeric(18,4)), where a double would travel as its shortest
    // decimal and reach the column unrounded.
    virtual QVariant moneyValue(Currency amount) const = 0;
    // The sum of a money column (a null counts as 0) and an addend expression, kept at 4 decimals.
    virtual QString moneySum(const QString& column, const QString& addend) const = 0;
    // "column=<column plus one bound amount>" for a money column; bind moneyValue(amount).
    QString addMoney(const QString& column) const;
    // "column=COALESCE(column,0)+?" for a quantity (double, added as it stands).
    static QString addQuantity(const QString& column);

    // Escapes the LIKE wildcards of typed text so that it matches literally with ESCAPE '\'.
    static QString escapeLike(const QString& text);
    // True for identifiers that may be placed in a statement's text (tables, columns, aliases).
    static bool isSafeIdentifier(const QString& name);
    // Throws a DbException for a name that may not be placed in a statement's text.
    static void requireSafeIdentifier(const QString& name);
};

} // namespace lumora::db
