#include "framework/messagebox/MessageBox.h"
#include "framework/translation/SessionLanguage.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedMessageService.h"
#include "shell/mainwindow/MainForm.h"
#include "shell/menu/ShellLauncher.h"
#include "shell/navigation/GuidForm.h"
#include "tests/shell/support/FakeMainContext.h"
#include "tests/shell/support/RecordingLauncher.h"
#include "tests/shell/support/SelfClosingDialog.h"
#include "tests/shell/support/ShellTables.h"
#include "tests/support/Pictures.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/ScriptedDialogService.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace lumora::shell {
namespace {

using test::SelfClosingDialog;

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tables must exist before the context and the main window use this connection. The
        // ini entry is written here too, because the status bar tests expect "(local)" from it.
        connection = scratch.connect();
        test::CreateShellTables(*connection);
        context = std::make_unique<test::FakeMainContext>(*connection, scratch.folder());
        IniFile(context->configIniPath()).writeString("SysSet", "servername", "(local)");
        // The outer lambda binds the class name and returns the factory the registry keeps. The
        // factory sets a title but no object name, so the "frm..." names counted in the tests come
        // from the code that opens the window, not from here.
        auto counted = [this](const QString& className) {
            return [this, className](QWidget* owner, const WindowRequest&) -> QWidget* {
                created << className;
                auto* window = new QWidget(owner);
                window->setWindowTitle(className);
                return window;
            };
        };
        // TfrmClientInfo is not in this list, and the first test depends on that: NJBClient has to
        // start disabled there.
        for (const char* className : {"TfrmSupplierInfo", "TfrmUserInfo", "TfrmRePayTypeInfo", "TfrmJHExpense",
                                      "TfrmEmployeeInfo", "TfrmMainDock"})
            registry.registerWindow(className, counted(className));
        RegisterMainWindowWindows(registry);
        registry.registerWindow("TfrmOrgan", [this](QWidget* owner, const WindowRequest&) {
            created << "TfrmOrgan";
            return new SelfClosingDialog(owner);
        });
    }

    // The window works on the fixture's own registry, changer and launcher, so a test can alter
    // them after construction and see the effect. Termination just raises a counter here, which
    // lets a test go on past a fatal error. The returned window must go before the fixture does; a
    // local in the test body ensures this.
    std::unique_ptr<TfrmMain> makeMain()
    {
        auto main = std::make_unique<TfrmMain>(*context, registry, changer, launcher);
        main->setDialogService(&dialogs);
        main->setTerminateHandler([this] { ++terminations; });
        return main;
    }

    // Compares the object name of the widget inside the MDI frame, not of the frame itself. A
    // QMdiSubWindow can be without a widget, hence the null test first.
    int subWindowsNamed(TfrmMain& main, const QString& formName)
    {
        int count = 0;
        for (QMdiSubWindow* sub : main.workArea()->subWindowList())
            if (sub->widget() && sub->widget()->objectName() == formName)
                ++count;
        return count;
    }

    // The expected captions are Chinese, so the session language is fixed for the fixture's
    // lifetime. Member order matters: destruction runs backwards, so the context goes before the
    // connection it was given, and the connection before the scratch database. Likewise messages
    // must be declared before scopedMessages, which is built from it.
    ScopedSessionLanguage chinese{LanguageChinese};
    test::ScratchDatabase scratch{db::Backend::Sqlite};
    std::unique_ptr<db::Connection> connection;
    std::unique_ptr<test::FakeMainContext> context;
    WindowRegistry registry;
    test::FakeSessionChanger changer;
    test::RecordingLauncher launcher;
    test::ScriptedDialogService dialogs;
    ui::ScriptedMessageService messages;
    ScopedMessageService scopedMessages{messages};
    QStringList created;
    int terminations = 0;
};

