#include <gtest/gtest.h>

#include "documents/state/DocumentState.h"
#include "framework/metadata/ModuleMetadata.h"
#include "masterdata/goods/BillOfMaterials.h"
#include "stock/production/bom/BomStructure.h"
#include "tests/stock/production/bom/BomFixture.h"

using namespace lumora;
using namespace lumora::stock::production;

namespace {

class BomStructureTest : public test::BomFixture {
protected:
    // One line per printed row: product, indented goods code, per parent, per product, loss, cost.
    static QStringList outline(const QList<ExpandRow>& rows)
    {
        QStringList lines;
        for (const ExpandRow& row : rows)
            lines << QStringLiteral("%1 %2%3 %4/%5 %6% %7")
                         .arg(row.rootCode, QString(row.level * 2, QLatin1Char(' ')), row.goods.goodsCode)
                         .arg(row.quantity)
                         .arg(row.perRoot)
                         .arg(row.loseRate)
                         .arg(row.goods.costPrice);
        return lines;
    }

    QStringList storedBill(const QString& product)
    {
        QStringList lines;
        QSqlQuery rows = conn().exec(QStringLiteral("SELECT CGoodsNo, Quantity, LoseRate FROM JBGoodsCombine WHERE GoodsNo=? ORDER BY CGoodsNo"),
                                     {product});
        while (rows.next())
            lines << QStringLiteral("%1 %2 %3").arg(rows.value(0).toString()).arg(rows.value(1).toDouble()).arg(rows.value(2).toDouble());
        return lines;
    }
};

// Every product is printed with its structure through every level, A as a product of its own; the
// texts restrict the products (code and name contain them, either case), never the components below.
TEST_P(BomStructureTest, ExpandPrintsEveryProductThroughEveryLevel)
{
    const QStringList all = {QStringLiteral("A1 A1 1/1 0% 9"), QStringLiteral("A1   C1 3/3 10% 7"), QStringLiteral("P1 P1 1/1 0% 10"),
                             QStringLiteral("P1   A1 2/2 5% 9"), QStringLiteral("P1     C1 3/6 10% 7"), QStringLiteral("P1   B1 1/1 0% 8")};
    EXPECT_EQ(outline(Expand(conn(), QString(), QString())), all);
    const struct {
        const char* code;
        const char* name;
        QStringList rows;
    } cases[] = {{"p", "", all.mid(2)}, {"", "goods a", all.mid(0, 2)}, {"1", "Goods", all}, {"C", "", {}}, {"%", "", {}}, {"_1", "", {}}};
    for (const auto& c : cases)
        EXPECT_EQ(outline(Expand(conn(), QString::fromLatin1(c.code), QString::fromLatin1(c.name))), c.rows) << c.code << "/" << c.name;
}

// A bill that contains its own product, directly through one goods or through two, refuses the
// whole print with the cycle message; the product list itself still reads.
TEST_P(BomStructureTest, ExpandRefusesACycle)
{
    const struct {
        const char* name;
        QList<Edge> closing;
    } cycles[] = {{"A-B-A", {{"B", "A", 1}, {"A", "B", 1}}}, {"A-C-D-A", {{"C", "D", 1}, {"D", "A", 1}}}};
    for (const auto& cycle : cycles) {
        SCOPED_TRACE(cycle.name);
        conn().execute(QStringLiteral("DELETE FROM JBGoodsCombine WHERE GoodsNo IN ('B', 'C', 'D') OR (GoodsNo='A' AND CGoodsNo='B')"));
        bill(cycle.closing);
        try {
            Expand(conn(), QString(), QString());
            ADD_FAILURE() << "no refusal";
        } catch (const documents::DocumentRefused& refused) {
            EXPECT_EQ(refused.text(), masterdata::BomCycleMessage());
        }
        EXPECT_TRUE(FindBomProducts(conn(), QString(), QString()).contains(QStringLiteral("A")));
    }
}

// Replacing one level: the lines stored as given; a set that closes a cycle at any depth, or one
// whose insert fails, leaves the stored bill exactly as it was.
TEST_P(BomStructureTest, ReplacingALevelIsOneTransaction)
{
    ReplaceBomComponents(conn(), QStringLiteral("A"), {{QStringLiteral("C"), 4, 0}, {QStringLiteral("D"), 1.5, 2.5}});
    EXPECT_EQ(storedBill(QStringLiteral("A")), QStringList({QStringLiteral("C 4 0"), QStringLiteral("D 1.5 2.5")}));

    const struct {
        const char* name;
        const char* product;
        QList<masterdata::BomComponent> components;
        bool cycle;
    } refused[] = {{"itself", "A", {{QStringLiteral("A"), 1, 0}}, true},
                   {"its product", "A", {{QStringLiteral("C"), 1, 0}, {QStringLiteral("P"), 1, 0}}, true},
                   {"two levels up", "C", {{QStringLiteral("P"), 1, 0}}, true},
                   {"unknown goods", "A", {{QStringLiteral("C"), 1, 0}, {QStringLiteral("X"), 1, 0}}, false}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const QStringList before = storedBill(QString::fromLatin1(c.product));
        if (c.cycle) {
            try {
                ReplaceBomComponents(conn(), QString::fromLatin1(c.product), c.components);
                ADD_FAILURE() << "no refusal";
            } catch (const documents::DocumentRefused& refused) {
                EXPECT_EQ(refused.text(), masterdata::BomCycleMessage());
            }
        } else {
            EXPECT_THROW(ReplaceBomComponents(conn(), QString::fromLatin1(c.product), c.components), db::DbException);
        }
        EXPECT_EQ(storedBill(QString::fromLatin1(c.product)), before);
        EXPECT_FALSE(conn().inTransaction());
    }
}

// The panel's figures: the stock of every warehouse summed whatever its cost price there, the cost
// price of the goods row, the category's name.
TEST_P(BomStructureTest, NodeFiguresSumTheStockOfEveryWarehouse)
{
    insertGoodsType(QStringLiteral("T1"), QStringLiteral("Parts"), QStringLiteral("0"), QStringLiteral("0001"));
    conn().execute(QStringLiteral("UPDATE JBGoods SET GoodsTypeNo='T1' WHERE GoodsNo='A'"));
    insertStore(QStringLiteral("S1"), QStringLiteral("001"));
    insertStore(QStringLiteral("S2"), QStringLiteral("002"));
    conn().execute(QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity, CostPrice) VALUES ('S1', 'A', 4, 2.5), ('S2', 'A', 6, 3.5)"));
    const std::optional<BomNodeFigures> a = ReadBomNodeFigures(conn(), QStringLiteral("A"));
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->goodsCode, QStringLiteral("A1"));
    EXPECT_EQ(a->goodsTypeName, QStringLiteral("Parts"));
    EXPECT_DOUBLE_EQ(a->stockQuantity, 10);
    EXPECT_DOUBLE_EQ(a->costPrice, 9);
    EXPECT_DOUBLE_EQ(ReadBomNodeFigures(conn(), QStringLiteral("C"))->stockQuantity, 0) << "no stock anywhere";
    EXPECT_FALSE(ReadBomNodeFigures(conn(), QStringLiteral("X")).has_value());
}

