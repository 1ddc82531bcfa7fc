#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/updater/UpdaterTestSupport.h"
#include "updater/UpdateRun.h"

using namespace lumora::updater;
using namespace lumora::updater::test;

namespace {

const QString kUpdateRunning = QStringLiteral("已有升级正在进行，请等它结束后再运行升级程序。");

// What an update killed during its moves leaves: "run" replaced with its old copy kept, "added.so" new.
void leaveInterruptedUpdate(const QDir& folder)
{
    writeFile(folder.filePath(QStringLiteral("run")), "new program");
    writeFile(folder.filePath(QStringLiteral(".TavroAuto-update/old/run")), "old program");
    writeFile(folder.filePath(QStringLiteral("added.so")), "new library");
    writeFile(folder.filePath(QStringLiteral(".TavroAuto-update/journal")),
              R"({"folders": [], "files": [{"path": "run", "replaces": true}, {"path": "added.so", "replaces": false}]})");
}

void expectPutBack(const QDir& folder)
{
    EXPECT_EQ(readFile(folder.filePath(QStringLiteral("run"))), "old program");
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("added.so"))));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral(".TavroAuto-update"))));
}

// The update program takes its folder at its start and then puts back what an update killed during
// its moves left. While it lives, a start on the folder is told so and touches nothing, not even
// such leftovers. Once it is killed, its lock is taken over at the next start, which puts them back.
TEST(UpdateRunLock, ALivingRunRefusesTheFolderAndAKilledRunsLockIsTakenOver)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir folder(QFileInfo(root.path()).canonicalFilePath() + QStringLiteral("/Lumora"));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const QString lock = folder.filePath(UpdateRun::lockName());
    leaveInterruptedUpdate(folder);
    QProcess holder;
    startUpdateProgram(holder, installUpdateProgram(folder.path()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(folder.filePath(QStringLiteral(".TavroAuto-update"))); }, 10000))
        << "the program put nothing back";
    EXPECT_TRUE(QFileInfo(lock).size() > 0) << "the program does not hold its folder";
    expectPutBack(folder);

    leaveInterruptedUpdate(folder);
    const std::string paths = listPaths(folder.path());
    const QMap<QString, QByteArray> files = readTree(folder.path());
    ScriptedPrompter prompter;
    EXPECT_FALSE(StartRun(folder.path(), prompter));
    EXPECT_EQ(prompter.messages, QStringList{kUpdateRunning});
    EXPECT_EQ(listPaths(folder.path()), paths);
    EXPECT_TRUE(readTree(folder.path()) == files);

    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(5000));
    ASSERT_TRUE(QFileInfo::exists(lock)) << "a killed run leaves its lock file";
    prompter.messages.clear();
    std::unique_ptr<UpdateRun> next = StartRun(folder.path(), prompter);
    ASSERT_TRUE(next);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(QLatin1Char('\n')).toStdString();
    expectPutBack(folder);

    // This run's hold refuses a start within the same process too, and ends with the run.
    EXPECT_FALSE(StartRun(folder.path(), prompter));
    EXPECT_EQ(prompter.messages, QStringList{kUpdateRunning});
    next.reset();
    EXPECT_FALSE(QFileInfo::exists(lock));
    EXPECT_TRUE(StartRun(folder.path(), prompter));
}

// A staging folder without a journal holds nothing the installation needs: left by an update
// killed once committed (the replaced files kept under old/) or by a broken download. A start
// clears it, rather than leaving it to an update that may never come; the installation is kept.
TEST(UpdateRunLock, AStartClearsAStagingFolderLeftWithoutItsJournal)
{
    const struct {
        const char* name;
        const char* leftOver;
    } cases[] = {
        {"killed after its commit", ".TavroAuto-update/old/run"},
        {"download broken off", ".TavroAuto-update/new/run"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QDir folder(root.path());
        writeFile(folder.filePath(QStringLiteral("run")), "new program");
        writeFile(folder.filePath(QString::fromLatin1(c.leftOver)), "another program");
        ScriptedPrompter prompter;
        const std::unique_ptr<UpdateRun> run = StartRun(folder.path(), prompter);
        ASSERT_TRUE(run);
        EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral(".TavroAuto-update"))));
        EXPECT_EQ(readFile(folder.filePath(QStringLiteral("run"))), "new program");
    }
}

