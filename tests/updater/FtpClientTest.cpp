#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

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

struct ListCase {
    const char* name;
    QByteArray reply;
    QList<FtpEntry> expected;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

void expectEntries(const QList<FtpEntry>& entries, const QList<FtpEntry>& expected)
{
    ASSERT_EQ(entries.size(), expected.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].name);
        EXPECT_EQ(entries[i].isDirectory, expected[i].isDirectory) << entries[i].name.toStdString();
        EXPECT_EQ(entries[i].unixMode, expected[i].unixMode) << entries[i].name.toStdString();
        EXPECT_EQ(entries[i].isLink, expected[i].isLink) << entries[i].name.toStdString();
    }
}

class ParseList : public ::testing::TestWithParam<ListCase> {};

TEST_P(ParseList, ReadsTypeModeAndName)
{
    expectEntries(parseList(GetParam().reply), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ParseList,
    ::testing::Values(
        ListCase{"UnixFilesAndFolders",
                 "drwxr-xr-x   2 user     group        4096 Mar 05 08:09 Report\r\n"
                 "-rwx------   1 user     group           3 Jan 01  2023 Lumora\r\n",
                 {{QStringLiteral("Report"), true, 0755}, {QStringLiteral("Lumora"), false, 0700}}},
        ListCase{"UnixNumericOwnersOrNoGroup",
                 "-rw-r--r-- 1 0 0 12 Mar  5  2024 a.txt\n-rw-r----- 1 ftp 7 Mar 5 08:09 b.txt\n"
                 "-rw-r--r--+ 1 1000 1000 7 Dec 31 23:59 acl.txt\n",
                 {{QStringLiteral("a.txt"), false, 0644}, {QStringLiteral("b.txt"), false, 0640},
                  {QStringLiteral("acl.txt"), false, 0644}}},
        ListCase{"UnixNamesKeepSpacesDatesAndUtf8",
                 "-rw-r--r-- 1 u g 1 Mar 5 08:09 my report 1.txt\r\n"
                 "-rw-r--r-- 1 u g 1 Mar 5 08:09 sales Jan 5 2024.txt\r\n"
                 "-rw-r--r-- 1 u g 1 Mar 5 08:09 \xe4\xb8\xad\xe6\x96\x87.txt\r\n",
                 {{QStringLiteral("my report 1.txt"), false, 0644}, {QStringLiteral("sales Jan 5 2024.txt"), false, 0644},
                  {QStringLiteral("中文.txt"), false, 0644}}},
        ListCase{"UnixLinksSpecialBitsAndOwnEntries",
                 "total 12\r\n"
                 "drwxr-xr-x 4 u g 4096 Mar 5 08:09 .\r\n"
                 "drwxr-xr-x 9 u g 4096 Mar 5 08:09 ..\r\n"
                 "lrwxrwxrwx 1 u g 2 Mar 5 08:09 current -> v3\r\n"
                 "drwxrwsr-t 2 u g 4096 Mar 5 08:09 shared\r\n"
                 "-rwsr-xr-x 1 u g 4096 Mar 5 08:09 su\r\n"
                 "-rwSr--r-T 1 u g 4096 Mar 5 08:09 odd\r\n",
                 {{QStringLiteral("current"), false, -1, true}, {QStringLiteral("shared"), true, 03775},
                  {QStringLiteral("su"), false, 04755}, {QStringLiteral("odd"), false, 05644}}},
        ListCase{"DosFilesAndFolders",
                 "03-05-24  08:09AM       <DIR>          Report\r\n"
                 "03-05-24  08:09PM                   16 Lumora\r\n"
                 "12-31-2023  23:59                    3 24h.txt\r\n"
                 "03-05-24  08:09AM  <dir>  name with space\r\n"
                 "03-05-24  08:09AM       <DIR>          ..\r\n",
                 {{QStringLiteral("Report"), true, -1}, {QStringLiteral("Lumora"), false, -1}, {QStringLiteral("24h.txt"), false, -1},
                  {QStringLiteral("name with space"), true, -1}}},
        ListCase{"OtherLinesLeftOut", "hello world\r\n\r\n226 Transfer complete\r\n", {}},
        ListCase{"EmptyFolder", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

std::string listingName(Listing listing)
{
    switch (listing) {
    case Listing::Mlsd:
        return "Mlsd";
    case Listing::UnixList:
        return "UnixList";
    case Listing::DosList:
        return "DosList";
    }
    return {};
}

} // namespace

namespace lumora::updater::test {
void PrintTo(Listing listing, std::ostream* os) { *os << listingName(listing); }
} // namespace lumora::updater::test

namespace {

// Each way a server lists a folder gives the same entries: MLSD, or LIST on a server without it
// (a link counts as what it leads to).
class FtpListingTest : public ::testing::TestWithParam<Listing> {};

TEST_P(FtpListingTest, ListsTheSameEntriesWhateverTheServerKnows)
{
    QTemporaryDir remote;
    ASSERT_TRUE(remote.isValid());
    const QDir root(remote.path());
    writeFile(root.filePath(QStringLiteral("pub/Report/x.txt")), "x");
    writeFile(root.filePath(QStringLiteral("pub/run")), "program");
    writeFile(root.filePath(QStringLiteral("pub/中文 name.txt")), "text");
    ASSERT_TRUE(QFile::setPermissions(root.filePath(QStringLiteral("pub/Report")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    ASSERT_TRUE(QFile(root.filePath(QStringLiteral("pub/run"))).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QFile(root.filePath(QStringLiteral("pub/中文 name.txt")))
                    .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    ASSERT_TRUE(QFile::link(QStringLiteral("Report"), root.filePath(QStringLiteral("pub/current"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("run"), root.filePath(QStringLiteral("pub/latest"))));
    FtpTestServer server(remote.path(), {}, GetParam());
    ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();

    FtpClient ftp(server.account());
    // Twice: the second listing goes straight to the command that worked.
    for (int round = 0; round < 2; ++round) {
        QList<FtpEntry> entries = ftp.list(QStringLiteral("pub"));
        std::sort(entries.begin(), entries.end(), [](const FtpEntry& a, const FtpEntry& b) { return a.name < b.name; });
        const bool modes = GetParam() != Listing::DosList;
        const bool followed = GetParam() == Listing::Mlsd;
        const bool links = GetParam() == Listing::UnixList;
        expectEntries(entries, {{QStringLiteral("Report"), true, modes ? 0755 : -1},
                                {QStringLiteral("current"), true, followed ? 0755 : -1, links},
                                {QStringLiteral("latest"), false, followed ? 0700 : -1, links},
                                {QStringLiteral("run"), false, modes ? 0700 : -1},
                                {QStringLiteral("中文 name.txt"), false, modes ? 0644 : -1}});
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, FtpListingTest, ::testing::Values(Listing::Mlsd, Listing::UnixList, Listing::DosList),
                         [](const auto& info) { return listingName(info.param); });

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
