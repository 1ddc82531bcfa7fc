/*
 * Turns the rights rows stored for an operator and a module into one verdict a window can apply,
 * and appends lines to the operation log. ReadFormRights first settles the cases that need no
 * rows, then folds the rows into an open flag and a list of action names. Those names come only
 * from RightBearingActions, the list TfrmRoot::CheckFormRights walks when it enables the actions.
 */
#include "framework/forms/FormRights.h"

#include "framework/dbhelpers/DbHelpers.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "platform/db/Connection.h"

namespace lumora::forms {

QStringList RightBearingActions()
{
    return {QStringLiteral("bAdd"),  QStringLiteral("bEdit"),  QStringLiteral("bDeleteOrder"), QStringLiteral("bPrint"),
            QStringLiteral("bExcel"), QStringLiteral("bCheck"), QStringLiteral("bRed"),         QStringLiteral("bUnCheck")};
}

bool IsShellWindow(const QString& moduleNo)
{
    static const QStringList names = {QStringLiteral("frmCreateAccount"), QStringLiteral("frmSplash"),
                                      QStringLiteral("frmUseAccount"), QStringLiteral("frmMain"), QStringLiteral("frmGuidForm")};
    return names.contains(moduleNo);
}

bool SkipsRightsCheck(const QString& moduleNo)
{
    return IsShellWindow(moduleNo) || moduleNo == QLatin1String("frmOpertorLogin");
}

FormRightsResult ReadFormRights(db::Connection& connection, const QString& moduleNo, const FormOperator& user)
{
    FormRightsResult result;
    if (SkipsRightsCheck(moduleNo) || !user.loggedIn())
        return result;
    result.moduleName = GetModuleName(connection, moduleNo);
    if (user.isSystemAdmin || result.moduleName.isEmpty()) {
        result.kind = FormRightsResult::Kind::All;
        return result;
    }
    // The condition on b.ModuleNo drops rows whose module is not found. A right type missing from
    // XTSysRight still arrives, with SysFlag 0 and a null name, and matches no action.
    QSqlQuery rows = connection.exec(QStringLiteral("SELECT c.AsRightName, COALESCE(c.SysFlag,0) FROM XTOPRight a "
                                                    "LEFT JOIN XTModule b ON a.ModuleId=b.ModuleId "
                                                    "LEFT JOIN XTSysRight c ON a.RightTypeNo=c.RightTypeNo "
                                                    "WHERE a.UserNo=? AND b.ModuleNo=?"),
                                     {user.UserNo, moduleNo});
    bool open = false;
    QStringList granted;
    const QStringList actions = RightBearingActions();
    while (rows.next()) {
        // A row with SysFlag 1 opens the module and grants no action, whatever its name.
        if (rows.value(1).toInt() == 1) {
            open = true;
            continue;
        }
        QString name = rows.value(0).toString();
        if (name == QLatin1String("bDelete"))
            name = QStringLiteral("bDeleteOrder");
        if (actions.contains(name) && !granted.contains(name))
            granted << name;
    }
    // Without the open right the action rights just read are dropped: rows for bAdd and bPrint
    // alone give NoOpen with an empty granted list.
    if (!open) {
        result.kind = FormRightsResult::Kind::NoOpen;
        return result;
    }
    result.kind = FormRightsResult::Kind::Granted;
    result.granted = granted;
    return result;
}

void WriteUserLog(db::Connection& connection, const QString& userNo, const QString& computer, const QString& text)
{
    try {
        // The time is an SQL expression of the dialect, so it is put into the statement text; the
        // other values are bound as parameters.
        connection.execute(QStringLiteral("INSERT INTO XTUserLog(UserNo,ActionDate,Computer,ActionContent) VALUES(?,%1,?,?)")
                               .arg(connection.dialect().nowExpression()),
                           {userNo, computer, text});
    } catch (const std::exception&) {
        ShowError(Translate(QString::fromUtf8("日志写入错误，连接服务器失败或日志已满")));
    }
}

} // namespace lumora::forms