// The where-used query: every product using a half-product, at every level up, with the quantity
// per unit of that product; a cycle is followed once around and stops.
TEST_P(BomStructureTest, WhereUsedQueryClimbsEveryLevelAndStopsAtACycle)
{
    const QString sql = metadata::OpenModuleSql(conn(), QStringLiteral("SQLQryCSCBOM"));
    ASSERT_FALSE(sql.isEmpty());
    const auto usedIn = [&](const QString& condition) {
        QStringList lines;
        QSqlQuery rows = conn().exec(QString(sql).replace(QStringLiteral("%s"), condition));
        while (rows.next())
            lines << QStringLiteral("%1<%2 L%3 x%4")
                         .arg(rows.value(QStringLiteral("GoodsCode")).toString(), rows.value(QStringLiteral("PGoodsCode")).toString())
                         .arg(rows.value(QStringLiteral("BomLevel")).toInt())
                         .arg(rows.value(QStringLiteral("Quantity")).toDouble());
        return lines;
    };
    EXPECT_EQ(usedIn(QStringLiteral("h.GoodsCode='C1'")), QStringList({QStringLiteral("C1<A1 L1 x3"), QStringLiteral("C1<P1 L2 x6")}));
    EXPECT_EQ(usedIn(QStringLiteral("h.GoodsCode='P1'")), QStringList());

    bill({{"C", "P", 1}});
    EXPECT_EQ(usedIn(QStringLiteral("h.GoodsCode='C1'")),
              QStringList({QStringLiteral("C1<A1 L1 x3"), QStringLiteral("C1<P1 L2 x6")}));
    EXPECT_EQ(usedIn(QStringLiteral("h.GoodsCode='P1'")),
              QStringList({QStringLiteral("P1<C1 L1 x1"), QStringLiteral("P1<A1 L2 x3")}));
}

LUMORA_INSTANTIATE_BACKENDS(BomStructureTest);

} // namespace
