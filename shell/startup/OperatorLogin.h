#pragma once

#include <QList>
#include <QString>

#include "framework/session/LoginContext.h"
#include "platform/db/Connection.h"

// The operator checks of the login page and of the administrator confirmation, on the account
// set's connection. Names and passwords are bound values: a quote in either changes nothing.
namespace lumora::shell {

enum class LoginCheck { Ok, UnknownName, WrongPassword, NotAdministrator, Stopped };

// One entry of an operator list: the shown text (the administrator's name translated) and the key
// (JBUser.UserName).
struct OperatorChoice {
    QString shown;
    QString key;
};

// Every operator, or the administrators only, in UserNo order.
QList<OperatorChoice> OperatorChoices(db::Connection& account, bool administratorsOnly);

// The login page: an operator that is not stopped, then the password (an empty stored password
// is matched by an empty typed one). On Ok *found holds UserNo, UserCode and UserName.
LoginCheck CheckOperator(db::Connection& account, const QString& userName, const QString& password, TSessionUser* found);
// The administrator confirmation before an account set is deleted.
LoginCheck CheckAdministrator(db::Connection& account, const QString& userName, const QString& password);
// The message of a refusal, each piece translated.
QString LoginCheckMessage(LoginCheck check);

// Completes a login: SessionUser (the administrator "001" under the shown administrator name) and
// the customer visibility condition; writes the log line "登陆系统" when the account set has an
// organisation code.
void CompleteLogin(db::Connection& account, LoginContext& context, const TSessionUser& found);

} // namespace lumora::shell
