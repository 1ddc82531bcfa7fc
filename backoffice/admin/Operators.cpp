/*
 * Stores, deletes and checks operators and their module rights, with bound SQL for the database
 * and local datasets for the two rights grids. The rights path runs in order: LoadModuleGroupTree
 * yields the group codes, P_IniModuleName and P_GroupRight fill the grids for one code,
 * MarkOperatorRights sets the marks of one module, ToggleRight and SetAllModules change them in
 * memory, and SaveOperatorRights writes them back. SelectStr and SelectFlag of a right row are one
 * state in two forms and must change together. Refusals of a save, a delete or a password change
 * come back as enum values.
 */
#include "backoffice/admin/Operators.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "framework/keys/Keys.h"
#include "framework/translation/Translate.h"
#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "platform/dataset/DataSet.h"

namespace lumora::admin {

namespace {

QString bracketed(const char* caption, const char* predicate)
{
    // Each piece is looked up by itself, so one predicate entry such as "不能为空" serves several
    // captions.
    return JoinPhrases({Translate("【"), Translate(caption), Translate("】"), Translate(predicate)});
}

// Another active administrator besides the given operator.
bool otherActiveAdministrator(db::Connection& connection, const QString& userNo)
{
    // The result is valid as soon as one row matches; the selected 1 has no meaning of its own. A
    // Null StopFlag counts as active. With administrators A and B both active, asking for A finds
    // B, while with B stopped nothing is found.
    return connection
        .scalar(QStringLiteral("SELECT 1 FROM JBUser WHERE SystemFlag=1 AND COALESCE(StopFlag,0)=0 AND UserNo<>?"), {userNo})
        .isValid();
}

bool isAdministratorRow(db::Connection& connection, const QString& userNo)
{
    return connection.scalar(QStringLiteral("SELECT 1 FROM JBUser WHERE UserNo=? AND SystemFlag=1"), {userNo}).isValid();
}

// Fills a local dataset of the given fields with the rows of a query, column by column by name.
void fillLocal(data::DataSet& target, const QList<data::FieldDef>& fields, QSqlQuery& query)
{
    // Reads the query from its current position to the end, so the caller must hand it over before
    // fetching a row. The cursor ends on the first row.
    target.openLocal(fields);
    data::ControlsDisabled quiet(target);
    while (query.next()) {
        target.append();
        for (const data::FieldDef& def : fields) {
            // A field that the query does not select gives -1 and stays unset in the new row. The
            // callers rely on this for SelectFlag and SelectStr, which exist only locally and get
            // their values in a second pass.
            const int column = query.record().indexOf(def.name);
            if (column >= 0)
                target.setValue(def.name, query.value(column));
        }
        target.post();
    }
    target.first();
}

} // namespace

// Saved means here only that the checks passed; nothing has been stored yet. Code and name are
// trimmed just for the test: a code of three spaces is refused, but " 12" passes and keeps its
// blank. An empty password with an empty confirmation passes too.
OperatorSave CheckOperatorInput(const OperatorRecord& record, const QString& confirmation)
{
    if (record.UserCode.trimmed().isEmpty())
        return OperatorSave::EmptyCode;
    if (record.UserName.trimmed().isEmpty())
        return OperatorSave::EmptyName;
    if (record.Password != confirmation)
        return OperatorSave::PasswordMismatch;
    if (PasswordHasOuterBlank(record.Password))
        return OperatorSave::PasswordOuterBlank;
    return OperatorSave::Saved;
}

// " abc" and a password made of blanks alone give true; "a b" and an empty password give false,
// since trimming leaves them unchanged.
bool PasswordHasOuterBlank(const QString& password)
{
    // The login trims as QString::trimmed does.
    return password != password.trimmed();
}

QString PasswordOuterBlankMessage()
{
    return Translate("密码的首尾不能有空格");
}

OperatorSave SaveOperator(db::Connection& connection, const TAccountOptions& options, OperatorRecord& record,
                          const QString& confirmation, bool editorIsAdministrator)
{
    // The input is checked before the transaction starts, so a typing error costs no database
    // work.
    const OperatorSave input = CheckOperatorInput(record, confirmation);
    if (input != OperatorSave::Saved)
        return input;
    try {
        db::Transaction tx(connection);
        // The empty key decides between insert and update. Drawing the new key and inserting the
        // row share one transaction, and SystemFlag is the literal 0, so no administrator can be
        // created on this path.
        if (record.UserNo.isEmpty()) {
            const QString key = NextTableSerial(connection, options, QStringLiteral("JBUser"), QStringLiteral("UserNo"), 6);
            if (key.isEmpty())
                return OperatorSave::Refused;
            connection.execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName, Password, StopFlag, SystemFlag) "
                                              "VALUES (?, ?, ?, ?, ?, 0)"),
                               {key, record.UserCode, record.UserName, record.Password, record.StopFlag ? 1 : 0});
            tx.commit();
            // Set only after the commit: when the insert fails the record still has no key, and
            // another attempt with it is again treated as a new operator.
            record.UserNo = key;
            return OperatorSave::Saved;
        }
        // The flag is read from the table inside the transaction instead of being taken from the
        // record, which has no such field.
        const bool administratorRow = isAdministratorRow(connection, record.UserNo);
        if (administratorRow && !editorIsAdministrator)
            return OperatorSave::AdministratorOnly;
        // Looked up only when an administrator is being stopped. With A as the one active
        // administrator, saving A with StopFlag set ends here, while renaming A goes through.
        if (record.StopFlag && administratorRow && !otherActiveAdministrator(connection, record.UserNo))
            return OperatorSave::LastAdministrator;
        // The row count must be exactly 1. If the operator was deleted while the dialog was open,
        // the update touches 0 rows and the save is refused instead of being reported as done.
        if (connection.execute(QStringLiteral("UPDATE JBUser SET UserCode=?, UserName=?, Password=?, StopFlag=? WHERE UserNo=?"),
                               {record.UserCode, record.UserName, record.Password, record.StopFlag ? 1 : 0, record.UserNo})
            != 1)
            return OperatorSave::Refused;
        tx.commit();
    } catch (const db::DbException&) {
        // The transaction object has already been destroyed without a commit when this handler
        // runs, so nothing of the attempt remains. The caller learns only the outcome, not the
        // database's own error text.
        return OperatorSave::Refused;
    }
    return OperatorSave::Saved;
}

