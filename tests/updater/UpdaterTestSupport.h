#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QProcess>
#include <QStringList>

#include <QTemporaryDir>

#include <memory>
#include <string>

#include "platform/db/Connection.h"
#include "tests/support/PermissionsBind.h"
#include "tests/support/ScratchDatabase.h"
#include "updater/AutoConfig.h"
#include "updater/Prompter.h"

namespace lumora::updater::test {

// How the test server lists a folder: MLSD (links as what they lead to, or as links with their own
// mode as ProFTPD lists them), or only LIST with Unix lines (month first, ISO or day-first dates) or
// DOS lines.
enum class Listing { Mlsd, MlsdLinks, UnixList, IsoList, DayFirstList, DosList };

// What goes wrong on the test server, each for the files of the given names.
struct ServerFaults {
    // The transfer fails after the first block, and the server says so.
    QStringList broken = {};
    // The server ends itself halfway through the file, as a server killed mid-file does.
    QStringList stopping = {};
    // The transfer ends halfway through the file as if it were complete, on a server without SIZE.
    QStringList shortened = {};
    // RETR answers 550.
    QStringList refused = {};
    // LIST shows the entry as ls shows one it cannot read.
    QStringList unreadable = {};
    // The transfer comes in small blocks with a pause before each.
    QStringList slow = {};
    // The anonymous user may log in.
    bool anonymous = false;
    // LIST leaves out names that start with "." unless asked with "LIST -a".
    bool hidesDotFiles = false;
    // How LIST takes an option: as ls does, refused ("501"), or as a path that does not exist ("550").
    enum class ListOption { Honoured, Refused, TakenForAPath } listOption = ListOption::Honoured;
    // LIST shows the folder's own "." and ".." entries, as "ls -la" does.
    bool listsOwnEntries = false;
};

// An FTP server on 127.0.0.1 serving one folder to the account user/secret, on a free port, for as
// long as the object lives.
class FtpTestServer {
public:
    explicit FtpTestServer(const QString& root, const ServerFaults& faults = {}, Listing listing = Listing::Mlsd);
    ~FtpTestServer();

    bool isRunning() const { return m_port > 0; }
    const QString& failure() const { return m_failure; }
    int port() const { return m_port; }
    FtpAccount account() const { return {QStringLiteral("127.0.0.1"), m_port, QStringLiteral("user"), QStringLiteral("secret")}; }

private:
    QProcess m_process;
    int m_port = 0;
    QString m_failure;
};

// Message boxes that record what they were shown and answer questions from a script.
class ScriptedPrompter : public Prompter {
public:
    void showMessage(const QString& text) override { messages << text; }
    bool askYesNo(const QString& caption, const QString& text) override
    {
        questions << caption + QLatin1Char('|') + text;
        return answerYes;
    }

    QStringList messages;
    QStringList questions;
    bool answerYes = true;
};

// Writes a file with its parents; an invalid time leaves the file's time as it is.
void writeFile(const QString& path, const QByteArray& content, const QDateTime& modified = {});
QByteArray readFile(const QString& path);
// Every file below folder by its relative path, with its content.
QMap<QString, QByteArray> readTree(const QString& folder);

// The vendor's table, as the update database holds it.
void createAutoDownLoad(db::Connection& connection);
void addAutoDownLoad(db::Connection& connection, int id, const QVariant& clientNo, const QVariant& version,
                     const QString& filePath, const QString& fileName, const QString& versionNo);
// The table with the two entries of edition 3: the general one (folder pub/v3) and the one of
// customer C001 (folder pub/c001).
void createEditionThreeEntries(db::Connection& connection);

// Writes the server section of AutoConfig.ini for the database and the FTP account.
void writeServerSection(const QString& configFile, const db::ConnectionParams& database, const FtpAccount& ftp);

// A copy of a system program placed in folder, to run as a program of that folder.
QString copyProgram(const QString& program, const QString& folder);

// The update program copied into folder, as it is installed there; returns the copy's path.
QString installUpdateProgram(const QString& folder);
// Starts that copy in `process` without a desktop; with a picture's path (TAVROAUTO_SCREENSHOT) it
// saves its front window and ends 2.5 s after its start.
void startUpdateProgram(QProcess& process, const QString& program, const QString& picture = {});

// The vendor's FTP folder tree and an installation of an older version, with the FTP server running.
// Remote: pub/v3 holds the newest files of edition 3 (main program "Lumora", settings, templates,
// nested folders, names with spaces and Chinese); pub/c001 the files of customer C001.
// Local: the older main program, local settings and a template, a file only the customer has, and
// AutoConfig.ini with section Main (ClientNo C001... as set by writeMain) and section Server.
class UpdateSite {
public:
    explicit UpdateSite(const ServerFaults& faults = {}, Listing listing = Listing::Mlsd);

    static QDateTime mainProgramTime() { return QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10), Qt::UTC); }

    bool ready() const;
    QString failure() const;
    QString remoteRoot() const { return m_remote.path(); }
    QString remote(const QString& path) const;
    QString programFolder() const { return m_programFolder; }
    QString local(const QString& path) const;
    QString configFile() const;
    FtpTestServer& server() { return *m_server; }
    // A new server without faults on the same tree, written into section Server of AutoConfig.ini.
    void restartServer();

    void writeMain(const QString& clientNo, const QString& currTime, const QString& version, const QString& exeName);
    void writeUpdate(const QString& path, const QString& fileName);
    // What the program folder must hold after installing pub/v3 (AutoConfig.ini left out).
    QMap<QString, QByteArray> expectedInstalledTree() const;
    // The program folder as it stands, AutoConfig.ini left out.
    QMap<QString, QByteArray> installedTree() const;

private:
    QTemporaryDir m_remote;
    QTemporaryDir m_root;
    QString m_programFolder;
    Listing m_listing;
    std::unique_ptr<FtpTestServer> m_server;
};

// Every file and folder below folder, hidden ones included, by relative path, one a line in order.
std::string listPaths(const QString& folder);
// Copies a folder tree, hidden entries included, each file with its rights: the folder as it stood
// at one moment.
void copyTree(const QString& from, const QString& to);

using lumora::test::PermissionsBind;

// A port on 127.0.0.1 where nothing listens.
int closedPort();

// The update database of each backend holding the rows of edition 3, and the vendor's site whose
// AutoConfig.ini names that database and the site's FTP server.
class UpdateSiteTest : public lumora::test::BackendTest {
protected:
    explicit UpdateSiteTest(Listing listing = Listing::Mlsd)
        : m_site({}, listing)
    {
    }

    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_site.ready()) << m_site.failure().toStdString();
        createEditionThreeEntries(conn());
        writeServerSection(m_site.configFile(), scratch().params(), m_site.server().account());
    }

    UpdateSite m_site;
};

} // namespace lumora::updater::test
