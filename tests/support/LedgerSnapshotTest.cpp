/*
 * Checks the ledger snapshot against real tables: the exact text of its lines, the rows it leaves
 * out and the differences SameFigures reports. Tests write rows directly with SQL, take a snapshot
 * through linesOf or TakeLedgerSnapshot and compare it with literal text or with an earlier
 * snapshot. One fixture works on an account database with a few master rows, the other on tables
 * it creates itself. Expected text follows the section order and key order of the snapshot, and
 * differs between backends only where money is stored as numeric.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "tests/support/AccountDatabaseTest.h"
#include "tests/support/LedgerSnapshot.h"

using namespace lumora;

namespace {

std::string text(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

class LedgerSnapshotTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it is
        // checked again here before any insert.
        if (IsSkipped() || HasFatalFailure())
            return;
        conn().execute(QStringLiteral("INSERT INTO JBStore (StoreNo, StoreCode, StoreName) VALUES ('W1', 'W1', 'Store')"));
        conn().execute(QStringLiteral("INSERT INTO JBSupplier (SupplierNo, SupplierCode, SupplierName) VALUES ('S1', 'S1', 'Supplier')"));
        for (const char* goods : {"G1", "G2"})
            conn().execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName) VALUES (?, ?, 'Goods')"),
                           {QLatin1String(goods), QLatin1String(goods)});
    }

    // The snapshot's lines of the tables named by the pattern.
    std::string linesOf(const QString& tables)
    {
        // The anchor and the trailing blank make a name match whole: "JHOrder" does not pick up
        // "JHOrderDetail" lines. Filtering keeps the snapshot's order, whatever the order of names
        // in the pattern.
        return text(test::TakeLedgerSnapshot(conn()).lines.filter(QRegularExpression(QStringLiteral("^(%1) ").arg(tables))));
    }
    // Money as the engine stores it: a double in SQLite, numeric(18,4) in PostgreSQL.
    std::string money(const char* sqlite, const char* postgres) const { return backend() == db::Backend::Sqlite ? sqlite : postgres; }
};

// A drift in the last digits of a large figure and Null against 0 are differences; the failure
// names the lines before and after.
TEST_P(LedgerSnapshotTest, ShowsEveryStoredDigitAndNullApartFromZero)
{
    conn().execute(QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity, CostPrice, Amount) VALUES ('W1', 'G1', ?, 2.5, ?)"),
                   {1e8, 2.5e8});
    conn().execute(QStringLiteral("UPDATE JBGoods SET CostPrice=? WHERE GoodsNo='G1'"), {0.1 + 0.2});
    // With all four decimals filled, 99999999.9999 reads the same from a double and from
    // numeric(18,4), so its expected text needs no money().
    conn().execute(QStringLiteral("UPDATE JBSupplier SET NeedPay=NULL, AdvanceAmount=? WHERE SupplierNo='S1'"), {99999999.9999});
    // G2 appears with a zero cost because the JBGoods section has no holdings columns; its rows
    // are never left out.
    EXPECT_EQ(linesOf(QStringLiteral("CKCurrStore|JBGoods|JBSupplier")),
              "CKCurrStore W1|G1 Quantity=100000000 OccupyQty=0 LoseQty=0 CostPrice=2.5 Amount=" + money("250000000", "250000000.0000")
                  + "\nJBGoods G1 CostPrice=0.30000000000000004\nJBGoods G2 CostPrice=0\n"
                    "JBSupplier S1 NeedPay=Null AdvanceAmount=99999999.9999");

    const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
    struct Drift {
        const char* name;
        const char* change;
        const char* undo; // sets the value back, bound
        QVariant was;
        std::string difference;
    };
    const std::string amount = money("250000000", "250000000.0000");
    // Each expected difference lists the removed line before the added one. The cost case moves
    // between neighbouring doubles, 0.30000000000000004 and 0.3, which a rounded text would show
    // as equal. The last undo has no value to set, so its bound 1 goes into the always true
    // condition 1=1.
    const Drift drifts[] = {
        {"quantity", "UPDATE CKCurrStore SET Quantity=Quantity+0.0001", "UPDATE CKCurrStore SET Quantity=?", 1e8,
         "- CKCurrStore W1|G1 Quantity=100000000 OccupyQty=0 LoseQty=0 CostPrice=2.5 Amount=" + amount
             + "\n+ CKCurrStore W1|G1 Quantity=100000000.0001 OccupyQty=0 LoseQty=0 CostPrice=2.5 Amount=" + amount},
        {"cost", "UPDATE JBGoods SET CostPrice=0.3 WHERE GoodsNo='G1'", "UPDATE JBGoods SET CostPrice=? WHERE GoodsNo='G1'", 0.1 + 0.2,
         "- JBGoods G1 CostPrice=0.30000000000000004\n+ JBGoods G1 CostPrice=0.3"},
        {"money", "UPDATE JBSupplier SET AdvanceAmount=100000000", "UPDATE JBSupplier SET AdvanceAmount=?", 99999999.9999,
         "- JBSupplier S1 NeedPay=Null AdvanceAmount=99999999.9999\n+ JBSupplier S1 NeedPay=Null AdvanceAmount="
             + money("100000000", "100000000.0000")},
        {"null", "UPDATE JBSupplier SET NeedPay=0", "UPDATE JBSupplier SET NeedPay=NULL WHERE ?=1", 1,
         "- JBSupplier S1 NeedPay=Null AdvanceAmount=99999999.9999\n+ JBSupplier S1 NeedPay=" + money("0", "0.0000")
             + " AdvanceAmount=99999999.9999"},
    };
    // Every drift is measured against the same first snapshot, so each undo must restore the exact
    // value; a leftover would add its lines to the next case's message.
    for (const Drift& drift : drifts) {
        SCOPED_TRACE(drift.name);
        conn().execute(QLatin1String(drift.change));
        const ::testing::AssertionResult same = test::SameFigures(before, test::TakeLedgerSnapshot(conn()));
        EXPECT_FALSE(same);
        EXPECT_EQ(same.message(), "the figures differ:\n" + drift.difference);
        conn().execute(QLatin1String(drift.undo), {drift.was});
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
    }
}

// A row that holds nothing reads as no row; red copies and the settled amounts of reversed
// documents are left out; cost steps taken again compare equal.
TEST_P(LedgerSnapshotTest, LeavesOutRowsThatHoldNothing)
{
    // G1 is left out although its cost price is 7, since CostPrice is not among the holdings
    // columns. G2 stays because of its amount of 0.0001 alone.
    conn().execute(QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity, CostPrice, Amount) VALUES "
                                  "('W1', 'G1', 0, 7, 0), ('W1', 'G2', 0, 0, 0.0001)"));
    // Only K1 remains: K2 and K5 have nothing settled (zero, and zero with Null), K3 has been
    // reversed and K4 is the red copy.
    conn().execute(QStringLiteral("INSERT INTO CKJHCheck (OrderNo, CheckFlag, RedFlag, HasRed, PayAmount, AdjustAmount) VALUES "
                                  "('K1', 1, 0, 0, 10, 0), ('K2', 0, 0, 0, 0, 0), ('K3', 1, 0, 1, 10, 0), ('K4', 1, 1, 0, -10, 0), "
                                  "('K5', 1, 0, 0, 0, NULL)"));
    conn().execute(QStringLiteral("INSERT INTO JHOrder (OrderNo, RedFlag, FinishFlag) VALUES ('O1', 0, 1), ('O2', 0, 0), ('O3', 1, 1)"));
    // Lines are judged apart from their order's FinishFlag: O2's line stays for its 0.5 returned
    // while order O2 itself is left out. O3's line goes because its header is a red copy, which
    // only the join can tell.
    conn().execute(QStringLiteral("INSERT INTO JHOrderDetail (OrderNo, SerialNo, InStoreQty, ReturnQty) VALUES "
                                  "('O1', 1, 3, 0), ('O1', 2, 0, 0), ('O2', 1, 0, 0.5), ('O3', 1, -3, 0)"));
    EXPECT_EQ(
        linesOf(QStringLiteral("CKCurrStore|CKJHCheck|JHOrderDetail|JHOrder")),
        "CKCurrStore W1|G2 Quantity=0 OccupyQty=0 LoseQty=0 CostPrice=0 Amount=0.0001\n"
        "CKJHCheck K1 PayAmount="
            + money("10 AdjustAmount=0", "10.0000 AdjustAmount=0.0000")
            + "\nJHOrderDetail O1|1 InStoreQty=3 ReturnQty=0\nJHOrderDetail O2|1 InStoreQty=0 ReturnQty=0.5\nJHOrder O1 FinishFlag=1");

    // LogNo is neither set here nor printed; the snapshot only sorts by it.
    const QString step = QStringLiteral("INSERT INTO CKCostLog (TableName, OrderNo, SerialNo, GoodsNo, CostBefore, CostAfter) VALUES "
                                        "('CKJHCheck', 'K1', ?, 'G1', ?, ?)");
    conn().execute(step, {1, 0, 2});
    conn().execute(step, {2, 2, 2.5});
    const test::LedgerSnapshot stepsTaken = test::TakeLedgerSnapshot(conn());
    EXPECT_EQ(linesOf(QStringLiteral("CKCostLog")),
              "CKCostLog CKJHCheck|K1|1|G1 CostBefore=0 CostAfter=2\nCKCostLog CKJHCheck|K1|2|G1 CostBefore=2 CostAfter=2.5");
    // The same steps are deleted and inserted again in the same order, so the lines match whatever
    // LogNo the new rows get.
    conn().execute(QStringLiteral("DELETE FROM CKCostLog"));
    conn().execute(step, {1, 0, 2});
    conn().execute(step, {2, 2, 2.5});
    EXPECT_TRUE(test::SameFigures(stepsTaken, test::TakeLedgerSnapshot(conn())));
}

LUMORA_INSTANTIATE_BACKENDS(LedgerSnapshotTest);

// Fixtures that create a few tables of their own: the others are passed over, and lines are not
// read without their header.
class PartialLedgerTest : public test::BackendTest {};

// JHOrderDetail exists with a row that has progress, yet gives no line because its section also
// requires JHOrder. The accounts are inserted as A2, A1 and come back sorted by key, and A1 is
// kept with its Null since that section leaves no row out.
TEST_P(PartialLedgerTest, TablesTheDatabaseLacksArePassedOver)
{
    conn().execute(QStringLiteral("CREATE TABLE JBAccountDetail (AccSubjectNo VARCHAR(20) PRIMARY KEY, Amount DOUBLE PRECISION)"));
    conn().execute(QStringLiteral("CREATE TABLE JHOrderDetail (OrderNo VARCHAR(30), SerialNo INTEGER, InStoreQty DOUBLE PRECISION, "
                                  "ReturnQty DOUBLE PRECISION)"));
    conn().execute(QStringLiteral("INSERT INTO JBAccountDetail VALUES ('A2', 12.5), ('A1', NULL)"));
    conn().execute(QStringLiteral("INSERT INTO JHOrderDetail VALUES ('O1', 1, 3, 0)"));
    EXPECT_EQ(text(test::TakeLedgerSnapshot(conn()).lines), "JBAccountDetail A1 Amount=Null\nJBAccountDetail A2 Amount=12.5");
}

LUMORA_INSTANTIATE_BACKENDS(PartialLedgerTest);

} // namespace
