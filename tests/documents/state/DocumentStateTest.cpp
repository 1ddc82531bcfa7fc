#include <gtest/gtest.h>

#include <stdexcept>

#include "documents/picklist/TfrmRootSelectOrder.h"
#include "documents/state/CounterNumbers.h"
#include "documents/state/DocumentMessages.h"
#include "documents/state/DocumentNames.h"
#include "documents/state/DocumentState.h"
#include "documents/state/DocumentTraits.h"
#include "framework/keys/Keys.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/SessionLanguage.h"
#include "platform/db/Connection.h"
#include "platform/ui/ScriptedMessageService.h"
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

// A number taken inside a step's transaction: the counter advances; a counter that is missing
// refuses the step with the system's sentence and no message box while the transaction is open.
TEST_P(DocumentStateTest, NumbersTakenInAStepAdvanceTheCounterOrRefuseWithoutAMessage)
{
    ui::ScriptedMessageService messages;
    ScopedMessageService scoped(messages);
    TAccountOptions options;
    options.GetBillType = 1;
    options.OrderNoLength = 6;
    db::Transaction tx(conn());
    const QString first = TakeNumberInStep(conn(), options, QStringLiteral("CKJHCheck"));
    const QString second = TakeNumberInStep(conn(), options, QStringLiteral("CKJHCheck"));
    EXPECT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT OrderNo FROM JBBill WHERE BillName='CKJHCheck'")).toInt(), 2);
    for (const char* counter : {"Nothing", ""}) {
        SCOPED_TRACE(counter);
        try {
            TakeNumberInStep(conn(), options, QString::fromUtf8(counter));
            ADD_FAILURE() << "a number from a missing counter";
        } catch (const DocumentRefused& refused) {
            EXPECT_EQ(refused.text(), QString::fromUtf8("取单号失败！"));
        }
    }
    EXPECT_EQ(messages.count(), 0);
}

// A number drawn inside a step is never one already stored (typed in numbering mode 2, copied
// under the counter's preview, or ahead of a counter set back): the draw passes over it, so the
// step does not fail on it again and again; the counter only moves on.
TEST_P(DocumentStateTest, NumbersTakenInAStepPassOverStoredNumbers)
{
    struct Case {
        const char* name;
        int mode;
        int width;
        const char* counter;
        const char* table;       // where the numbers are stored
        const char* headerTable; // named by the caller, or null
        int counterBefore;
        QList<int> stored;
        QList<int> drawn;
    };
    const Case cases[] = {
        {"counter behind the stored numbers", 1, 6, "CKJHCheck", "CKJHCheck", nullptr, 2, {3, 4, 6}, {5, 7, 8}},
        {"number typed in mode 2", 2, 6, "CWExpense", "CWExpense", nullptr, 0, {1}, {2, 3}},
        {"counter grown past its width", 1, 2, "CKJHCheck", "CKJHCheck", nullptr, 98, {99, 100}, {101}},
        {"every kind the counter numbers", 1, 4, "XSOrder", "QTSaleORder", nullptr, 0, {1}, {2}},
        {"the caller's own table", 1, 4, "MrpCal", "CKLose", "CKLose", 0, {1, 2}, {3}},
    };
    ui::ScriptedMessageService messages;
    ScopedMessageService scoped(messages);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TAccountOptions options;
        options.GetBillType = c.mode;
        options.OrderNoLength = c.width;
        options.OrgDptNo = QStringLiteral("1111");
        const QString counter = QString::fromLatin1(c.counter);
        const auto numberOf = [&](int n) { return QStringLiteral("1111NO") + QStringLiteral("%1").arg(n, c.width, 10, QLatin1Char('0')); };
        conn().execute(QStringLiteral("UPDATE JBBill SET PreNo='NO', OrderNo=? WHERE BillName=?"), {c.counterBefore, counter});
        for (int n : c.stored)
            conn().execute(QStringLiteral("INSERT INTO %1 (OrderNo) VALUES (?)").arg(QLatin1String(c.table)), {numberOf(n)});
        db::Transaction tx(conn());
        for (int n : c.drawn)
            EXPECT_EQ(TakeNumberInStep(conn(), options, counter, QString::fromLatin1(c.headerTable)), numberOf(n));
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT OrderNo FROM JBBill WHERE BillName=?"), {counter}).toInt(), c.drawn.last());
    }
    EXPECT_EQ(messages.count(), 0);
}

