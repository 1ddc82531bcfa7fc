#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/updater/UpdaterTestSupport.h"
#include "updater/FtpClient.h"
#include "updater/UpdateError.h"

using namespace lumora::updater;
using namespace lumora::updater::test;

namespace {

struct MlsdCase {
    const char* name;
    QByteArray reply;
    QList<FtpEntry> expected;
};

void PrintTo(const MlsdCase& c, std::ostream* os) { *os << c.name; }

class ParseMlsd : public ::testing::TestWithParam<MlsdCase> {};

TEST_P(ParseMlsd, ReadsTypeModeAndName)
{
    const QList<FtpEntry> entries = parseMlsd(GetParam().reply);
    ASSERT_EQ(entries.size(), GetParam().expected.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, GetParam().expected[i].name);
        EXPECT_EQ(entries[i].isDirectory, GetParam().expected[i].isDirectory) << entries[i].name.toStdString();
        EXPECT_EQ(entries[i].unixMode, GetParam().expected[i].unixMode) << entries[i].name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ParseMlsd,
    ::testing::Values(
        MlsdCase{"FilesAndFolders",
                 "type=dir;modify=20240101000000; Report\r\ntype=file;size=3;modify=20240101000000; Lumora\r\n",
                 {{QStringLiteral("Report"), true, -1}, {QStringLiteral("Lumora"), false, -1}}},
        MlsdCase{"OwnAndParentEntriesLeftOut",
                 "type=cdir; .\r\ntype=pdir; ..\r\nType=File; a.txt\r\n", {{QStringLiteral("a.txt"), false, -1}}},
        MlsdCase{"NamesKeepSpacesAndUtf8",
                 "type=file;size=1; my report 1.txt\r\ntype=file; \xe4\xb8\xad\xe6\x96\x87.txt\n",
                 {{QStringLiteral("my report 1.txt"), false, -1}, {QStringLiteral("中文.txt"), false, -1}}},
        MlsdCase{"ModeInBothSpellings",
                 "type=file;unix.mode=0o755; run\r\ntype=file;UNIX.mode=0644; lib\r\n",
                 {{QStringLiteral("run"), false, 0755}, {QStringLiteral("lib"), false, 0644}}},
        MlsdCase{"EmptyFolder", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

class FtpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_remote.isValid() && m_local.isValid());
        writeFile(remote(QStringLiteral("pub/run")), "new program", QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10), Qt::UTC));
        QFile(remote(QStringLiteral("pub/run"))).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                                  | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
        writeFile(remote(QStringLiteral("pub/big.bin")), QByteArray(300000, 'n'));
        m_server = std::make_unique<FtpTestServer>(m_remote.path(), QStringList{QStringLiteral("big.bin")});
        ASSERT_TRUE(m_server->isRunning()) << m_server->failure().toStdString();
    }

    QString remote(const QString& path) const { return QDir(m_remote.path()).filePath(path); }
    QString local(const QString& path) const { return QDir(m_local.path()).filePath(path); }

    QTemporaryDir m_remote;
    QTemporaryDir m_local;
    std::unique_ptr<FtpTestServer> m_server;
};

// The server's time of a file is read in UTC, whatever the local time zone.
TEST_F(FtpClientTest, ModificationTimeIsUtc)
{
    FtpClient ftp(m_server->account());
    for (const QString& path : {QStringLiteral("pub/run"), QStringLiteral("/pub/run")}) {
        const QDateTime time = ftp.modificationTime(path);
        EXPECT_EQ(time.timeSpec(), Qt::UTC);
        EXPECT_EQ(time.toString(Qt::ISODate), QStringLiteral("2024-03-05T08:09:10Z")) << path.toStdString();
    }
}

// A new file takes the listed mode (a new program can be started); a replaced file keeps the mode
// the installation gave it.
TEST_F(FtpClientTest, NewFileTakesListedModeAndReplacedFileKeepsItsOwn)
{
    FtpClient ftp(m_server->account());
    const QList<FtpEntry> entries = ftp.list(QStringLiteral("pub"));
    const auto run = std::find_if(entries.begin(), entries.end(), [](const FtpEntry& e) { return e.name == QLatin1String("run"); });
    ASSERT_NE(run, entries.end());
    ASSERT_EQ(run->unixMode, 0700);

    ftp.download(QStringLiteral("pub/run"), local(QStringLiteral("run")), run->unixMode);
    EXPECT_EQ(readFile(local(QStringLiteral("run"))), "new program");
    EXPECT_TRUE(QFileInfo(local(QStringLiteral("run"))).isExecutable());

    writeFile(local(QStringLiteral("kept")), "old");
    ASSERT_TRUE(QFile(local(QStringLiteral("kept"))).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    ftp.download(QStringLiteral("pub/run"), local(QStringLiteral("kept")), run->unixMode);
    EXPECT_EQ(readFile(local(QStringLiteral("kept"))), "new program");
    EXPECT_EQ(QFile(local(QStringLiteral("kept"))).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
}

// A transfer that breaks off leaves the old file whole and no partial file beside it.
TEST_F(FtpClientTest, BrokenTransferLeavesOldFileWhole)
{
    writeFile(local(QStringLiteral("big.bin")), "old content");
    FtpClient ftp(m_server->account());
    EXPECT_THROW(ftp.download(QStringLiteral("pub/big.bin"), local(QStringLiteral("big.bin"))), UpdateError);
    EXPECT_EQ(readFile(local(QStringLiteral("big.bin"))), "old content");
    EXPECT_EQ(QDir(m_local.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("big.bin")});

    // The connection is opened again for what follows.
    ftp.download(QStringLiteral("pub/run"), local(QStringLiteral("run")));
    EXPECT_EQ(readFile(local(QStringLiteral("run"))), "new program");
}

} // namespace
