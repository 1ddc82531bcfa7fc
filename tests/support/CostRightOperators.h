#pragma once

#include <QString>

#include "framework/forms/FormContext.h"
#include "platform/db/Connection.h"

namespace lumora::test {

// Two operators besides the administrator, each holding every right on every module of the
// account set but one: "12" (u12, Clerk 12) holds none on CostPriceView, the right to see cost
// prices; "14" (u14, Clerk 14) holds that one as well.
struct CostRightOperators {
    forms::FormOperator withoutRight{QStringLiteral("12"), QStringLiteral("u12"), QStringLiteral("Clerk 12"), false};
    forms::FormOperator withRight{QStringLiteral("14"), QStringLiteral("u14"), QStringLiteral("Clerk 14"), false};
};

inline CostRightOperators AddCostRightOperators(db::Connection& connection)
{
    const CostRightOperators operators;
    for (const forms::FormOperator* user : {&operators.withoutRight, &operators.withRight})
        connection.execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName, SystemFlag) VALUES (?, ?, ?, 0)"),
                           {user->UserNo, user->UserCode, user->UserName});
    connection.execute(QStringLiteral("INSERT INTO XTOPRight (UserNo, ModuleId, RightTypeNo) SELECT u.UserNo, m.ModuleId, s.RightTypeNo "
                                      "FROM JBUser u CROSS JOIN XTModule m CROSS JOIN XTSysRight s "
                                      "WHERE u.UserNo=? OR (u.UserNo=? AND m.ModuleNo<>'CostPriceView')"),
                       {operators.withRight.UserNo, operators.withoutRight.UserNo});
    return operators;
}

} // namespace lumora::test
