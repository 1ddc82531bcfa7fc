#pragma once

#include <QList>
#include <QString>

#include "framework/session/LoginContext.h"
#include "platform/db/Connection.h"

namespace lumora::data {
class DataSet;
}

// Operators (JBUser) and their granted rights (XTOPRight): the logic behind the operator list, its
// edit dialog, the rights editor and the password change. Every value is bound.
namespace lumora::admin {

// One operator as the edit dialog shows it. An empty UserNo is a new operator.
struct OperatorRecord {
    QString UserNo;
    QString UserCode;
    QString UserName;
    QString Password;
    bool StopFlag = false;
};

// Why an operator is not saved; Saved when it was.
enum class OperatorSave {
    Saved,
    EmptyCode,
    EmptyName,
    PasswordMismatch,
    // A blank at either end: the login trims what is typed, so such a password could never log in.
    PasswordOuterBlank,
    // The last active administrator cannot be stopped: nobody could administer the account set.
    LastAdministrator,
    // Only an administrator edits an administrator's row (its password is the key to every right).
    AdministratorOnly,
    // The database refused the row (as a rule a code that exists already).
    Refused,
};

// The dialog's checks in their order: code, name, password against its confirmation, blanks at
// the ends of the password.
OperatorSave CheckOperatorInput(const OperatorRecord& record, const QString& confirmation);
// Checks and stores the operator: a new one gets the next key of JBUser and stays an ordinary
// operator; an edited one keeps its key and administrator flag. On Saved, record.UserNo is set.
// `editorIsAdministrator` tells whether the logged-in operator doing the save is an administrator.
OperatorSave SaveOperator(db::Connection& connection, const TAccountOptions& options, OperatorRecord& record,
                          const QString& confirmation, bool editorIsAdministrator);
// The message of a refusal, translated.
QString OperatorSaveMessage(OperatorSave outcome);

// Why an operator is not deleted; Deleted when it was.
enum class OperatorDelete {
    Deleted,
    SystemDefault,   // an administrator row
    CurrentOperator, // the logged-in operator himself
    InUse,           // the database refused (rolled back)
};
// Deletes the operator and his rights in one transaction.
OperatorDelete DeleteOperator(db::Connection& connection, const QString& userNo, const QString& loggedInUserNo);

// Why a password is not changed; Changed when it was.
enum class PasswordChange { Changed, WrongOldPassword, ConfirmationMismatch, OuterBlank };
// True when a blank stands at either end of the password (the login would trim it away).
bool PasswordHasOuterBlank(const QString& password);
// The message of a password refused for its outer blanks, translated.
QString PasswordOuterBlankMessage();
// The logged-in operator's own password, stored exactly as typed (an empty one is allowed; one
// with a blank at either end is refused).
PasswordChange ChangePassword(db::Connection& connection, const QString& userCode, const QString& oldPassword,
                              const QString& newPassword, const QString& confirmation);

// A node of the module-group tree of the rights editor.
struct ModuleGroupNode {
    int GroupNo = 0;
    QString Soncaption; // the translated group name
    QString AutoValue;  // the group's AutoCode
    QList<ModuleGroupNode> children;
};
// The visible groups under a parent group (0: the top level), recursively, in the order read.
QList<ModuleGroupNode> LoadModuleGroupTree(db::Connection& connection, int parentNo = 0);

// The modules of a group and its descendants (AutoCode beginning with the group's code), for the
// module grid: ModuleId, ModuleNo, ModuleName (translated) and SelectFlag (0/1, cleared).
void P_IniModuleName(db::Connection& connection, const QString& groupAutoCode, data::DataSet& modules);
// The right types offered to the group whose code is the first four characters of groupAutoCode:
// GroupNo, SelectStr ("N"), RightTypeNo, RightTypeName (translated), AsRightName, SysFlag.
void P_GroupRight(db::Connection& connection, const QString& groupAutoCode, data::DataSet& rights);
// Marks in SelectStr ("Y"/"N") the rights the operator holds on the module; an administrator
// holds every right.
void MarkOperatorRights(db::Connection& connection, const QString& userNo, bool administrator, const QVariant& moduleId,
                        data::DataSet& rights);
// Toggles the current right row: switching a right on also switches on the open right (SysFlag 1),
// switching the open right off switches every right off. The current row is kept.
void ToggleRight(data::DataSet& rights);
// Ticks or clears every module row, keeping the current row.
void SetAllModules(data::DataSet& modules, bool selected);
// Whether SelectStr is "Y" in the current right row.
bool RightSelected(const data::DataSet& rights);
// Stores the selected rights for every ticked module (the rights of that operator on unticked
// modules stay), in one transaction. Nothing happens without module rows. Errors propagate after
// the rollback.
void SaveOperatorRights(db::Connection& connection, const QString& userNo, data::DataSet& modules, data::DataSet& rights);

} // namespace lumora::admin
