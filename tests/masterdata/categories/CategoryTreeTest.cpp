/*
 * Checks the functions that load category tables into tree widgets and that form keys and path
 * codes for new categories. A path code joins the eight-digit keys from the top level down to the
 * row, so its length divided by eight is the row's depth and sorting by it puts parents before
 * their children. Most tests insert rows through the shared helpers, call the functions on a tree
 * that already has its root item, and compare the tree as text lines. The fixture supplies the
 * organisation code from which new keys are built.
 */
#include <gtest/gtest.h>

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include "framework/messagebox/MessageBox.h"
#include "framework/translation/SessionLanguage.h"
#include "masterdata/categories/CategoryTree.h"
#include "platform/ui/ScriptedMessageService.h"
#include "tests/masterdata/categories/CategoryTestSupport.h"
#include "tests/support/AccountDatabaseTest.h"

using namespace lumora;
using namespace lumora::masterdata;

namespace {

class CategoryTreeTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        // A skip or fatal failure in the base only ends the base method, so it has to be checked
        // here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // New keys consist of these four digits and a four-digit serial, for example 1000 and 0001
        // giving 10000001.
        options.OrgDptNo = QStringLiteral("1000");
    }

    // A goods tree of three levels, inserted out of order.
    void insertGoodsTree()
    {
        // Phones comes before its parent Electronics, so a fill that relied on insertion order
        // would misplace it.
        const CategoryTable& t = GoodsTypeTable();
        test::InsertCategory(conn(), t, "10000003", "10000001", "003", "Phones", "1000000110000003");
        test::InsertCategory(conn(), t, "10000001", "0", "001", "Electronics", "10000001");
        test::InsertCategory(conn(), t, "10000005", "10000003", "005", "It's smart", "100000011000000310000005");
        test::InsertCategory(conn(), t, "10000002", "0", "002", "Food", "10000002");
        test::InsertCategory(conn(), t, "10000004", "10000001", "004", "Laptops", "1000000110000004");
        test::InsertCategory(conn(), t, "10000006", "10000002", "006", "Tea", "1000000210000006");
    }

    // A tree view with its root node, as the windows create it.
    static void addRoot(QTreeWidget& tree, const CategoryTable& table)
    {
        // The tree widget takes ownership of the item, so the tests never delete it.
        tree.addTopLevelItem(new QTreeWidgetItem(QStringList{table.rootCaption}));
    }

    TAccountOptions options;
    ui::ScriptedMessageService messages;
    // Declared after the message service it refers to. Members are destroyed in reverse order, so
    // the redirection ends while the service still exists.
    ScopedMessageService scopedMessages{messages};
};

TEST_P(CategoryTreeTest, RecursiveAndOnePassFillsAgreeAndNestByPathCode)
{
    insertGoodsTree();
    QTreeWidget recursive;
    addRoot(recursive, GoodsTypeTable());
    // Top-level rows carry "0" as their parent key, so the recursive fills start from that value.
    FillTypeTree(conn(), GoodsTypeTable(), &recursive, recursive.topLevelItem(0), QStringLiteral("0"));
    QTreeWidget onePass;
    addRoot(onePass, GoodsTypeTable());
    FillTypeTreeByAutoCode(conn(), GoodsTypeTable(), &onePass);
    QTreeWidget viaNode;
    addRoot(viaNode, GoodsTypeTable());
    FillTree(conn(), GoodsTypeTable(), viaNode.topLevelItem(0), QStringLiteral("0"));

    // The order follows the path codes: 100000011000000310000005 sorts after 1000000110000003 and
    // before 1000000110000004, so "It's smart" lands directly below Phones and ahead of Laptops.
    const QStringList expected = {
        "商品类别 [no data]",
        "  Electronics [10000001 < 0 : 10000001 : Electronics]",
        "    Phones [10000003 < 10000001 : 1000000110000003 : Phones]",
        "      It's smart [10000005 < 10000003 : 100000011000000310000005 : It's smart]",
        "    Laptops [10000004 < 10000001 : 1000000110000004 : Laptops]",
        "  Food [10000002 < 0 : 10000002 : Food]",
        "    Tea [10000006 < 10000002 : 1000000210000006 : Tea]",
    };
    EXPECT_EQ(test::DescribeTree(recursive), expected);
    EXPECT_EQ(test::DescribeTree(onePass), expected);
    EXPECT_EQ(test::DescribeTree(viaNode), expected);
    // The root stands for the whole table and has no row behind it, so it carries no node data.
    // Code that reads a node has to allow for this.
    EXPECT_FALSE(NodeData(recursive.topLevelItem(0)).has_value());
    // The third tree is left out: its fill was handed only a node, and expansion is checked just
    // for the two fills that receive the tree.
    for (QTreeWidget* tree : {&recursive, &onePass})
        EXPECT_TRUE(tree->topLevelItem(0)->child(0)->child(0)->isExpanded());
}

