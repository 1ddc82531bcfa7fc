#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

#include "tests/updater/UpdaterTestSupport.h"
#include "updater/StagedInstall.h"
#include "updater/UpdateError.h"

using namespace lumora::updater;
using namespace lumora::updater::test;

namespace {

int modeOf(const QString& path)
{
    struct stat st = {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return int(st.st_mode & 07777);
}

// The file-system calls of an install in order, each with the path it works on relative to the
// program folder.
class RecordedCalls : public lumora::FileSystemCalls {
public:
    explicit RecordedCalls(const QString& programFolder)
        : m_folder(programFolder)
    {
    }

    bool fsyncFile(const QString& path, QString* errorText) override
    {
        record("fsyncFile", path);
        return lumora::SystemFileCalls().fsyncFile(path, errorText);
    }
    bool rename(const QString& from, const QString& to, bool replace, QString* errorText) override
    {
        record("rename", to);
        return lumora::SystemFileCalls().rename(from, to, replace, errorText);
    }
    bool fsyncDir(const QString& folder, QString* errorText) override
    {
        record("fsyncDir", folder);
        return lumora::SystemFileCalls().fsyncDir(folder, errorText);
    }
    bool remove(const QString& path, QString* errorText) override
    {
        record("remove", path);
        return lumora::SystemFileCalls().remove(path, errorText);
    }

    QStringList calls;

private:
    void record(const char* call, const QString& path)
    {
        const QString relative = m_folder.relativeFilePath(path);
        calls << QLatin1String(call) + QLatin1Char(' ') + (relative.isEmpty() ? QStringLiteral(".") : relative);
    }

    QDir m_folder;
};

// A program folder with an old version: a program only its owner may run, a library, and a folder
// of templates.
class StagedInstallTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        writeFile(local(QStringLiteral("run")), "old program");
        ASSERT_EQ(::chmod(QFile::encodeName(local(QStringLiteral("run"))).constData(), 0700), 0);
        writeFile(local(QStringLiteral("lib/core.so")), "old library");
        writeFile(local(QStringLiteral("Report/Order.frf")), "template");
    }

    QString local(const QString& path) const { return QDir(m_root.path()).filePath(path); }

    // Stages the new version: a new program, library and help file, and a folder of its own.
    void stageNewVersion(StagedInstall& staging, const QStringList& extraFiles = {})
    {
        writeFile(staging.addFile(QStringLiteral("run")), "new program");
        staging.addFolder(QStringLiteral("lib"));
        writeFile(staging.addFile(QStringLiteral("lib/core.so")), "new library");
        staging.addFolder(QStringLiteral("help"));
        staging.addFolder(QStringLiteral("help/en"));
        writeFile(staging.addFile(QStringLiteral("help/en/index.html")), "help");
        for (const QString& file : extraFiles)
            writeFile(staging.addFile(file), "extra");
    }

    QTemporaryDir m_root;
};

TEST_F(StagedInstallTest, InstallsOverTheOldFilesKeepingTheirPermissions)
{
    {
        StagedInstall staging(m_root.path());
        stageNewVersion(staging);
        const int stagedMode = modeOf(local(QStringLiteral(".TavroAuto-update/new/help/en/index.html")));
        EXPECT_EQ(readFile(local(QStringLiteral("run"))), "old program");
        staging.install();
        staging.commit();
        EXPECT_EQ(modeOf(local(QStringLiteral("help/en/index.html"))), stagedMode);
    }
    EXPECT_EQ(readTree(m_root.path()), (QMap<QString, QByteArray>{{QStringLiteral("run"), "new program"},
                                                                  {QStringLiteral("lib/core.so"), "new library"},
                                                                  {QStringLiteral("help/en/index.html"), "help"},
                                                                  {QStringLiteral("Report/Order.frf"), "template"}}));
    EXPECT_EQ(modeOf(local(QStringLiteral("run"))), 0700);
    EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral(".TavroAuto-update"))));
}

