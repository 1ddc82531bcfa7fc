#include <gtest/gtest.h>

#include <QProcess>

#include <atomic>
#include <mutex>
#include <map>

#include "platform/db/Posting.h"
#include "tests/documents/postings/roundtrip/TestDocument.h"
#include "tests/documents/postings/support/PostingFixture.h"
#include "tests/support/AccountDatabaseTest.h"
#include "tests/support/LedgerSnapshot.h"
#include "tests/support/Workstations.h"

using namespace lumora;
using namespace lumora::documents;

namespace {

constexpr int kGoods = 12;

class RoundTripTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        test::CreateTestPostingTables(conn(), kGoods);
        // Every goods in stock before the documents under test, so that their costs average.
        QList<test::TestLine> opening;
        for (int n = 1; n <= kGoods; ++n)
            opening << test::TestLine{QStringLiteral("G%1").arg(n, 2, 10, QLatin1Char('0')), 10.5 + n, 1.25 * n, QString(), 0};
        test::AddTestPosting(conn(), QStringLiteral("OPEN"), opening, false);
        const StepResult opened = test::ApproveTestPosting(conn(), QStringLiteral("OPEN"));
        ASSERT_TRUE(opened) << opened.errorText.toStdString();
    }

    int rows(const QString& sql, const QVariantList& values = {}) { return count(sql, values); }
};

// Approve then un-approve, and approve then red reversal, leave stock, costs, balances, settled
// amounts and order progress exactly as they were, over random fractional quantities and prices;
// documents that stay approved in between keep moving the figures.
TEST_P(RoundTripTest, ReversalsLeaveEveryFigure)
{
    std::mt19937 random(backend() == db::Backend::Sqlite ? 1213 : 2612);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const QString document = QStringLiteral("A%1").arg(round);
        const bool generates = round % 3 != 2;
        test::AddTestPosting(conn(), document, test::RandomLines(random, kGoods, 1 + round * 3, true), generates);
        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());

        const StepResult approved = test::ApproveTestPosting(conn(), document);
        ASSERT_TRUE(approved) << approved.errorText.toStdString();
        EXPECT_NE(test::TakeLedgerSnapshot(conn()), before);
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM CKXSCheck WHERE BillOrderNo=?"), {document}), generates ? 1 : 0);

        if (round % 2 == 0) {
            const StepResult undone = test::UnApproveTestPosting(conn(), document);
            ASSERT_TRUE(undone) << undone.errorText.toStdString();
            EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM CKXSCheck WHERE BillOrderNo=?"), {document}), 0);
            EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM XSReceive WHERE BillOrderNo=?"), {document}), 0);
        } else {
            const StepResult red = test::RedTestPosting(conn(), document);
            ASSERT_TRUE(red) << red.errorText.toStdString();
            if (generates) {
                // The generated documents are reversed by negated counterparts made from the copy.
                EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM CKXSCheck WHERE BillOrderNo=? AND HasRed=1"), {document}), 1);
                EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM XSReceive WHERE BillOrderNo=? AND HasRed=1"), {document}), 1);
                EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM XSReceive WHERE BillOrderNo=? AND RedFlag=1 AND Amount<0"),
                               {red.orderNo}),
                          1);
            }
        }
        const test::LedgerSnapshot after = test::TakeLedgerSnapshot(conn());
        EXPECT_TRUE(test::SameFigures(before, after));

        // Another document stays approved, so the next round starts from other figures.
        const QString kept = QStringLiteral("B%1").arg(round);
        test::AddTestPosting(conn(), kept, test::RandomLines(random, kGoods, 3, true), round % 2 == 0);
        ASSERT_TRUE(test::ApproveTestPosting(conn(), kept));
    }
}

