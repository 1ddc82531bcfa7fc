/*
 * Loads statements into dtsMaster and the column rows of the current one into dtsDetail, lets the
 * operator edit both in memory, and writes them back together. Opening or searching refills the
 * master and then the detail. Two hooks on dtsDetail keep m_maxSerialNo and the defaults of new
 * lines; m_filling switches the insert hook off while rows are filled by code. Serial numbers may
 * have gaps or be out of order while editing, because save numbers the lines again by position.
 */
#include "framework/metadata/SqlEditorModel.h"

#include "framework/metadata/ModuleMetadata.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlScript.h"

namespace lumora::metadata {

namespace {

const QString kFields = QStringLiteral("SELECT * FROM XTSqlField WHERE DataNo=? ORDER BY SerialNo");

} // namespace

SqlEditorModel::SqlEditorModel(db::Connection& connection)
    : m_connection(connection)
{
    // With the rows sorted by SerialNo, the last one holds the highest number. The cursor is put
    // back afterwards, and an empty result leaves 0, so the first new line gets 1.
    dtsDetail.setAfterOpen([this](data::DataSet& d) {
        m_maxSerialNo = 0;
        if (!d.isEmpty()) {
            const int keep = d.recNo();
            d.last();
            m_maxSerialNo = static_cast<int>(d.field(QStringLiteral("SerialNo")).asInteger());
            d.setRecNo(keep);
        }
    });
    // Lines appended by generateLines and insertLine set their own values; without the flag each
    // append would also use up a serial number.
    dtsDetail.setAfterInsert([this](data::DataSet&) {
        if (!m_filling)
            newLineValues();
    });
}

QStringList SqlEditorModel::statementTypes()
{
    return {QString::fromUtf8("单据"), QString::fromUtf8("基本资料"), QString::fromUtf8("报表"), QString::fromUtf8("资料选择")};
}

void SqlEditorModel::reopenMaster(const QString& sql, const QVariantList& values)
{
    dtsDetail.close();
    dtsMaster.open(m_connection, sql, values);
    openDetail();
}

void SqlEditorModel::openByType(const QString& type)
{
    reopenMaster(QStringLiteral("SELECT * FROM XTSqlData WHERE DataType=? ORDER BY DataNo"), {type.trimmed()});
}

void SqlEditorModel::search(const QString& keyword)
{
    // The keyword is escaped before the outer % signs are added, so that those two are the
    // wildcards and the operator's own characters are searched as typed.
    const QString pattern = QLatin1Char('%') + db::Dialect::escapeLike(keyword.trimmed()) + QLatin1Char('%');
    const db::Dialect& dialect = m_connection.dialect();
    reopenMaster(QStringLiteral("SELECT * FROM XTSqlData WHERE (%1 OR %2) ORDER BY DataNo")
                     .arg(dialect.caseInsensitiveLike(QStringLiteral("DataNo")), dialect.caseInsensitiveLike(QStringLiteral("Name"))),
                 {pattern, pattern});
}

// Must run after each change of the current statement. With the master closed it still opens the
// detail, for an empty data number.
void SqlEditorModel::openDetail()
{
    const QString dataNo = dtsMaster.isActive() ? dtsMaster.field(QStringLiteral("DataNo")).asString() : QString();
    dtsDetail.open(m_connection, kFields, {dataNo});
}

void SqlEditorModel::newLineValues()
{
    dtsDetail.setValue(QStringLiteral("DataNo"), dtsMaster.value(QStringLiteral("DataNo")));
    // Counts up from the highest number, not from the neighbouring line: with 7 as the highest, a
    // line inserted in the middle gets 8 until save renumbers.
    dtsDetail.setValue(QStringLiteral("SerialNo"), ++m_maxSerialNo);
    dtsDetail.setValue(QStringLiteral("FieldWidth"), 80);
    dtsDetail.setValue(QStringLiteral("VisibleFlag"), 1);
}

bool SqlEditorModel::generateLines(const QString& statement)
{
    // The trial needs a transaction of its own to make read-only and roll back, so it is refused
    // while another one is open.
    if (!db::IsSingleStatement(statement) || m_connection.inTransaction())
        return false;
    data::DataSet test;
    const bool sqlite = m_connection.backend() == db::Backend::Sqlite;
    bool opened = true;
    try {
        // The test may not change anything, even when its text writes (a comment that swallows the
        // appended condition): read-only, and rolled back whatever it did.
        db::Transaction trial(m_connection);
        m_connection.exec(sqlite ? QStringLiteral("PRAGMA query_only=ON") : QStringLiteral("SET TRANSACTION READ ONLY"));
        try {
            // The condition yields the result columns without rows. It is appended as plain text,
            // so a statement that already has a WHERE clause becomes a syntax error and ends in
            // false.
            test.open(m_connection, statement + QStringLiteral(" where 1<>1"));
        } catch (const db::DbException&) {
            opened = false;
        }
        if (sqlite)
            m_connection.exec(QStringLiteral("PRAGMA query_only=OFF"));
    } catch (const db::DbException&) {
        return false;
    }
    if (!opened)
        return false;
    const QStringList columns = test.fieldNames();
    data::ControlsDisabled quiet(dtsDetail);
    // The old lines go only now, after the trial has succeeded.
    data::DeleteAllRows(dtsDetail);
    m_filling = true;
    const QString dataNo = dtsMaster.value(QStringLiteral("DataNo")).toString();
    for (int i = 0; i < columns.size(); ++i) {
        dtsDetail.append();
        dtsDetail.setValue(QStringLiteral("DataNo"), dataNo);
        dtsDetail.setValue(QStringLiteral("SerialNo"), i + 1);
        dtsDetail.setValue(QStringLiteral("SqFieldName"), columns[i]);
        dtsDetail.setValue(QStringLiteral("SqCFieldName"), columns[i]);
        // A width of 0 is left for ModuleGridColumns to replace by its default, whereas a line
        // added by hand starts with 80.
        dtsDetail.setValue(QStringLiteral("FieldWidth"), 0);
        dtsDetail.setValue(QStringLiteral("ReadFlag"), 0);
        dtsDetail.setValue(QStringLiteral("VisibleFlag"), 1);
        dtsDetail.setValue(QStringLiteral("FixFlag"), 0);
        dtsDetail.setValue(QStringLiteral("KeyFlag"), 0);
        dtsDetail.post();
    }
    m_filling = false;
    // The insert hook was off, so the counter is set by hand: after 5 columns the next new line
    // gets 6.
    m_maxSerialNo = static_cast<int>(columns.size());
    dtsDetail.first();
    return true;
}

void SqlEditorModel::newStatement()
{
    dtsMaster.append();
}

// Both rows are read in full before either is written. SerialNo travels with the other values, and
// the cursor ends on row b, so callers must set it back.
void SqlEditorModel::exchange(int a, int b)
{
    const int count = dtsDetail.fieldCount();
    QVariantList first, second;
    for (int f = 0; f < count; ++f) {
        first << dtsDetail.valueAt(a, f);
        second << dtsDetail.valueAt(b, f);
    }
    dtsDetail.setRecNo(a);
    for (int f = 0; f < count; ++f)
        dtsDetail.fieldAt(f).setValue(second[f]);
    dtsDetail.post();
    dtsDetail.setRecNo(b);
    for (int f = 0; f < count; ++f)
        dtsDetail.fieldAt(f).setValue(first[f]);
    dtsDetail.post();
}

// Shifts contents instead of inserting a row. With lines A B C and the cursor on B, a blank row is
// appended, C and then B are copied down, and B's old place is cleared, which gives A, blank, B,
// C.
void SqlEditorModel::insertLine()
{
    dtsDetail.checkBrowseMode();
    const int current = dtsDetail.recNo();
    if (dtsDetail.isEmpty() || current < 0 || dtsDetail.eof())
        return;
    data::ControlsDisabled quiet(dtsDetail);
    m_filling = true;
    dtsDetail.append();
    dtsDetail.setValue(QStringLiteral("DataNo"), dtsMaster.value(QStringLiteral("DataNo")));
    dtsDetail.post();
    m_filling = false;
    const int count = dtsDetail.fieldCount();
    // Runs from the bottom up, so each row is copied before it is overwritten.
    for (int row = dtsDetail.recordCount() - 1; row > current; --row) {
        QVariantList above;
        for (int f = 0; f < count; ++f)
            above << dtsDetail.valueAt(row - 1, f);
        dtsDetail.setRecNo(row);
        for (int f = 0; f < count; ++f)
            dtsDetail.fieldAt(f).setValue(above[f]);
        dtsDetail.post();
    }
    dtsDetail.setRecNo(current);
    for (int f = 0; f < count; ++f)
        dtsDetail.fieldAt(f).clear();
    newLineValues();
    dtsDetail.post();
}

void SqlEditorModel::moveUp()
{
    dtsDetail.checkBrowseMode();
    const int current = dtsDetail.recNo();
    if (current <= 0)
        return;
    data::ControlsDisabled quiet(dtsDetail);
    exchange(current, current - 1);
    dtsDetail.setRecNo(current);
}

void SqlEditorModel::moveDown()
{
    dtsDetail.checkBrowseMode();
    const int current = dtsDetail.recNo();
    // Row numbers start at 0, so recordCount() - 1 is the last line and has nothing below it to
    // exchange with.
    if (current < 0 || current >= dtsDetail.recordCount() - 1)
        return;
    data::ControlsDisabled quiet(dtsDetail);
    exchange(current, current + 1);
    dtsDetail.setRecNo(current);
}

void SqlEditorModel::deleteLine()
{
    if (!dtsDetail.isEmpty() && dtsDetail.recNo() >= 0)
        dtsDetail.remove();
}

void SqlEditorModel::save()
{
    dtsMaster.checkBrowseMode();
    dtsDetail.checkBrowseMode();
    // Checked before the backups and the renumbering, so a refused text leaves the lines as they
    // are.
    if (!db::IsSingleStatement(dtsMaster.value(QStringLiteral("DataSql")).toString()))
        throw StatementRefused(QString::fromUtf8(kOneStatementOnly));
    const auto masterBackup = dtsMaster.clone();
    const auto detailBackup = dtsDetail.clone();
    const QString dataNo = dtsMaster.value(QStringLiteral("DataNo")).toString();
    const int masterRow = dtsMaster.recNo();
    // The number under which the lines are stored may differ from the edited one. If A01 was
    // changed to A02, the lines of both are deleted below and the new ones inserted under A02; a
    // new statement has no original and uses its own number.
    QString storedDataNo = dataNo;
    if (masterRow >= 0) {
        const QVariant original = dtsMaster.originalValueAt(masterRow, dtsMaster.fieldIndex(QStringLiteral("DataNo")));
        if (!original.isNull())
            storedDataNo = original.toString();
    }
    try {
        {
            data::ControlsDisabled quiet(dtsDetail);
            // Blank lines go before numbering, so three lines with an empty second one become 1
            // and 2 without a gap.
            data::DeleteBlankRows(dtsDetail, QStringLiteral("SqFieldName"));
            int serial = 0;
            for (dtsDetail.first(); !dtsDetail.eof(); dtsDetail.next()) {
                dtsDetail.setValue(QStringLiteral("SerialNo"), ++serial);
                dtsDetail.setValue(QStringLiteral("DataNo"), dataNo);
                // The client values are overwritten for every line, so column settings the
                // operators made for this module are replaced by the design values.
                dtsDetail.setValue(QStringLiteral("CClientName"), dtsDetail.value(QStringLiteral("SqCFieldName")));
                dtsDetail.setValue(QStringLiteral("ClientWidth"), dtsDetail.value(QStringLiteral("FieldWidth")));
                dtsDetail.setValue(QStringLiteral("ClientVisibleFlag"), dtsDetail.value(QStringLiteral("VisibleFlag")));
            }
            dtsDetail.checkBrowseMode();
        }
        db::Transaction transaction(m_connection);
        dtsMaster.applyBatch(m_connection, QStringLiteral("XTSqlData"), {QStringLiteral("DataNo")});
        // The lines are written whole: their serials are part of the key and were renumbered.
        m_connection.execute(QStringLiteral("DELETE FROM XTSqlField WHERE DataNo=? OR DataNo=?"), {storedDataNo, dataNo});
        const QString insert = data::MakeInsertSql(m_connection, QStringLiteral("XTSqlField"), dtsDetail);
        if (!dtsDetail.isEmpty())
            data::ExecInsertRows(m_connection, insert, dtsDetail);
        transaction.commit();
    } catch (...) {
        // The transaction object is already destroyed when this handler runs, so the database is
        // rolled back first; the backups then undo the renumbering and the dropped lines.
        dtsMaster.loadFrom(*masterBackup);
        dtsDetail.loadFrom(*detailBackup);
        if (masterRow >= 0)
            dtsMaster.setRecNo(masterRow);
        throw;
    }
    // Reading the stored lines back also resets the serial counter through the open hook.
    dtsDetail.open(m_connection, kFields, {dataNo});
}

void SqlEditorModel::deleteStatement(const QString& dataNo)
{
    {
        db::Transaction transaction(m_connection);
        m_connection.execute(QStringLiteral("DELETE FROM XTSqlField WHERE DataNo=?"), {dataNo});
        m_connection.execute(QStringLiteral("DELETE FROM XTSqlData WHERE DataNo=?"), {dataNo});
        transaction.commit();
    }
    // Unsaved edits of other statements are dropped as well, since the whole list is queried
    // again.
    dtsMaster.cancelBatch();
    dtsDetail.close();
    dtsMaster.reopen();
    openDetail();
}

} // namespace lumora::metadata
