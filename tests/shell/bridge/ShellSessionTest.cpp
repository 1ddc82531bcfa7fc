/*
 * Tests the automatic first login and the services a session offers the main window, on a demo
 * account set opened by the startup fixture. AdministratorAutoLogin() wraps an interactive wizard
 * in a runner: the runner either logs the administrator in by itself or hands over to the wizard.
 * The session is then built on the startup that has logged in, and its answers are compared with
 * the login context and with the database behind it. The order matters: open the server, log in,
 * then create the session.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "framework/keys/Keys.h"
#include "platform/db/DbAdmin.h"
#include "shell/bridge/AutoLogin.h"
#include "shell/bridge/ShellSession.h"
#include "shell/startup/AccountCatalogue.h"
#include "tests/shell/startup/StartupFixture.h"
#include "tests/shell/support/ShellTables.h"

using namespace lumora;
using namespace lumora::shell;

namespace {

using ShellSessionTest = test::StartupFixture;

// The administrator's password as stored in the default account set.
void setAdministratorPassword(TStartup& s, const QString& dbName, const QString& password)
{
    // Opens the account set with the given database name first, because the UPDATE below runs on
    // whichever database PADOConnetion1() is connected to.
    for (const TAccountOptions& row : ListAccountSets(s.catalogue())) {
        if (row.DBName == dbName) {
            // A failed ASSERT in a helper leaves only the helper, so the calling test goes on
            // after it.
            ASSERT_TRUE(s.OpenAccountSet(row));
        }
    }
    s.PADOConnetion1().execute(QStringLiteral("UPDATE JBUser SET Password=? WHERE UserNo='001'"), {password});
}

TEST_P(ShellSessionTest, AutomaticLoginOnlyForAnAdministratorWithoutPassword)
{
    const struct {
        const char* name;
        QString password;
        // Whether the runner is expected to log in by itself. The last case shows that a single
        // blank is not trimmed away: it counts as a password.
        bool automatic;
    } cases[] = {
        {"empty password", QString(), true},
        {"a password", QStringLiteral("s3cret"), false},
        {"a blank typed as password", QStringLiteral(" "), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old startup is destroyed before the next one is made, so the two never exist
        // together and each case begins logged out.
        startup.reset();
        startup = makeStartup();
        openServerWithDemo();
        setAdministratorPassword(*startup, config.demoDatabaseName, c.password);
        int interactive = 0;
        // The lambda is the wizard to fall back on. It counts its calls and returns an outcome
        // that is not a login, so a successful login can only be the automatic one.
        const WizardRunner runner = AdministratorAutoLogin([&](TStartup&, int page, bool) {
            ++interactive;
            EXPECT_EQ(page, tbsSelectAccount);
            return WizardOutcome{};
        });
        const WizardOutcome outcome = runner(*startup, tbsSelectAccount, true);
        EXPECT_EQ(outcome.Loginflag, c.automatic);
        EXPECT_EQ(interactive, c.automatic ? 0 : 1);
        EXPECT_EQ(startup->context().loggedIn(), c.automatic);
        if (c.automatic) {
            EXPECT_EQ(startup->context().SessionUser.UserNo, QStringLiteral("001"));
            // Later wizards (changes of operator) are the operator's.
            runner(*startup, tbsSelectAccount, false);
            EXPECT_EQ(interactive, 1);
        }
    }
    // Handing over to the wizard is silent: a stored password leads to no message box.
    EXPECT_EQ(messages.count(), 0) << messages.titles().join(QLatin1Char('|')).toStdString();
}

TEST_P(ShellSessionTest, MainWindowServicesOverTheLoginContext)
{
    openServerWithDemo();
    // This fallback never logs in, so the assertion below holds only if the automatic login
    // worked.
    const WizardRunner login = AdministratorAutoLogin([](TStartup&, int, bool) { return WizardOutcome{}; });
    ASSERT_TRUE(login(*startup, tbsSelectAccount, true).Loginflag);
    ShellSession session(*startup, {});
    const LoginContext& c = startup->context();

    EXPECT_EQ(session.accountOptions().AccountName, c.AccountOptions.AccountName);
    EXPECT_EQ(session.accountOptions().DBName, config.demoDatabaseName);
    EXPECT_EQ(session.sessionUser().UserNo, QStringLiteral("001"));
    EXPECT_TRUE(session.sessionUser().isSystemAdmin);
    EXPECT_EQ(session.configIniPath(), home.filePath(QStringLiteral("ConfigServer.ini")));
    EXPECT_EQ(session.dataFolder(), QDir::cleanPath(installed.path()));
    EXPECT_EQ(session.productCaption(), c.strProductCaption);
    EXPECT_EQ(session.databaseVersion(), db::GetDatabaseVersion(startup->PADOConnetion1()));

    test::CreateGoodsTable(startup->PADOConnetion1());
    const QString first = session.newGoodsKey();
    EXPECT_EQ(first.size(), 10);
    EXPECT_TRUE(first.startsWith(QStringLiteral("1111")));
    // A second call gives another key although the test has stored no goods under the first one.
    EXPECT_NE(session.newGoodsKey(), first);

    session.writeUserLog(QStringLiteral("001"), QStringLiteral("退出系统"));
    EXPECT_EQ(startup->PADOConnetion1()
                  .scalar(QStringLiteral("SELECT Computer FROM XTUserLog WHERE ActionContent=?"), {QStringLiteral("退出系统")})
                  .toString(),
              session.formContext().computerName);

    // A lost connection is reopened on the account set in use.
    startup->PADOConnetion1().close();
    EXPECT_FALSE(session.connectionAlive());
    QString why;
    EXPECT_TRUE(session.reconnect(&why)) << why.toStdString();
    EXPECT_TRUE(session.connectionAlive());
    // Reading the operator table shows that the connection is back on the account set and not
    // merely on the server.
    EXPECT_EQ(startup->PADOConnetion1().scalar(QStringLiteral("SELECT UserName FROM JBUser WHERE UserNo='001'")).toString(),
              QStringLiteral("系统管理员"));

    // Without a wizard nothing changes.
    EXPECT_FALSE(session.changeOperator(nullptr));
    EXPECT_FALSE(session.changeAccountSet(nullptr));
}

LUMORA_INSTANTIATE_BACKENDS(ShellSessionTest);

} // namespace
