/*
 * Drives the update program's check window and download window through a running Qt event loop
 * against a local FTP server, then compares labels, prompts, settings and installed files with
 * what the site should give. The windows pass the chosen remote folder to each other through the
 * settings file, so the tests of the download window alone write that section themselves. Prompts
 * usually go to a recording prompter, and quitting only raises a counter, so the test process
 * lives on and can wait for that counter as the sign that the program has ended. The environment
 * holds a plain pointer to the prompter, which therefore has to live as long as any window that
 * uses it.
 */
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "platform/ini/IniFile.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/updater/UpdaterTestSupport.h"
#include "updater/TfrmMainAuto.h"
#include "updater/TfrmMainUpdateCheck.h"

using namespace lumora;
using namespace lumora::updater;
using namespace lumora::updater::test;

namespace {

// The update program as the user meets it: the check window and the download window over the
// update database of each backend and a real FTP server, with scripted message boxes and no delays.
class UpdaterWindowsTest : public UpdateSiteTest {
protected:
    // The base builds the site and its FTP server together with the fixture, so the listing format
    // has to be known here and cannot be chosen later in SetUp.
    explicit UpdaterWindowsTest(Listing listing = Listing::Mlsd)
        : UpdateSiteTest(listing)
    {
    }

    void SetUp() override
    {
        // A skip or a failed assertion in the base only returns from the base's function, so the
        // state is checked again before the site is used.
        UpdateSiteTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // C002 has no entry of its own among the edition 3 rows, so the check has to fall back on
        // the general entry with folder pub/v3. The recorded time lies before the server's main
        // program, 2024-03-05 08:09:10, which makes that one newer. The program name is in lower
        // case although the remote file is "Lumora".
        m_site.writeMain(QStringLiteral("C002"), QStringLiteral("2023-12-31 23:59:59"), QStringLiteral("3"), QStringLiteral("lumora"));
        m_environment.programFolder = m_site.programFolder();
        m_environment.prompter = &m_prompter;
        m_environment.startDelayMs = 0;
        // Counts instead of ending the application; a value above zero tells the tests that the
        // window has finished.
        m_environment.quit = [this] { ++m_quits; };
    }

    void TearDown() override
    {
        // Runs while the site's folders still exist. Waiting after the kill keeps a QProcess from
        // being destroyed while its child runs; for a process the update has already ended, both
        // calls do nothing.
        for (auto& process : m_processes) {
            process->kill();
            process->waitForFinished(5000);
        }
        UpdateSiteTest::TearDown();
    }

    // Runs a copy of sleep from the given folder, so that the folder of the executable is what
    // tells one running program from another. It ends by itself after 60 seconds.
    QProcess& startProgram(const QString& folder)
    {
        // Held through a pointer, because the returned reference has to stay valid when a later
        // call makes the vector grow.
        m_processes.push_back(std::make_unique<QProcess>());
        QProcess& process = *m_processes.back();
        process.start(copyProgram(QStringLiteral("/bin/sleep"), folder), {QStringLiteral("60")});
        EXPECT_TRUE(process.waitForStarted(5000));
        return process;
    }

