/*
 * Maintains the rows of the AccountInfo table and, through the db helpers, the databases behind
 * them. CheckAccountValues judges the names of a new account set, and its result is turned into
 * text by AccountCheckMessage and assigned to an input field by AccountCheckOnDbName.
 * CreateAccountSet does not repeat those tests, so they have to come first; it builds the database
 * and then adds the row with UpdateAccountInp. The functions keep no state of their own and work
 * on the connection passed in.
 */
#include "shell/startup/AccountCatalogue.h"

#include <QSqlRecord>

#include "accountdb/Schema.h"
#include "framework/translation/Translate.h"
#include "platform/db/DbAdmin.h"

namespace lumora::shell {

namespace {

QString piece(const char* chinese)
{
    return Translate(QString::fromUtf8(chinese));
}

// "【" + field + "】" + predicate: "[Field] predicate" on an English screen.
QString bracketed(const char* field, const char* predicate)
{
    return JoinPhrases({Translate("【"), piece(field), Translate("】"), piece(predicate)});
}

// An empty result gives a default TAccountOptions, so callers tell a missing row by its content
// and not by an exception.
TAccountOptions firstRow(QSqlQuery query)
{
    if (!query.next())
        return {};
    return TAccountOptions::fromCatalogueRow(query.record());
}

} // namespace

QList<TAccountOptions> ListAccountSets(db::Connection& catalogue, const QString& hostedDbName)
{
    // COALESCE makes a Null HideFlag count as visible; a plain HideFlag=0 would drop such rows.
    QString sql = QStringLiteral("SELECT * FROM AccountInfo WHERE VersionFlag=? AND COALESCE(HideFlag,0)=0");
    QVariantList values{kVersionFlag};
    if (!hostedDbName.isEmpty()) {
        sql += QStringLiteral(" AND DBName=?");
        values << hostedDbName;
    }
    sql += QStringLiteral(" ORDER BY AccountNo");
    QSqlQuery query = catalogue.exec(sql, values);
    QList<TAccountOptions> rows;
    while (query.next())
        rows << TAccountOptions::fromCatalogueRow(query.record());
    return rows;
}

TAccountOptions AccountSetRow(db::Connection& catalogue, int accountNo)
{
    return firstRow(catalogue.exec(QStringLiteral("SELECT * FROM AccountInfo WHERE AccountNo=?"), {accountNo}));
}

TAccountOptions AccountSetRowByDbName(db::Connection& catalogue, const QString& dbName)
{
    return firstRow(catalogue.exec(QStringLiteral("SELECT * FROM AccountInfo WHERE DBName=?"), {dbName}));
}

bool UpdateAccountInp(db::Connection& catalogue, const QString& accountName, const QString& dbName, const QString& sqlPath)
{
    if (accountName.isEmpty() || dbName.isEmpty())
        return false;
    // MAX without GROUP BY yields one row even on an empty table, so the first account set gets
    // 0+1=1; with numbers 1, 2 and 5 the next is 6. The maximum runs over hidden rows and other
    // editions too, so the new number does not collide with one of theirs.
    catalogue.execute(QStringLiteral("INSERT INTO AccountInfo (AccountNo, AccountName, DBName, SqlPath, VersionFlag, PosFlag) "
                                     "SELECT COALESCE(MAX(AccountNo),0)+1, ?, ?, ?, ?, 0 FROM AccountInfo"),
                      {accountName, dbName, sqlPath, kVersionFlag});
    return true;
}

// The tests on the text alone come before those that query the server, and the first failure
// decides: " 9shop " is trimmed to "9shop" and returns StartsWithDigit without a query.
AccountCheck CheckAccountValues(db::Connection& catalogue, const QString& accountName, const QString& dbName)
{
    const QString name = accountName.trimmed();
    const QString database = dbName.trimmed();
    if (name.isEmpty())
        return AccountCheck::EmptyName;
    if (database.isEmpty())
        return AccountCheck::EmptyDbName;
    if (database.startsWith(QLatin1String("Demo")))
        return AccountCheck::DemoPrefix;
    if (database.at(0) >= QLatin1Char('0') && database.at(0) <= QLatin1Char('9'))
        return AccountCheck::StartsWithDigit;
    if (!db::isValidDatabaseName(database))
        return AccountCheck::InvalidDbName;
    if (catalogue.scalar(QStringLiteral("SELECT 1 FROM AccountInfo WHERE AccountName=?"), {name}).isValid())
        return AccountCheck::NameExists;
    // PostgreSQL folds database names, so "Shop" and "shop" are one database.
    if (catalogue.scalar(QStringLiteral("SELECT 1 FROM AccountInfo WHERE LOWER(DBName)=LOWER(?)"), {database}).isValid()
        || db::DatabaseExists(catalogue, database))
        return AccountCheck::DbNameExists;
    return AccountCheck::Ok;
}

QString AccountCheckMessage(AccountCheck check)
{
    switch (check) {
    case AccountCheck::Ok:
        return {};
    case AccountCheck::EmptyName:
        return bracketed("帐套名", "不能为空");
    case AccountCheck::EmptyDbName:
        return bracketed("数据库名", "不能为空");
    case AccountCheck::DemoPrefix:
        return bracketed("数据库名", "前四位不能为") + QStringLiteral(" Demo");
    case AccountCheck::StartsWithDigit:
        return bracketed("数据库名", "不能以数字开头");
    case AccountCheck::InvalidDbName:
        return bracketed("数据库名", "只能由字母、数字和下划线组成");
    case AccountCheck::NameExists:
        return bracketed("帐套名", "已存在");
    case AccountCheck::DbNameExists:
        return bracketed("数据库名", "已存在");
    }
    return {};
}

// Ok also yields true, so the answer means something only for a refusal.
bool AccountCheckOnDbName(AccountCheck check)
{
    return check != AccountCheck::EmptyName && check != AccountCheck::NameExists;
}

bool CreateAccountSet(db::Connection& catalogue, const QString& accountName, const QString& dbName,
                      const QString& sourceFile, bool attach, const QString& sqlPath, QString* errorText)
{
    // Restoring and attaching both get the account schema's statements and the caller's errorText,
    // so a failure here can return at once: no catalogue row exists yet.
    const db::SchemaStatements schema = accountdb::Schema::account().statementsFor();
    const bool created = attach ? db::AttachDatabase(catalogue, sourceFile, dbName, schema, errorText)
                                : db::RestoreDatabase(catalogue, sourceFile, dbName, schema, errorText);
    if (!created)
        return false;
    // Filled either by a refused insert or by an exception; both paths fall through to the drop
    // below, and only a successful insert returns before it.
    QString failure;
    try {
        if (UpdateAccountInp(catalogue, accountName, dbName, sqlPath))
            return true;
        failure = bracketed("帐套名", "不能为空");
    } catch (const db::DbException& e) {
        failure = e.errorText();
    }
    // Without its catalogue row the database would be an orphan that blocks its name.
    try {
        db::DropDatabase(catalogue, dbName);
    } catch (const db::DbException&) {
        // the insert's failure is the one worth reporting
    }
    if (errorText)
        *errorText = failure;
    return false;
}

void HideAccountSet(db::Connection& catalogue, int accountNo)
{
    catalogue.execute(QStringLiteral("UPDATE AccountInfo SET HideFlag=1 WHERE AccountNo=?"), {accountNo});
}

void ShowAllAccountSets(db::Connection& catalogue)
{
    catalogue.execute(QStringLiteral("UPDATE AccountInfo SET HideFlag=0"));
}

void DeleteAccountSet(db::Connection& catalogue, int accountNo, const QString& dbName)
{
    // A database already gone from the server does not keep its row from being deleted.
    if (db::DatabaseExists(catalogue, dbName))
        db::DropDatabase(catalogue, dbName);
    catalogue.execute(QStringLiteral("DELETE FROM AccountInfo WHERE AccountNo=?"), {accountNo});
}

bool OtherPosAccountExists(db::Connection& catalogue, int accountNo)
{
    return catalogue.scalar(QStringLiteral("SELECT 1 FROM AccountInfo WHERE AccountNo<>? AND PosFlag=1"), {accountNo}).isValid();
}

// Test and update form one statement, and the changed-row count is the answer. If account set 3
// holds the mark, marking 2 changes no row and gives false, while marking 3 again changes one and
// gives true; an unknown AccountNo gives false as well.
bool MarkRetailAccountSet(db::Connection& catalogue, int accountNo)
{
    return catalogue.execute(QStringLiteral("UPDATE AccountInfo SET PosFlag=1 WHERE AccountNo=? AND NOT EXISTS "
                                            "(SELECT 1 FROM AccountInfo o WHERE o.AccountNo<>? AND o.PosFlag=1)"),
                             {accountNo, accountNo})
        == 1;
}

} // namespace lumora::shell
