/*
 * Drives the program's start from an unconfigured machine to a logged-in operator, on each backend
 * the suite is instantiated for. The fixture supplies temporary folders, a startup object and a
 * scripted message service; a test either lets the start call a wizard runner it has installed, or
 * opens the server itself and works on the wizard windows directly. Handlers are called as plain
 * methods, and results are read from window flags, the login context, the catalogue, the ini file
 * and the recorded messages. Answers to questions have to be queued before the call that asks
 * them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "framework/translation/SessionLanguage.h"
#include "shell/startup/AccountCatalogue.h"
#include "shell/startup/OperatorLogin.h"
#include "shell/wizard/CreateAccount.h"
#include "shell/wizard/OpertorLogin.h"
#include "shell/wizard/UseAccount.h"
#include "tests/shell/startup/StartupFixture.h"

using namespace lumora;
using namespace lumora::shell;

namespace {

// Logs the administrator in on an open wizard standing on the account-set page.
WizardOutcome loginAsAdministrator(TfrmUseAccount& w, const QString& dbName)
{
    w.selectAccountSet(dbName);
    w.suibtNextClick();
    EXPECT_EQ(w.page(), tbsLogin);
    EXPECT_TRUE(w.SelectAccountFlag);
    EXPECT_EQ(w.suicmbName->currentText(), QStringLiteral("系统管理员"));
    // The administrator of a newly built account set has an empty password, so any text in the box
    // would make the login fail.
    w.suidbPassWord->clear();
    w.suibtLoginClick();
    return WizardOutcome{w.Loginflag, w.SelectAccountFlag};
}

using StartupRoadTest = test::StartupFixture;

// Follows the whole start in one go: ini file, wizard, login, main window, exit code, and then a
// second start on the same folders.
TEST_P(StartupRoadTest, FreshMachineToLoggedInAdministratorAndMainWindow)
{
    IniFile(home.filePath(QStringLiteral("ConfigServer.ini"))).writeString(QStringLiteral("Language"), QStringLiteral("LanguageFlag"), QStringLiteral("abc"));
    // English is set first so that the Chinese seen inside the runner can come only from the
    // start's reading of the ini file.
    ScopedSessionLanguage restoreLanguage(LanguageEnglish);
    int wizardPage = -1;
    startup->setWizardRunner([&](TStartup& s, int page, bool) {
        wizardPage = page;
        EXPECT_EQ(SessionLanguage(), LanguageChinese) << "a LanguageFlag that is no number means Chinese";
        TfrmUseAccount w(s);
        w.setPage(page);
        w.show();
        EXPECT_EQ(w.listedAccountSets().size(), 1);
        // EXPECT_EQ does not stop the test, and first() on an empty list is not allowed, so the
        // runner leaves with an empty outcome instead.
        if (w.listedAccountSets().isEmpty())
            return WizardOutcome{};
        EXPECT_EQ(w.listedAccountSets().first().AccountName, QStringLiteral("骁渡仓库管理版(默认帐套)"));
        // Pending show and layout events have to run before the column width is measured.
        QApplication::processEvents();
        const QTableWidgetItem* shown = w.dbgAccount->item(0, 1);
        EXPECT_GE(w.dbgAccount->columnWidth(1), w.dbgAccount->fontMetrics().horizontalAdvance(shown->text()))
            << "the account-set name shows whole";
        return loginAsAdministrator(w, config.demoDatabaseName);
    });
    TStartup* seenByFactory = nullptr;
    const int rc = RunLumora(*startup, [&](TStartup& s) {
        seenByFactory = &s;
        EXPECT_TRUE(s.context().loggedIn()) << "the main window opens after the login";
        // The timer fires once the event loop runs and ends it with code 0, which RunLumora hands
        // back as rc; without it the test would wait forever.
        QTimer::singleShot(0, [] { QApplication::exit(0); });
        return std::make_unique<QWidget>();
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(wizardPage, tbsSelectAccount);
    EXPECT_EQ(seenByFactory, startup.get());
    EXPECT_EQ(messages.count(), 0) << messages.titles().join(QLatin1Char('|')).toStdString();

    const LoginContext& c = startup->context();
    EXPECT_EQ(c.SessionUser.UserNo, QStringLiteral("001"));
    EXPECT_EQ(c.SessionUser.UserCode, QStringLiteral("system"));
    EXPECT_EQ(c.SessionUser.UserName, QStringLiteral("系统管理员"));
    EXPECT_EQ(c.strClientRightFilter, QStringLiteral(" 1=1 "));
    EXPECT_EQ(c.AccountOptions.DBName, config.demoDatabaseName);
    EXPECT_EQ(c.AccountOptions.OrgDptNo, QStringLiteral("1111"));
    EXPECT_EQ(AccountSetRow(startup->catalogue(), c.AccountOptions.AccountNo).OrgDptNo, QStringLiteral("1111"));
    EXPECT_EQ(iniValue("UserHistory", "DBName"), config.demoDatabaseName);
    EXPECT_TRUE(db::DbObjectExists(startup->PADOConnetion1(), QString(), QStringLiteral("JBUser")));
    // Exactly one row is expected, so a login that was logged twice would fail here as well as one
    // that was not logged.
    EXPECT_EQ(startup->PADOConnetion1().scalar(QStringLiteral("SELECT COUNT(*) FROM XTUserLog WHERE UserNo='001' AND ActionContent=?"),
                                               {QStringLiteral("登陆系统")})
                  .toInt(),
              1);

    // The next start finds the default account set and makes no second one.
    startup.reset();
    // The old startup was reset first because a plain assignment builds the new object while the
    // old one is still alive.
    startup = makeStartup();
    openServerWithDemo();
    EXPECT_EQ(ListAccountSets(startup->catalogue()).size(), 1);
}

// Runs CreateDemoAccount against five prepared states and checks whether a catalogue row for the
// default database appears.
TEST_P(StartupRoadTest, DefaultAccountSetOnlyOnAnEmptyCatalogue)
{
    struct Case {
        const char* name;
        std::function<void(db::Connection& catalogue, const QString& demoDb, const QString& templateFile)> prepare;
        bool created;
    };
    // A row of this edition blocks creation even under another name, while a row with VersionFlag
    // 2 does not count. An existing database without a row, or a missing template file, also means
    // that no row is made, and no message is shown for it.
    const Case cases[] = {
        {"fresh catalogue", [](auto&, auto&, auto&) {}, true},
        {"a row of this edition under another name",
         [](db::Connection& cat, auto&, auto&) { UpdateAccountInp(cat, QStringLiteral("Mine"), QStringLiteral("elsewhere"), QString()); }, false},
        {"a row of another edition only",
         [](db::Connection& cat, auto&, auto&) {
             cat.execute(QStringLiteral("INSERT INTO AccountInfo (AccountNo, AccountName, DBName, VersionFlag) VALUES (7, 'Old', 'old7', 2)"));
         },
         true},
        {"a database of that name outside the catalogue",
         [](db::Connection& cat, const QString& demoDb, auto&) { db::CreateDatabase(cat, demoDb); }, false},
        {"no template set", [](auto&, auto&, const QString& templateFile) { QFile::remove(templateFile); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startup.reset();
        // Each case starts from an empty catalogue and no default database.
        startup = makeStartup();
        ASSERT_TRUE(startup->OpenServer(startup->iniServerName(), startup->iniUser(), startup->iniPassword()));
        db::Connection& cat = startup->catalogue();
        // The loop removes listed sets together with their databases. Rows that the listing may
        // leave out, such as the VersionFlag 2 row, go with the DELETE below, and a database
        // without a row is dropped by name after that.
        for (const TAccountOptions& row : ListAccountSets(cat))
            DeleteAccountSet(cat, row.AccountNo, row.DBName);
        cat.execute(QStringLiteral("DELETE FROM AccountInfo"));
        if (db::DatabaseExists(cat, config.demoDatabaseName))
            db::DropDatabase(cat, config.demoDatabaseName);
        // The template is built again for every case, so the case that removes it does not depend
        // on being last.
        ASSERT_TRUE(accountdb::BuildEmptyAccountSet(installed.filePath(QStringLiteral("Vesk.dat"))));

        c.prepare(cat, config.demoDatabaseName, installed.filePath(QStringLiteral("Vesk.dat")));
        startup->CreateDemoAccount();
        const TAccountOptions demo = AccountSetRowByDbName(cat, config.demoDatabaseName);
        // The lookup returns AccountNo 0 when no row has that database name, so a nonzero number
        // means the set was created.
        EXPECT_EQ(demo.AccountNo != 0, c.created);
        if (c.created) {
            EXPECT_EQ(demo.AccountName, QStringLiteral("骁渡仓库管理版(默认帐套)"));
            EXPECT_TRUE(db::DbObjectExists(cat, config.demoDatabaseName, QStringLiteral("JBBill")));
        }
        // The std::string makes this a comparison of text; two const char pointers would be
        // compared by address. The database made by this case is empty, so finding JBBill in it
        // would mean that the template had been copied over it.
        if (std::string(c.name) == "a database of that name outside the catalogue") {
            EXPECT_FALSE(db::DbObjectExists(cat, config.demoDatabaseName, QStringLiteral("JBBill"))) << "the stray database was replaced";
        }
        EXPECT_EQ(messages.count(), 0);
    }
}

// A start that cannot reach its server must open the wizard on the connection page, and a
// connection corrected there must be saved and lead on to a login.
TEST_P(StartupRoadTest, UnreachableServerLeadsToTheServerPage)
{
    writeServer(QStringLiteral("127.0.0.1:1"));
    // The startup from SetUp was made while the ini file still named the working server, so a new
    // one is made after the change.
    startup = makeStartup();
    // The first message recorded during the start is a question, checked further down, and this is
    // the answer waiting for it.
    messages.answerNo();
    int pages = 0;
    startup->setWizardRunner([&](TStartup& s, int page, bool) {
        ++pages;
        EXPECT_EQ(page, tbsConnect);
        TfrmUseAccount w(s);
        w.setPage(page);
        w.show();
        // SQLite needs no login, so choosing the embedded store is enough. On PostgreSQL a wrong
        // password is tried first, to show that Next reports the failure and stays on the page.
        if (backend() == db::Backend::Sqlite) {
            w.rbEmbedded->setChecked(true);
        } else {
            QString host;
            int port = 0;
            test::postgresServer(&host, &port);
            w.rbServer->setChecked(true);
            w.suiSerName->setText(host);
            w.spnPort->setValue(port);
            w.suiSaName->setText(QStringLiteral("adm"));
            w.suiSAPasssword->setText(QStringLiteral("wrong"));
            w.suiButton5Click();
            EXPECT_EQ(w.page(), tbsConnect);
            EXPECT_EQ(messages.last().title, QStringLiteral("连接 失败！请确认输入是否正确"));
            w.suiSAPasssword->setText(QStringLiteral("admpsw"));
        }
        // This step tests the connection and reports success; the ini values checked at the end
        // show that the corrected server and the scrambled password were stored.
        w.suibtCheckSaveClick();
        EXPECT_EQ(messages.last().title, QStringLiteral("连接成功，你可以进行下一步操作"));
        w.suiButton5Click();
        EXPECT_EQ(w.page(), tbsSelectAccount);
        return loginAsAdministrator(w, config.demoDatabaseName);
    });
    EXPECT_TRUE(startup->IniMain());
    // The runner is called once: the connection page, the account-set page and the login all
    // happen within the same wizard.
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(messages.requests().front().kind, ui::MessageQuestion);
    EXPECT_EQ(iniValue("SysSet", "servername"), serverName());
    EXPECT_EQ(UnscrambleText(iniValue("SysSet", "admpsw")), backend() == db::Backend::Sqlite ? QStringLiteral("admpsw") : QStringLiteral("admpsw"));
    EXPECT_NE(iniValue("SysSet", "admpsw"), QStringLiteral("admpsw")) << "the password is stored scrambled";
    EXPECT_TRUE(startup->context().loggedIn());

    // Cancelling the wizard ends the program.
    startup = makeStartup();
    // A default-constructed outcome stands for a wizard closed without a login, and IniMain
    // answers it with false.
    startup->setWizardRunner([](TStartup&, int, bool) { return WizardOutcome{}; });
    EXPECT_FALSE(startup->IniMain());
}

// The platform ends every window title with the program's name: it is the name of the screen's
// language, from the start and after the wizard switches the language.
TEST_P(StartupRoadTest, ProgramNameInTitlesFollowsTheLanguage)
{
    ScopedSessionLanguage restoreLanguage(LanguageChinese);
    // The display name belongs to the whole application, so it is kept here and put back at the
    // end, or later tests would inherit it.
    const QString restoreName = QApplication::applicationDisplayName();
    // A LanguageFlag of 1 selects English, as the title captured at the start shows; the click
    // handler then switches to Chinese while the wizard is open.
    IniFile(home.filePath(QStringLiteral("ConfigServer.ini"))).writeString(QStringLiteral("Language"), QStringLiteral("LanguageFlag"), QStringLiteral("1"));
    QString atStart;
    QString afterSwitch;
    startup->setWizardRunner([&](TStartup& s, int page, bool) {
        atStart = QApplication::applicationDisplayName();
        TfrmUseAccount w(s);
        w.setPage(page);
        w.suiRadioGroupLanguageClick(LanguageChinese);
        afterSwitch = QApplication::applicationDisplayName();
        return WizardOutcome{};
    });
    EXPECT_FALSE(startup->IniMain());
    EXPECT_EQ(atStart, QStringLiteral("Lumora Warehouse Management (Chinese-English Edition)"));
    EXPECT_EQ(afterSwitch, QString::fromUtf8("骁渡中英文版仓库管理软件"));
    QApplication::setApplicationDisplayName(restoreName);
}

// Checks the same four added users at two levels: through the wizard's login page, and through
// CheckOperator and CheckAdministrator called directly.
TEST_P(StartupRoadTest, LoginRefusals)
{
    openServerWithDemo();
    ASSERT_TRUE(startup->OpenAccountSet(AccountSetRowByDbName(startup->catalogue(), config.demoDatabaseName)));
    db::Connection& account = startup->PADOConnetion1();
    // The doubled quote stores the password pa'ss. Gone and Boss are stopped users, Boss also
    // having SystemFlag set, and NoPw has a NULL password. The rows go in before the login page is
    // opened, so that its name box can offer them.
    account.execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName, Password, StopFlag, SystemFlag) VALUES "
                                   "('002', 'clerk', 'Clerk', 'pa''ss', 0, 0), ('003', 'gone', 'Gone', '', 1, 0), "
                                   "('004', 'boss', 'Boss', 'b', 1, 1), ('005', 'nopw', 'NoPw', NULL, 0, 0)"));
    TfrmUseAccount w(*startup);
    w.setPage(tbsLogin);
    w.show();
    const QString unknown = QStringLiteral("【用户名】不正确！");
    const QString wrong = QStringLiteral("您输入的密码不正确");
    struct Case {
        const char* user;
        const char* password;
        const char* message; // empty: logged in
    };
    // The third column is a key that the loop maps to one of the two messages. Stopped users get
    // the unknown-name message even with the right password, a NULL password matches an empty one,
    // and spaces around a typed password are ignored. Clerk's success comes last because the
    // checks after the loop expect user 002 in the context.
    const Case cases[] = {
        {"Clerk", "' OR '1'='1", "wrong"}, {"Clerk", "", "wrong"}, {"Clerk", "pass", "wrong"}, {"Gone", "", "unknown"},
        {"Boss", "b", "unknown"},          {"NoPw", "", ""},       {"Clerk", " pa'ss ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + "/" + c.password);
        messages.clear();
        // A successful case leaves the flag set, so it is cleared before the next attempt.
        w.Loginflag = false;
        w.suicmbName->setCurrentIndex(w.suicmbName->findData(QString::fromUtf8(c.user)));
        // Stopped users are expected in the name box too; their refusal comes at the login, not
        // from a missing entry.
        ASSERT_GE(w.suicmbName->currentIndex(), 0);
        w.suidbPassWord->setText(QString::fromUtf8(c.password));
        w.suibtLoginClick();
        const std::string expected = c.message;
        if (expected.empty()) {
            EXPECT_TRUE(w.Loginflag);
            EXPECT_EQ(messages.count(), 0);
            EXPECT_EQ(startup->context().SessionUser.UserName, QString::fromUtf8(c.user));
        } else {
            EXPECT_FALSE(w.Loginflag);
            ASSERT_EQ(messages.count(), 1);
            EXPECT_EQ(messages.last().kind, ui::MessageError);
            EXPECT_EQ(messages.last().title, expected == "wrong" ? wrong : unknown);
        }
    }
    EXPECT_EQ(startup->context().SessionUser.UserNo, QStringLiteral("002"));
    // An ordinary operator gets a client filter built around the user number, whereas the
    // administrator's filter in the first test is " 1=1 ", which lets every row through.
    EXPECT_EQ(startup->context().strClientRightFilter.contains(QStringLiteral("P002P")), true);
    EXPECT_EQ(CheckOperator(account, QStringLiteral("Nobody"), QString(), nullptr), LoginCheck::UnknownName);
    {
        // The message texts follow the session language at the time of the call, so the scope is
        // limited to these three checks.
        ScopedSessionLanguage english(LanguageEnglish);
        EXPECT_EQ(LoginCheckMessage(LoginCheck::UnknownName), QStringLiteral("[User Name] is incorrect!"));
        EXPECT_EQ(AccountCheckMessage(AccountCheck::EmptyName), QStringLiteral("[Account Set] cannot be empty"));
        EXPECT_EQ(AccountCheckMessage(AccountCheck::StartsWithDigit), QStringLiteral("[Database Name] cannot start with a digit"));
    }

    struct AdminCase {
        const char* user;
        const char* password;
        LoginCheck expected;
    };
    // CheckAdministrator reports a stopped user as Stopped, unlike the wizard, which shows the
    // unknown-name text. Clerk's password is right, and the refusal is for not being an
    // administrator.
    const AdminCase admins[] = {
        {"系统管理员", "", LoginCheck::Ok},
        {"系统管理员", "x' OR '1'='1", LoginCheck::WrongPassword},
        {"Clerk", "pa'ss", LoginCheck::NotAdministrator},
        {"Boss", "b", LoginCheck::Stopped},
    };
    for (const AdminCase& c : admins) {
        SCOPED_TRACE(c.user);
        EXPECT_EQ(CheckAdministrator(account, QString::fromUtf8(c.user), QString::fromUtf8(c.password)), c.expected);
    }
}

// The operator's way through the wizard by keyboard alone: Enter on the chosen account set, the
// password typed where the focus stands, Enter again.
TEST_P(StartupRoadTest, KeyboardOnlyLogin)
{
    openServerWithDemo();
    TfrmUseAccount w(*startup);
    w.setPage(tbsSelectAccount);
    w.show();
    w.activateWindow();
    // The focus checks below need an active window, because a widget in an inactive window does
    // not hold the keyboard focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_EQ(w.listedAccountSets().size(), 1);
    ASSERT_TRUE(w.dbgAccount->hasFocus());
    QTest::keyClick(w.dbgAccount, Qt::Key_Return);
    ASSERT_EQ(w.page(), tbsLogin);
    EXPECT_TRUE(w.suidbPassWord->hasFocus()) << "the password is typed next";

    // Back and forth keeps the way: the login page again takes the password.
    w.suiLgLastClick();
    ASSERT_TRUE(w.dbgAccount->hasFocus());
    QTest::keyClick(w.dbgAccount, Qt::Key_Return);
    ASSERT_TRUE(w.suidbPassWord->hasFocus());
    // The keys go to whatever widget has the focus rather than to the password box by name, so a
    // misplaced focus would make the login steps fail.
    QTest::keyClicks(w.focusWidget(), QStringLiteral("wrong"));
    QTest::keyClick(w.focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(w.Loginflag);
    EXPECT_EQ(messages.last().title, QStringLiteral("您输入的密码不正确"));
    // Enter could reach both the edit and a default button; a second check would show up here as a
    // second message.
    EXPECT_EQ(messages.count(), 1) << "one Enter, one check";
    w.suidbPassWord->clear();
    QTest::keyClick(w.focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(w.Loginflag);
}

// Takes one account set through its whole life: refused names, creation, hiding, showing, a
// refused deletion and a real one. The steps build on each other, so their order matters.
TEST_P(StartupRoadTest, CreateHideShowAndDeleteAccountSets)
{
    openServerWithDemo();
    db::Connection& cat = startup->catalogue();
    const QString shop = name("ShopA");
    const QString stray = name("Stray");
    // This database gets no catalogue row, so that a name clash can be tested against the server
    // itself and not just against the listed sets.
    db::CreateDatabase(cat, stray);

    TfrmCreateAccount create(*startup);
    create.setPage(0);
    struct Case {
        QString account;
        QString database;
        const char* message;
    };
    // Two spaces count as an empty database name, and the last two rows show that a name is taken
    // whether the catalogue lists it or the server merely has it. Each refusal must give exactly
    // one message.
    const Case refusals[] = {
        {QString(), QStringLiteral("x"), "【帐套名】不能为空"},
        {QStringLiteral("n"), QStringLiteral("  "), "【数据库名】不能为空"},
        {QStringLiteral("n"), QStringLiteral("Demo1"), "【数据库名】前四位不能为 Demo"},
        {QStringLiteral("n"), QStringLiteral("1abc"), "【数据库名】不能以数字开头"},
        {QStringLiteral("n"), QStringLiteral("a-b"), "【数据库名】只能由字母、数字和下划线组成"},
        {QStringLiteral("骁渡仓库管理版(默认帐套)"), QStringLiteral("fresh"), "【帐套名】已存在"},
        {QStringLiteral("n"), config.demoDatabaseName, "【数据库名】已存在"},
        {QStringLiteral("n"), stray, "【数据库名】已存在"},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.message);
        messages.clear();
        EXPECT_FALSE(create.CheckAccount(c.account, c.database));
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().title, QString::fromUtf8(c.message));
    }
    messages.clear();
    EXPECT_TRUE(create.CheckAccount(QStringLiteral("n"), QStringLiteral("demo1"))) << "only Demo with a capital D is refused";

    // The demonstration choice needs its template set, and the message names the file missing.
    create.suiedtAccountName->setText(QStringLiteral("Shop A"));
    create.suiedtDBName->setText(shop);
    // The fixture builds Vesk.dat and nothing else in the installed folder, so the demonstration
    // template cannot be found.
    create.suichkDemo->setChecked(true);
    create.suibtNextClick();
    EXPECT_EQ(messages.last().title, QStringLiteral("yszt.dat 文件不存在"));
    EXPECT_FALSE(db::DatabaseExists(cat, shop));

    create.suichkEmpty->setChecked(true);
    // This No answers a question asked along the way, and the checks below show that it does not
    // stop the account set from being created.
    messages.answerNo();
    create.suibtNextClick();
    EXPECT_EQ(create.DBName, shop);
    EXPECT_EQ(messages.last().kind, ui::MessageQuestion);
    EXPECT_NE(AccountSetRowByDbName(cat, shop).AccountNo, 0);
    EXPECT_TRUE(db::DbObjectExists(cat, shop, QStringLiteral("JBUser")));

    // A catalogue insert that fails takes its new database with it.
    const QString orphan = name("Orphan");
    QString error;
    // The name Shop A already belongs to the set made above, so the call fails although its
    // database name is free; the database must be gone again afterwards.
    EXPECT_FALSE(CreateAccountSet(cat, QStringLiteral("Shop A"), orphan, installed.filePath(QStringLiteral("Vesk.dat")), false,
                                  QString(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(db::DatabaseExists(cat, orphan));

    TfrmUseAccount w(*startup);
    w.setPage(tbsSelectAccount);
    w.show();
    // The two sets are the default one and Shop A; the stray database has no row and is not
    // listed.
    ASSERT_EQ(w.listedAccountSets().size(), 2);
    w.selectAccountSet(shop);
    messages.answerYes();
    w.hideCurrentAccountSet();
    ASSERT_EQ(w.listedAccountSets().size(), 1) << "hiding one account set leaves the others listed";
    EXPECT_EQ(w.listedAccountSets().first().DBName, config.demoDatabaseName);
    // Leaving the page and opening it again shows that the hiding outlasts the current list.
    w.suibtLastClick();
    w.setPage(tbsSelectAccount);
    EXPECT_EQ(w.listedAccountSets().size(), 1);
    messages.answerYes();
    w.showAllAccountSets();
    EXPECT_EQ(w.listedAccountSets().size(), 2);

    // A refused administrator check changes nothing.
    w.selectAccountSet(shop);
    messages.answerYes();
    // The delete handler blocks while its administrator check is open, so the work on that dialog
    // has to be queued beforehand and runs inside the dialog's own event loop. The ASSERT_NE
    // leaves just the lambda, not the test. After the refused password the dialog is still open,
    // and reject() lets the handler return.
    QTimer::singleShot(0, [] {
        auto* check = qobject_cast<TfrmOpertorLogin*>(QApplication::activeModalWidget());
        ASSERT_NE(check, nullptr);
        check->suicmbPassword->setText(QStringLiteral("wrong"));
        check->suibtLoginClick();
        check->reject();
    });
    w.suibtDeleteAccountClick();
    EXPECT_EQ(messages.last().title, QStringLiteral("您输入的密码不正确"));
    EXPECT_TRUE(db::DatabaseExists(cat, shop));
    EXPECT_EQ(w.listedAccountSets().size(), 2);

    messages.answerYes();
    // Here the empty password is right and the dialog closes by itself, so no reject() is needed.
    QTimer::singleShot(0, [] {
        auto* check = qobject_cast<TfrmOpertorLogin*>(QApplication::activeModalWidget());
        ASSERT_NE(check, nullptr);
        check->suicmbPassword->clear();
        check->suibtLoginClick();
    });
    w.suibtDeleteAccountClick();
    EXPECT_FALSE(db::DatabaseExists(cat, shop));
    EXPECT_EQ(AccountSetRowByDbName(cat, shop).AccountNo, 0);
    EXPECT_EQ(w.listedAccountSets().size(), 1);
    // No answer is left over, which shows that each expected question was really asked.
    EXPECT_EQ(messages.pendingAnswers(), 0);
}

// Opens the wizard while an operator is already logged in and checks that the connection, the
// account options and the user survive a refused deletion, a failed opening and a cancelled
// choice.
TEST_P(StartupRoadTest, WizardFromTheMainWindowKeepsTheAccountSetInUse)
{
    openServerWithDemo();
    db::Connection& cat = startup->catalogue();
    const QString second = name("Second");
    QString error;
    ASSERT_TRUE(CreateAccountSet(cat, QStringLiteral("Second"), second, installed.filePath(QStringLiteral("Vesk.dat")), false, QString(), &error))
        << error.toStdString();
    // This adds a catalogue row without creating a database, so the set can be chosen but not
    // opened.
    UpdateAccountInp(cat, QStringLiteral("Ghost"), name("Ghost"), QString());
    const TAccountOptions demo = AccountSetRowByDbName(cat, config.demoDatabaseName);
    ASSERT_TRUE(startup->OpenAccountSet(demo));
    TSessionUser admin;
    // Logs in without the wizard: CheckOperator fills in the user, and CompleteLogin carries it
    // into the startup's context.
    ASSERT_EQ(CheckOperator(startup->PADOConnetion1(), QStringLiteral("系统管理员"), QString(), &admin), LoginCheck::Ok);
    CompleteLogin(startup->PADOConnetion1(), startup->context(), admin);
    // The name is copied now because the connection is later pointed at another database and has
    // to come back to this one.
    const QString demoDatabase = startup->PADOConnetion1().params().databaseName;

    TfrmUseAccount w(*startup);
    w.setPage(tbsSelectAccount);
    w.setLanguageEnabled(false);
    w.show();
    // The account set in use is not deleted (no question is asked).
    w.selectAccountSet(config.demoDatabaseName);
    w.suibtDeleteAccountClick();
    EXPECT_EQ(messages.last().title, QStringLiteral("该帐套正在使用，不能删除"));
    EXPECT_TRUE(db::DatabaseExists(cat, config.demoDatabaseName));

    // An account set whose database cannot be opened says so and changes nothing.
    w.selectAccountSet(name("Ghost"));
    messages.clear();
    w.suibtNextClick();
    EXPECT_EQ(w.page(), tbsSelectAccount);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().title, QStringLiteral("连接 失败！"));
    // A failed opening must leave the context and the connection in agreement; if one moved
    // without the other, later work would run against the wrong account set.
    EXPECT_EQ(startup->context().AccountOptions.DBName, config.demoDatabaseName);
    EXPECT_EQ(startup->PADOConnetion1().params().databaseName, demoDatabase);
    EXPECT_TRUE(startup->PADOConnetion1().isOpen());

    // Choosing another account set and leaving without a login returns to the one in use.
    w.selectAccountSet(second);
    w.suibtNextClick();
    ASSERT_EQ(w.page(), tbsLogin);
    // Next switches the context to the new set before anyone has logged in to it, so leaving by
    // reject() has to undo that switch.
    EXPECT_EQ(startup->context().AccountOptions.DBName, second);
    w.reject();
    EXPECT_FALSE(w.SelectAccountFlag);
    EXPECT_EQ(startup->context().AccountOptions.DBName, config.demoDatabaseName);
    EXPECT_EQ(startup->PADOConnetion1().params().databaseName, demoDatabase);
    EXPECT_TRUE(db::DbObjectExists(startup->PADOConnetion1(), QString(), QStringLiteral("JBUser")));
    EXPECT_EQ(startup->context().SessionUser.UserNo, QStringLiteral("001"));
}

// An account set of a newer program is not worked on: the wizard names both versions and stays
// on the list, with the account set in use kept.
TEST_P(StartupRoadTest, AnAccountSetOfANewerProgramIsNotOpened)
{
    openServerWithDemo();
    db::Connection& cat = startup->catalogue();
    const QString newer = name("Newer");
    QString error;
    ASSERT_TRUE(
        CreateAccountSet(cat, QStringLiteral("Newer"), newer, installed.filePath(QStringLiteral("Vesk.dat")), false, QString(), &error))
        << error.toStdString();
    {
        // A separate connection writes the row, and the scope closes it before the wizard tries to
        // open the same database.
        db::Connection set(startup->DMFM().settings().databaseParams(newer));
        ASSERT_TRUE(set.open());
        set.execute(QStringLiteral("INSERT INTO XTUpgrade (UpgradeID, CurrVersion) VALUES (99, '9.9')"));
    }
    // The default set is opened first, so that there is a set in use for the refusal to preserve.
    ASSERT_TRUE(startup->OpenAccountSet(AccountSetRowByDbName(cat, config.demoDatabaseName)));

    TfrmUseAccount w(*startup);
    w.setPage(tbsSelectAccount);
    w.show();
    w.selectAccountSet(newer);
    messages.clear();
    w.suibtNextClick();
    EXPECT_EQ(w.page(), tbsSelectAccount);
    ASSERT_EQ(messages.count(), 1);
    // The message quotes 9.9 from the row inserted above, beside the program's own version.
    EXPECT_EQ(messages.last().title,
              QStringLiteral("该帐套的版本9.9高于本程序的版本%1，请使用新版本的程序").arg(accountdb::ProgramVersion()));
    EXPECT_FALSE(w.SelectAccountFlag);
    EXPECT_EQ(startup->context().AccountOptions.DBName, config.demoDatabaseName);
    EXPECT_TRUE(db::DbObjectExists(startup->PADOConnetion1(), QString(), QStringLiteral("JBUser")));
    EXPECT_EQ(startup->PADOConnetion1().params().databaseName,
              startup->DMFM().settings().databaseParams(config.demoDatabaseName).databaseName);
}

// A restore of an earlier version that was interrupted between its two renames left the account
// set only under a side name: the next start puts it back, and tidies the embedded store's
// staging copies (a server's wait for the next restore, which may be running elsewhere).
TEST_P(StartupRoadTest, AStartPutsBackAnAccountSetWhoseOnlyCopyWasSetAside)
{
    openServerWithDemo();
    const QString demo = config.demoDatabaseName;
    const QString setAside = demo + QStringLiteral("_old0123456789ab");
    const QString staging = demo + QStringLiteral("_new0123456789ab");
    db::Connection& cat = startup->catalogue();
    // With SQLite the database name in the parameters is a file path, so the set is moved and
    // copied as a file. PostgreSQL needs a rename statement, and it refuses to rename a database
    // that has open connections.
    if (backend() == db::Backend::Sqlite) {
        const QString file = startup->DMFM().settings().databaseParams(demo).databaseName;
        ASSERT_TRUE(QFile::rename(file, startup->DMFM().settings().databaseParams(setAside).databaseName));
        ASSERT_TRUE(QFile::copy(startup->DMFM().settings().databaseParams(setAside).databaseName,
                                startup->DMFM().settings().databaseParams(staging).databaseName));
    } else {
        cat.execute(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(demo.toLower(), setAside.toLower()));
        db::CreateDatabase(cat, staging);
    }
    // The repair is tested only if the default name is really free at this point.
    ASSERT_FALSE(db::DatabaseExists(cat, demo));

    startup = makeStartup();
    ASSERT_TRUE(startup->OpenServer(startup->iniServerName(), startup->iniUser(), startup->iniPassword()));
    // The earlier reference pointed into the startup that has just been replaced, so the catalogue
    // is fetched again.
    db::Connection& again = startup->catalogue();
    EXPECT_TRUE(db::DatabaseExists(again, demo));
    EXPECT_FALSE(db::DatabaseExists(again, setAside));
    EXPECT_EQ(db::DatabaseExists(again, staging), backend() == db::Backend::Postgres);
    ASSERT_TRUE(startup->OpenAccountSet(AccountSetRowByDbName(again, demo)));
    // Reading a row shows that the restored set holds its data, not merely that a database of that
    // name exists.
    EXPECT_EQ(startup->PADOConnetion1().scalar(QStringLiteral("SELECT UserName FROM JBUser WHERE UserNo='001'")).toString(),
              QStringLiteral("系统管理员"));
    // The staging name was never registered through name(), so TearDown would leave this database
    // on the shared server.
    if (backend() == db::Backend::Postgres)
        again.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(staging.toLower()));
}

// A set created from the demonstration set becomes the retail account set only while no other one is.
TEST_P(StartupRoadTest, DemonstrationSetMarkedRetailOncePerServer)
{
    openServerWithDemo();
    db::Connection& cat = startup->catalogue();
    UpdateAccountInp(cat, QStringLiteral("Till"), name("Till"), QString());
    UpdateAccountInp(cat, QStringLiteral("Kiosk"), name("Kiosk"), QString());
    // Calling name() again returns the same text and registers it a second time, which does no
    // harm because TearDown drops with IF EXISTS.
    const int till = AccountSetRowByDbName(cat, name("Till")).AccountNo;
    const int kiosk = AccountSetRowByDbName(cat, name("Kiosk")).AccountNo;
    EXPECT_TRUE(MarkRetailAccountSet(cat, till));
    // Till already holds the mark, so Kiosk is refused and its PosFlag stays off.
    EXPECT_FALSE(MarkRetailAccountSet(cat, kiosk));
    EXPECT_TRUE(MarkRetailAccountSet(cat, till)) << "marking the retail set again keeps it";
    EXPECT_TRUE(AccountSetRow(cat, till).PosFlag);
    EXPECT_FALSE(AccountSetRow(cat, kiosk).PosFlag);
}

TEST_P(StartupRoadTest, OptionsPageWritesTheCatalogueRow)
{
    openServerWithDemo();
    db::Connection& cat = startup->catalogue();
    const TAccountOptions demo = AccountSetRowByDbName(cat, config.demoDatabaseName);
    ASSERT_TRUE(startup->OpenAccountSet(demo));
    UpdateAccountInp(cat, QStringLiteral("Till"), name("Till"), QString());
    // The flag is set directly in the catalogue, so another set already holds the retail mark when
    // the page is opened.
    cat.execute(QStringLiteral("UPDATE AccountInfo SET PosFlag=1 WHERE AccountName='Till'"));

    TfrmCreateAccount options(*startup);
    options.setPage(1, demo.AccountNo);
    // isVisibleTo tells whether the label would show if the window did, so the page can be checked
    // without being shown. The label appears once the bill type changes to index 1.
    EXPECT_FALSE(options.Label7->isVisibleTo(&options));
    options.suicmbGetBillType->setCurrentIndex(1);
    EXPECT_TRUE(options.Label7->isVisibleTo(&options));
    options.suiOrderNo->setValue(6);
    options.suidbchkMiStorage->setChecked(true);
    options.suidbUsesOA->setChecked(true);
    // click() acts as the user would and runs the handler that objects; the box falls back to
    // unchecked and one message appears.
    options.suidbchkPosFlag->click();
    EXPECT_FALSE(options.suidbchkPosFlag->isChecked()) << "one retail account set per server";
    EXPECT_EQ(messages.count(), 1);
    options.suibtSaveClick();

    // The row is read afresh from the catalogue, so these values show what was stored and not what
    // the page still holds.
    const TAccountOptions saved = AccountSetRow(cat, demo.AccountNo);
    EXPECT_EQ(saved.GetBillType, 1);
    EXPECT_EQ(saved.OrderNoLength, 6);
    EXPECT_TRUE(saved.MinusStorage);
    EXPECT_TRUE(saved.USeOA);
    EXPECT_FALSE(saved.PosFlag);
    // Saving also updates the options of the set in use, so GetBillType and MinusStorage apply at
    // once.
    const TAccountOptions& inUse = startup->context().AccountOptions;
    EXPECT_EQ(inUse.GetBillType, 1);
    EXPECT_TRUE(inUse.MinusStorage);
    EXPECT_FALSE(inUse.USeOA) << "messaging follows at the next choice of the account set";
}

// TEST_P bodies run only through an instantiation; this one supplies the backend that the bodies
// above branch on.
LUMORA_INSTANTIATE_BACKENDS(StartupRoadTest);

} // namespace