    // Finds a widget by object name and type. A miss is recorded with the name as a non-fatal
    // failure, since gtest's fatal assertions cannot be used in a function that returns a value.
    template <typename W>
    static W* child(QWidget& window, const char* name)
    {
        W* widget = window.findChild<W*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Waits with the event loop running, so timers, sockets and windows keep working, and gives up
    // after 30 seconds. The count is the total recorded since the list was last cleared, not the
    // number of new messages.
    bool waitForMessages(qsizetype count)
    {
        return QTest::qWaitFor([&] { return m_prompter.messages.size() >= count; }, 30000);
    }

    // Check, newer version found, the folder's running program ended (another installation's kept),
    // the tree installed over the old one except settings and templates, the installed time recorded,
    // and a second check that finds nothing newer.
    void checkInstallAndCheckAgain()
    {
        // One program runs below the program folder and one outside it; only the first may be
        // ended by the update.
        QProcess& ours = startProgram(m_site.local(QStringLiteral("bin")));
        QTemporaryDir elsewhere;
        QProcess& theirs = startProgram(elsewhere.path());

        // Made before the check window, which keeps a pointer to it, and so also destroyed after
        // it.
        TfrmMainAuto download(m_environment);
        TfrmMainUpdateCheck check(m_environment, &download);
        check.show();
        // Read before the event loop gets a turn, so these labels must be filled by the time
        // show() returns.
        EXPECT_EQ(child<QLabel>(check, "lblClientNo")->text(), QStringLiteral("C002"));
        EXPECT_EQ(child<QLabel>(check, "lblCurrTime")->text(), QStringLiteral("2023-12-31 23:59:59"));
        ASSERT_TRUE(waitForMessages(1));
        EXPECT_EQ(m_prompter.messages, QStringList{QStringLiteral("发现最新版本，可升级！")});
        EXPECT_TRUE(child<QGroupBox>(check, "grpServer")->isVisible());
        EXPECT_EQ(child<QLabel>(check, "Label7")->text(), QStringLiteral("3.0"));
        // The time of the main program on the server, as UpdateSite::mainProgramTime() gives it.
        EXPECT_EQ(child<QLabel>(check, "Label9")->text(), QStringLiteral("2024-03-05 08:09:10"));
        EXPECT_FALSE(child<QLabel>(check, "Label5")->isVisible());
        EXPECT_FALSE(child<QPushButton>(check, "Button1")->isVisible());
        // The check leaves the remote folder here in two parts, "pub" and "v3", and the download
        // window takes it from here.
        const IniFile written(m_site.configFile());
        EXPECT_EQ(written.readString(QStringLiteral("update"), QStringLiteral("path")), QStringLiteral("pub"));
        EXPECT_EQ(written.readString(QStringLiteral("update"), QStringLiteral("filename")), QStringLiteral("v3"));

        QPushButton* upgradeNow = child<QPushButton>(check, "Button2");
        ASSERT_TRUE(upgradeNow->isVisible());
        QTest::mouseClick(upgradeNow, Qt::LeftButton);
        // The change of windows is checked straight after the click, before any waiting, so it has
        // to happen within the click itself.
        EXPECT_FALSE(check.isVisible());
        EXPECT_TRUE(download.isVisible());
        // A failed update gives its reason in a message, so the messages so far are printed when
        // the wait runs out.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_quits > 0; }, 60000)) << m_prompter.messages.join(QLatin1Char('\n')).toStdString();

        // The prompter records caption and text joined by "|". It answers Yes unless told
        // otherwise, which allows the running program to be ended.
        EXPECT_EQ(m_prompter.questions, QStringList{QStringLiteral("提示|有相关软件未退出，需要先退出才能升级，是否强制退出")});
        EXPECT_EQ(m_prompter.messages.last(), QStringLiteral("升级完毕，请重新登录软件完成帐套升级!"));
        // Ended: the window's event loop may have seen it go already.
        EXPECT_TRUE(ours.state() == QProcess::NotRunning || ours.waitForFinished(5000));
        EXPECT_EQ(theirs.state(), QProcess::Running);

        // The copied sleep lies in the program folder but not in the remote tree, so it is added
        // to the expectation: the update must leave files it does not know. The names are compared
        // first to give a readable difference, while the contents are compared inside EXPECT_TRUE,
        // which keeps binary data out of the output.
        QMap<QString, QByteArray> expected = m_site.expectedInstalledTree();
        expected.insert(QStringLiteral("bin/sleep"), readFile(QStringLiteral("/bin/sleep")));
        EXPECT_EQ(m_site.installedTree().keys(), expected.keys());
        EXPECT_TRUE(m_site.installedTree() == expected);
        // The tree maps hold files only, so an empty folder has to be looked for separately.
        EXPECT_TRUE(QDir(m_site.local(QStringLiteral("EmptyFolder"))).exists());
        const QString memo = child<QPlainTextEdit>(download, "Memo1")->toPlainText();
        EXPECT_TRUE(memo.startsWith(QStringLiteral("开始与服务器建立连接，请稍侯...............\n与服务器连接成功。\n"))) << memo.toStdString();
        EXPECT_TRUE(memo.contains(QStringLiteral("正在下载:中文.txt...........\n文件:中文.txt完毕!")));
        EXPECT_TRUE(memo.endsWith(QStringLiteral("升级完毕！")));
        // The server's file time is recorded, not the time of installing. The second check then
        // compares equal times and finds nothing newer.
        EXPECT_EQ(IniFile(m_site.configFile()).readString(QStringLiteral("Main"), QStringLiteral("Currtime")),
                  QStringLiteral("2024-03-05 08:09:10"));

        // Without clearing, the wait below would return at once on the messages of the first
        // check.
        m_prompter.messages.clear();
        TfrmMainUpdateCheck again(m_environment, &download);
        again.show();
        ASSERT_TRUE(waitForMessages(1));
        EXPECT_EQ(m_prompter.messages, QStringList{QStringLiteral("未发现最新版本！")});
        EXPECT_FALSE(child<QPushButton>(again, "Button2")->isVisible());
    }

    // Declared in the fixture so that it outlives the windows, which are local to the tests.
    ScriptedPrompter m_prompter;
    UpdaterEnvironment m_environment;
    int m_quits = 0;
    // Owned by the fixture, so TearDown also ends them when an assertion leaves the scenario
    // halfway.
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// Runs the scenario with the fixture's default listing, MLSD.
TEST_P(UpdaterWindowsTest, ChecksInstallsAndThenFindsNothingNewer)
{
    checkInstallAndCheckAgain();
}

// A failed check offers "重新检查", which checks again from a clean state.
TEST_P(UpdaterWindowsTest, RetryAfterAFailedCheck)
{
    // The wrong password makes the login fail, so the check stops with a connection message before
    // it can compare times.
    IniFile(m_site.configFile()).writeString(QStringLiteral("Server"), QStringLiteral("FtpPassword"), QStringLiteral("wrong"));
    TfrmMainAuto download(m_environment);
    TfrmMainUpdateCheck check(m_environment, &download);
    check.show();
    ASSERT_TRUE(waitForMessages(1));
    EXPECT_TRUE(m_prompter.messages.front().startsWith(QStringLiteral("连接服务器失败，请重新检查")));
    QPushButton* retry = child<QPushButton>(check, "Button1");
    ASSERT_TRUE(retry->isVisible());
    EXPECT_FALSE(child<QPushButton>(check, "Button2")->isVisible());

    // Only the file on disk changes while the window stays the same, so the retry must read the
    // Server section again.
    IniFile(m_site.configFile()).writeString(QStringLiteral("Server"), QStringLiteral("FtpPassword"), QStringLiteral("secret"));
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_FALSE(retry->isVisible());
    // The message of the failed check is still in the list, so the second check brings the total
    // to two.
    ASSERT_TRUE(waitForMessages(2));
    EXPECT_EQ(m_prompter.messages.last(), QStringLiteral("发现最新版本，可升级！"));
    EXPECT_TRUE(child<QPushButton>(check, "Button2")->isVisible());
    EXPECT_EQ(check.check().serverTime(), QStringLiteral("2024-03-05 08:09:10"));
}

// A download window shown without a check before has no remote folder: it says so and stays open.
TEST_P(UpdaterWindowsTest, DownloadWithoutACheckHasNoPath)
{
    TfrmMainAuto download(m_environment);
    download.show();
    ASSERT_TRUE(waitForMessages(1));
    EXPECT_EQ(m_prompter.messages, QStringList{QStringLiteral("无效的路径信息！")});
    // No quit and an unchanged main program show that the step stopped before it installed
    // anything.
    EXPECT_EQ(m_quits, 0);
    EXPECT_EQ(readFile(m_site.local(QStringLiteral("Lumora"))), "old main program");
}

// A TEST_P suite runs only once it is instantiated, and each fixture class needs its own
// instantiation.
LUMORA_INSTANTIATE_BACKENDS(UpdaterWindowsTest);

// A server without MLSD lists its folders with LIST: the same road, with Unix lines (month first, ISO
// or day-first dates) and with DOS lines.
class UpdaterWindowsUnixListTest : public UpdaterWindowsTest {
protected:
    // gtest builds a fixture without arguments, so every listing format gets a class whose default
    // constructor passes it on.
    UpdaterWindowsUnixListTest()
        : UpdaterWindowsTest(Listing::UnixList)
    {
    }
};

class UpdaterWindowsIsoListTest : public UpdaterWindowsTest {
protected:
    UpdaterWindowsIsoListTest()
        : UpdaterWindowsTest(Listing::IsoList)
    {
    }
};

class UpdaterWindowsDayFirstListTest : public UpdaterWindowsTest {
protected:
    UpdaterWindowsDayFirstListTest()
        : UpdaterWindowsTest(Listing::DayFirstList)
    {
    }
};

class UpdaterWindowsDosListTest : public UpdaterWindowsTest {
protected:
    UpdaterWindowsDosListTest()
        : UpdaterWindowsTest(Listing::DosList)
    {
    }
};

// A derived fixture does not inherit the TEST_P bodies of its base, so the scenario is stated
// again for each listing. Ordinary Unix listing lines carry no seconds, yet the scenario expects
// 08:09:10 here too.
TEST_P(UpdaterWindowsUnixListTest, ChecksInstallsAndThenFindsNothingNewer)
{
    checkInstallAndCheckAgain();
}

TEST_P(UpdaterWindowsIsoListTest, ChecksInstallsAndThenFindsNothingNewer)
{
    checkInstallAndCheckAgain();
}

TEST_P(UpdaterWindowsDayFirstListTest, ChecksInstallsAndThenFindsNothingNewer)
{
    checkInstallAndCheckAgain();
}

TEST_P(UpdaterWindowsDosListTest, ChecksInstallsAndThenFindsNothingNewer)
{
    checkInstallAndCheckAgain();
}

LUMORA_INSTANTIATE_BACKENDS(UpdaterWindowsUnixListTest);
LUMORA_INSTANTIATE_BACKENDS(UpdaterWindowsIsoListTest);
LUMORA_INSTANTIATE_BACKENDS(UpdaterWindowsDayFirstListTest);
LUMORA_INSTANTIATE_BACKENDS(UpdaterWindowsDosListTest);

// The download window over an update site, with the folder's update settings written; the update
// database is not needed once the check has run.
class DownloadWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_site.ready()) << m_site.failure().toStdString();
        m_site.writeMain(QStringLiteral("C001"), QString(), QStringLiteral("3"), QStringLiteral("Lumora"));
        // Takes the place of a check: these are the values the check window leaves behind for
        // folder pub/v3.
        m_site.writeUpdate(QStringLiteral("pub"), QStringLiteral("v3"));
        writeServerSection(m_site.configFile(), db::ConnectionParams::sqliteFile(QStringLiteral("unused.db")), m_site.server().account());
        m_environment.programFolder = m_site.programFolder();
        m_environment.startDelayMs = 0;
        m_environment.quit = [this] { ++m_quits; };
    }