// An approval, its un-approval and a red reversal make as many statements for 500 lines as for 20
// or for one, and as many round trips: the postings go by set, not by line.
TEST_P(RoundTripTest, StatementsDoNotGrowWithLines)
{
    std::mt19937 random(500);
    // Statements and round trips of each step.
    using Counts = QPair<quint64, quint64>;
    QList<Counts> approvals;
    QList<Counts> unApprovals;
    QList<Counts> reversals;
    const auto counts = [&] { return Counts(conn().executedCount(), conn().roundTripCount()); };
    const auto since = [&](Counts before) { return Counts(conn().executedCount() - before.first, conn().roundTripCount() - before.second); };
    for (const int lineCount : {1, 20, 500}) {
        SCOPED_TRACE(lineCount);
        const QString document = QStringLiteral("N%1").arg(lineCount);
        QList<test::TestLine> lines = test::RandomLines(random, kGoods, lineCount, true);
        for (test::TestLine& line : lines)
            line.payOrderNo = QStringLiteral("K0");
        test::AddTestPosting(conn(), document, lines, false);
        Counts before = counts();
        const StepResult approved = test::ApproveTestPosting(conn(), document);
        ASSERT_TRUE(approved) << approved.errorText.toStdString();
        approvals << since(before);
        before = counts();
        const StepResult undone = test::UnApproveTestPosting(conn(), document);
        ASSERT_TRUE(undone) << undone.errorText.toStdString();
        unApprovals << since(before);
        ASSERT_TRUE(test::ApproveTestPosting(conn(), document));
        before = counts();
        const StepResult red = test::RedTestPosting(conn(), document);
        ASSERT_TRUE(red) << red.errorText.toStdString();
        reversals << since(before);
    }
    // The first document's steps prepare their statements besides (a round trip each on PostgreSQL).
    for (const QList<Counts>& step : {approvals, unApprovals, reversals}) {
        for (const Counts& larger : step) {
            EXPECT_EQ(larger.first, step.first().first);
            EXPECT_LE(larger.second, step.first().second);
        }
    }
    // On PostgreSQL, besides the six round trips of reading the document into its two datasets:
    // every step claims with the document read again; then the approval reads the goods' costs,
    // and commits; the un-approval reads the cost log and the goods' costs, takes the stock back (a
    // decrease, which may be refused), looks at the generated documents' settlements and commits;
    // the red reversal draws the copy's number with the columns it is stored in, then posts the
    // copy as the un-approval posts.
    if (backend() == db::Backend::Postgres) {
        struct Bound {
            const char* step;
            const QList<Counts>& counts;
            quint64 mostRoundTrips;
        };
        for (const Bound& bound :
             {Bound{"approval", approvals, 9}, Bound{"un-approval", unApprovals, 11}, Bound{"red reversal", reversals, 11}}) {
            SCOPED_TRACE(bound.step);
            for (const Counts& counts : bound.counts)
                EXPECT_LE(counts.second, bound.mostRoundTrips);
        }
    }
}

// Un-approving a receipt whose goods have left the warehouse meanwhile is refused by the stock
// posting, and nothing of the un-approval remains: state, generated documents and every figure.
TEST_P(RoundTripTest, RefusedStockLeavesNothing)
{
    test::AddTestPosting(conn(), QStringLiteral("A1"), {{QStringLiteral("G01"), 2, 3, QString(), 0}}, true);
    ASSERT_TRUE(test::ApproveTestPosting(conn(), QStringLiteral("A1")));
    conn().execute(QStringLiteral("UPDATE CKCurrStore SET Quantity=1 WHERE GoodsNo='G01'"));
    const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
    const StepResult refused = test::UnApproveTestPosting(conn(), QStringLiteral("A1"));
    EXPECT_FALSE(refused);
    EXPECT_FALSE(refused.errorText.isEmpty());
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM TestPosting WHERE OrderNo='A1' AND CheckFlag=1")), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM CKXSCheck WHERE BillOrderNo='A1'")), 1);
}