TEST_P(CategoryTreeTest, OnePassFillHangsARowWithoutItsParentLevelBelowTheDeepestNodeAbove)
{
    // A depth-3 row right after a top-level one: no depth-2 node stands between them.
    const CategoryTable& t = GoodsTypeTable();
    test::InsertCategory(conn(), t, "10000001", "0", "001", "Top", "10000001");
    // The path has 24 digits, hence depth 3, but its middle key 10000008 has no row. The node
    // hangs below Top, while its data still name 10000008 as the parent.
    test::InsertCategory(conn(), t, "10000009", "10000008", "009", "Orphan", "100000011000000810000009");
    QTreeWidget tree;
    addRoot(tree, t);
    FillTypeTreeByAutoCode(conn(), t, &tree);
    EXPECT_EQ(test::DescribeTree(tree), (QStringList{"商品类别 [no data]", "  Top [10000001 < 0 : 10000001 : Top]",
                                                     "    Orphan [10000009 < 10000008 : 100000011000000810000009 : Orphan]"}));
}

TEST_P(CategoryTreeTest, ExpenseKindsAreShownTranslatedByTheRecursiveFillOnly)
{
    // The account set brings expense kinds of its own; they have to go, or the child counts below
    // would not hold.
    conn().execute(QStringLiteral("DELETE FROM JBExpenseType"));
    const CategoryTable& t = ExpenseTypeTable();
    test::InsertCategory(conn(), t, "00000001", "0", "001", "收入类", "00000001");
    test::InsertCategory(conn(), t, "00000002", "0", "002", "支出类", "00000002");
    test::InsertCategory(conn(), t, "00000003", "00000002", "003", "对方垫付", "0000000200000003");
    // A kind with no supplied translation: its name is expected unchanged in both languages.
    test::InsertCategory(conn(), t, "10000001", "00000002", "004", "差旅费", "0000000210000001");

    struct Case {
        int language;
        QStringList captions;
    };
    const Case cases[] = {
        {LanguageChinese, {"收入类", "支出类", "对方垫付", "差旅费"}},
        {LanguageEnglish, {"Income", "Expenditure", "Paid by Other Party", "差旅费"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The language applies to this turn of the loop only and is put back at the end of the
        // turn.
        ScopedSessionLanguage language(c.language);
        QTreeWidget tree;
        addRoot(tree, t);
        FillTypeTree(conn(), t, &tree, tree.topLevelItem(0), QStringLiteral("0"));
        QTreeWidgetItem* root = tree.topLevelItem(0);
        // Fatal, because the lines below fetch children by index and a missing one would be a null
        // pointer.
        ASSERT_EQ(root->childCount(), 2);
        QTreeWidgetItem* expense = root->child(1);
        ASSERT_EQ(expense->childCount(), 2);
        EXPECT_EQ((QStringList{root->child(0)->text(0), expense->text(0), expense->child(0)->text(0), expense->child(1)->text(0)}),
                  c.captions);
        // The translated caption is stored in the node data too, not just shown, so code reading
        // the data sees the same text as the operator.
        EXPECT_EQ(NodeData(expense)->Soncaption, c.captions[1]);
        // The keys of the rows supplied with the account set keep their leading zeros.
        EXPECT_EQ(NodeData(expense)->SonID, QStringLiteral("00000002"));
        EXPECT_EQ(NodeData(expense->child(0))->ParentID, QStringLiteral("00000002"));

        QTreeWidget onePass;
        addRoot(onePass, t);
        FillTypeTreeByAutoCode(conn(), t, &onePass);
        // The one-pass fill shows the name as stored, so the Chinese text is expected even in the
        // English turn.
        EXPECT_EQ(onePass.topLevelItem(0)->child(1)->text(0), QStringLiteral("支出类"));
    }
}

TEST_P(CategoryTreeTest, NewKeysFollowTheOrganisationCodeAndStopAtTheLastSerial)
{
    const CategoryTable& t = GoodsTypeTable();
    // Rows supplied with the account set ("0000…") do not count for the organisation's serials.
    conn().execute(QStringLiteral("DELETE FROM JBGoodsType"));
    test::InsertCategory(conn(), t, "00000001", "0", "001", "Supplied", "00000001");
    const QString first = NewCategoryKey(conn(), options, t);
    EXPECT_EQ(first, QStringLiteral("10000001"));
    // An empty parent path makes the path of a top-level row equal to its own key, here 10000001.
    // The path built below for its child depends on that.
    test::InsertCategory(conn(), t, first, "0", "002", "Top", ChildAutoCode({}, first));
    const QString second = NewCategoryKey(conn(), options, t);
    EXPECT_EQ(second, QStringLiteral("10000002"));
    const QString path = ChildAutoCode(GetAutoCode(conn(), t.table, t.keyField, first), second);
    EXPECT_EQ(path, QStringLiteral("1000000110000002"));
    // Sixteen digits divided by eight give level 2, a category directly below a top-level one.
    EXPECT_EQ(path.size() / 8, 2);

    // Serials continue after the highest one in use. With 9999 taken the result is empty, although
    // 0002 to 9998 are free; gaps are not filled.
    test::InsertCategory(conn(), t, "10009999", "0", "999", "Last", "10009999");
    EXPECT_TRUE(NewCategoryKey(conn(), options, t).isEmpty());

    // Default options hold no organisation code, and without one there is no key either.
    TAccountOptions noCode;
    EXPECT_TRUE(NewCategoryKey(conn(), noCode, t).isEmpty());
}

TEST_P(CategoryTreeTest, AutoCodeIsReadByBoundKey)
{
    insertGoodsTree();
    const CategoryTable& t = GoodsTypeTable();
    EXPECT_EQ(GetAutoCode(conn(), t.table, t.keyField, QStringLiteral("10000005")), QStringLiteral("100000011000000310000005"));
    // The key is passed as a bound value, so this text is compared as a whole and matches no row.
    // Pasted into the statement it would make the condition true for all rows. No match gives an
    // empty string.
    EXPECT_EQ(GetAutoCode(conn(), t.table, t.keyField, QStringLiteral("1' OR '1'='1")), QString());
    EXPECT_EQ(GetAutoCode(conn(), t.table, t.keyField, QStringLiteral("99999999")), QString());
}

TEST(CategoryTables, DeclareTheSixTreesOnce)
{
    QStringList names;
    for (const CategoryTable& t : CategoryTables()) {
        names << t.table + QLatin1Char(':') + t.keyField + QLatin1Char(':') + t.windowClass;
        EXPECT_EQ(t.parentField, QStringLiteral("ParentNo"));
    }
    // The comparison includes the order and the exact spelling of the class names, so a changed
    // spelling or a moved entry fails here.
    EXPECT_EQ(names, (QStringList{"JBGoodsType:GoodsTypeNo:TfrmGoodsType", "JBClientType:TypeNo:TfrmClientTpye",
                                  "JBSupplierType:SupplierTypeNo:TfrmSupplierType",
                                  "JBDepartMent:DepartmentNo:TfrmDepartMent", "JBExpenseType:TypeNo:TfrmExpenseType",
                                  "JBAccountObj:TypeNo:TfrmAccountObj"}));
    // The lookup ignores case and returns the address of the very object the accessor gives, so
    // there is one shared description per table.
    EXPECT_EQ(FindCategoryTable(QStringLiteral("jbexpensetype")), &ExpenseTypeTable());
    EXPECT_TRUE(ExpenseTypeTable().translateItemKinds);
    // JBGoods holds goods, not categories, so the lookup answers null.
    EXPECT_EQ(FindCategoryTable(QStringLiteral("JBGoods")), nullptr);
}

// Repeats the database tests for each backend; the table declarations above are checked once,
// since they need no connection.
LUMORA_INSTANTIATE_BACKENDS(CategoryTreeTest);

} // namespace
