/*
 * Builds the surroundings an updater test runs in: a scripted FTP server as a child process, a
 * remote and a local folder tree, database rows and ini settings. UpdateSite ties these together:
 * its constructor fills both trees from the same fixed maps that expectedInstalledTree() later
 * reads, and only then starts the server on the remote one. A test then writes the settings, lets
 * an update run and compares installedTree() with the expected tree. The free functions work on
 * plain paths, so tests without a site can use them too. Failed steps are mostly reported as gtest
 * failures, while a server that does not start records its reason as text.
 */
#include "tests/updater/UpdaterTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>

#include <gtest/gtest.h>

#include "platform/ini/IniFile.h"

namespace lumora::updater::test {

namespace {

QStringList listingArguments(Listing listing)
{
    // Without a default label the compiler can warn when a new Listing value gets no case; the
    // return after the switch only serves values outside the enum.
    switch (listing) {
    case Listing::Mlsd:
        return {};
    case Listing::MlsdLinks:
        return {QStringLiteral("--mlsd-links")};
    case Listing::UnixList:
        return {QStringLiteral("--no-mlsd")};
    case Listing::IsoList:
        return {QStringLiteral("--no-mlsd"), QStringLiteral("--list-style"), QStringLiteral("iso")};
    case Listing::DayFirstList:
        return {QStringLiteral("--no-mlsd"), QStringLiteral("--list-style"), QStringLiteral("day-first")};
    case Listing::DosList:
        return {QStringLiteral("--no-mlsd"), QStringLiteral("--list-style"), QStringLiteral("dos")};
    }
    return {};
}

QStringList faultArguments(const ServerFaults& faults)
{
    // The option is repeated before each name, so broken files "a" and "b" become --broken a
    // --broken b. An empty list adds nothing.
    QStringList arguments;
    const auto add = [&](const char* option, const QStringList& names) {
        for (const QString& name : names)
            arguments << QLatin1String(option) << name;
    };
    add("--broken", faults.broken);
    add("--stop", faults.stopping);
    add("--short", faults.shortened);
    add("--refuse", faults.refused);
    add("--unreadable", faults.unreadable);
    add("--slow", faults.slow);
    // A shortened file brings --no-size along by itself, so a test sets only the one fault.
    if (!faults.shortened.isEmpty())
        arguments << QStringLiteral("--no-size");
    if (faults.anonymous)
        arguments << QStringLiteral("--anonymous");
    if (faults.hidesDotFiles)
        arguments << QStringLiteral("--hide-dot");
    if (faults.listsOwnEntries)
        arguments << QStringLiteral("--own-entries");
    // Other values of listOption add no argument and leave the script at its own default.
    if (faults.listOption == ServerFaults::ListOption::Refused)
        arguments << QStringLiteral("--list-option") << QStringLiteral("refuse");
    else if (faults.listOption == ServerFaults::ListOption::TakenForAPath)
        arguments << QStringLiteral("--list-option") << QStringLiteral("path");
    return arguments;
}

} // namespace

// Blocks until the child has told its port or failed to. No port is passed in; the script reports
// the one it listens on. A constructor has no result to return, so failures end up in m_failure
// and the caller has to look there before using the port.
FtpTestServer::FtpTestServer(const QString& root, const ServerFaults& faults, Listing listing)
{
    // Debian's own interpreter, where python3-pyftpdlib is installed.
    QStringList arguments{QStringLiteral(LUMORA_FTP_SERVER_SCRIPT), QStringLiteral("--root"), root, QStringLiteral("--user"),
                          QStringLiteral("user"), QStringLiteral("--password"), QStringLiteral("secret")};
    arguments << faultArguments(faults) << listingArguments(listing);
    // The server logs every command; a log pipe nobody reads would fill up and stall it.
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!m_process.waitForStarted(10000)) {
        m_failure = m_process.errorString();
        return;
    }
    QByteArray out;
    // Output may arrive in pieces, so it is collected up to the first line end. The 10 seconds
    // limit each wait, not the whole loop, and the loop also ends when the child exits.
    while (!out.contains('\n') && m_process.waitForReadyRead(10000))
        out += m_process.readAllStandardOutput();
    // "PORT 40213\n" loses its first five characters and the line end and gives 40213. Text that
    // is not a number gives 0, which the check below treats as a failed start.
    if (out.startsWith("PORT "))
        m_port = out.mid(5).trimmed().toInt();
    // The output received so far goes into the message, as stderr is discarded and cannot explain
    // the failure.
    if (m_port <= 0)
        m_failure = QStringLiteral("the FTP server did not start: ") + QString::fromUtf8(out);
}

