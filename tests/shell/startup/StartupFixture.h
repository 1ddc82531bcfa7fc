#pragma once

#include <QTemporaryDir>

#include <memory>

#include "accountdb/AccountDatabase.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/session/Scramble.h"
#include "platform/db/DbAdmin.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedMessageService.h"
#include "shell/startup/Startup.h"
#include "tests/support/ScratchDatabase.h"

namespace lumora::test {

// A fresh machine: an empty writable home, an installed data folder holding the template set, and
// ConfigServer.ini pointing at the backend's server. On PostgreSQL the catalogue and every
// database a case makes carry the case's own names, and are dropped afterwards.
class StartupFixture : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QString error;
        ASSERT_TRUE(accountdb::BuildEmptyAccountSet(installed.filePath(QStringLiteral("Vesk.dat")), &error)) << error.toStdString();
        config.splashMilliseconds = 0;
        config.catalogueName = name("MSDB");
        config.demoDatabaseName = name("Pruk3");
        writeServer(serverName());
        startup = makeStartup();
    }

    void TearDown() override
    {
        startup.reset();
        if (!IsSkipped() && backend() == db::Backend::Postgres) {
            QString host;
            int port = 0;
            postgresServer(&host, &port);
            db::Connection admin(db::ConnectionParams::postgres(host, port, QStringLiteral("postgres"), QStringLiteral("adm"),
                                                                QStringLiteral("admpsw")));
            if (admin.open()) {
                for (const QString& database : m_names)
                    admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database.toLower()));
            }
        }
        BackendTest::TearDown();
    }

    // A database name of this case: the plain name on SQLite (each case has its own folder), a
    // name unique on the shared PostgreSQL server.
    QString name(const char* base)
    {
        QString n = QString::fromLatin1(base);
        if (backend() == db::Backend::Postgres)
            n += QLatin1Char('_') + scratch().name();
        m_names << n;
        return n;
    }

    QString serverName() const
    {
        if (backend() == db::Backend::Sqlite)
            return QStringLiteral(".");
        QString host;
        int port = 0;
        postgresServer(&host, &port);
        return host + QLatin1Char(':') + QString::number(port);
    }

    void writeServer(const QString& server)
    {
        IniFile ini(home.filePath(QStringLiteral("ConfigServer.ini")));
        ini.writeString(QStringLiteral("SysSet"), QStringLiteral("servername"), server);
        ini.writeString(QStringLiteral("SysSet"), QStringLiteral("adm"), QStringLiteral("adm"));
        ini.writeString(QStringLiteral("SysSet"), QStringLiteral("admpsw"), ScrambleText(QStringLiteral("admpsw")));
    }

    std::unique_ptr<shell::TStartup> makeStartup()
    {
        auto s = std::make_unique<shell::TStartup>(RuntimePaths(home.path(), installed.path()), config);
        s->setShowWindows(false);
        return s;
    }

    // Reaches the server and creates the default account set, as the start does.
    void openServerWithDemo()
    {
        ASSERT_TRUE(startup->OpenServer(startup->iniServerName(), startup->iniUser(), startup->iniPassword()));
        startup->CreateDemoAccount();
    }

    QString iniValue(const char* section, const char* key)
    {
        return IniFile(home.filePath(QStringLiteral("ConfigServer.ini"))).readString(QString::fromLatin1(section), QString::fromLatin1(key));
    }

    QTemporaryDir home;
    QTemporaryDir installed;
    shell::StartupConfig config;
    std::unique_ptr<shell::TStartup> startup;
    ui::ScriptedMessageService messages;
    ScopedMessageService scoped{messages};

private:
    QStringList m_names;
};

} // namespace lumora::test
