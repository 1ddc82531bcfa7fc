#include "tests/support/AccountDatabaseTest.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>

#include "accountdb/AccountDatabase.h"

namespace lumora::test {

namespace {

// Names everything a new account database is made of (its schema, seed rows and version scripts
// are the program's resources under ":/accountdb"), so that a template made from another build is
// never taken for this one.
QString accountResourcesKey()
{
    static const QString key = [] {
        QStringList files;
        QDirIterator found(QStringLiteral(":/accountdb"), QDir::Files, QDirIterator::Subdirectories);
        while (found.hasNext())
            files << found.next();
        files.sort();
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (const QString& path : files) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) {
                hash.addData(path.toUtf8());
                hash.addData(&file);
            }
        }
        return QStringLiteral("account_") + QString::fromLatin1(hash.result().toHex().left(16));
    }();
    return key;
}

} // namespace

ScratchContent AccountDatabaseTest::scratchContent() const
{
    return {accountResourcesKey(), [](db::Connection& connection) { accountdb::CreateAccountDatabase(connection); }};
}

int AccountDatabaseTest::count(const QString& sql, const QVariantList& values)
{
    return conn().scalar(sql, values).toInt();
}

QStringList AccountDatabaseTest::logLines()
{
    QStringList lines;
    QSqlQuery rows = conn().exec(QStringLiteral("SELECT ActionContent FROM XTUserLog ORDER BY LogNo"));
    while (rows.next())
        lines << rows.value(0).toString();
    return lines;
}

void AccountDatabaseTest::typeInto(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    edit->setModified(true);
    Q_EMIT edit->editingFinished();
}

} // namespace lumora::test