TEST_F(MainFormTest, MenuBarHoldsTheMenusAndHiddenItemsRunByName)
{
    auto main = makeMain();
    QStringList titles;
    for (QAction* action : main->menuBar()->actions())
        titles << action->text();
    EXPECT_EQ(titles.size(), 14);
    EXPECT_EQ(titles.first(), "资料管理(&A)");
    EXPECT_EQ(titles.last(), "帮助(&M)");

    QAction* company = main->menuAction("NJBCompany");
    ASSERT_NE(company, nullptr);
    // Hiding an item takes it off the menu but not out of reach: the click by name below still
    // opens its window. The lower-case spelling shows that the lookup ignores case.
    EXPECT_FALSE(company->isVisible());
    main->clickMenuItem("njbcompany");
    EXPECT_EQ(created, QStringList{"TfrmOrgan"});

    // A window that is not built yet: present, disabled, and clicking it by name does nothing.
    EXPECT_FALSE(main->menuAction("NJBClient")->isEnabled());
    EXPECT_TRUE(main->menuAction("NJBSupplier")->isEnabled());
    // Neither a disabled item nor an unknown name may open anything or throw, so the count stays
    // at the 1 left by TfrmOrgan.
    main->clickMenuItem("NJBClient");
    main->clickMenuItem("NoSuchItem");
    EXPECT_EQ(created.size(), 1);
    // This factory does not touch the created list; the point is the enabled state, which is
    // checked after refreshAvailability() has looked at the registry again.
    registry.registerWindow("TfrmClientInfo", [](QWidget* owner, const WindowRequest&) { return new QWidget(owner); });
    main->refreshAvailability();
    EXPECT_TRUE(main->menuAction("NJBClient")->isEnabled());
}

TEST_F(MainFormTest, OpeningRulesThroughTheMenu)
{
    auto main = makeMain();
    // Two opening rules are told apart by repeating clicks. Supplier twice leaves 1 window,
    // because the open one is reused, while user and pay type twice leave 2 apiece. The expense
    // and employee pairs reach the same window through two different items and still end with 1.
    main->menuAction("NJBSupplier")->trigger();
    main->menuAction("NJBSupplier")->trigger();
    main->menuAction("NXTUser")->trigger();
    main->menuAction("NXTUser")->trigger();
    main->clickMenuItem("NJBPayType");
    main->clickMenuItem("NJBPayType");
    main->clickMenuItem("NJHExpense");   // hidden item, shared with the finance menu
    main->clickMenuItem("NCWJHExpense");
    main->clickMenuItem("NQTEmployee");
    main->clickMenuItem("NJBEmployee");
    EXPECT_EQ(subWindowsNamed(*main, "frmSupplierInfo"), 1);
    EXPECT_EQ(subWindowsNamed(*main, "frmUserInfo"), 2);
    EXPECT_EQ(subWindowsNamed(*main, "frmRePayTypeInfo"), 2);
    EXPECT_EQ(subWindowsNamed(*main, "frmJHExpense"), 1);
    EXPECT_EQ(subWindowsNamed(*main, "frmEmployeeInfo"), 1);
    EXPECT_TRUE(main->menuAction("l1")->isEnabled());
}

