#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"

namespace lumora::metadata {

// A statement the editor does not store; message() is the system's Chinese text, which the window
// translates.
class StatementRefused : public std::runtime_error {
public:
    explicit StatementRefused(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The work of the module SQL editor on its two datasets: the statements (XTSqlData) and the column
// rows of the current statement (XTSqlField). Edits stay in memory until save; save and delete
// are one transaction each.
class SqlEditorModel {
public:
    explicit SqlEditorModel(db::Connection& connection);

    data::DataSet dtsMaster;
    data::DataSet dtsDetail;

    // The statement kinds the editor offers.
    static QStringList statementTypes();

    // Statements of one kind, or those whose data number or name contains the keyword (any kind).
    void openByType(const QString& type);
    void search(const QString& keyword);
    // Column rows of the current statement, in SerialNo order; MaxSerialNo from the last one.
    void openDetail();
    int maxSerialNo() const { return m_maxSerialNo; }

    // Replaces the column rows by one per result column of the statement (tested with " where 1<>1"
    // appended, read-only and rolled back). False, with the rows left alone, when the text holds
    // more than one statement or the database refuses it.
    bool generateLines(const QString& statement);

    // Appends a new statement row.
    void newStatement();
    // Moves the contents of the current line and those below it down one line; the current line
    // becomes a new empty line. Nothing on an empty grid.
    void insertLine();
    // Exchanges the contents of the current line with the line above (below); the cursor stays.
    void moveUp();
    void moveDown();
    void deleteLine();

    // Drops lines without a field name, numbers the others 1..n, copies each design value onto its
    // client value and writes statement and lines in one transaction. A statement text holding more
    // than one statement is refused with StatementRefused before anything changes. On an error the transaction
    // is rolled back, the datasets keep the operator's edits, and the error is thrown.
    void save();
    // Deletes the statement and its lines in one transaction, then queries the statements again.
    void deleteStatement(const QString& dataNo);

private:
    void exchange(int a, int b);
    void newLineValues();
    void reopenMaster(const QString& sql, const QVariantList& values);

    db::Connection& m_connection;
    int m_maxSerialNo = 0;
    bool m_filling = false;
};

} // namespace lumora::metadata
