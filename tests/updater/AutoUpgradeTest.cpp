/*
 * Runs the updater against a local FTP server and a throwaway program folder, and judges it by the
 * files left on disk as well as by what it says. The common path is to build an UpdateSite, write
 * its settings, arrange a fault or special files, run AutoUpgrade and compare the trees. A run
 * that fails must leave the folder as it was; one that succeeds must match the expected tree. A
 * move observer lets two tests act in the middle of the final moves, to copy the folder or to
 * start a second process. Settings are written before the run, which reads them from the program
 * folder.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

#include "platform/ini/IniFile.h"
#include "tests/updater/UpdaterTestSupport.h"
#include "updater/AutoUpgrade.h"
#include "updater/UpdateRun.h"

using namespace lumora;
using namespace lumora::updater;
using namespace lumora::updater::test;

namespace {

// Holds the log in memory. clear() really empties it, so a run that clears the log first leaves
// just its own lines to be compared.
class RecordedLog : public ProgressLog {
public:
    void clear() override { lines.clear(); }
    void add(const QString& line) override { lines << line; }
    QStringList lines;
};

using SiteStep = std::function<void(UpdateSite&)>;

// An installation that stops before its end: what the user is told, with the real reason, what the
// log says, and an installation left exactly as it was; once the cause is put right, a retry
// installs everything.
struct FailureCase {
    // Also becomes the test's name suffix, so it must be unique and made of letters, digits and
    // underscores, as gtest requires.
    const char* name;
    // Runs last in the preparation but before the snapshots: whatever it changes in the program
    // folder belongs to the state that must survive.
    SiteStep arrange;
    AutoUpgrade::Outcome outcome;
    QString messagePrefix;
    // Compared with the log's last line; left empty, it demands an empty log instead.
    QString lastLogLine;
    // What the message must name after its prefix.
    QString reason;
    // Puts right what made the installation fail.
    SiteStep repair;
    // Handed to the UpdateSite's constructor, so arrange() comes too late to set them; the cases
    // that use them are repaired by restartServer().
    ServerFaults faults = {};
    Listing listing = Listing::Mlsd;
    // A line the log must hold besides its last one.
    QString loggedLine = {};
};

// No particular reason is expected here: the message is judged by its start, which is also the
// last log line.
FailureCase pathFailure(const char* name, SiteStep arrange, SiteStep repair)
{
    return {name,    std::move(arrange), AutoUpgrade::Outcome::InvalidPath, QStringLiteral("无效的路径信息！"), QStringLiteral("无效的路径信息！"),
            QString(), std::move(repair)};
}

// Message and log differ for these cases: the user gets the cause after the line break, the log
// ends with a short line of its own.
FailureCase connectFailure(const char* name, SiteStep arrange, const QString& reason, SiteStep repair)
{
    // The server's text on a line of its own.
    return {name, std::move(arrange), AutoUpgrade::Outcome::ConnectFailed, QStringLiteral("连接服务器失败\n"), QStringLiteral("连接失败！"), reason,
            std::move(repair)};
}

// The last three parameters serve the cases whose fault lies in how the server behaves; the others
// keep the defaults and spoil files or permissions instead.
FailureCase installFailure(const char* name, SiteStep arrange, const QString& reason, SiteStep repair, ServerFaults faults = {},
                           Listing listing = Listing::Mlsd, const QString& loggedLine = {})
{
    return {name, std::move(arrange), AutoUpgrade::Outcome::InstallFailed, QStringLiteral("升级失败，请重试，原因："), QStringLiteral("升级失败！"),
            reason, std::move(repair), std::move(faults), listing, loggedLine};
}

// gtest finds this by argument-dependent lookup, so it has to stay in FailureCase's namespace;
// without it a failure would print the struct's raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Rewrites just these two keys, so a case spoils exactly the address or the password it passes.
void setFtp(UpdateSite& site, const QString& server, const QString& password)
{
    IniFile ini(site.configFile());
    ini.writeString(QStringLiteral("Server"), QStringLiteral("FtpServer"), server);
    ini.writeString(QStringLiteral("Server"), QStringLiteral("FtpPassword"), password);
}

// The port is known only once the site's server runs, so the right address is put together at the
// time of the call.
void setRightFtp(UpdateSite& site)
{
    setFtp(site, QStringLiteral("127.0.0.1:%1").arg(site.server().port()), QStringLiteral("secret"));
}

// Points the update at pub/v3, the remote tree in which the cases plant their files.
void setRightUpdate(UpdateSite& site)
{
    site.writeUpdate(QStringLiteral("pub"), QStringLiteral("v3"));
}

// The execute bits stay set either way: the folder can still be entered and listed, while
// creating, renaming or removing entries in it fails. A failed ASSERT_TRUE returns from this
// helper, not from the calling test.
void setWritable(const QString& folder, bool writable)
{
    const QFile::Permissions readAndEnter =
        QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(folder, writable ? readAndEnter | QFile::WriteOwner : readAndEnter));
}

void removeRemote(UpdateSite& site, const QString& path)
{
    ASSERT_TRUE(QFile::remove(site.remote(path))) << path.toStdString();
}

// Gives the member call the shape of a SiteStep, so that it can be named as a repair in the case
// table.
void restartServer(UpdateSite& site)
{
    site.restartServer();
}

// Backslashes are ordinary characters in a Linux file name, so this is one file in the folder
// `er`. Its name would climb out of the tree if they were read as separators.
const QString kDeepCraftedName = QStringLiteral("pub/v3/PDAPrint/deep/er/..\\..\\..\\..\\evil.txt");

class AutoUpgradeFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(AutoUpgradeFailure, ChangesNothingNamesTheReasonAndARetryInstallsAll)
{
    const FailureCase& c = GetParam();
    UpdateSite site(c.faults, c.listing);
    ASSERT_TRUE(site.ready()) << site.failure().toStdString();
    site.writeMain(QStringLiteral("C001"), QStringLiteral("2024-01-01 00:00:00"), QStringLiteral("3"), QStringLiteral("Lumora"));
    setRightUpdate(site);
    writeServerSection(site.configFile(), db::ConnectionParams::sqliteFile(QStringLiteral("unused.db")), site.server().account());
    // The healthy settings are written first, so that the case's own step is what makes the run
    // fail.
    c.arrange(site);
    // Two snapshots, as they show different things: the map holds the files' contents, while the
    // path list would also show a new folder with nothing in it.
    const QMap<QString, QByteArray> filesBefore = site.installedTree();
    const std::string pathsBefore = listPaths(site.programFolder());

    ScriptedPrompter prompter;
    RecordedLog log;
    {
        // Lives for the failing step alone; the checks, the repair and the retry run after it is
        // gone.
        const PermissionsBind bind;
        AutoUpgrade upgrade(site.programFolder(), prompter, log);
        EXPECT_EQ(upgrade.step(), c.outcome);
    }
    // Fatal, since front() needs an element; it also rules out a second message for the same
    // failure.
    ASSERT_EQ(prompter.messages.size(), 1) << prompter.messages.join(QLatin1Char('\n')).toStdString();
    const QString message = prompter.messages.front();
    EXPECT_TRUE(message.startsWith(c.messagePrefix)) << message.toStdString();
    EXPECT_TRUE(message.contains(c.reason)) << message.toStdString();
    // A text about cancelling would mean that breaking off the run had covered up its real cause.
    EXPECT_FALSE(message.contains(QLatin1String("canceled"))) << message.toStdString();
    // On an empty log, value() gets index -1 and yields an empty string, so the comparison fails
    // without a crash.
    if (c.lastLogLine.isEmpty())
        EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(QLatin1Char('\n')).toStdString();
    else
        EXPECT_EQ(log.lines.value(log.lines.size() - 1), c.lastLogLine);
    if (!c.loggedLine.isEmpty()) {
        EXPECT_TRUE(log.lines.contains(c.loggedLine)) << log.lines.join(QLatin1Char('\n')).toStdString();
    }
    // Every old file byte for byte, no new file or folder, no staging folder left.
    EXPECT_TRUE(site.installedTree() == filesBefore);
    EXPECT_EQ(listPaths(site.programFolder()), pathsBefore);
    // The time must still be the one written above: a later one would record an update that did
    // not take place.
    EXPECT_EQ(IniFile(site.configFile()).readString(QStringLiteral("Main"), QStringLiteral("Currtime")),
              QStringLiteral("2024-01-01 00:00:00"));
    // Nothing is written outside the program folder.
    EXPECT_FALSE(QFile::exists(QDir(site.programFolder()).filePath(QStringLiteral("../evil.txt"))));

    // The messages are cleared next because the retry's are compared as a whole. The retry uses a
    // new AutoUpgrade, so it has nothing but the folder to go by.
    c.repair(site);
    prompter.messages.clear();
    AutoUpgrade retry(site.programFolder(), prompter, log);
    EXPECT_EQ(retry.step(), AutoUpgrade::Outcome::Installed);
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("升级完毕，请重新登录软件完成帐套升级!")});
    EXPECT_TRUE(site.installedTree() == site.expectedInstalledTree());
    EXPECT_FALSE(QFileInfo::exists(site.local(QStringLiteral(".TavroAuto-update"))));
    // Differs from the time written at the start, which shows that the settings were brought
    // forward along with the files.
    EXPECT_EQ(IniFile(site.configFile()).readString(QStringLiteral("Main"), QStringLiteral("Currtime")),
              QStringLiteral("2024-03-05 08:09:10"));
}

// Each row pairs a fault with the text that must reach the user and the step that removes the
// fault. In FileArrivesShort the library's content `new library` is 11 bytes and half of it is
// sent, 11 / 2 = 5, with the transfer ending as if complete. In FolderLinkedToItsParent, Data/loop
// leads back to v3, so the walk would go v3/Data/loop/Data/loop and on without end if depth were
// not limited. The closing lambda turns the case names into test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoUpgradeFailure,
    ::testing::Values(
        pathFailure("EmptyPath", [](UpdateSite& s) { s.writeUpdate(QString(), QStringLiteral("v3")); }, setRightUpdate),
        pathFailure("EmptyFileName", [](UpdateSite& s) { s.writeUpdate(QStringLiteral("pub"), QString()); }, setRightUpdate),
        connectFailure("WrongFtpPassword",
                       [](UpdateSite& s) { setFtp(s, QStringLiteral("127.0.0.1:%1").arg(s.server().port()), QStringLiteral("wrong")); },
                       QStringLiteral("530"), setRightFtp),
        connectFailure("ClosedPort",
                       [](UpdateSite& s) { setFtp(s, QStringLiteral("127.0.0.1:%1").arg(closedPort()), QStringLiteral("secret")); },
                       QStringLiteral("connect"), setRightFtp),
        connectFailure("MissingRemoteFolder", [](UpdateSite& s) { s.writeUpdate(QStringLiteral("nothere"), QStringLiteral("v3")); },
                       QStringLiteral("nothere"), setRightUpdate),
        // The library's transfer breaks off, and the server says so.
        installFailure("FileBreaksOffMidWalk", [](UpdateSite& s) { writeFile(s.local(QStringLiteral("libcore.so")), "old library"); },
                       QStringLiteral("426"), restartServer, {.broken = {QStringLiteral("libcore.so")}}),
        installFailure("ServerStopsMidFile", [](UpdateSite& s) { writeFile(s.local(QStringLiteral("libcore.so")), "old library"); },
                       QStringLiteral("partial file"), restartServer, {.stopping = {QStringLiteral("libcore.so")}}),
        // Half the file arrives as if it were all of it: only the listed size tells.
        installFailure("FileArrivesShort", [](UpdateSite&) {}, QStringLiteral("libcore.so: 5 of the 11 bytes listed arrived"), restartServer,
                       {.shortened = {QStringLiteral("libcore.so")}}),
        installFailure("FileRefused", [](UpdateSite&) {}, QStringLiteral("550"), restartServer, {.refused = {QStringLiteral("readme.txt")}}),
        installFailure("FolderCannotBeWritten", [](UpdateSite& s) { setWritable(s.local(QStringLiteral("Report")), false); },
                       QStringLiteral("Report/readme.txt: Permission denied"),
                       [](UpdateSite& s) { setWritable(s.local(QStringLiteral("Report")), true); }),
        installFailure("FileWhereTheUpdateHasAFolder", [](UpdateSite& s) { writeFile(s.local(QStringLiteral("PDAPrint")), "a file"); },
                       QStringLiteral("PDAPrint: a file stands where the update has a folder"),
                       [](UpdateSite& s) { ASSERT_TRUE(QFile::remove(s.local(QStringLiteral("PDAPrint")))); }),
        installFailure("NameWithPathSeparator", [](UpdateSite& s) { writeFile(s.remote(QStringLiteral("pub/v3/..\\evil.txt")), "outside"); },
                       QStringLiteral("invalid name on the server: '..\\evil.txt'"),
                       [](UpdateSite& s) { removeRemote(s, QStringLiteral("pub/v3/..\\evil.txt")); }),
        // Found after most of the tree has arrived.
        installFailure("CraftedNameDeepInTheTree", [](UpdateSite& s) { writeFile(s.remote(kDeepCraftedName), "outside"); },
                       QStringLiteral("invalid name on the server"), [](UpdateSite& s) { removeRemote(s, kDeepCraftedName); }),
        installFailure("NameOfTheRunsLock", [](UpdateSite& s) { writeFile(s.remote(QStringLiteral("pub/v3/.TavroAuto.lock")), "x"); },
                       QStringLiteral("invalid name on the server: '.TavroAuto.lock'"),
                       [](UpdateSite& s) { removeRemote(s, QStringLiteral("pub/v3/.TavroAuto.lock")); }),
        installFailure("NameOfTheStagingFolder", [](UpdateSite& s) { writeFile(s.remote(QStringLiteral("pub/v3/.TavroAuto-update/x")), "x"); },
                       QStringLiteral("invalid name on the server: '.TavroAuto-update'"),
                       [](UpdateSite& s) { ASSERT_TRUE(QDir(s.remote(QStringLiteral("pub/v3/.TavroAuto-update"))).removeRecursively()); }),
        installFailure("FolderLinkedToItsParent",
                       [](UpdateSite& s) { QFile::link(s.remote(QStringLiteral("pub/v3")), s.remote(QStringLiteral("pub/v3/Data/loop"))); },
                       QStringLiteral("nested too deep"), [](UpdateSite& s) { removeRemote(s, QStringLiteral("pub/v3/Data/loop")); }),
        // A line that names no file may hide one the update needs.
        installFailure("UnreadableListingLine", [](UpdateSite&) {}, QStringLiteral("? libcore.so"), restartServer,
                       {.unreadable = {QStringLiteral("libcore.so")}}, Listing::UnixList,
                       QStringLiteral("无法识别的目录行:-????????? ? ?     ?            ?            ? libcore.so"))),
    [](const auto& info) { return std::string(info.param.name); });

// The update is killed at a move: the program folder as it stood at that moment.
struct KillPoint {
    // Goes into the trace text alone, to tell which combination failed.
    const char* name;
    // After how many of the moves, given their number.
    std::function<int(int total)> after;
};

// How the next start's update ends.
struct NextRun {
    const char* name;
    // Applied once the killed folder is back in place; the steps given below change the server's
    // side, not the program folder.
    SiteStep arrange;
    AutoUpgrade::Outcome outcome;
};

// An update killed during its final moves: the next start puts the old installation back before it
// clears anything, and runs the update anew. Whether that run installs or fails, the installation is
// byte for byte the old one or the new one, settings included, never a mix of both.
TEST(AutoUpgradeKilled, TheNextStartLeavesTheOldOrTheNewInstallationNeverAMix)
{
    // With 10 moves these stop after 1, 5, 9 and 10. The last one counts as a kill too: the moves
    // are done by then, but the kept old files have not been cleared away yet.
    const KillPoint kills[] = {
        {"FirstMove", [](int) { return 1; }},
        {"MiddleMove", [](int total) { return total / 2; }},
        {"LastFileBeforeCurrtime", [](int total) { return total - 1; }},
        {"AfterTheLastMove", [](int total) { return total; }},
    };
    // One run that succeeds, one that fails before fetching files and one that fails while
    // fetching: the recovery has to hold whatever follows it.
    const NextRun runs[] = {
        {"Installs", [](UpdateSite&) {}, AutoUpgrade::Outcome::Installed},
        {"CannotConnect", [](UpdateSite& s) { ASSERT_TRUE(QDir().rename(s.remote(QStringLiteral("pub")), s.remote(QStringLiteral("moved")))); },
         AutoUpgrade::Outcome::ConnectFailed},
        {"FailsDuringTheDownload", [](UpdateSite& s) { writeFile(s.remote(QStringLiteral("pub/v3/..\\evil.txt")), "outside"); },
         AutoUpgrade::Outcome::InstallFailed},
    };
    for (const KillPoint& kill : kills) {
        for (const NextRun& run : runs) {
            SCOPED_TRACE(std::string(kill.name) + "/" + run.name);
            // A fresh site for each combination, 4 x 3 = 12 in all, since one combination may
            // alter both the program folder and the server's files.
            UpdateSite site;
            ASSERT_TRUE(site.ready()) << site.failure().toStdString();
            site.writeMain(QStringLiteral("C001"), QStringLiteral("2024-01-01 00:00:00"), QStringLiteral("3"), QStringLiteral("Lumora"));
            setRightUpdate(site);
            writeServerSection(site.configFile(), db::ConnectionParams::sqliteFile(QStringLiteral("unused.db")), site.server().account());
            const QMap<QString, QByteArray> oldFiles = readTree(site.programFolder());
            const std::string oldPaths = listPaths(site.programFolder());

            // Lies outside the program folder, so the copy survives when that folder is removed
            // below.
            QTemporaryDir killed;
            ASSERT_TRUE(killed.isValid());
            const QString atKill = killed.filePath(QStringLiteral("folder"));
            ScriptedPrompter prompter;
            RecordedLog log;
            {
                AutoUpgrade upgrade(site.programFolder(), prompter, log);
                // No process is really killed: at the chosen move the observer copies the folder,
                // and the run then goes on to its end. One run thus yields both the state at the
                // kill and the finished installation to compare with.
                upgrade.setMoveObserver([&](int done, int total) {
                    if (done == kill.after(total))
                        copyTree(site.programFolder(), atKill);
                });
                ASSERT_EQ(upgrade.step(), AutoUpgrade::Outcome::Installed) << prompter.messages.join(QLatin1Char('\n')).toStdString();
            }
            const QMap<QString, QByteArray> newFiles = readTree(site.programFolder());
            const std::string newPaths = listPaths(site.programFolder());
            // If old and new were the same, the comparisons at the end could not tell them apart.
            ASSERT_NE(newFiles, oldFiles);
            // Removed whole before the copy goes back, so no file of the finished installation
            // gets mixed into the killed state.
            ASSERT_TRUE(QDir(site.programFolder()).removeRecursively());
            copyTree(atKill, site.programFolder());
            // Confirms that the copy was taken in mid-update: the kept old files are what the next
            // start has to restore from.
            ASSERT_TRUE(QFileInfo::exists(site.local(QStringLiteral(".TavroAuto-update/old"))));

            run.arrange(site);
            prompter.messages.clear();
            AutoUpgrade next(site.programFolder(), prompter, log);
            EXPECT_EQ(next.step(), run.outcome) << prompter.messages.join(QLatin1Char('\n')).toStdString();
            const QMap<QString, QByteArray> files = readTree(site.programFolder());
            // A run that fails must end with the old files even for AfterTheLastMove, where the
            // moves were already complete: the old installation is put back before the new
            // attempt, however far the killed one had got.
            if (run.outcome == AutoUpgrade::Outcome::Installed) {
                EXPECT_TRUE(files == newFiles);
                EXPECT_EQ(listPaths(site.programFolder()), newPaths);
            } else {
                EXPECT_TRUE(files == oldFiles);
                EXPECT_EQ(listPaths(site.programFolder()), oldPaths);
                EXPECT_EQ(IniFile(site.configFile()).readString(QStringLiteral("Main"), QStringLiteral("Currtime")),
                          QStringLiteral("2024-01-01 00:00:00"));
            }
        }
    }
}

// The update program started a second time while the first run moves its files: the first holds
// the folder for its whole run, so the second says so and ends having touched nothing, neither the
// first's journal nor the files it keeps; the first completes, and the folder is the new
// installation byte for byte.
TEST(AutoUpgradeSecondStart, EndsTouchingNothingWhileTheFirstRunMovesItsFiles)
{
    UpdateSite site;
    ASSERT_TRUE(site.ready()) << site.failure().toStdString();
    site.writeMain(QStringLiteral("C001"), QStringLiteral("2024-01-01 00:00:00"), QStringLiteral("3"), QStringLiteral("Lumora"));
    setRightUpdate(site);
    writeServerSection(site.configFile(), db::ConnectionParams::sqliteFile(QStringLiteral("unused.db")), site.server().account());
    // The program lies inside the folder it updates, so it shows up in the snapshots and has to be
    // added to the expected tree at the end.
    const QString program = installUpdateProgram(site.programFolder());
    QTemporaryDir pictures;
    ASSERT_TRUE(pictures.isValid());
    // Receives the picture of what the second start shows. It lies outside the program folder and
    // so does not disturb the comparison of the trees.
    const QString picture = pictures.filePath(QStringLiteral("second-start.png"));

    ScriptedPrompter prompter;
    RecordedLog log;
    // The first run, as the program starts it.
    std::unique_ptr<UpdateRun> first = StartRun(site.programFolder(), prompter);
    // `first` has to live until the upgrade is over; if it were released earlier, the second start
    // could find the folder free.
    ASSERT_TRUE(first);
    std::string pathsBefore;
    std::string pathsAfter;
    QMap<QString, QByteArray> filesBefore;
    QMap<QString, QByteArray> filesAfter;
    // Declared out here so that its exit status can be read after the observer has returned.
    QProcess second;
    bool ended = false;
    AutoUpgrade upgrade(site.programFolder(), prompter, log);
    // The observer is called from within the first run, which stands still until it returns. The
    // second start begins and is waited for inside that pause, so a difference between the two
    // snapshots points to the second start.
    upgrade.setMoveObserver([&](int done, int total) {
        // Acts once, halfway: with 10 moves, when 5 are done.
        if (done != total / 2)
            return;
        pathsBefore = listPaths(site.programFolder());
        filesBefore = readTree(site.programFolder());
        startUpdateProgram(second, program, picture);
        // Waits up to 30 seconds. A timeout is noted here and asserted after the upgrade, as an
        // ASSERT inside the lambda would leave the lambda and not the test.
        ended = second.waitForFinished(30000);
        pathsAfter = listPaths(site.programFolder());
        filesAfter = readTree(site.programFolder());
    });
    // Other tests call step(); here the folder is already held by `first`, and RunUpgrade() does
    // the work under it.
    EXPECT_EQ(upgrade.RunUpgrade(), AutoUpgrade::Outcome::Installed) << prompter.messages.join(QLatin1Char('\n')).toStdString();
    first.reset();

    ASSERT_TRUE(ended) << "the second start is still running";
    // Tells a regular end from a crash; the exit code is not looked at.
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(QFileInfo(picture).size() > 0) << "the second start showed nothing";
    // Confirms that the moment was right: the journal was there, so the second start had something
    // it could have disturbed.
    EXPECT_NE(pathsBefore.find(".TavroAuto-update/journal"), std::string::npos) << "the first run was moving its files";
    EXPECT_EQ(pathsAfter, pathsBefore);
    EXPECT_TRUE(filesAfter == filesBefore);

    // Just the first run's message: the second start is another process and does not speak through
    // this prompter.
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("升级完毕，请重新登录软件完成帐套升级!")});
    QMap<QString, QByteArray> expected = site.expectedInstalledTree();
    expected.insert(QStringLiteral("TavroAuto"), readFile(program));
    // The names are compared first, as two lists of keys tell more on a failure than the plain
    // false of the content comparison.
    EXPECT_EQ(site.installedTree().keys(), expected.keys());
    EXPECT_TRUE(site.installedTree() == expected);
    EXPECT_EQ(IniFile(site.configFile()).readString(QStringLiteral("Main"), QStringLiteral("Currtime")), QStringLiteral("2024-03-05 08:09:10"));
}

// Links as ProFTPD lists them under MLSD (and as LIST shows them): a link to a folder is fetched as
// that folder, a link to a file as a file with the permissions a new file gets here, never the
// link's own 0777.
class AutoUpgradeLinks : public ::testing::TestWithParam<Listing> {};

TEST_P(AutoUpgradeLinks, InstallAFolderLinkAsAFolderAndAFileLinkWithOrdinaryPermissions)
{
    UpdateSite site({}, GetParam());
    ASSERT_TRUE(site.ready()) << site.failure().toStdString();
    // The link targets are relative and so resolved from the link's own folder: Print leads to
    // pub/v3/PDAPrint, and libcore.so.1 to pub/v3/libcore.so.
    ASSERT_TRUE(QFile::link(QStringLiteral("PDAPrint"), site.remote(QStringLiteral("pub/v3/Print"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("libcore.so"), site.remote(QStringLiteral("pub/v3/libcore.so.1"))));
    site.writeMain(QStringLiteral("C001"), QString(), QStringLiteral("3"), QStringLiteral("Lumora"));
    setRightUpdate(site);
    writeServerSection(site.configFile(), db::ConnectionParams::sqliteFile(QStringLiteral("unused.db")), site.server().account());

    ScriptedPrompter prompter;
    RecordedLog log;
    AutoUpgrade upgrade(site.programFolder(), prompter, log);
    ASSERT_EQ(upgrade.step(), AutoUpgrade::Outcome::Installed) << prompter.messages.join(QLatin1Char('\n')).toStdString();

    QMap<QString, QByteArray> expected = site.expectedInstalledTree();
    // A folder link turns into a second full copy: the same bytes are expected under Print as
    // under PDAPrint.
    expected.insert(QStringLiteral("Print/deep/er/file.bin"), expected.value(QStringLiteral("PDAPrint/deep/er/file.bin")));
    expected.insert(QStringLiteral("libcore.so.1"), "new library");
    EXPECT_EQ(site.installedTree().keys(), expected.keys());
    EXPECT_TRUE(site.installedTree() == expected);
    const QFileInfo folder(site.local(QStringLiteral("Print")));
    // isDir() follows links and would hold for a link to a folder too; isSymLink() rules that out.
    EXPECT_TRUE(folder.isDir() && !folder.isSymLink());
    // umask() cannot read the mask without setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat file = {};
    ASSERT_EQ(::stat(QFile::encodeName(site.local(QStringLiteral("libcore.so.1"))).constData(), &file), 0);
    // With a mask of 022 this is 0644; the link's own 0777 under the same mask would have given
    // 0755.
    EXPECT_EQ(file.st_mode & 07777, 0666 & ~mask);
}

// Both listing styles must lead to the same installation, so the parameter is used for building
// the site and nowhere else in the test.
INSTANTIATE_TEST_SUITE_P(Servers, AutoUpgradeLinks, ::testing::Values(Listing::MlsdLinks, Listing::UnixList),
                         [](const auto& info) { return std::string(info.param == Listing::MlsdLinks ? "MlsdLinks" : "UnixList"); });

// New files take the listed rights as far as the umask allows, never writable by group or others
// and never set-id, whatever the server lists; a file fetched through a link takes the rights of the
// file it leads to; new folders are never writable by group or others either. The update program
// runs as root here too.
class AutoUpgradeModes : public ::testing::TestWithParam<Listing> {};

TEST_P(AutoUpgradeModes, NewFilesTakeTheListedModeMaskedNeverWritableByOthersNorSetId)
{
    // The rows cover a program and a data file open to everyone, a set-id bit, and an ordinary
    // program that is also the target of the link made below.
    const struct {
        const char* name;
        int listed;
    } files[] = {{"tool", 0777}, {"data.bin", 0666}, {"setid", 04755}, {"newtool-3.0", 0755}};
    // 0 is the telling value: the system then takes away no bits, so the write bits of group and
    // others have to be dropped by the updater itself.
    for (const mode_t umask : {mode_t(022), mode_t(027), mode_t(0)}) {
        SCOPED_TRACE(umask);
        UpdateSite site({}, GetParam());
        ASSERT_TRUE(site.ready()) << site.failure().toStdString();
        for (const auto& file : files) {
            const QString path = site.remote(QStringLiteral("pub/v3/") + QLatin1String(file.name));
            writeFile(path, "contents");
            // Set explicitly, as the mode given on creation is already cut by the test's own
            // umask.
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(file.listed)), 0);
        }
        ASSERT_TRUE(QFile::link(QStringLiteral("newtool-3.0"), site.remote(QStringLiteral("pub/v3/newtool"))));
        site.writeMain(QStringLiteral("C001"), QString(), QStringLiteral("3"), QStringLiteral("Lumora"));
        setRightUpdate(site);
        writeServerSection(site.configFile(), db::ConnectionParams::sqliteFile(QStringLiteral("unused.db")), site.server().account());

        ScriptedPrompter prompter;
        RecordedLog log;
        // In force for the step alone, so the site is prepared under the ordinary mask. It is
        // restored before the assertion, because a failed ASSERT returns at once and would leave
        // the mask changed for the tests that follow.
        const mode_t before = ::umask(umask);
        const AutoUpgrade::Outcome outcome = AutoUpgrade(site.programFolder(), prompter, log).step();
        ::umask(before);
        ASSERT_EQ(outcome, AutoUpgrade::Outcome::Installed) << prompter.messages.join(QLatin1Char('\n')).toStdString();
        // lstat() looks at the entry itself, so a link left in place would show its own mode and
        // not that of its target.
        const auto modeOf = [&](const QString& name) {
            struct stat st = {};
            EXPECT_EQ(::lstat(QFile::encodeName(site.local(name)).constData(), &st), 0) << name.toStdString();
            return int(st.st_mode & 07777);
        };
        // For 0777 this gives 0755 under the masks 022 and 0, and 0750 under 027. For 04755 the
        // 0777 drops the set-id bit, and for 0666 under mask 0 the final ~022 makes it 0644.
        for (const auto& file : files)
            EXPECT_EQ(modeOf(QLatin1String(file.name)), file.listed & 0777 & ~int(umask) & ~022) << file.name;
        EXPECT_EQ(modeOf(QStringLiteral("newtool")), 0755 & ~int(umask) & ~022) << "the rights of the file it leads to";
        // 0755 has no write bits for group or others, so the extra ~022 used above would change
        // nothing here.
        EXPECT_EQ(modeOf(QStringLiteral("EmptyFolder")), 0755 & ~int(umask)) << "a new folder";
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, AutoUpgradeModes, ::testing::Values(Listing::Mlsd, Listing::UnixList),
                         [](const auto& info) { return std::string(info.param == Listing::Mlsd ? "Mlsd" : "UnixList"); });

// A server whose LIST hides names starting with "." shows them when asked with "LIST -a"; where it
// refuses the option or takes it for a path, its listing can be trusted only when it shows the
// folder's own entries, as a listing with hidden names does. A tree that cannot be trusted is not
// installed at all.
TEST(AutoUpgradeHiddenFiles, InstallsDotFilesOrRefusesATreeWhoseListingMayLackThem)
{
    using Option = ServerFaults::ListOption;
    // Fault fields that a row leaves out keep their defaults. The last row refuses the option just
    // as the second does, yet installs, since a listing with the folder's own entries shows that
    // dot names are not held back.
    const struct {
        const char* name;
        ServerFaults faults;
        bool installs;
    } cases[] = {
        {"HidesButHonoursListA", {.hidesDotFiles = true, .listOption = Option::Honoured}, true},
        {"HidesAndRefusesListA", {.hidesDotFiles = true, .listOption = Option::Refused}, false},
        {"HidesAndTakesListAForAPath", {.hidesDotFiles = true, .listOption = Option::TakenForAPath}, false},
        {"RefusesListAButListsEverything", {.listOption = Option::Refused, .listsOwnEntries = true}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateSite site(c.faults, Listing::UnixList);
        ASSERT_TRUE(site.ready()) << site.failure().toStdString();
        // One dot file at the top and one inside a dot folder further down, so names have to be
        // found at more than one depth.
        writeFile(site.remote(QStringLiteral("pub/v3/.profile")), "hidden settings");
        writeFile(site.remote(QStringLiteral("pub/v3/Data/.libs/core.so")), "hidden library");
        site.writeMain(QStringLiteral("C001"), QStringLiteral("2024-01-01 00:00:00"), QStringLiteral("3"), QStringLiteral("Lumora"));
        setRightUpdate(site);
        writeServerSection(site.configFile(), db::ConnectionParams::sqliteFile(QStringLiteral("unused.db")), site.server().account());
        const QMap<QString, QByteArray> before = site.installedTree();
        const std::string paths = listPaths(site.programFolder());

        ScriptedPrompter prompter;
        RecordedLog log;
        const AutoUpgrade::Outcome outcome = AutoUpgrade(site.programFolder(), prompter, log).step();
        if (c.installs) {
            EXPECT_EQ(outcome, AutoUpgrade::Outcome::Installed) << prompter.messages.join(QLatin1Char('\n')).toStdString();
            // The two dot files were put on the server by this test, so they have to be added to
            // the expected tree as well.
            QMap<QString, QByteArray> expected = site.expectedInstalledTree();
            expected.insert(QStringLiteral(".profile"), "hidden settings");
            expected.insert(QStringLiteral("Data/.libs/core.so"), "hidden library");
            EXPECT_TRUE(site.installedTree() == expected);
        } else {
            EXPECT_EQ(outcome, AutoUpgrade::Outcome::InstallFailed);
            ASSERT_EQ(prompter.messages.size(), 1);
            // The refusal must give its ground: an update that went ahead would report success
            // while the dot files were absent from the folder.
            EXPECT_TRUE(prompter.messages.front().contains(QLatin1String("may hide files"))) << prompter.messages.front().toStdString();
            EXPECT_FALSE(log.lines.contains(QStringLiteral("升级完毕！")));
            EXPECT_TRUE(site.installedTree() == before);
            EXPECT_EQ(listPaths(site.programFolder()), paths);
        }
    }
}

// Programs of the folder still run and the user will not end them: nothing is downloaded.
TEST(AutoUpgradeRunningPrograms, RefusalToEndThemStopsBeforeTheDownload)
{
    UpdateSite site;
    ASSERT_TRUE(site.ready()) << site.failure().toStdString();
    site.writeMain(QStringLiteral("C001"), QString(), QStringLiteral("3"), QStringLiteral("Lumora"));
    site.writeUpdate(QStringLiteral("pub"), QStringLiteral("v3"));
    writeServerSection(site.configFile(), db::ConnectionParams::sqliteFile(QStringLiteral("unused.db")), site.server().account());
    QProcess running;
    // A copy of sleep is started from inside the program folder, so the running process counts as
    // one of the folder's programs; 60 seconds is meant to outlast the test.
    running.start(copyProgram(QStringLiteral("/bin/sleep"), site.local(QStringLiteral("bin"))), {QStringLiteral("60")});
    // Without a confirmed start the updater might find nothing running and ask no question.
    ASSERT_TRUE(running.waitForStarted(5000));

    ScriptedPrompter prompter;
    // Set before the run: this is the answer to the question whether the programs should be ended.
    prompter.answerYes = false;
    RecordedLog log;
    AutoUpgrade upgrade(site.programFolder(), prompter, log);
    EXPECT_EQ(upgrade.step(), AutoUpgrade::Outcome::Declined);
    // The recorded question is the title and the text joined by `|`.
    EXPECT_EQ(prompter.questions, QStringList{QStringLiteral("提示|有相关软件未退出，需要先退出才能升级，是否强制退出")});
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("有相关软件未退出，升级已取消。")}) << "the window says why it stopped";
    // The old main program shows that nothing was installed; the process must live on too, since
    // the user declined to end it.
    EXPECT_EQ(readFile(site.local(QStringLiteral("Lumora"))), "old main program");
    EXPECT_EQ(running.state(), QProcess::Running);
    // Ended and waited for before the site goes away, as its executable lies in the site's folder.
    running.kill();
    running.waitForFinished(5000);
}

} // namespace
