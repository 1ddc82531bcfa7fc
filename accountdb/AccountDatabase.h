#pragma once

#include <QString>
#include <QStringList>

#include "accountdb/AccountSource.h"
#include "accountdb/Schema.h"
#include "platform/db/Connection.h"

namespace lumora::accountdb {

// Where the seed rows are kept: one folder per table holding tab-separated files (first line the
// column names; "\N" is Null, "\t", "\n", "\r" and "\\" are escapes; blobs are base64).
QString seedFolder();
// The rows the demonstration account set holds beyond the seed rows, in the same format.
QString demoFolder();

// Inserts the seed rows of every table of the schema, table by table in schema order and file by
// file in name order, inside the connection's transaction (one is opened when none is).
void LoadSeedRows(db::Connection& connection, const Schema& schema = Schema::account(), const QString& folder = seedFolder());
// The same for the seed folders of a source, a later folder's file replacing an earlier one's.
void LoadSeedRows(db::Connection& connection, const Schema& schema, const AccountSource& source);

// The master tables that come with rows of their own (accounting subjects, income/expense kinds,
// settlement accounts, stock in/out types), those named by others first.
QStringList SuppliedMasterTables();
// Inserts the built-in seed rows of the named tables only, in the order given, inside the
// connection's transaction (one is opened when none is).
void LoadSeedRowsOf(db::Connection& connection, const QStringList& tables);

// Creates the account schema and its seed rows in an empty database, in one transaction. The
// version rows of XTUpgrade receive the upgrade scripts of their version, as the upgrade pack
// carries them; scripts of a version without a row are refused.
void CreateAccountDatabase(db::Connection& connection, const AccountSource& source = AccountSource::builtIn());

// Writes an empty account set (schema and seed rows) as a SQLite file, replacing the file.
bool BuildEmptyAccountSet(const QString& filePath, QString* errorText = nullptr);
// The demonstration account set (Data/yszt.dat): the empty set plus the demonstration rows and
// those of further folders made at build time (the drawn goods pictures).
bool BuildDemoAccountSet(const QString& filePath, QString* errorText = nullptr, const QStringList& generatedRowsFolders = {});
// An account-set file from the schema, the seed rows and the rows of other seed folders, laid over
// each other like the folders of an AccountSource.
bool BuildAccountSet(const QString& filePath, const QStringList& extraRowsFolders, QString* errorText = nullptr,
                     const AccountSource& source = AccountSource::builtIn());

// The account-set version this program is made for: the highest version row it ships in XTUpgrade.
QString ProgramVersion();
// Whether an account-set version (GetDatabaseVersion) is above the program's: such an account set,
// or a backup of one, comes from a newer program, whose tables and rows this one does not know.
bool IsNewerThanProgram(const QString& version);

// Creates the catalogue table AccountInfo when the catalogue database lacks it.
void EnsureCatalogueTable(db::Connection& catalogue);

} // namespace lumora::accountdb