// Eight workstations approve 400 documents over the same goods in opposite line orders, one
// supplier and one account: none fails, and stock and balances are the exact sums.
TEST_P(RoundTripTest, EightConnectionsFourHundredDocuments)
{
    if (backend() != db::Backend::Postgres)
        GTEST_SKIP() << "concurrent workstations are a PostgreSQL setting";
    constexpr int kDocuments = 400;
    constexpr int kConnections = 8;
    std::mt19937 random(4008);
    std::uniform_int_distribution<int> thousandths(1, 9999);
    std::map<QString, qint64> expectedStock; // thousandths
    Currency expectedAmount;
    for (int d = 0; d < kDocuments; ++d) {
        QList<test::TestLine> lines;
        for (int g = 1; g <= 4; ++g) {
            const int n = d % 2 == 0 ? g : 5 - g; // even documents ascending, odd descending
            const int q = thousandths(random);
            test::TestLine line{QStringLiteral("G%1").arg(n, 2, 10, QLatin1Char('0')), q / 1000.0, 1.5 + n / 8.0, QString(), 0};
            expectedStock[line.goodsNo] += q;
            expectedAmount += Currency::fromDouble(line.quantity * line.price);
            lines << line;
        }
        test::AddTestPosting(conn(), QStringLiteral("D%1").arg(d, 3, 10, QLatin1Char('0')), lines, false);
    }
    const Currency needPayBefore =
        db::moneyFromDatabase(conn().scalar(QStringLiteral("SELECT NeedPay FROM JBSupplier WHERE SupplierNo='S1'")));
    std::map<QString, double> stockBefore;
    for (const auto& [goods, q] : expectedStock)
        stockBefore[goods] = conn().scalar(QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE GoodsNo=?"), {goods}).toDouble();

    std::atomic<int> failures{0};
    std::atomic<int> done{0};
    QStringList firstError;
    std::mutex errorLock;
    test::RunWorkstations(scratch().params(), kConnections, [&](int t, db::Connection& c) {
        for (int d = t; d < kDocuments; d += kConnections) {
            const StepResult result = test::ApproveTestPosting(c, QStringLiteral("D%1").arg(d, 3, 10, QLatin1Char('0')));
            if (result) {
                ++done;
            } else {
                ++failures;
                std::lock_guard guard(errorLock);
                firstError << result.errorText;
            }
        }
    });
    EXPECT_EQ(failures.load(), 0) << firstError.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(done.load(), kDocuments);
    for (const auto& [goods, q] : expectedStock) {
        const double stock = conn().scalar(QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE GoodsNo=?"), {goods}).toDouble();
        EXPECT_DOUBLE_EQ(stock, (qRound64(stockBefore[goods] * 1000) + q) / 1000.0) << goods.toStdString();
    }
    EXPECT_EQ(test::moneyText(conn(), QStringLiteral("SELECT NeedPay FROM JBSupplier WHERE SupplierNo='S1'")),
              (needPayBefore + expectedAmount).toString(4));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM TestPosting WHERE CheckFlag=1")), kDocuments + 1);
}

// A workstation killed inside a 200-line approval leaves nothing behind, and the approval then
// succeeds.
TEST_P(RoundTripTest, KilledApprovalLeavesNothing)
{
    std::mt19937 random(200);
    test::AddTestPosting(conn(), QStringLiteral("BIG"), test::RandomLines(random, kGoods, 200, true), true);
    const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
    const db::ConnectionParams params = scratch().params();
    QStringList arguments;
    if (backend() == db::Backend::Sqlite)
        arguments << QStringLiteral("sqlite") << params.databaseName;
    else
        arguments << QStringLiteral("postgres") << params.host << QString::number(params.port) << params.databaseName;
    arguments << QStringLiteral("BIG");
    QProcess child;
    child.start(QStringLiteral(LUMORA_APPROVER_PROGRAM), arguments);
    ASSERT_TRUE(child.waitForStarted());
    QByteArray output;
    while (!output.contains("posted") && child.state() == QProcess::Running) {
        child.waitForReadyRead(500);
        output += child.readAllStandardOutput();
    }
    ASSERT_TRUE(output.contains("posted")) << child.readAllStandardError().toStdString();
    child.kill(); // SIGKILL, inside the open transaction
    ASSERT_TRUE(child.waitForFinished());

    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM TestPosting WHERE OrderNo='BIG' AND CheckFlag=1")), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM CKXSCheck WHERE BillOrderNo='BIG'")), 0);
    const StepResult approved = test::ApproveTestPosting(conn(), QStringLiteral("BIG"));
    ASSERT_TRUE(approved) << approved.errorText.toStdString();
    EXPECT_NE(test::TakeLedgerSnapshot(conn()), before);
}

LUMORA_INSTANTIATE_BACKENDS(RoundTripTest);

} // namespace
