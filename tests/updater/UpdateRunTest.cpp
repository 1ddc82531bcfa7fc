#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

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

} // namespace
