#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>

#include "platform/db/Posting.h"
#include "tests/platform/db/PostingTables.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/Workstations.h"

using namespace lumora;
using namespace lumora::db;
using lumora::test::Money;

namespace {

class PostingConcurrencyTest : public test::PostingTablesTest {
protected:
    void runWorkstations(int count, const std::function<void(int, Connection&)>& work) { test::RunWorkstations(scratch().params(), count, work); }
};

// Eight workstations add 40 amounts each to one stock row (which none of them finds at first) and
// to one balance: no addition is lost and money stays exact.
TEST_P(PostingConcurrencyTest, EightWorkstationsNeverLoseAnAddition)
{
    constexpr int kWorkstations = 8;
    constexpr int kAdditions = 40;
    conn().execute(QStringLiteral("INSERT INTO TstBalance (AccNo, Amount) VALUES ('001', 0)"));
    const auto quantity = [](int w, int i) { return 0.25 * ((w + i) % 5) - 0.5; };
    const auto amount = [](int w, int i) { return Currency::fromUnits(1000 + 37 * w - 13 * i); }; // 0.1 and thereabouts
    double quantityTotal = 0;
    Currency amountTotal;
    for (int w = 0; w < kWorkstations; ++w)
        for (int i = 0; i < kAdditions; ++i) {
            quantityTotal += quantity(w, i);
            amountTotal += amount(w, i);
        }

    std::atomic<int> attempts{0};
    runWorkstations(kWorkstations, [&](int w, Connection& c) {
        AdditiveUpsert stock(c, QStringLiteral("TstStock"), {QStringLiteral("StoreNo"), QStringLiteral("GoodsNo")},
                             {QStringLiteral("Quantity")});
        for (int i = 0; i < kAdditions; ++i)
            RunTransactionStep(c, [&](Connection& step) {
                ++attempts;
                stock.add({QStringLiteral("01"), QStringLiteral("G1")}, {quantity(w, i)});
                test::AddBalance(step, QStringLiteral("001"), amount(w, i));
            });
    });

    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Quantity FROM TstStock WHERE StoreNo='01' AND GoodsNo='G1'")).toDouble(), quantityTotal);
    EXPECT_EQ(test::Balance(conn(), QStringLiteral("001")), amountTotal);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM TstStock")).toInt(), 1);
    // Rows taken in one order never deadlock: every step ran once.
    EXPECT_EQ(attempts.load(), kWorkstations * kAdditions);
}

// Two postings take two rows in opposite order. PostgreSQL breaks the deadlock by failing one of
// them, which the step runner runs again once; SQLite lets the second wait in BEGIN. Either way
// both postings land whole.
TEST_P(PostingConcurrencyTest, OppositeLockOrderEndsInOneRetryAndNothingHalfWritten)
{
    conn().execute(QStringLiteral("INSERT INTO TstBalance (AccNo, Amount) VALUES ('X', 0)"));
    conn().execute(QStringLiteral("INSERT INTO TstBalance (AccNo, Amount) VALUES ('Y', 0)"));
    test::Meeting meeting(2, std::chrono::milliseconds(backend() == Backend::Postgres ? 20000 : 300));
    std::atomic<int> attempts{0};
    runWorkstations(2, [&](int w, Connection& c) {
        const QString first = w == 0 ? QStringLiteral("X") : QStringLiteral("Y");
        const QString second = w == 0 ? QStringLiteral("Y") : QStringLiteral("X");
        const Currency amount = w == 0 ? Money("0.1") : Money("10.01");
        int mine = 0;
        RunTransactionStep(c, [&](Connection& step) {
            ++attempts;
            test::AddBalance(step, first, amount);
            if (++mine == 1)
                meeting.meet();
            test::AddBalance(step, second, amount);
        });
    });
    EXPECT_EQ(attempts.load(), backend() == Backend::Postgres ? 3 : 2);
    EXPECT_EQ(test::Balance(conn(), QStringLiteral("X")), Money("10.11"));
    EXPECT_EQ(test::Balance(conn(), QStringLiteral("Y")), Money("10.11"));
}

// The same two postings, each locking its rows through LockRowsInOrder first: they queue, and
// no attempt is ever rerun, whatever order they write in afterwards.
TEST_P(PostingConcurrencyTest, LockingInOneOrderLetsPostingsQueueInsteadOfDeadlocking)
{
    constexpr int kSteps = 15;
    conn().execute(QStringLiteral("INSERT INTO TstBalance (AccNo, Amount) VALUES ('X', 0)"));
    conn().execute(QStringLiteral("INSERT INTO TstBalance (AccNo, Amount) VALUES ('Y', 0)"));
    std::atomic<int> attempts{0};
    runWorkstations(2, [&](int w, Connection& c) {
        const QStringList order = w == 0 ? QStringList{QStringLiteral("X"), QStringLiteral("Y")}
                                         : QStringList{QStringLiteral("Y"), QStringLiteral("X")};
        for (int i = 0; i < kSteps; ++i)
            RunTransactionStep(c, [&](Connection& step) {
                ++attempts;
                LockRowsInOrder(step, QStringLiteral("TstBalance"), QStringLiteral("AccNo"), order);
                test::AddBalance(step, order[0], Money("0.01"));
                QThread::msleep(3);
                test::AddBalance(step, order[1], Money("0.01"));
            });
    });
    EXPECT_EQ(attempts.load(), 2 * kSteps);
    EXPECT_EQ(test::Balance(conn(), QStringLiteral("X")), Money("0.3"));
    EXPECT_EQ(test::Balance(conn(), QStringLiteral("Y")), Money("0.3"));
}

LUMORA_INSTANTIATE_BACKENDS(PostingConcurrencyTest);

} // namespace