    // The fault applies to a file of this name only, so it has no effect until a test puts
    // broken.bin into the remote tree.
    UpdateSite m_site{{.broken = {QStringLiteral("broken.bin")}}};
    UpdaterEnvironment m_environment;
    int m_quits = 0;
};

// A step that stops without installing (the running programs kept, no connection, no path) leaves
// the window open; its close button ends the update program. Closed before its step, the window
// ends the program without the step.
TEST_F(DownloadWindowTest, AStoppedStepLeavesTheWindowToItsCloseButton)
{
    // One way to stop the step. The arrange function may spoil the settings, as the loop writes
    // them anew after each case; `shown` is compared as a beginning, the last line as a whole.
    struct Case {
        const char* name;
        std::function<void(UpdateSite&)> arrange;
        bool runningProgram;
        QString shown;
        // The window's last line: why it stopped.
        QString lastLine;
    };
    const Case cases[] = {
        {"ProgramsKeptRunning", [](UpdateSite&) {}, true, QStringLiteral("提示|有相关软件未退出，需要先退出才能升级，是否强制退出"),
         QStringLiteral("有相关软件未退出，升级已取消。")},
        {"ConnectionFailed",
         [](UpdateSite& s) {
             IniFile(s.configFile()).writeString(QStringLiteral("Server"), QStringLiteral("FtpPassword"), QStringLiteral("wrong"));
         },
         false, QStringLiteral("连接服务器失败"), QStringLiteral("连接失败！")},
        {"InvalidPath", [](UpdateSite& s) { s.writeUpdate(QString(), QString()); }, false, QStringLiteral("无效的路径信息！"),
         QStringLiteral("无效的路径信息！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_quits = 0;
        c.arrange(m_site);
        QProcess running;
        if (c.runningProgram) {
            running.start(copyProgram(QStringLiteral("/bin/sleep"), m_site.local(QStringLiteral("bin"))), {QStringLiteral("60")});
            ASSERT_TRUE(running.waitForStarted(5000));
        }
        // New for each case, so the wait below starts from empty lists. The answer No is what
        // keeps the running program and cancels the update in the first case.
        ScriptedPrompter prompter;
        prompter.answerYes = false;
        m_environment.prompter = &prompter;
        TfrmMainAuto download(m_environment);
        EXPECT_TRUE(download.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        download.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !prompter.messages.isEmpty() || !prompter.questions.isEmpty(); }, 30000));
        const QString shown = (prompter.questions + prompter.messages).join(QLatin1Char('\n'));
        EXPECT_TRUE(shown.startsWith(c.shown)) << shown.toStdString();
        // Gives the event loop a little more time, so that a window closing itself or quitting
        // after its prompt would be caught by the checks that follow.
        QTest::qWait(50);
        EXPECT_TRUE(download.isVisible());
        EXPECT_EQ(download.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText().split(QLatin1Char('\n')).last(), c.lastLine);
        EXPECT_EQ(m_quits, 0);
        // With no transfer under way the close is accepted at once and quits exactly once.
        EXPECT_TRUE(download.close());
        EXPECT_FALSE(download.isVisible());
        EXPECT_EQ(m_quits, 1);
        EXPECT_EQ(readFile(m_site.local(QStringLiteral("Lumora"))), "old main program");
        if (c.runningProgram) {
            // After No the program must still run. It is ended here so that the next case does not
            // meet it.
            EXPECT_EQ(running.state(), QProcess::Running);
            running.kill();
            running.waitForFinished(5000);
        }
        // Puts back the folder that InvalidPath empties and the password that ConnectionFailed
        // overwrites.
        m_site.writeUpdate(QStringLiteral("pub"), QStringLiteral("v3"));
        writeServerSection(m_site.configFile(), db::ConnectionParams::sqliteFile(QStringLiteral("unused.db")), m_site.server().account());
    }

    ScriptedPrompter prompter;
    m_environment.prompter = &prompter;
    // A delay of a minute keeps the step pending, so the window is closed before it begins.
    m_environment.startDelayMs = 60000;
    m_quits = 0;
    TfrmMainAuto download(m_environment);
    download.show();
    EXPECT_TRUE(download.close());
    EXPECT_EQ(m_quits, 1);
    // A timer left active would still start the update after the window had closed and the program
    // had ended.
    EXPECT_FALSE(download.findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());
    EXPECT_TRUE(prompter.messages.isEmpty() && prompter.questions.isEmpty());
}