// Dated numbers (mode 0) pass over stored numbers too, on the day the counter keeps, the long line
// of a busy day included. The numbers expected are the counter's own previews, whatever the day.
TEST_P(DocumentStateTest, DatedNumbersTakenInAStepPassOverStoredNumbers)
{
    TAccountOptions options;
    options.GetBillType = 0;
    const QString counter = QStringLiteral("CKJHCheck");
    const auto setLine = [&](int line) { conn().execute(QStringLiteral("UPDATE JBBill SET BillLine=? WHERE BillName=?"), {line, counter}); };
    for (const auto& [preNo, line] : {std::pair{"PK", 5}, std::pair{"CKDB", 9998}}) {
        SCOPED_TRACE(line);
        conn().execute(QStringLiteral("UPDATE JBBill SET PreNo=?, BillDate=%1 WHERE BillName=?").arg(conn().dialect().nowExpression()),
                       {QString::fromLatin1(preNo), counter});
        QStringList previews;
        for (int i = 0; i < 3; ++i) {
            setLine(line + i);
            previews << NewOrderNo(conn(), options, counter, 0);
        }
        setLine(line);
        // The next two are stored: the draw passes over both.
        conn().execute(QStringLiteral("INSERT INTO CKJHCheck (OrderNo) VALUES (?), (?)"), {previews[0], previews[1]});
        db::Transaction tx(conn());
        EXPECT_EQ(TakeNumberInStep(conn(), options, counter), previews[2]);
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT BillLine FROM JBBill WHERE BillName=?"), {counter}).toInt(), line + 3);
    }
}

// A document's neighbours are found as the windows walk: numbers ordered as text ("10" before "9"),
// red copies counted, a number with a quote bound as any other; without a number, whether the
// table holds any document.
TEST_P(DocumentStateTest, NeighboursAreFoundInTextOrder)
{
    const QString table = QStringLiteral("CKJHCheck");
    const auto around = [&](const char* number) {
        const DocumentNeighbours n = FindNeighbours(conn(), table, QStringLiteral("OrderNo"), QString::fromUtf8(number));
        return QString::fromLatin1(n.earlier ? "<" : "-") + QString::fromLatin1(n.later ? ">" : "-");
    };
    EXPECT_EQ(around(""), QStringLiteral("--")) << "no document stored";
    addReceipt(QStringLiteral("10"), 0);
    EXPECT_EQ(around("10"), QStringLiteral("--")) << "the only document";
    EXPECT_EQ(around(""), QStringLiteral("<>"));
    addReceipt(QStringLiteral("9"), 1);
    addReceipt(QStringLiteral("R'1"), 0);
    conn().execute(QStringLiteral("UPDATE CKJHCheck SET RedFlag=1 WHERE OrderNo='R''1'"));
    const struct {
        const char* number;
        const char* expected;
    } cases[] = {{"10", "->"}, {"9", "<>"}, {"R'1", "<-"}, {"0", "->"}, {"Z", "<-"}, {"", "<>"}};
    for (const auto& c : cases)
        EXPECT_EQ(around(c.number), QString::fromLatin1(c.expected)) << c.number;
    EXPECT_THROW(FindNeighbours(conn(), QStringLiteral("CKJHCheck;DROP TABLE JBGoods"), QStringLiteral("OrderNo"), {}), db::DbException);
}

LUMORA_INSTANTIATE_BACKENDS(DocumentStateTest);

