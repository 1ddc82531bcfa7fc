/*
 * Supplies what the stock posting tests share: goods and warehouses in the database, document
 * lines as a local dataset, and a posting context. A test describes its lines as TestLine values,
 * turns them into a dataset with makeLines and passes that with a context to the posting. It then
 * reads the outcome back through stock and cost, which use the fixture's own connection even when
 * the context was given another one.
 */
#pragma once

#include <QStringList>

#include <memory>

#include "documents/state/PostingContext.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"
#include "tests/support/AccountDatabaseTest.h"

namespace lumora::test {

// One line of a document as the postings read it.
struct TestLine {
    // Tests fill these members by position, as in {1, "G1", 4, 0, 0, "P1", 1}, so a member
    // inserted in the middle would shift the values behind it.
    int serialNo = 0;
    QString goodsNo;
    double quantity = 0;
    double price = 0;
    double ckPrice = 0;
    QString relatedOrderNo = {}; // source order (stock documents, manufacture issues)
    // Line number within the order named by relatedOrderNo or, for return-order lines, by
    // relateOrderNo; both uses share this member.
    int orderSerialNo = 0;
    QString orderNo = {};       // the line's own document
    QString relateOrderNo = {}; // order a return-order line returns
};

// An account database with goods G1 "螺丝", G2 "螺母" and G3 (cost 0, no stock) and warehouses S1
// and S2, and the means to post lines into it.
class StockFixture : public AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Numbers follow the list position, index 0 giving G1, and refusal tests expect the first
        // name for G1. No CKCurrStore row is written, so tests add the opening stock they need.
        const QStringList names{QStringLiteral("螺丝"), QStringLiteral("螺母"), QStringLiteral("垫圈")};
        for (int i = 0; i < names.size(); ++i) {
            const QString no = QStringLiteral("G%1").arg(i + 1);
            conn().execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, CostPrice) VALUES (?, ?, ?, 0)"),
                           {no, no, names[i]});
        }
        for (const QString& store : {QStringLiteral("S1"), QStringLiteral("S2")})
            conn().execute(QStringLiteral("INSERT INTO JBStore (StoreNo, StoreCode, StoreName) VALUES (?, ?, ?)"), {store, store, store});
    }

    // The caller owns the dataset and must keep it alive while a posting reads it through a
    // reference. An empty list gives a dataset with columns but no rows.
    static std::unique_ptr<data::DataSet> makeLines(const QList<TestLine>& lines)
    {
        auto dataSet = std::make_unique<data::DataSet>();
        using data::FieldType;
        dataSet->openLocal({{QStringLiteral("OrderNo"), FieldType::Text},
                            {QStringLiteral("SerialNo"), FieldType::Integer},
                            {QStringLiteral("GoodsNo"), FieldType::Text},
                            {QStringLiteral("GoodsName"), FieldType::Text},
                            {QStringLiteral("Quantity"), FieldType::Double},
                            {QStringLiteral("Price"), FieldType::Double},
                            {QStringLiteral("CKPrice"), FieldType::Double},
                            {QStringLiteral("RelatedOrderNo"), FieldType::Text},
                            {QStringLiteral("RelateOrderNo"), FieldType::Text},
                            {QStringLiteral("OrderSerialNo"), FieldType::Integer}});
        for (const TestLine& line : lines) {
            dataSet->append();
            dataSet->setValue(QStringLiteral("OrderNo"), line.orderNo);
            dataSet->setValue(QStringLiteral("SerialNo"), line.serialNo);
            dataSet->setValue(QStringLiteral("GoodsNo"), line.goodsNo);
            // Differs on purpose from the name in JBGoods, so a message that took its name from
            // the line would not match the expected text.
            dataSet->setValue(QStringLiteral("GoodsName"), line.goodsNo.isEmpty() ? QString() : QStringLiteral("name of ") + line.goodsNo);
            dataSet->setValue(QStringLiteral("Quantity"), line.quantity);
            dataSet->setValue(QStringLiteral("Price"), line.price);
            dataSet->setValue(QStringLiteral("CKPrice"), line.ckPrice);
            dataSet->setValue(QStringLiteral("RelatedOrderNo"), line.relatedOrderNo);
            dataSet->setValue(QStringLiteral("RelateOrderNo"), line.relateOrderNo);
            dataSet->setValue(QStringLiteral("OrderSerialNo"), line.orderSerialNo);
            dataSet->post();
        }
        // Appending leaves the cursor on the last line; this moves it back to the first.
        dataSet->first();
        return dataSet;
    }

    // The red copy of lines: quantities negated, the rest as it stands.
    static QList<TestLine> negated(QList<TestLine> lines)
    {
        // The list is a copy, so the caller can still use the original lines. A line of -2 becomes
        // 2.
        for (TestLine& line : lines)
            line.quantity = -line.quantity;
        return lines;
    }

    // Pass the step's connection when posting from a workstation thread, so that the work joins
    // that transaction. Table CKJHCheck and warehouse S1 are defaults that tests overwrite on the
    // returned context.
    documents::PostingContext context(documents::PostingKind kind, const QString& orderNo, db::Connection* connection = nullptr)
    {
        return documents::PostingContext{connection ? *connection : conn(), {}, kind, QStringLiteral("Tester"), false, 0,
                                         QStringLiteral("CKJHCheck"), orderNo, QStringLiteral("S1"), QString(),
                                         documents::KnownServerDate(QStringLiteral("2026-12-13"))};
    }

    // A warehouse with no row for the goods reads as 0, so a test that cares whether the row
    // exists has to count rows.
    double stock(const QString& goods, const QString& store = QStringLiteral("S1"))
    {
        return conn().scalar(QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE StoreNo=? AND GoodsNo=?"), {store, goods}).toDouble();
    }
    // Reads the one cost kept per goods in JBGoods, not the CostPrice of a warehouse row in
    // CKCurrStore.
    double cost(const QString& goods)
    {
        return conn().scalar(QStringLiteral("SELECT CostPrice FROM JBGoods WHERE GoodsNo=?"), {goods}).toDouble();
    }
};

} // namespace lumora::test
