/*
 * Builds the WHERE part of list and dialog queries as plain text; values are not escaped here.
 */
#include "masterdata/bases/Templates.h"

#include <QStringList>

namespace lumora::masterdata {

QString FillCondition(const QString& sqlTemplate, const QString& condition)
{
    const qsizetype at = sqlTemplate.indexOf(QLatin1String("%s"));
    if (at < 0)
        return sqlTemplate;
    return sqlTemplate.left(at) + condition + sqlTemplate.mid(at + 2);
}

QString JoinConditions(const QStringList& conditions)
{
    QStringList parts;
    for (const QString& condition : conditions) {
        const QString trimmed = condition.trimmed();
        // The parentheses keep an OR inside its own condition: "a=1 OR b=2" with "c=3" gives "(a=1
        // OR b=2) AND (c=3)".
        if (!trimmed.isEmpty())
            parts << QLatin1Char('(') + trimmed + QLatin1Char(')');
    }
    return parts.isEmpty() ? QStringLiteral("1=1") : parts.join(QStringLiteral(" AND "));
}

} // namespace lumora::masterdata
