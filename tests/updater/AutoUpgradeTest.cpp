#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

#include "platform/ini/IniFile.h"
#include "tests/updater/UpdaterTestSupport.h"
#include "updater/AutoUpgrade.h"

using namespace lumora;
using namespace lumora::updater;
using namespace lumora::updater::test;

namespace {

class RecordedLog : public ProgressLog {
public:
    void clear() override { lines.clear(); }
    void add(const QString& line) override { lines << line; }
    QStringList lines;
};

// An installation that stops before its end: what the user is told, what the log says, and what
// must be left on disk.
struct FailureCase {
    const char* name;
    std::function<void(UpdateSite&)> arrange;
    AutoUpgrade::Outcome outcome;
    QString messagePrefix;
    QString lastLogLine;
    // Files of the program folder that must still hold their old content.
    QMap<QString, QByteArray> untouched;
    ServerFaults faults = {};
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

void setFtp(UpdateSite& site, const QString& server, const QString& password)
{
    IniFile ini(site.configFile());
    ini.writeString(QStringLiteral("Server"), QStringLiteral("FtpServer"), server);
    ini.writeString(QStringLiteral("Server"), QStringLiteral("FtpPassword"), password);
}

const QMap<QString, QByteArray> kOldMainProgram{{QStringLiteral("Lumora"), "old main program"}};

class AutoUpgradeFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(AutoUpgradeFailure, StopsWithItsMessageAndKeepsOldFiles)
{
    const FailureCase& c = GetParam();
    UpdateSite site(c.faults);
    ASSERT_TRUE(site.ready()) << site.failure().toStdString();
    site.writeMain(QStringLiteral("C001"), QStringLiteral("2024-01-01 00:00:00"), QStringLiteral("3"), QStringLiteral("Lumora"));
    site.writeUpdate(QStringLiteral("pub"), QStringLiteral("v3"));
    writeServerSection(site.configFile(), db::ConnectionParams::sqliteFile(QStringLiteral("unused.db")), site.server().account());
    c.arrange(site);

    ScriptedPrompter prompter;
    RecordedLog log;
    AutoUpgrade upgrade(site.programFolder(), prompter, log);
    EXPECT_EQ(upgrade.step(), c.outcome);
    ASSERT_EQ(prompter.messages.size(), 1) << prompter.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(prompter.messages.front().startsWith(c.messagePrefix)) << prompter.messages.front().toStdString();
    if (c.lastLogLine.isEmpty())
        EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(QLatin1Char('\n')).toStdString();
    else
        EXPECT_EQ(log.lines.value(log.lines.size() - 1), c.lastLogLine);
    for (auto it = c.untouched.begin(); it != c.untouched.end(); ++it)
        EXPECT_EQ(readFile(site.local(it.key())), it.value()) << it.key().toStdString();
    EXPECT_EQ(IniFile(site.configFile()).readString(QStringLiteral("Main"), QStringLiteral("Currtime")),
              QStringLiteral("2024-01-01 00:00:00"));
    // Nothing is written outside the program folder.
    EXPECT_FALSE(QFile::exists(QDir(site.programFolder()).filePath(QStringLiteral("../evil.txt"))));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoUpgradeFailure,
    ::testing::Values(
        FailureCase{"EmptyPath", [](UpdateSite& s) { s.writeUpdate(QString(), QStringLiteral("v3")); },
                    AutoUpgrade::Outcome::InvalidPath, QStringLiteral("无效的路径信息！"), QString(), kOldMainProgram},
        FailureCase{"EmptyFileName", [](UpdateSite& s) { s.writeUpdate(QStringLiteral("pub"), QString()); },
                    AutoUpgrade::Outcome::InvalidPath, QStringLiteral("无效的路径信息！"), QString(), kOldMainProgram},
        FailureCase{"WrongFtpPassword",
                    [](UpdateSite& s) { setFtp(s, QStringLiteral("127.0.0.1:%1").arg(s.server().port()), QStringLiteral("wrong")); },
                    AutoUpgrade::Outcome::ConnectFailed, QStringLiteral("连接服务器失败"), QStringLiteral("连接失败！"), kOldMainProgram},
        FailureCase{"ClosedPort", [](UpdateSite& s) { setFtp(s, QStringLiteral("127.0.0.1:%1").arg(closedPort()), QStringLiteral("secret")); },
                    AutoUpgrade::Outcome::ConnectFailed, QStringLiteral("连接服务器失败"), QStringLiteral("连接失败！"), kOldMainProgram},
        FailureCase{"MissingRemoteFolder", [](UpdateSite& s) { s.writeUpdate(QStringLiteral("nothere"), QStringLiteral("v3")); },
                    AutoUpgrade::Outcome::ConnectFailed, QStringLiteral("连接服务器失败"), QStringLiteral("连接失败！"), kOldMainProgram},
        // The library's transfer breaks off: it keeps its old content whole.
        FailureCase{"FileBreaksOffMidWalk",
                    [](UpdateSite& s) { writeFile(s.local(QStringLiteral("libcore.so")), "old library"); },
                    AutoUpgrade::Outcome::InstallFailed, QStringLiteral("升级失败，请重试，原因："), QStringLiteral("升级失败！"),
                    {{QStringLiteral("libcore.so"), "old library"}}, {.broken = {QStringLiteral("libcore.so")}}},
        FailureCase{"NameWithPathSeparator",
                    [](UpdateSite& s) { writeFile(s.remote(QStringLiteral("pub/v3/..\\evil.txt")), "outside"); },
                    AutoUpgrade::Outcome::InstallFailed, QStringLiteral("升级失败，请重试，原因："), QStringLiteral("升级失败！"), {}},
        FailureCase{"FolderLinkedToItsParent",
                    [](UpdateSite& s) { QFile::link(s.remote(QStringLiteral("pub/v3")), s.remote(QStringLiteral("pub/v3/Data/loop"))); },
                    AutoUpgrade::Outcome::InstallFailed, QStringLiteral("升级失败，请重试，原因："), QStringLiteral("升级失败！"), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Programs of the folder still run and the user will not end them: nothing is downloaded.
TEST(AutoUpgradeRunningPrograms, RefusalToEndThemStopsBeforeTheDownload)
{
    UpdateSite site;
    ASSERT_TRUE(site.ready()) << site.failure().toStdString();
    site.writeMain(QStringLiteral("C001"), QString(), QStringLiteral("3"), QStringLiteral("Lumora"));
    site.writeUpdate(QStringLiteral("pub"), QStringLiteral("v3"));
    writeServerSection(site.configFile(), db::ConnectionParams::sqliteFile(QStringLiteral("unused.db")), site.server().account());
    QProcess running;
    running.start(copyProgram(QStringLiteral("/bin/sleep"), site.local(QStringLiteral("bin"))), {QStringLiteral("60")});
    ASSERT_TRUE(running.waitForStarted(5000));

    ScriptedPrompter prompter;
    prompter.answerYes = false;
    RecordedLog log;
    AutoUpgrade upgrade(site.programFolder(), prompter, log);
    EXPECT_EQ(upgrade.step(), AutoUpgrade::Outcome::Declined);
    EXPECT_EQ(prompter.questions, QStringList{QStringLiteral("提示|有相关软件未退出，需要先退出才能升级，是否强制退出")});
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_EQ(readFile(site.local(QStringLiteral("Lumora"))), "old main program");
    EXPECT_EQ(running.state(), QProcess::Running);
    running.kill();
    running.waitForFinished(5000);
}

} // namespace
