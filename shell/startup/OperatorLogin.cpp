/*
 * Checks names and passwords against JBUser and fills the login context. CheckOperator hands back
 * the user it found, which CompleteLogin takes as input, while CheckAdministrator only confirms
 * and hands nothing back. Both return a LoginCheck that LoginCheckMessage turns into text.
 * Passwords are compared in SQL, where COALESCE on one side and typed() on the other make a Null
 * and an empty password equal.
 */
#include "shell/startup/OperatorLogin.h"

#include "framework/dbhelpers/DbHelpers.h"
#include "framework/forms/FormRights.h"
#include "framework/rights/Rights.h"
#include "framework/settings/Settings.h"
#include "framework/translation/Translate.h"

namespace lumora::shell {

namespace {

const QString kAdministratorNo = QStringLiteral("001");

// A null text would be bound as Null and match no stored password.
QString typed(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

QList<OperatorChoice> OperatorChoices(db::Connection& account, bool administratorsOnly)
{
    QSqlQuery query = account.exec(administratorsOnly
                                       ? QStringLiteral("SELECT UserName FROM JBUser WHERE SystemFlag=1 ORDER BY UserNo")
                                       : QStringLiteral("SELECT UserName FROM JBUser ORDER BY UserNo"));
    QList<OperatorChoice> choices;
    while (query.next()) {
        const QString name = query.value(0).toString();
        // The stored name is kept next to its display form because the checks compare UserName as
        // stored, not the translated text.
        choices << OperatorChoice{AdminDisplayName(name), name};
    }
    return choices;
}

LoginCheck CheckOperator(db::Connection& account, const QString& userName, const QString& password, TSessionUser* found)
{
    // This first query leaves the password out so that a wrong name and a wrong password get
    // different answers; a stopped operator counts as an unknown name here.
    if (!account.scalar(QStringLiteral("SELECT 1 FROM JBUser WHERE COALESCE(StopFlag,0)=0 AND UserName=?"), {userName}).isValid())
        return LoginCheck::UnknownName;
    // Should several rows fit both name and password, the one with the lowest UserNo is taken.
    QSqlQuery row = account.exec(QStringLiteral("SELECT UserNo, UserCode, UserName FROM JBUser WHERE COALESCE(StopFlag,0)=0 "
                                                "AND UserName=? AND COALESCE(Password,'')=? ORDER BY UserNo"),
                                 {typed(userName), typed(password)});
    if (!row.next())
        return LoginCheck::WrongPassword;
    if (found)
        *found = TSessionUser{row.value(0).toString(), row.value(1).toString(), row.value(2).toString()};
    return LoginCheck::Ok;
}

LoginCheck CheckAdministrator(db::Connection& account, const QString& userName, const QString& password)
{
    if (!IsSystemAdminName(account, userName))
        return LoginCheck::NotAdministrator;
    // The stop flag is read by the same query that tests the password, so Stopped is reported only
    // after a correct password; no row at all means WrongPassword.
    const QVariant stop = account.scalar(
        QStringLiteral("SELECT COALESCE(StopFlag,0) FROM JBUser WHERE UserName=? AND COALESCE(Password,'')=? AND SystemFlag=1"),
        {typed(userName), typed(password)});
    if (!stop.isValid())
        return LoginCheck::WrongPassword;
    if (stop.toInt() == 1)
        return LoginCheck::Stopped;
    return LoginCheck::Ok;
}

QString LoginCheckMessage(LoginCheck check)
{
    switch (check) {
    case LoginCheck::Ok:
        return {};
    case LoginCheck::UnknownName:
        return JoinPhrases({Translate("【"), Translate(QStringLiteral("用户名")), Translate("】"), Translate(QStringLiteral("不正确"))})
            + Translate("！");
    case LoginCheck::WrongPassword:
        return Translate(QStringLiteral("您输入的密码不正确"));
    case LoginCheck::NotAdministrator:
        return Translate(QStringLiteral("对不起，只有系统管理员有该权限！"));
    case LoginCheck::Stopped:
        return Translate(QStringLiteral("该用户帐号已停止！请与系统管理员联系"));
    }
    return {};
}

void CompleteLogin(db::Connection& account, LoginContext& context, const TSessionUser& found)
{
    // Works on a copy, so the caller's found keeps the name as it was read.
    TSessionUser user = found;
    if (user.UserNo == kAdministratorNo)
        user.UserName = AdminDisplayName(QStringLiteral("系统管理员"));
    context.SessionUser = user;
    context.strClientRightFilter = ClientRightFilter(account, user.UserNo, user.UserCode, 0);
    // Without an organisation code no log line is written; TStartup::EnsureDefaultOrgan fills an
    // empty code.
    if (!context.AccountOptions.OrgDptNo.isEmpty()) {
        forms::WriteUserLog(account, user.UserNo, GetLocalComputerName(), QStringLiteral("登陆系统"));
    }
}

} // namespace lumora::shell