QString OperatorSaveMessage(OperatorSave outcome)
{
    switch (outcome) {
    case OperatorSave::Saved:
        return {};
    case OperatorSave::EmptyCode:
        return bracketed("操作员编号", "不能为空");
    case OperatorSave::EmptyName:
        return bracketed("操作员名称", "不能为空");
    case OperatorSave::PasswordMismatch:
        return Translate("密码不一致");
    case OperatorSave::PasswordOuterBlank:
        return PasswordOuterBlankMessage();
    case OperatorSave::LastAdministrator:
        return Translate("不能停用最后一个系统管理员");
    case OperatorSave::AdministratorOnly:
        return Translate("对不起，只有系统管理才有该权限！");
    case OperatorSave::Refused:
        return Translate("保存失败，已存在相同编号");
    }
    // The switch has no default, so a compiler can warn when a new outcome lacks a message; this
    // line serves values outside the enum.
    return {};
}

OperatorDelete DeleteOperator(db::Connection& connection, const QString& userNo, const QString& loggedInUserNo)
{
    // This test comes before the comparison with the logged-in operator, so an administrator
    // trying to delete himself gets SystemDefault, not CurrentOperator.
    if (isAdministratorRow(connection, userNo))
        return OperatorDelete::SystemDefault;
    if (userNo == loggedInUserNo)
        return OperatorDelete::CurrentOperator;
    try {
        db::Transaction tx(connection);
        // The rights go first, so no right row is left pointing to a deleted operator. If the
        // second delete then fails or matches no row, the missing commit brings the rights back.
        connection.execute(QStringLiteral("DELETE FROM XTOPRight WHERE UserNo=?"), {userNo});
        // The administrator test is repeated inside the transaction: the row may have changed meanwhile.
        if (connection.execute(QStringLiteral("DELETE FROM JBUser WHERE UserNo=? AND COALESCE(SystemFlag,0)<>1"), {userNo}) != 1)
            return OperatorDelete::InUse;
        tx.commit();
    } catch (const db::DbException&) {
        return OperatorDelete::InUse;
    }
    return OperatorDelete::Deleted;
}

PasswordChange ChangePassword(db::Connection& connection, const QString& userCode, const QString& oldPassword,
                              const QString& newPassword, const QString& confirmation)
{
    // A stored Null password counts as empty, as at the login; an empty text is bound as text, not Null.
    const QString typedOld = oldPassword.isNull() ? QStringLiteral("") : oldPassword;
    // The old password is tested before the new one is looked at, so with several mistakes at once
    // WrongOldPassword is the answer. Name and password are matched in a single query, and an
    // unknown UserCode gives the same result.
    if (!connection
             .scalar(QStringLiteral("SELECT 1 FROM JBUser WHERE UserCode=? AND COALESCE(Password,'')=?"), {userCode, typedOld})
             .isValid())
        return PasswordChange::WrongOldPassword;
    if (newPassword != confirmation)
        return PasswordChange::ConfirmationMismatch;
    if (PasswordHasOuterBlank(newPassword))
        return PasswordChange::OuterBlank;
    // No exception is caught in this method: a database error here reaches the caller as an
    // exception and not as a PasswordChange value.
    connection.execute(QStringLiteral("UPDATE JBUser SET Password=? WHERE UserCode=?"), {newPassword, userCode});
    return PasswordChange::Changed;
}

