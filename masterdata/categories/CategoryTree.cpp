/*
 * Describes the six category tables and turns their rows into the nodes of a tree view. A tree can
 * be filled recursively, following parent keys, or in one pass over the rows sorted by path code.
 * Either way a node is made by AddCategoryNode, which stores a TNodeData in the item for NodeData
 * to read back later. Table and column names become part of the SQL text, so they are checked
 * before a statement is built, while keys are bound. The key and path code of a new category are
 * also worked out here.
 */
#include "masterdata/categories/CategoryTree.h"

#include <QSqlQuery>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include "framework/keys/Keys.h"
#include "framework/translation/Translate.h"

namespace lumora::masterdata {

namespace {

// The item data slot that SetNodeData and NodeData share; an item without it, such as the root,
// counts as no category.
constexpr int kNodeDataRole = Qt::UserRole + 1;
// Characters one level adds to a path code. A key is the organisation code plus kSerialWidth
// digits, so this step fits an organisation code of four characters.
constexpr int kAutoCodeStep = 8;
// Has to agree with kMaxCategorySerial: four digits end at 9999.
constexpr int kSerialWidth = 4;

// The caption serves both the root node and the window. The flags and the memo field keep their
// defaults here; declarations() sets them afterwards.
CategoryTable declare(const char* table, const char* key, const char* code, const char* name, const char* caption,
                      const char* windowClass, const char* editFormName, const char* editCaption)
{
    CategoryTable t;
    t.table = QString::fromUtf8(table);
    t.keyField = QString::fromUtf8(key);
    t.codeField = QString::fromUtf8(code);
    t.nameField = QString::fromUtf8(name);
    t.parentField = QStringLiteral("ParentNo");
    t.rootCaption = QString::fromUtf8(caption);
    t.windowClass = QString::fromUtf8(windowClass);
    t.caption = QString::fromUtf8(caption);
    t.editFormName = QString::fromUtf8(editFormName);
    t.editCaption = QString::fromUtf8(editCaption);
    return t;
}

std::vector<CategoryTable> declarations()
{
    // The order is fixed: GoodsTypeTable() to AccountObjTable() pick their entry by position, 0 to
    // 5.
    std::vector<CategoryTable> tables;
    tables.push_back(declare("JBGoodsType", "GoodsTypeNo", "GoodsTypeCode", "GoodsTypeName", "商品类别", "TfrmGoodsType",
                             "frmGoodsTypEdit", "商品类别编辑"));
    tables.push_back(declare("JBClientType", "TypeNo", "TypeCode", "TypeName", "客户类别", "TfrmClientTpye",
                             "frmClientTypEdit", "客户类别编辑"));
    tables.push_back(declare("JBSupplierType", "SupplierTypeNo", "SupplierTypeCode", "SupplierTypeName", "供应商类别",
                             "TfrmSupplierType", "frmSupplierTypeEdit", "供应商类别编辑"));
    tables.push_back(declare("JBDepartMent", "DepartmentNo", "DepartmentCode", "DepartmentName", "部门资料",
                             "TfrmDepartMent", "frmDepartmentEdit", "部门资料编辑"));
    tables.push_back(declare("JBExpenseType", "TypeNo", "TypeCode", "TypeName", "费用/收入类别", "TfrmExpenseType",
                             "frmExpenseTypeEdit", "费用/收入类别编辑"));
    // back() is the table pushed just before, so these settings must stay directly below their own
    // push_back.
    tables.back().translateItemKinds = true;
    tables.push_back(declare("JBAccountObj", "TypeNo", "TypeCode", "TypeName", "会计科目", "TfrmAccountObj",
                             "frmAccountObjEdit", "会计科目编辑"));
    tables.back().translateSubjects = true;
    tables.back().hasSysFlag = true;
    tables.back().memoField = QStringLiteral("Memo");
    return tables;
}

// The code column is not checked because neither fill puts it into its statement.
void requireIdentifiers(const CategoryTable& table)
{
    db::Dialect::requireSafeIdentifier(table.table);
    db::Dialect::requireSafeIdentifier(table.keyField);
    db::Dialect::requireSafeIdentifier(table.nameField);
    db::Dialect::requireSafeIdentifier(table.parentField);
}

// Runs one query per category, leaves included, and stops where a query gives no rows. The parent
// links must therefore form no loop.
void fillBelow(db::Connection& connection, const CategoryTable& table, QTreeWidgetItem* node, const QString& parentKey)
{
    // The rows are read before recursing, so that only one statement is open at a time.
    std::vector<TNodeData> rows;
    QSqlQuery query = connection.exec(QStringLiteral("SELECT %1, %2, %3, AutoCode FROM %4 WHERE %2 = ? ORDER BY %1")
                                          .arg(table.keyField, table.parentField, table.nameField, table.table),
                                      {parentKey});
    while (query.next()) {
        TNodeData data;
        data.SonID = query.value(0).toString();
        data.ParentID = query.value(1).toString();
        data.Soncaption = CategoryCaption(table, query.value(2).toString());
        data.AutoValue = query.value(3).toString();
        rows.push_back(data);
    }
    // Depth first: the node just added becomes the parent for the rows that name its key.
    for (const TNodeData& row : rows)
        fillBelow(connection, table, AddCategoryNode(node, row), row.SonID);
}

} // namespace

const std::vector<CategoryTable>& CategoryTables()
{
    // Built at the first call and never changed, so the references and pointers handed out below
    // stay valid.
    static const std::vector<CategoryTable> tables = declarations();
    return tables;
}

const CategoryTable& GoodsTypeTable() { return CategoryTables()[0]; }
const CategoryTable& ClientTypeTable() { return CategoryTables()[1]; }
const CategoryTable& SupplierTypeTable() { return CategoryTables()[2]; }
const CategoryTable& DepartmentTable() { return CategoryTables()[3]; }
const CategoryTable& ExpenseTypeTable() { return CategoryTables()[4]; }
const CategoryTable& AccountObjTable() { return CategoryTables()[5]; }

const CategoryTable* FindCategoryTable(const QString& table)
{
    for (const CategoryTable& t : CategoryTables())
        if (t.table.compare(table, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

std::optional<TNodeData> NodeData(const QTreeWidgetItem* item)
{
    // Null is accepted, so currentItem() can be passed without a test.
    if (!item)
        return std::nullopt;
    const QVariant value = item->data(0, kNodeDataRole);
    if (!value.canConvert<TNodeData>())
        return std::nullopt;
    return value.value<TNodeData>();
}

void SetNodeData(QTreeWidgetItem* item, const TNodeData& data)
{
    item->setData(0, kNodeDataRole, QVariant::fromValue(data));
}

QTreeWidgetItem* AddCategoryNode(QTreeWidgetItem* parent, const TNodeData& data)
{
    // The constructor appends the item as the parent's last child, and the parent then owns it.
    auto* item = new QTreeWidgetItem(parent, QStringList{data.Soncaption});
    SetNodeData(item, data);
    return item;
}

QString CategoryCaption(const CategoryTable& table, const QString& name)
{
    // Item kinds come first: with both flags set, the subject names would not be used.
    if (table.translateItemKinds)
        return ItemKindDisplayName(name);
    return table.translateSubjects ? SubjectDisplayName(name) : name;
}

void FillTypeTree(db::Connection& connection, const CategoryTable& table, QTreeWidget* tree, QTreeWidgetItem* node,
                  const QString& parentKey)
{
    // Once is enough for the whole recursion, which uses the same names at each level.
    requireIdentifiers(table);
    fillBelow(connection, table, node, parentKey);
    if (tree)
        tree->expandAll();
}

void FillTree(db::Connection& connection, const CategoryTable& table, QTreeWidgetItem* node, const QString& parentKey)
{
    // treeWidget() is null for an item not yet put into a tree; such a node is filled but nothing
    // is expanded.
    FillTypeTree(connection, table, node->treeWidget(), node, parentKey);
}

void FillTypeTreeByAutoCode(db::Connection& connection, const CategoryTable& table, QTreeWidget* tree)
{
    requireIdentifiers(table);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    if (!root)
        return;
    tree->setUpdatesEnabled(false);
    // The last node added at each depth; depth 0 is the root.
    std::vector<QTreeWidgetItem*> lastAtDepth{root};
    // A parent's path code is the beginning of its children's codes, so this order brings the
    // parent first.
    QSqlQuery query = connection.exec(QStringLiteral("SELECT %1, %2, %3, AutoCode FROM %4 ORDER BY AutoCode, %1")
                                          .arg(table.keyField, table.parentField, table.nameField, table.table));
    while (query.next()) {
        TNodeData data;
        data.SonID = query.value(0).toString();
        data.ParentID = query.value(1).toString();
        data.Soncaption = query.value(2).toString();
        data.AutoValue = query.value(3).toString();
        // A code of 16 characters gives depth 2; one shorter than 8 gives 0, which is raised to 1,
        // directly below the root.
        const std::size_t depth = static_cast<std::size_t>(qMax(1, static_cast<int>(data.AutoValue.size()) / kAutoCodeStep));
        // With only the root and one node on the path, a row of depth 4 gets min(3, 1) = 1 and
        // hangs below that node.
        const std::size_t parentDepth = qMin(depth - 1, lastAtDepth.size() - 1);
        QTreeWidgetItem* item = AddCategoryNode(lastAtDepth[parentDepth], data);
        // Forgets the deeper nodes of the branch just left, so that later rows cannot be hung
        // there.
        lastAtDepth.resize(parentDepth + 1);
        lastAtDepth.push_back(item);
    }
    tree->expandAll();
    tree->setUpdatesEnabled(true);
}

QString GetAutoCode(db::Connection& connection, const QString& table, const QString& keyField, const QString& key)
{
    db::Dialect::requireSafeIdentifier(table);
    db::Dialect::requireSafeIdentifier(keyField);
    const QVariant value =
        connection.scalar(QStringLiteral("SELECT AutoCode FROM %1 WHERE %2 = ?").arg(table, keyField), {key});
    return value.isNull() ? QString() : value.toString();
}

QString ChildAutoCode(const QString& parentAutoCode, const QString& key)
{
    // For example "00010001" and the key "00010007" give "0001000100010007", which is depth 2 in
    // the one-pass fill.
    return parentAutoCode + key;
}

QString NewCategoryKey(db::Connection& connection, const TAccountOptions& options, const CategoryTable& table)
{
    if (options.OrgDptNo.isEmpty())
        return {};
    // With organisation code "0001" the last key is "00019999". A following "00020000" has the
    // right length but the wrong beginning, so the test below refuses it.
    const QString key = NextTableSerial(connection, options, table.table, table.keyField, kSerialWidth);
    // Past the last serial the counter runs into the next organisation code.
    if (key.size() != options.OrgDptNo.size() + kSerialWidth || !key.startsWith(options.OrgDptNo))
        return {};
    return key;
}

} // namespace lumora::masterdata