// The kinds that stock, prices and postings treat apart are declared with their traits; any other
// has none.
TEST(DocumentTraitsTest, DeclaredWithTheKind)
{
    EXPECT_TRUE(DeclaredDocument(QStringLiteral("TfrmBuyOrder")).traits.checksMaxBuyPrice);
    EXPECT_TRUE(DeclaredDocument(QStringLiteral("TfrmBuyReturnOrder")).traits.purchase());
    EXPECT_TRUE(DeclaredDocument(QStringLiteral("TfrmSaleReturnOrder")).traits.returnOrder);
    EXPECT_TRUE(DeclaredDocument(QStringLiteral("TfrmCKXSOrder")).traits.sales());
    EXPECT_TRUE(DeclaredDocument(QStringLiteral("TfrmCKCheck")).traits.stockCount);
    EXPECT_TRUE(DeclaredDocument(QStringLiteral("TfrmCKMove")).traits.transferPrices);
    EXPECT_TRUE(DeclaredDocument(QStringLiteral("TfrmInitStoreGoods")).traits.openingStock);
    EXPECT_TRUE(DeclaredDocument(QStringLiteral("TfrmCWIncome")).traits.incomeItems);
    const DocumentTraits other = DeclaredDocument(QStringLiteral("TfrmCKLose")).traits;
    EXPECT_EQ(other.moduleNo, QStringLiteral("frmCKLose"));
    EXPECT_EQ(other.tradeSide, TradeSide::None);
    EXPECT_FALSE(other.stockCount || other.returnOrder || other.openingStock || other.checksMaxBuyPrice);
}

// A kind declared outside the table reads its row as the table's rows are read; a row of another
// width, an unknown side or trait is refused.
TEST(DocumentTraitsTest, RowOfItsOwn)
{
    const DocumentNames names = ParseDocumentRow(
        QStringLiteral("TfrmTestKind\tfrmTestKind\tTest\tTKind\tTKindDetail\tTKind\tSQLTKind\tSQLTKindDetail\t-\tsales\tstockCount,incomeItems"));
    EXPECT_EQ(names.lineTable, QStringLiteral("TKindDetail"));
    EXPECT_TRUE(names.selectClass.isEmpty());
    EXPECT_TRUE(names.traits.sales() && names.traits.stockCount && names.traits.incomeItems);
    EXPECT_FALSE(names.traits.returnOrder);
    for (const char* row : {"TfrmX\tfrmX\tX\tX\tXD\tX\tSQLX\tSQLXD\t-\t-",
                            "TfrmX\tfrmX\tX\tX\tXD\tX\tSQLX\tSQLXD\t-\tboth\t-",
                            "TfrmX\tfrmX\tX\tX\tXD\tX\tSQLX\tSQLXD\t-\t-\tfast"}) {
        SCOPED_TRACE(row);
        EXPECT_THROW(ParseDocumentRow(QString::fromLatin1(row)), std::invalid_argument);
    }
}

// The sentences every kind answers with name their caption in brackets and end in the screen's
// stop: as they always read on a Chinese screen, as English sentences on an English one.
TEST(DocumentMessagesTest, ReadAsSentencesInEachLanguage)
{
    const struct {
        QString (*text)();
        const char* chinese;
        const char* english;
    } cases[] = {
        {[] { return RequiredText(QStringLiteral("仓库")); }, "【仓库】不能为空！", "[Warehouse] cannot be empty!"},
        {[] { return UnknownText(QStringLiteral("商品")); }, "【商品】不存在！", "[Goods] does not exist!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        {
            ScopedSessionLanguage chinese(LanguageChinese);
            EXPECT_EQ(c.text(), QString::fromUtf8(c.chinese));
        }
        ScopedSessionLanguage english(LanguageEnglish);
        EXPECT_EQ(c.text(), QString::fromUtf8(c.english));
    }
}

} // namespace
