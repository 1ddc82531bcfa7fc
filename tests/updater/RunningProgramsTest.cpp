#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/updater/UpdaterTestSupport.h"
#include "updater/RunningPrograms.h"

using namespace lumora::updater;
using namespace lumora::updater::test;

namespace {

QStringList executables(const QList<RunningProgram>& programs)
{
    QStringList paths;
    for (const RunningProgram& p : programs)
        paths << p.executable;
    paths.sort();
    return paths;
}

class RunningProgramsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        // Resolved, because the system reports executables by their resolved paths.
        const QString root = QFileInfo(m_root.path()).canonicalFilePath();
        m_programFolder = root + QStringLiteral("/Lumora");
        m_otherFolder = root + QStringLiteral("/OtherInstall");
    }

    void TearDown() override
    {
        for (auto& process : m_processes) {
            process->kill();
            process->waitForFinished(5000);
        }
    }

    QProcess& start(const QString& program, const QStringList& arguments)
    {
        m_processes.push_back(std::make_unique<QProcess>());
        QProcess& process = *m_processes.back();
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForStarted(5000)) << program.toStdString();
        return process;
    }

    QTemporaryDir m_root;
    QString m_programFolder;
    QString m_otherFolder;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// Programs of the folder are found by their full path, at any depth; a program of the same name in
// another installation is neither listed nor ended.
TEST_F(RunningProgramsTest, EndsTheFoldersProgramsAndSparesTheSameNameElsewhere)
{
    const QString mine = copyProgram(QStringLiteral("/bin/sleep"), m_programFolder + QStringLiteral("/bin"));
    const QString theirs = copyProgram(QStringLiteral("/bin/sleep"), m_otherFolder);
    QProcess& minesProcess = start(mine, {QStringLiteral("60")});
    QProcess& theirsProcess = start(theirs, {QStringLiteral("60")});

    const QList<RunningProgram> found = CollectRunningExes(m_programFolder);
    ASSERT_EQ(executables(found), QStringList{mine});
    EXPECT_EQ(found.front().pid, minesProcess.processId());

    EXPECT_TRUE(KillListedProcesses(m_programFolder, found, 5000).isEmpty());
    EXPECT_TRUE(minesProcess.waitForFinished(5000));
    EXPECT_EQ(theirsProcess.state(), QProcess::Running);
    EXPECT_EQ(executables(CollectRunningExes(m_otherFolder)), QStringList{theirs});
}

// The folder's own name as a prefix of another folder ("Lumora" and "Lumora2") is not the folder.
TEST_F(RunningProgramsTest, AFolderWhoseNameStartsAlikeIsAnotherFolder)
{
    const QString sibling = copyProgram(QStringLiteral("/bin/sleep"), m_programFolder + QStringLiteral("2"));
    start(sibling, {QStringLiteral("60")});
    EXPECT_TRUE(CollectRunningExes(m_programFolder).isEmpty());
    EXPECT_EQ(executables(CollectRunningExes(m_programFolder + QStringLiteral("2"))), QStringList{sibling});
}

// A program that ignores the request to terminate is killed once the wait is over.
TEST_F(RunningProgramsTest, AProgramThatIgnoresTerminateIsKilled)
{
    const QString shell = copyProgram(QStringLiteral("/bin/sh"), m_programFolder);
    QProcess& process = start(shell, {QStringLiteral("-c"), QStringLiteral("trap '' TERM; read line")});
    // Let the shell set its trap before it is asked to go.
    QThread::msleep(200);
    const QList<RunningProgram> found = CollectRunningExes(m_programFolder);
    ASSERT_EQ(executables(found), QStringList{shell});

    EXPECT_TRUE(KillListedProcesses(m_programFolder, found, 300).isEmpty());
    EXPECT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
}

// The update program itself runs from the folder it updates and is never listed.
TEST_F(RunningProgramsTest, OwnProcessIsNotListed)
{
    const QString ownFolder = QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath();
    for (const RunningProgram& p : CollectRunningExes(ownFolder))
        EXPECT_NE(p.pid, QCoreApplication::applicationPid());
}

} // namespace
