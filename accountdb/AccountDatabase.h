#pragma once

#include <QString>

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

// Creates the account schema and its seed rows in an empty database, in one transaction.
void CreateAccountDatabase(db::Connection& connection);

// Writes an empty account set (schema and seed rows) as a SQLite file, replacing the file.
bool BuildEmptyAccountSet(const QString& filePath, QString* errorText = nullptr);
// The demonstration account set (Data/yszt.dat): the empty set plus the demonstration rows.
bool BuildDemoAccountSet(const QString& filePath, QString* errorText = nullptr);
// An account-set file from the schema, the seed rows and the rows of another seed folder.
bool BuildAccountSet(const QString& filePath, const QString& extraRowsFolder, QString* errorText = nullptr);

// Creates the catalogue table AccountInfo when the catalogue database lacks it.
void EnsureCatalogueTable(db::Connection& catalogue);

} // namespace lumora::accountdb
