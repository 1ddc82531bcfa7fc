#include <gtest/gtest.h>

#include <stdexcept>

#include "documents/state/DocumentNames.h"
#include "documents/store/DocumentRows.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Posting.h"
#include "tests/support/AccountDatabaseTest.h"

using namespace lumora;
using namespace lumora::documents;

namespace {

class DocumentRowsTest : public test::AccountDatabaseTest {
protected:
    const DocumentNames& receipt() { return DeclaredDocument(QStringLiteral("TfrmCKJHOrder")); }
};

// Money given as a Currency or as a number is stored to four decimals on both engines; an
// expression reads its value in the statement; a quote is a value like any other.
TEST_P(DocumentRowsTest, StoresHeaderAndLinesWithMoneyAndExpressions)
{
    const QString goodsNo = QStringLiteral("G1");
    conn().execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, CostPrice) VALUES ('G1', 'G1', 'Goods', 2.5)"));
    TableRows header;
    header.columns({QStringLiteral("OrderNo"), QStringLiteral("Memo")}).money(QStringLiteral("Amount"));
    header.row({QStringLiteral("R'1"), QStringLiteral("it's"), MoneyValue(Currency::fromDouble(12.34565))});
    TableRows lines;
    lines.columns({QStringLiteral("OrderNo"), QStringLiteral("SerialNo"), QStringLiteral("GoodsNo")})
        .money(QStringLiteral("Amount"))
        .expression(QStringLiteral("CKPrice"), QStringLiteral("(SELECT g.CostPrice FROM JBGoods g WHERE g.GoodsNo=?)"));
    lines.row({QStringLiteral("R'1"), 1, goodsNo, 0.1 + 0.2, goodsNo});
    lines.row({QStringLiteral("R'1"), 2, goodsNo, QVariant(), goodsNo});
    {
        db::Transaction tx(conn());
        StoreDocumentRows(conn(), receipt(), header, lines);
        tx.commit();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck WHERE OrderNo='R''1' AND Memo='it''s' AND Amount=12.3457")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheckDetail WHERE OrderNo='R''1' AND SerialNo=1 AND Amount=0.3 AND CKPrice=2.5")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheckDetail WHERE SerialNo=2 AND Amount IS NULL")), 1);
}

// More lines than one statement binds go out in several statements, every line stored once; sent
// with the step's next answer, they wait for it and roll back with the transaction.
TEST_P(DocumentRowsTest, ManyLinesAndDeferredSending)
{
    TableRows header;
    header.columns({QStringLiteral("OrderNo")});
    header.row({QStringLiteral("R1")});
    TableRows lines;
    lines.columns({QStringLiteral("OrderNo"), QStringLiteral("SerialNo"), QStringLiteral("Quantity")});
    const int many = static_cast<int>(db::kValuesPerStatement / 3) + 7;
    for (int serial = 1; serial <= many; ++serial)
        lines.row({QStringLiteral("R1"), serial, serial});
    {
        db::Transaction tx(conn());
        StoreDocumentRows(conn(), receipt(), header, lines, StoreSending::WithNextAnswer);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheckDetail WHERE OrderNo='R1'")), many);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck")), 0);
    {
        db::Transaction tx(conn());
        StoreDocumentRows(conn(), receipt(), header, lines);
        tx.commit();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheckDetail WHERE OrderNo='R1'")), many);
    EXPECT_EQ(count(QStringLiteral("SELECT SUM(Quantity) FROM CKJHCheckDetail")), many * (many + 1) / 2);
}

// A dataset's rows give the columns the table has; what the table lacks, rows of the wrong width,
// lines of a kind without lines, unsafe names and a store outside a transaction are refused.
TEST_P(DocumentRowsTest, RowsOfADataSetAndRefusals)
{
    data::DataSet lines;
    lines.open(conn(), QStringLiteral("SELECT OrderNo, SerialNo, Quantity, 'x' AS NotAColumn FROM CKJHCheckDetail WHERE 1=2"));
    for (int serial = 1; serial <= 3; ++serial) {
        lines.append();
        lines.setValue(QStringLiteral("OrderNo"), QStringLiteral("R2"));
        lines.setValue(QStringLiteral("SerialNo"), serial);
        lines.setValue(QStringLiteral("Quantity"), serial * 1.5);
        lines.post();
    }
    const QStringList columns = InsertColumns(conn(), QStringLiteral("CKJHCheckDetail"));
    ASSERT_TRUE(SharesColumn(lines, columns));
    const TableRows rows = RowsOfDataSet(lines, columns);
    EXPECT_EQ(rows.columnNames().size(), 3);
    EXPECT_EQ(rows.rowCount(), 3);
    TableRows header;
    header.columns({QStringLiteral("OrderNo")});
    header.row({QStringLiteral("R2")});
    EXPECT_THROW(StoreDocumentRows(conn(), receipt(), header, rows), db::DbException);
    {
        db::Transaction tx(conn());
        StoreDocumentRows(conn(), receipt(), header, rows);
        tx.commit();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheckDetail WHERE OrderNo='R2' AND Quantity=4.5")), 1);

    TableRows wrong;
    wrong.columns({QStringLiteral("OrderNo"), QStringLiteral("SerialNo")});
    EXPECT_THROW(wrong.row({QStringLiteral("R3")}), std::invalid_argument);
    EXPECT_THROW(wrong.column(QStringLiteral("Memo;DROP TABLE JBGoods")), std::exception);
    wrong.row({QStringLiteral("R3"), 1});
    db::Transaction tx(conn());
    EXPECT_THROW(StoreDocumentRows(conn(), DeclaredDocument(QStringLiteral("TfrmSCMPlan")), TableRows(), wrong), std::invalid_argument);
}

LUMORA_INSTANTIATE_BACKENDS(DocumentRowsTest);

} // namespace
