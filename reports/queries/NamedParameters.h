#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <stdexcept>

namespace lumora::db {
class Dialect;
}

namespace lumora::reports {

// A statement that names a parameter it was not given; the message names it.
class MissingParameterError : public std::runtime_error {
public:
    explicit MissingParameterError(const QString& name);
    const QString& name() const { return m_name; }

private:
    QString m_name;
};

struct BoundStatement {
    QString sql;         // every ":Name" replaced by "?"
    QVariantList values; // in the order of the "?"
};

// Binds the named parameters of a module statement: each ":Name" (letters, digits, "_", matched
// regardless of case) becomes a "?" with its value, as often as the statement names it. Text in
// single or double quotes and PostgreSQL's "::" casts are left as written. Throws
// MissingParameterError for a name without a value.
BoundStatement BindNamedParameters(const QString& sql, const QHash<QString, QVariant>& values);

// The parameter that "{DaysOpen:…}" names: the day the days are counted to.
inline const QString kDaysOpenToday = QStringLiteral("DaysOpenToday");

// Replaces each "{DaysOpen:column}" of a module statement ("alias.column" allowed) by the engine's
// count of whole days from the column's day to the parameter :DaysOpenToday, so that a statement
// shows how long a document has been open without naming an engine's date functions. Returns
// whether there was one; a column that is not a plain name throws db::DbException.
bool ExpandDaysOpen(QString& sql, const db::Dialect& dialect);

} // namespace lumora::reports
