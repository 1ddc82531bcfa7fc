#pragma once

#include <QList>
#include <QString>

#include "framework/session/LoginContext.h"
#include "platform/db/Connection.h"

// The account-set catalogue AccountInfo and the databases it lists. `catalogue` is the data
// module's catalogue connection; it also stands for the server on which databases are created,
// restored and dropped. Every value is bound.
namespace lumora::shell {

// The edition code this program writes into VersionFlag; only rows with it are listed.
inline constexpr int kVersionFlag = 3;

// The listed account sets: this edition's rows that are not hidden, in AccountNo order; only the
// hosted database when one was found.
QList<TAccountOptions> ListAccountSets(db::Connection& catalogue, const QString& hostedDbName = {});
// The catalogue row of an account set; AccountNo 0 when there is none.
TAccountOptions AccountSetRow(db::Connection& catalogue, int accountNo);
TAccountOptions AccountSetRowByDbName(db::Connection& catalogue, const QString& dbName);

// Inserts the catalogue row of a new account set (AccountNo the largest + 1, VersionFlag 3,
// PosFlag 0); false when the name or the database name is empty. Errors propagate.
bool UpdateAccountInp(db::Connection& catalogue, const QString& accountName, const QString& dbName, const QString& sqlPath);

// Why a new account set's names are refused, in the order they are tested.
enum class AccountCheck {
    Ok,
    EmptyName,
    EmptyDbName,
    DemoPrefix,
    StartsWithDigit,
    InvalidDbName,
    NameExists,
    DbNameExists,
};
// Tests trimmed names; a database of that name on the server outside the catalogue counts as
// existing, so that it is never replaced.
AccountCheck CheckAccountValues(db::Connection& catalogue, const QString& accountName, const QString& dbName);
// The message of a refusal, each piece translated.
QString AccountCheckMessage(AccountCheck check);
// Whether the refusal concerns the database-name field (else the account-set name).
bool AccountCheckOnDbName(AccountCheck check);

// Creates the database from a template or backup file (`attach`: registers a database file
// instead) and inserts its catalogue row. Never inside a transaction; a failed insert drops the new
// database again. False with the reason in *errorText.
bool CreateAccountSet(db::Connection& catalogue, const QString& accountName, const QString& dbName,
                      const QString& sourceFile, bool attach, const QString& sqlPath, QString* errorText);

void HideAccountSet(db::Connection& catalogue, int accountNo);
void ShowAllAccountSets(db::Connection& catalogue);
// Drops the database and then its catalogue row. Errors (the database still in use, for one)
// propagate and leave the row in place.
void DeleteAccountSet(db::Connection& catalogue, int accountNo, const QString& dbName);

// Another account set already marked as the retail account set.
bool OtherPosAccountExists(db::Connection& catalogue, int accountNo);
// Marks the account set as the retail account set (its retail menu shows) unless another one is;
// false when another one is.
bool MarkRetailAccountSet(db::Connection& catalogue, int accountNo);

} // namespace lumora::shell
