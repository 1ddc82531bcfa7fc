#pragma once

#include <QString>
#include <QStringList>

namespace lumora::masterdata {

// The SELECT template of a data number with the condition put into its one "%s" (the rest of the
// text, an ORDER BY after the condition or a "%" in a LIKE, stays as written).
QString FillCondition(const QString& sqlTemplate, const QString& condition);

// "(a) AND (b)" of the non-empty conditions; "1=1" when there is none.
QString JoinConditions(const QStringList& conditions);

} // namespace lumora::masterdata