TEST_F(MainFormTest, ShowingSetsStatusBarTabsPanesAndPolling)
{
    auto main = makeMain();
    main->show();
    EXPECT_EQ(main->statusText(0), "服务器名 : (local)");
    EXPECT_EQ(main->statusText(1), "帐套名 : 演示帐套");
    EXPECT_EQ(main->statusText(2), "当前用户 : 系统管理员");
    EXPECT_EQ(main->statusText(3), "版本 : 标准版 V9.10");
    // No MainShowFlag has been written in this test, so a missing setting means tabs.
    EXPECT_TRUE(main->isTabbed());
    EXPECT_EQ(subWindowsNamed(*main, "frmGuidForm"), 1);
    EXPECT_EQ(subWindowsNamed(*main, "frmMainDock"), 1);
    EXPECT_TRUE(main->Timer1->isActive());
    EXPECT_EQ(main->Timer1->interval(), 1000);
    // The goods table holds a single LayBy row once the window is up, without the test having
    // inserted it.
    EXPECT_EQ(connection->scalar("SELECT COUNT(*) FROM JBGoods WHERE GoodsName = 'LayBy'").toInt(), 1);

    // The pane opened on showing is not reused: this item adds another, giving 2.
    main->clickMenuItem("N62");
    EXPECT_EQ(subWindowsNamed(*main, "frmGuidForm"), 2);
    // Tabs are switched off first so that the check after N52 proves the item turns them back on,
    // besides closing the windows.
    main->setTabbed(false);
    main->clickMenuItem("N52");
    // Objects released with deleteLater() stay in the window list until their deferred delete
    // event is delivered. Without this call the counts of 0 below could still see the closed
    // windows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main->isTabbed());
    EXPECT_EQ(subWindowsNamed(*main, "frmGuidForm"), 0);
    EXPECT_EQ(subWindowsNamed(*main, "frmMainDock"), 0);
    messages.answerYes();
}

// The tabs of the work area show their windows' whole captions, however long (English captions
// that begin alike stay apart), and are never narrower than 100 pixels.
TEST_F(MainFormTest, TabsShowWholeCaptions)
{
    auto main = makeMain();
    main->show();
    const QStringList titles{QStringLiteral("Purchase Receipt Document"), QStringLiteral("Purchase Return Order Document"), QStringLiteral("Tea")};
    const char* const items[] = {"NJBSupplier", "NXTUser", "NJBEmployee"};
    for (int i = 0; i < 3; ++i) {
        main->clickMenuItem(QString::fromLatin1(items[i]));
        // The window just opened is the active one, so title i lands on the window of item i. The
        // two purchase titles share a long beginning, and "Tea" is short enough to exercise the
        // minimum width.
        main->workArea()->activeSubWindow()->widget()->setWindowTitle(titles[i]);
    }
    // Lets pending title and layout events run before the tabs are measured.
    QCoreApplication::processEvents();
    auto* tabs = main->workArea()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    int seen = 0;
    for (int i = 0; i < tabs->count(); ++i) {
        // The work area can have tabs for other windows, which are passed over. A shortened
        // caption would be passed over as well, so the final count of 3 is what catches it.
        if (!titles.contains(tabs->tabText(i)))
            continue;
        ++seen;
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        const QWidget* close = tabs->tabButton(i, QTabBar::RightSide);
        // The close button takes its share of the tab, so the text has to fit in what remains.
        // tabButton() gives null when there is no button on the right, and then the full width
        // counts.
        const int room = tabs->tabRect(i).width() - (close ? close->width() : 0);
        EXPECT_GT(room, tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)));
        EXPECT_GE(tabs->tabRect(i).width(), 100);
    }
    EXPECT_EQ(seen, 3);
    messages.answerYes();
}

TEST_F(MainFormTest, MainShowFlagOtherThanTrueStartsWithoutTabs)
{
    // Both settings are in place before the window is built: the ini flag governs the tabs, and
    // the USeOA option governs the polling timer.
    IniFile(context->configIniPath()).writeString("MainForm", "MainShowFlag", "False");
    context->options.USeOA = false;
    auto main = makeMain();
    main->show();
    EXPECT_FALSE(main->isTabbed());
    EXPECT_FALSE(main->Timer1->isActive());
    messages.answerYes();
}

TEST_F(MainFormTest, ExitQuestion)
{
    auto main = makeMain();
    main->show();
    // close() asks its question before it returns, so the answer has to be waiting. With No the
    // close is refused and nothing is logged; with Yes, through the menu item, the log gains one
    // line starting with operator number 001.
    messages.answerNo();
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->Timer1->isActive()); // declining keeps the message polling alive
    EXPECT_EQ(messages.last().title, "你真的要退出系统吗？");
    EXPECT_TRUE(context->log.isEmpty());

    messages.answerYes();
    main->clickMenuItem("N45");
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(context->log, QStringList{"001 退出系统"});
    EXPECT_FALSE(main->Timer1->isActive());
}

