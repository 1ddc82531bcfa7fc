#include "accountdb/UpgradePack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "accountdb/AccountDatabase.h"
#include "platform/db/DbAdmin.h"

namespace lumora::accountdb {

namespace {

[[noreturn]] void fail(const QString& text)
{
    throw db::DbException(db::DbErrorKind::Other, QSqlError(text, {}, QSqlError::StatementError), QString());
}

void openOrFail(db::Connection& connection)
{
    QString error;
    if (!connection.open(&error))
        fail(error);
}

} // namespace

const QStringList& UpgradePackTables()
{
    static const QStringList tables{
        QStringLiteral("XTUpgrade"),     QStringLiteral("XTFCondition"), QStringLiteral("XTFConditionE"),
        QStringLiteral("XTModuleGroup"), QStringLiteral("XTModuleGroupE"), QStringLiteral("XTSysRight"),
        QStringLiteral("XTGroupRight"),  QStringLiteral("XTModule"),     QStringLiteral("XTModuleE"),
        QStringLiteral("XTSqlData"),     QStringLiteral("XTSqlDataE"),   QStringLiteral("XTSqlField"),
        QStringLiteral("XTSqlFieldE"),   QStringLiteral("XTTables"),     QStringLiteral("XTReport"),
    };
    return tables;
}

bool BuildUpgradePack(const QString& filePath, const AccountSource& source, QString* errorText)
{
    // The whole account database is made first, so that the pack holds exactly the rows a new
    // account set of this release starts with.
    const QString partPath = filePath + QStringLiteral(".part");
    const QString fullPath = filePath + QStringLiteral(".full");
    QFile::remove(partPath);
    QFile::remove(fullPath);
    try {
        QDir().mkpath(QFileInfo(filePath).absolutePath());
        {
            db::Connection full(db::ConnectionParams::sqliteFile(fullPath));
            openOrFail(full);
            CreateAccountDatabase(full, source);
            db::Connection pack(db::ConnectionParams::sqliteFile(partPath));
            openOrFail(pack);
            const Schema schema = source.schema();
            const QStringList statements = schema.statements(pack.dialect(), UpgradePackTables());
            db::Transaction tx(pack);
            for (const QString& statement : statements)
                pack.exec(statement);
            for (const QString& table : UpgradePackTables()) {
                if (!schema.table(table))
                    fail(QStringLiteral("the account schema has no table %1").arg(table));
                db::CopyTableRows(full, pack, table, table, {}, {}, true);
            }
            tx.commit();
            pack.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
        }
        QFile::remove(fullPath);
        if (QFile::exists(filePath) && !QFile::remove(filePath))
            fail(QStringLiteral("cannot replace %1").arg(filePath));
        if (!QFile::rename(partPath, filePath))
            fail(QStringLiteral("cannot write %1").arg(filePath));
    } catch (const db::DbException& e) {
        QFile::remove(partPath);
        QFile::remove(fullPath);
        if (errorText)
            *errorText = e.errorText();
        return false;
    }
    return true;
}

} // namespace lumora::accountdb
