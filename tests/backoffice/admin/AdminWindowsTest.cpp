/*
 * Tests the administration windows by calling their click handlers and then comparing the last
 * message with the database rows, files and callbacks behind it. The fixture prepares one form
 * context, from which each operator's context is made, and one admin context whose callbacks only
 * record that they were called. Answers to questions and file dialogs are scripted, so a test
 * queues them before the click that asks. Within a test the steps build on each other: rows, files
 * and messages left by one step are part of what the next one checks.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

#include "backoffice/admin/AccountWindows.h"
#include "backoffice/admin/OperatorWindows.h"
#include "backoffice/admin/SelectUser.h"
#include "framework/rights/Rights.h"
#include "framework/windows/RefreshHub.h"
#include "platform/db/DbAdmin.h"
#include "tests/backoffice/admin/AdminTestSupport.h"
#include "tests/framework/forms/FakeServices.h"
#include "tests/support/OperatorForms.h"
#include "tests/support/ScriptedDialogService.h"
#include "tests/support/VisibleTexts.h"

using namespace lumora;
using namespace lumora::admin;

namespace {

class AdminWindowsTest : public test::AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        form.connection = &conn();
        form.computerName = QStringLiteral("ws-01");
        form.services = &services;
        form.dialogs = &dialogs;
        form.pickers = &pickers;
        form.refresh = &refresh;
        form.AccountOptions = options;
        pickers.registerPicker(windows::PickerKind::Operator, [this](QWidget*, const QString& typed) {
            pickedWith << typed;
            return std::optional<windows::PickedValue>(
                windows::PickedValue{QStringLiteral("001"), QStringLiteral("系统管理员"), QStringLiteral("system")});
        });
        // PostgreSQL does not let a connection drop or rename the database it is connected to, so
        // the catalogue connection names a different one: postgres on that backend, standby
        // otherwise. It is only constructed here, not opened.
        standby = std::make_unique<db::Connection>(
            db::databaseParams(conn().params(), backend() == db::Backend::Postgres ? QStringLiteral("postgres") : QStringLiteral("standby")),
            QStringLiteral("standby-params"));
        admin.catalogue = standby.get();
        admin.defaultBackupFolder = QDir(scratch().folder()).filePath(QStringLiteral("Backup"));
        // The calls are kept in order, so one pause and resume reads as false, true.
        admin.setMessagePolling = [this](bool on) { polling << on; };
        // Counting instead of quitting lets the test go on and check how often the program would
        // have ended.
        admin.endProgram = [this] { ++programEnds; };
        admin.organCodeRenewed = [this](const QString& code) { renewedCodes << code; };
    }
    // The context is made from form as it stands at the time of the call. A test that changes
    // form, for instance its AccountOptions, has to do so before it asks for a context.
    forms::FormContext as(const char* no, const char* code, const char* name, bool isAdmin)
    {
        return test::AsOperator(form, no, code, name, isAdmin);
    }
    forms::FormContext administrator() { return as("001", "system", "系统管理员", true); }
    forms::FormContext clerk() { return as("002", "li", "李明", false); }

    test::FakeServices services;
    test::ScriptedDialogService dialogs;
    windows::PickerRegistry pickers;
    windows::RefreshHub refresh;
    QStringList pickedWith;
    forms::FormContext form;
    // Owns the connection that admin.catalogue points to. It is declared before admin and so
    // outlives it. Tests that need no catalogue set the pointer to null and leave this object
    // alone.
    std::unique_ptr<db::Connection> standby;
    AdminContext admin;
    QList<bool> polling;
    int programEnds = 0;
    QStringList renewedCodes;
};

// Follows the editor from refusal through ticking and saving to leaving a group with unsaved
// changes. The logged-in operator decides whether the window opens at all; the strOP fields decide
// whose rights it edits.
TEST_P(AdminWindowsTest, RightsEditorRefusesOperatorsAndGrantsForAdministrators)
{
    {
        TfrmUserRightEdit editor(clerk());
        editor.show();
        // Lets events posted during show() run, so that a close requested there has taken effect
        // before the visibility is read.
        QApplication::processEvents();
        EXPECT_EQ(messages.last().title, QStringLiteral("对不起，只有系统管理员有该权限！"));
        EXPECT_EQ(editor.suiTreeView->topLevelItemCount(), 0) << "no tree is built";
        EXPECT_FALSE(editor.isVisible());
    }
    TfrmUserRightEdit editor(administrator());
    // These fields are filled before show(), after which lblUser must carry the name given here
    // and not that of the logged-in administrator.
    editor.strOPN0 = QStringLiteral("002");
    editor.strOPCode = QStringLiteral("li");
    editor.strOPName = QStringLiteral("李明");
    editor.show();
    ASSERT_EQ(editor.suiTreeView->topLevelItemCount(), 1);
    EXPECT_EQ(editor.suiTreeView->topLevelItem(0)->text(0), QStringLiteral("系统模块组"));
    // The shipped groups in their order; later subsystems add theirs after them.
    QStringList groups;
    for (int i = 0; i < editor.suiTreeView->topLevelItem(0)->childCount(); ++i)
        groups << editor.suiTreeView->topLevelItem(0)->child(i)->text(0);
    EXPECT_EQ(groups.mid(0, 8), QString::fromUtf8("系统管理|特殊权限|基本资料|采购管理|销售管理|库存管理|财务管理|生产管理").split(QLatin1Char('|')));
    EXPECT_EQ(editor.lblUser->text(), QStringLiteral("李明"));
    ASSERT_TRUE(editor.selectGroup(QStringLiteral("0001")));
    EXPECT_EQ(editor.dtsModule.recordCount(), 7);
    EXPECT_EQ(editor.dtsRight.recordCount(), 6);
    // In the value checked here, 1 means the rights are only displayed. spbtViewClick switches it
    // to 2, where ticks take effect and the save button appears.
    EXPECT_EQ(editor.viewFlag(), 1);
    EXPECT_FALSE(editor.spbtSave->isVisible());

    editor.rightTickClick(1);
    EXPECT_FALSE(editor.changed()) << "no toggling in view mode";
    editor.spbtViewClick();
    EXPECT_EQ(editor.viewFlag(), 2);
    EXPECT_TRUE(editor.spbtSave->isVisible());
    // The same right is clicked three times with different outcomes: ignored in view mode, refused
    // while its module is unticked, and accepted once module row 0 is ticked.
    editor.rightTickClick(1);
    EXPECT_EQ(messages.last().title, QStringLiteral("请选择授权模块名")) << "the module is not ticked";
    editor.moduleTickClick(0);
    editor.rightTickClick(1);
    EXPECT_TRUE(editor.changed());
    editor.spbtSaveClick();
    EXPECT_FALSE(editor.changed());
    // One module tick and one right tick end up as two stored rows, 1:01 and 1:02, so a save
    // writes more than the single right that was clicked.
    EXPECT_EQ(rights(QStringLiteral("002")), (QStringList{QStringLiteral("1:01"), QStringLiteral("1:02")}));

    // Pending changes and a move to another group: the question, No keeps the stored rights.
    editor.rightTickClick(2);
    // Queued before selectGroup because the question is asked inside that call. The move to group
    // 0002 still succeeds after No; only the third right is dropped, which is why two rows remain.
    messages.answerNo();
    ASSERT_TRUE(editor.selectGroup(QStringLiteral("0002")));
    EXPECT_EQ(messages.last().title, QStringLiteral("权限设置已改变！要保存设置吗？"));
    EXPECT_EQ(rights(QStringLiteral("002")).size(), 2);

    // The administrator holds every right and is not granted any.
    TfrmUserRightEdit forAdmin(administrator());
    forAdmin.strOPN0 = QStringLiteral("001");
    forAdmin.strOPCode = QStringLiteral("system");
    forAdmin.show();
    forAdmin.selectGroup(QStringLiteral("0001"));
    for (int row = 0; row < forAdmin.dtsRight.recordCount(); ++row)
        EXPECT_EQ(forAdmin.dtsRight.valueAt(row, forAdmin.dtsRight.fieldIndex(QStringLiteral("SelectStr"))).toString(), QStringLiteral("Y"));
    forAdmin.spbtViewClick();
    EXPECT_EQ(messages.last().title, QStringLiteral("系统管理员拥有全部权限，不需要授权"));
    EXPECT_EQ(forAdmin.viewFlag(), 1);
    // Nothing left in the queue shows that the No was really used up by the question about pending
    // changes.
    EXPECT_EQ(messages.pendingAnswers(), 0);
}

// Two list windows stay open side by side, so every save and delete in the first can also be
// checked in the second, which is never told about them by the test.
TEST_P(AdminWindowsTest, OperatorListEditAndDelete)
{
    // Gives li a right, so that the delete further down can be shown to remove the rights along
    // with the operator.
    conn().execute(QStringLiteral("INSERT INTO XTOPRight (UserNo, ModuleId, RightTypeNo) VALUES ('002', 1, '01')"));
    TfrmUserInfo list(administrator());
    list.show();
    ASSERT_EQ(list.dtsBaseData.recordCount(), 2);
    // A second list of the session follows the saves and deletes of the first.
    TfrmUserInfo other(administrator());
    other.show();
    EXPECT_TRUE(list.bDeleteOrder->isEnabled());

    // The delete works on the current row of the list, so each delete in this test is preceded by
    // placing the cursor on the intended operator.
    ASSERT_TRUE(list.dtsBaseData.locate(QStringLiteral("UserNo"), QStringLiteral("001")));
    list.bDeleteOrderExecute();
    EXPECT_EQ(messages.last().title, QStringLiteral("系统默认，不能删除"));

    // Editing without retyping the confirmation.
    ASSERT_TRUE(list.dtsBaseData.locate(QStringLiteral("UserNo"), QStringLiteral("002")));
    list.frmEdit->EditData({QStringLiteral("002"), QStringLiteral("li"), QStringLiteral("李明"), QStringLiteral("it's"), false});
    list.frmEdit->suibtSaveClick();
    EXPECT_EQ(messages.last().title, QStringLiteral("密码不一致"));
    list.frmEdit->suidbName->setText(QStringLiteral("李明明"));
    list.frmEdit->suidbPswConfir->setText(QStringLiteral("it's"));
    list.frmEdit->suibtSaveClick();
    EXPECT_EQ(messages.last().title, QStringLiteral("保存成功"));
    EXPECT_EQ(list.dtsBaseData.value(QStringLiteral("UserName")).toString(), QStringLiteral("李明明")) << "the list follows";
    // Each list keeps its own cursor, so the second one has to be moved to 002 before its name can
    // be read.
    ASSERT_TRUE(other.dtsBaseData.locate(QStringLiteral("UserNo"), QStringLiteral("002")));
    EXPECT_EQ(other.dtsBaseData.value(QStringLiteral("UserName")).toString(), QStringLiteral("李明明")) << "so does the other";

    messages.answerYes();
    list.bDeleteOrderExecute();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBUser WHERE UserNo='002'")), 0);
    EXPECT_TRUE(rights(QStringLiteral("002")).isEmpty());
    EXPECT_EQ(list.dtsBaseData.recordCount(), 1);
    EXPECT_EQ(other.dtsBaseData.recordCount(), 1);
    // The pattern asks for a text that starts with the delete word and ends in 002, with anything
    // between. The refused delete of 001 cannot match it, so the count of 1 belongs to the delete
    // that went through.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XTUserLog WHERE ActionContent LIKE ?"), {QStringLiteral("删除 %002")}), 1);

    // A clerk may not delete himself, whatever his rights.
    conn().execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName) VALUES ('003', 'zhao', '赵')"));
    // With these two rights the delete button is enabled and the add button is not. The refusal
    // below therefore comes from the rule about one's own account and not from a missing right.
    for (const char* right : {"01", "04"})
        conn().execute(QStringLiteral("INSERT INTO XTOPRight (UserNo, ModuleId, RightTypeNo) VALUES ('003', 1, ?)"), {QString::fromLatin1(right)});
    TfrmUserInfo own(as("003", "zhao", "赵", false));
    own.show();
    EXPECT_TRUE(own.bDeleteOrder->isEnabled());
    EXPECT_FALSE(own.bAdd->isEnabled());
    ASSERT_TRUE(own.dtsBaseData.locate(QStringLiteral("UserNo"), QStringLiteral("003")));
    own.bDeleteOrderExecute();
    EXPECT_EQ(messages.last().title, QStringLiteral("不能删除当前登录的操作员"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBUser WHERE UserNo='003'")), 1);
}

// The old password is checked before the new one: at the first click both new fields are still
// empty, and the message is about the old password. Each error leaves the window open with its
// fields, so the test corrects one field at a time.
TEST_P(AdminWindowsTest, PasswordChangeWindow)
{
    TfrmChangePasswoed dialog(clerk());
    dialog.show();
    EXPECT_EQ(dialog.lblUser->text(), QStringLiteral("当前用户 : 李明"));
    dialog.edtOldPassword->setText(QStringLiteral("wrong"));
    dialog.btnOkClick();
    EXPECT_EQ(messages.last().title, QStringLiteral("您输入的旧密码不正确"));
    // Both the old and the new password contain a quote, which would end an SQL string literal
    // early if it were pasted into a statement. The last check of the test shows that the new one
    // was stored and compared whole.
    dialog.edtOldPassword->setText(QStringLiteral("it's"));
    dialog.edtNewPassword->setText(QStringLiteral("n'ew"));
    dialog.edtConfirm->setText(QStringLiteral("new"));
    dialog.btnOkClick();
    EXPECT_EQ(messages.last().title, QStringLiteral("您输入新密码与新密码确认不一致"));
    EXPECT_TRUE(dialog.isVisible());
    dialog.edtConfirm->setText(QStringLiteral("n'ew"));
    dialog.btnOkClick();
    EXPECT_EQ(messages.last().title, QStringLiteral("修改成功！"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(CheckUserPassword(conn(), QStringLiteral("li"), QStringLiteral("n'ew")));
}

// One backup file carries the whole test: it is written through the backup window, a row is
// deleted from the live set, and the restore has to bring that row back. Declined and refused
// restores come first, so that their lack of effect shows.
TEST_P(AdminWindowsTest, BackupThenRestoreThroughTheWindows)
{
    TfrmBackUp backup(administrator(), admin);
    backup.show();
    EXPECT_EQ(backup.lblAccount->text(), QStringLiteral("测试帐套"));
    backup.btnStartClick();
    EXPECT_EQ(messages.last().title, QStringLiteral("【备份路径】不能为空"));

    // A bare name goes to the default folder, only after Yes.
    backup.dbeBackUpDir->setText(QStringLiteral("plain"));
    // No is tried before Yes, because a file left by an accepted backup would make the check for
    // its absence impossible.
    messages.answerNo();
    backup.btnStartClick();
    EXPECT_FALSE(QFile::exists(QDir(admin.defaultBackupFolder).filePath(QStringLiteral("plain"))));
    messages.answerYes();
    backup.btnStartClick();
    EXPECT_TRUE(QFile::exists(QDir(admin.defaultBackupFolder).filePath(QStringLiteral("plain"))));

    const QString saveName = QDir(scratch().folder()).filePath(QStringLiteral("set.dat"));
    dialogs.answerFile(saveName);
    backup.btnBrowseClick();
    EXPECT_EQ(dialogs.asked.last(), QStringLiteral("save:保存文件"));
    // The browse button adds .dat to the name the dialog returned, even if it has one: set.dat
    // becomes set.dat.dat. A name typed into the box, such as plain above, gets no suffix.
    const QString file = saveName + QStringLiteral(".dat");
    EXPECT_EQ(backup.dbeBackUpDir->text(), file);
    backup.btnStartClick();
    EXPECT_EQ(messages.last().title, QStringLiteral("备份数据成功！"));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(backup.isVisible()) << "the dialog stays for another backup";

    // Operator 002 is in the backup but no longer in the set. The count stays 0 while nothing is
    // restored and turns to 1 once the file has replaced the data.
    conn().execute(QStringLiteral("DELETE FROM JBUser WHERE UserNo='002'"));
    TfrmDataBaseRestore restore(administrator(), admin);
    restore.show();
    dialogs.answerFile(file);
    restore.btnBrowseClick();
    EXPECT_EQ(dialogs.asked.last(), QStringLiteral("open:打开文件"));
    EXPECT_EQ(restore.dbeRestoreDir->text(), file);
    messages.answerNo();
    restore.btnStartClick();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBUser WHERE UserNo='002'")), 0) << "declined warning";
    // Polling is paused only after the warning has been accepted, so a declined restore leaves no
    // trace in the list.
    EXPECT_TRUE(polling.isEmpty());
    // A file that is no backup: one message, in the system's words, and the dialog stays.
    const QString notABackup = QDir(scratch().folder()).filePath(QStringLiteral("notes.dat"));
    {
        // The block closes the file, which writes its buffered text to disk before the restore
        // window reads it.
        QFile notes(notABackup);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("meeting at nine");
    }
    restore.dbeRestoreDir->setText(notABackup);
    // Starts the message count afresh, so that the 2 expected below are the warning question and
    // the failure message and nothing else.
    messages.clear();
    messages.answerYes();
    restore.btnStartClick();
    ASSERT_EQ(messages.count(), 2) << messages.titles().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages.last().title, QStringLiteral("恢复数据失败！出错原因：该文件不是备份文件。"));
    EXPECT_EQ(programEnds, 0);
    EXPECT_TRUE(restore.isVisible());

    restore.dbeRestoreDir->setText(file);
    messages.answerYes();
    restore.btnStartClick();
    // The closing message names the replaced data's dated backup.
    const QStringList kept = QDir(admin.defaultBackupFolder).entryList({options.DBName + QStringLiteral("_*.dat")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(messages.last().title,
              QStringLiteral("恢复数据已完成.原帐套数据已保存为：%1.系统将退出.请重新登陆！")
                  .arg(QDir::toNativeSeparators(QDir(admin.defaultBackupFolder).filePath(kept.first()))));
    // The first pair belongs to the refused notes file and the second to the successful restore.
    // Polling is thus switched on again after a failure too.
    EXPECT_EQ(polling, (QList<bool>{false, true, false, true})) << "polling paused during each restore";
    // The refused file left this at 0, so only a completed restore ends the program.
    EXPECT_EQ(programEnds, 1);
    // Asked through the fixture's own connection, which must therefore be usable again once the
    // data has been replaced.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBUser WHERE UserNo='002'")), 1);
    EXPECT_EQ(messages.pendingAnswers(), 0);
}

// Covers the option boxes, the refusal of a clerk and a reset that keeps the operators, in that
// order. The first window stays open during the refusal and is then used for the real reset.
TEST_P(AdminWindowsTest, ResetWindowOptionsAndRights)
{
    admin.catalogue = nullptr; // the catalogue's own change is covered with the reset itself
    TfrmSysTemReset reset(administrator(), admin);
    reset.show();
    EXPECT_FALSE(reset.chkKeepFirst->isEnabled());
    const struct {
        QCheckBox* box;
        bool firstEnabled;
    } clicks[] = {{reset.chkKeepBase, true}, {reset.chkKeepUser, true}, {reset.chkKeepBase, false}, {reset.chkKeepUser, false}};
    for (const auto& c : clicks) {
        c.box->click();
        EXPECT_EQ(reset.chkKeepFirst->isEnabled(), c.firstEnabled);
        EXPECT_EQ(reset.chkKeepFirst->isChecked(), c.firstEnabled);
    }

    TfrmSysTemReset refused(clerk(), admin);
    refused.show();
    // Unlike the rights editor, which already turns a clerk away when shown, the refusal here is
    // checked on the start button.
    refused.btnStartClick();
    EXPECT_EQ(messages.last().title, QStringLiteral("对不起，只有系统管理员有该权限！"));

    // The table above ended with all options off, so this click leaves the operators, and whatever
    // keep first covers, as the choice for the reset.
    reset.chkKeepUser->click();
    messages.answerYes();
    reset.btnStartClick();
    // The closing message names the dated copy of the set as it was.
    const QStringList kept = QDir(admin.defaultBackupFolder).entryList({options.DBName + QStringLiteral("_*.dat")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(messages.last().title, QStringLiteral("系统重建完毕!重建前的帐套数据已保存为：%1")
                                         .arg(QDir::toNativeSeparators(QDir(admin.defaultBackupFolder).filePath(kept.first()))));
    EXPECT_FALSE(reset.isVisible());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBUser")), 2) << "operators kept";
    // The fixture's account options carry 1111 as OrgDptNo. A list with exactly this one entry
    // also shows that the callback ran once, and not for the clerk's refused attempt.
    EXPECT_EQ(renewedCodes, QStringList{QStringLiteral("1111")}) << "the session takes the new organisation code";
}

// A reset that fails says why in the screen's language, the engine's own text apart as the box's
// detail; the dialog stays open and the account set as it was.
TEST_P(AdminWindowsTest, AFailedResetSaysWhyInTheScreensLanguage)
{
    admin.catalogue = nullptr;
    // The backup folder's name is taken by a file: the copy of the set cannot be made.
    {
        QFile taken(admin.defaultBackupFolder);
        // Opening for writing creates the file. A directory of the same name can then no longer be
        // made, so the failure comes before the reset deletes anything.
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    }
    const struct {
        int language;
        const char* title;
    } cases[] = {
        {LanguageChinese, "系统重建失败！出错原因：不能保存重建前的帐套数据。"},
        {LanguageEnglish, "System Reset Failed! Cause of Error: The account set could not be kept before the reset."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The scope is opened before the window is built and ends with the pass, so the window's
        // construction, its messages and its destruction all happen in one language.
        ScopedSessionLanguage language(c.language);
        TfrmSysTemReset reset(administrator(), admin);
        reset.show();
        messages.answerYes();
        reset.btnStartClick();
        EXPECT_EQ(messages.last().title, QString::fromUtf8(c.title));
        // The detail is the bare path in both languages, which keeps untranslated text out of the
        // title.
        EXPECT_EQ(messages.last().detail, admin.defaultBackupFolder);
        EXPECT_TRUE(reset.isVisible());
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBUser")), 2) << "nothing deleted";
    }
}

TEST_P(AdminWindowsTest, LogWindowFiltersAndClears)
{
    // The two rows differ in operator, day and computer, so the query below can keep one of them
    // and the computer name tells which.
    conn().execute(QStringLiteral("INSERT INTO XTUserLog (UserNo, ActionDate, Computer, ActionContent) VALUES "
                                  "('001', '2024-03-01 08:00:00', 'WS-A', 'a'), ('002', '2024-03-02 08:00:00', 'WS-B', 'b')"));
    TfrmSystemLog log(administrator());
    log.show();
    EXPECT_EQ(log.dtsLog.recordCount(), 2);
    log.edtUserCode->setText(QStringLiteral("sys"));
    log.btnPickUserClick();
    EXPECT_EQ(pickedWith, QStringList{QStringLiteral("sys")}) << "the picker starts from the typed code";
    EXPECT_EQ(log.edtUserCode->text(), QStringLiteral("system"));
    EXPECT_EQ(log.edtUserName->text(), QStringLiteral("系统管理员"));
    // The end date takes in the whole day: the row of 08:00 on 2024-03-01 stays although it is
    // later than midnight. The other row fails both this limit and the operator picked above.
    log.edtEndDate->setText(QStringLiteral("2024-03-01"));
    log.btnQueryClick();
    ASSERT_EQ(log.dtsLog.recordCount(), 1);
    EXPECT_EQ(log.dtsLog.value(QStringLiteral("Computer")).toString(), QStringLiteral("WS-A"));
    log.btnClearClick();
    EXPECT_EQ(log.dtsLog.recordCount(), 0);
    // Counting only these two computers keeps other log rows, such as one written for the clearing
    // itself, out of the result.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XTUserLog WHERE Computer IN ('WS-A', 'WS-B')")), 1) << "only the listed row went";
}

// The operator picker lists the active operators whose code holds the typed text and hands back
// the chosen one's key, code and name.
TEST_P(AdminWindowsTest, OperatorPickerFindsByCodeAndHandsBackTheRow)
{
    test::OperatorBuilder(conn()).insert({{QStringLiteral("UserNo"), QStringLiteral("003")}, {QStringLiteral("UserCode"), QStringLiteral("lin")},
                                    {QStringLiteral("UserName"), QStringLiteral("林")}});
    // Its code matches the search text just as li and lin do, so only the stop flag can keep this
    // operator out of the list.
    test::OperatorBuilder(conn()).insert({{QStringLiteral("UserNo"), QStringLiteral("004")}, {QStringLiteral("UserCode"), QStringLiteral("lix")},
                                    {QStringLiteral("StopFlag"), 1}});
    // The search ignores case: LI finds the stored li and lin. The code system does not contain
    // the text, and so two of the four operators remain.
    TfrmSelectUser picker(administrator(), QStringLiteral("LI"));
    picker.show();
    EXPECT_EQ(picker.dtsSelect.recordCount(), 2) << "li and lin; the stopped lix is left out";
    EXPECT_TRUE(picker.suibtAdd->isEnabled()) << "operators are added and edited from the picker";
    EXPECT_TRUE(picker.suibtEdit->isEnabled());
    picker.edtFind->setText(QStringLiteral("zz"));
    // The test runs the search itself after each change of the text. A double click then takes the
    // current row, which after the second search is li, ahead of lin.
    picker.OpenData();
    picker.dbgSelectDblClick();
    EXPECT_FALSE(picker.picked().has_value()) << "an empty list chooses nothing";
    picker.edtFind->setText(QStringLiteral("LI"));
    picker.OpenData();
    picker.dbgSelectDblClick();
    const std::optional<windows::PickedValue> picked = picker.picked();
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->key, QStringLiteral("002"));
    EXPECT_EQ(picked->code, QStringLiteral("li"));
    EXPECT_EQ(picked->text, QStringLiteral("李明"));

    // A condition of the caller narrows the operators offered.
    TfrmSelectUser narrowed(administrator(), QString());
    // The condition is an SQL fragment on the list's columns and is set before show(), which fills
    // the list. It comes on top of the built-in filter: with an empty search text, 002 is removed
    // by this condition and lix by its stop flag.
    narrowed.strWhereSelect = QStringLiteral("UserNo <> '002'");
    narrowed.show();
    QStringList codes;
    for (int row = 0; row < narrowed.dtsSelect.recordCount(); ++row)
        codes << narrowed.dtsSelect.valueAt(row, narrowed.dtsSelect.fieldIndex(QStringLiteral("UserCode"))).toString();
    EXPECT_EQ(codes, (QStringList{"lin", "system"}));
}

// In English every caption of the administration windows reads English: the texts the windows
// build themselves as well as those they are made with.
TEST_P(AdminWindowsTest, WindowsSpeakEnglish)
{
    ScopedSessionLanguage english(LanguageEnglish);
    options.AccountName = QStringLiteral("Shop");
    // SetUp put the earlier options into form, so the changed account name has to be assigned
    // again before any context is made from it.
    form.AccountOptions = options;
    // Names people gave are shown as stored; the administrator's built-in name is translated.
    conn().execute(QStringLiteral("UPDATE JBUser SET UserName='Li Ming' WHERE UserNo='002'"));
    // The name is changed both in the table and in the context, since lists read the stored one
    // while a window may show the logged-in operator's. A Chinese name left in either would be
    // reported as an untranslated text.
    const forms::FormContext clerkInLatin = as("002", "li", "Li Ming", false);
    // Offending texts are gathered with the name of their window and judged once at the end, so a
    // single run lists all that were found and does not stop at the first.
    QStringList chinese;
    // Chinese words, or the full-width signs of Chinese text ("：", "！", "【】").
    const auto collect = [&chinese](const QString& where, const QString& text) {
        const bool fullWidthSign = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
            // The first range holds CJK punctuation, such as 【 at U+3010, and the second the
            // full-width forms, such as ： at U+FF1A. A text made of English words with one such
            // sign is caught here even if it has no Chinese word.
            return (c.unicode() >= 0x3000 && c.unicode() <= 0x303F) || (c.unicode() >= 0xFF00 && c.unicode() <= 0xFFEF);
        });
        if (test::HasChineseWord(text) || fullWidthSign)
            chinese << where + QLatin1Char(':') + text;
    };
    const auto walk = [&collect](QWidget& window) {
        const QString name = window.objectName();
        collect(name, window.windowTitle());
        // findChildren searches the whole tree below the window, so labels inside panels and tabs
        // are included. The window's own title is not a child and is collected separately.
        for (const QLabel* label : window.findChildren<QLabel*>())
            collect(name, label->text());
        for (const QAbstractButton* b : window.findChildren<QAbstractButton*>())
            collect(name, b->text());
        for (const QAction* action : window.findChildren<QAction*>())
            collect(name, action->text());
        for (const QTreeWidget* tree : window.findChildren<QTreeWidget*>())
            for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
                collect(name, (*it)->text(0));
        // Only the column headers are collected, because cells may hold data that people entered.
        // A view without a model has no headers and is passed over.
        for (const QAbstractItemView* grid : window.findChildren<QAbstractItemView*>())
            if (grid->model())
                for (int i = 0; i < grid->model()->columnCount(); ++i)
                    collect(name, grid->model()->headerData(i, Qt::Horizontal).toString());
    };

    TfrmUserInfo list(administrator());
    list.show();
    walk(list);
    // The edit form is put into its state for a new operator first, so that the texts it shows in
    // that state are the ones walked.
    list.frmEdit->AddData();
    list.frmEdit->show();
    walk(*list.frmEdit);
    TfrmUserRightEdit editor(administrator());
    editor.strOPN0 = QStringLiteral("002");
    editor.strOPCode = QStringLiteral("li");
    editor.strOPName = QStringLiteral("Li Ming");
    editor.show();
    ASSERT_TRUE(editor.selectGroup(QStringLiteral("0001")));
    // Switches to edit mode before the walk, so the captions shown while rights are being changed
    // are checked.
    editor.spbtViewClick();
    walk(editor);
    // walk() skips cells, but the names of modules and rights come from the program and not from
    // users, so they are collected by hand for the selected group.
    for (int row = 0; row < editor.dtsModule.recordCount(); ++row)
        collect(QStringLiteral("module"), editor.dtsModule.valueAt(row, editor.dtsModule.fieldIndex(QStringLiteral("ModuleName"))).toString());
    for (int row = 0; row < editor.dtsRight.recordCount(); ++row)
        collect(QStringLiteral("right"), editor.dtsRight.valueAt(row, editor.dtsRight.fieldIndex(QStringLiteral("RightTypeName"))).toString());
    TfrmSelectUser picker(administrator(), QString());
    picker.show();
    walk(picker);
    // Reads the text as the grid displays it and not the stored value, since a translation may be
    // applied only on display. The stored name of li was made Latin above.
    for (int row = 0; row < picker.dtsSelect.recordCount(); ++row)
        for (const char* field : {"UserName", "SysTemDeflault", "StoreopDeflault"})
            collect(QStringLiteral("picked"), picker.dtsSelect.displayTextAt(row, picker.dtsSelect.fieldIndex(QLatin1String(field))));
    // The window shows the current user's name, so it is walked once with a name given by people
    // and once with the administrator's built-in one.
    for (const forms::FormContext& user : {clerkInLatin, administrator()}) {
        TfrmChangePasswoed password(user);
        password.show();
        walk(password);
    }
    TfrmBackUp backup(administrator(), admin);
    backup.show();
    walk(backup);
    // A backup that cannot be written: its name is taken by a folder.
    const QString taken = QDir(scratch().folder()).filePath(QStringLiteral("taken"));
    // The same folder serves twice: the backup cannot write a file over it, and the restore
    // further down cannot read it as one.
    QDir().mkpath(taken);
    backup.dbeBackUpDir->setText(taken);
    backup.btnStartClick();
    EXPECT_EQ(messages.last().title, QStringLiteral("Back Up Data failed!"));
    TfrmDataBaseRestore restore(administrator(), admin);
    restore.show();
    walk(restore);
    // A refused restore says why in English.
    restore.dbeRestoreDir->setText(taken);
    messages.answerYes();
    restore.btnStartClick();
    // Guards the index below, which would be negative with fewer than two messages.
    ASSERT_GE(messages.count(), 2);
    EXPECT_EQ(messages.titles().at(messages.count() - 2),
              QStringLiteral("Warning: Restoring earlier data overwrites the data of the current account set.\nContinue?"))
        << "the question first";
    EXPECT_EQ(messages.last().title, QStringLiteral("Restore Data Failed! Cause of Error: The file is not a backup file."));
    TfrmSysTemReset reset(administrator(), admin);
    reset.show();
    walk(reset);
    // The window above was only walked, with the catalogue still set. The reset that really runs
    // gets a new window built after the pointer is cleared, as in the other reset tests.
    admin.catalogue = nullptr;
    TfrmSysTemReset resetting(administrator(), admin);
    resetting.show();
    messages.answerYes();
    resetting.btnStartClick();
    const QStringList kept = QDir(admin.defaultBackupFolder).entryList({options.DBName + QStringLiteral("_*.dat")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(messages.last().title, QStringLiteral("System Reset Finished! The account set as it was before the reset was saved as: %1")
                                         .arg(QDir::toNativeSeparators(QDir(admin.defaultBackupFolder).filePath(kept.first()))));
    TfrmSystemLog log(administrator());
    log.show();
    walk(log);
    // The message list is not cleared in this test, so it covers the titles of all boxes so far,
    // questions included. Details are left out, as they may carry a path or the engine's own
    // words.
    for (const QString& title : messages.titles())
        collect(QStringLiteral("message"), title);
    EXPECT_TRUE(chinese.isEmpty()) << chinese.join(QLatin1Char('|')).toStdString();
}

// The TEST_P bodies above run only for the parameters given here, so each of them repeats per
// backend with a newly set up fixture.
LUMORA_INSTANTIATE_BACKENDS(AdminWindowsTest);

} // namespace
