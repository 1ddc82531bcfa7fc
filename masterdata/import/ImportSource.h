#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <stdexcept>
#include <vector>

// The outside sources the base-data import reads: one interface over workbooks, Access databases
// and SQL Server databases, each seen as tables of named columns and rows of values. A source is
// only read, never written.
namespace lumora::masterdata {

// A source could not be opened or read; the text says why, in the words of the reader or driver.
class SourceError : public std::runtime_error {
public:
    explicit SourceError(const QString& text);
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// The rows of one source table; each row holds one value per column (Null for an empty cell).
struct SourceRows {
    QStringList columns;
    std::vector<QVariantList> rows;
};

class ImportSource {
public:
    virtual ~ImportSource() = default;
    // The names of the tables a user may import from (system tables left out).
    virtual QStringList tables() = 0;
    // The column names of a table, in column order. Throws SourceError for an unknown table.
    virtual QStringList columns(const QString& table) = 0;
    // Every row of a table. Throws SourceError for an unknown table or a read failure.
    virtual SourceRows rows(const QString& table) = 0;
};

// A workbook (.xlsx or .xls, told apart by content): each sheet is a table whose first used row
// holds the column names.
std::unique_ptr<ImportSource> OpenWorkbookSource(const QString& path);

// An Access database file (.mdb) read through mdbtools. The database password of such a file only
// guards it against the program that wrote it; the file is read without it.
std::unique_ptr<ImportSource> OpenAccessSource(const QString& path);

// How to reach a SQL Server database.
struct SqlServerLogin {
    QString server; // "host", "host,port", "host\instance"; "." or "(local)" is this machine
    QString user;
    QString password;
    QString database;
    int loginTimeoutSeconds = 8;
};

// A SQL Server database reached through Qt's ODBC driver and FreeTDS.
std::unique_ptr<ImportSource> OpenSqlServerSource(const SqlServerLogin& login);

// The ODBC connection text for a login: every value braced, so that a ';' or '}' typed into a
// password or name stays part of it.
QString SqlServerConnectionString(const SqlServerLogin& login);

} // namespace lumora::masterdata
