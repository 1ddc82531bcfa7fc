/*
 * Checks FTP listing and download code at two levels. Tables of raw MLSD and LIST replies go
 * straight to the two parsers, while the later tests drive an FtpClient over a connection to a
 * test server that serves a temporary folder. Listings at both levels are compared by
 * expectEntries, position by position, so a server's listing is sorted by name first while parser
 * results must keep the order of the reply. Lines a parser could not read come back in a separate
 * list, which is checked too, so a line cannot vanish unnoticed.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "tests/support/FileSizeLimit.h"
#include "tests/updater/UpdaterTestSupport.h"
#include "updater/FtpClient.h"
#include "updater/UpdateError.h"

using namespace lumora::updater;
using namespace lumora::updater::test;

namespace {

// Compares by position, so both lists need the same order. The field checks do not stop at the
// first difference: one run shows every field that differs, with the entry's name beside it.
void expectEntries(const QList<FtpEntry>& entries, const QList<FtpEntry>& expected)
{
    // This leaves only the helper, not the calling test, which goes on to its next check. It has
    // to come before the loop, which would otherwise read past the end of a shorter expected list.
    ASSERT_EQ(entries.size(), expected.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].name);
        EXPECT_EQ(entries[i].isDirectory, expected[i].isDirectory) << entries[i].name.toStdString();
        EXPECT_EQ(entries[i].unixMode, expected[i].unixMode) << entries[i].name.toStdString();
        EXPECT_EQ(entries[i].isLink, expected[i].isLink) << entries[i].name.toStdString();
        EXPECT_EQ(entries[i].size, expected[i].size) << entries[i].name.toStdString();
        EXPECT_EQ(entries[i].linkTarget, expected[i].linkTarget) << entries[i].name.toStdString();
    }
}

// A reply, the entries it lists (name, folder, mode, link, size, link target) and the lines that name none.
struct ReplyCase {
    // Becomes the last part of the test's name, so it must be unique within its suite and made of
    // letters and digits.
    const char* name;
    QByteArray reply;
    // In the order of the reply. A mode or size of -1 means the listing gave none, or gave one
    // that is not to be taken, such as a link's own.
    QList<FtpEntry> expected;
    // Left empty, it still asserts something: that no line of the reply was reported as unread.
    QStringList unread = {};
};

// gtest calls this to show the parameter of a failed test; without it the object would be printed
// as raw bytes.
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class ParseMlsd : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ParseMlsd, ReadsTypeModeSizeAndName)
{
    QStringList unread;
    expectEntries(parseMlsd(GetParam().reply, &unread), GetParam().expected);
    EXPECT_EQ(unread, GetParam().unread);
}

// Modes are octal in either spelling, so 0o755 and 0644 give 0755 and 0644. Fact names and types
// match in any letter case (Type=File), and a bare line feed ends a line as well as CR LF does. A
// slink type carries its target after the colon, whereas a plain symlink leaves the target empty.
// Blank lines and the cdir and pdir entries are skipped silently, but "nofacts" has to come back
// as unread.
INSTANTIATE_TEST_SUITE_P(
    Replies, ParseMlsd,
    ::testing::Values(
        ReplyCase{"FilesAndFolders",
                  "type=dir;size=4096;modify=20240101000000; Report\r\ntype=file;size=3;modify=20240101000000; Lumora\r\n",
                  {{QStringLiteral("Report"), true, -1}, {QStringLiteral("Lumora"), false, -1, false, 3}}},
        ReplyCase{"OwnAndParentEntriesLeftOut",
                  "type=cdir; .\r\ntype=pdir; ..\r\nType=File; a.txt\r\n", {{QStringLiteral("a.txt"), false, -1}}},
        ReplyCase{"NamesKeepSpacesAndUtf8",
                  "type=file;size=1; my report 1.txt\r\ntype=file; \xe4\xb8\xad\xe6\x96\x87.txt\n",
                  {{QStringLiteral("my report 1.txt"), false, -1, false, 1}, {QStringLiteral("中文.txt"), false, -1}}},
        ReplyCase{"ModeInBothSpellings",
                  "type=file;unix.mode=0o755; run\r\ntype=file;UNIX.mode=0644; lib\r\n",
                  {{QStringLiteral("run"), false, 0755}, {QStringLiteral("lib"), false, 0644}}},
        // ProFTPD's links carry the link's own mode and size, neither of which is taken.
        ReplyCase{"LinksAsProftpdListsThem",
                  "type=OS.unix=symlink;size=2;unix.mode=0777; current\r\n"
                  "type=OS.unix=slink:/pub/v3/run;size=11;UNIX.mode=0777; latest\r\n",
                  {{QStringLiteral("current"), false, -1, true}, {QStringLiteral("latest"), false, -1, true, -1, QStringLiteral("/pub/v3/run")}}},
        ReplyCase{"LineWithoutFacts", "type=file;size=1; a\r\nnofacts\r\n\r\n", {{QStringLiteral("a"), false, -1, false, 1}},
                  {QStringLiteral("nofacts")}},
        ReplyCase{"EmptyFolder", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

class ParseList : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ParseList, ReadsTypeModeSizeAndName)
{
    QStringList unread;
    expectEntries(parseList(GetParam().reply, &unread), GetParam().expected);
    EXPECT_EQ(unread, GetParam().unread);
}

// The size is the number just before the date, not a fixed column: b.txt has no group and still
// gives 7. Special bits add a leading octal digit: in rwxrwsr-t, setgid 2 and sticky 1 make 3,
// giving 03775. A capital letter sets the special bit without execute, so rwSr--r-T is setuid 4
// plus sticky 1 over 644, giving 05644. Only the first date ends the columns, so a name may hold
// another. The "total" line and the . and .. entries are neither listed nor unread.
INSTANTIATE_TEST_SUITE_P(
    Replies, ParseList,
    ::testing::Values(
        ReplyCase{"UnixFilesAndFolders",
                  "drwxr-xr-x   2 user     group        4096 Mar 05 08:09 Report\r\n"
                  "-rwx------   1 user     group           3 Jan 01  2023 Lumora\r\n",
                  {{QStringLiteral("Report"), true, 0755}, {QStringLiteral("Lumora"), false, 0700, false, 3}}},
        ReplyCase{"UnixNumericOwnersOrNoGroup",
                  "-rw-r--r-- 1 0 0 12 Mar  5  2024 a.txt\n-rw-r----- 1 ftp 7 Mar 5 08:09 b.txt\n"
                  "-rw-r--r--+ 1 1000 1000 7 Dec 31 23:59 acl.txt\n",
                  {{QStringLiteral("a.txt"), false, 0644, false, 12}, {QStringLiteral("b.txt"), false, 0640, false, 7},
                   {QStringLiteral("acl.txt"), false, 0644, false, 7}}},
        ReplyCase{"UnixNamesKeepSpacesDatesAndUtf8",
                  "-rw-r--r-- 1 u g 1 Mar 5 08:09 my report 1.txt\r\n"
                  "-rw-r--r-- 1 u g 1 Mar 5 08:09 sales Jan 5 2024.txt\r\n"
                  "-rw-r--r-- 1 u g 1 Mar 5 08:09 \xe4\xb8\xad\xe6\x96\x87.txt\r\n",
                  {{QStringLiteral("my report 1.txt"), false, 0644, false, 1}, {QStringLiteral("sales Jan 5 2024.txt"), false, 0644, false, 1},
                   {QStringLiteral("中文.txt"), false, 0644, false, 1}}},
        // Dates written day first (German servers) or as ISO dates (ls --time-style=long-iso, full-iso).
        ReplyCase{"UnixDayFirstAndIsoDates",
                  "-rw-r--r-- 1 u g 12 02. Jan 03:04 dayfirst.txt\r\n"
                  "drwxr-xr-x 2 0 0 4096 2. Mär 2025 alt\r\n"
                  "-rw-r--r-- 1 u g 13 2026-01-02 03:04 iso.txt\r\n"
                  "-rwxr-xr-x 1 1000 1000 14 2026-01-02 03:04:05.123456789 +0800 full iso 2026-01-02 03:04.txt\r\n",
                  {{QStringLiteral("dayfirst.txt"), false, 0644, false, 12}, {QStringLiteral("alt"), true, 0755},
                   {QStringLiteral("iso.txt"), false, 0644, false, 13},
                   {QStringLiteral("full iso 2026-01-02 03:04.txt"), false, 0755, false, 14}}},
        ReplyCase{"UnixLinksSpecialBitsAndOwnEntries",
                  "total 12\r\n"
                  "drwxr-xr-x 4 u g 4096 Mar 5 08:09 .\r\n"
                  "drwxr-xr-x 9 u g 4096 Mar 5 08:09 ..\r\n"
                  "lrwxrwxrwx 1 u g 2 Mar 5 08:09 current -> v3\r\n"
                  "drwxrwsr-t 2 u g 4096 Mar 5 08:09 shared\r\n"
                  "-rwsr-xr-x 1 u g 4096 Mar 5 08:09 su\r\n"
                  "-rwSr--r-T 1 u g 4096 Mar 5 08:09 odd\r\n",
                  {{QStringLiteral("current"), false, -1, true, -1, QStringLiteral("v3")}, {QStringLiteral("shared"), true, 03775},
                   {QStringLiteral("su"), false, 04755, false, 4096}, {QStringLiteral("odd"), false, 05644, false, 4096}}},
        ReplyCase{"DosFilesAndFolders",
                  "03-05-24  08:09AM       <DIR>          Report\r\n"
                  "03-05-24  08:09PM                   16 Lumora\r\n"
                  "12-31-2023  23:59                    3 24h.txt\r\n"
                  "03-05-24  08:09AM  <dir>  name with space\r\n"
                  "03-05-24  08:09AM       <DIR>          ..\r\n",
                  {{QStringLiteral("Report"), true, -1}, {QStringLiteral("Lumora"), false, -1, false, 16},
                   {QStringLiteral("24h.txt"), false, -1, false, 3}, {QStringLiteral("name with space"), true, -1}}},
        // ls writes question marks for an entry it cannot read; such a line and any other that names
        // no entry is handed back, not dropped.
        ReplyCase{"OtherLinesAreUnread",
                  "total 8\r\n-????????? ? ?     ?            ?            ? lost.so\r\nhello world\r\n\r\n226 Transfer complete\r\n", {},
                  {QStringLiteral("-????????? ? ?     ?            ?            ? lost.so"), QStringLiteral("hello world"),
                   QStringLiteral("226 Transfer complete")}},
        ReplyCase{"EmptyFolder", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Serves both as the test name suffix and as the printed parameter, so each result has to be
// unique and usable in a test name.
std::string listingName(Listing listing)
{
    switch (listing) {
    case Listing::Mlsd:
        return "Mlsd";
    case Listing::MlsdLinks:
        return "MlsdLinks";
    case Listing::UnixList:
        return "UnixList";
    case Listing::IsoList:
        return "IsoList";
    case Listing::DayFirstList:
        return "DayFirstList";
    case Listing::DosList:
        return "DosList";
    }
    // Reached only by a value without a case above. gtest does not accept an empty test name, so a
    // new Listing value needs its own case before it joins the suite.
    return {};
}

} // namespace

namespace lumora::updater::test {
// gtest finds PrintTo through the namespace of its argument's type, which is why this one stands
// outside the unnamed namespace that holds the overload for ReplyCase.
void PrintTo(Listing listing, std::ostream* os) { *os << listingName(listing); }
} // namespace lumora::updater::test

namespace {

// Each way a server lists a folder gives the same entries: MLSD, or LIST on a server without it,
// whatever its date style (a link counts as what it leads to, and its own mode and size are not
// taken; a link to a file takes that file's mode when the listing names it).
class FtpListingTest : public ::testing::TestWithParam<Listing> {};

TEST_P(FtpListingTest, ListsTheSameEntriesWhateverTheServerKnows)
{
    QTemporaryDir remote;
    ASSERT_TRUE(remote.isValid());
    const QDir root(remote.path());
    // No line here creates pub or Report, so the test relies on writeFile to make missing folders.
    // The lengths of the contents are the sizes expected below: "program" is 7 bytes and "text" is
    // 4.
    writeFile(root.filePath(QStringLiteral("pub/Report/x.txt")), "x");
    writeFile(root.filePath(QStringLiteral("pub/run")), "program");
    writeFile(root.filePath(QStringLiteral("pub/中文 name.txt")), "text");
    // Modes are set explicitly, here 0755 and then 0700 and 0644, so that the expected values do
    // not depend on the umask of whoever runs the test.
    ASSERT_TRUE(QFile::setPermissions(root.filePath(QStringLiteral("pub/Report")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    ASSERT_TRUE(QFile(root.filePath(QStringLiteral("pub/run"))).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QFile(root.filePath(QStringLiteral("pub/中文 name.txt")))
                    .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    // The target comes first and is relative to the link's own folder. It is stored as written,
    // which is why the listing is expected to name "Report" and not a full path.
    ASSERT_TRUE(QFile::link(QStringLiteral("Report"), root.filePath(QStringLiteral("pub/current"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("run"), root.filePath(QStringLiteral("pub/latest"))));
    // Declared after the temporary folder and so destroyed before it: the server is gone by the
    // time its files are removed.
    FtpTestServer server(remote.path(), {}, GetParam());
    ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();

    FtpClient ftp(server.account());
    // Twice: the second listing goes straight to the command that worked.
    for (int round = 0; round < 2; ++round) {
        QStringList unread;
        QList<FtpEntry> entries = ftp.list(QStringLiteral("pub"), &unread);
        // Servers promise no order. Comparison is by character code, so the capital R of "Report"
        // sorts before "current", and the Chinese name comes last.
        std::sort(entries.begin(), entries.end(), [](const FtpEntry& a, const FtpEntry& b) { return a.name < b.name; });
        // A DOS style listing has no mode column, so every mode stays -1 there.
        const bool modes = GetParam() != Listing::DosList;
        // Plain MLSD describes what a link leads to as if it were the entry itself: its mode and
        // size are given and nothing marks it as a link.
        const bool followed = GetParam() == Listing::Mlsd;
        const bool links = GetParam() != Listing::Mlsd && GetParam() != Listing::DosList;
        // LIST names what a link leads to; a link to a file of the folder takes that file's mode.
        const bool targets = links && GetParam() != Listing::MlsdLinks;
        // Take "latest", a link to the 7-byte "run" of mode 0700. Mlsd gives mode 0700, size 7 and
        // no link; MlsdLinks a link with neither mode, size nor target; the three LIST styles with
        // links give a link to "run" with mode 0700 but size -1; DosList only size 7. "current"
        // must be a folder in all of them, although parseMlsd alone reports a symlink as no
        // folder, so list() has to settle what a link leads to after parsing.
        expectEntries(entries, {{QStringLiteral("Report"), true, modes ? 0755 : -1},
                                {QStringLiteral("current"), true, followed ? 0755 : -1, links, -1, targets ? QStringLiteral("Report") : QString()},
                                {QStringLiteral("latest"), false, followed || targets ? 0700 : -1, links, followed || !links ? 7 : -1,
                                 targets ? QStringLiteral("run") : QString()},
                                {QStringLiteral("run"), false, modes ? 0700 : -1, false, 7},
                                {QStringLiteral("中文 name.txt"), false, modes ? 0644 : -1, false, 4}});
        EXPECT_EQ(unread, QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, FtpListingTest,
                         ::testing::Values(Listing::Mlsd, Listing::MlsdLinks, Listing::UnixList, Listing::IsoList, Listing::DayFirstList,
                                           Listing::DosList),
                         [](const auto& info) { return listingName(info.param); });

// An empty FtpUser logs in as the anonymous user rather than sending a bare USER.
TEST(FtpClientAnonymous, EmptyUserLogsInAnonymously)
{
    QTemporaryDir remote;
    ASSERT_TRUE(remote.isValid());
    writeFile(QDir(remote.path()).filePath(QStringLiteral("pub/run")), "program");
    FtpTestServer server(remote.path(), {.anonymous = true});
    ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();
    // Built by hand instead of taken from server.account(), so that the login fields are empty.
    FtpClient ftp({QStringLiteral("127.0.0.1"), server.port(), QString(), QString()});
    const QList<FtpEntry> entries = ftp.list(QStringLiteral("pub"));
    // Must stop the test on a mismatch, since front() on an empty list is undefined.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.front().name, QStringLiteral("run"));
    EXPECT_EQ(entries.front().size, 7);
}

// Gives each test its own server and folders, so files changed by one test are not seen by
// another. The server is the last member and is therefore destroyed first, before the folder it
// serves is deleted.
class FtpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so tests may use the folders
        // and m_server without checking them again.
        ASSERT_TRUE(m_remote.isValid() && m_local.isValid());
        // The fixed time lets ModificationTimeIsUtc compare an exact string, seconds included.
        writeFile(remote(QStringLiteral("pub/run")), "new program", QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10), Qt::UTC));
        // Mode 0700 on disk is what the listing must report later. The result is not checked here;
        // a failure would show up where a test asserts run->unixMode.
        QFile(remote(QStringLiteral("pub/run"))).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                                  | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
        // Both large files are far above the 1000-byte limit that the failure test sets for local
        // writes.
        writeFile(remote(QStringLiteral("pub/big.bin")), QByteArray(300000, 'n'));
        writeFile(remote(QStringLiteral("pub/large.bin")), QByteArray(300000, 'l'));
        writeFile(remote(QStringLiteral("pub/refused.bin")), "refused");
        // Faults are keyed by bare file name, without the pub folder. A file named in neither
        // list, such as large.bin, is served normally.
        m_server = std::make_unique<FtpTestServer>(
            m_remote.path(), ServerFaults{.broken = {QStringLiteral("big.bin")}, .refused = {QStringLiteral("refused.bin")}});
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
    // The relative and the absolute path must reach the same file, as the login folder is the root
    // of the served tree.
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
    // Guards the dereferences of run that follow.
    ASSERT_NE(run, entries.end());
    ASSERT_EQ(run->unixMode, 0700);

    ftp.download(QStringLiteral("pub/run"), local(QStringLiteral("run")), run->unixMode);
    EXPECT_EQ(readFile(local(QStringLiteral("run"))), "new program");
    EXPECT_TRUE(QFileInfo(local(QStringLiteral("run"))).isExecutable());

    writeFile(local(QStringLiteral("kept")), "old");
    // Mode 0604 differs both from the listed 0700 and from the 0644 a new file commonly gets, so
    // taking either by mistake would show.
    ASSERT_TRUE(QFile(local(QStringLiteral("kept"))).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    ftp.download(QStringLiteral("pub/run"), local(QStringLiteral("kept")), run->unixMode);
    EXPECT_EQ(readFile(local(QStringLiteral("kept"))), "new program");
    // Qt also reports the current user's rights as separate User bits, which would break the
    // comparison. ExeUser is deliberately not masked, so an execute right gained from the listed
    // mode still fails the test.
    EXPECT_EQ(QFile(local(QStringLiteral("kept"))).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
}

using lumora::test::FileSizeLimit;

// A download that fails leaves the old file whole and no partial file beside it, and names what
// went wrong (the server's failure, its refusal, the local write), never the discarding of the
// temporary file. The connection is opened again for what follows.
TEST_F(FtpClientTest, FailedDownloadLeavesOldFileWholeAndNamesItsReason)
{
    struct Case {
        QString file;
        QString reason;
        bool fullDisk;
    };
    // Each reason is a fragment that must occur in the error text: one for a transfer cut short,
    // the FTP reply code for a refusal, and the system's own message for a write beyond the file
    // size limit.
    const Case cases[] = {
        {QStringLiteral("big.bin"), QStringLiteral("partial file"), false},
        {QStringLiteral("refused.bin"), QStringLiteral("550"), false},
        {QStringLiteral("large.bin"), qt_error_string(EFBIG), true},
    };
    // One client serves every case and the final download, so each transfer after the first also
    // shows that the client recovers from the failure before it.
    FtpClient ftp(m_server->account());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        writeFile(local(c.file), "old content");
        QString error;
        {
            // Lives only in this inner block, so the limit is lifted before the checks and the
            // next case's writeFile. With it set to 1000, writing the 300000 bytes of large.bin
            // has to fail partway.
            std::optional<FileSizeLimit> limit;
            if (c.fullDisk)
                limit.emplace(1000);
            // If download() does not throw, error stays empty and the check for the reason fails,
            // so an unexpected success is caught too.
            try {
                ftp.download(QStringLiteral("pub/") + c.file, local(c.file));
            } catch (const UpdateError& e) {
                error = e.text();
            }
        }
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        EXPECT_FALSE(error.contains(QLatin1String("canceled"))) << error.toStdString();
        EXPECT_EQ(readFile(local(c.file)), "old content");
    }
    // Hidden is included so that a leftover temporary file with a leading dot would be seen.
    // entryList sorts by name, hence the alphabetical order here, which differs from that of the
    // cases.
    EXPECT_EQ(QDir(m_local.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("big.bin"), QStringLiteral("large.bin"), QStringLiteral("refused.bin")}));

    // The same client must still work after three failures, the last of them on the local side in
    // the middle of a transfer.
    ftp.download(QStringLiteral("pub/run"), local(QStringLiteral("run")));
    EXPECT_EQ(readFile(local(QStringLiteral("run"))), "new program");
}

} // namespace