TEST_F(MainFormTest, ErrorsAreReportedAndALostConnectionIsReopenedOnce)
{
    auto main = makeMain();
    const db::DbException lost(db::DbErrorKind::ConnectionLost, QSqlError("gone", "gone"), "SELECT 1");
    const db::DbException constraint(db::DbErrorKind::UniqueViolation, QSqlError("dup", "duplicate key"), "INSERT");

    // A lost connection that can be reopened is handled silently: no message, one reconnect for
    // each loss, 2 after both calls.
    EXPECT_EQ(main->ApplicationEvents1Exception(lost), TfrmMain::ErrorOutcome::Reconnected);
    EXPECT_EQ(messages.count(), 0);
    // Still armed: a second loss is handled the same way.
    EXPECT_EQ(main->ApplicationEvents1Exception(lost), TfrmMain::ErrorOutcome::Reconnected);
    EXPECT_EQ(context->reconnects, 2);

    // Other errors are shown and do not touch the connection. A duplicate key is a database error
    // too, yet the reconnect count stays at 2, so the error kind decides and not the exception
    // type.
    EXPECT_EQ(main->ApplicationEvents1Exception(std::runtime_error("disk full")), TfrmMain::ErrorOutcome::Reported);
    EXPECT_EQ(messages.last().detail, "disk full");
    EXPECT_EQ(main->ApplicationEvents1Exception(constraint), TfrmMain::ErrorOutcome::Reported);
    EXPECT_EQ(messages.last().kind, ui::MessageError);
    EXPECT_EQ(context->reconnects, 2);

    // When reopening fails, the user is told and the terminate handler runs once.
    context->reconnectSucceeds = false;
    EXPECT_EQ(main->ApplicationEvents1Exception(lost), TfrmMain::ErrorOutcome::Terminated);
    EXPECT_EQ(messages.last().title, "无法连接到服务器！系统将退出。");
    EXPECT_EQ(terminations, 1);
}

TEST_F(MainFormTest, ChangesOfOperatorAndAccountSet)
{
    auto main = makeMain();
    main->show();
    // The callback replaces the operator and the account set together, although the first menu
    // item below changes the operator. This makes it visible which panes each item rewrites.
    changer.onChange = [this] {
        context->user = {"002", "li", "李明"};
        context->options = {"零售帐套", "shop", false, false};
    };
    main->clickMenuItem("NXTChangeUeser");
    EXPECT_EQ(changer.operatorChanges, 1);
    EXPECT_EQ(main->statusText(2), "当前用户：李明");
    // The context already holds the new account set, but an operator change leaves this pane with
    // its old text.
    EXPECT_EQ(main->statusText(1), "帐套名 : 演示帐套");

    main->clickMenuItem("NXTChangeAccount");
    // An account change rewrites panes 0 and 1, now with the full-width colon and no spaces,
    // whereas the version pane keeps the text it got on showing.
    EXPECT_EQ(main->statusText(0), "服务器名：(local)");
    EXPECT_EQ(main->statusText(1), "帐套名：零售帐套");
    EXPECT_EQ(main->statusText(3), "版本 : 标准版 V9.10");
    // The menus and the polling follow the new account set.
    EXPECT_FALSE(main->menuAction("NQT")->isVisible());
    EXPECT_FALSE(main->menuAction("NFZOA")->isVisible());
    EXPECT_FALSE(main->Timer1->isActive());

    // The callback would turn both flags back on, but with a false result the menus must keep
    // their state.
    changer.result = false;
    changer.onChange = [this] { context->options = {"演示帐套", "demo", true, true}; };
    main->clickMenuItem("NXTChangeAccount");
    EXPECT_FALSE(main->menuAction("NQT")->isVisible()); // nothing changes without a new login
    messages.answerYes();
}