// Whenever the power is cut, the installation is the old one or the new one, whole. Each new file's
// data is on the disk before the journal that lets the next start put the old files back: a file
// moved in is never found empty or partial. Each folder's new entries are on the disk before the
// commit removes that journal: the new installation stays, without old files in between.
TEST_F(StagedInstallTest, FilesAndFoldersReachTheDiskBeforeTheJournalAndItsRemoval)
{
    RecordedCalls recorded(m_root.path());
    {
        StagedInstall staging(m_root.path(), recorded);
        stageNewVersion(staging);
        staging.install();
        staging.commit();
    }
    const QStringList& calls = recorded.calls;
    const qsizetype journal = calls.indexOf(QStringLiteral("rename .TavroAuto-update/journal"));
    const qsizetype commit = calls.indexOf(QStringLiteral("remove .TavroAuto-update/journal"));
    ASSERT_GE(journal, 0) << calls.join(QLatin1Char('\n')).toStdString();
    ASSERT_GT(commit, journal) << calls.join(QLatin1Char('\n')).toStdString();
    for (const QString& file : {QStringLiteral("run"), QStringLiteral("lib/core.so"), QStringLiteral("help/en/index.html")}) {
        SCOPED_TRACE(file.toStdString());
        const qsizetype synced = calls.indexOf(QStringLiteral("fsyncFile .TavroAuto-update/new/") + file);
        EXPECT_GE(synced, 0);
        EXPECT_LT(synced, journal);
        EXPECT_GT(calls.indexOf(QStringLiteral("rename ") + file), journal);
    }
    // The folders of the files moved in, and those holding a folder the update made (help, help/en).
    for (const QString& folder : {QStringLiteral("."), QStringLiteral("lib"), QStringLiteral("help"), QStringLiteral("help/en")}) {
        SCOPED_TRACE(folder.toStdString());
        qsizetype lastChange = -1;
        for (qsizetype i = journal + 1; i < commit; ++i) {
            if (calls[i].startsWith(QStringLiteral("rename ")) && QFileInfo(calls[i].mid(7)).path() == folder)
                lastChange = i;
        }
        const qsizetype synced = calls.lastIndexOf(QStringLiteral("fsyncDir ") + folder, commit);
        EXPECT_GT(synced, lastChange);
        EXPECT_GT(synced, journal);
    }
}

