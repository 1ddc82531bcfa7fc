/*
 * Drives the whole program through its main window, from the wizard login to the exit, and checks
 * windows, messages, log rows and settings on the way. The fixture installs a wizard runner that
 * logs the administrator in; each test then hands `run` a function that works on the shown main
 * window by menu clicks and keys. Modal windows block the call that opens them, so the code that
 * closes or drives them is queued on a zero timer beforehand. Answers to the program's questions
 * are likewise put into `messages` before the action that asks. State that one step leaves, such
 * as the logged-in operator or an inserted row, is what the next step builds on, so the order
 * inside a test matters.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QAbstractButton>
#include <QMenu>

#include <functional>

#include "backoffice/admin/OperatorWindows.h"
#include "framework/settings/Settings.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/SwitchLanguageDialog.h"
#include "framework/translation/Translate.h"
#include "framework/windows/Pickers.h"
#include "framework/windows/WindowLauncher.h"
#include "platform/db/DbAdmin.h"
#include "shell/mainwindow/OARec.h"
#include "shell/menu/ShellLauncher.h"
#include "shell/wizard/UseAccount.h"
#include "tests/shell/support/ShellTables.h"
#include "tests/shell/support/WizardLogin.h"
#include "tests/support/RoadHarness.h"
#include "tests/support/VisibleTexts.h"

using namespace lumora;
using namespace lumora::shell;

namespace {

// Runs `open`, which shows a modal window, and closes that window at once. Returns the object
// name of the modal window seen (empty when none came up).
QString closeModal(const std::function<void()>& open)
{
    QString seen;
    // Queued before `open` runs, because `open` does not return while a modal window is up: the
    // timer fires inside that window's own event loop. Only a QDialog is recognised; for anything
    // else the cast gives null and `seen` stays empty.
    QTimer::singleShot(0, [&seen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            // The name is read before reject(), which ends the modal loop and may let the opener
            // destroy the dialog.
            seen = dialog->objectName();
            dialog->reject();
        }
    });
    open();
    // When nothing modal came up, the timer is still waiting at this point. It has to fire now,
    // while `seen` exists: left in the queue it would write to a dead local and could reject a
    // dialog opened by a later step.
    QCoreApplication::processEvents();
    return seen;
}

// Sends Ctrl+Alt+Shift plus the key straight to the given widget. The call handles the key before
// it returns, so a key that opens a modal window blocks here, and callers wrap it in closeModal.
void pressToolKey(QWidget* window, Qt::Key key)
{
    QTest::keyClick(window, key, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
}

// Counts the log rows of one operator. The pattern goes to LIKE, so without a wildcard it must
// match the whole text: "退出系统" counts only rows that say exactly that, while a trailing % accepts
// whatever follows.
int logLines(db::Connection& account, const QString& userNo, const QString& pattern)
{
    return account.scalar(QStringLiteral("SELECT COUNT(*) FROM XTUserLog WHERE UserNo=? AND ActionContent LIKE ?"),
                          {userNo, pattern})
        .toInt();
}

// The start on a fresh machine: the default account set (with internal messages switched on) and
// the administrator's login through the real wizard.
class MainWindowRoadTest : public test::RoadHarness {
protected:
    void chooseLogin() override
    {
        // The runner is only stored here and is called when the start reaches the wizard. It
        // therefore reads `withGoodsTable` at that time, and a test may still change the flag up
        // to its call of `run`.
        startup->setWizardRunner([this](TStartup& s, int page, bool) {
            EXPECT_EQ(page, tbsSelectAccount);
            // Set before the login, so that the session is built on an account set that already
            // uses internal messages; the tests rely on it when they expect Timer1 to be active.
            s.catalogue().execute(QStringLiteral("UPDATE AccountInfo SET USeOA=1 WHERE DBName=?"), {config.demoDatabaseName});
            const WizardOutcome outcome = test::LoginAdministrator(s, page, config.demoDatabaseName);
            // Created after the login, on the account's connection, but before the outcome is
            // returned, so the table is there when the start carries on.
            if (withGoodsTable)
                test::CreateGoodsTable(s.PADOConnetion1());
            return outcome;
        });
    }

    // The wizard of the change of operator: logs in the operator of that JBUser.UserName with the
    // password.
    WizardRunner operatorChange(const QString& userName, const QString& password)
    {
        // The name and password are captured by value because the runner outlives this call.
        // `this` is captured for the counter, so the runner must not be used after the fixture is
        // gone.
        return [this, userName, password](TStartup& s, int page, bool languageEnabled) {
            ++changeWizards;
            EXPECT_EQ(page, tbsLogin);
            EXPECT_FALSE(languageEnabled);
            // The window is shown but never run modally: the runner fills it in, calls the login
            // handler itself and reads the two flags as the result. A refused login thus comes
            // back as an outcome instead of leaving a window waiting for input.
            TfrmUseAccount w(s);
            w.setPage(page);
            w.setLanguageEnabled(languageEnabled);
            w.show();
            EXPECT_FALSE(w.suiRadioGroupLanguage->isEnabled());
            // The entry is looked up by its item data, not by the text on show. A name that is not
            // in the list gives index -1, which leaves nothing selected, so the operator's row
            // must be in JBUser before the change is started.
            w.suicmbName->setCurrentIndex(w.suicmbName->findData(userName));
            w.suidbPassWord->setText(password);
            w.suibtLoginClick();
            return WizardOutcome{w.Loginflag, w.SelectAccountFlag};
        };
    }

    // Counts the runs of the operatorChange runner. The login at the start does not count, and
    // each test begins at 0 because it gets a fixture of its own.
    int changeWizards = 0;
    // Must be set before `run`; the login runner reads it once.
    bool withGoodsTable = true;
};

TEST_P(MainWindowRoadTest, LoginMainWindowMenuChangeOfOperatorAndExit)
{
    ScopedSessionLanguage chinese(LanguageChinese);
    // The operator does not exist yet; his row is inserted further down, before the menu item that
    // starts this runner. The apostrophe in the password would end a string literal in SQL put
    // together from text, so the login also covers that case.
    changes = operatorChange(QStringLiteral("李明"), QStringLiteral("it's"));
    // A failing ASSERT inside the function leaves only the function, not the test, so the checks
    // after `run` are still carried out.
    const int rc = run([&](TfrmMain& main, LumoraMainWindow& assembly) {
        db::Connection& account = startup->PADOConnetion1();
        ShellSession& session = *assembly.session();
        EXPECT_TRUE(main.isVisible());

        // The status bar from the login context and the account set.
        EXPECT_EQ(main.statusText(0), QStringLiteral("服务器名 : ") + serverName());
        EXPECT_EQ(main.statusText(1), QStringLiteral("帐套名 : 骁渡仓库管理版(默认帐套)"));
        EXPECT_EQ(main.statusText(2), QStringLiteral("当前用户 : 系统管理员"));
        EXPECT_EQ(main.statusText(3), QStringLiteral("版本 : ") + EditionName(3) + QStringLiteral(" V") + db::GetDatabaseVersion(account));
        EXPECT_FALSE(db::GetDatabaseVersion(account).isEmpty());
        EXPECT_EQ(main.menuBar()->actions().size(), 14);
        EXPECT_TRUE(main.Timer1->isActive()) << "the account set uses internal messages";
        EXPECT_EQ(account.scalar(QStringLiteral("SELECT COUNT(*) FROM JBGoods WHERE GoodsName='LayBy'")).toInt(), 1);
        EXPECT_EQ(account.scalar(QStringLiteral("SELECT GoodsNo FROM JBGoods WHERE GoodsName='LayBy'")).toString().left(4),
                  QStringLiteral("1111"))
            << "the goods key starts with the organisation code";

        // The form context of the session's windows.
        const forms::FormContext& form = session.formContext();
        // Compares addresses: the session's windows must work on the very connection the start
        // opened, not on a second one to the same database.
        EXPECT_EQ(form.connection, &account);
        EXPECT_EQ(form.SessionUser.UserNo, QStringLiteral("001"));
        EXPECT_TRUE(form.SessionUser.isSystemAdmin);
        EXPECT_EQ(form.mainWindow, &main);
        EXPECT_NE(form.services, nullptr);
        EXPECT_NE(form.launcher, nullptr);
        ASSERT_NE(form.pickers, nullptr);
        EXPECT_TRUE(form.pickers->hasPicker(windows::PickerKind::Operator)) << "registered by the administration";
        EXPECT_NE(form.dialogs, nullptr);
        EXPECT_NE(form.refresh, nullptr);
        EXPECT_NE(form.services->printService(), nullptr);
        EXPECT_EQ(form.AccountOptions.DBName, startup->context().AccountOptions.DBName);
        EXPECT_EQ(form.OrgDptNo(), QStringLiteral("1111"));
        EXPECT_EQ(form.strClientRightFilter, QStringLiteral(" 1=1 ")) << "the administrator sees every client";
        EXPECT_FALSE(form.computerName.isEmpty());

        // Windows that are built open from their menu entries; the others stay disabled.
        for (const char* item : {"NXTSetColumns", "SQL1", "N298", "NXTAccountOptions", "NHelpAbount", "NSwitchLanguage"})
            EXPECT_TRUE(main.menuAction(QString::fromLatin1(item))->isEnabled()) << item;
        EXPECT_FALSE(main.menuAction(QStringLiteral("NQTDayCollate"))->isEnabled());
        EXPECT_TRUE(main.menuAction(QStringLiteral("NJHORder"))->isEnabled());
        // The desktop the login opened has logged its entry already.
        const int entries = logLines(account, QStringLiteral("001"), QStringLiteral("进入 [%"));
        const int exits = logLines(account, QStringLiteral("001"), QStringLiteral("退出 [%"));
        EXPECT_EQ(closeModal([&] { main.clickMenuItem(QStringLiteral("NXTSetColumns")); }), QStringLiteral("frmSetColumns"));
        EXPECT_EQ(logLines(account, QStringLiteral("001"), QStringLiteral("进入 [%")), entries + 1) << "entry line of the base form";
        EXPECT_EQ(logLines(account, QStringLiteral("001"), QStringLiteral("退出 [%")), exits + 1) << "exit line of the base form";
        EXPECT_EQ(closeModal([&] { main.clickMenuItem(QStringLiteral("NXTAccountOptions")); }), QStringLiteral("frmCreateAccount"));

        // The development keys: the SQL editor and the upgrade-pack builder for an administrator.
        EXPECT_EQ(closeModal([&] { pressToolKey(&main, Qt::Key_A); }), QStringLiteral("frmSQLMade"));
        EXPECT_EQ(closeModal([&] { pressToolKey(&main, Qt::Key_Z); }), QStringLiteral("frmCreateUpgrade"));

        // A change of operator through the wizard's login page.
        account.execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName, Password, StopFlag, SystemFlag) "
                                       "VALUES ('002', 'li', ?, ?, 0, 0)"),
                        {QStringLiteral("李明"), QStringLiteral("it's")});
        main.clickMenuItem(QStringLiteral("NXTChangeUeser"));
        EXPECT_EQ(changeWizards, 1);
        // After a change the panel is written with a full-width colon and no spaces, while at the
        // start it has " : ". Both texts are compared whole, so a change to either form shows up
        // here.
        EXPECT_EQ(main.statusText(2), QStringLiteral("当前用户：李明"));
        EXPECT_EQ(main.statusText(1), QStringLiteral("帐套名 : 骁渡仓库管理版(默认帐套)"));
        EXPECT_EQ(session.formContext().SessionUser.UserNo, QStringLiteral("002"));
        EXPECT_FALSE(session.formContext().SessionUser.isSystemAdmin);
        EXPECT_EQ(session.formContext().strClientRightFilter, startup->context().strClientRightFilter);
        // The operator's number stands between two letters P, which mark where it begins and ends:
        // a search for P002P does not hit P0021P.
        EXPECT_TRUE(session.formContext().strClientRightFilter.contains(QStringLiteral("P002P")))
            << session.formContext().strClientRightFilter.toStdString();

        // The launcher opens windows by class name by the rule of their menu entry and finds them.
        QWidget* list = form.launcher->openWindow(QStringLiteral("TfrmUserInfo"));
        ASSERT_NE(list, nullptr);
        // The same window is found by a name in capitals and without the leading T, so the look-up
        // must not depend on the exact spelling of the class name.
        EXPECT_EQ(form.launcher->findOpenWindow(QStringLiteral("FRMUSERINFO")), list);
        EXPECT_EQ(form.launcher->openWindow(QStringLiteral("TfrmNoSuchWindow")), nullptr);
        list->close();
        QCoreApplication::processEvents();
        EXPECT_TRUE(main.Timer1->isActive()) << "the polling goes on for the new operator";
        EXPECT_EQ(logLines(account, QStringLiteral("002"), QStringLiteral("登陆系统")), 1);
        EXPECT_EQ(closeModal([&] { pressToolKey(&main, Qt::Key_A); }), QString()) << "not for an operator";
        EXPECT_EQ(closeModal([&] { pressToolKey(&main, Qt::Key_Z); }), QString()) << "not for an operator";

        // The polling now delivers the new operator's messages.
        account.execute(QStringLiteral("INSERT INTO FZOAInfo (SendOperaterID, ReceiveOperaterID, SendSubject, SendMsg, Flag) "
                                       "VALUES ('001', '002', ?, ?, 0)"),
                        {QStringLiteral("盘点"), QStringLiteral("明天盘点")});
        // Calls the timer's handler directly instead of waiting for the interval. The row goes in
        // with Flag 0 and must come out with 1, together with exactly one pop-up below the main
        // window.
        main.Timer1Timer();
        EXPECT_EQ(account.scalar(QStringLiteral("SELECT Flag FROM FZOAInfo WHERE ReceiveOperaterID='002'")).toInt(), 1);
        EXPECT_EQ(main.findChildren<TfrmOARec*>().size(), 1);

        // Exit: declined keeps the window, accepted closes it with the log line.
        messages.answerNo();
        EXPECT_FALSE(main.close());
        EXPECT_TRUE(main.isVisible());
        EXPECT_EQ(logLines(account, QStringLiteral("002"), QStringLiteral("退出系统")), 0);
        messages.answerYes();
        main.clickMenuItem(QStringLiteral("N45"));
        EXPECT_FALSE(main.isVisible());
        EXPECT_EQ(logLines(account, QStringLiteral("002"), QStringLiteral("退出系统")), 1);
    }, test::RoadEnd::Exit);
    EXPECT_EQ(rc, 0);
    // Nothing left over proves that both exit questions were really asked.
    EXPECT_EQ(messages.pendingAnswers(), 0);
    // This is the fixture's assembly(), not the parameter of the function above, whose scope has
    // ended.
    EXPECT_EQ(assembly().mainWindow(), nullptr) << "the main window ends with the program";
}

TEST_P(MainWindowRoadTest, RefusedChangeOfOperatorKeepsTheSession)
{
    ScopedSessionLanguage chinese(LanguageChinese);
    // Differs from the password 'secret' stored below, so the login itself runs and is refused.
    changes = operatorChange(QStringLiteral("李明"), QStringLiteral("wrong"));
    run([&](TfrmMain& main, LumoraMainWindow& assembly) {
        db::Connection& account = startup->PADOConnetion1();
        account.execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName, Password, StopFlag, SystemFlag) "
                                       "VALUES ('002', 'li', ?, 'secret', 0, 0)"),
                        {QStringLiteral("李明")});
        main.clickMenuItem(QStringLiteral("NXTChangeUeser"));
        EXPECT_EQ(messages.last().title, Translate(QStringLiteral("您输入的密码不正确")));
        // Still the form with " : " from the start: the panel was not rewritten at all, not merely
        // rewritten with the old name.
        EXPECT_EQ(main.statusText(2), QStringLiteral("当前用户 : 系统管理员"));
        EXPECT_EQ(assembly.session()->formContext().SessionUser.UserNo, QStringLiteral("001"));
        EXPECT_TRUE(assembly.session()->formContext().SessionUser.isSystemAdmin);
        EXPECT_TRUE(main.Timer1->isActive());
        messages.answerYes();
        main.close();
    }, test::RoadEnd::Exit);
    // One run only: a refused login ends the change and does not bring the wizard up again.
    EXPECT_EQ(changeWizards, 1);
}

TEST_P(MainWindowRoadTest, EnglishMainWindow)
{
    // Written before `run`, because the start takes its language from this file. The value 1
    // decides for English even though the next line puts the session into Chinese; the first
    // ASSERT in the function confirms it.
    IniFile(home.filePath(QStringLiteral("ConfigServer.ini"))).writeString(QStringLiteral("Language"), QStringLiteral("LanguageFlag"), QStringLiteral("1"));
    ScopedSessionLanguage restore(LanguageChinese);
    withGoodsTable = false;
    changes = operatorChange(QString(), QString());
    run([&](TfrmMain& main, LumoraMainWindow& assembly) {
        ASSERT_EQ(SessionLanguage(), LanguageEnglish);
        EXPECT_EQ(messages.count(), 0) << "an account set without goods table starts without a message";
        const struct {
            QString shown;
            QString chinese;
        } captions[] = {
            {main.menuBar()->actions().first()->text(), QStringLiteral("资料管理(&A)")},
            {main.menuAction(QStringLiteral("N45"))->text(), QStringLiteral("退出系统")},
        };
        // The desktop, active from the start, gives the main window the session's product caption.
        // It ends with the program's name as the platform shows it at the end of every title, which
        // then names the program once.
        const QString program = Translate(startup->context().strProductCaption);
        EXPECT_TRUE(main.windowTitle().endsWith(program)) << main.windowTitle().toStdString();
        EXPECT_EQ(main.windowTitle().count(program), 1) << main.windowTitle().toStdString();
        EXPECT_EQ(QApplication::applicationDisplayName(), program);
        EXPECT_FALSE(test::HasChinese(main.windowTitle()));
        for (const auto& c : captions) {
            EXPECT_EQ(c.shown, Translate(c.chinese));
            // Needed beside the comparison above: if a translation were missing and the source
            // text came back, both sides there would be equal and the check would pass.
            EXPECT_NE(c.shown, c.chinese) << c.chinese.toStdString();
        }
        EXPECT_EQ(main.statusText(2), Translate(QStringLiteral("当前用户")) + QStringLiteral(" : ") + startup->context().SessionUser.UserName);
        EXPECT_NE(main.statusText(2).left(4), QStringLiteral("当前用户"));
        main.showNormal();
        // The events are processed after the resize so that the layout has settled; otherwise the
        // panel widths measured below would belong to the old size.
        main.resize(1280, 800); // the screen the program runs on
        QApplication::processEvents();
        for (int i = 0; i < 4; ++i) {
            const auto* panel = main.findChild<QLabel*>(QStringLiteral("panel%1").arg(i));
            ASSERT_NE(panel, nullptr);
            EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text()))
                << "status panel " << i << " shows its text whole: " << panel->text().toStdString();
        }
        // No Chinese left on the menus and on the navigation pane (its trees, tiles, buttons and labels).
        QStringList chinese;
        const auto collect = [&chinese](const QString& text) {
            if (test::HasChineseWord(text))
                chinese << text;
        };
        // A std::function, because the lambda has to call itself by name for submenus. The text of
        // an entry is collected before its submenu is entered, so menu titles are covered as well.
        std::function<void(const QList<QAction*>&)> walkMenu = [&](const QList<QAction*>& actions) {
            for (QAction* action : actions) {
                collect(action->text());
                if (action->menu())
                    walkMenu(action->menu()->actions());
            }
        };
        walkMenu(main.menuBar()->actions());
        for (const auto* tree : main.findChildren<QTreeWidget*>())
            for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
                collect((*it)->text(0));
        for (const auto* button : main.findChildren<QAbstractButton*>())
            collect(button->text());
        for (const auto* label : main.findChildren<QLabel*>())
            if (!label->objectName().startsWith(QLatin1String("panel"))) // the status bar shows data
                collect(label->text());
        // The texts are gathered first and checked once, so one failure lists every leftover
        // instead of stopping at the first.
        EXPECT_TRUE(chinese.isEmpty()) << chinese.join(QLatin1Char('|')).toStdString();

        main.clickMenuItem(QStringLiteral("NHelpDocunment"));
        // An ASSERT, since first() on an empty list is not allowed.
        ASSERT_EQ(launcher.opened.size(), 1);
        EXPECT_TRUE(launcher.opened.first().startsWith(installed.path())) << launcher.opened.first().toStdString();
        EXPECT_TRUE(launcher.opened.first().endsWith(QStringLiteral("help/Lumora-Help-en.html")));
        messages.answerYes();
        main.close();
    }, test::RoadEnd::Exit);
}

// The restart the language switch offers starts the program anew and ends this one at once: no
// exit question, which, declined, would leave two programs on the same account set.
TEST_P(MainWindowRoadTest, LanguageSwitchRestartsWithoutTheExitQuestion)
{
    ScopedSessionLanguage chinese(LanguageChinese);
    changes = operatorChange(QString(), QString());
    const int rc = run([&](TfrmMain& main, LumoraMainWindow& assembly) {
        main.clickMenuItem(QStringLiteral("NSwitchLanguage"));
        // The menu click has returned with the dialog still open, so this window does not block
        // and can be driven directly, without a timer.
        auto* dialog = main.findChild<TfrmSwitchLanguage*>();
        ASSERT_NE(dialog, nullptr);
        dialog->rbEnglish->setChecked(true);
        // Meant for the restart offer that saving brings up, so it has to be queued before the
        // click.
        messages.answerYes();
        dialog->suibtSave->click();
        // The path is in quotes, so a folder name with spaces stays part of one command, and no
        // arguments follow it.
        EXPECT_EQ(launcher.started, QStringList{QLatin1Char('"') + QCoreApplication::applicationFilePath() + QLatin1Char('"')});
        EXPECT_TRUE(main.isVisible()) << "ended by the restart, not closed through the exit question";
    }, test::RoadEnd::Exit);
    EXPECT_EQ(rc, 0);
    // The single message is the restart offer; an exit question would make it two.
    EXPECT_EQ(messages.count(), 1) << messages.titles().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages.pendingAnswers(), 0);
    EXPECT_EQ(iniValue("Language", "LanguageFlag"), QStringLiteral("1"));
}

// The administration windows open from the system menu for the administrator; an operator
// without rights on them is refused.
TEST_P(MainWindowRoadTest, AdministrationWindowsFromTheMenu)
{
    ScopedSessionLanguage chinese(LanguageChinese);
    changes = operatorChange(QStringLiteral("李明"), QStringLiteral("pw"));
    run([&](TfrmMain& main, LumoraMainWindow& assembly) {
        db::Connection& account = startup->PADOConnetion1();
        // Pairs a menu item with the object name of the dialog it opens. The names are compared
        // letter by letter, so renaming a window means changing its entry here.
        const struct {
            const char* item;
            const char* form;
        } dialogs[] = {
            {"NXTChangePSW", "frmChangePasswoed"}, {"NXTClearData", "frmSysTemReset"}, {"NXTBackUp", "frmBackUp"},
            {"NXTRestore", "frmDataBaseRestore"},  {"NXTLog", "frmSystemLog"},        {"N298", "frmCreateUpgrade"},
        };
        for (const auto& d : dialogs) {
            const QString item = QString::fromLatin1(d.item);
            EXPECT_TRUE(main.menuAction(item)->isEnabled()) << d.item;
            EXPECT_EQ(closeModal([&] { main.clickMenuItem(item); }), QString::fromLatin1(d.form)) << d.item;
        }
        EXPECT_EQ(messages.count(), 0) << messages.titles().join(QLatin1Char('|')).toStdString();
        main.clickMenuItem(QStringLiteral("NXTUser"));
        auto* list = main.findChild<admin::TfrmUserInfo*>();
        ASSERT_NE(list, nullptr);
        // Only the administrator so far; the second operator is inserted further down.
        EXPECT_EQ(list->dtsBaseData.recordCount(), 1);
        EXPECT_TRUE(list->bAdd->isEnabled());
        // The window, once active, gives the main window its title, ended by the product caption.
        QCoreApplication::processEvents();
        EXPECT_EQ(main.windowTitle(), list->windowTitle() + QStringLiteral(" - ") + startup->context().strProductCaption);
        // Ctrl+Alt+Shift+Z in a window of the session opens the builder through the form services.
        QWidget* focused = QApplication::focusWidget();
        // A real key press starts at the focused widget and travels up to its parents. The focused
        // widget is used if it lies inside the list; if there is none, or it belongs to another
        // window, the list itself gets the key.
        QWidget* keyTarget = focused && list->isAncestorOf(focused) ? focused : list;
        EXPECT_EQ(closeModal([&] { pressToolKey(keyTarget, Qt::Key_Z); }), QStringLiteral("frmCreateUpgrade"));
        list->close();
        QCoreApplication::processEvents();

        account.execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName, Password, StopFlag, SystemFlag) "
                                       "VALUES ('002', 'li', ?, 'pw', 0, 0)"),
                        {QStringLiteral("李明")});
        main.clickMenuItem(QStringLiteral("NXTChangeUeser"));
        // An ASSERT, because the refusals below would mean nothing with the administrator still
        // logged in.
        ASSERT_EQ(assembly.session()->formContext().SessionUser.UserNo, QStringLiteral("002"));
        const QString refusal = Translate(QStringLiteral("对不起，您没有权限使用该功能，请与后台管理员联系"));
        for (const char* item : {"NXTBackUp", "NXTRestore", "NXTClearData", "NXTLog"}) {
            // Cleared for each item so that last() cannot be a refusal left by the item before.
            messages.clear();
            // The result is not used: closeModal is here so that a window opened against the rule
            // is closed again and does not block the test.
            closeModal([&] { main.clickMenuItem(QString::fromLatin1(item)); });
            ASSERT_GE(messages.count(), 1) << item;
            EXPECT_EQ(messages.last().title, refusal) << item;
        }
        messages.clear();
        main.clickMenuItem(QStringLiteral("NXTUser"));
        QCoreApplication::processEvents();
        ASSERT_GE(messages.count(), 1);
        EXPECT_EQ(messages.last().title, refusal);
        // The upgrade-pack builder is the administrators' own.
        messages.clear();
        closeModal([&] { main.clickMenuItem(QStringLiteral("N298")); });
        // This item has a refusal text of its own, and comparing the whole list also makes sure
        // that nothing else was reported.
        EXPECT_EQ(messages.titles(), QStringList{QStringLiteral("对不起，只有系统管理员有该权限！")});
        // His own password he may change.
        messages.clear();
        EXPECT_EQ(closeModal([&] { main.clickMenuItem(QStringLiteral("NXTChangePSW")); }), QStringLiteral("frmChangePasswoed"));
        EXPECT_EQ(messages.count(), 0);
        messages.answerYes();
        main.close();
    }, test::RoadEnd::Exit);
}

// The category windows open from their menu items; F2 in the department window shows the main
// menu's development group and hides it again.
TEST_P(MainWindowRoadTest, CategoryWindowsFromTheMenu)
{
    ScopedSessionLanguage chinese(LanguageChinese);
    run([&](TfrmMain& main, LumoraMainWindow& assembly) {
        const struct {
            const char* item;
            const char* form;
        } windows[] = {{"NJBGoodsType", "frmGoodsType"},   {"NJBSupplierType", "frmSupplierType"}, {"NJBClientType", "frmClientTpye"},
                       {"NJBDepartment", "frmDepartMent"}, {"NJBExpenseType", "frmExpenseType"}};
        for (const auto& w : windows)
            EXPECT_EQ(closeModal([&] { main.clickMenuItem(QString::fromLatin1(w.item)); }), QString::fromLatin1(w.form)) << w.item;

        const QString development = QStringLiteral("NDesign");
        EXPECT_FALSE(main.menuState().isVisible(development));
        QList<bool> shown;
        // Queued before the click below, which blocks until the department window closes. The
        // captured locals outlive that call, so references are enough.
        QTimer::singleShot(0, [&] {
            auto* department = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!department) {
                ADD_FAILURE() << "no department window";
                return;
            }
            QWidget* focused = QApplication::focusWidget();
            QWidget* keyTarget = focused && department->isAncestorOf(focused) ? focused : department;
            // The state is read after each press, while the window is still open: the first F2
            // must give true and the second false.
            for (int i = 0; i < 2; ++i) {
                QTest::keyClick(keyTarget, Qt::Key_F2);
                shown << main.menuState().isVisible(development);
            }
            // Without this the menu click below would not return.
            department->reject();
        });
        main.clickMenuItem(QStringLiteral("NJBDepartment"));
        // An empty list fails here too, which covers the case that the timer's function never
        // reached the key presses. The extra parentheses keep the macro from splitting its
        // arguments at the comma inside the braces.
        EXPECT_EQ(shown, (QList<bool>{true, false}));
        EXPECT_EQ(messages.count(), 0) << messages.titles().join(QLatin1Char('|')).toStdString();
        messages.answerYes();
        main.close();
    }, test::RoadEnd::Exit);
}

// TEST_P only defines the tests; they run for the parameters supplied here, so a new TEST_P of
// this fixture needs no registration of its own.
LUMORA_INSTANTIATE_BACKENDS(MainWindowRoadTest);

} // namespace
