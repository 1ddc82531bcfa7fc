/*
 * Checks the functions that post documents: partner and account balances, last purchase prices,
 * settlement by payment lines, and the stock documents and payments generated from a source
 * document. Rows are seeded by SQL, the functions run inside a transaction on the same connection,
 * and the stored columns are read back. Money is compared as text with four decimals, so a
 * difference of 0.0001 shows. Where purchases and sales follow the same rules, a table of cases
 * holds each side's table names and calls, and one body runs for both.
 */
#include <gtest/gtest.h>

#include "documents/postings/ledger/GeneratedDocuments.h"
#include "documents/postings/ledger/Ledger.h"
#include "documents/state/DocumentState.h"
#include "tests/documents/postings/support/PostingFixture.h"
#include "tests/support/AccountDatabaseTest.h"

using namespace lumora;
using namespace lumora::documents;

namespace {

Currency money(const char* text)
{
    return Currency::fromDouble(QString::fromLatin1(text).toDouble());
}

class LedgerTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tests name these rows by key. The figures given with the goods are their costs, from
        // which the generated stock documents further down take their expected prices and stock
        // values.
        test::addSupplier(conn(), QStringLiteral("S1"));
        test::addClient(conn(), QStringLiteral("C1"));
        test::addStore(conn(), QStringLiteral("W1"));
        test::addGoods(conn(), QStringLiteral("G1"), 2.5);
        test::addGoods(conn(), QStringLiteral("G2"), 1.125);
    }
    // Returns text and not a number so that comparisons are exact down to the fourth decimal.
    QString moneyOf(const QString& sql, const QVariantList& values = {}) { return test::moneyText(conn(), sql, values); }
};