// The download runs beside the window: the window shows the file being fetched and the bytes of the
// whole tree that have arrived, and answers while a large file comes in. Closed during the transfer,
// it asks: No lets the update go on to its end; Yes stops it with the installation as it was and no
// staging folder left, and the program ends.
TEST(DownloadWindowClose, ClosingDuringATransferAsksAndYesStopsWithNothingInstalled)
{
    // Each answer gets a site of its own, because the round with No really installs the files.
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "Yes" : "No");
        // Small blocks with pauses stretch the transfer long enough for the window to be closed in
        // the middle of it.
        UpdateSite site({.slow = {QStringLiteral("big.bin")}});
        ASSERT_TRUE(site.ready()) << site.failure().toStdString();
        // 2 << 20 is 2,097,152 bytes, so the file arrives in many blocks.
        writeFile(site.remote(QStringLiteral("pub/v3/big.bin")), QByteArray(2 << 20, 'b'));
        site.writeMain(QStringLiteral("C001"), QStringLiteral("2024-01-01 00:00:00"), QStringLiteral("3"), QStringLiteral("Lumora"));
        site.writeUpdate(QStringLiteral("pub"), QStringLiteral("v3"));
        writeServerSection(site.configFile(), db::ConnectionParams::sqliteFile(QStringLiteral("unused.db")), site.server().account());
        const QMap<QString, QByteArray> before = site.installedTree();
        // The tree map leaves out folders and AutoConfig.ini. This list has folders and hidden
        // entries too, so a staging folder left behind would show up.
        const std::string paths = listPaths(site.programFolder());

        ScriptedPrompter prompter;
        prompter.answerYes = stop;
        int quits = 0;
        UpdaterEnvironment environment;
        environment.programFolder = site.programFolder();
        environment.prompter = &prompter;
        environment.startDelayMs = 0;
        environment.quit = [&quits] { ++quits; };
        TfrmMainAuto download(environment);
        download.show();
        const auto* file = download.findChild<QLabel*>(QStringLiteral("lblFile"));
        const auto* bar = download.findChild<QProgressBar*>(QStringLiteral("pgbDownload"));
        ASSERT_TRUE(file && bar);
        // Both conditions are needed: the label shows that the slow file is the current one, and
        // the bar that bytes have arrived.
        ASSERT_TRUE(QTest::qWaitFor([&] { return file->text() == QStringLiteral("正在下载:big.bin") && bar->value() > 0; }, 30000))
            << prompter.messages.join(QLatin1Char('\n')).toStdString();
        // The close is refused in both rounds. Even after Yes the window first has to stop the
        // transfer, and the quit follows later through the event loop.
        EXPECT_FALSE(download.close()) << "not closed without asking";
        EXPECT_EQ(prompter.questions, QStringList{QStringLiteral("提示|正在下载更新文件，确定要取消升级吗？")});
        ASSERT_TRUE(QTest::qWaitFor([&] { return quits > 0; }, 60000));
        EXPECT_EQ(quits, 1);
        const QString memo = download.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText();
        if (stop) {
            EXPECT_TRUE(site.installedTree() == before);
            EXPECT_EQ(listPaths(site.programFolder()), paths);
            // A cancelled update shows no final message box; only the last line of the memo tells
            // of it.
            EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(memo.endsWith(QStringLiteral("升级已取消。"))) << memo.toStdString();
        } else {
            QMap<QString, QByteArray> expected = site.expectedInstalledTree();
            expected.insert(QStringLiteral("big.bin"), QByteArray(2 << 20, 'b'));
            EXPECT_TRUE(site.installedTree() == expected);
            EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("升级完毕，请重新登录软件完成帐套升级!")});
            EXPECT_EQ(bar->value(), 1000);
        }
    }
}

