/*
 * Copies a fixed set of tables from an account database into a SQLite file of their own, the
 * upgrade pack. WriteUpgradePack does this for an open database; BuildUpgradePack first creates a
 * temporary full database from an AccountSource and passes it on. Both work in files beside the
 * target, and the target is replaced only when the pack is complete. Errors inside are DbException
 * and leave both functions as false with an error text.
 */
#include "accountdb/UpgradePack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlField>
#include <QSqlRecord>

#include "accountdb/AccountDatabase.h"
#include "platform/db/DbAdmin.h"

namespace lumora::accountdb {

namespace {

[[noreturn]] void failPack(const QString& text)
{
    throw db::DbException(db::DbErrorKind::Other, QSqlError(text, {}, QSqlError::StatementError), QString());
}

// Turns the false and message of open() into an exception, so that callers need just one way of
// handling errors.
void openOrFail(db::Connection& connection)
{
    QString error;
    if (!connection.open(&error))
        failPack(error);
}

// The pack's type of a column the schema does not know, from the type the database reports.
QString packColumnType(const QSqlField& field, const db::Dialect& pack)
{
    // Whole numbers and booleans share INTEGER. Whatever is not listed, dates included, goes into
    // TEXT.
    switch (field.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return QStringLiteral("INTEGER");
    case QMetaType::Double:
        return QStringLiteral("DOUBLE PRECISION");
    case QMetaType::QByteArray:
        return pack.blobType();
    default:
        return QStringLiteral("TEXT");
    }
}

// Gives the pack's table the columns the account database's table holds beyond the schema, so
// that their values travel too.
void addColumnsBeyondSchema(db::Connection& account, db::Connection& pack, const Table& table)
{
    // The condition is never true, so no rows are read, but the result still describes the columns
    // the table really has.
    const QSqlRecord columns = account.exec(QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(table.name)).record();
    for (int i = 0; i < columns.count(); ++i) {
        const QSqlField field = columns.field(i);
        // The lookup ignores case, so a column PostgreSQL reports in lower case is still
        // recognised as one of the schema's.
        if (table.column(field.name()))
            continue;
        // The name comes from the database and is put into the SQL as text, where no placeholder
        // can stand, so it must be a plain identifier.
        db::Dialect::requireSafeIdentifier(field.name());
        pack.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table.name, field.name(), packColumnType(field, pack.dialect())));
    }
}

// Moves a finished file over the target.
void replaceFile(const QString& finished, const QString& target)
{
    // The target has to be removed first, as QFile::rename does not overwrite an existing file.
    if (QFile::exists(target) && !QFile::remove(target))
        failPack(QStringLiteral("cannot replace %1").arg(target));
    if (!QFile::rename(finished, target))
        failPack(QStringLiteral("cannot write %1").arg(target));
}

} // namespace

const QStringList& UpgradePackTables()
{
    // This one list drives the check, the creation and the copying in WriteUpgradePack, so a table
    // added here must exist in both the schema and the account database.
    static const QStringList tables{
        QStringLiteral("XTUpgrade"),     QStringLiteral("XTFCondition"), QStringLiteral("XTFConditionE"),
        QStringLiteral("XTModuleGroup"), QStringLiteral("XTModuleGroupE"), QStringLiteral("XTSysRight"),
        QStringLiteral("XTGroupRight"),  QStringLiteral("XTModule"),     QStringLiteral("XTModuleE"),
        QStringLiteral("XTSqlData"),     QStringLiteral("XTSqlDataE"),   QStringLiteral("XTSqlField"),
        QStringLiteral("XTSqlFieldE"),   QStringLiteral("XTTables"),     QStringLiteral("XTReport"),
    };
    return tables;
}

bool WriteUpgradePack(db::Connection& account, const QString& filePath, QString* errorText, const Schema& schema)
{
    const QString partPath = filePath + QStringLiteral(".part");
    QFile::remove(partPath);
    try {
        // Checked before the part file is created. It also ensures that schema.table() is not null
        // where it is dereferenced in the copy loop.
        for (const QString& table : UpgradePackTables()) {
            if (!schema.table(table))
                failPack(QStringLiteral("the account schema has no table %1").arg(table));
            if (!db::DbObjectExists(account, {}, table))
                failPack(QStringLiteral("the account database has no table %1").arg(table));
        }
        if (!QDir().mkpath(QFileInfo(filePath).absolutePath()))
            failPack(QStringLiteral("cannot create the folder of %1").arg(filePath));
        {
            // The connection lives in this block only, so the file is no longer held by it when
            // replaceFile renames it.
            db::Connection pack(db::ConnectionParams::sqliteFile(partPath));
            openOrFail(pack);
            db::Transaction tx(pack);
            for (const QString& statement : schema.statements(pack.dialect(), UpgradePackTables()))
                pack.exec(statement);
            for (const QString& table : UpgradePackTables()) {
                // The extra columns must be in the pack before the rows are copied, or there would
                // be no place for their values.
                addColumnsBeyondSchema(account, pack, *schema.table(table));
                db::CopyTableRows(account, pack, table, table, {}, {}, true);
            }
            // The commit has to come first, because SQLite does not change the journal mode inside
            // an open transaction.
            tx.commit();
            // A single self-contained file that can be read from a read-only folder.
            pack.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
        }
        replaceFile(partPath, filePath);
    } catch (const db::DbException& e) {
        QFile::remove(partPath);
        if (errorText)
            *errorText = e.errorText();
        return false;
    }
    return true;
}

bool BuildUpgradePack(const QString& filePath, const AccountSource& source, QString* errorText)
{
    const QString fullPath = filePath + QStringLiteral(".full");
    QFile::remove(fullPath);
    bool written = false;
    try {
        if (!QDir().mkpath(QFileInfo(filePath).absolutePath()))
            failPack(QStringLiteral("cannot create the folder of %1").arg(filePath));
        // Declared inside the try block, so the connection is gone before the temporary file is
        // removed, whether the block ends normally or by an exception.
        db::Connection full(db::ConnectionParams::sqliteFile(fullPath));
        openOrFail(full);
        CreateAccountDatabase(full, source);
        // The schema comes from the same source that built the database, so the two agree on the
        // tables. This call reports failure by returning false with errorText filled in, not by
        // throwing.
        written = WriteUpgradePack(full, filePath, errorText, source.schema());
    } catch (const db::DbException& e) {
        if (errorText)
            *errorText = e.errorText();
    }
    // Reached on success and on failure alike; the full database only serves as the origin of the
    // copy.
    QFile::remove(fullPath);
    return written;
}

} // namespace lumora::accountdb
