/*
 * Runs an UpdateCheck against a test database and a test FTP site, and checks which update entry
 * it picks, how it compares versions and what it reports on failure. Each case first writes the
 * installation's settings to the site's config file, then builds a new check, lets it read those
 * settings, and calls either the database query alone or the whole run. Results are read back from
 * the check itself, from the config file it writes to, and from the messages the scripted prompter
 * collects. The prompter and the config file outlive a single case, so cases overwrite or clear
 * whatever an earlier one left there.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/ini/IniFile.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/updater/UpdaterTestSupport.h"
#include "updater/UpdateCheck.h"

using namespace lumora;
using namespace lumora::updater;
using namespace lumora::updater::test;

namespace {

// The update database on each backend, the vendor's FTP tree and an older installation.
class UpdateCheckTest : public UpdateSiteTest {
protected:
    void SetUp() override
    {
        UpdateSiteTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so without
        // this test the rows below would be added through a connection that may not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Edition 4 gets only a general row and edition 5 only a row of C001, so the cases can
        // tell falling back to the general row from finding no row at all.
        addAutoDownLoad(conn(), 3, QString(), 4, QStringLiteral("/pub"), QStringLiteral("v4"), QStringLiteral("4.0"));
        addAutoDownLoad(conn(), 4, QStringLiteral("C001"), 5, QStringLiteral("pub"), QStringLiteral("c001v5"), QStringLiteral("5.0 C001"));
    }

    QString updateValue(const QString& key) const { return IniFile(m_site.configFile()).readString(QStringLiteral("update"), key); }
    void setServerValue(const QString& key, const QString& value)
    {
        IniFile(m_site.configFile()).writeString(QStringLiteral("Server"), key, value);
    }

    ScriptedPrompter m_prompter;
};

// The customer's own row of the edition when there is one, else the general row (ClientNo Null or
// empty); typed quotes in the customer number are a value, never SQL.
TEST_P(UpdateCheckTest, ChoosesTheCustomersOwnRowElseTheGeneralOne)
{
    struct Case {
        QString clientNo, version, path, fileName, versionNo;
    };
    // The last three fields are the expected result. C002 with edition 5 matches nothing, because
    // the only row belongs to C001. In the last case, a number pasted into the SQL text would
    // close the quote and match C001's row, giving "3.0 C001"; the expected "3.0" shows that the
    // whole text was compared as one value.
    const Case cases[] = {
        {QStringLiteral("C001"), QStringLiteral("3"), QStringLiteral("pub"), QStringLiteral("c001"), QStringLiteral("3.0 C001")},
        {QStringLiteral("C002"), QStringLiteral("3"), QStringLiteral("pub"), QStringLiteral("v3"), QStringLiteral("3.0")},
        {QString(), QStringLiteral("3"), QStringLiteral("pub"), QStringLiteral("v3"), QStringLiteral("3.0")},
        {QStringLiteral("C001"), QStringLiteral("4"), QStringLiteral("/pub"), QStringLiteral("v4"), QStringLiteral("4.0")},
        {QStringLiteral("C002"), QStringLiteral("5"), QString(), QString(), QString()},
        {QStringLiteral("x' OR ClientNo='C001"), QStringLiteral("3"), QStringLiteral("pub"), QStringLiteral("v3"), QStringLiteral("3.0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(("client " + c.clientNo + " edition " + c.version).toStdString());
        m_site.writeMain(c.clientNo, QString(), c.version, QStringLiteral("Lumora"));
        // Old values are planted first, so the empty strings expected for edition 5 cannot come
        // from keys the query left alone.
        m_site.writeUpdate(QStringLiteral("stale"), QStringLiteral("stale"));
        UpdateCheck check(m_site.programFolder(), m_prompter);
        check.readLocalSettings();
        // Finding no row still counts as success here; in a full run the same situation ends as a
        // failed server connection, as the "no row for the edition" case below shows.
        ASSERT_TRUE(check.QueryUpdateEntry()) << m_prompter.messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(check.versionNo(), c.versionNo);
        // Written also when empty, so a later download finds no stale folder.
        EXPECT_EQ(updateValue(QStringLiteral("path")), c.path);
        EXPECT_EQ(updateValue(QStringLiteral("filename")), c.fileName);
    }
    EXPECT_TRUE(m_prompter.messages.isEmpty());
}

// The server's time of the main program against the installed time, compared as text; the program's
// name matches whatever its case, and a folder of that name is not the program.
TEST_P(UpdateCheckTest, ComparesTheServerTimeWithTheInstalledTime)
{
    struct Case {
        QString currTime, exeName;
        UpdateCheck::Result result;
        QString message;
    };
    const QString newer = QStringLiteral("发现最新版本，可升级！");
    const QString same = QStringLiteral("未发现最新版本！");
    const QString missing = QStringLiteral("服务器无对应exe文件，请重新检查");
    // Text order equals time order because the fields are zero-padded and run from year to second:
    // "08:09:09" sorts before "08:09:10", so one second is enough for an update. An empty
    // installed time sorts before every other text, and an equal time is not newer.
    const Case cases[] = {
        {QString(), QStringLiteral("Lumora"), UpdateCheck::Result::NewerVersion, newer},
        {QStringLiteral("2024-03-05 08:09:09"), QStringLiteral("lumora"), UpdateCheck::Result::NewerVersion, newer},
        {QStringLiteral("2024-03-05 08:09:10"), QStringLiteral("LUMORA"), UpdateCheck::Result::NoNewerVersion, same},
        {QStringLiteral("2024-03-06 00:00:00"), QStringLiteral("Lumora"), UpdateCheck::Result::NoNewerVersion, same},
        {QString(), QStringLiteral("Missing"), UpdateCheck::Result::Failed, missing},
        {QString(), QStringLiteral("Report"), UpdateCheck::Result::Failed, missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(("installed " + c.currTime + " exe " + c.exeName).toStdString());
        // The message list is compared as a whole, so messages of the previous case must go first.
        m_prompter.messages.clear();
        m_site.writeMain(QStringLiteral("C002"), c.currTime, QStringLiteral("3"), c.exeName);
        UpdateCheck check(m_site.programFolder(), m_prompter);
        check.readLocalSettings();
        EXPECT_EQ(check.run(), c.result);
        EXPECT_EQ(m_prompter.messages, QStringList{c.message});
        if (c.result != UpdateCheck::Result::Failed) {
            EXPECT_EQ(check.serverTime(), QStringLiteral("2024-03-05 08:09:10"));
        }
    }
}

// Each way the check can fail ends in its message, and the check reports failure.
TEST_P(UpdateCheckTest, FailuresAreReportedWithTheirMessage)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString messagePrefix;
    };
    // The server's text on a line of its own.
    const QString ftpFailed = QStringLiteral("连接服务器失败，请重新检查\n");
    const QString dbFailed = QStringLiteral("检查失败，请重新检查，原因：");
    // The actions only run inside the loop, after valid settings are restored, so each one spoils
    // a single thing.
    const Case cases[] = {
        {"wrong FTP password", [&] { setServerValue(QStringLiteral("FtpPassword"), QStringLiteral("wrong")); }, ftpFailed},
        {"closed FTP port",
         [&] { setServerValue(QStringLiteral("FtpServer"), QStringLiteral("127.0.0.1:%1").arg(closedPort())); }, ftpFailed},
        {"no row for the edition", [&] { m_site.writeMain(QStringLiteral("C001"), QString(), QStringLiteral("9"), QStringLiteral("Lumora")); },
         ftpFailed},
        {"edition is not a number",
         [&] { m_site.writeMain(QStringLiteral("C001"), QString(), QStringLiteral("3 OR 1=1"), QStringLiteral("Lumora")); }, dbFailed},
        {"update database unreachable",
         [&] {
             // SQLite has no password to refuse, so there the database name points to a missing
             // file instead.
             if (backend() == db::Backend::Sqlite)
                 setServerValue(QStringLiteral("DBName"), QStringLiteral("missing.db"));
             else
                 setServerValue(QStringLiteral("DBPassword"), QStringLiteral("wrong"));
         },
         dbFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_prompter.messages.clear();
        // Restores the settings and the server section, since the previous case left its wrong
        // value in the same file.
        m_site.writeMain(QStringLiteral("C001"), QString(), QStringLiteral("3"), QStringLiteral("Lumora"));
        writeServerSection(m_site.configFile(), scratch().params(), m_site.server().account());
        c.arrange();
        UpdateCheck check(m_site.programFolder(), m_prompter);
        check.readLocalSettings();
        EXPECT_EQ(check.run(), UpdateCheck::Result::Failed);
        ASSERT_EQ(m_prompter.messages.size(), 1);
        EXPECT_TRUE(m_prompter.messages.front().startsWith(c.messagePrefix)) << m_prompter.messages.front().toStdString();
        // The FTP prefix already ends in a line break, so a message with nothing after the break
        // fails here too.
        EXPECT_GT(m_prompter.messages.front().size(), c.messagePrefix.size()) << "the reason is missing";
    }
}

// A listing line that cannot be read may be the program's: the message that it is missing names the
// line.
TEST_P(UpdateCheckTest, AnUnreadableLineIsNamedWhenTheProgramIsMissing)
{
    // A site of its own, because the listing must contain the unreadable entry; the database stays
    // the one of the fixture.
    UpdateSite site({.unreadable = {QStringLiteral("Lumora")}}, Listing::UnixList);
    ASSERT_TRUE(site.ready()) << site.failure().toStdString();
    writeServerSection(site.configFile(), scratch().params(), site.server().account());
    site.writeMain(QStringLiteral("C002"), QString(), QStringLiteral("3"), QStringLiteral("Lumora"));
    UpdateCheck check(site.programFolder(), m_prompter);
    check.readLocalSettings();
    EXPECT_EQ(check.run(), UpdateCheck::Result::Failed);
    ASSERT_EQ(m_prompter.messages.size(), 1);
    // C002 has no row of its own for edition 3, so the general row supplies the folder pub/v3
    // named in the message.
    EXPECT_EQ(m_prompter.messages.front(), QStringLiteral("服务器无对应exe文件，请重新检查\npub/v3: listing lines that name no file:\n"
                                                          "-????????? ? ?     ?            ?            ? Lumora"));
}

// TEST_P bodies run only for instantiated parameters; without this line no test of the suite would
// run.
LUMORA_INSTANTIATE_BACKENDS(UpdateCheckTest);

} // namespace