FtpTestServer::~FtpTestServer()
{
    // Also covers a server that never started, where there is nothing to stop.
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks first and kills after 5 seconds, so a hanging server delays a test by a bounded time
    // and does not outlive it.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// Creates missing parent folders and replaces existing content. The assertions return from this
// function only: the caller carries on after a failure unless it checks for one itself.
void writeFile(const QString& path, const QByteArray& content, const QDateTime& modified)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
    // Written out first, or the write at close would set the time again.
    ASSERT_TRUE(file.flush());
    // An invalid QDateTime keeps the time the write itself gave the file.
    if (modified.isValid()) {
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
}

// A file that cannot be opened reads as empty, so a missing file and an empty one look alike here;
// check existence separately where that matters.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keys are paths relative to the folder, which makes trees in different places comparable. Only
// files are collected, hidden ones included, so an empty folder does not show; listPaths() does
// list folders.
QMap<QString, QByteArray> readTree(const QString& folder)
{
    QMap<QString, QByteArray> tree;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        tree.insert(root.relativeFilePath(path), readFile(path));
    }
    return tree;
}

void createAutoDownLoad(db::Connection& connection)
{
    connection.execute(QStringLiteral("CREATE TABLE AutoDownLoad (ID INTEGER PRIMARY KEY, ClientNo VARCHAR(20), "
                                      "Version NUMERIC(10, 2), FilePath VARCHAR(200), FileName VARCHAR(100), "
                                      "VersionNo VARCHAR(50))"));
}

void addAutoDownLoad(db::Connection& connection, int id, const QVariant& clientNo, const QVariant& version,
                     const QString& filePath, const QString& fileName, const QString& versionNo)
{
    connection.execute(QStringLiteral("INSERT INTO AutoDownLoad (ID, ClientNo, Version, FilePath, FileName, VersionNo) "
                                      "VALUES (?, ?, ?, ?, ?, ?)"),
                       {id, clientNo, version, filePath, fileName, versionNo});
}

// Two rows of version 3: one with a NULL ClientNo pointing at pub and v3, one for client C001
// pointing at pub and c001. These match the folders UpdateSite creates on the remote side, so the
// names must change together.
void createEditionThreeEntries(db::Connection& connection)
{
    createAutoDownLoad(connection);
    addAutoDownLoad(connection, 1, QVariant(), 3, QStringLiteral("pub"), QStringLiteral("v3"), QStringLiteral("3.0"));
    addAutoDownLoad(connection, 2, QStringLiteral("C001"), 3, QStringLiteral("pub"), QStringLiteral("c001"), QStringLiteral("3.0 C001"));
}

void writeServerSection(const QString& configFile, const db::ConnectionParams& database, const FtpAccount& ftp)
{
    IniFile ini(configFile);
    const QString server = QStringLiteral("Server");
    // For Sqlite only DBName identifies the database; user and password are not written at all.
    if (database.backend == db::Backend::Sqlite) {
        ini.writeString(server, QStringLiteral("DBServer"), QString());
    } else {
        ini.writeString(server, QStringLiteral("DBServer"), QStringLiteral("%1:%2").arg(database.host).arg(database.port));
        ini.writeString(server, QStringLiteral("DBUser"), database.user);
        ini.writeString(server, QStringLiteral("DBPassword"), database.password);
    }
    ini.writeString(server, QStringLiteral("DBName"), database.databaseName);
    ini.writeString(server, QStringLiteral("FtpServer"), QStringLiteral("%1:%2").arg(ftp.host).arg(ftp.port));
    ini.writeString(server, QStringLiteral("FtpUser"), ftp.user);
    ini.writeString(server, QStringLiteral("FtpPassword"), ftp.password);
}