// Every balance column adds exactly: a hundred additions of 0.0001..0.0100 sum to 0.5050, their
// reversal to 0.0000; the other direction of the same partner is left alone; a key without a row
// changes nothing; outside a transaction nothing is written.
TEST_P(LedgerTest, BalancesAddExactlyAndCancel)
{
    // The first statement reads the balance that the call changes; the second reads a neighbouring
    // one that must stay as it was, the other direction of the same partner or another account.
    struct Case {
        const char* name;
        std::function<void(bool positive, Currency amount)> post;
        const char* sql;
        const char* other;
    };
    const std::vector<Case> cases{
        {"supplier payable", [&](bool p, Currency a) { UpdateSupplierAmount(conn(), QStringLiteral("S1"), false, p, a); },
         "SELECT NeedPay FROM JBSupplier WHERE SupplierNo='S1'", "SELECT AdvanceAmount FROM JBSupplier WHERE SupplierNo='S1'"},
        {"supplier advance", [&](bool p, Currency a) { UpdateSupplierAmount(conn(), QStringLiteral("S1"), true, p, a); },
         "SELECT AdvanceAmount FROM JBSupplier WHERE SupplierNo='S1'", "SELECT NeedPay FROM JBSupplier WHERE SupplierNo='S1'"},
        {"client receivable", [&](bool p, Currency a) { UpdateClientAmount(conn(), QStringLiteral("C1"), false, p, a); },
         "SELECT NeedRecive FROM JBClient WHERE ClientNo='C1'", "SELECT AdvanceAmount FROM JBClient WHERE ClientNo='C1'"},
        {"client advance", [&](bool p, Currency a) { UpdateClientAmount(conn(), QStringLiteral("C1"), true, p, a); },
         "SELECT AdvanceAmount FROM JBClient WHERE ClientNo='C1'", "SELECT NeedRecive FROM JBClient WHERE ClientNo='C1'"},
        {"account", [&](bool p, Currency a) { UpdateAccountAmount(conn(), QStringLiteral("00000002"), p, a); },
         "SELECT Amount FROM JBAccountDetail WHERE AccSubjectNo='00000002'",
         "SELECT Amount FROM JBAccountDetail WHERE AccSubjectNo='00000001'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString otherBefore = moneyOf(QString::fromLatin1(c.other));
        // No transaction is open here, so the call must throw. Had it written its 1 all the same,
        // the sum checked below would be 1.5050 instead of 0.5050.
        EXPECT_THROW(c.post(true, money("1")), db::DbException);
        {
            db::Transaction tx(conn());
            // One unit is 0.0001, so the amounts from 1 to 100 units add up to 5050 units. Sums
            // kept in binary floating point could drift over so many small steps.
            for (int i = 1; i <= 100; ++i)
                c.post(true, Currency::fromUnits(i));
            tx.commit();
        }
        EXPECT_EQ(moneyOf(QString::fromLatin1(c.sql)), QStringLiteral("0.5050"));
        {
            db::Transaction tx(conn());
            // The same positive amounts are passed again; the flag alone turns them into
            // deductions.
            for (int i = 100; i >= 1; --i)
                c.post(false, Currency::fromUnits(i));
            tx.commit();
        }
        EXPECT_EQ(moneyOf(QString::fromLatin1(c.sql)), QStringLiteral("0.0000"));
        EXPECT_EQ(moneyOf(QString::fromLatin1(c.other)), otherBefore);
    }
    // Opened just because the updates refuse to run without a transaction; nothing in it is
    // committed.
    db::Transaction tx(conn());
    UpdateSupplierAmount(conn(), QStringLiteral("nobody"), false, true, money("5"));
    UpdateAccountAmount(conn(), QStringLiteral("nothing"), true, money("5"));
    // The supplier's payable was brought back to zero above, so a row counted here could come only
    // from the call with the unknown key.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBSupplier WHERE NeedPay<>0")), 0);
}

// The last purchase price of every line's goods: the later line of the same goods wins, a line
// without goods is passed over, the date is the one given.
TEST_P(LedgerTest, LastBuyPriceLineByLine)
{
    conn().execute(QStringLiteral("INSERT INTO CKJHCheck (OrderNo) VALUES ('R1')"));
    // G1 comes twice, at 3.25 and then 4.75, so the result shows which line had the last word. The
    // line without goods has a price of its own, 9, which must not reach either of the goods.
    conn().execute(QStringLiteral("INSERT INTO CKJHCheckDetail (OrderNo, SerialNo, GoodsNo, Price) VALUES "
                                  "('R1', 1, 'G1', 3.25), ('R1', 2, NULL, 9), ('R1', 3, 'G2', 1.5), ('R1', 4, 'G1', 4.75)"));
    auto lines = test::openRows(conn(), QStringLiteral("CKJHCheckDetail"), QStringLiteral("R1"));
    db::Transaction tx(conn());
    UpdateLastBuyPrice(conn(), *lines, QStringLiteral("2026-12-01 10:00:00"));
    EXPECT_DOUBLE_EQ(conn().scalar(QStringLiteral("SELECT LastBuyPrice FROM JBGoods WHERE GoodsNo='G1'")).toDouble(), 4.75);
    EXPECT_DOUBLE_EQ(conn().scalar(QStringLiteral("SELECT LastBuyPrice FROM JBGoods WHERE GoodsNo='G2'")).toDouble(), 1.5);
    // Four lines were walked but two goods carry the date: G1 is written twice, G2 once, and one
    // line is passed over.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoods WHERE LastBuyDate='2026-12-01 10:00:00'")), 2);
}

// Settlement of stock documents and expenses on both sides: lines add to the document they name
// by their type, their reversal cancels exactly, a line of an unknown type refuses the whole
// payment before anything is written; SetDocPayAmount sets and clears the adjustment.
TEST_P(LedgerTest, SettlementByTableType)
{
    // Each side has its own functions for applying lines and for adding to a stock document;
    // wrapping them here lets one body check both. The flag of apply is true to add the lines and
    // false to take them back.
    struct Side {
        const LedgerSide& side;
        const char* stock;
        const char* expense;
        const char* lineTable;
        std::function<void(const data::DataSet&, bool)> apply;
        std::function<void(const QString&, Currency, Currency)> addStock;
    };
    const std::vector<Side> sides{
        {PurchaseLedger(), "CKJHCheck", "JHExpense", "JHPayDetail",
         [&](const data::DataSet& l, bool p) { ApplyJHPayLines(conn(), l, p); },
         [&](const QString& n, Currency a, Currency p) { AddCKJHCheckPayment(conn(), n, a, p); }},
        {SalesLedger(), "CKXSCheck", "XSExpense", "XSReceiveDetail",
         [&](const data::DataSet& l, bool p) { ApplyXSReceiveLines(conn(), l, p); },
         [&](const QString& n, Currency a, Currency p) { AddCKXSCheckPayment(conn(), n, a, p); }},
    };
    for (const Side& s : sides) {
        SCOPED_TRACE(s.stock);
        const QString stock = QString::fromLatin1(s.stock);
        const QString expense = QString::fromLatin1(s.expense);
        const QString lineTable = QString::fromLatin1(s.lineTable);
        // Cuts the six letters of "Detail" to get the header table: JHPayDetail gives JHPay,
        // XSReceiveDetail gives XSReceive.
        const QString payTable = lineTable.left(lineTable.size() - 6);
        conn().execute(QStringLiteral("INSERT INTO %1 (OrderNo, Amount) VALUES ('D1', 100), ('D2', 50)").arg(stock));
        conn().execute(QStringLiteral("INSERT INTO %1 (OrderNo, Amount) VALUES ('E1', 30)").arg(expense));
        conn().execute(QStringLiteral("INSERT INTO %1 (OrderNo) VALUES ('P1'), ('P2')").arg(payTable));
        // Table type 1 points to a stock document and 2 to an expense. P1 mixes both kinds, out of
        // order, to show that each line finds its own document. P2 starts with a valid line and
        // has the unknown type 7 in second place, so a function that wrote as it went would
        // already have changed D1.
        conn().execute(QStringLiteral("INSERT INTO %1 (OrderNo, SerialNo, PayOrderNo, TableType, NowCollated, Adjust) VALUES "
                                      "('P1', 1, 'D2', 1, 20.3333, 0.0001), ('P1', 2, 'E1', 2, 10.5, 0), ('P1', 3, 'D1', 1, 60.1, 2.05), "
                                      "('P2', 1, 'D1', 1, 1, 0), ('P2', 2, 'D1', 7, 1, 0)")
                           .arg(lineTable));
        // Joins the paid and the adjusted amount as "paid/adjusted", so that one comparison covers
        // both columns.
        const auto paid = [&](const QString& table, const QString& no) {
            return moneyOf(QStringLiteral("SELECT PayAmount FROM %1 WHERE OrderNo=?").arg(table), {no}) + QLatin1Char('/')
                   + moneyOf(QStringLiteral("SELECT AdjustAmount FROM %1 WHERE OrderNo=?").arg(table), {no});
        };
        auto p1 = test::openRows(conn(), lineTable, QStringLiteral("P1"));
        auto p2 = test::openRows(conn(), lineTable, QStringLiteral("P2"));
        {
            db::Transaction tx(conn());
            s.apply(*p1, true);
            // The adjustment comes before the payment in the arguments. D2 has 20.3333 paid and
            // 0.0001 adjusted from P1; adding 5 and -0.0001 gives 25.3333 and 0.0000.
            s.addStock(QStringLiteral("D2"), money("-0.0001"), money("5"));
            tx.commit();
        }
        EXPECT_EQ(paid(stock, QStringLiteral("D1")), QStringLiteral("60.1000/2.0500"));
        EXPECT_EQ(paid(stock, QStringLiteral("D2")), QStringLiteral("25.3333/0.0000"));
        EXPECT_EQ(paid(expense, QStringLiteral("E1")), QStringLiteral("10.5000/0.0000"));
        {
            db::Transaction tx(conn());
            try {
                s.apply(*p2, true);
                ADD_FAILURE() << "a line of an unknown type was applied";
            } catch (const DocumentRefused& refused) {
                EXPECT_EQ(refused.text(), QStringLiteral("结算单据类型不正确"));
            }
            // Read inside the same transaction, straight after the refusal. If the valid first
            // line of P2 had been applied, D1 would stand at 61.1000. This matters because the
            // transaction goes on and is committed, so a partial write would be kept.
            EXPECT_EQ(paid(stock, QStringLiteral("D1")), QStringLiteral("60.1000/2.0500"));
            // Takes back P1 and then the direct addition to D2 with both signs turned, which must
            // bring both stock documents to exactly zero.
            s.apply(*p1, false);
            s.addStock(QStringLiteral("D2"), money("0.0001"), money("-5"));
            // The reversal of P1 has already brought E1 back to zero. With the flag false the 30
            // is stored as a paid amount of -30.0000, and the adjustment reads zero.
            SetDocPayAmount(conn(), expense, QStringLiteral("E1"), false, money("30"));
            tx.commit();
        }
        EXPECT_EQ(paid(stock, QStringLiteral("D1")), QStringLiteral("0.0000/0.0000"));
        EXPECT_EQ(paid(stock, QStringLiteral("D2")), QStringLiteral("0.0000/0.0000"));
        EXPECT_EQ(paid(expense, QStringLiteral("E1")), QStringLiteral("-30.0000/0.0000"));
    }
}

// One stock document per side made from an order: approved by the context's user on its date,
// linked to its source, empty master keys stored Null; lines linked to the order lines (a line
// without goods passed over) and priced by the side's rule; the header totalled from its lines.
TEST_P(LedgerTest, GeneratedStockDocuments)
{
    // The two callables take the same arguments, so the body runs the header and then the lines
    // without knowing the side.
    struct Case {
        const char* name;
        const char* module;
        const char* orderTable;
        const char* partner;
        const char* partnerNo;
        const char* amountColumn;
        std::function<void(const PostingContext&, const data::DataSet&, const QString&)> header;
        std::function<void(const PostingContext&, const data::DataSet&, const QString&)> lines;
        const char* stockTable;
        int inOutType;
        double g1Price; // the CKPrice of the G1 line: order price 4, or the goods' cost 2.5
    };
    // The first two cases call the very same functions. Whether the document becomes type 1 or 2,
    // and whether the order's price or the goods' cost is used, can therefore come only from the
    // context and the source rows. The quote in the memo must arrive unchanged.
    const std::vector<Case> cases{
        {"purchase order", "frmBuyOrder", "JHOrder", "SupplierNo", "S1", "BuyAmount",
         [](const PostingContext& c, const data::DataSet& s, const QString& n) { InsertStockDocument(PurchaseLedger(), c, s, n, QStringLiteral("memo'1")); },
         [](const PostingContext& c, const data::DataSet& s, const QString& n) { InsertStockDocumentLines(PurchaseLedger(), c, s, n); }, "CKJHCheck", 1, 4},
        {"purchase return order", "frmBuyReturnOrder", "JHReOrder", "SupplierNo", "S1", "BuyAmount",
         [](const PostingContext& c, const data::DataSet& s, const QString& n) { InsertStockDocument(PurchaseLedger(), c, s, n, QStringLiteral("memo'1")); },
         [](const PostingContext& c, const data::DataSet& s, const QString& n) { InsertStockDocumentLines(PurchaseLedger(), c, s, n); }, "CKJHCheck", 2, 2.5},
        {"sales order", "frmSaleOrder", "XSOrder", "ClientNo", "C1", "SaleAmount",
         [](const PostingContext& c, const data::DataSet& s, const QString& n) { InsertStockDocument(SalesLedger(), c, s, n, QStringLiteral("memo'1")); },
         [](const PostingContext& c, const data::DataSet& s, const QString& n) { InsertStockDocumentLines(SalesLedger(), c, s, n); }, "CKXSCheck", 1, 2.5},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString orderTable = QString::fromLatin1(c.orderTable);
        const QString stock = QString::fromLatin1(c.stockTable);
        const QString amountColumn = QString::fromLatin1(c.amountColumn);
        // Numbers go up from case to case because the first two write to the same stock table and
        // must not collide there.
        const QString orderNo = QStringLiteral("O%1").arg(++k);
        const QString stockNo = QStringLiteral("K%1").arg(k);
        // The amount before tax is 5.3333 here while the lines below add up to 6.3333, so a stock
        // value copied from the header would not pass for one summed from the lines.
        conn().execute(QStringLiteral("INSERT INTO %1 (OrderNo, OrderDate, %2, StoreNo, Operator, Amount, %3, "
                                      "SettleTypeFlag, RecordCount) VALUES (?, '2026-12-01 08:00:00', ?, 'W1', 'op', 7.3334, 5.3333, 3, 2)")
                           .arg(orderTable, QString::fromLatin1(c.partner), amountColumn),
                       {orderNo, QString::fromLatin1(c.partnerNo)});
        // The first line is 1.5 × 4 = 6 plus 0.5 tax, the third 0.3333 plus 0.5001 tax, which
        // makes 6.5 + 0.8334 = 7.3334 in all. The middle line has no goods and must not appear in
        // the stock document.
        conn().execute(QStringLiteral("INSERT INTO %1Detail (OrderNo, SerialNo, GoodsNo, Quantity, Price, %2, TaxAmount, Amount) VALUES "
                                      "(?, 1, 'G1', 1.5, 4, 6, 0.5, 6.5), (?, 2, NULL, 0, 0, 0, 0, 0), "
                                      "(?, 3, 'G2', 0.3333, 1, 0.3333, 0.5001, 0.8334)")
                           .arg(orderTable, amountColumn),
                       {orderNo, orderNo, orderNo});
        auto header = test::openRows(conn(), orderTable, orderNo);
        header->setValue(QStringLiteral("DepartmentNo"), QString()); // as a window leaves an empty key
        header->post();
        auto lines = test::openRows(conn(), orderTable + QStringLiteral("Detail"), orderNo);
        const PostingContext context = test::postingContext(conn(), QString::fromLatin1(c.module));
        {
            db::Transaction tx(conn());
            // The header has to be there first, because inserting the lines also writes its
            // totals.
            c.header(context, *header, stockNo);
            c.lines(context, *lines, stockNo);
            tx.commit();
        }
        auto made = test::openRows(conn(), stock, stockNo);
        ASSERT_EQ(made->recordCount(), 1);
        EXPECT_EQ(made->value(QStringLiteral("CheckFlag")).toInt(), 1);
        EXPECT_EQ(made->value(QStringLiteral("CheckMan")).toString(), QStringLiteral("Checker"));
        EXPECT_EQ(made->value(QStringLiteral("BillOrderNo")).toString(), orderNo);
        EXPECT_EQ(made->value(QStringLiteral("Memo")).toString(), QStringLiteral("memo'1"));
        EXPECT_EQ(made->value(QStringLiteral("InOutTypeNo")).toInt(), c.inOutType);
        EXPECT_EQ(made->value(QStringLiteral("CollateType")).toInt(), 1);
        EXPECT_EQ(made->value(QString::fromLatin1(c.partner)).toString(), QString::fromLatin1(c.partnerNo));
        EXPECT_TRUE(made->value(QStringLiteral("DepartmentNo")).isNull());
        EXPECT_EQ(moneyOf(QStringLiteral("SELECT Amount FROM %1 WHERE OrderNo=?").arg(stock), {stockNo}), QStringLiteral("7.3334"));
        auto madeLines = test::openRows(conn(), stock + QStringLiteral("Detail"), stockNo);
        ASSERT_EQ(madeLines->recordCount(), 2);
        EXPECT_EQ(madeLines->value(QStringLiteral("RelatedOrderNo")).toString(), orderNo);
        // The link holds the serial number of the order line, so a stock line can be traced back
        // to the very line it came from.
        EXPECT_EQ(madeLines->value(QStringLiteral("OrderSerialNo")).toInt(), 1);
        EXPECT_DOUBLE_EQ(madeLines->value(QStringLiteral("CKPrice")).toDouble(), c.g1Price);
        // Stock value: the lines' amount before tax at the order's price, else cost × quantity.
        const QString expected = c.g1Price == 4 ? QStringLiteral("6.3333") : QStringLiteral("4.1250");
        // At the order's price the value is 6 + 0.3333 = 6.3333. At cost, G1 gives 2.5 × 1.5 =
        // 3.75 and G2 gives 1.125 × 0.3333, rounded to 0.3750, together 4.1250.
        EXPECT_EQ(moneyOf(QStringLiteral("SELECT CKAmount FROM %1 WHERE OrderNo=?").arg(stock), {stockNo}), expected);
    }
}

// The lines of a large order are generated by a few multi-row statements (as many lines to a
// statement as its values allow), each line as the order's: its number, goods, quantity and link,
// the sales side priced at the goods' cost.
TEST_P(LedgerTest, GeneratedStockLinesOfALargeOrder)
{
    // Large enough that a statement per line would far exceed the limit checked below.
    constexpr int kLines = 1700;
    struct Case {
        const char* name;
        const char* module;
        const char* orderTable;
        const char* amountColumn;
        std::function<void(const PostingContext&, const data::DataSet&, const QString&)> lines;
        const char* stockTable;
    };
    const std::vector<Case> cases{
        {"purchase order", "frmBuyOrder", "JHOrder", "BuyAmount",
         [](const PostingContext& c, const data::DataSet& s, const QString& n) { InsertStockDocumentLines(PurchaseLedger(), c, s, n); }, "CKJHCheckDetail"},
        {"sales order", "frmSaleOrder", "XSOrder", "SaleAmount",
         [](const PostingContext& c, const data::DataSet& s, const QString& n) { InsertStockDocumentLines(SalesLedger(), c, s, n); }, "CKXSCheckDetail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString orderTable = QString::fromLatin1(c.orderTable);
        const QString stock = QString::fromLatin1(c.stockTable);
        const QString stockNo = QStringLiteral("K") + orderTable;
        conn().execute(QStringLiteral("INSERT INTO %1 (OrderNo) VALUES ('BIG')").arg(orderTable));
        // The stock table named in these cases is the line table, so "Detail" is cut off to insert
        // the header. That row is needed because the generation of the lines updates its totals.
        conn().execute(QStringLiteral("INSERT INTO %1 (OrderNo) VALUES (?)").arg(stock.chopped(6)), {stockNo});
        // Every third line without goods; quantities and amounts differ from line to line.
        conn().execute(QStringLiteral("INSERT INTO %1Detail (OrderNo, SerialNo, GoodsNo, Quantity, Price, %2, Amount) "
                                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                                      "SELECT 'BIG', i, CASE WHEN i-(i/3)*3=0 THEN NULL WHEN i-(i/3)*3=1 THEN 'G1' ELSE 'G2' END, "
                                      "i/1000.0, 1.5, i*0.0015, i*0.0015 FROM n")
                           .arg(orderTable, QString::fromLatin1(c.amountColumn)),
                       {kLines});
        // The expression i-(i/3)*3 in the statement above is the remainder after integer division:
        // 6 gives 0 and no goods, 7 gives 1 and G1, 8 gives 2 and G2.
        auto lines = test::openRows(conn(), orderTable + QStringLiteral("Detail"), QStringLiteral("BIG"));
        ASSERT_EQ(lines->recordCount(), kLines);
        const PostingContext context = test::postingContext(conn(), QString::fromLatin1(c.module));
        {
            db::Transaction tx(conn());
            // Taken after the order lines were read, so the difference counts only what the
            // generation itself executes. Three statements leave at most two for the INSERTs
            // beside the totals, so one of them must carry at least 567 lines.
            const quint64 executed = conn().executedCount();
            c.lines(context, *lines, stockNo);
            // The lines' INSERTs and the header's totals.
            EXPECT_LE(conn().executedCount() - executed, 3u);
            tx.commit();
        }
        // Of 1700 lines, 1700 / 3 = 566 have a number divisible by three and therefore no goods,
        // which leaves 1134.
        const int made = kLines - kLines / 3;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE OrderNo=?").arg(stock), {stockNo}), made);
        // Joins each generated line to the order line with its number. A line with another link,
        // goods, quantity or amount drops out of the join, so the count is reached only if all of
        // them agree. Amounts are rounded to four decimals because the engine computed the order's
        // as products.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 k JOIN %2Detail o ON o.OrderNo='BIG' AND o.SerialNo=k.SerialNo "
                                       "WHERE k.OrderNo=? AND k.OrderSerialNo=o.SerialNo AND k.RelatedOrderNo='BIG' "
                                       "AND k.GoodsNo=o.GoodsNo AND k.Quantity=o.Quantity AND ROUND(k.Amount,4)=ROUND(o.Amount,4)")
                            .arg(stock, orderTable),
                        {stockNo}),
                  made);
    }
}

