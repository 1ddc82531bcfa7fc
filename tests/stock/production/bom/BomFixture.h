/*
 * Gives the BOM tests five goods and a small two-level bill, which a test can extend by adding
 * rows of its own.
 */
#pragma once

#include <QList>

#include "tests/masterdata/MasterDataTest.h"

namespace lumora::test {

// P (a pump) is made of 2 A and 1 B, A of 3 C; each goods has a cost price, a unit and a size.
class BomFixture : public MasterDataTest {
public:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        int cost = 10;
        // Costs count down in this order: P 10, A 9, B 8, C 7, D 6. D gets no bill row, so a test
        // can attach it where it needs it.
        for (const char* name : {"P", "A", "B", "C", "D"}) {
            const QString key = QString::fromLatin1(name);
            goods(key, key + QStringLiteral("1"), QStringLiteral("Goods ") + key,
                  {{QStringLiteral("Model"), QStringLiteral("M") + key}, {QStringLiteral("BaseUnit"), QStringLiteral("pc")},
                   {QStringLiteral("CostPrice"), cost--}, {QStringLiteral("CombineFlag"), 1}});
        }
        bill({{"P", "A", 2, 5}, {"P", "B", 1, 0}, {"A", "C", 3, 10}});
    }

    struct Edge {
        const char* product;
        const char* component;
        double quantity;
        double loseRate = 0;
    };
    // Inserts straight into the table, adding to what is there and checking nothing for cycles, so
    // tests can store a bill that contains its own product.
    void bill(const QList<Edge>& edges)
    {
        for (const Edge& edge : edges)
            conn().execute(QStringLiteral("INSERT INTO JBGoodsCombine (GoodsNo, CGoodsNo, Quantity, LoseRate) VALUES (?, ?, ?, ?)"),
                           {QString::fromLatin1(edge.product), QString::fromLatin1(edge.component), edge.quantity, edge.loseRate});
    }
};

} // namespace lumora::test
