/*
 * Opens the desktop window TfrmMainDock over a real account database and checks what its lists,
 * chart and group buttons show and which windows its lines ask for. DeskWindow runs on a fresh
 * account set that each test fills with the rows it needs; DeskOnDemoSet runs on a demonstration
 * set with known totals. Both fixtures inject the server date and the retail menu's state before
 * showing the window, so the figures do not depend on the day of the run. Requests to open windows
 * go to DeskLauncher, which records them as text, and messages go to a scripted service whose
 * count and titles the tests read. Rows must be inserted, or tables dropped, before the window is
 * shown or its refresh button is clicked.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QPushButton>
#include <QTreeView>

#include "framework/messagebox/MessageBox.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "framework/windows/WindowLauncher.h"
#include "platform/ui/ScriptedMessageService.h"
#include "shell/desktop/InputMethods.h"
#include "shell/desktop/TfrmMainDock.h"
#include "tests/shell/desktop/DeskFixture.h"
#include "tests/support/AccountDatabaseTest.h"
#include "tests/support/OperatorForms.h"
#include "tests/support/DemoSetTest.h"
#include "tests/support/Pictures.h"
#include "tests/support/VisibleTexts.h"

using namespace lumora;
using namespace lumora::shell;

namespace {

// The windows the desktop asks for: each call as "how class condition"; the document summary
// comes as a stand-in with its kind list and query button; an open window can be planted.
class DeskLauncher : public windows::WindowLauncher {
public:
    // Filled in call order, so one comparison with a list checks the windows, their conditions and
    // their sequence together.
    QStringList calls;
    QMap<QString, QWidget*> open; // by form name
    QString summaryQueriedKind;   // the kind chosen when the summary's query button was clicked

    QWidget* openWindow(const QString& className, const windows::WindowRequest& request) override
    {
        // A request without a condition would leave a trailing space; trimming it gives plain
        // "open TfrmQryCKGoodsLack".
        calls << QStringLiteral("open %1 %2").arg(className, request.strPendingQuery).trimmed();
        return nullptr;
    }
    QWidget* openOwned(const QString& className, const windows::WindowRequest& request, QWidget* owner) override
    {
        calls << QStringLiteral("owned %1 %2").arg(className, request.strPendingQuery).trimmed();
        // Other classes are only recorded and get a null window, so the desktop's click handlers
        // must cope with having nothing to work on.
        if (className != QLatin1String("TfrmQryAllOrderMsg"))
            return nullptr;
        auto* summary = new QWidget(owner, Qt::Window);
        summary->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QHBoxLayout(summary);
        auto* kinds = new QComboBox(summary);
        kinds->setObjectName(QStringLiteral("cmbOrderType"));
        // The shown text is translated while the item data keeps the Chinese kind, so the recorded
        // kind reads the same in whatever language is on screen.
        for (const char* kind : {"销售订单", "销售发货出库单"})
            kinds->addItem(Translate(QString::fromUtf8(kind)), QString::fromUtf8(kind));
        // Adding the first item would select it by itself. With nothing selected, a query clicked
        // before a kind is chosen records an empty string instead of passing for a real choice.
        kinds->setCurrentIndex(-1);
        auto* query = new QPushButton(summary);
        query->setObjectName(QStringLiteral("suiBtQuery"));
        // The kind is read at the moment of the click, so it proves the order too: first the kind
        // is chosen, then the query is run.
        QObject::connect(query, &QPushButton::clicked, summary, [this, kinds] { summaryQueriedKind = kinds->currentData().toString(); });
        layout->addWidget(kinds);
        layout->addWidget(query);
        return summary;
    }
    // Gives null for a name that was not planted, which stands for a window that is not open.
    QWidget* findOpenWindow(const QString& formName) const override { return open.value(formName); }
};

// The desktop over a fresh account set, its server date injected.
class DeskWindow : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from that function, so it has
        // to be asked for here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        test::AsAdministrator(form, conn());
        form.launcher = &launcher;
        // Days of warning for birthdays: from 20 November a birthday on the 22nd is already
        // listed.
        form.AccountOptions.AlarmBeforeDay = 3;
    }

    // Builds the desktop as the session user in form, so a test sets rights and rows first. Each
    // call gives a new window, and several may be alive at once.
    std::unique_ptr<TfrmMainDock> show(bool retailMenu = true)
    {
        auto dock = std::make_unique<TfrmMainDock>(form);
        // Reads the member at each call rather than a copy, so a test can move today and refresh a
        // window that is already open.
        dock->serverDate = [this] { return today; };
        dock->retailMenuVisible = [retailMenu] { return retailMenu; };
        dock->show();
        // Lets events queued by showing the window run, so that the lists are complete when the
        // caller reads them.
        QApplication::processEvents();
        return dock;
    }

    // Logs an ordinary operator in, holding the pseudo-modules' rights given.
    void operatorWith(const QStringList& rights)
    {
        test::OperatorBuilder(conn()).insert();
        // The module's id is looked up by its name; a name missing from XTModule inserts no row
        // and raises no error, leaving the operator without that right.
        for (const QString& right : rights)
            conn().execute(QStringLiteral("INSERT INTO XTOPRight (UserNo, ModuleId, RightTypeNo) "
                                          "SELECT '002', ModuleId, '01' FROM XTModule WHERE ModuleNo=?"),
                           {right});
        // The last value is the administrator flag. It must be false, or the rights inserted above
        // would make no difference.
        form.SessionUser = {QStringLiteral("002"), QStringLiteral("user2"), QStringLiteral("Operator 2"), false};
    }

    // The cells of one column from top to bottom, so that a test compares the whole list, its
    // order and its length at once.
    static QStringList column(const QTreeView* list, int column)
    {
        QStringList cells;
        for (int row = 0; row < TfrmMainDock::lineCount(list); ++row)
            cells << TfrmMainDock::cellText(list, row, column);
        return cells;
    }

    // Column 2 holds the line's key, such as "lack", "BH:C-4" or a notice's number. The result is
    // -1 where no line has that key.
    static int rowOfKey(const QTreeView* list, const QString& key) { return static_cast<int>(column(list, 2).indexOf(key)); }

    forms::FormContext form;
    DeskLauncher launcher;
    // Declared before scopedMessages, which refers to it: members are destroyed in reverse order,
    // so the scope ends while the service still exists.
    ui::ScriptedMessageService messages;
    ScopedMessageService scopedMessages{messages};
    QDate today{2026, 11, 20};
};

// The ranges start 15 days before the server date: 20 November gives 5 November, the range the
// fixture's rows are laid around.
TEST_P(DeskWindow, RangesEndOnTheServerDate)
{
    auto dock = show();
    for (QDateEdit* edit : {dock->dtBeginDate, dock->dtSBeginDate})
        EXPECT_EQ(edit->date(), QDate(2026, 11, 5));
    for (QDateEdit* edit : {dock->dtEndDate, dock->dtSEndDate})
        EXPECT_EQ(edit->date(), today);
    EXPECT_EQ(messages.count(), 0);
}

// Who sees the chart (SeeMonthMoney) and the summary (SeeShopMoney); administrators see both.
TEST_P(DeskWindow, RightsMatrix)
{
    // One row for each combination of the two rights plus the administrator, who holds neither
    // right explicitly and still sees both parts.
    const struct {
        const char* name;
        bool administrator;
        QStringList rights;
        bool chart;
        bool summary;
    } cases[] = {{"administrator", true, {}, true, true},
                 {"both rights", false, {QStringLiteral("SeeShopMoney"), QStringLiteral("SeeMonthMoney")}, true, true},
                 {"shop money only", false, {QStringLiteral("SeeShopMoney")}, false, true},
                 {"month money only", false, {QStringLiteral("SeeMonthMoney")}, true, false},
                 {"neither", false, {}, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one account set, so the operator 002 and the rights of the case before
        // are removed; otherwise they would carry over into this one.
        conn().execute(QStringLiteral("DELETE FROM XTOPRight"));
        conn().execute(QStringLiteral("DELETE FROM JBUser WHERE UserNo<>'001'"));
        // operatorWith replaces the session user, so each case starts again from the
        // administrator.
        form.SessionUser = {QStringLiteral("001"), QStringLiteral("system"), QString::fromUtf8("系统管理员"), true};
        if (!c.administrator)
            operatorWith(c.rights);
        auto dock = show(false);
        EXPECT_EQ(dock->dxLayoutGroup2->isVisible(), c.chart);
        // The retail menu is hidden here, so a permitted summary has just the five wholesale
        // lines, and a refused one is empty rather than showing zeros.
        EXPECT_EQ(TfrmMainDock::lineCount(dock->cxListView5), c.summary ? 5 : 0);
        EXPECT_TRUE(dock->dxLayoutGroup3->isVisible());
        EXPECT_EQ(messages.count(), 0);
    }
}

// The retail lines follow the main window's retail menu; the wholesale ones are always there.
TEST_P(DeskWindow, HiddenRetailMenuLeavesTheFiveWholesaleLines)
{
    test::desk::addRangeFigures(conn());
    auto hidden = show(false);
    EXPECT_EQ(column(hidden->cxListView5, 0),
              QStringList({QStringLiteral("销售总件数："), QStringLiteral("销售退货件数："), QStringLiteral("销售总金额："),
                           QStringLiteral("销售现金收款金额："), QStringLiteral("销售银行卡收款金额：")}));
    // Quantity is D1 15 plus D6 2 plus D7 -2, giving 15, and the amount is 100 + 20 - 20 = 100.00.
    // The return D4 shows as 3 on its own line and is not taken off either total. Cash is R1
    // alone, 40.00. Bank is R2 60 plus R3 5 = 65.00, as R3's account A51 belongs to a sub-type of
    // the bank type. Unapproved D2 and R5, the retail client's D3 and R4, and R6 without an
    // account add nothing.
    EXPECT_EQ(column(hidden->cxListView5, 1),
              QStringList({QStringLiteral("15"), QStringLiteral("3"), QStringLiteral("100.00"), QStringLiteral("40.00"), QStringLiteral("65.00")}));
    auto shown = show(true);
    // Eight retail lines come before the five wholesale ones; the asserts below read rows by
    // number and rely on that order.
    ASSERT_EQ(TfrmMainDock::lineCount(shown->cxListView5), 13);
    EXPECT_EQ(TfrmMainDock::cellText(shown->cxListView5, 0, 0), QStringLiteral("一共有零售店："));
    // S1 and S2 have tickets in the range. S3 has only T4, dated the 21st, so it is not counted.
    EXPECT_EQ(TfrmMainDock::cellText(shown->cxListView5, 0, 1), QStringLiteral("2"));
    // T1 30 + T2 15 + T3 12 = 57.00. T3 is sold at 21:00 on the last day, so the end date must
    // take in the whole day.
    EXPECT_EQ(TfrmMainDock::cellText(shown->cxListView5, 2, 1), QStringLiteral("57.00"));
}

// A stock alarm shows only with goods in it: no shortage, no "lack" line.
TEST_P(DeskWindow, StockAlarmLinesOnlyWithGoodsInThem)
{
    test::desk::addPartners(conn());
    auto calm = show();
    EXPECT_EQ(rowOfKey(calm->cxListView2, QStringLiteral("lack")), -1);
    EXPECT_EQ(rowOfKey(calm->cxListView2, QStringLiteral("Over")), -1);
    // G1 has no stock rows, so its stock of 0 is under the minimum of 5 and cannot exceed the
    // maximum of 10: one shortage and no surplus.
    conn().execute(QStringLiteral("UPDATE JBGoods SET MinStorage=5, MaxStorage=10 WHERE GoodsNo='G1'"));
    auto shortage = show();
    const int row = rowOfKey(shortage->cxListView2, QStringLiteral("lack"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(TfrmMainDock::cellText(shortage->cxListView2, row, 0), QStringLiteral("短缺商品"));
    EXPECT_EQ(TfrmMainDock::cellText(shortage->cxListView2, row, 1), QStringLiteral("(1)个"));
    EXPECT_EQ(rowOfKey(shortage->cxListView2, QStringLiteral("Over")), -1);
    shortage->cxListView2Click(row);
    EXPECT_EQ(launcher.calls, QStringList({QStringLiteral("open TfrmQryCKGoodsLack")}));
    EXPECT_EQ(messages.count(), 0);
}

// Birthdays due from the injected date, a card of 29 February among them; a click opens the card
// list on that card, and the condition goes with that one request only.
TEST_P(DeskWindow, BirthdayClickHandsItsConditionOnce)
{
    test::desk::addPartners(conn());
    conn().execute(QStringLiteral("UPDATE JBGoods SET MinStorage=5 WHERE GoodsNo='G1'"));
    conn().execute(QStringLiteral("INSERT INTO QTCards (CardNo, CardsCode, HolderNAme, BirhtDate) VALUES "
                                  "('K1', 'O''Neil-1', 'O''Neil', '1980-11-22 00:00:00'), ('K2', 'C-2', 'Leap', '1992-02-29 00:00:00'), "
                                  "('K3', 'C-3', 'Yesterday', '1980-11-19 00:00:00'), ('K4', 'C-4', 'Today', '1975-11-20 00:00:00')"));
    auto dock = show();
    // From 20 November with three days of warning, K4 is due today and K1 in two days. K3's
    // birthday was yesterday and K2's is in February, so neither is listed.
    EXPECT_EQ(column(dock->cxListView2, 2), QStringList({QStringLiteral("lack"), QStringLiteral("BH:C-4"), QStringLiteral("BH:O'Neil-1")}));
    EXPECT_EQ(TfrmMainDock::cellText(dock->cxListView2, 1, 0), QStringLiteral("生日:Today"));
    EXPECT_EQ(TfrmMainDock::cellText(dock->cxListView2, 1, 1), QStringLiteral("75年11月20日"));
    QWidget openCards;
    // Planted under the form's name, not its class name, because that is the key findOpenWindow is
    // asked for.
    launcher.open.insert(QStringLiteral("frmCardsInfo"), &openCards);
    openCards.show();
    dock->cxListView2Click(rowOfKey(dock->cxListView2, QStringLiteral("BH:O'Neil-1")));
    EXPECT_FALSE(openCards.isVisible()) << "the open card list is closed first";
    dock->cxListView2Click(rowOfKey(dock->cxListView2, QStringLiteral("lack")));
    // The line's key keeps the plain name O'Neil-1, while the SQL condition doubles the quote. The
    // second call carries no condition, which shows that the first one was not left behind for the
    // next window.
    EXPECT_EQ(launcher.calls, QStringList({QStringLiteral("owned TfrmCardsInfo CardsCode='O''Neil-1'"), QStringLiteral("open TfrmQryCKGoodsLack")}));

    // 2027 has no 29 February, so K2's birthday has to be moved to a day that exists; 28 February
    // is two days ahead. The November cards drop out.
    today = QDate(2027, 2, 26);
    launcher.calls.clear();
    // Refreshes the window already open, which asks for the server date again.
    dock->cxButton2Click();
    EXPECT_EQ(column(dock->cxListView2, 2), QStringList({QStringLiteral("lack"), QStringLiteral("BH:C-2")}));
    EXPECT_EQ(messages.count(), 0);
}

// Notices and memos open their lists on the line's key; the pending documents open the summary
// filtered to the line's kind and queried.
TEST_P(DeskWindow, LinesOpenTheirMatters)
{
    test::desk::addRangeFigures(conn());
    conn().execute(QStringLiteral("INSERT INTO FZAffiche (AfficheNo, AfficheDate, AfficheMan, AfficheSubject) VALUES "
                                  "('N1', '2026-11-06 00:00:00', 'Wang', 'Stock count on Friday')"));
    conn().execute(QStringLiteral("INSERT INTO FZMemory (FZMemoryNo, UserNo, MemoryDate, ExcutDate, MemoryContent) VALUES "
                                  "('M1', '001', '2026-11-10 09:00:00', '2026-11-25 00:00:00', 'call back')"));
    auto dock = show();
    dock->cxListView2Click(rowOfKey(dock->cxListView2, QStringLiteral("N1")));
    dock->cxListView3Click(0);
    EXPECT_EQ(launcher.calls, QStringList({QStringLiteral("owned TfrmAfficheInfo AfficheNo='N1'"), QStringLiteral("owned TfrmFZMemory FZMemoryNo='M1'")}));

    // The two unapproved documents of the range: delivery D2 and receipt R5, one of each kind.
    ASSERT_EQ(column(dock->cxListView9, 0), QStringList({QStringLiteral("销售发货出库单"), QStringLiteral("销售收款单")}));
    EXPECT_EQ(column(dock->cxListView9, 1), QStringList({QStringLiteral("(1)"), QStringLiteral("(1)")}));
    QWidget openSummary;
    launcher.open.insert(QStringLiteral("frmQryAllOrderMsg"), &openSummary);
    openSummary.show();
    dock->cxListView9Click(0);
    // The summary already open is closed and a new one requested, so the filter is set on a fresh
    // window; openSummary is on the stack and stays readable after closing.
    EXPECT_FALSE(openSummary.isVisible());
    EXPECT_EQ(launcher.summaryQueriedKind, QStringLiteral("销售发货出库单"));
}

// A list that cannot be read says so once; the other lists are filled all the same.
TEST_P(DeskWindow, AFailingListShowsItsErrorOnceAndTheOthersFill)
{
    test::desk::addRangeFigures(conn());
    conn().execute(QStringLiteral("INSERT INTO FZAffiche (AfficheNo, AfficheDate, AfficheMan, AfficheSubject) VALUES "
                                  "('N1', '2026-11-06 00:00:00', 'Wang', 'Stock count on Friday')"));
    // Dropping the table before the window opens makes the memo query fail, while the tables
    // behind the other lists stay readable.
    test::desk::dropIfThere(conn(), QStringLiteral("FZMemory"));
    auto dock = show();
    // Exactly one title, that of the memo list, proves both that the error was shown once and that
    // no other list failed.
    EXPECT_EQ(messages.titles(), QStringList({QStringLiteral("个人备忘录")}));
    EXPECT_EQ(TfrmMainDock::lineCount(dock->cxListView3), 0);
    EXPECT_EQ(column(dock->cxListView2, 2), QStringList({QStringLiteral("N1")}));
    EXPECT_EQ(TfrmMainDock::lineCount(dock->cxListView9), 2);
    EXPECT_EQ(TfrmMainDock::lineCount(dock->cxListView5), 13);
    // One point for each date with a delivery in the range: the 7th, 8th, 9th, 10th and 20th. That
    // takes in unapproved D2 and the retail client's D3, which the summary leaves out; D6 and D7
    // share a day.
    EXPECT_EQ(dock->LineSeries1->count(), 5);
}

// Each group's header button takes it off; the input method in use is offered and kept.
TEST_P(DeskWindow, GroupsComeOffAndTheInputMethodIsKept)
{
    auto dock = show();
    for (const auto& [group, button] : {std::pair{dock->dxLayoutGroup2, dock->dxLayoutGroup2Button0},
                                        std::pair{dock->dxLayoutGroup3, dock->dxLayoutGroup3Button0},
                                        std::pair{dock->dxLayoutGroup11, dock->dxLayoutGroup11Button0}}) {
        // Checked before the click, so that a group hidden from the start cannot pass as one taken
        // off by its button.
        ASSERT_TRUE(group->isVisible());
        button->click();
        EXPECT_FALSE(group->isVisible());
    }
    dock->cxButton2Click();
    EXPECT_FALSE(dock->dxLayoutGroup3->isVisible()) << "until the desktop opens again";

    // Built by hand, so the result does not depend on the machine running the test. XMODIFIERS
    // gives the name after "@im=", QT_IM_MODULE wins when both are set, and an empty environment
    // gives an empty name.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("XMODIFIERS"), QStringLiteral("@im=fcitx"));
    EXPECT_EQ(InputMethodInUse(environment), QStringLiteral("fcitx"));
    environment.insert(QStringLiteral("QT_IM_MODULE"), QStringLiteral("ibus"));
    EXPECT_EQ(InputMethodInUse(environment), QStringLiteral("ibus"));
    EXPECT_EQ(InputMethodInUse(QProcessEnvironment()), QString());
    // The chosen name outlives the window and the fixture, so it is put back at the end for the
    // tests that follow.
    const QString before = strImeName();
    // The offered list depends on the machine, so the entry is added here and is certain to be the
    // last one.
    dock->suiComboBox1->addItem(QStringLiteral("fcitx"), QStringLiteral("fcitx"));
    // Qt emits activated only for a user's choice, not when the index is set from code, so the
    // signal is sent by hand.
    emit dock->suiComboBox1->activated(dock->suiComboBox1->count() - 1);
    EXPECT_EQ(strImeName(), QStringLiteral("fcitx"));
    auto next = show();
    EXPECT_EQ(next->suiComboBox1->currentText(), QStringLiteral("fcitx"));
    SetImeName(before);
}

// A TEST_P runs only once its suite is instantiated; this runs each DeskWindow test on the
// database backends.
LUMORA_INSTANTIATE_BACKENDS(DeskWindow);

// The desktop over the demonstration set, its server date injected in November 2026.
class DeskOnDemoSet : public test::DemoSetTest {
protected:
    // Hides nothing by rights or menu, so the full desktop is on view; form and its demonstration
    // set come from the base fixture.
    std::unique_ptr<TfrmMainDock> show()
    {
        form.launcher = &launcher;
        auto dock = std::make_unique<TfrmMainDock>(form);
        dock->serverDate = [] { return QDate(2026, 11, 20); };
        dock->retailMenuVisible = [] { return true; };
        // A fixed size keeps the pictures taken by Screenshots alike from run to run.
        dock->resize(1100, 720);
        dock->show();
        QApplication::processEvents();
        return dock;
    }

    // Finds a summary line by the start of its caption, since the shown captions end in a colon
    // that callers leave out. The caption is translated first to match the screen.
    static QString value(const TfrmMainDock& dock, const QString& caption)
    {
        for (int row = 0; row < TfrmMainDock::lineCount(dock.cxListView5); ++row)
            if (TfrmMainDock::cellText(dock.cxListView5, row, 0).startsWith(Translate(caption)))
                return TfrmMainDock::cellText(dock.cxListView5, row, 1);
        // Differs from any figure, so a missing line fails the comparison visibly instead of
        // looking like an empty value.
        return QStringLiteral("<none>");
    }

    DeskLauncher launcher;
    ui::ScriptedMessageService messages;
    ScopedMessageService scopedMessages{messages};
};

TEST_P(DeskOnDemoSet, FiguresOfTheFortnightBeforeTheServerDate)
{
    auto dock = show();
    EXPECT_EQ(messages.count(), 0);
    // The deliveries of 7, 9, 10, 11 and 12 November (the 12th has only a return, which counts
    // against the day); the one of the 21st is after the range.
    ASSERT_EQ(dock->LineSeries1->count(), 5);
    EXPECT_DOUBLE_EQ(dock->LineSeries1->at(0).y(), 273.6);
    // The last point is 12 November, whose only document is a return, so the day's amount falls
    // below zero.
    EXPECT_DOUBLE_EQ(dock->LineSeries1->at(4).y(), -10.5);
    EXPECT_EQ(value(*dock, QStringLiteral("销售总件数")), QStringLiteral("176"));
    EXPECT_EQ(value(*dock, QStringLiteral("销售退货件数")), QStringLiteral("3"));
    EXPECT_EQ(value(*dock, QStringLiteral("销售总金额")), QStringLiteral("475.20"));
    EXPECT_EQ(value(*dock, QStringLiteral("销售现金收款金额")), QStringLiteral("0.00"));
    EXPECT_EQ(value(*dock, QStringLiteral("销售银行卡收款金额")), QStringLiteral("1107.00"));
    // Six kinds have one document awaiting approval in the range.
    const QStringList counts = [&] {
        QStringList out;
        for (int row = 0; row < TfrmMainDock::lineCount(dock->cxListView9); ++row)
            out << TfrmMainDock::cellText(dock->cxListView9, row, 1);
        return out;
    }();
    // Builds a list of six copies of "(1)", so the number of lines is checked along with their
    // counts.
    EXPECT_EQ(counts, QStringList(6, QStringLiteral("(1)")));
}

// An account set without the ticket and card tables: no retail lines and no birthdays, no error.
TEST_P(DeskOnDemoSet, WithoutTicketAndCardTablesNoRetailLinesNorBirthdays)
{
    // The top-ups refer to the cards: they go first.
    for (const char* table : {"QTSaleORderDetail", "QTSaleORder", "QTADDCardAmount", "QTAddCardPoint", "QTCards"})
        test::desk::dropIfThere(*demo, QString::fromLatin1(table));
    auto dock = show();
    EXPECT_EQ(messages.count(), 0);
    // The retail menu is visible in this fixture, so it is the missing tables that take the retail
    // lines away, leaving the five wholesale ones.
    EXPECT_EQ(TfrmMainDock::lineCount(dock->cxListView5), 5);
    for (int row = 0; row < TfrmMainDock::lineCount(dock->cxListView2); ++row)
        EXPECT_FALSE(TfrmMainDock::cellText(dock->cxListView2, row, 2).startsWith(QStringLiteral("BH:")));
}

// Pictures of the desktop for the documentation; written to the folder named by
// LUMORA_SCREENSHOT_DIR when it is set.
TEST_P(DeskOnDemoSet, Screenshots)
{
    // The file names do not include the backend, so running on one backend keeps the others from
    // writing the same pictures again.
    if (backend() != db::Backend::Sqlite)
        GTEST_SKIP() << "one picture per language";
    demo->execute(QStringLiteral("INSERT INTO FZAffiche (AfficheNo, AfficheDate, AfficheMan, AfficheSubject) VALUES "
                                 "('9001', '2026-11-18 09:00:00', ?, ?)"),
                  {QString::fromUtf8("系统管理员"), QString::fromUtf8("周五下午盘点仓库")});
    demo->execute(QStringLiteral("INSERT INTO FZMemory (FZMemoryNo, UserNo, MemoryDate, ExcutDate, MemoryContent) VALUES "
                                 "('9001', '001', '2026-11-16 09:00:00', '2026-11-23 00:00:00', ?)"),
                  {QString::fromUtf8("给安和超市回电话")});
    // Born on 21 November, so the card falls inside the three days of warning from the 20th and
    // the picture has a birthday line.
    demo->execute(QStringLiteral("INSERT INTO QTCards (CardNo, CardsCode, HolderNAme, BirhtDate) VALUES "
                                 "('9001', '80000001', ?, '1986-11-21 00:00:00')"),
                  {QString::fromUtf8("林晓")});
    form.AccountOptions.AlarmBeforeDay = 3;
    for (const auto& [language, file] : {std::pair{LanguageChinese, "desktop-zh.png"}, std::pair{LanguageEnglish, "desktop-en.png"}}) {
        // Declared before the window, so the window is destroyed while its language is still set;
        // the language is restored at the end of each pass.
        ScopedSessionLanguage session(language);
        auto dock = show();
        if (language == LanguageEnglish) {
            // On failure the message lists the untranslated texts themselves, joined by a bar.
            EXPECT_TRUE(test::VisibleChineseTexts(*dock).isEmpty()) << test::VisibleChineseTexts(*dock).join(u'|').toStdString();
            // A notice of the built-in administrator names its sender in the screen's language.
            int notice = -1;
            for (int row = 0; row < TfrmMainDock::lineCount(dock->cxListView2) && notice < 0; ++row)
                if (TfrmMainDock::cellText(dock->cxListView2, row, 2) == QLatin1String("9001"))
                    notice = row;
            // Stops here if the notice is not listed, as -1 is no row to read a cell from.
            ASSERT_GE(notice, 0);
            // The sender is stored in Chinese in the notice's row, so the English name can come
            // only from translation at display time.
            EXPECT_EQ(TfrmMainDock::cellText(dock->cxListView2, notice, 0), QStringLiteral("System Administrator"));
        }
        test::TakePicture(*dock, QString::fromLatin1(file));
    }
    EXPECT_EQ(messages.count(), 0);
}

// Runs the demonstration set's tests on the backends too; Screenshots then skips itself on all but
// SQLite.
LUMORA_INSTANTIATE_BACKENDS(DeskOnDemoSet);

} // namespace
