/*
 * Compares the cost recalculation with costs worked out independently in C++ from the same
 * generated documents. SetUp seeds stock and calls generate(), whose store() both remembers each
 * movement in memory and writes it to the tables; expectedCosts() reads only the memory,
 * RecalculateCostPrices only the database. expectRecalculated() then holds the goods, stock and
 * sales figures against the expected costs. Other tests cover refusal, interruption and a receipt
 * being approved at the same moment.
 */
#include <gtest/gtest.h>

#include <QMap>

#include <algorithm>
#include <chrono>
#include <random>
#include <stdexcept>

#include "documents/postings/procedures/Procedures.h"
#include "documents/state/DocumentState.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "platform/core/Currency.h"
#include "stock/cost/CostRecalculation.h"
#include "tests/documents/postings/support/PostingFixture.h"
#include "tests/stock/assembly/StockFigures.h"
#include "tests/stock/cost/HeldApproval.h"
#include "tests/support/AccountDatabaseTest.h"
#include "tests/support/LedgerSnapshot.h"
#include "tests/support/Workstations.h"
#include "tests/trade/checks/CheckFixture.h"

using namespace lumora;
using namespace lumora::stock;

namespace {

// The cost every goods is seeded with. A goods whose movements decide no cost must still show it
// after a recalculation.
constexpr double kStartCost = 7.77;

// One line of a generated document that brings goods in or sends them back.
struct Movement {
    enum Kind { Receipt, Return, Opening, Assembly } kind;
    QString goodsNo;
    // Positive for a Return as well: the direction lies in kind, and expectedCosts() subtracts.
    // Only the red copy of a document is stored with a negative quantity.
    double quantity;
    double price;
    bool approved;
    bool reversed; // approved, then reversed by a red copy
    // Fixed-width text from nextDate(), so comparing two of them as strings compares them in time.
    QString orderDate;
    QString orderNo;
    int serialNo;
};

// One sales delivery line, kept so that the expected cost total of its delivery can be summed
// after a recalculation.
struct SalesLine {
    QString orderNo;
    QString goodsNo;
    double quantity;
};

// A year of movements over goods G01…G10: purchase receipts (taxed), returns, assemblies and,
// where the account set has it, opening stock; some not approved, some reversed. G09 and G10 are
// only sold; G08's receipt is returned in full.
class CostRecalculationTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        test::addStore(conn(), QStringLiteral("S1"));
        test::addStore(conn(), QStringLiteral("S2"));
        // Stock and documents are written in one transaction, which has to be committed before a
        // test lets another connection read them.
        db::Transaction transaction(conn());
        for (int i = 1; i <= 10; ++i) {
            const QString goods = QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0'));
            m_goods << goods;
            test::addGoods(conn(), goods);
            // Quantities differ by goods and warehouse, G03 having 30 in S1 and 3 in S2, so a row
            // valued with another row's quantity would show. This stock is no movement and does
            // not enter the expected averages.
            test::PutStock(conn(), QStringLiteral("S1"), goods, 10 * i, kStartCost);
            test::PutStock(conn(), QStringLiteral("S2"), goods, i, kStartCost);
        }
        // Needs m_goods complete, because generate() picks goods from it by index.
        generate();
        transaction.commit();
    }

    QString nextDate()
    {
        // Call 1 gives 2026-01-01 09:01:00 and call 10 gives 2026-01-02 08:10:00. The tens choose
        // the day and the units the hour, so the dates ascend with the calls up to 279, after
        // which the day starts again at 01. generate() makes 272 calls; the last purchase price
        // depends on this order.
        ++m_minute;
        return QStringLiteral("2026-%1-%2 %3:%4:00")
            .arg(1 + m_minute / 300, 2, 10, QLatin1Char('0'))
            .arg(1 + (m_minute / 10) % 28, 2, 10, QLatin1Char('0'))
            .arg(8 + m_minute % 10, 2, 10, QLatin1Char('0'))
            .arg(m_minute % 60, 2, 10, QLatin1Char('0'));
    }

    void generate()
    {
        // The fixed seed repeats the same documents on every run. Adding, removing or moving a
        // pick() changes the documents generated after it.
        std::mt19937 random(20261213);
        const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        const bool opening = TableExists(conn(), QStringLiteral("CKInitStoreDetail"));
        for (int document = 1; document <= 240; ++document) {
            const int kindPick = pick(10);
            // Of ten picks, 0 to 5 are receipts, 6 and 7 returns, 8 an assembly and 9 opening
            // stock. Without the opening stock table 9 becomes an assembly too, and as an assembly
            // draws no line count, the documents after it then differ.
            const Movement::Kind kind = kindPick < 6 ? Movement::Receipt
                                        : kindPick < 8 ? Movement::Return
                                        : kindPick < 9 || !opening ? Movement::Assembly
                                                                   : Movement::Opening;
            const bool approved = pick(5) != 0;
            // Only an approved document can be reversed, and an unapproved one draws no number
            // here.
            const bool reversed = approved && pick(6) == 0;
            const QString orderNo = QStringLiteral("D%1").arg(document, 4, 10, QLatin1Char('0'));
            const QString date = nextDate();
            // An assembly is stored in its head row alone, so it can carry just one goods.
            const int lineCount = kind == Movement::Assembly ? 1 : 1 + pick(4);
            QList<Movement> lines;
            // pick(7) reaches G01 to G07 only, which leaves G08 to the two documents below and G09
            // and G10 without movements. Quantities run from 1 to 40, a third of them or so
            // divided by 4, as 7 / 4 = 1.75; prices run from 0.50 to 20.49.
            for (int serial = 1; serial <= lineCount; ++serial)
                lines.append({kind, m_goods[pick(7)], double(1 + pick(40)) / (pick(3) == 0 ? 4 : 1), double(50 + pick(2000)) / 100,
                              approved, reversed, date, orderNo, serial});
            store(lines);
        }
        // G08 nets to zero: 5 in at 3, then 5 back at 3. The moving average has nothing to divide
        // by and keeps 7.77, while the last purchase price still finds the receipt and gives 3.
        store({{Movement::Receipt, QStringLiteral("G08"), 5, 3, true, false, nextDate(), QStringLiteral("E0001"), 1}});
        store({{Movement::Return, QStringLiteral("G08"), 5, 3, true, false, nextDate(), QStringLiteral("E0002"), 1}});
        for (int document = 1; document <= 30; ++document) {
            const QString orderNo = QStringLiteral("X%1").arg(document, 4, 10, QLatin1Char('0'));
            // Every third delivery is unapproved, and its costs are expected to be rewritten like
            // the others. The stored cost figures of 1 are placeholders that the recalculation has
            // to replace.
            conn().execute(QStringLiteral("INSERT INTO CKXSCheck (OrderNo, OrderDate, StoreNo, CheckFlag, CKAmount) VALUES (?, ?, 'S1', ?, 1)"),
                           {orderNo, nextDate(), document % 3 == 0 ? 0 : 1});
            for (int serial = 1; serial <= 3; ++serial) {
                // pick(10) covers all goods, so deliveries can also hold those that keep their
                // starting cost. Quantities go from 0.5 to 4.5 in halves.
                const SalesLine line{orderNo, m_goods[pick(10)], double(1 + pick(9)) / 2};
                conn().execute(QStringLiteral("INSERT INTO CKXSCheckDetail (OrderNo, SerialNo, GoodsNo, Quantity, Price, CKPrice, CKAmount) "
                                              "VALUES (?, ?, ?, ?, 20, 1, 1)"),
                               {orderNo, serial, line.goodsNo, line.quantity});
                m_sales << line;
            }
        }
    }

    // Stores one document, and its red copy when it is reversed.
    void store(const QList<Movement>& lines)
    {
        // The lines are remembered once, without the red copy; expectedCosts() leaves out a
        // reversed document by its flag instead of adding and cancelling it.
        m_movements << lines;
        const Movement& head = lines.first();
        // The original carries HasRed and the copy RedFlag. The copy has the number with an R
        // added and negated quantities, so D0005 with 10 and D0005R with -10 cancel out.
        storeDocument(lines, head.orderNo, 1, head.reversed ? 1 : 0, 0);
        if (head.reversed)
            storeDocument(lines, head.orderNo + QStringLiteral("R"), -1, 0, 1);
    }

    void storeDocument(const QList<Movement>& lines, const QString& orderNo, double sign, int hasRed, int redFlag)
    {
        const Movement& head = lines.first();
        // The order must match CheckFlag, HasRed, RedFlag, the last three columns of each head
        // insert below. A red copy takes over the approved flag, which is 1 because only approved
        // documents are reversed.
        const QVariantList flags{head.approved ? 1 : 0, hasRed, redFlag};
        if (head.kind == Movement::Assembly) {
            conn().execute(QStringLiteral("INSERT INTO CKCombine (OrderNo, OrderDate, StoreNo, GoodsNo, Quantity, CKPrice, CKAmount, CheckFlag, "
                                          "HasRed, RedFlag) VALUES (?, ?, 'S1', ?, ?, ?, ?, ?, ?, ?)"),
                           QVariantList{orderNo, head.orderDate, head.goodsNo, sign * head.quantity, head.price,
                                        Currency::fromDouble(sign * head.quantity * head.price).toDouble()}
                               + flags);
            return;
        }
        const bool opening = head.kind == Movement::Opening;
        if (opening)
            conn().execute(QStringLiteral("INSERT INTO CKInitStore (OrderNo, OrderDate, StoreNo, CheckFlag, HasRed, RedFlag) "
                                          "VALUES (?, ?, 'S1', ?, ?, ?)"),
                           QVariantList{orderNo, head.orderDate} + flags);
        else
            conn().execute(QStringLiteral("INSERT INTO CKJHCheck (OrderNo, OrderDate, StoreNo, InOutTypeNo, CheckFlag, HasRed, RedFlag) "
                                          "VALUES (?, ?, 'S1', ?, ?, ?, ?)"),
                           QVariantList{orderNo, head.orderDate, head.kind == Movement::Receipt ? 1 : 2} + flags);
        for (const Movement& line : lines) {
            // For purchases the untaxed value goes into BuyAmount and the taxed one into Amount:
            // 10 at 2 store 20 and 22.60. A recalculation working from Amount would arrive at 2.26
            // and miss the expected 2.
            const double quantity = sign * line.quantity;
            if (opening)
                conn().execute(QStringLiteral("INSERT INTO CKInitStoreDetail (OrderNo, SerialNo, GoodsNo, Quantity, CKPrice, CKAmount) "
                                              "VALUES (?, ?, ?, ?, ?, ?)"),
                               {orderNo, line.serialNo, line.goodsNo, quantity, line.price,
                                Currency::fromDouble(quantity * line.price).toDouble()});
            else
                // Taxed at 13 %: the tax is no part of the cost.
                conn().execute(QStringLiteral("INSERT INTO CKJHCheckDetail (OrderNo, SerialNo, GoodsNo, Quantity, Price, TaxRate, BuyAmount, "
                                              "Amount) VALUES (?, ?, ?, ?, ?, 13, ?, ?)"),
                               {orderNo, line.serialNo, line.goodsNo, quantity, line.price,
                                Currency::fromDouble(quantity * line.price).toDouble(),
                                Currency::fromDouble(quantity * line.price * 1.13).toDouble()});
        }
    }

    // The costs the movements decide, worked out from the generated lines themselves: a reversed
    // document and its red copy count for nothing, unapproved documents not at all.
    QMap<QString, double> expectedCosts(int storageCountType) const
    {
        // Every goods starts from its seeded cost and is overwritten only where the movements
        // decide one, so goods without movements need no case of their own.
        QMap<QString, double> costs;
        for (const QString& goods : m_goods)
            costs.insert(goods, kStartCost);
        if (storageCountType == documents::kLastPurchasePrice) {
            QMap<QString, QString> latest;
            for (const Movement& m : m_movements)
                if (m.approved && !m.reversed && m.kind != Movement::Return && m.quantity > 0
                    && m.orderDate + m.orderNo >= latest.value(m.goodsNo)) {
                    latest[m.goodsNo] = m.orderDate + m.orderNo;
                    costs[m.goodsNo] = m.price;
                }
            return costs;
        }
        // Sums quantity and value over the counted movements, returns taken off at their own
        // price. With 10 at 2 and 5 at 5 received and 3 at 2 returned, that is 39 / 12 = 3.25.
        QMap<QString, double> quantity;
        QMap<QString, double> amount;
        for (const Movement& m : m_movements) {
            if (!m.approved || m.reversed)
                continue;
            const double sign = m.kind == Movement::Return ? -1 : 1;
            quantity[m.goodsNo] += sign * m.quantity;
            amount[m.goodsNo] += sign * m.quantity * m.price;
        }
        // A goods whose quantity nets to zero or below keeps its starting cost. Rounding first
        // keeps a tiny remainder of floating-point sums from passing as stock and producing a
        // meaningless quotient.
        for (auto it = quantity.cbegin(); it != quantity.cend(); ++it)
            if (documents::RoundQuantity(it.value()) > 0)
                costs[it.key()] = documents::RoundCost(amount.value(it.key()) / it.value());
        return costs;
    }

    void expectRecalculated(int storageCountType)
    {
        const QMap<QString, double> costs = expectedCosts(storageCountType);
        // Goods without receipts keep their cost; so do receipts and returns that cancel out.
        EXPECT_NEAR(costs.value(QStringLiteral("G10")), kStartCost, 1e-9);
        // Checked under the moving average only, since the last purchase price takes G08's cost
        // from its receipt.
        if (storageCountType == documents::kMovingAverage) {
            EXPECT_NEAR(costs.value(QStringLiteral("G08")), kStartCost, 1e-9);
        }
        const test::StockFigures figures = test::ReadStockFigures(conn());
        // Each warehouse row is checked for cost and amount, and the goods record for the same
        // cost, so the three cannot drift apart unnoticed.
        for (const test::StockRow& row : figures.stock) {
            SCOPED_TRACE(row.goodsNo.toStdString());
            EXPECT_NEAR(row.costPrice, costs.value(row.goodsNo), 1e-9);
            EXPECT_EQ(row.amount, Currency::fromDouble(row.quantity * costs.value(row.goodsNo)).toString(4));
            EXPECT_NEAR(figures.goodsCost.value(row.goodsNo), costs.value(row.goodsNo), 1e-9);
        }
        // Each line is turned into a Currency before it is added, so the delivery total is
        // expected to be the sum of its line amounts and not one product converted at the end.
        QMap<QString, Currency> totals;
        for (const SalesLine& line : m_sales)
            totals[line.orderNo] += Currency::fromDouble(line.quantity * costs.value(line.goodsNo));
        for (auto it = totals.cbegin(); it != totals.cend(); ++it)
            EXPECT_EQ(test::moneyText(conn(), QStringLiteral("SELECT CKAmount FROM CKXSCheck WHERE OrderNo=?"), {it.key()}),
                      it.value().toString(4))
                << it.key().toStdString();
        // Counts the delivery lines whose cost differs from that of their goods. There is no
        // filter on CheckFlag, so lines of unapproved deliveries must agree as well.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKXSCheckDetail d JOIN JBGoods g ON g.GoodsNo=d.GoodsNo "
                                       "WHERE ABS(d.CKPrice-g.CostPrice)>1e-9")),
                  0);
    }

    QStringList m_goods;
    QList<Movement> m_movements;
    QList<SalesLine> m_sales;
    int m_minute = 0;
};