// The money document of each side: the amount by pay type and sign, its one line settling the
// named document with the type given; a type outside the known ones is refused.
TEST_P(LedgerTest, GeneratedPayments)
{
    // The order has both a full amount and a prepaid one, and they differ, so the result shows
    // which of the two a pay type takes.
    conn().execute(QStringLiteral("INSERT INTO JHOrder (OrderNo, SupplierNo, RePayType, Amount, PreAmount) VALUES "
                                  "('O1', 'S1', '00000002', 12.3456, 3.5)"));
    conn().execute(QStringLiteral("INSERT INTO CKXSCheck (OrderNo, ClientNo, RePayType, Amount) VALUES ('D1', 'C1', '00000001', 8.25)"));
    auto order = test::openRows(conn(), QStringLiteral("JHOrder"), QStringLiteral("O1"));
    order->setValue(QStringLiteral("EmployeeNo"), QString());
    order->post();
    auto delivery = test::openRows(conn(), QStringLiteral("CKXSCheck"), QStringLiteral("D1"));
    const PostingContext context = test::postingContext(conn());
    {
        db::Transaction tx(conn());
        // Pay type 2 takes the prepaid 3.5 for P1, and pay type 1 the full 12.3456 for P2. The
        // flag before it gives the sign, so P2, made with false, is stored as -12.3456.
        InsertPayment(PurchaseLedger(), context, *order, QStringLiteral("P1"), true, 2, QStringLiteral("m"));
        InsertPayment(PurchaseLedger(), context, *order, QStringLiteral("P2"), false, 1, QStringLiteral("m"));
        // No document K9 is inserted in this test: the line records the number and the type it is
        // given.
        InsertPaymentLine(PurchaseLedger(), context, *order, QStringLiteral("P2"), false, QStringLiteral("m"), QStringLiteral("K9"), PaidTable::StockDocument);
        InsertPayment(SalesLedger(), context, *delivery, QStringLiteral("R1"), true, 1, QString());
        // D1 is a delivery, yet the line is asked for as an expense, which shows that the stored
        // type is the argument and is not worked out from the source.
        InsertPaymentLine(SalesLedger(), context, *delivery, QStringLiteral("R1"), true, QString(), QStringLiteral("D1"), PaidTable::Expense);
        // The cast gives a value beyond the two used above. The refusal comes inside a transaction
        // that is then committed, so the single line counted at the end also shows that the
        // refused call wrote nothing.
        EXPECT_THROW(InsertPaymentLine(SalesLedger(), context, *delivery, QStringLiteral("R1"), true, QString(), QStringLiteral("D1"),
                                           static_cast<PaidTable>(3)),
                     DocumentRefused);
        tx.commit();
    }
    EXPECT_EQ(moneyOf(QStringLiteral("SELECT Amount FROM JHPay WHERE OrderNo='P1'")), QStringLiteral("3.5000"));
    EXPECT_EQ(moneyOf(QStringLiteral("SELECT Amount FROM JHPay WHERE OrderNo='P2'")), QStringLiteral("-12.3456"));
    // P1 is counted too although no line was inserted for it, so the record count of 1 is written
    // with the header. The empty employee key posted to the order must arrive as Null, and the
    // date is the one of the posting context, not the current day.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JHPay WHERE BillOrderNo='O1' AND CheckFlag=1 AND CheckDate='2026-12-13' "
                                   "AND RePayType='00000002' AND EmployeeNo IS NULL AND RecordCount=1")),
              2);
    // The line carries the same negative sign as its header, so a return lowers what has been
    // settled.
    EXPECT_EQ(moneyOf(QStringLiteral("SELECT NowCollated FROM JHPayDetail WHERE OrderNo='P2' AND PayOrderNo='K9' AND TableType=1")),
              QStringLiteral("-12.3456"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XSReceive WHERE OrderNo='R1' AND ClientNo='C1' AND PayType=1")), 1);
    EXPECT_EQ(moneyOf(QStringLiteral("SELECT Amount FROM XSReceiveDetail WHERE OrderNo='R1' AND TableType=2")), QStringLiteral("8.2500"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XSReceiveDetail")), 1);
}

// Runs the tests above once for each database engine, so the SQL in them has to be understood by
// all of those engines.
LUMORA_INSTANTIATE_BACKENDS(LedgerTest);

} // namespace