// The final message is the real message box: shown in front, application-modal, and the program
// ends only once the user has answered it, after an installation and after a failed one.
TEST_F(DownloadWindowTest, TheFinalMessageWaitsForTheUser)
{
    struct Case {
        const char* name;
        std::function<void(UpdateSite&)> arrange;
        QString message;
    };
    // The order matters: broken.bin stays in the remote tree once written, so the installation
    // that must succeed comes first.
    const Case cases[] = {
        {"Installed", [](UpdateSite&) {}, QStringLiteral("升级完毕，请重新登录软件完成帐套升级!")},
        {"Failed", [](UpdateSite& s) { writeFile(s.remote(QStringLiteral("pub/v3/broken.bin")), QByteArray(1000, 'b')); },
         QStringLiteral("升级失败，请重试，原因：")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(m_site);
        m_quits = 0;
        WidgetPrompter prompter;
        m_environment.prompter = &prompter;
        TfrmMainAuto download(m_environment);
        QString shownText;
        bool shownModal = false;
        // Starts at -1, so the check for 0 fails if the box was never seen.
        int quitsWhileShown = -1;
        QTimer answer;
        // The real message box holds up the window's step in an event loop of its own, so the
        // answer has to come from a timer that fires inside that loop.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The box is not up yet; the next tick, 20 ms later, looks again.
            if (!box || !box->isVisible())
                return;
            // Stopped first, because the qWait below runs the event loop and another tick would
            // enter this handler a second time.
            answer.stop();
            shownText = box->text();
            shownModal = box->windowModality() == Qt::ApplicationModal;
            quitsWhileShown = m_quits;
            // The user takes a moment to read it.
            QTest::qWait(200);
            // A window that quit without waiting for the answer would have had 200 ms to do so.
            EXPECT_EQ(m_quits, 0);
            box->button(QMessageBox::Ok)->click();
        });
        answer.start(20);
        download.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_quits > 0; }, 60000));
        // Only the beginning is compared, since the failure text goes on with its reason.
        EXPECT_TRUE(shownText.startsWith(c.message)) << shownText.toStdString();
        EXPECT_TRUE(shownModal);
        EXPECT_EQ(quitsWhileShown, 0);
        EXPECT_EQ(m_quits, 1);
    }
}

} // namespace