TEST_F(MainFormTest, HelpCalculatorAndSupportGoThroughTheLauncher)
{
    IniFile(context->configIniPath()).writeString("MainForm", "Calculator", "galculator --mode basic");
    auto main = makeMain();
    main->clickMenuItem("NHelpDocunment");
    main->clickMenuItem("QQ1");
    main->clickMenuItem("N55");
    {
        // The main window was built under Chinese, yet this click opens the English page: the
        // language is read at the click, not at construction.
        ScopedSessionLanguage english(LanguageEnglish);
        main->clickMenuItem("NHelpDocunment");
    }
    // Stops the test here if the size is wrong, since the lines below index the list. The
    // calculator goes to the started list instead, with its arguments still part of the one
    // command string.
    ASSERT_EQ(launcher.opened.size(), 3);
    EXPECT_EQ(launcher.opened[0], QDir(context->dataFolder()).filePath("help/Lumora-Help-zh.html"));
    EXPECT_EQ(launcher.opened[1], QString::fromLatin1(VendorSupportChat));
    EXPECT_EQ(launcher.opened[2], QDir(context->dataFolder()).filePath("help/Lumora-Help-en.html"));
    EXPECT_EQ(launcher.started, QStringList{"galculator --mode basic"});
    EXPECT_EQ(main->menuAction("NHelpDocunment")->shortcut(), QKeySequence(Qt::Key_F1));

    // A desktop without a program for the page or the command says so.
    launcher.succeeds = false;
    // Drops earlier messages so that the list of titles holds just the two failures.
    messages.clear();
    main->clickMenuItem("NHelpDocunment");
    main->clickMenuItem("N55");
    EXPECT_EQ(messages.titles(), (QStringList{QStringLiteral("打开失败"), QStringLiteral("打开失败")}));
}

TEST_F(MainFormTest, AboutBoxShowsEditionAndVersion)
{
    auto main = makeMain();
    QString shown;
    // The about box is modal, so clickMenuItem() does not return until it closes. The timer is
    // queued beforehand and fires inside the dialog's own event loop, where it reads the labels
    // and then accepts the dialog to release the call.
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "frmAbout" && top->isVisible()) {
                shown = top->findChild<QLabel*>("lblSoftwareName")->text() + "|" +
                        top->findChild<QLabel*>("lblVesion")->text() + "|" +
                        top->findChild<QLabel*>("lblVersionNo")->text();
                static_cast<QDialog*>(top)->accept();
            }
    });
    main->clickMenuItem("NHelpAbount");
    EXPECT_EQ(shown, "岚拓商务管理软件增强版|标准版|V9.10");
}

// Pictures of the main window with its navigation pane for the documentation; written to the
// folder named by LUMORA_SCREENSHOT_DIR when it is set.
TEST_F(MainFormTest, Screenshots)
{
    IniFile(context->configIniPath()).writeString("SysSet", "servername", "db.example.lan");
    registry.unregisterWindow("TfrmMainDock"); // the desktop is another window's business
    for (const auto& [language, file] : {std::pair{LanguageChinese, "main-window-zh.png"},
                                         std::pair{LanguageEnglish, "main-window-en.png"}}) {
        // Declared before the window so that captions are built in this language and the window is
        // destroyed before the language is restored.
        ScopedSessionLanguage session(language);
        auto main = makeMain();
        main->resize(1280, 800);
        main->show();
        if (auto* pane = main->workArea()->findChild<TfrmGuidForm*>())
            pane->activateGroup("bgJB");
        // Several rounds, because handling layout events can post further ones that must be done
        // before the picture is taken.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        test::TakePicture(*main, QString::fromLatin1(file));
        messages.answerYes();
    }
}

} // namespace
} // namespace lumora::shell
