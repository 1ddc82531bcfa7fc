#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <functional>

#include "platform/dataset/DataSet.h"
#include "tests/support/ScratchDatabase.h"

using namespace lumora;
using namespace lumora::data;
using lumora::test::BackendTest;

namespace {

constexpr int kRows = 50;
constexpr int kPage = 7;

// Rows n = 1..50 with a label, an amount of n * 0.25 and every seventh amount Null.
class PagedFetch : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        conn().execute(QStringLiteral("CREATE TABLE Numbers (n INTEGER PRIMARY KEY, label VARCHAR(20), amount DOUBLE PRECISION)"));
        db::Transaction tx(conn());
        for (int n = 1; n <= kRows; ++n)
            conn().execute(QStringLiteral("INSERT INTO Numbers VALUES (?, ?, ?)"),
                           {n, QStringLiteral("第%1行").arg(n), n % 7 == 0 ? QVariant() : QVariant(n * 0.25)});
        tx.commit();
    }

    void openPaged(DataSet& rows, const QString& where = QStringLiteral("1=1"))
    {
        rows.setFetchInPages(kPage);
        rows.open(conn(), QStringLiteral("SELECT n, label, amount FROM Numbers WHERE %1 ORDER BY n").arg(where));
    }

    static double expectedSum()
    {
        double sum = 0;
        for (int n = 1; n <= kRows; ++n)
            sum += n % 7 == 0 ? 0 : n * 0.25;
        return sum;
    }
};

TEST_P(PagedFetch, FirstPageAtOpenAndTheRestInTheEventLoopInOrder)
{
    DataSet rows;
    QSignalSpy fetched(&rows, &DataSet::rowsFetched);
    QSignalSpy finished(&rows, &DataSet::fetchFinished);
    openPaged(rows);
    EXPECT_TRUE(rows.isFetching());
    EXPECT_EQ(rows.fetchedCount(), kPage);
    EXPECT_EQ(rows.value(QStringLiteral("n")).toLongLong(), 1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !rows.isFetching(); }, 10000));
    EXPECT_EQ(finished.count(), 1);
    // The views are told of every row read after open once, in order and without gaps.
    int next = kPage;
    for (const QList<QVariant>& signal : fetched) {
        EXPECT_EQ(signal[0].toInt(), next);
        next = signal[1].toInt() + 1;
    }
    EXPECT_EQ(next, kRows);
    ASSERT_EQ(rows.fetchedCount(), kRows);
    for (int position = 0; position < kRows; ++position) {
        const int n = position + 1;
        EXPECT_EQ(rows.valueAt(position, 0), QVariant(qlonglong(n)));
        EXPECT_EQ(rows.valueAt(position, 1), QVariant(QStringLiteral("第%1行").arg(n)));
        EXPECT_EQ(rows.valueAt(position, 2), n % 7 == 0 ? QVariant() : QVariant(n * 0.25));
    }
}