QString copyProgram(const QString& program, const QString& folder)
{
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(QFileInfo(program).fileName());
    // QFile::copy refuses to overwrite, so an earlier copy has to go first.
    QFile::remove(target);
    if (!QFile::copy(program, target))
        ADD_FAILURE() << "cannot copy " << program.toStdString();
    // The path is returned even after a failed copy; the failure is recorded without ending the
    // test.
    return target;
}

QString installUpdateProgram(const QString& folder)
{
    return copyProgram(QStringLiteral(LUMORA_TAVROAUTO), folder);
}

// Returns once the process has started, not when it has finished; waiting for its end or killing
// it is left to the caller, who owns the QProcess.
void startUpdateProgram(QProcess& process, const QString& program, const QString& picture)
{
    // Starts from the inherited environment, since a set environment replaces the whole of it, and
    // it must be set before start(). The offscreen platform lets the program run without a
    // display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!picture.isEmpty())
        environment.insert(QStringLiteral("TAVROAUTO_SCREENSHOT"), picture);
    process.setProcessEnvironment(environment);
    process.start(program, {});
    EXPECT_TRUE(process.waitForStarted(5000)) << program.toStdString();
}

namespace {

// Relative path → content of the remote tree of edition 3.
const QMap<QString, QByteArray>& remoteV3()
{
    static const QMap<QString, QByteArray> files{
        {QStringLiteral("Lumora"), "new main program"},
        {QStringLiteral("libcore.so"), "new library"},
        {QStringLiteral("ConfigServer.ini"), "remote server settings"},
        {QStringLiteral("AutoConfig.ini"), "remote update settings"},
        {QStringLiteral("Report/Order.frf"), "remote template"},
        {QStringLiteral("Report/ORDER2.FRF"), "remote template in capitals"},
        {QStringLiteral("Report/readme.txt"), "how to print"},
        {QStringLiteral("Data/Vesk.dat"), "empty account set"},
        {QStringLiteral("PDAPrint/deep/er/file.bin"), QByteArray("\x00\x01binary\xff", 10)},
        {QStringLiteral("name with space.txt"), "spaced"},
        {QStringLiteral("中文.txt"), "chinese name"},
    };
    return files;
}

const QMap<QString, QByteArray>& localBefore()
{
    static const QMap<QString, QByteArray> files{
        {QStringLiteral("Lumora"), "old main program"},
        {QStringLiteral("ConfigServer.ini"), "local server settings"},
        {QStringLiteral("Report/Order.frf"), "local template"},
        {QStringLiteral("localonly.txt"), "kept"},
    };
    return files;
}

// Ignoring case matters for Report/ORDER2.FRF, which would otherwise count as a file to install.
bool isKeptLocally(const QString& path)
{
    return path.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive) || path.endsWith(QLatin1String(".frf"), Qt::CaseInsensitive);
}

} // namespace

// m_programFolder is computed from m_root, so m_root must stay declared before it in the class.
// The canonical path resolves symbolic links in the temporary folder's location.
UpdateSite::UpdateSite(const ServerFaults& faults, Listing listing)
    : m_programFolder(QFileInfo(m_root.path()).canonicalFilePath() + QStringLiteral("/Lumora"))
    , m_listing(listing)
{
    for (auto it = remoteV3().begin(); it != remoteV3().end(); ++it)
        writeFile(remote(QStringLiteral("pub/v3/") + it.key()), it.value(), mainProgramTime().addDays(-10));
    // Overwrites the copy the loop just made, leaving the main program ten days newer than the
    // rest of its edition.
    writeFile(remote(QStringLiteral("pub/v3/Lumora")), "new main program", mainProgramTime());
    // The file maps cannot express an empty folder, so it is made by hand.
    QDir().mkpath(remote(QStringLiteral("pub/v3/EmptyFolder")));
    writeFile(remote(QStringLiteral("pub/c001/Lumora")), "customer's main program", mainProgramTime().addDays(20));
    for (auto it = localBefore().begin(); it != localBefore().end(); ++it)
        writeFile(local(it.key()), it.value());
    m_server = std::make_unique<FtpTestServer>(m_remote.path(), faults, listing);
}