// The recalculation equals the costs the movements decide, under the moving average and under the
// last purchase price, and rewrites the costs of the sales deliveries; its progress adds up to 100.
TEST_P(CostRecalculationTest, EqualsTheCostsTheMovementsDecide)
{
    // The order of the methods matters, because both run on the same database. The last purchase
    // price sets G08 to 3; were it run first, the moving average would find no quantity for G08
    // and leave 3 where 7.77 is expected.
    for (const int method : {documents::kMovingAverage, documents::kLastPurchasePrice}) {
        SCOPED_TRACE(method);
        int progress = 0;
        // The callback receives the size of each step and not the total so far, so the steps are
        // summed here.
        RecalculateCostPrices(conn(), QStringLiteral("system"), method, [&](int step) { progress += step; });
        EXPECT_EQ(progress, 100);
        expectRecalculated(method);
    }
}

// An operator who is not an administrator is refused, and a failure on the way leaves every
// figure as it was.
TEST_P(CostRecalculationTest, RefusalAndFailureChangeNothing)
{
    test::OperatorBuilder(conn()).insert();
    const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
    // The cost sum of the delivery lines is compared on its own, beside the ledger snapshot.
    const QString salesBefore = test::moneyText(conn(), QStringLiteral("SELECT SUM(CKAmount) FROM CKXSCheckDetail"));
    try {
        RecalculateCostPrices(conn(), QStringLiteral("user2"), 0);
        // Reached only if the call returns. An exception of another type is not caught here and
        // fails the test.
        ADD_FAILURE() << "not refused";
    } catch (const documents::DocumentRefused& refused) {
        EXPECT_EQ(refused.text(), QStringLiteral("对不起，只有系统管理员有该权限！"));
    }
    int steps = 0;
    EXPECT_THROW(RecalculateCostPrices(conn(), QStringLiteral("system"), 0,
                                       [&](int) {
                                           // Throwing from the seventh progress report breaks off
                                           // a recalculation already under way. The exception has
                                           // to come out of RecalculateCostPrices, and whatever
                                           // was written by then has to be taken back.
                                           if (++steps == 7)
                                               throw std::runtime_error("interrupted");
                                       }),
                 std::runtime_error);
    // One comparison covers both attempts: neither the refused call nor the interrupted one may
    // have moved a figure.
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
    EXPECT_EQ(test::moneyText(conn(), QStringLiteral("SELECT SUM(CKAmount) FROM CKXSCheckDetail")), salesBefore);
}