// A statement that fails after its first page: the rows read stay, the dataset says they are not
// all and tells why; nothing tells the views the read was finished.
TEST_P(PagedFetch, AReadFailingInTheEventLoopIsReportedNotFinished)
{
    DataSet rows;
    QSignalSpy finished(&rows, &DataSet::fetchFinished);
    QSignalSpy failed(&rows, &DataSet::fetchFailed);
    rows.setFetchInPages(kPage);
    // Row 31 on overflows a 64-bit integer, which both engines refuse while reading.
    rows.open(conn(), QStringLiteral("SELECT n, CASE WHEN n > 30 THEN ABS(n - n - 9223372036854775807 - 1) ELSE n END AS v "
                                     "FROM Numbers ORDER BY n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rows.isFetching(); }, 10000));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_FALSE(failed[0][0].toString().isEmpty());
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(rows.readIncomplete());
    EXPECT_GE(rows.fetchedCount(), kPage);
    EXPECT_LE(rows.fetchedCount(), 30);
    rows.close();
    EXPECT_FALSE(rows.readIncomplete());
}

// Whatever depends on every row reads the rest first, so a caller sees the rows as if all had come
// at open.
TEST_P(PagedFetch, WhatNeedsEveryRowReadsTheRestFirst)
{
    struct Case {
        const char* name;
        std::function<QVariant(DataSet&)> run;
        QVariant expected;
    };
    const Case cases[] = {
        {"record count", [](DataSet& d) { return QVariant(d.recordCount()); }, kRows},
        {"last row", [](DataSet& d) { d.last(); return d.value(QStringLiteral("n")); }, qlonglong(kRows)},
        {"sum", [](DataSet& d) { return QVariant(d.sum(QStringLiteral("amount"))); }, expectedSum()},
        {"sort",
         [](DataSet& d) {
             d.setSort(QStringLiteral("n DESC"));
             d.first();
             return d.value(QStringLiteral("n"));
         },
         qlonglong(kRows)},
        {"filter", [](DataSet& d) { d.setFilter(QStringLiteral("n>45")); return QVariant(d.recordCount()); }, 5},
        {"locate", [](DataSet& d) { return QVariant(d.locate(QStringLiteral("n"), kRows - 1) ? d.recNo() : -1); }, kRows - 2},
        {"walk to eof",
         [](DataSet& d) {
             int count = 0;
             for (d.first(); !d.eof(); d.next())
                 ++count;
             return QVariant(count);
         },
         kRows},
        {"row not read yet", [](DataSet& d) { return d.valueAt(kRows - 1, 0); }, qlonglong(kRows)},
        {"append",
         [](DataSet& d) {
             d.append();
             d.setValue(QStringLiteral("n"), 99);
             d.post();
             return QVariant(d.recNo());
         },
         kRows},
        {"clone", [](DataSet& d) { return QVariant(d.clone()->recordCount()); }, kRows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataSet rows;
        openPaged(rows);
        ASSERT_TRUE(rows.isFetching());
        EXPECT_EQ(c.run(rows), c.expected);
        EXPECT_FALSE(rows.isFetching());
    }
}

// Reads run while rows are still to be read, two at a time, in and out of a transaction; a change
// of the rows does not reach rows still to be read: they are those of the moment the query ran.
TEST_P(PagedFetch, OtherStatementsRunWhileRowsAreReadAndChangesDoNotReachThem)
{
    DataSet first;
    DataSet second;
    openPaged(first);
    openPaged(second, QStringLiteral("n > 40"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM Numbers")).toInt(), kRows);
    {
        db::Transaction tx(conn());
        conn().execute(QStringLiteral("UPDATE Numbers SET label=? WHERE n=1 OR n=50"), {QStringLiteral("changed")});
        tx.commit();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first.isFetching() && !second.isFetching(); }, 10000));
    ASSERT_EQ(first.recordCount(), kRows);
    ASSERT_EQ(second.recordCount(), 10);
    EXPECT_EQ(first.valueAt(0, 1), QVariant(QStringLiteral("第1行")));
    EXPECT_EQ(first.valueAt(kRows - 1, 1), QVariant(QStringLiteral("第50行")));
    EXPECT_EQ(second.valueAt(9, 1), QVariant(QStringLiteral("第50行")));

    db::Transaction tx(conn());
    DataSet inTransaction;
    openPaged(inTransaction);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT label FROM Numbers WHERE n=1")).toString(), QStringLiteral("changed"));
    conn().execute(QStringLiteral("DELETE FROM Numbers WHERE n > 10"));
    EXPECT_FALSE(inTransaction.isFetching());
    EXPECT_EQ(inTransaction.recordCount(), kRows);
    EXPECT_EQ(inTransaction.valueAt(kRows - 1, 0), QVariant(qlonglong(kRows)));
}

TEST_P(PagedFetch, OpeningAgainOrClosingDropsTheRowsStillToRead)
{
    DataSet rows;
    openPaged(rows);
    openPaged(rows, QStringLiteral("n <= 10"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rows.isFetching(); }, 10000));
    EXPECT_EQ(rows.recordCount(), 10);

    openPaged(rows);
    rows.close();
    QTest::qWait(20);
    EXPECT_FALSE(rows.isActive());
    EXPECT_EQ(rows.fetchedCount(), 0);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM Numbers")).toInt(), kRows);
}

} // namespace

LUMORA_INSTANTIATE_BACKENDS(PagedFetch);
