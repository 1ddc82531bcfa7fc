#pragma once

#include <QString>
#include <QStringList>

#include "framework/forms/FormContext.h"

namespace lumora::forms {

// The eight actions whose Tag holds a right, in the order the windows list them.
QStringList RightBearingActions();

// Windows the rights check and the operation log leave alone (start-up, login, main window).
bool IsShellWindow(const QString& moduleNo);
// Windows the rights check leaves alone besides them (the operator login).
bool SkipsRightsCheck(const QString& moduleNo);

struct FormRightsResult {
    enum class Kind {
        AsDesigned, // no check: shell windows and windows shown before the login
        All,        // administrator, or a window that is not a registered main module
        NoOpen,     // the operator may not open the module
        Granted     // the actions listed in `granted`
    };
    Kind kind = Kind::AsDesigned;
    QStringList granted; // names of right-bearing actions
    QString moduleName;  // XTModule.ModuleName of a registered main module
};

// The operator's rights on a module (the window's name) from XTOPRight. The open right is a right
// of XTSysRight with SysFlag 1; the action rights name their action in AsRightName ("bDelete" is
// the delete-document action); other rights change no action.
FormRightsResult ReadFormRights(db::Connection& connection, const QString& moduleNo, const FormOperator& user);

// One line of the operation log with the server's time. A failure shows the error box
// "日志写入错误，连接服务器失败或日志已满" and is not raised, so the action that wrote it goes on.
void WriteUserLog(db::Connection& connection, const QString& userNo, const QString& computer, const QString& text);

} // namespace lumora::forms
