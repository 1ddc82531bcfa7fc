/*
 * Reads a module's statement and field rows from XTSqlData and XTSqlField, turns the field rows
 * into grid columns, stores the operator's changes to them and nests the modules into a tree. The
 * functions that open a module's statement or fields catch database errors, show a message and
 * return an empty or false result. The saving functions let such errors reach the caller, and
 * those with several updates run them in one transaction. SerialNo ties it together: it orders the
 * columns and, with DataNo, identifies the row to update.
 */
#include "framework/metadata/ModuleMetadata.h"

#include <QSet>

#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlScript.h"

namespace lumora::metadata {

namespace {

QString noStatementText()
{
    return Translate("该模块没有SQL语句") + Translate("！");
}

int integerOf(const data::DataSet& rows, const char* name, int fallback = 0)
{
    const data::Field* field = rows.findField(QString::fromLatin1(name));
    // The fallback stands in for a null as well as for a missing column, so a caller can choose
    // what "not set" means.
    if (!field || field->isNull())
        return fallback;
    return static_cast<int>(field->asInteger());
}

QString textOf(const data::DataSet& rows, const char* name)
{
    const data::Field* field = rows.findField(QString::fromLatin1(name));
    return field ? field->asString() : QString();
}

const QString kFieldsSql = QStringLiteral("SELECT * FROM XTSqlField WHERE DataNo=? ORDER BY SerialNo");

} // namespace

QString OpenModuleSql(db::Connection& connection, const QString& dataNo)
{
    // Each refusal below shows its own message and returns empty text, so the caller need not
    // report it again.
    try {
        QSqlQuery query = connection.exec(QStringLiteral("SELECT DataSql FROM XTSqlData WHERE DataNo=?"), {dataNo});
        if (!query.next()) {
            ShowInfo(noStatementText());
            return {};
        }
        const QString statement = query.value(0).toString();
        // A second statement would run each time a window opens this one.
        if (!db::IsSingleStatement(statement)) {
            ShowInfo(Translate(kOneStatementOnly) + Translate("！"));
            return {};
        }
        return statement;
    } catch (const db::DbException&) {
        ShowInfo(Translate("SQL语句存在语法错误") + Translate("！"));
        return {};
    }
}

bool OpenModuleFields(db::Connection& connection, const QString& dataNo, data::DataSet& fields)
{
    try {
        fields.open(connection, kFieldsSql, {dataNo});
    } catch (const db::DbException&) {
        // After a failed open the dataset is left closed; after the empty result below it stays
        // open, though both return false.
        fields.close();
        ShowError(Translate("SQL语句存在语法错误"));
        return false;
    }
    if (fields.isEmpty()) {
        ShowInfo(noStatementText());
        return false;
    }
    return true;
}

QString GetModuleKeyField(db::Connection& connection, const QString& dataNo)
{
    data::DataSet fields;
    if (!OpenModuleFields(connection, dataNo, fields))
        return {};
    for (fields.first(); !fields.eof(); fields.next()) {
        // The first flagged row in SerialNo order wins; further key rows are not looked at.
        if (integerOf(fields, "KeyFlag") != 0)
            return textOf(fields, "SqFieldName");
    }
    ShowInfo(QString::fromUtf8("该模块的SQL语句没有设置主键!"));
    return {};
}

grid::ColumnSpec MakeColumn(const QString& fieldName, const QString& caption, int width, bool visible, bool readOnly)
{
    grid::ColumnSpec columnSpec;
    columnSpec.fieldName = fieldName;
    columnSpec.caption = caption;
    columnSpec.width = width;
    columnSpec.visible = visible;
    columnSpec.readOnly = readOnly;
    return columnSpec;
}

QList<ModuleColumn> ModuleGridColumns(data::DataSet& fields)
{
    QList<ModuleColumn> out;
    // Walks the dataset itself and leaves its cursor at the end.
    for (fields.first(); !fields.eof(); fields.next()) {
        ModuleColumn column;
        column.serialNo = integerOf(fields, "SerialNo");
        column.columnSpec.fieldName = textOf(fields, "SqFieldName");
        column.columnSpec.caption = Translate(textOf(fields, "CClientName"));
        // A missing or null width reads as 0, which counts as not saved and becomes 90 below.
        int width = integerOf(fields, "ClientWidth");
        // A client width other than the design width is the operator's (column dialog, saved layout).
        column.columnSpec.widthSaved = width >= 1 && width != integerOf(fields, "FieldWidth");
        if (width < 1)
            width = 90;
        const QString& caption = column.columnSpec.caption;
        const qsizetype bar = caption.indexOf(QLatin1Char('|'));
        // Six pixels for each character of the translated caption, counting only the part after
        // the bar. "Group|Amount" has 12 characters with the bar at 5, so 6 count and the column
        // gets at least 36. A narrower saved width is raised as well.
        const int needed = 6 * static_cast<int>(bar >= 0 ? caption.size() - bar - 1 : caption.size());
        column.columnSpec.width = std::max(width, needed);
        column.columnSpec.readOnly = integerOf(fields, "ReadFlag") != 0;
        // A null flag shows the column; only a stored 0 hides it.
        column.columnSpec.visible = integerOf(fields, "ClientVisibleFlag", 1) != 0;
        out.append(column);
    }
    return out;
}

QList<ModuleColumn> ModuleGridColumns(db::Connection& connection, const QString& dataNo)
{
    data::DataSet fields;
    if (!OpenModuleFields(connection, dataNo, fields))
        return {};
    return ModuleGridColumns(fields);
}

QList<int> SaveGridLayout(db::Connection& connection, const QString& dataNo, const QList<ArrangedColumn>& columns)
{
    // The renumbering passes through negative serials, so the updates belong in one transaction.
    db::Transaction transaction(connection);
    QList<int> stored;
    QSqlQuery query = connection.exec(QStringLiteral("SELECT SerialNo FROM XTSqlField WHERE DataNo=? ORDER BY SerialNo"), {dataNo});
    while (query.next())
        stored.append(query.value(0).toInt());

    // New numbers: the arranged columns first, in their order, then the rows the grid lacks.
    QList<std::pair<int, int>> renumber; // old, new
    // Runs parallel to columns: entry i is the new serial of columns[i], or 0 if that column has
    // no stored row.
    QList<int> result;
    QSet<int> used;
    for (const ArrangedColumn& column : columns) {
        // Refuses serials that are not positive, not stored for this module or already taken by an
        // earlier column, so no row gets two numbers.
        if (column.serialNo > 0 && stored.contains(column.serialNo) && !used.contains(column.serialNo)) {
            used.insert(column.serialNo);
            renumber.append({column.serialNo, static_cast<int>(renumber.size()) + 1});
            result.append(renumber.last().second);
        } else {
            result.append(0);
        }
    }
    // Rows the grid lacks follow in their old order. With 1, 2, 3 stored and 3, 1 arranged, 3
    // becomes 1, 1 becomes 2 and 2 becomes 3.
    for (int serial : stored) {
        if (!used.contains(serial))
            renumber.append({serial, static_cast<int>(renumber.size()) + 1});
    }

    // Serials are part of the key: move them out of the way first, then give each its new number.
    connection.execute(QStringLiteral("UPDATE XTSqlField SET SerialNo=-SerialNo WHERE DataNo=? AND SerialNo>0"), {dataNo});
    for (int i = 0; i < columns.size(); ++i) {
        if (result[i] == 0)
            continue;
        // The row is found by its negated old serial. In the example -3 becomes 1 while the old 1
        // waits as -1, so the two never share a number.
        connection.execute(QStringLiteral("UPDATE XTSqlField SET SerialNo=?, ClientWidth=? WHERE DataNo=? AND SerialNo=?"),
                           {result[i], columns[i].width, dataNo, -columns[i].serialNo});
    }
    for (const auto& [oldSerial, newSerial] : renumber) {
        // Arranged rows already have their number from the loop above; the rest get a number only
        // and keep their width.
        if (!used.contains(oldSerial))
            connection.execute(QStringLiteral("UPDATE XTSqlField SET SerialNo=? WHERE DataNo=? AND SerialNo=?"),
                               {newSerial, dataNo, -oldSerial});
    }
    transaction.commit();
    return result;
}

void FillClientDefaults(db::Connection& connection)
{
    db::Transaction transaction(connection);
    // Covers the rows of all modules, not just one. Only unset values are filled, so running it
    // again changes nothing the operator has chosen.
    connection.execute(QStringLiteral("UPDATE XTSqlField SET CClientName=SqCFieldName WHERE COALESCE(CClientName,'')=''"));
    connection.execute(QStringLiteral("UPDATE XTSqlField SET ClientWidth=FieldWidth WHERE COALESCE(ClientWidth,0)=0"));
    // Tests for null alone, because 0 is a valid choice here: a hidden column. In the width above,
    // 0 means unset.
    connection.execute(QStringLiteral("UPDATE XTSqlField SET ClientVisibleFlag=VisibleFlag WHERE ClientVisibleFlag IS NULL"));
    transaction.commit();
}

void OpenModuleColumns(db::Connection& connection, const QString& dataNo, data::DataSet& columns)
{
    // Must come before the open, so that the dataset already holds the filled values.
    FillClientDefaults(connection);
    // The test on ClientUseFlag also drops field rows without an XTSqlData row, despite the left
    // join.
    columns.open(connection,
                 QStringLiteral("SELECT a.* FROM XTSqlField a LEFT JOIN XTSqlData b ON a.DataNo=b.DataNo "
                                "WHERE COALESCE(b.ClientUseFlag,0)=1 AND COALESCE(a.FixFlag,0)=0 AND a.DataNo=? "
                                "ORDER BY a.DataNo,a.SerialNo"),
                 {dataNo});
}

void SaveModuleColumns(db::Connection& connection, data::DataSet& columns)
{
    columns.checkBrowseMode();
    db::Transaction transaction(connection);
    const int keep = columns.recNo();
    for (int row = 0; row < columns.recordCount(); ++row) {
        // Only changed rows are written; rows with another status are passed over.
        if (columns.rowStatusAt(row) != data::RowStatus::Modified)
            continue;
        columns.setRecNo(row);
        // Stores the three client values only. DataNo and SerialNo are read from the current row,
        // which is why the cursor is moved first.
        connection.execute(QStringLiteral("UPDATE XTSqlField SET CClientName=?, ClientWidth=?, ClientVisibleFlag=? "
                                          "WHERE DataNo=? AND SerialNo=?"),
                           {columns.value(QStringLiteral("CClientName")), columns.value(QStringLiteral("ClientWidth")),
                            columns.value(QStringLiteral("ClientVisibleFlag")), columns.value(QStringLiteral("DataNo")),
                            columns.value(QStringLiteral("SerialNo"))});
    }
    transaction.commit();
    // What the table now holds.
    columns.reopen();
    // The loop moved the cursor and the dataset was reopened, so the operator's row is selected
    // again.
    if (keep >= 0)
        columns.setRecNo(keep);
}

void RestoreDefaultColumns(db::Connection& connection, const QString& dataNo)
{
    // Overwrites the operator's values without a condition. SerialNo is not touched, so a
    // rearranged column order remains.
    connection.execute(QStringLiteral("UPDATE XTSqlField SET CClientName=SqCFieldName, ClientWidth=FieldWidth, "
                                      "ClientVisibleFlag=VisibleFlag WHERE DataNo=?"),
                       {dataNo});
}

namespace {

void addChildren(db::Connection& connection, const QString& type, QList<ModuleNode>& into, QSet<QString>& path)
{
    QList<ModuleNode> rows;
    // A child's DataType holds the Name of its parent, so each level is one query for that name.
    QSqlQuery query = connection.exec(
        QStringLiteral("SELECT DataNo, Name, DataType FROM XTSqlData WHERE ClientUseFlag=1 AND DataType=? ORDER BY DataNo"), {type});
    while (query.next()) {
        ModuleNode node;
        node.SonName = query.value(0).toString();
        node.Soncaption = query.value(1).toString(); // untranslated until its children are read
        node.ParentName = query.value(2).toString();
        rows.append(node);
    }
    // The result is read to its end before this loop, which runs further queries for the children.
    for (ModuleNode& node : rows) {
        const QString name = node.Soncaption;
        // A name that repeats one of its ancestors would nest without end.
        if (!name.isEmpty() && !path.contains(name)) {
            path.insert(name);
            addChildren(connection, name, node.children, path);
            // Taken out again so that path holds ancestors only; the same name may still open its
            // children in another branch.
            path.remove(name);
        }
        // Translated only now, because the lookup of the children needs the stored name.
        node.Soncaption = Translate(name);
        // Appended after its children are filled in, since the list takes a copy of the node.
        into.append(node);
    }
}

} // namespace

QList<ModuleNode> BuildModuleTree(db::Connection& connection)
{
    QList<ModuleNode> roots;
    // "0" is the parent name of the top level. Having it in the path keeps a module named "0" from
    // opening the whole tree again beneath itself.
    QSet<QString> path{QStringLiteral("0")};
    addChildren(connection, QStringLiteral("0"), roots, path);
    return roots;
}

} // namespace lumora::metadata
