#include "tests/updater/UpdaterTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "platform/ini/IniFile.h"

namespace lumora::updater::test {

FtpTestServer::FtpTestServer(const QString& root, const QStringList& broken)
{
    // Debian's own interpreter, where python3-pyftpdlib is installed.
    QStringList arguments{QStringLiteral(LUMORA_FTP_SERVER_SCRIPT), QStringLiteral("--root"), root, QStringLiteral("--user"),
                          QStringLiteral("user"), QStringLiteral("--password"), QStringLiteral("secret")};
    for (const QString& name : broken)
        arguments << QStringLiteral("--broken") << name;
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!m_process.waitForStarted(10000)) {
        m_failure = m_process.errorString();
        return;
    }
    QByteArray out;
    while (!out.contains('\n') && m_process.waitForReadyRead(10000))
        out += m_process.readAllStandardOutput();
    if (out.startsWith("PORT "))
        m_port = out.mid(5).trimmed().toInt();
    if (m_port <= 0)
        m_failure = QString::fromUtf8(out + m_process.readAllStandardError());
}

FtpTestServer::~FtpTestServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void writeFile(const QString& path, const QByteArray& content, const QDateTime& modified)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
    // Written out first, or the write at close would set the time again.
    ASSERT_TRUE(file.flush());
    if (modified.isValid()) {
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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

void writeServerSection(const QString& configFile, const db::ConnectionParams& database, const FtpAccount& ftp)
{
    IniFile ini(configFile);
    const QString server = QStringLiteral("Server");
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
    QFile::remove(target);
    if (!QFile::copy(program, target))
        ADD_FAILURE() << "cannot copy " << program.toStdString();
    return target;
}

} // namespace lumora::updater::test
