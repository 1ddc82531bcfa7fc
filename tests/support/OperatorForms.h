#pragma once

#include <QString>

#include "framework/forms/FormContext.h"
#include "platform/db/Connection.h"

namespace lumora::test {

// The context of a window the built-in administrator ("001") opens on `connection` at the
// workstation "ws-01".
inline void AsAdministrator(forms::FormContext& form, db::Connection& connection)
{
    form.connection = &connection;
    form.computerName = QStringLiteral("ws-01");
    form.SessionUser = {QStringLiteral("001"), QStringLiteral("system"), QString::fromUtf8("系统管理员"), true};
}

// The context with another operator signed in: key, code and name (UTF-8) of his JBUser row.
inline forms::FormContext AsOperator(forms::FormContext form, const char* no, const char* code, const char* name, bool isAdmin)
{
    form.SessionUser = {QString::fromLatin1(no), QString::fromLatin1(code), QString::fromUtf8(name), isAdmin};
    return form;
}

} // namespace lumora::test