// What a run's lock file holds, with the process it names replaced by one that has ended.
QByteArray lockOfAnEndedProcess()
{
    QTemporaryDir dir;
    QLockFile probe(dir.filePath(QStringLiteral("probe.lock")));
    EXPECT_TRUE(probe.tryLock(0));
    QByteArray contents = readFile(dir.filePath(QStringLiteral("probe.lock")));
    probe.unlock();
    QProcess ended;
    ended.start(QStringLiteral("sleep"), {QStringLiteral("0")});
    EXPECT_TRUE(ended.waitForStarted());
    const qint64 pid = ended.processId();
    EXPECT_TRUE(ended.waitForFinished());
    return QByteArray::number(pid) + contents.mid(contents.indexOf('\n'));
}

// A lock no living run holds is taken over and the update runs: one a run killed (or a power cut)
// left empty or with what cannot be read as a lock, or one naming a process of this computer that is
// gone. A lock file a run may be writing right now, made a moment ago or held by its maker, is a
// living run's: the start ends touching nothing.
TEST(UpdateRunLock, ALockNoLivingRunHoldsIsTakenOver)
{
    const QDateTime longAgo = QDateTime::currentDateTime().addSecs(-14 * 60);
    const struct {
        const char* name;
        QByteArray contents;
        QDateTime made;
        bool heldByItsMaker;
        bool takenOver;
    } cases[] = {
        {"empty", QByteArray(), longAgo, false, true},
        {"zeros a power cut left", QByteArray(64, '\0'), longAgo, false, true},
        {"not a lock", "ready\n", longAgo, false, true},
        {"a process that is gone", lockOfAnEndedProcess(), longAgo, false, true},
        {"empty, made a moment ago", QByteArray(), QDateTime(), false, false},
        {"empty, held by its maker", QByteArray(), longAgo, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QDir folder(root.path());
        const QString lock = folder.filePath(UpdateRun::lockName());
        leaveInterruptedUpdate(folder);
        writeFile(lock, c.contents, c.made);
        const int maker = c.heldByItsMaker ? ::open(QFile::encodeName(lock).constData(), O_RDONLY | O_CLOEXEC) : -1;
        if (c.heldByItsMaker) {
            ASSERT_EQ(::flock(maker, LOCK_EX | LOCK_NB), 0);
        }
        const std::string paths = listPaths(folder.path());
        const QMap<QString, QByteArray> files = readTree(folder.path());
        ScriptedPrompter prompter;
        const std::unique_ptr<UpdateRun> run = StartRun(folder.path(), prompter);
        if (maker >= 0)
            ::close(maker);
        if (!c.takenOver) {
            EXPECT_FALSE(run);
            EXPECT_EQ(prompter.messages, QStringList{kUpdateRunning});
            EXPECT_EQ(listPaths(folder.path()), paths);
            EXPECT_TRUE(readTree(folder.path()) == files);
            continue;
        }
        ASSERT_TRUE(run) << prompter.messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(QLatin1Char('\n')).toStdString();
        expectPutBack(folder);
        qint64 pid = 0;
        QString host;
        QString application;
        EXPECT_TRUE(QLockFile(lock).getLockInfo(&pid, &host, &application));
        EXPECT_EQ(pid, QCoreApplication::applicationPid()) << "the lock names this run";
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral(".TavroAuto*")}, QDir::Files | QDir::Hidden), QStringList{UpdateRun::lockName()});
    }
}

// The user a test runs the update as, when the tests run as root: one who may not open or remove
// another's files the way root may.
constexpr uid_t kUser = 65534;
constexpr gid_t kUserGroup = 65534;

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