QList<ModuleGroupNode> LoadModuleGroupTree(db::Connection& connection, int parentNo)
{
    QList<ModuleGroupNode> nodes;
    QSqlQuery rows = connection.exec(QStringLiteral("SELECT GroupNo, GropName, AutoCode FROM XTModuleGroup "
                                                    "WHERE COALESCE(VisableFlag,0)=0 AND ParentNo=? ORDER BY GroupNo"),
                                     {parentNo});
    // All groups of this level are read before the first recursive call, so no child query runs
    // while this one is still being fetched.
    while (rows.next()) {
        ModuleGroupNode node;
        node.GroupNo = rows.value(0).toInt();
        node.Soncaption = Translate(rows.value(1).toString());
        node.AutoValue = rows.value(2).toString();
        nodes << node;
    }
    for (ModuleGroupNode& node : nodes) {
        // A group naming itself as its parent would recurse for ever.
        if (node.GroupNo != parentNo)
            node.children = LoadModuleGroupTree(connection, node.GroupNo);
    }
    return nodes;
}

void P_IniModuleName(db::Connection& connection, const QString& groupAutoCode, data::DataSet& modules)
{
    // The code is escaped before the wildcard is added, so a "%" or "_" inside it matches only
    // itself. Code "0102" becomes "0102%", which finds modules under "0102" and "010203" but not
    // under "0103".
    QSqlQuery rows = connection.exec(QStringLiteral("SELECT ModuleId, ModuleNo, ModuleName FROM XTModule "
                                                    "WHERE AutoCode LIKE ? ESCAPE '\\' ORDER BY AutoCode, ModuleId"),
                                     {db::Dialect::escapeLike(groupAutoCode) + QLatin1Char('%')});
    fillLocal(modules,
              {{QStringLiteral("ModuleId"), data::FieldType::Integer},
               {QStringLiteral("ModuleNo"), data::FieldType::Text},
               {QStringLiteral("ModuleName"), data::FieldType::Text},
               {QStringLiteral("SelectFlag"), data::FieldType::Integer}},
              rows);
    data::ControlsDisabled quiet(modules);
    for (modules.first(); !modules.eof(); modules.next()) {
        modules.setValue(QStringLiteral("ModuleName"), Translate(modules.value(QStringLiteral("ModuleName")).toString()));
        modules.setValue(QStringLiteral("SelectFlag"), 0);
    }
    modules.checkBrowseMode();
    modules.first();
}

void P_GroupRight(db::Connection& connection, const QString& groupAutoCode, data::DataSet& rights)
{
    // Only the first four characters select the rights: "010203" and "010207" both load the list
    // of group "0102". A shorter code is used whole.
    QSqlQuery rows = connection.exec(
        QStringLiteral("SELECT g.GroupNo, s.RightTypeNo, s.RightTypeName, s.AsRightName, s.SysFlag "
                       "FROM XTGroupRight g JOIN XTModuleGroup m ON g.GroupNo=m.GroupNo "
                       "JOIN XTSysRight s ON g.RightTypeNo=s.RightTypeNo WHERE m.AutoCode=? ORDER BY s.RightTypeNo"),
        {groupAutoCode.left(4)});
    fillLocal(rights,
              {{QStringLiteral("GroupNo"), data::FieldType::Integer},
               {QStringLiteral("SelectStr"), data::FieldType::Text},
               {QStringLiteral("RightTypeNo"), data::FieldType::Text},
               {QStringLiteral("RightTypeName"), data::FieldType::Text},
               {QStringLiteral("AsRightName"), data::FieldType::Text},
               {QStringLiteral("SysFlag"), data::FieldType::Integer},
               {QStringLiteral("SelectFlag"), data::FieldType::Integer}},
              rows);
    data::ControlsDisabled quiet(rights);
    for (rights.first(); !rights.eof(); rights.next()) {
        rights.setValue(QStringLiteral("RightTypeName"), Translate(rights.value(QStringLiteral("RightTypeName")).toString()));
        // Each row starts unmarked in both forms; what an operator really holds is entered later
        // by MarkOperatorRights.
        rights.setValue(QStringLiteral("SelectStr"), QStringLiteral("N"));
        rights.setValue(QStringLiteral("SelectFlag"), 0);
    }
    rights.checkBrowseMode();
    rights.first();
}

