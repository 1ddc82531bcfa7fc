#include <gtest/gtest.h>

#include "documents/state/DocumentState.h"
#include "stock/production/BomExplosion.h"

namespace lumora::stock::production {
namespace {

using masterdata::BillOfMaterials;

struct Edge {
    const char* product;
    const char* component;
    double quantity;
    double loseRate = 0;
};

BillOfMaterials billOf(std::initializer_list<Edge> edges)
{
    BillOfMaterials bill;
    for (const Edge& edge : edges)
        bill.add(QString::fromUtf8(edge.product), {QString::fromUtf8(edge.component), edge.quantity, edge.loseRate});
    return bill;
}

// One line per row: indentation by level, goods, quantity per parent and per root.
QStringList outline(const QList<BomRow>& rows)
{
    QStringList lines;
    for (const BomRow& row : rows)
        lines << QString(row.level * 2, QLatin1Char(' ')) + row.goodsNo + QStringLiteral(" %1/%2%3")
                                                                  .arg(row.quantity)
                                                                  .arg(row.perRoot)
                                                                  .arg(row.repeatsPath ? QStringLiteral(" again") : QString());
    return lines;
}

// P is made of 2 A and 1 B; A of 3 C: one row per node, quantities multiplied down the path.
TEST(BomExplosionTest, TwoLevelsInTreeOrder)
{
    const BillOfMaterials bill = billOf({{"P", "A", 2}, {"P", "B", 1}, {"A", "C", 3}});
    EXPECT_EQ(outline(ExplodeBom(bill, QStringLiteral("P"))),
              QStringList({QStringLiteral("P 1/1"), QStringLiteral("  A 2/2"), QStringLiteral("    C 3/6"), QStringLiteral("  B 1/1")}));
    EXPECT_EQ(outline(ExplodeBom(bill, QStringLiteral("A"))), QStringList({QStringLiteral("A 1/1"), QStringLiteral("  C 3/3")}));
    EXPECT_EQ(outline(ExplodeBom(bill, QStringLiteral("C"))), QStringList({QStringLiteral("C 1/1")})) << "a goods without a bill";
}

// Five levels with loss rates, and S on two levels: per-root quantities written out by hand, with and
// without the losses.
TEST(BomExplosionTest, FiveLevelsWithLossRates)
{
    const BillOfMaterials bill = billOf({{"L0", "L1", 2, 10},
                                         {"L0", "S", 1, 0},
                                         {"L1", "L2", 3, 0},
                                         {"L2", "L3", 0.5, 20},
                                         {"L3", "L4", 4, 25},
                                         {"L4", "S", 2, 50}});
    struct Case {
        bool applyLoss;
        QList<double> perRoot; // L0 L1 L2 L3 L4 S(under L4) S(under L0)
    };
    const Case cases[] = {
        {false, {1, 2, 6, 3, 12, 24, 1}},
        {true, {1, 2.2, 6.6, 3.96, 19.8, 59.4, 1}},
    };
    for (const Case& c : cases) {
        ExplodeOptions options;
        options.applyLoss = c.applyLoss;
        const QList<BomRow> rows = ExplodeBom(bill, QStringLiteral("L0"), options);
        ASSERT_EQ(rows.size(), c.perRoot.size());
        const QStringList goods{QStringLiteral("L0"), QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("L3"),
                                QStringLiteral("L4"), QStringLiteral("S"), QStringLiteral("S")};
        for (int i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].goodsNo, goods[i]);
            EXPECT_NEAR(rows[i].perRoot, c.perRoot[i], 1e-9) << "row " << i << (c.applyLoss ? " with losses" : "");
        }
        EXPECT_EQ(rows[5].level, 5);
        EXPECT_EQ(rows[6].level, 1);
    }
}

// A bill containing its own product, directly or through others: refused, or listed once and not
// followed when the caller shows it.
TEST(BomExplosionTest, CyclesEndTheExplosion)
{
    const BillOfMaterials twoStep = billOf({{"A", "B", 1}, {"B", "A", 2}});
    const BillOfMaterials threeStep = billOf({{"A", "B", 1}, {"B", "C", 1}, {"C", "A", 1}});
    for (const BillOfMaterials* bill : {&twoStep, &threeStep}) {
        try {
            ExplodeBom(*bill, QStringLiteral("A"));
            ADD_FAILURE() << "a cycle must be refused";
        } catch (const documents::DocumentRefused& refused) {
            EXPECT_EQ(refused.text(), QStringLiteral("物料清单存在循环引用！"));
        }
        ExplodeOptions shown;
        shown.refuseCycles = false;
        const QList<BomRow> rows = ExplodeBom(*bill, QStringLiteral("A"), shown);
        EXPECT_EQ(rows.last().goodsNo, QStringLiteral("A"));
        EXPECT_TRUE(rows.last().repeatsPath);
        EXPECT_EQ(rows.size(), bill == &twoStep ? 3 : 4);
    }
    EXPECT_EQ(outline(ExplodeBom(billOf({{"P", "A", 1}, {"P", "B", 1}, {"A", "X", 1}, {"B", "X", 1}}), QStringLiteral("P"))).size(), 5)
        << "a goods under two parents is no cycle";
}

TEST(BomExplosionTest, EditorCycleCheck)
{
    const BillOfMaterials bill = billOf({{"A", "B", 1}, {"B", "C", 1}, {"D", "E", 1}});
    struct Case {
        const char* product;
        QStringList components;
        bool closes;
    };
    const Case cases[] = {
        {"C", {QStringLiteral("A")}, true},                    // C → A → B → C
        {"B", {QStringLiteral("A")}, true},                    // B → A → B
        {"A", {QStringLiteral("A")}, true},                    // itself
        {"C", {QStringLiteral("D"), QStringLiteral("E")}, false},
        {"A", {QStringLiteral("C"), QStringLiteral("D")}, false}, // replacing A's rows: no cycle
        {"E", {QStringLiteral("D")}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bill.closesCycle(QString::fromUtf8(c.product), c.components), c.closes) << c.product << " ← " << c.components.join(',').toStdString();
}

} // namespace
} // namespace lumora::stock::production
