/*
 * Drives the order pick list dialog through its widgets and public members and compares what it
 * lists with trade rows inserted by the tests. The fixture stores suppliers, a store and goods;
 * tests add orders, open a dialog and read the order numbers from its header and line datasets.
 * The lines follow the header cursor through a timer, so tests let that timer run out before they
 * look at the lines. A modal run blocks until the dialog closes, so the steps inside it are queued
 * on a zero timer beforehand. Messages, file names and the advanced filter are answered through
 * fixture members.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "documents/picklist/TfrmRootSelectOrder.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"
#include "tests/masterdata/MasterDataTest.h"
#include "tests/support/Pictures.h"

using namespace lumora;
using namespace lumora::documents;

namespace {

const QString kSupplier = QStringLiteral("1234000001");
const QString kOtherSupplier = QStringLiteral("1234000002");
// Holds the same text as kSupplier; the two keys are told apart only by the column they are stored
// in.
const QString kStore = QStringLiteral("1234000001");

// Purchase orders in the trade tables, dated relative to the workstation's day.
class SelectOrderTest : public test::MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so without
        // this check the inserts below would still run on an account set that was not prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        insert(QStringLiteral("JBSupplier"), QStringLiteral("SupplierNo"), kSupplier,
               {{QStringLiteral("SupplierCode"), QStringLiteral("0001")}, {QStringLiteral("SupplierName"), QString::fromUtf8("华东纸业")}});
        insert(QStringLiteral("JBSupplier"), QStringLiteral("SupplierNo"), kOtherSupplier,
               {{QStringLiteral("SupplierCode"), QStringLiteral("0002")}, {QStringLiteral("SupplierName"), QString::fromUtf8("南方文具")}});
        insertStore(kStore, QStringLiteral("001"));
        // The first key is the default line of order(); tests that need two lines per order pass
        // both keys.
        goods(QStringLiteral("1234000001"), QStringLiteral("00001"), QString::fromUtf8("铅笔 HB"));
        goods(QStringLiteral("1234000002"), QStringLiteral("00002"), QString::fromUtf8("笔记本 A5"));
    }

    // An order `daysAgo` days before today with one line per goods key given.
    void order(const QString& orderNo, int daysAgo, int checkFlag = 0, const QString& supplier = kSupplier,
               const QStringList& goodsKeys = {QStringLiteral("1234000001")})
    {
        // A negative daysAgo gives a later day: -1 is tomorrow. The time of 09:30 matters at the
        // end of a date range, because an order of the last day sorts after that bare date and is
        // listed only if the query covers the whole day.
        const QString date = QDate::currentDate().addDays(-daysAgo).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 09:30:00");
        double amount = 0;
        // The header total is the sum of the line amounts written below: two goods keys give 10 +
        // 20 = 30. An empty key list gives a header with amount 0 and no lines.
        for (int serial = 1; serial <= goodsKeys.size(); ++serial)
            amount += 10.0 * serial;
        conn().execute(QStringLiteral("INSERT INTO JHOrder (OrderNo, OrderDate, Operator, SupplierNo, StoreNo, BuyAmount, Amount, "
                                      "CheckFlag, CheckMan) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {orderNo, date, QString::fromUtf8("张三"), supplier, kStore, amount, amount, checkFlag,
                        checkFlag == 1 ? QString::fromUtf8("李四") : QString()});
        int serial = 0;
        for (const QString& key : goodsKeys) {
            ++serial;
            conn().execute(QStringLiteral("INSERT INTO JHOrderDetail (OrderNo, SerialNo, GoodsNo, StoreNo, Quantity, UnitQuantity, Unit, "
                                          "Price, OrigPrice, BuyAmount, Amount) VALUES (?, ?, ?, ?, ?, ?, ?, 10, 10, ?, ?)"),
                           {orderNo, serial, key, kStore, serial, serial, QString::fromUtf8("支"), 10.0 * serial, 10.0 * serial});
        }
    }

    // The condition and the approval lock are set between creation and show(), because the list is
    // already filled when this returns and its first query has to see them. The caller owns the
    // dialog, which is shown without a modal loop so that the test can go on driving it.
    std::unique_ptr<TfrmRootSelectOrder> open(const QString& className = QStringLiteral("TfrmSelectBOrder"), const QString& where = {},
                                              bool approvedOnly = false)
    {
        auto dialog = CreateSelectOrder(className, form);
        EXPECT_NE(dialog, nullptr);
        dialog->strWhere = where;
        dialog->blnApprovedOnly = approvedOnly;
        dialog->show();
        waitForLines(*dialog);
        return dialog;
    }

    // Runs the event loop until the delayed opening of the lines has fired; a plain sleep would
    // keep the timer from firing at all. It returns at once when the timer is at rest and gives up
    // after two seconds without a failure of its own, leaving that to the caller's next
    // expectation.
    static void waitForLines(TfrmRootSelectOrder& dialog)
    {
        QElapsedTimer clock;
        clock.start();
        while (dialog.Timer100msDelayOpenDetail->isActive() && clock.elapsed() < 2000)
            QTest::qWait(10);
    }

    // Sorting makes comparisons independent of the list's order. Duplicates stay, so an order with
    // two lines gives its number twice when the line dataset is read. A closed dataset gives the
    // same empty list as an open one without rows, which is why tests that care about the
    // difference check isActive() as well.
    static QStringList numbers(data::DataSet& dataSet)
    {
        QStringList list;
        if (!dataSet.isActive())
            return list;
        for (int i = 0; i < dataSet.recordCount(); ++i)
            list << dataSet.valueAt(i, dataSet.fieldIndex(QStringLiteral("OrderNo"))).toString();
        list.sort();
        return list;
    }

    // The status is a position in the combo, not a stored flag; 2 lists every state. Leaving out
    // the number empties the edit, so a number from an earlier query does not narrow this one.
    static void query(TfrmRootSelectOrder& dialog, int status, const QString& number = {})
    {
        dialog.suicmbStatus->setCurrentIndex(status);
        dialog.edtOrderNo->setText(number);
        dialog.btQueryClick();
        waitForLines(dialog);
    }
};

TEST_P(SelectOrderTest, DefaultOpenListsTheUnapprovedOfTheLastFifteenDays)
{
    // One order for each edge: fifteen days back is still inside the range and sixteen is outside,
    // tomorrow lies past the end, and CG-APPROVED is inside the range but falls out by its status.
    // That leaves CG-TODAY and CG-D15.
    order(QStringLiteral("CG-TODAY"), 0);
    order(QStringLiteral("CG-D15"), 15);
    order(QStringLiteral("CG-D16"), 16);
    order(QStringLiteral("CG-APPROVED"), 1, 1);
    order(QStringLiteral("CG-TOMORROW"), -1);
    auto dialog = open();
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("选择采购订单"));
    EXPECT_EQ(dialog->dbtBeginDate->text(), QDate::currentDate().addDays(-15).toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(dialog->dbtEndDate->text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(dialog->suicmbStatus->currentText(), QString::fromUtf8("未审核"));
    EXPECT_TRUE(dialog->suicmbStatus->isEnabled());
    EXPECT_EQ(numbers(dialog->dtsMain), (QStringList{QStringLiteral("CG-D15"), QStringLiteral("CG-TODAY")}));
    // Either of the two listed orders may be under the cursor. Both belong to kSupplier and both
    // are unapproved, so these values hold for whichever it is.
    EXPECT_EQ(dialog->dtsMain.value(QStringLiteral("SupplierName")).toString(), QString::fromUtf8("华东纸业"));
    EXPECT_EQ(dialog->dtsMain.value(QStringLiteral("CheckStatus")).toString(), QString::fromUtf8("未审核"));
    // The lines of the header under the cursor.
    EXPECT_EQ(numbers(dialog->dtsDetail), QStringList{dialog->dtsMain.value(QStringLiteral("OrderNo")).toString()});

    // The combo can be changed: every state of the range.
    query(*dialog, 2);
    EXPECT_EQ(numbers(dialog->dtsMain), (QStringList{QStringLiteral("CG-APPROVED"), QStringLiteral("CG-D15"), QStringLiteral("CG-TODAY")}));
    EXPECT_EQ(messages.count(), 0);
}

TEST_P(SelectOrderTest, AnApprovedOnlyOpenerLocksTheStatus)
{
    // Three of the four orders each miss by one property: CG-OPEN by approval, CG-OTHER by
    // supplier, CG-STOPPED by the stop flag. The flag is set with a separate UPDATE because
    // order() does not write that column.
    order(QStringLiteral("CG-OPEN"), 0);
    order(QStringLiteral("CG-MINE"), 0, 1);
    order(QStringLiteral("CG-OTHER"), 0, 1, kOtherSupplier);
    order(QStringLiteral("CG-STOPPED"), 0, 1);
    conn().execute(QStringLiteral("UPDATE JHOrder SET StopFlag=1 WHERE OrderNo='CG-STOPPED'"));
    auto dialog = open(QStringLiteral("TfrmSelectBOrder"),
                       ImportSourceWhere(QStringLiteral("a.SupplierNo"), kSupplier, kStore, true), true);
    EXPECT_EQ(dialog->suicmbStatus->currentText(), QString::fromUtf8("已审核"));
    EXPECT_FALSE(dialog->suicmbStatus->isEnabled());
    EXPECT_EQ(numbers(dialog->dtsMain), QStringList{QStringLiteral("CG-MINE")});
    // The lock holds for later queries too.
    dialog->btQueryClick();
    // The headers can be read straight after the call; only the lines wait for the timer.
    EXPECT_EQ(numbers(dialog->dtsMain), QStringList{QStringLiteral("CG-MINE")});

    // A partner number is a value of the condition, never part of its text.
    auto quoted = open(QStringLiteral("TfrmSelectBOrder"),
                       ImportSourceWhere(QStringLiteral("a.SupplierNo"), QStringLiteral("x' OR '1'='1"), {}, false), true);
    // Open and empty together show that the statement ran and matched nothing. If the quote had
    // ended the literal, the statement would either have been refused, leaving the dataset closed,
    // or the OR would have let approved orders such as CG-MINE through.
    EXPECT_TRUE(quoted->dtsMain.isActive());
    EXPECT_TRUE(numbers(quoted->dtsMain).isEmpty());
    EXPECT_EQ(messages.count(), 0);
}

TEST_P(SelectOrderTest, TheNumberMatchesLiterally)
{
    // Three numbers contain a LIKE wildcard or a quote, and CGx1 would turn up if the underscore
    // matched any character. CG-10012 contains 0012 in its middle, while CG-0120 has the same
    // digits in another order and must stay out.
    for (const char* no : {"CG-0012-1", "CG-10012", "CG-0120", "CG%1", "CG'1", "CG_1", "CGx1"})
        order(QLatin1String(no), 0);
    auto dialog = open();
    // Taken as wildcards, "%" and "_" would each list all seven orders instead of one. The last
    // case has blanks around the number and small letters, and must still find CG-0120.
    const struct {
        const char* typed;
        QStringList found;
    } cases[] = {
        {"0012", {QStringLiteral("CG-0012-1"), QStringLiteral("CG-10012")}},
        {"%", {QStringLiteral("CG%1")}},
        {"'", {QStringLiteral("CG'1")}},
        {"_", {QStringLiteral("CG_1")}},
        {"  cg-0120 ", {QStringLiteral("CG-0120")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // All orders are dated today and every state is asked for, so the number alone decides
        // what is listed.
        query(*dialog, 2, QString::fromUtf8(c.typed));
        EXPECT_EQ(numbers(dialog->dtsMain), c.found);
    }
    EXPECT_EQ(messages.count(), 0);
}

TEST_P(SelectOrderTest, DatesOfTheQuery)
{
    order(QStringLiteral("CG-D3"), 3);
    order(QStringLiteral("CG-D40"), 40);
    auto dialog = open();
    dialog->activateWindow();
    // A widget gets the keyboard focus only in the active window, so the test stops here rather
    // than type into an edit without focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    const QStringList both{QStringLiteral("CG-D3"), QStringLiteral("CG-D40")};
    const QStringList recent{QStringLiteral("CG-D3")};
    // The begin typed and Enter pressed in it: a date in any usual form runs the query from it; one
    // the edit cannot read is refused with its message, the list and the edit as they were.
    const QDate older = QDate::currentDate().addDays(-40);
    // The order of the cases matters. The begin date is inclusive, so the exact day of CG-D40
    // lists both orders and one day later drops it. The third case queries from the older day
    // again, and the two refused inputs after it are expected to leave that list and that date in
    // place.
    const struct {
        QString typed;
        QDate day; // invalid: refused
        QStringList found;
    } cases[] = {
        {older.toString(QStringLiteral("yyyy-MM-dd")), older, both},
        {older.addDays(1).toString(QStringLiteral("yyyy/MM/dd")), older.addDays(1), recent},
        {older.toString(QStringLiteral("yyyyMMdd")), older, both},
        {QStringLiteral("2026-02-30"), {}, both},
        {QStringLiteral("abc"), {}, both},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        dialog->dbtBeginDate->setFocus();
        // With everything selected the first typed character replaces the old date instead of
        // being added to it.
        dialog->dbtBeginDate->selectAll();
        QTest::keyClicks(dialog->dbtBeginDate, c.typed);
        // Cleared after the typing and before Enter, so that the count covers just the messages
        // Enter brings up.
        messages.clear();
        QTest::keyClick(dialog->dbtBeginDate, Qt::Key_Return);
        waitForLines(*dialog);
        EXPECT_EQ(numbers(dialog->dtsMain), c.found);
        if (c.day.isValid()) {
            EXPECT_EQ(messages.count(), 0);
            // The stored begin has one form whatever was typed: a date entered with slashes or
            // without separators is kept with dashes.
            EXPECT_EQ(dialog->strBeginDate, c.day.toString(QStringLiteral("yyyy-MM-dd")));
        } else {
            EXPECT_EQ(messages.titles(), QStringList{QString::fromUtf8("日期格式不正确：") + c.typed});
            EXPECT_EQ(dialog->dbtBeginDate->date(), older) << "the edit shows the date of the last query";
        }
    }
    // An end before the begin: an empty list, no error.
    messages.clear();
    dialog->dbtBeginDate->setDate(QDate::currentDate());
    dialog->dbtEndDate->setDate(QDate::currentDate().addDays(-10));
    query(*dialog, 0);
    EXPECT_TRUE(dialog->dtsMain.isActive());
    EXPECT_TRUE(numbers(dialog->dtsMain).isEmpty());
    // The lines of the header listed before must go too, although there is no header left for the
    // cursor to open.
    EXPECT_TRUE(dialog->dtsDetail.isEmpty());
    EXPECT_EQ(messages.count(), 0);
    // An edit without a date: the message asking for both, the list as it was.
    dialog->dbtBeginDate->clear();
    query(*dialog, 0);
    EXPECT_EQ(messages.titles(), QStringList{QString::fromUtf8("请选择【开始日期，结束日期】")});
    EXPECT_TRUE(numbers(dialog->dtsMain).isEmpty());
}

TEST_P(SelectOrderTest, TheAdvancedQueryReplacesTheDates)
{
    order(QStringLiteral("CG-D3"), 3);
    order(QStringLiteral("CG-D40"), 40);
    order(QStringLiteral("CG-D50"), 50);
    auto dialog = open();
    // The fragment starts with " And " because it continues an existing condition. It matches the
    // orders of 40 and 50 days ago, which both lie outside the default fifteen days, so they can
    // appear only if the date range no longer applies; CG-D3, inside that range, must vanish.
    formServices.filterSql = QStringLiteral(" And OrderDate<'") + QDate::currentDate().addDays(-30).toString(QStringLiteral("yyyy-MM-dd"))
        + QStringLiteral("'");
    formServices.filterExplain = QString::fromUtf8("单据日期 小于 …");
    // Filled in so that the emptying checked below has something to empty.
    dialog->edtOrderNo->setText(QStringLiteral("CG"));
    dialog->suiButton3Click();
    waitForLines(*dialog);
    EXPECT_EQ(numbers(dialog->dtsMain), (QStringList{QStringLiteral("CG-D40"), QStringLiteral("CG-D50")}));
    EXPECT_TRUE(dialog->dbtBeginDate->text().trimmed().isEmpty());
    EXPECT_TRUE(dialog->dbtEndDate->text().trimmed().isEmpty());
    EXPECT_TRUE(dialog->edtOrderNo->text().isEmpty());
    EXPECT_EQ(dialog->strwhereExplain, formServices.filterExplain);
    // The cursor rests on record 0 of the two listed, and the lines opened after the wait must be
    // those of that header.
    EXPECT_EQ(dialog->dtsMain.recNo(), 0);
    EXPECT_EQ(numbers(dialog->dtsDetail), QStringList{dialog->dtsMain.value(QStringLiteral("OrderNo")).toString()});

    // A cancelled dialog keeps the list.
    formServices.filterAccepted = false;
    // filterSql still holds the accepted fragment, so the refused answer is the one thing that
    // differs from the first call.
    dialog->suiButton3Click();
    EXPECT_EQ(numbers(dialog->dtsMain).size(), 2);

    // A plain query with the dates emptied asks for them.
    dialog->btQueryClick();
    // The advanced query emptied both date edits, so the plain query has no range to search; it
    // stops at the message and leaves the two listed orders alone.
    EXPECT_EQ(messages.last().title, QString::fromUtf8("请选择【开始日期，结束日期】"));
    EXPECT_EQ(numbers(dialog->dtsMain).size(), 2);
}

TEST_P(SelectOrderTest, ChoosingReturnsTheNumberUnderTheCursor)
{
    // Nothing listed: choosing returns an empty number.
    QString chosen = QStringLiteral("unchanged");
    bool seen = false;
    // Queued before the blocking call below, so it runs inside the dialog's own event loop, where
    // activeModalWidget() finds the dialog. The flag is checked afterwards because a lambda that
    // never ran would otherwise go unnoticed.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfrmRootSelectOrder*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_TRUE(dialog->dtsMain.isEmpty());
        dialog->btSelect->click();
    });
    chosen = SelectOrderNo(QStringLiteral("TfrmSelectBOrder"), form, nullptr);
    EXPECT_TRUE(seen);
    // The variable began as "unchanged", so the empty string must have come from the call.
    EXPECT_EQ(chosen, QString());

    order(QStringLiteral("CG-A"), 0);
    order(QStringLiteral("CG-B"), 1);
    // Enter on the header grid chooses the row under the cursor.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfrmRootSelectOrder*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Moving the cursor by number makes the expected result independent of the order in which
        // the list shows the two rows.
        dialog->dtsMain.locate(QStringLiteral("OrderNo"), QStringLiteral("CG-B"));
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        dialog->dbgMain->setFocus();
        QTest::keyClick(dialog->dbgMain, Qt::Key_Return);
        // Choosing closes the dialog, so one that is still visible did not react to Enter. It has
        // to be rejected here, since SelectOrderNo() below returns only once the dialog is closed
        // and the run would otherwise hang.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "Enter on the list did not choose";
            dialog->reject();
        }
    });
    EXPECT_EQ(SelectOrderNo(QStringLiteral("TfrmSelectBOrder"), form, nullptr), QStringLiteral("CG-B"));

    // "退出" returns nothing; Enter in the number edit queries instead of choosing.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfrmRootSelectOrder*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        dialog->edtOrderNo->setFocus();
        // "-A" is part of CG-A and not of CG-B, so a list of one shows that Enter ran the query.
        dialog->edtOrderNo->setText(QStringLiteral("-A"));
        QTest::keyClick(dialog->edtOrderNo, Qt::Key_Return);
        EXPECT_EQ(numbers(dialog->dtsMain), QStringList{QStringLiteral("CG-A")});
        EXPECT_TRUE(dialog->isVisible());
        // A row is under the cursor at this moment, yet leaving this way must return an empty
        // number.
        dialog->suiButton6->click();
    });
    EXPECT_EQ(SelectOrderNo(QStringLiteral("TfrmSelectBOrder"), form, nullptr), QString());
}

TEST_P(SelectOrderTest, RestlessScrollingOpensTheLinesOnce)
{
    // Two lines per order, so that the final check finds the resting order's number twice in the
    // lines.
    for (int i = 1; i <= 4; ++i)
        order(QStringLiteral("CG-%1").arg(i), i, 0, kSupplier, {QStringLiteral("1234000001"), QStringLiteral("1234000002")});
    auto dialog = open();
    ASSERT_EQ(dialog->dtsMain.recordCount(), 4);
    int opens = 0;
    // The dialog's own handler is kept and called from the counting one, because replacing it
    // would drop the work it does after each opening. The counter goes in after open() has waited,
    // so the first loading of the lines is not counted.
    const data::DataSet::Event original = dialog->dtsDetail.afterOpen();
    dialog->dtsDetail.setAfterOpen([&](data::DataSet& lines) {
        ++opens;
        original(lines);
    });
    // The steps must all fall inside one rest of the timer; a loaded machine may need more than
    // the window's 100 ms for twenty of them, so the rest is made longer here.
    dialog->Timer100msDelayOpenDetail->setInterval(1000);
    QElapsedTimer clock;
    clock.start();
    // Three steps forward and one back to the top, over four rows: from the first row the cursor
    // goes 1, 2, 3, 0 and never runs past the end. The twentieth step is a return to the top, so
    // it comes to rest there.
    for (int step = 0; step < 20; ++step) {
        if (step % 4 == 3)
            dialog->dtsMain.first();
        else
            dialog->dtsMain.next();
        // Lets a timer that is due fire between the steps; without it the lines could not open
        // early and the zero below would prove nothing.
        QCoreApplication::processEvents();
    }
    ASSERT_LT(clock.elapsed(), 1000) << "the steps took too long to count as restless";
    EXPECT_EQ(opens, 0);
    waitForLines(*dialog);
    EXPECT_EQ(opens, 1);
    const QString resting = dialog->dtsMain.value(QStringLiteral("OrderNo")).toString();
    EXPECT_EQ(numbers(dialog->dtsDetail), (QStringList{resting, resting}));
}

TEST_P(SelectOrderTest, TheTableOfPickLists)
{
    const QList<SelectOrderKind>& kinds = SelectOrderKinds();
    // The counts in this test pin the table: a pick list added, removed or given other features
    // needs them changed here too.
    EXPECT_EQ(kinds.size(), 29);
    int withoutLines = 0;
    for (const SelectOrderKind& kind : kinds) {
        SCOPED_TRACE(kind.className.toStdString());
        EXPECT_FALSE(kind.headerDataNo.isEmpty());
        withoutLines += kind.lineDataNo.isEmpty() ? 1 : 0;
        auto dialog = CreateSelectOrder(kind.className, form);
        ASSERT_NE(dialog, nullptr);
        // The object name is the class name without its leading T, as frmSelectBOrder is for
        // TfrmSelectBOrder.
        EXPECT_EQ(QStringLiteral("T") + dialog->objectName(), kind.className);
    }
    EXPECT_EQ(withoutLines, 1);
    QStringList withoutStatus;
    for (const SelectOrderKind& kind : kinds)
        if (!kind.statusFilter)
            withoutStatus << kind.className;
    EXPECT_EQ(withoutStatus, QStringList{QStringLiteral("TfrmSelectQTSaleORder")}) << "tickets have no approval status";
    EXPECT_EQ(CreateSelectOrder(QStringLiteral("TfrmSelectSCMPlan"), form)->strDDataSQL, QString());
    // isHidden() tells whether the grid itself was hidden, which works on a dialog that was never
    // shown; isVisible() would be false for both of these dialogs.
    EXPECT_TRUE(CreateSelectOrder(QStringLiteral("TfrmSelectSCMPlan"), form)->dbgDetail->isHidden()) << "headers alone";
    EXPECT_FALSE(CreateSelectOrder(QStringLiteral("TfrmSelectSCManu"), form)->dbgDetail->isHidden());
    EXPECT_EQ(CreateSelectOrder(QStringLiteral("TfrmSelectNothing"), form), nullptr);

    // A list whose statement is not in the account set: its message, an empty list, no choice.
    conn().execute(QStringLiteral("DELETE FROM XTSqlField WHERE DataNo='SQLSelectSCMPlan'"));
    conn().execute(QStringLiteral("DELETE FROM XTSqlData WHERE DataNo='SQLSelectSCMPlan'"));
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfrmRootSelectOrder*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->dtsMain.isActive());
        dialog->btQueryClick();
        dialog->btSelect->click();
    });
    EXPECT_EQ(SelectOrderNo(QStringLiteral("TfrmSelectSCMPlan"), form, nullptr), QString());
    // One message for the whole run, although the lambda asks for the query again after the dialog
    // has opened.
    EXPECT_EQ(messages.titles(), QStringList{QString::fromUtf8("该模块没有SQL语句！")});
}

TEST_P(SelectOrderTest, EnglishSessionsShowCodedValuesInEnglishAndKeepTheStoredText)
{
    order(QStringLiteral("CG-A"), 0, 1);
    // In force before the dialog is created and, being declared first, still there when the dialog
    // is destroyed.
    ScopedSessionLanguage english(LanguageEnglish);
    auto dialog = open(QStringLiteral("TfrmSelectBOrder"), {}, true);
    ASSERT_EQ(dialog->dtsMain.recordCount(), 1);
    const int status = dialog->dtsMain.fieldIndex(QStringLiteral("CheckStatus"));
    // Only the displayed text is translated. The field value stays the stored Chinese text, so
    // code that compares it works the same in both languages.
    EXPECT_EQ(dialog->dtsMain.displayTextAt(0, status), QStringLiteral("Approved"));
    EXPECT_EQ(dialog->dtsMain.value(QStringLiteral("CheckStatus")).toString(), QString::fromUtf8("已审核"));
    EXPECT_EQ(dialog->suicmbStatus->currentText(), QStringLiteral("Approved"));
}

TEST_P(SelectOrderTest, TheGridsMarkersSortAndTheExportWritesTheHeaders)
{
    order(QStringLiteral("CG-1"), 2);
    order(QStringLiteral("CG-2"), 1);
    order(QStringLiteral("CG-3"), 1);
    auto dialog = open();
    grid::DataSetModel* model = dialog->dbgMain->dataSetModel();
    // Finds a column by its field, so the clicks below do not depend on the grid's layout; -1
    // means that no column shows the field.
    const auto columnOf = [&](const char* field) {
        for (int i = 0; i < model->columns().size(); ++i)
            if (model->columns()[i].fieldName == QLatin1String(field))
                return i;
        return -1;
    };
    // The first click on a column sorts it ascending and the second turns it round. Passing true
    // adds a column to the sort instead of replacing it. CG-2 and CG-3 share a day, so the number
    // decides between them, and the older CG-1 comes last.
    model->clickSortColumn(columnOf("OrderDate"), false);
    model->clickSortColumn(columnOf("OrderDate"), false);
    model->clickSortColumn(columnOf("OrderNo"), true);
    EXPECT_EQ(dialog->dtsMain.sort(), QStringLiteral("OrderDate DESC,OrderNo ASC"));
    const int number = dialog->dtsMain.fieldIndex(QStringLiteral("OrderNo"));
    EXPECT_EQ(dialog->dtsMain.valueAt(0, number).toString(), QStringLiteral("CG-2"));
    EXPECT_EQ(dialog->dtsMain.valueAt(2, number).toString(), QStringLiteral("CG-1"));

    const QString path = QDir(scratch().folder()).filePath(QStringLiteral("orders.xlsx"));
    // The answer must be ready before the click, because the export asks for its file name while
    // the click is being handled.
    dialogs.answerFile(path);
    dialog->suiButton5->click();
    EXPECT_EQ(dialogs.proposedNames.last(), QString::fromUtf8("选择采购订单.xlsx"));
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_P(SelectOrderTest, ARefusedStatementShowsTheSyntaxMessage)
{
    // The condition becomes part of the list's statement, so a column that does not exist makes
    // the engine refuse the whole query and the dataset stays closed.
    auto dialog = open(QStringLiteral("TfrmSelectBOrder"), QStringLiteral(" NoSuchColumn=1 "));
    EXPECT_FALSE(dialog->dtsMain.isActive());
    EXPECT_EQ(messages.last().title, QString::fromUtf8("SQL语句存在语法错误"));
}

// Pictures of a purchase-order pick list for the documentation; written to the folder named by
// LUMORA_SCREENSHOT_DIR when it is set.
TEST_P(SelectOrderTest, Screenshots)
{
    if (backend() != db::Backend::Sqlite)
        GTEST_SKIP() << "one engine is enough for pictures";
    // Odd orders go to one supplier and even ones to the other, and the fifth is approved, so the
    // picture shows both names and both states. All five lie within the default fifteen days.
    for (int i = 1; i <= 5; ++i)
        order(QStringLiteral("CG20261201-000%1").arg(i), i, i == 5 ? 1 : 0, i % 2 ? kSupplier : kOtherSupplier,
              {QStringLiteral("1234000001"), QStringLiteral("1234000002")});
    // Chinese has to come first: the English pass overwrites the stored names, and nothing in the
    // loop puts them back.
    for (const auto& [language, file] : {std::pair{LanguageChinese, "picklist-zh.png"}, std::pair{LanguageEnglish, "picklist-en.png"}}) {
        ScopedSessionLanguage session(language);
        // Names and units are stored data that the session language does not translate, so the
        // rows themselves are changed for the English picture.
        if (language == LanguageEnglish) {
            conn().execute(QStringLiteral("UPDATE JBSupplier SET SupplierName='East Paper Co.' WHERE SupplierNo=?"), {kSupplier});
            conn().execute(QStringLiteral("UPDATE JBSupplier SET SupplierName='South Stationery' WHERE SupplierNo=?"), {kOtherSupplier});
            conn().execute(QStringLiteral("UPDATE JBGoods SET GoodsName='Pencil HB' WHERE GoodsNo='1234000001'"));
            conn().execute(QStringLiteral("UPDATE JBGoods SET GoodsName='Notebook A5' WHERE GoodsNo='1234000002'"));
            conn().execute(QStringLiteral("UPDATE JHOrder SET Operator='Zhang San'"));
            conn().execute(QStringLiteral("UPDATE JHOrderDetail SET Unit='pc'"));
        }
        auto dialog = open();
        dialog->resize(1000, 520);
        query(*dialog, 2);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        test::TakePicture(*dialog, QString::fromLatin1(file));
    }
}

LUMORA_INSTANTIATE_BACKENDS(SelectOrderTest);

} // namespace