namespace {

// Writes both forms of the mark to the current row. RightSelected reads SelectStr and the grid
// shows SelectFlag, so setting one alone would let the display and the saved rights drift apart.
void setSelectStr(data::DataSet& rights, bool on)
{
    rights.setValue(QStringLiteral("SelectStr"), on ? QStringLiteral("Y") : QStringLiteral("N"));
    // The grid's tick is SelectStr as a flag.
    rights.setValue(QStringLiteral("SelectFlag"), on ? 1 : 0);
}

} // namespace

void MarkOperatorRights(db::Connection& connection, const QString& userNo, bool administrator, const QVariant& moduleId,
                        data::DataSet& rights)
{
    QStringList held;
    // For an administrator the table is not read at all: the list stays empty and the flag alone
    // marks each row.
    if (!administrator) {
        QSqlQuery rows = connection.exec(QStringLiteral("SELECT RightTypeNo FROM XTOPRight WHERE UserNo=? AND ModuleId=?"),
                                         {userNo, moduleId});
        while (rows.next())
            held << rows.value(0).toString();
    }
    data::ControlsDisabled quiet(rights);
    const int keep = rights.recNo();
    // Rows not held are set to "N" as well, so marks left from the module shown before do not
    // carry over.
    for (rights.first(); !rights.eof(); rights.next())
        setSelectStr(rights, administrator || held.contains(rights.value(QStringLiteral("RightTypeNo")).toString()));
    rights.checkBrowseMode();
    rights.setRecNo(keep);
}

bool RightSelected(const data::DataSet& rights)
{
    return rights.value(QStringLiteral("SelectStr")).toString() == QLatin1String("Y");
}

void ToggleRight(data::DataSet& rights)
{
    if (rights.isEmpty())
        return;
    const bool on = !RightSelected(rights);
    // Taken before the cursor moves, as both this value and the row number belong to the clicked
    // row and the loops below walk away from it.
    const bool openRight = rights.value(QStringLiteral("SysFlag")).toInt() == 1;
    const int clicked = rights.recNo();
    data::ControlsDisabled quiet(rights);
    setSelectStr(rights, on);
    rights.checkBrowseMode();
    // With the open right and right A both off, clicking A marks A and then the first row with
    // SysFlag 1. Clicking A again clears A alone. Clicking the open right while it is on clears
    // the whole list; switching it on marks nothing else.
    if (on && !openRight) {
        for (rights.first(); !rights.eof(); rights.next()) {
            if (rights.value(QStringLiteral("SysFlag")).toInt() == 1) {
                setSelectStr(rights, true);
                break;
            }
        }
    } else if (!on && openRight) {
        for (rights.first(); !rights.eof(); rights.next())
            setSelectStr(rights, false);
    }
    rights.checkBrowseMode();
    rights.setRecNo(clicked);
}

void SetAllModules(data::DataSet& modules, bool selected)
{
    if (!modules.isActive())
        return;
    const int keep = modules.recNo();
    data::ControlsDisabled quiet(modules);
    for (modules.first(); !modules.eof(); modules.next())
        modules.setValue(QStringLiteral("SelectFlag"), selected ? 1 : 0);
    modules.checkBrowseMode();
    modules.setRecNo(keep);
}

void SaveOperatorRights(db::Connection& connection, const QString& userNo, data::DataSet& modules, data::DataSet& rights)
{
    if (!modules.isActive() || modules.isEmpty())
        return;
    modules.checkBrowseMode();
    rights.checkBrowseMode();
    // Collected once, since the same set of rights goes to each ticked module.
    QStringList granted;
    const int rightRow = rights.recNo();
    for (rights.first(); !rights.eof(); rights.next())
        if (RightSelected(rights))
            granted << rights.value(QStringLiteral("RightTypeNo")).toString();
    rights.setRecNo(rightRow);

    db::Transaction tx(connection);
    const int moduleRow = modules.recNo();
    for (modules.first(); !modules.eof(); modules.next()) {
        if (modules.value(QStringLiteral("SelectFlag")).toInt() == 0)
            continue;
        const QVariant moduleId = modules.value(QStringLiteral("ModuleId"));
        // Deleting first makes the save a replacement. With rights "01" and "03" marked and
        // modules 5 and 7 ticked, this runs two deletes and four inserts. With no right marked,
        // the ticked modules lose the rights they had.
        connection.execute(QStringLiteral("DELETE FROM XTOPRight WHERE UserNo=? AND ModuleId=?"), {userNo, moduleId});
        for (const QString& right : granted)
            connection.execute(QStringLiteral("INSERT INTO XTOPRight (UserNo, RightTypeNo, ModuleId) VALUES (?, ?, ?)"),
                               {userNo, right, moduleId});
    }
    modules.setRecNo(moduleRow);
    tx.commit();
}

} // namespace lumora::admin
