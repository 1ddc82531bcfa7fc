#pragma once

#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <ostream>

#include "masterdata/categories/CategoryTree.h"
#include "platform/db/Connection.h"

// Texts print readably in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace lumora::test {

// Inserts one category row; the path code is given as it stands.
inline void InsertCategory(db::Connection& connection, const masterdata::CategoryTable& table, const QString& key,
                           const QString& parent, const QString& code, const QString& name, const QString& autoCode)
{
    connection.execute(QStringLiteral("INSERT INTO %1 (%2, ParentNo, %3, %4, AutoCode) VALUES (?, ?, ?, ?, ?)")
                           .arg(table.table, table.keyField, table.codeField, table.nameField),
                       {key, parent, code, name, autoCode});
}

// An item and the items below it as one line per node, indented by depth: caption, then key,
// parent key, path code and caption of its node data.
inline void DescribeTree(const QTreeWidgetItem* item, int depth, QStringList& lines)
{
    const auto data = masterdata::NodeData(item);
    QString line = QString(depth * 2, QLatin1Char(' ')) + item->text(0);
    if (data)
        line += QStringLiteral(" [%1 < %2 : %3 : %4]").arg(data->SonID, data->ParentID, data->AutoValue, data->Soncaption);
    else
        line += QStringLiteral(" [no data]");
    lines << line;
    for (int i = 0; i < item->childCount(); ++i)
        DescribeTree(item->child(i), depth + 1, lines);
}

inline QStringList DescribeTree(const QTreeWidget& tree)
{
    QStringList lines;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        DescribeTree(tree.topLevelItem(i), 0, lines);
    return lines;
}

} // namespace lumora::test