// Hands a folder tree to the user the update runs as, and lets him reach it.
void giveToTheUser(const QString& tree, const QString& reachedThrough)
{
    ASSERT_EQ(::chmod(QFile::encodeName(reachedThrough).constData(), 0755), 0);
    if (!runningAsRoot())
        return;
    QStringList paths{tree};
    QDirIterator it(tree, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    for (const QString& path : paths)
        ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), kUser, kUserGroup), 0) << path.toStdString();
}

// This process acts as that user for the scope (as itself when it is not root).
class AsTheUser {
public:
    AsTheUser()
    {
        if (runningAsRoot()) {
            EXPECT_EQ(::setegid(kUserGroup), 0);
            EXPECT_EQ(::seteuid(kUser), 0);
        }
    }
    ~AsTheUser()
    {
        if (runningAsRoot()) {
            EXPECT_EQ(::seteuid(0), 0);
            EXPECT_EQ(::setegid(0), 0);
        }
    }
    AsTheUser(const AsTheUser&) = delete;
    AsTheUser& operator=(const AsTheUser&) = delete;
};

// A file of the given contents, time and rights, made by this process (root, when the tests run as
// root: a run under sudo).
void writeLockFile(const QString& path, const QByteArray& contents, const QDateTime& made, mode_t mode)
{
    writeFile(path, contents, made);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Run as a user who is not root, the update program takes over a lock file and the guard of its
// removal that he may not open: left with no rights at all, by a run of root (sudo) that was killed.
// It puts back what the killed run left and ends its own run leaving no lock behind.
TEST(UpdateRunLock, TheUpdateProgramTakesOverLocksItsUserCannotOpen)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir folder(QFileInfo(root.path()).canonicalFilePath() + QStringLiteral("/Lumora"));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    leaveInterruptedUpdate(folder);
    const QString program = installUpdateProgram(folder.path());
    giveToTheUser(folder.path(), root.path());
    const QDateTime longAgo = QDateTime::currentDateTime().addSecs(-10 * 60);
    for (const QString& name : {UpdateRun::lockName(), UpdateRun::lockName() + QStringLiteral(".rmlock")})
        writeLockFile(folder.filePath(name), QByteArray(), longAgo, 0);

    QProcess run;
    if (runningAsRoot()) {
        run.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kUserGroup) != 0 || ::setuid(kUser) != 0)
                ::_exit(127);
        });
    }
    startUpdateProgram(run, program, folder.filePath(QStringLiteral("front.png")));
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    expectPutBack(folder);
    const QStringList left = folder.entryList({QStringLiteral(".TavroAuto*")}, QDir::Files | QDir::Hidden | QDir::System);
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
}

