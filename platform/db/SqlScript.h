#pragma once

#include <QString>
#include <QStringList>

namespace lumora::db {

class Connection;

// Splits a script into batches at lines that hold only "GO" (any case, blanks around). A GO line
// inside a quoted text or a block comment belongs to the text. Empty batches are dropped.
QStringList SplitSqlBatches(const QString& script);

// Splits a batch into single statements at ";", since SQLite runs one statement per call. Quoted
// texts and identifiers, dollar-quoted bodies, comments and the BEGIN … END body of CREATE TRIGGER
// keep their semicolons. Statements holding only blanks and comments are dropped.
QStringList SplitSqlStatements(const QString& batch);

// True when the text holds one statement: whatever follows a ";" outside quoted texts, quoted
// identifiers and comments is blanks, comments and further ";". The text is read as PostgreSQL
// reads it with standard conforming strings (escape strings, dollar quotes, nested comments);
// SQLite's driver refuses a second statement by itself.
bool IsSingleStatement(const QString& sql);

// Runs a script batch by batch and statement by statement on the connection. On the first error
// returns false with the engine's text in *errorText; statements already run stay run (the caller
// decides about a transaction).
bool ExecSqlScript(Connection& connection, const QString& script, QString* errorText = nullptr);

// The same for a UTF-8 script file; a missing file fails with its path named in *errorText.
bool ExecSqlScriptFile(Connection& connection, const QString& filePath, QString* errorText = nullptr);

} // namespace lumora::db