void UpdateSite::restartServer()
{
    // The new server is constructed before the assignment destroys the old one, so both run
    // briefly and the port changes; that is why FtpServer is rewritten below. The remote files and
    // the listing style stay, the faults are dropped.
    m_server = std::make_unique<FtpTestServer>(m_remote.path(), ServerFaults{}, m_listing);
    ASSERT_TRUE(m_server->isRunning()) << m_server->failure().toStdString();
    IniFile(configFile())
        .writeString(QStringLiteral("Server"), QStringLiteral("FtpServer"), QStringLiteral("127.0.0.1:%1").arg(m_server->port()));
}

bool UpdateSite::ready() const { return m_remote.isValid() && m_root.isValid() && m_server->isRunning(); }

QString UpdateSite::failure() const { return m_server->failure(); }

QString UpdateSite::remote(const QString& path) const { return QDir(m_remote.path()).filePath(path); }

QString UpdateSite::local(const QString& path) const { return QDir(m_programFolder).filePath(path); }

QString UpdateSite::configFile() const { return local(QStringLiteral("AutoConfig.ini")); }

void UpdateSite::writeMain(const QString& clientNo, const QString& currTime, const QString& version, const QString& exeName)
{
    IniFile ini(configFile());
    const QString main = QStringLiteral("Main");
    ini.writeString(main, QStringLiteral("ClientNo"), clientNo);
    ini.writeString(main, QStringLiteral("Currtime"), currTime);
    ini.writeString(main, QStringLiteral("CurrVersion"), QStringLiteral("2.9"));
    ini.writeString(main, QStringLiteral("Version"), version);
    ini.writeString(main, QStringLiteral("exename"), exeName);
}

void UpdateSite::writeUpdate(const QString& path, const QString& fileName)
{
    IniFile ini(configFile());
    ini.writeString(QStringLiteral("update"), QStringLiteral("path"), path);
    ini.writeString(QStringLiteral("update"), QStringLiteral("filename"), fileName);
}

// Starts from the local files and lays the remote ones over them, except .ini and .frf. Those are
// skipped even when no local file exists, so ORDER2.FRF is not expected: 4 local files plus 7
// remote ones, of which Lumora replaces one, make 10.
QMap<QString, QByteArray> UpdateSite::expectedInstalledTree() const
{
    QMap<QString, QByteArray> tree = localBefore();
    for (auto it = remoteV3().begin(); it != remoteV3().end(); ++it) {
        if (!isKeptLocally(it.key()))
            tree.insert(it.key(), it.value());
    }
    return tree;
}

QMap<QString, QByteArray> UpdateSite::installedTree() const
{
    QMap<QString, QByteArray> tree = readTree(m_programFolder);
    // The settings file is written by the test setup and is not among the expected files, so it
    // would break the comparison.
    tree.remove(QStringLiteral("AutoConfig.ini"));
    return tree;
}

// Includes folders, hidden entries and system entries such as broken links, which readTree() can
// miss. Sorting is needed because QDirIterator promises no order.
std::string listPaths(const QString& folder)
{
    QStringList paths;
    const QDir root(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << root.relativeFilePath(it.next());
    paths.sort();
    return paths.join(QLatin1Char('\n')).toStdString();
}

// QFile::copy does not overwrite, so the target must not already hold files of the same names. The
// first failure returns at once and leaves a partial copy.
void copyTree(const QString& from, const QString& to)
{
    ASSERT_TRUE(QDir().mkpath(to));
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        if (it.fileInfo().isDir())
            ASSERT_TRUE(QDir().mkpath(target));
        else
            ASSERT_TRUE(QFile::copy(path, target)) << path.toStdString();
    }
}

int closedPort()
{
    QTcpServer probe;
    // Port 0 makes the system pick a free port. Closing the probe leaves that number without a
    // listener, for tests that need a refused connection; nothing reserves it afterwards.
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace lumora::updater::test