// A purchase receipt of G01 whose approval holds its posting uncommitted while the recalculation
// starts: the recalculation waits for it and counts it, so that every cost is the one the approved
// receipts give and a second recalculation changes nothing.
TEST_P(CostRecalculationTest, CountsAReceiptApprovedBesideIt)
{
    test::addSupplier(conn(), QStringLiteral("SUP"));
    test::CheckInput input;
    input.orderDate = QDate(2026, 12, 10);
    input.partnerNo = QStringLiteral("SUP");
    input.storeNo = QStringLiteral("S1");
    // 400 at 50 lies far above the generated prices, which stay below 20.50, so leaving this
    // receipt out would clearly shift G01's average.
    input.lines = {test::GoodsLine(QStringLiteral("G01"), 400, 50)};
    const documents::SaveResult receipt = test::SaveCheck(conn(), TAccountOptions(), QStringLiteral("clerk"), trade::ReceiptKind(), input);
    ASSERT_TRUE(receipt.saved()) << receipt.error.toStdString();

    test::Meeting posted(2, std::chrono::seconds(20));
    documents::StepResult approved;
    test::RunWorkstations(scratch().params(), 2, [&](int w, db::Connection& other) {
        if (w == 0) {
            approved = test::ApproveHolding(other, TAccountOptions(), trade::ReceiptKind(), receipt.orderNo, posted);
            return;
        }
        // Waits until the approval has posted but not committed. Starting earlier, the
        // recalculation could finish before the receipt exists and the test would prove nothing
        // about waiting.
        posted.meet();
        RecalculateCostPrices(other, QStringLiteral("system"), documents::kMovingAverage);
    });
    ASSERT_TRUE(approved.done) << approved.errorText.toStdString();

    // Worked out again once both workstations are done, with the receipt approved. If the
    // concurrent run had missed the receipt, its stored cost for G01 would differ from this one.
    const QHash<QString, double> costs = RecalculatedCosts(conn(), documents::kMovingAverage);
    ASSERT_TRUE(costs.contains(QStringLiteral("G01")));
    const test::StockFigures figures = test::ReadStockFigures(conn());
    EXPECT_NEAR(figures.goodsCost.value(QStringLiteral("G01")), costs.value(QStringLiteral("G01")), 1e-9);
    for (const QString& store : {QStringLiteral("S1"), QStringLiteral("S2")}) {
        const test::StockRow row = test::StockOf(figures, store, QStringLiteral("G01"));
        EXPECT_NEAR(row.costPrice, costs.value(QStringLiteral("G01")), 1e-9) << store.toStdString();
        EXPECT_EQ(row.amount, Currency::fromDouble(row.quantity * costs.value(QStringLiteral("G01"))).toString(4)) << store.toStdString();
    }
    // The second run has nothing beside it. Any figure the concurrent run left stale, for G01 or
    // another goods, would change now and break the comparison.
    const test::LedgerSnapshot recalculated = test::TakeLedgerSnapshot(conn());
    RecalculateCostPrices(conn(), QStringLiteral("system"), documents::kMovingAverage);
    EXPECT_TRUE(test::SameFigures(recalculated, test::TakeLedgerSnapshot(conn())));
}

LUMORA_INSTANTIATE_BACKENDS(CostRecalculationTest);

} // namespace
