/*
 * Drives the whole program from a test. A login is registered on the startup object as its wizard
 * runner, then runMain builds the print service and the assembly, starts the program and runs the
 * drive from inside the message loop. Everything a case configures, such as the login, printer and
 * assembled hook, has to be set before the run. The last run's assembly and print service stay
 * alive until the next run or TearDown.
 */
#include "tests/support/RoadHarness.h"

#include <QApplication>
#include <QTimer>

#include "app/LumoraWindows.h"
#include "framework/translation/SessionLanguage.h"
#include "platform/ini/IniFile.h"
#include "shell/startup/AccountCatalogue.h"
#include "tests/shell/support/ShellTables.h"
#include "tests/shell/support/WizardLogin.h"
#include "tests/support/DemoSetTest.h"

namespace lumora::test {

using shell::TStartup;

void RoadHarness::SetUp()
{
    StartupFixture::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it is checked
    // here before a login is registered on a fixture that may be half built.
    if (IsSkipped() || HasFatalFailure())
        return;
    chooseLogin();
}

void RoadHarness::TearDown()
{
    // The assembly was handed a reference to the print service, so it has to go first.
    m_assembly.reset();
    m_print.reset();
    StartupFixture::TearDown();
}

void RoadHarness::loginToDefaultSet(std::function<void(TStartup&)> before, std::function<void(TStartup&)> after)
{
    startup->setWizardRunner([this, before = std::move(before), after = std::move(after)](TStartup& s, int page, bool) {
        if (before)
            before(s);
        const shell::WizardOutcome outcome = LoginAdministrator(s, page, config.demoDatabaseName);
        if (goodsTable)
            CreateGoodsTable(s.PADOConnetion1());
        if (after)
            after(s);
        return outcome;
    });
}

void RoadHarness::loginToDemoSet(const char* base, const QString& accountName, std::function<void(TStartup&, const QString&)> before)
{
    const QString database = name(base);
    startup->setWizardRunner([database, accountName, before = std::move(before)](TStartup& s, int page, bool) {
        QString error;
        EXPECT_TRUE(shell::CreateAccountSet(s.catalogue(), accountName, database, BuiltDataFile(QStringLiteral("yszt.dat")), false, QString(),
                                            &error))
            << error.toStdString();
        if (before)
            before(s, database);
        return LoginAdministrator(s, page, database);
    });
}

void RoadHarness::chooseLanguage(int language)
{
    IniFile(home.filePath(QStringLiteral("ConfigServer.ini")))
        .writeString(QStringLiteral("Language"), QStringLiteral("LanguageFlag"), QString::number(language));
}

void RoadHarness::type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->setText(text);
    // QLineEdit::setText clears the modified flag, so the flag is set after the text. It makes the
    // text look typed to handlers that test it.
    edit->setModified(true);
    Q_EMIT edit->editingFinished();
}

int RoadHarness::runMain(const std::function<void(shell::TfrmMain&)>& drive, RoadEnd end)
{
    ScopedSessionLanguage restore(LanguageChinese);
    m_assembly.reset();
    m_print = std::make_unique<reports::ReportPrintService>(printer);
    m_assembly = std::make_unique<shell::LumoraMainWindow>(changes, &launcher);
    shell::LumoraMainWindow& program = *m_assembly;
    program.setDialogService(&dialogs);
    app::AssembleLumora(program, *m_print);
    if (assembled)
        assembled(program);
    const int result = shell::RunLumora(*startup, [&](TStartup& s) {
        std::unique_ptr<QWidget> window = program.create(s);
        // A zero timer fires only from the message loop, so the drive starts after this lambda has
        // handed over the window. The references it captures stay valid because runMain does not
        // return before the loop does.
        QTimer::singleShot(0, [&] {
            if (shell::TfrmMain* main = program.mainWindow())
                drive(*main);
            else
                ADD_FAILURE() << "no main window";
            if (end == RoadEnd::Close) {
                // The yes is queued before close(), which asks the exit question. The main window
                // is looked up again because the drive may have closed it.
                messages.answerYes();
                if (shell::TfrmMain* main = program.mainWindow())
                    main->close();
            }
            QApplication::exit(0);
        });
        return window;
    });
    return result;
}

} // namespace lumora::test
