#pragma once

#include <QMetaType>
#include <QString>

#include <optional>
#include <vector>

#include "framework/session/LoginContext.h"
#include "platform/db/Connection.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace lumora::masterdata {

// The data of one category node of a tree view. Keys are kept as the stored text: the rows
// supplied with the account set have keys beginning "0000", which a number would lose.
struct TNodeData {
    QString ParentID;   // ParentNo of the row ("0" at the top)
    QString SonID;      // the category's own key
    QString Soncaption; // the node caption (translated where the tree says so)
    QString AutoValue;  // the category's AutoCode
};

// One category table: its columns and the window that keeps it.
struct CategoryTable {
    QString table;
    QString keyField;
    QString codeField;
    QString nameField;
    QString parentField;    // "ParentNo"
    QString rootCaption;    // caption of the root node
    QString windowClass;    // the category window ("TfrmGoodsType")
    QString caption;        // the category window's caption
    QString editFormName;   // object name of its edit dialog ("frmGoodsTypEdit")
    QString editCaption;    // the edit dialog's caption
    bool translateItemKinds = false; // captions shown as translated income/expense kind names
    bool translateSubjects = false;  // captions shown as translated names of the supplied subjects
    bool hasSysFlag = false;         // rows supplied with the account set carry SysFlag 1
    QString memoField;               // a memo the edit dialog shows too (empty: none)
};

const CategoryTable& GoodsTypeTable();    // JBGoodsType
const CategoryTable& ClientTypeTable();   // JBClientType
const CategoryTable& SupplierTypeTable(); // JBSupplierType
const CategoryTable& DepartmentTable();   // JBDepartMent
const CategoryTable& ExpenseTypeTable();  // JBExpenseType
const CategoryTable& AccountObjTable();   // JBAccountObj
// The six category tables, in the order above.
const std::vector<CategoryTable>& CategoryTables();
// The declaration of a category table by its name (compared without regard to case); null when
// the table is no category table.
const CategoryTable* FindCategoryTable(const QString& table);

// The node data an item carries; none for the root and for items of other trees.
std::optional<TNodeData> NodeData(const QTreeWidgetItem* item);
void SetNodeData(QTreeWidgetItem* item, const TNodeData& data);
// A child item captioned and carrying its node data.
QTreeWidgetItem* AddCategoryNode(QTreeWidgetItem* parent, const TNodeData& data);

// The caption of a category row: its name, translated as an income/expense kind name or as a
// supplied subject's name where the table says so.
QString CategoryCaption(const CategoryTable& table, const QString& name);

// Recursive fill: the categories whose parent is `parentKey` below `node`, each followed by its own
// subcategories, in key order; the whole tree is expanded at the end. `node` belongs to `tree`.
void FillTypeTree(db::Connection& connection, const CategoryTable& table, QTreeWidget* tree, QTreeWidgetItem* node,
                  const QString& parentKey);
// The same fill for a node of a tree view.
void FillTree(db::Connection& connection, const CategoryTable& table, QTreeWidgetItem* node, const QString& parentKey);
// One-pass fill in AutoCode order below the tree's first (root) node: each row hangs below the last
// node of the depth above its own (depth = length of AutoCode / 8). Names are not translated. A row
// whose parent level is missing hangs below the deepest node there is above it.
void FillTypeTreeByAutoCode(db::Connection& connection, const CategoryTable& table, QTreeWidget* tree);

// The AutoCode of the row of that key; empty when there is no row.
QString GetAutoCode(db::Connection& connection, const QString& table, const QString& keyField, const QString& key);

// The path code of a new category: the parent's AutoCode followed by the key, or the key alone at
// the top.
QString ChildAutoCode(const QString& parentAutoCode, const QString& key);

// The largest serial a category key may carry after the organisation code.
inline constexpr int kMaxCategorySerial = 9999;
// The key of a new category: the organisation code followed by a 4-digit serial. Empty when the
// organisation code has no room left (more than kMaxCategorySerial categories) or is missing.
QString NewCategoryKey(db::Connection& connection, const TAccountOptions& options, const CategoryTable& table);

} // namespace lumora::masterdata

Q_DECLARE_METATYPE(lumora::masterdata::TNodeData)
