/*
 * Prepares the SQL text of a module statement for the database. ExpandDaysOpen replaces the
 * day-count tokens and leaves the parameter :DaysOpenToday in their place; BindNamedParameters
 * then scans the text once and turns names into "?" with their values. They must run in that
 * order: the binder would take the column inside a token for a parameter.
 */
#include "reports/queries/NamedParameters.h"

#include <QRegularExpression>

#include "platform/db/Dialect.h"

namespace lumora::reports {

MissingParameterError::MissingParameterError(const QString& name)
    : std::runtime_error(QStringLiteral("the statement's parameter :%1 has no value").arg(name).toStdString())
    , m_name(name)
{
}

namespace {

bool nameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool nameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

BoundStatement BindNamedParameters(const QString& sql, const QHash<QString, QVariant>& values)
{
    QHash<QString, QVariant> byName;
    // Keys are lowered once so that lookups ignore case. Two keys that differ only in case fall
    // together, and which value remains depends on the hash order.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        byName.insert(it.key().toLower(), it.value());
    BoundStatement out;
    out.sql.reserve(sql.size());
    const qsizetype size = sql.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote inside stays inside: the scan goes on from it.
            qsizetype end = sql.indexOf(c, i + 1);
            // 'it''s' is copied as two quoted pieces, 'it' and 's', which gives the same text. A
            // quote that is never closed takes the rest of the statement.
            end = end < 0 ? size : end + 1;
            out.sql += QStringView(sql).mid(i, end - i);
            i = end;
            continue;
        }
        // Without this step the second colon of "x::date" would make "date" a parameter.
        if (c == QLatin1Char(':') && i + 1 < size && sql[i + 1] == QLatin1Char(':')) {
            out.sql += QStringLiteral("::");
            i += 2;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < size && nameStart(sql[i + 1])) {
            qsizetype end = i + 1;
            while (end < size && nameChar(sql[end]))
                ++end;
            const QString name = sql.mid(i + 1, end - i - 1);
            const auto value = byName.constFind(name.toLower());
            if (value == byName.constEnd())
                throw MissingParameterError(name);
            out.sql += QLatin1Char('?');
            out.values.append(*value);
            i = end;
            continue;
        }
        out.sql += c;
        ++i;
    }
    return out;
}

bool ExpandDaysOpen(QString& sql, const db::Dialect& dialect)
{
    static const QRegularExpression token(QStringLiteral("\\{DaysOpen:([^}]*)\\}"), QRegularExpression::CaseInsensitiveOption);
    bool found = false;
    // The search resumes at the start of the replacement, as the old end no longer fits the
    // changed text.
    for (QRegularExpressionMatch match = token.match(sql); match.hasMatch(); match = token.match(sql, match.capturedStart())) {
        const QString column = match.captured(1).trimmed();
        // "b.BillDate" is checked as "b" and "BillDate" before it enters the SQL. A throw here
        // leaves earlier tokens already replaced in the caller's text.
        for (const QString& part : column.split(QLatin1Char('.')))
            db::Dialect::requireSafeIdentifier(part);
        sql.replace(match.capturedStart(), match.capturedLength(),
                    dialect.daysBetween(column, QStringLiteral("CAST(:%1 AS VARCHAR(19))").arg(kDaysOpenToday)));
        found = true;
    }
    return found;
}

} // namespace lumora::reports
