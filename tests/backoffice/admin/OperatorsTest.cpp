/*
 * Checks saving, deleting, password changes and the granting of rights for operators, on a
 * database that starts with two of them: the administrator 001 (system) and the ordinary operator
 * 002 (li). The result of a call is compared first and the stored rows after it, so a refusal has
 * to leave the tables as they were. For rights, P_IniModuleName and P_GroupRight fill two data
 * sets, ToggleRight and the module ticks change them in memory, and SaveOperatorRights writes them
 * to XTOPRight. Steps within a case build on each other, so their order matters.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "backoffice/admin/Operators.h"
#include "framework/rights/Rights.h"
#include "framework/translation/SessionLanguage.h"
#include "platform/dataset/DataSet.h"
#include "tests/backoffice/admin/AdminTestSupport.h"

using namespace lumora;
using namespace lumora::admin;

namespace {

class OperatorsTest : public test::AdminTest {};

TEST_P(OperatorsTest, SaveChecksInputStoresNewAndEditedOperatorsAndReportsDuplicates)
{
    // A record is written as key, code, name, password and stopped flag. An empty key stands for a
    // new operator; a filled one such as 002 edits that row.
    struct Case {
        const char* name;
        OperatorRecord record;
        QString confirmation;
        OperatorSave expected;
    };
    // Each record breaks one rule and keeps the others, so the expected result can only come from
    // that rule. A code of a single blank counts as empty.
    const Case cases[] = {
        {"empty code", {{}, QStringLiteral(" "), QStringLiteral("王"), {}, false}, {}, OperatorSave::EmptyCode},
        {"empty name", {{}, QStringLiteral("wang"), QString(), {}, false}, {}, OperatorSave::EmptyName},
        {"confirmation not retyped",
         {QStringLiteral("002"), QStringLiteral("li"), QStringLiteral("李明"), QStringLiteral("it's"), false},
         {},
         OperatorSave::PasswordMismatch},
        {"code of another operator", {{}, QStringLiteral("li"), QStringLiteral("王"), {}, false}, {}, OperatorSave::Refused},
        {"stopping the only administrator",
         {QStringLiteral("001"), QStringLiteral("system"), QStringLiteral("系统管理员"), {}, true},
         {},
         OperatorSave::LastAdministrator},
        // The login trims what is typed: such a password could never log in.
        {"password ending in a blank",
         {{}, QStringLiteral("zhao"), QStringLiteral("赵"), QStringLiteral("abc "), false},
         QStringLiteral("abc "),
         OperatorSave::PasswordOuterBlank},
        {"password beginning with a blank",
         {QStringLiteral("002"), QStringLiteral("li"), QStringLiteral("李明"), QStringLiteral(" abc"), false},
         QStringLiteral(" abc"),
         OperatorSave::PasswordOuterBlank},
        {"password ending in a full-width blank",
         {{}, QStringLiteral("zhao"), QStringLiteral("赵"), QStringLiteral("abc\u3000"), false},
         QStringLiteral("abc\u3000"),
         OperatorSave::PasswordOuterBlank},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SaveOperator writes the new key into the record it is given, so it gets a copy and the
        // constant table stays as it is.
        OperatorRecord record = c.record;
        EXPECT_EQ(SaveOperator(conn(), options, record, c.confirmation, true), c.expected);
    }
    // Four of the cases carry an empty key. Had one of them been stored, the count would be 3 or
    // more.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBUser")), 2) << "nothing stored by a refusal";
    // The attempt to stop 001 must not have reached the table: without an active administrator
    // nobody could manage the operators.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBUser WHERE COALESCE(StopFlag,0)=1")), 0);
    EXPECT_EQ(OperatorSaveMessage(OperatorSave::EmptyCode), QStringLiteral("【操作员编号】不能为空"));
    {
        // The message follows the session language at the time of the call. The inner block ends
        // the English session, so the expectations after it are Chinese again.
        ScopedSessionLanguage english(LanguageEnglish);
        EXPECT_EQ(OperatorSaveMessage(OperatorSave::EmptyCode), QStringLiteral("[Operator Code] cannot be empty"));
    }
    EXPECT_EQ(OperatorSaveMessage(OperatorSave::Refused), QStringLiteral("保存失败，已存在相同编号"));
    EXPECT_EQ(OperatorSaveMessage(OperatorSave::PasswordOuterBlank), QStringLiteral("密码的首尾不能有空格"));
    // Two refused cases edited li. Only the one with a leading blank carried a different password,
    // so that is the one this line would notice.
    EXPECT_TRUE(CheckUserPassword(conn(), QStringLiteral("li"), QStringLiteral("it's"))) << "the refused password was not stored";

    // A new operator: key from the organisation code, ordinary operator, password as typed.
    OperatorRecord wang{{}, QStringLiteral("wang"), QStringLiteral("王芳"), QStringLiteral("a'b"), false};
    // The quote in the password shows that it is stored and compared as typed, and does not end a
    // text within the SQL statement.
    ASSERT_EQ(SaveOperator(conn(), options, wang, QStringLiteral("a'b"), true), OperatorSave::Saved);
    EXPECT_TRUE(wang.UserNo.startsWith(QStringLiteral("1111")));
    // The key is filled in by the save: the four characters 1111 and six more. The later saves of
    // this record rely on it to edit the row instead of adding a second one.
    EXPECT_EQ(wang.UserNo.size(), 10);
    EXPECT_TRUE(CheckUserPassword(conn(), QStringLiteral("wang"), QStringLiteral("a'b")));
    EXPECT_FALSE(IsSystemAdmin(conn(), QStringLiteral("wang")));

    // Edited: same key; stopping an administrator is fine while another one stays active.
    wang.UserName = QStringLiteral("王芳芳");
    // An ordinary operator may be stopped at any time; the rule of the last administrator does not
    // concern this row.
    wang.StopFlag = true;
    ASSERT_EQ(SaveOperator(conn(), options, wang, QStringLiteral("a'b"), true), OperatorSave::Saved);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT UserName FROM JBUser WHERE UserNo=?"), {wang.UserNo}).toString(),
              QStringLiteral("王芳芳"));
    // With li as a second administrator, the record that the table above saw refused as
    // LastAdministrator can now be saved.
    conn().execute(QStringLiteral("UPDATE JBUser SET SystemFlag=1 WHERE UserCode='li'"));
    OperatorRecord system{QStringLiteral("001"), QStringLiteral("system"), QStringLiteral("系统管理员"), {}, true};
    EXPECT_EQ(SaveOperator(conn(), options, system, {}, true), OperatorSave::Saved);

    // An operator trusted with the operator list still cannot set an administrator's password.
    OperatorRecord takeover{QStringLiteral("001"), QStringLiteral("system"), QStringLiteral("系统管理员"), QStringLiteral("x"), false};
    // The last argument tells whether the caller is an administrator. Password and confirmation
    // agree here, so the refusal comes from the caller's missing rank and not from a mismatch.
    EXPECT_EQ(SaveOperator(conn(), options, takeover, QStringLiteral("x"), false), OperatorSave::AdministratorOnly);
    // A Null password is read as an empty text, so the check holds whichever of the two the row
    // contains.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COALESCE(Password,'') FROM JBUser WHERE UserNo='001'")).toString(), QString());
    wang.UserName = QStringLiteral("王芳");
    // The same caller may still save an ordinary operator, password included: the limit depends on
    // whose record it is.
    EXPECT_EQ(SaveOperator(conn(), options, wang, QStringLiteral("a'b"), false), OperatorSave::Saved);
}

TEST_P(OperatorsTest, DeleteRefusesAdministratorsAndOneselfAndTakesTheRightsAlong)
{
    conn().execute(QStringLiteral("INSERT INTO XTOPRight (UserNo, ModuleId, RightTypeNo) VALUES ('002', 1, '01'), ('002', 1, '02')"));
    // The second argument is the operator to delete, the third the one who is logged in. Here
    // another operator asks, so the refusal is due to 001 itself.
    EXPECT_EQ(DeleteOperator(conn(), QStringLiteral("001"), QStringLiteral("002")), OperatorDelete::SystemDefault);
    EXPECT_EQ(DeleteOperator(conn(), QStringLiteral("002"), QStringLiteral("002")), OperatorDelete::CurrentOperator);
    // Both rights of 002 survive its refused deletion; rights go only together with the operator.
    EXPECT_EQ(rights(QStringLiteral("002")).size(), 2);
    EXPECT_EQ(DeleteOperator(conn(), QStringLiteral("002"), QStringLiteral("001")), OperatorDelete::Deleted);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBUser WHERE UserNo='002'")), 0);
    EXPECT_TRUE(rights(QStringLiteral("002")).isEmpty());
    // The row is gone since the deletion above, and a deletion that finds no row is reported as
    // InUse.
    EXPECT_EQ(DeleteOperator(conn(), QStringLiteral("002"), QStringLiteral("001")), OperatorDelete::InUse) << "gone meanwhile";
}

TEST_P(OperatorsTest, PasswordChangeChecksTheOldOneAndStoresTheNewOneAsTyped)
{
    // The old password is checked without its quote: "its" is not "it's". The new password and its
    // confirmation agree, so nothing else can cause the refusal.
    EXPECT_EQ(ChangePassword(conn(), QStringLiteral("li"), QStringLiteral("its"), QStringLiteral("x"), QStringLiteral("x")),
              PasswordChange::WrongOldPassword);
    EXPECT_EQ(ChangePassword(conn(), QStringLiteral("li"), QStringLiteral("it's"), QStringLiteral("x"), QStringLiteral("y")),
              PasswordChange::ConfirmationMismatch);
    // Neither refusal may have changed the stored password. The change further down needs it as
    // the old one, too.
    EXPECT_TRUE(CheckUserPassword(conn(), QStringLiteral("li"), QStringLiteral("it's")));
    // A single quote, a double quote and the SQL comment mark would cut a statement short if the
    // password were pasted into its text.
    const QString quoted = QStringLiteral("o'k\" --");
    EXPECT_EQ(ChangePassword(conn(), QStringLiteral("li"), QStringLiteral("it's"), quoted, quoted), PasswordChange::Changed);
    EXPECT_TRUE(CheckUserPassword(conn(), QStringLiteral("li"), quoted));
    // The administrator's Null password counts as empty; an empty new one is accepted.
    EXPECT_EQ(ChangePassword(conn(), QStringLiteral("system"), {}, {}, {}), PasswordChange::Changed);
    // A blank at either end is refused (the login trims it away); one inside is a character like any other.
    for (const QString& blank : {QStringLiteral(" new"), QStringLiteral("new "), QStringLiteral("new\t")}) {
        SCOPED_TRACE(blank.toStdString());
        // The old password stays the quoted one through the whole loop, because each round is
        // refused. The tab in the third text counts as a blank as well.
        EXPECT_EQ(ChangePassword(conn(), QStringLiteral("li"), quoted, blank, blank), PasswordChange::OuterBlank);
        EXPECT_TRUE(CheckUserPassword(conn(), QStringLiteral("li"), quoted));
    }
    EXPECT_EQ(ChangePassword(conn(), QStringLiteral("li"), quoted, QStringLiteral("n e w"), QStringLiteral("n e w")),
              PasswordChange::Changed);
    EXPECT_TRUE(CheckUserPassword(conn(), QStringLiteral("li"), QStringLiteral("n e w")));
}

TEST_P(OperatorsTest, GroupTreeModulesAndRightTypes)
{
    // Counts the top groups before the two inserts, so the case does not depend on how many groups
    // the database is shipped with.
    const qsizetype shipped = LoadModuleGroupTree(conn()).size();
    // Group 90 hangs under group 1 and its code extends the parent's 0001 to 00010001. VisableFlag
    // 0 shows a group and 1 hides it, so 91 must not appear.
    conn().execute(QStringLiteral("INSERT INTO XTModuleGroup (GroupNo, GropName, ParentNo, AutoCode, VisableFlag) VALUES "
                                  "(90, '日志', 1, '00010001', 0), (91, '隐藏', 0, '0090', 1)"));
    const QList<ModuleGroupNode> tree = LoadModuleGroupTree(conn());
    ASSERT_EQ(tree.size(), shipped) << "the hidden group is left out, the sub-group goes under its parent";
    EXPECT_EQ(tree[0].Soncaption, QStringLiteral("系统管理"));
    // Exactly one child: the inserted sub-group. The check has to stop the case on failure, since
    // the next line reads that child.
    ASSERT_EQ(tree[0].children.size(), 1);
    EXPECT_EQ(tree[0].children[0].AutoValue, QStringLiteral("00010001"));

    data::DataSet modules;
    P_IniModuleName(conn(), QStringLiteral("0001"), modules);
    // Freshly loaded modules are not ticked; the caller ticks them before saving rights.
    EXPECT_EQ(modules.recordCount(), 7);
    EXPECT_EQ(modules.value(QStringLiteral("SelectFlag")).toInt(), 0);
    // A code holding LIKE's wild cards matches only itself.
    P_IniModuleName(conn(), QStringLiteral("00_"), modules);
    // As a LIKE pattern the underscore would stand for any character, so 00_ would also find codes
    // such as 0001.
    EXPECT_EQ(modules.recordCount(), 0);

    data::DataSet rightTypes;
    // The sub-group was added without right types of its own, so the six come from the group above
    // it. They start unselected, as N.
    P_GroupRight(conn(), QStringLiteral("00010001"), rightTypes);
    EXPECT_EQ(rightTypes.recordCount(), 6) << "the right types of the top group 0001";
    EXPECT_EQ(rightTypes.value(QStringLiteral("SelectStr")).toString(), QStringLiteral("N"));
}

// Every visible group offers its modules' right types, the open right first: without them an
// operator could never be granted a module of the group.
TEST_P(OperatorsTest, EveryGroupOffersTheRightTypesOfItsModules)
{
    struct Case {
        const char* group;
        QStringList rights;
    };
    // Lists are compared with their order, so the names stand in the order in which P_GroupRight
    // returns them. The first six, bOpen to bExcel, serve the groups without document rights.
    const QStringList documentRights = {QStringLiteral("bOpen"),   QStringLiteral("bAdd"),   QStringLiteral("bEdit"),
                                        QStringLiteral("bDelete"), QStringLiteral("bPrint"), QStringLiteral("bExcel"),
                                        QStringLiteral("bCheck"),  QStringLiteral("bRed"),   QStringLiteral("bUnCheck")};
    const QStringList settleRights = {QStringLiteral("bGoods"), QStringLiteral("bMoney"), QStringLiteral("bGoodsNMoney"),
                                      QStringLiteral("bCollate")};
    const Case cases[] = {
        {"0001", documentRights.mid(0, 6)},
        {"0002", {QStringLiteral("bOpen")}},
        {"0003", documentRights.mid(0, 6)},
        {"0004", documentRights + settleRights}, // purchasing: the orders' settle types
        {"0005", documentRights + settleRights}, // sales
        {"0006", documentRights},                // stock
        {"0007", documentRights},                // finance
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        data::DataSet rightTypes;
        P_GroupRight(conn(), QString::fromLatin1(c.group), rightTypes);
        QStringList names;
        for (rightTypes.first(); !rightTypes.eof(); rightTypes.next())
            names << rightTypes.value(QStringLiteral("AsRightName")).toString();
        // For 0004 that means thirteen names: the nine document rights and after them the four
        // settle rights.
        EXPECT_EQ(names, c.rights);
        data::DataSet modules;
        P_IniModuleName(conn(), QString::fromLatin1(c.group), modules);
        EXPECT_GT(modules.recordCount(), 0) << "the group holds modules to grant";
    }
}

TEST_P(OperatorsTest, TogglingRightsFollowsTheOpenRight)
{
    data::DataSet rights;
    P_GroupRight(conn(), QStringLiteral("0001"), rights);
    // Joins the marks of the rows into one text, such as YNYNNN. It reads by row number and leaves
    // the current row alone, so the check of recNo below sees only what ToggleRight did.
    const auto selected = [&rights] {
        QString marks;
        for (int row = 0; row < rights.recordCount(); ++row)
            marks += rights.valueAt(row, rights.fieldIndex(QStringLiteral("SelectStr"))).toString();
        return marks;
    };
    struct Step {
        int row;
        const char* after;
    };
    // Rows: 01 open (SysFlag 1), 02 add, 03 edit, 04 delete, 05 print, 06 export.
    const Step steps[] = {
        {2, "YNYNNN"}, // a right on: the open right too
        {4, "YNYNYN"},
        {2, "YNNNYN"}, // off again: only that one
        {0, "NNNNNN"}, // the open right off: everything off
        {0, "YNNNNN"},
    };
    // The steps run on one data set, so each text follows from the one before. After YNYNYN, row 2
    // goes off alone and gives YNNNYN; row 0 off then clears row 4 too. Switching row 0 on again
    // brings none of them back.
    for (const Step& step : steps) {
        rights.setRecNo(step.row);
        ToggleRight(rights);
        EXPECT_EQ(selected(), QString::fromLatin1(step.after)) << "after row " << step.row;
        EXPECT_EQ(rights.recNo(), step.row) << "the clicked row stays current";
    }
}

TEST_P(OperatorsTest, SaveAppliesTheSelectionToTickedModulesOnly)
{
    // Module 3 holds rights 01 and 05, module 1 holds 06. The first shows what an unticked module
    // keeps, the second what a ticked one loses.
    conn().execute(QStringLiteral("INSERT INTO XTOPRight (UserNo, ModuleId, RightTypeNo) VALUES ('002', 3, '01'), ('002', 3, '05'), "
                                  "('002', 1, '06')"));
    data::DataSet modules;
    data::DataSet rightTypes;
    P_IniModuleName(conn(), QStringLiteral("0001"), modules);
    P_GroupRight(conn(), QStringLiteral("0001"), rightTypes);

    // Marks what 002 holds for module 3: rows count from 0, so rights 01 and 05 are rows 0 and 4.
    MarkOperatorRights(conn(), QStringLiteral("002"), false, 3, rightTypes);
    EXPECT_EQ(rightTypes.valueAt(0, rightTypes.fieldIndex(QStringLiteral("SelectStr"))).toString(), QStringLiteral("Y"));
    EXPECT_EQ(rightTypes.valueAt(4, rightTypes.fieldIndex(QStringLiteral("SelectStr"))).toString(), QStringLiteral("Y"));
    EXPECT_EQ(rightTypes.valueAt(1, rightTypes.fieldIndex(QStringLiteral("SelectStr"))).toString(), QStringLiteral("N"));

    // Tick modules 1 and 2, select open + add.
    MarkOperatorRights(conn(), QStringLiteral("002"), false, 2, rightTypes);
    // Module 2 has no stored rights, so marking it just now reset the selection to N. Rows 0 and 1
    // are modules 1 and 2.
    for (int row : {0, 1}) {
        modules.setRecNo(row);
        modules.setValue(QStringLiteral("SelectFlag"), 1);
    }
    // Row 1 is the add right; switching it on brings the open right with it, so 01 and 02 are
    // selected.
    rightTypes.setRecNo(1);
    ToggleRight(rightTypes);
    SaveOperatorRights(conn(), QStringLiteral("002"), modules, rightTypes);
    EXPECT_EQ(rights(QStringLiteral("002")),
              (QStringList{QStringLiteral("1:01"), QStringLiteral("1:02"), QStringLiteral("2:01"), QStringLiteral("2:02"),
                           QStringLiteral("3:01"), QStringLiteral("3:05")}))
        << "module 1 lost its export right, module 3 (not ticked) kept its rights";
    // Asks the way a window does, by window and right name. Only modules 1 and 2 hold the add
    // right, so the answer comes from the rows just saved.
    EXPECT_TRUE(UserHasRight(conn(), TSessionUser{QStringLiteral("002"), QStringLiteral("li"), QStringLiteral("李明")},
                             QStringLiteral("002"), QStringLiteral("frmSystemLog"), QStringLiteral("bAdd")));

    // A ticked module with nothing selected loses every right.
    SetAllModules(modules, false);
    // The earlier ticks were cleared first; otherwise modules 1 and 2 would be emptied together
    // with module 3, which is row 2.
    modules.setRecNo(2);
    modules.setValue(QStringLiteral("SelectFlag"), 1);
    rightTypes.setRecNo(0);
    ToggleRight(rightTypes); // open right off: all off
    SaveOperatorRights(conn(), QStringLiteral("002"), modules, rightTypes);
    EXPECT_EQ(rights(QStringLiteral("002")), (QStringList{QStringLiteral("1:01"), QStringLiteral("1:02"), QStringLiteral("2:01"),
                                                          QStringLiteral("2:02")}));

    // An administrator shows every right.
    MarkOperatorRights(conn(), QStringLiteral("001"), true, 3, rightTypes);
    // The selection was all N after the last toggle and 001 has no rows in XTOPRight here, so the
    // marks come from the administrator flag.
    for (int row = 0; row < rightTypes.recordCount(); ++row)
        EXPECT_EQ(rightTypes.valueAt(row, rightTypes.fieldIndex(QStringLiteral("SelectStr"))).toString(), QStringLiteral("Y"));
}

// TEST_P only describes the cases; this line makes them run, once for each database backend it
// names.
LUMORA_INSTANTIATE_BACKENDS(OperatorsTest);

} // namespace
