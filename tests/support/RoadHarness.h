#pragma once

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QString>

#include <functional>
#include <memory>
#include <type_traits>

#include "reports/templates/ReportPrintService.h"
#include "shell/bridge/LumoraMainWindow.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/shell/startup/StartupFixture.h"
#include "tests/shell/support/RecordingLauncher.h"
#include "tests/support/ScriptedDialogService.h"

namespace lumora::test {

// How a road run ends once its drive is done.
enum class RoadEnd {
    Close, // the exit question answered yes and the main window closed, as the operator ends the program
    Exit,  // the message loop ends as the drive left it: the case closed the main window itself, or shows what else ended it
};

// The program on a fresh machine, driven from its main window by a road test: its windows assembled
// as Lumora assembles them, started with the administrator logged in through the real account-set
// wizard (on the default account set unless the case logs in elsewhere), outside programs
// recorded, the standard dialogs scripted, a Chinese session language restored afterwards.
class RoadHarness : public StartupFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The login the wizard runs, chosen as each case starts: the administrator on the default
    // account set unless a suite chooses otherwise; a case may choose again before it runs.
    virtual void chooseLogin() { loginToDefaultSet(); }

    // The wizard logs the administrator in on the default account set (the login of every case
    // unless it logs in elsewhere); `before` runs first (flags of the set in the catalogue), `after`
    // once he is logged in and the goods table is made (rows the case's program starts with).
    void loginToDefaultSet(std::function<void(shell::TStartup&)> before = {}, std::function<void(shell::TStartup&)> after = {});
    // The wizard first makes the demonstration set (Data/yszt.dat) the account set `accountName` in a
    // database named from `base`, runs `before` with that database's name, then logs the
    // administrator in on it.
    void loginToDemoSet(const char* base, const QString& accountName,
                        std::function<void(shell::TStartup&, const QString& database)> before = {});
    // The screen's language the login takes, as the wizard keeps it in ConfigServer.ini.
    void chooseLanguage(int language);

    // Runs the program and `drive` on its shown main window (and the program's assembly, when the
    // drive takes it); then ends the program as `end` says. Returns the message loop's result.
    template <class Drive>
    int run(Drive&& drive, RoadEnd end = RoadEnd::Close)
    {
        return runMain(
            [&](shell::TfrmMain& main) {
                if constexpr (std::is_invocable_v<Drive&, shell::TfrmMain&, shell::LumoraMainWindow&>)
                    drive(main, assembly());
                else
                    drive(main);
            },
            end);
    }

    // The assembly of the program run last; it stays until the next run or the end of the case.
    shell::LumoraMainWindow& assembly() { return *m_assembly; }
    // The account set the administrator logged in on.
    db::Connection& account() { return startup->PADOConnetion1(); }

    // The first window of the class in the main window's work area; null when none is open.
    template <class W>
    static W* workAreaWindow(shell::TfrmMain& main)
    {
        for (QMdiSubWindow* sub : main.workArea()->subWindowList())
            if (auto* window = qobject_cast<W*>(sub->widget()))
                return window;
        return nullptr;
    }
    // The window of the work area the menu item opened, found by its form name; null when none is.
    template <class W>
    static W* openFromMenu(shell::TfrmMain& main, const char* item, const char* formName)
    {
        main.clickMenuItem(QLatin1String(item));
        for (QMdiSubWindow* sub : main.workArea()->subWindowList())
            if (sub->widget() && sub->widget()->objectName() == QLatin1String(formName))
                return qobject_cast<W*>(sub->widget());
        return nullptr;
    }
    // Text typed into an edit and left, as the edit's owner sees it.
    static void type(QLineEdit* edit, const QString& text);

    // The goods table the main window writes into, made on the default account set after the login
    // where the schema lacks it.
    bool goodsTable = false;
    // Set before run(): the wizard of the system menu's login changes, where prints go (the print
    // service's own printer when empty), and what is done once the windows are registered and
    // before the program starts (stand-ins registered).
    shell::WizardRunner changes;
    reports::ReportPrintService::Printer printer;
    std::function<void(shell::LumoraMainWindow&)> assembled;

    RecordingLauncher launcher;
    ScriptedDialogService dialogs;

private:
    int runMain(const std::function<void(shell::TfrmMain&)>& drive, RoadEnd end);

    std::unique_ptr<reports::ReportPrintService> m_print;
    std::unique_ptr<shell::LumoraMainWindow> m_assembly;
};

} // namespace lumora::test