// A move that fails halfway puts back every file moved before it, and removes the folders it made:
// the old installation stays, file by file and inode by inode.
TEST_F(StagedInstallTest, AFailureHalfwayPutsEverythingBack)
{
    struct Case {
        const char* name;
        std::function<void(StagedInstallTest&)> arrange;
        QString reason;
    };
    const Case cases[] = {
        {"FolderWithoutWritePermission",
         [](StagedInstallTest& t) { ASSERT_EQ(::chmod(QFile::encodeName(t.local(QStringLiteral("zz"))).constData(), 0555), 0); },
         QStringLiteral("zz/last: Permission denied")},
        {"FolderWhereAFileGoes", [](StagedInstallTest& t) { ASSERT_TRUE(QDir().mkpath(t.local(QStringLiteral("zz/last")))); },
         QStringLiteral("zz/last: a folder stands where the update has a file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir().mkpath(local(QStringLiteral("zz"))));
        c.arrange(*this);
        const QMap<QString, QByteArray> before = readTree(m_root.path());
        const std::string paths = listPaths(m_root.path());
        struct stat oldProgram = {};
        ASSERT_EQ(::stat(QFile::encodeName(local(QStringLiteral("run"))).constData(), &oldProgram), 0);
        {
            const PermissionsBind bind;
            StagedInstall staging(m_root.path());
            stageNewVersion(staging, {QStringLiteral("zz/last")});
            try {
                staging.install();
                ADD_FAILURE() << "installed";
            } catch (const UpdateError& e) {
                EXPECT_TRUE(e.text().contains(c.reason)) << e.text().toStdString();
            }
        }
        EXPECT_TRUE(readTree(m_root.path()) == before);
        EXPECT_EQ(listPaths(m_root.path()), paths);
        struct stat program = {};
        ASSERT_EQ(::stat(QFile::encodeName(local(QStringLiteral("run"))).constData(), &program), 0);
        EXPECT_EQ(program.st_ino, oldProgram.st_ino);
        EXPECT_EQ(program.st_mode, oldProgram.st_mode);
        ::chmod(QFile::encodeName(local(QStringLiteral("zz"))).constData(), 0755);
        ASSERT_TRUE(QDir(local(QStringLiteral("zz"))).removeRecursively());
    }
}

// After a complete install the old version can still be put back (the settings that record the
// version could not be written), and an update dropped without commit puts it back by itself.
TEST_F(StagedInstallTest, AnInstallNotCommittedIsPutBack)
{
    const QMap<QString, QByteArray> before = readTree(m_root.path());
    const std::string paths = listPaths(m_root.path());
    for (const bool explicitly : {true, false}) {
        SCOPED_TRACE(explicitly ? "rollBack" : "dropped");
        {
            StagedInstall staging(m_root.path());
            stageNewVersion(staging);
            staging.install();
            EXPECT_EQ(readFile(local(QStringLiteral("run"))), "new program");
            if (explicitly)
                staging.rollBack();
        }
        EXPECT_TRUE(readTree(m_root.path()) == before);
        EXPECT_EQ(listPaths(m_root.path()), paths);
        EXPECT_EQ(modeOf(local(QStringLiteral("run"))), 0700);
    }
}

// An update killed on its way leaves its staging folder; the next one starts from an empty one. A
// link in its place goes without the folder it leads to.
TEST_F(StagedInstallTest, WhatAnInterruptedUpdateLeftIsRemoved)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    writeFile(QDir(elsewhere.path()).filePath(QStringLiteral("new/keep.txt")), "not ours");
    const std::function<void()> leftOvers[] = {
        [&] {
            writeFile(local(QStringLiteral(".TavroAuto-update/new/run")), "half a program");
            writeFile(local(QStringLiteral(".TavroAuto-update/new/stale.so")), "stale");
        },
        [&] { ASSERT_TRUE(QFile::link(elsewhere.path(), local(QStringLiteral(".TavroAuto-update")))); },
    };
    for (const auto& leave : leftOvers) {
        leave();
        {
            StagedInstall staging(m_root.path());
            stageNewVersion(staging);
            staging.install();
            staging.commit();
        }
        EXPECT_EQ(readFile(local(QStringLiteral("run"))), "new program");
        EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("stale.so"))));
        EXPECT_FALSE(QFileInfo(local(QStringLiteral(".TavroAuto-update"))).isSymLink());
        EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral(".TavroAuto-update"))));
    }
    EXPECT_EQ(readFile(QDir(elsewhere.path()).filePath(QStringLiteral("new/keep.txt"))), "not ours");
}

// The journal of an update killed during its moves tells the next one what to put back; when it
// cannot be read, the kept old files stay where they are and the update says so.
TEST_F(StagedInstallTest, AJournalThatCannotBeReadKeepsTheOldFiles)
{
    QTemporaryDir killed;
    ASSERT_TRUE(killed.isValid());
    {
        StagedInstall staging(m_root.path());
        stageNewVersion(staging);
        staging.setMoveObserver([&](int done, int) {
            if (done == 1)
                copyTree(m_root.path(), killed.path());
        });
        staging.install();
        staging.rollBack();
    }
    ASSERT_TRUE(QDir(m_root.path()).removeRecursively());
    copyTree(killed.path(), m_root.path());
    const QString kept = local(QStringLiteral(".TavroAuto-update/old/run"));
    ASSERT_EQ(readFile(kept), "old program");
    writeFile(local(QStringLiteral(".TavroAuto-update/journal")), "{ not a journal");
    try {
        StagedInstall staging(m_root.path());
        ADD_FAILURE() << "cleared";
    } catch (const UpdateError& e) {
        EXPECT_TRUE(e.text().contains(QLatin1String("cannot be read"))) << e.text().toStdString();
    }
    EXPECT_EQ(readFile(kept), "old program") << "the kept file stays";
}

} // namespace