// A start by a user who is not root, on lock files he may not open or rewrite. One no living run
// holds is taken over once it is older than a moment, and so is the guard of its removal; one a
// living run holds, or made a moment ago, stays and the start ends touching nothing. One that cannot
// be removed is named.
TEST(UpdateRunLock, LocksTheUserMayNotOpenOrRewrite)
{
    const QDateTime longAgo = QDateTime::currentDateTime().addSecs(-14 * 60);
    const QString lockName = UpdateRun::lockName();
    const QString guardName = lockName + QStringLiteral(".rmlock");
    enum class Outcome { Runs, Refused, Named };
    const struct {
        const char* name;
        QByteArray contents;
        mode_t mode;
        QDateTime made;
        std::optional<QDateTime> guardMade;
        bool heldByALivingRun;
        bool folderWritable;
        Outcome outcome;
    } cases[] = {
        {"without rights", QByteArray(), 0, longAgo, std::nullopt, false, true, Outcome::Runs},
        {"without rights, behind a guard without rights", QByteArray(), 0, longAgo, longAgo, false, true, Outcome::Runs},
        {"of a gone process, read only", lockOfAnEndedProcess(), 0444, longAgo, std::nullopt, false, true, Outcome::Runs},
        {"of a gone process, behind a guard without rights", lockOfAnEndedProcess(), 0644, longAgo, longAgo, false, true, Outcome::Runs},
        {"without rights, held by a living run", QByteArray(), 0, longAgo, std::nullopt, true, true, Outcome::Refused},
        {"without rights, made a moment ago", QByteArray(), 0, QDateTime::currentDateTime(), std::nullopt, false, true, Outcome::Refused},
        {"without rights, its guard made a moment ago", QByteArray(), 0, longAgo, QDateTime::currentDateTime(), false, true, Outcome::Refused},
        {"without rights, in a folder the user may not write", QByteArray(), 0, longAgo, std::nullopt, false, false, Outcome::Named},
        {"without rights, behind a guard, in a folder the user may not write", QByteArray(), 0, longAgo, longAgo, false, false,
         Outcome::Named},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QDir folder(QFileInfo(root.path()).canonicalFilePath() + QStringLiteral("/Lumora"));
        ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
        giveToTheUser(folder.path(), root.path());
        const QString lock = folder.filePath(lockName);
        writeFile(lock, c.contents, c.made);
        const int holder = c.heldByALivingRun ? ::open(QFile::encodeName(lock).constData(), O_RDONLY | O_CLOEXEC) : -1;
        if (c.heldByALivingRun) {
            ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), c.mode), 0);
        if (c.guardMade)
            writeLockFile(folder.filePath(guardName), QByteArray(), *c.guardMade, 0);
        if (!c.folderWritable) {
            ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0555), 0);
        }
        const QStringList files = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
        ScriptedPrompter prompter;
        {
            const AsTheUser user;
            std::unique_ptr<UpdateRun> run = StartRun(folder.path(), prompter);
            EXPECT_EQ(bool(run), c.outcome == Outcome::Runs) << prompter.messages.join(QLatin1Char('\n')).toStdString();
            if (run) {
                EXPECT_TRUE(QFileInfo(lock).size() > 0) << "the lock is this run's";
            }
        }
        if (holder >= 0)
            ::close(holder);
        ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
        switch (c.outcome) {
        case Outcome::Runs:
            EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(QLatin1Char('\n')).toStdString();
            break;
        case Outcome::Refused:
            EXPECT_EQ(prompter.messages, QStringList{kUpdateRunning});
            EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden | QDir::System), files);
            break;
        case Outcome::Named:
            ASSERT_EQ(prompter.messages.size(), 1);
            EXPECT_TRUE(prompter.messages.first().startsWith(QStringLiteral("升级锁文件无法删除"))) << prompter.messages.first().toStdString();
            EXPECT_TRUE(prompter.messages.first().contains(lock)) << prompter.messages.first().toStdString();
            EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden | QDir::System), files);
            break;
        }
    }
}

// Starts that find one lock no living run holds at the same moment: one takes it over, the others
// end as a second start during a living run does; also when the lock is one their user may not open.
TEST(UpdateRunLock, OfStartsThatFindOneAbandonedLockTogetherOneProceeds)
{
    for (int round = 0; round < 40; ++round) {
        const bool withoutRights = round % 2 == 1;
        SCOPED_TRACE(testing::Message() << round << (withoutRights ? " without rights" : ""));
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString lock = QDir(root.path()).filePath(UpdateRun::lockName());
        if (withoutRights)
            giveToTheUser(root.path(), root.path());
        writeLockFile(lock, QByteArray(), QDateTime::currentDateTime().addSecs(-60), withoutRights ? 0 : 0644);
        std::optional<AsTheUser> user;
        if (withoutRights)
            user.emplace();
        constexpr int kStarts = 6;
        std::vector<std::unique_ptr<UpdateRun>> runs(kStarts);
        std::atomic<int> ready{0};
        std::vector<std::thread> starts;
        for (int i = 0; i < kStarts; ++i) {
            starts.emplace_back([&, i] {
                ++ready;
                while (ready < kStarts)
                    std::this_thread::yield();
                runs[i] = std::make_unique<UpdateRun>(root.path());
            });
        }
        for (std::thread& start : starts)
            start.join();
        int held = 0;
        for (const auto& run : runs)
            held += run->held() ? 1 : 0;
        EXPECT_EQ(held, 1);
        EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList{UpdateRun::lockName()});
    }
}

} // namespace
