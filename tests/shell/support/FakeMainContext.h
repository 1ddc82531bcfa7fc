/*
 * Stands in for the main window's surroundings in tests: fixed captions and editable account data
 * go out, and counters and a log record what came in. Both classes hold their answers in public
 * fields, so a test sets alive, reconnectSucceeds or result before driving the window and reads
 * the counters afterwards.
 */
#pragma once

#include "platform/db/Connection.h"
#include "shell/mainwindow/MainWindowContext.h"

#include <QStringList>

#include <functional>

namespace lumora::test {

class FakeMainContext : public shell::MainWindowContext {
public:
    // The connection is kept by reference, so it has to outlive this context; the folder is the
    // root of the paths built below.
    FakeMainContext(db::Connection& connection, QString folder) : m_connection(connection), m_folder(std::move(folder)) {}

    db::Connection& accountConnection() override { return m_connection; }
    shell::MainAccountOptions accountOptions() const override { return options; }
    shell::MainSessionUser sessionUser() const override { return user; }
    QString configIniPath() const override { return m_folder + QStringLiteral("/ConfigServer.ini"); }
    QString dataFolder() const override { return m_folder + QStringLiteral("/data"); }
    QString homeFolder() const override { return m_folder; }
    QString productCaption() const override { return QStringLiteral("岚拓商务管理软件增强版"); }
    QString editionName() const override { return QStringLiteral("标准版"); }
    QString databaseVersion() override { return QStringLiteral("9.10"); }
    bool connectionAlive() override { return alive; }
    bool reconnect(QString* errorText) override
    {
        ++reconnects;
        // The error text is written on failure alone and errorText may be null; a successful
        // reconnect leaves the caller's string untouched.
        if (!reconnectSucceeds && errorText)
            *errorText = QStringLiteral("server gone");
        return reconnectSucceeds;
    }
    // The counter is raised first and padded to six digits, so a fresh context yields ORG000001,
    // then ORG000002.
    QString newGoodsKey() override { return QStringLiteral("ORG%1").arg(++keys, 6, 10, QLatin1Char('0')); }
    void writeUserLog(const QString& userNo, const QString& text) override { log << userNo + QLatin1Char(' ') + text; }

    shell::MainAccountOptions options{QStringLiteral("演示帐套"), QStringLiteral("demo"), true, true};
    shell::MainSessionUser user{QStringLiteral("001"), QStringLiteral("admin"), QStringLiteral("系统管理员"), true};
    bool alive = true;
    bool reconnectSucceeds = true;
    int reconnects = 0;
    int keys = 0;
    QStringList log;

private:
    db::Connection& m_connection;
    QString m_folder;
};

class FakeSessionChanger : public shell::SessionChanger {
public:
    bool changeOperator(QWidget*) override
    {
        ++operatorChanges;
        if (onChange)
            onChange();
        // result is read after the callback, so onChange can still alter the answer of the call in
        // progress.
        return result;
    }
    bool changeAccountSet(QWidget*) override
    {
        ++accountSetChanges;
        if (onChange)
            onChange();
        return result;
    }
    bool result = true;
    int operatorChanges = 0;
    int accountSetChanges = 0;
    std::function<void()> onChange;
};

} // namespace lumora::test
