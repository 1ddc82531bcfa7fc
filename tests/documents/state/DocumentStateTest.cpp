#include <gtest/gtest.h>

#include "documents/picklist/TfrmRootSelectOrder.h"
#include "documents/state/DocumentNames.h"
#include "documents/state/DocumentState.h"
#include "documents/state/DocumentTraits.h"
#include "platform/db/Connection.h"
#include "tests/support/AccountDatabaseTest.h"

using namespace lumora;
using namespace lumora::documents;

namespace {

class DocumentStateTest : public test::AccountDatabaseTest {
protected:
    void addReceipt(const QString& orderNo, int checkFlag)
    {
        conn().execute(QStringLiteral("INSERT INTO CKJHCheck (OrderNo, CheckFlag) VALUES (?, ?)"), {orderNo, checkFlag});
        conn().execute(QStringLiteral("INSERT INTO CKJHCheckDetail (OrderNo, SerialNo, Quantity) VALUES (?, 1, 2), (?, 2, 3)"),
                       {orderNo, orderNo});
    }
    int rowsOf(const QString& orderNo)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheckDetail WHERE OrderNo=?"), {orderNo})
               + count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck WHERE OrderNo=?"), {orderNo});
    }
};

// A document that is not approved goes with its lines; an approved one is refused and stays whole.
// A number typed with a quote is a value like any other.
TEST_P(DocumentStateTest, DeleteOrderRowsRefusesAnApprovedDocument)
{
    addReceipt(QStringLiteral("R'1"), 0);
    addReceipt(QStringLiteral("R2"), 1);
    {
        db::Transaction tx(conn());
        DeleteOrderRows(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("CKJHCheckDetail"), QStringLiteral("R'1"));
        tx.commit();
    }
    EXPECT_EQ(rowsOf(QStringLiteral("R'1")), 0);

    db::Transaction tx(conn());
    try {
        DeleteOrderRows(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("CKJHCheckDetail"), QStringLiteral("R2"));
        ADD_FAILURE() << "an approved document was deleted";
    } catch (const DocumentRefused& refused) {
        EXPECT_EQ(refused.text(), QStringLiteral("该单已审核，不能修改或者删除。"));
    }
    EXPECT_EQ(rowsOf(QStringLiteral("R2")), 3);
}

// Approval, un-approval and reversal marks, and table names that are not plain identifiers.
TEST_P(DocumentStateTest, StateMarks)
{
    addReceipt(QStringLiteral("R1"), 0);
    db::Transaction tx(conn());
    SetChecked(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("R1"), QStringLiteral("2026-12-12"), QStringLiteral("O'Brien"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck WHERE CheckFlag=1 AND CheckMan=? AND CheckDate='2026-12-12'"),
                    {QStringLiteral("O'Brien")}),
              1);
    SetUnChecked(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("R1"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck WHERE CheckFlag=0 AND CheckMan='' AND CheckDate IS NULL")), 1);
    SetHasRed(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("R1"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck WHERE HasRed=1")), 1);
    EXPECT_THROW(SetHasRed(conn(), QStringLiteral("CKJHCheck;DROP TABLE JBGoods"), QStringLiteral("R1")), db::DbException);
}

// Every declared kind names what a new account set holds: its tables, its counter row, its
// statements and a pick list that exists; an undeclared window class is refused.
TEST_P(DocumentStateTest, DeclaredKindsNameWhatTheAccountSetHolds)
{
    QStringList pickLists;
    for (const SelectOrderKind& pickList : SelectOrderKinds())
        pickLists << pickList.className;
    ASSERT_FALSE(DeclaredDocuments().isEmpty());
    for (const DocumentNames& kind : DeclaredDocuments()) {
        SCOPED_TRACE(kind.className.toStdString());
        EXPECT_EQ(&DeclaredDocument(kind.className), &DeclaredDocument(kind.className));
        EXPECT_EQ(DeclaredDocument(kind.className).moduleNo, kind.moduleNo);
        for (const QString& table : {kind.headerTable, kind.lineTable}) {
            if (!table.isEmpty()) {
                EXPECT_NO_THROW(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table))) << table.toStdString();
            }
        }
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBBill WHERE BillName=?"), {kind.counterKey}), 1);
        for (const QString& dataNo : {kind.headerDataNo, kind.lineDataNo}) {
            if (!dataNo.isEmpty()) {
                EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XTSqlData WHERE DataNo=?"), {dataNo}), 1) << dataNo.toStdString();
            }
        }
        EXPECT_TRUE(pickLists.contains(kind.selectClass)) << kind.selectClass.toStdString();
    }
    EXPECT_THROW(DeclaredDocument(QStringLiteral("TfrmNoSuchDocument")), std::out_of_range);
}

LUMORA_INSTANTIATE_BACKENDS(DocumentStateTest);

// The windows that stock, prices and postings treat apart, and any other.
TEST(DocumentTraitsTest, KnownWindows)
{
    EXPECT_TRUE(TraitsOfModule(QStringLiteral("frmBuyOrder")).checksMaxBuyPrice);
    EXPECT_TRUE(TraitsOfModule(QStringLiteral("frmBuyReturnOrder")).purchase());
    EXPECT_TRUE(TraitsOfModule(QStringLiteral("frmSaleReturnOrder")).returnOrder);
    EXPECT_TRUE(TraitsOfModule(QStringLiteral("frmCKXSOrder")).sales());
    EXPECT_TRUE(TraitsOfModule(QStringLiteral("frmCKCheck")).stockCount);
    EXPECT_TRUE(TraitsOfModule(QStringLiteral("frmCKMove")).transferPrices);
    EXPECT_TRUE(TraitsOfModule(QStringLiteral("frmInitStoreGoods")).openingStock);
    EXPECT_TRUE(TraitsOfModule(QStringLiteral("frmCWIncome")).incomeItems);
    const DocumentTraits other = TraitsOfModule(QStringLiteral("frmCKLose"));
    EXPECT_EQ(other.moduleNo, QStringLiteral("frmCKLose"));
    EXPECT_EQ(other.tradeSide, TradeSide::None);
    EXPECT_FALSE(other.stockCount || other.returnOrder || other.openingStock || other.checksMaxBuyPrice);
}

} // namespace
