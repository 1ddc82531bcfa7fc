#include <gtest/gtest.h>

#include <stdexcept>

#include "documents/state/DocumentNames.h"
#include "documents/store/DocumentRows.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetHelpers.h"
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
    const QStringList columns = data::InsertColumns(conn(), QStringLiteral("CKJHCheckDetail"));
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

// A dataset's visible rows are stored as their fields write them (money rounded, quotes as
// values, columns named in another case, one the table lacks left out), in several statements when
// they exceed one, sent at once or with the next answer; a row failing in a later statement leaves
// none of them.
TEST_P(DocumentRowsTest, DataSetRowsOverSeveralStatements)
{
    const QString quoted = QStringLiteral("O'Brien'); DROP TABLE JBGoods; --");
    TableRows header;
    header.columns({QStringLiteral("OrderNo")});
    header.row({QStringLiteral("R1")});
    for (const StoreSending sending : {StoreSending::Now, StoreSending::WithNextAnswer}) {
        SCOPED_TRACE(sending == StoreSending::Now ? "now" : "with the next answer");
        conn().execute(QStringLiteral("DELETE FROM CKJHCheckDetail"));
        conn().execute(QStringLiteral("DELETE FROM CKJHCheck"));
        data::DataSet lines;
        lines.openLocal({{QStringLiteral("orderno"), data::FieldType::Text},
                         {QStringLiteral("SERIALNO"), data::FieldType::Integer},
                         {QStringLiteral("Amount"), data::FieldType::Double},
                         {QStringLiteral("Memo"), data::FieldType::Text},
                         {QStringLiteral("LookedUpName"), data::FieldType::Text}});
        lines.setMoneyFields({QStringLiteral("amount")});
        // Four columns of the table: one statement holds a quarter of the values it binds.
        const int rows = static_cast<int>(db::kValuesPerStatement / 4) + 2;
        for (int i = 0; i < rows; ++i) {
            lines.append();
            lines.setValue(QStringLiteral("OrderNo"), i == 1 ? QVariant() : QVariant(QStringLiteral("R1")));
            lines.setValue(QStringLiteral("SerialNo"), i);
            lines.setValue(QStringLiteral("Amount"), i + 0.00005);
            lines.setValue(QStringLiteral("Memo"), i % 2 == 0 ? quoted : QStringLiteral("line %1").arg(i));
            lines.setValue(QStringLiteral("LookedUpName"), QStringLiteral("not a column"));
        }
        lines.post();
        lines.setFilter(QStringLiteral("OrderNo<>Null"));
        const QStringList columns = data::InsertColumns(conn(), QStringLiteral("CKJHCheckDetail"));
        {
            db::Transaction tx(conn());
            StoreDocumentRows(conn(), receipt(), header, RowsOfDataSet(lines, columns), sending);
            tx.commit();
        }
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheckDetail")), rows - 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheckDetail WHERE SerialNo=1")), 0);
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Memo FROM CKJHCheckDetail WHERE SerialNo=0")).toString(), quoted);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheckDetail WHERE SerialNo=0 AND Amount=0.0001")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheckDetail WHERE SerialNo=? AND ABS(Amount-?)<0.00001 AND Memo=?"),
                        {rows - 1, rows - 1 + 0.0001, QStringLiteral("line %1").arg(rows - 1)}),
                  1);

        // The last row, in the second statement, repeats the first one's key: nothing is kept.
        conn().execute(QStringLiteral("DELETE FROM CKJHCheckDetail"));
        conn().execute(QStringLiteral("DELETE FROM CKJHCheck"));
        lines.last();
        lines.setValue(QStringLiteral("SerialNo"), 0);
        lines.post();
        EXPECT_THROW(
            {
                db::Transaction tx(conn());
                StoreDocumentRows(conn(), receipt(), header, RowsOfDataSet(lines, columns), sending);
                tx.commit();
            },
            db::DbException);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheckDetail")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck")), 0);
    }
}

LUMORA_INSTANTIATE_BACKENDS(DocumentRowsTest);

} // namespace
