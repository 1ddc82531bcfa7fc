#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>

#include <functional>

#include "backoffice/retail/cards/CardDialogs.h"
#include "backoffice/retail/cards/CardWindows.h"
#include "backoffice/retail/dayend/DayEndWindows.h"
#include "backoffice/retail/tickets/PosFrontEnd.h"
#include "backoffice/retail/tickets/TicketWindows.h"
#include "documents/picklist/TfrmRootSelectOrder.h"
#include "framework/translation/SessionLanguage.h"
#include "reports/queries/TfrmDeclaredQuery.h"
#include "tests/backoffice/retail/RetailFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/RoadHarness.h"
#include "tests/support/Utf8.h"

using namespace lumora;
using namespace lumora::retail;
using namespace lumora::shell;

namespace {

using test::u;

// The administrator on the demonstration account set through the real wizard, with the main
// window of the program.
class RetailRoad : public test::RoadHarness {
protected:
    void chooseLogin() override
    {
        goodsTable = true;
        // The point-of-sale account set: its retail menu shows.
        loginToDefaultSet([this](TStartup& s) {
            s.catalogue().execute(QStringLiteral("UPDATE AccountInfo SET PosFlag=1 WHERE DBName=?"), {config.demoDatabaseName});
        });
    }

    static void choose(QComboBox* combo, const QString& value)
    {
        const int index = combo->findData(value);
        ASSERT_GE(index, 0);
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }
};

// A stored-value card issued from the card list and topped up twice from the top-up list, the
// second top-up corrected: the card holds what its top-ups say. Then a counter takes a payment by
// it, the day is settled from the menu and the settled ticket opened, its delete refused.
TEST_P(RetailRoad, StoredValueCardIssuedToppedUpAndSpentThenTheDaySettled)
{
    run([&](TfrmMain& main, LumoraMainWindow& assembly) {
        auto* cards = openFromMenu<TfrmCardsInfo>(main, "NQTCards", "frmCardsInfo");
        ASSERT_NE(cards, nullptr);
        const int shown = cards->dtsBaseData.recordCount();
        EXPECT_TRUE(test::driveModal<TfrmCardsInfoEdit>([&] { cards->bAdd->trigger(); }, [&](TfrmCardsInfoEdit& dialog) {
            type(dialog.suidbCardsCode, QStringLiteral("R9001"));
            type(dialog.suidbHolderNAme, u("钱多多"));
            choose(dialog.suidbCardType, u(kStoredValueCard));
            choose(dialog.suidbSalesType, u("会员价消费"));
            dialog.suibtSave->click();
        }));
        EXPECT_EQ(cards->dtsBaseData.recordCount(), shown + 1);
        EXPECT_EQ(account().scalar(QStringLiteral("SELECT CAST(Amount AS INTEGER) FROM QTCards WHERE CardsCode='R9001'")).toInt(), 0);

        auto* topUps = openFromMenu<TfrmAddCardAmount>(main, "NQTCardADD", "frmAddCardAmount");
        ASSERT_NE(topUps, nullptr);
        for (const char* amount : {"200", "50"}) {
            EXPECT_TRUE(test::driveModal<TfrmAddCardAmountEdit>([&] { topUps->bAdd->trigger(); }, [&](TfrmAddCardAmountEdit& dialog) {
                type(dialog.suidbCardsCode, QStringLiteral("R9001"));
                type(dialog.suidbAmount, QLatin1String(amount));
                dialog.suibtSave->click();
            }));
        }
        ASSERT_TRUE(topUps->dtsBaseData.locate(QStringLiteral("CardsCode"), QStringLiteral("R9001")));
        topUps->dtsBaseData.last();
        EXPECT_TRUE(test::driveModal<TfrmAddCardAmountEdit>([&] { topUps->bEdit->trigger(); }, [&](TfrmAddCardAmountEdit& dialog) {
            EXPECT_EQ(dialog.suidbEndAmount->text(), QStringLiteral("200.00"));
            type(dialog.suidbAmount, QStringLiteral("80"));
            dialog.suibtSave->click();
        }));
        EXPECT_EQ(account().scalar(QStringLiteral("SELECT CAST(Amount AS INTEGER) FROM QTCards WHERE CardsCode='R9001'")).toInt(), 280);
        EXPECT_EQ(account().scalar(QStringLiteral("SELECT COUNT(*) FROM QTADDCardAmount WHERE CardsCode='R9001'")).toInt(), 2);
        EXPECT_EQ(account().scalar(QStringLiteral("SELECT SendOperator FROM QTCards WHERE CardsCode='R9001'")).toString(), u("系统管理员"));

        test::CreateRetailMasters(account());
        account().execute(QStringLiteral("INSERT INTO QTCashier (CashierNo, CashierCode, CashierName, ShopNo) VALUES ('K1', 'K1', ?, 'P1')"),
                          {u("陈静")});
        PosTicket ticket = test::Ticket(QStringLiteral("T1"), QStringLiteral("2026-11-20 10:00:00"), QStringLiteral("W1"), QString(),
                                        {test::TicketLine(QStringLiteral("G1"), 3, 10)});
        ticket.cardCode = QStringLiteral("R9001");
        ticket.cardAmount = Currency::fromDouble(30);
        PosFrontEnd front(account());
        front.WriteTicket(ticket);
        front.PayByCard(ticket.cardCode, ticket.cardAmount);
        EXPECT_EQ(account().scalar(QStringLiteral("SELECT CAST(Amount AS INTEGER) FROM QTCards WHERE CardsCode='R9001'")).toInt(), 250);

        messages.clear();
        EXPECT_TRUE(test::driveModal<TfrmQTDaySale_Total>([&] { main.clickMenuItem(QStringLiteral("NQTDayCollate")); },
                                                 [&](TfrmQTDaySale_Total& dayEnd) { dayEnd.suiButton1->click(); }));
        ASSERT_GE(messages.count(), 1);
        EXPECT_EQ(messages.last().title, u("零售数据日结完毕"));
        EXPECT_EQ(account().scalar(QStringLiteral("SELECT TotalFlag FROM QTSaleORder WHERE OrderNo='T1'")).toInt(), 1);
        EXPECT_EQ(account().scalar(QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE StoreNo='W1' AND GoodsNo='G1'")).toDouble(), 97);

        windows::WindowRequest request;
        request.orderNo = QStringLiteral("T1");
        auto* viewer = qobject_cast<TfrmQTSaleOrder*>(
            assembly.session()->formContext().launcher->openWindow(QStringLiteral("TfrmQTSaleOrder"), request));
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->dtsMain.value(QStringLiteral("OrderNo")).toString(), QStringLiteral("T1"));
        EXPECT_EQ(viewer->dtsMain.value(QStringLiteral("CashierName")).toString(), u("陈静"));
        // A ticket is settled by the day-end only: the viewer offers no entry, change or approval.
        for (QToolButton* button : {viewer->suitbAdd, viewer->suitbEdit, viewer->suitbDeleteLine, viewer->suitbSave, viewer->suitbPrc})
            EXPECT_FALSE(button->isVisibleTo(viewer)) << button->objectName().toStdString();
        EXPECT_TRUE(viewer->suitbDeleteOrder->isVisibleTo(viewer));
        viewer->bDeleteOrderExecute();
        EXPECT_EQ(messages.last().title, u("该单已日结，不允许删除！"));
        EXPECT_EQ(account().scalar(QStringLiteral("SELECT COUNT(*) FROM QTSaleORderDetail WHERE OrderNo='T1'")).toInt(), 1);
    });
}

// The demonstration set as the server's point-of-sale account set: its week of tickets, every day
// but the last two settled.
class TicketViewerRoad : public RetailRoad {
protected:
    void chooseLogin() override
    {
        loginToDemoSet("PosDemo", u("演示帐套"), [](TStartup& s, const QString& demoSet) {
            s.catalogue().execute(QStringLiteral("UPDATE AccountInfo SET PosFlag=1 WHERE DBName=?"), {demoSet});
        });
    }

    // The ticket chosen in the viewer's pick list over November, as the operator picks it.
    static void pick(TfrmQTSaleOrder& viewer, const QString& orderNo)
    {
        test::onModal<documents::TfrmRootSelectOrder>(
            [&orderNo](documents::TfrmRootSelectOrder& list) {
                list.dbtBeginDate->setDate(QDate(2026, 11, 1));
                list.dbtEndDate->setDate(QDate(2026, 11, 30));
                list.btQueryClick();
                if (list.dtsMain.locate(QStringLiteral("OrderNo"), orderNo)) {
                    list.btSelectClick();
                } else {
                    ADD_FAILURE() << "the ticket is not offered";
                    list.suiButton6Click();
                }
            },
            [&viewer] { viewer.bQuery->trigger(); });
    }
};

// The ticket viewer opened from the menu shows no ticket; a ticket picked from its list may be
// deleted while pending, by its button or Ctrl+Del: after the question it is gone. A settled one
// is refused with its message and stays. Nothing else of the viewer enters, changes or approves.
TEST_P(TicketViewerRoad, TicketsPickedFromTheListAreDeletedWhilePendingAndRefusedOnceSettled)
{
    const auto count = [this](const char* table, const QString& orderNo) {
        return account().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE OrderNo=?").arg(QLatin1String(table)), {orderNo}).toInt();
    };
    const QString pending = QStringLiteral("P000040");
    run([&](TfrmMain& main) {
        const QString settled = account().scalar(QStringLiteral("SELECT MIN(OrderNo) FROM QTSaleORder WHERE TotalFlag=1")).toString();
        ASSERT_FALSE(settled.isEmpty());
        ASSERT_EQ(account().scalar(QStringLiteral("SELECT COALESCE(TotalFlag,0) FROM QTSaleORder WHERE OrderNo=?"), {pending}).toInt(), 0);
        ASSERT_GT(count("QTSaleORderDetail", pending), 0);
        auto* viewer = openFromMenu<TfrmQTSaleOrder>(main, "NQTSaleOrder", "frmQTSaleOrder");
        ASSERT_NE(viewer, nullptr);
        const auto changesWithheld = [viewer] {
            for (QAction* action : {viewer->bAdd, viewer->bEdit, viewer->bDeleteLine, viewer->bCancel, viewer->bSave, viewer->bCheck,
                                    viewer->bUnCheck, viewer->bRed, viewer->bCopy})
                EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
        };
        EXPECT_FALSE(viewer->bDeleteOrder->isEnabled()) << "no ticket shown";
        changesWithheld();

        pick(*viewer, pending);
        ASSERT_EQ(viewer->dtsMain.value(QStringLiteral("OrderNo")).toString(), pending);
        EXPECT_TRUE(viewer->bDeleteOrder->isEnabled());
        EXPECT_TRUE(viewer->suitbDeleteOrder->isEnabled());
        EXPECT_EQ(viewer->bDeleteOrder->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
        changesWithheld();
        messages.clear();
        messages.answerYes();
        viewer->bDeleteOrder->trigger();
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().title, u("删除该单后不能恢复，确认要删除该单吗？"));
        EXPECT_EQ(count("QTSaleORder", pending), 0);
        EXPECT_EQ(count("QTSaleORderDetail", pending), 0);
        EXPECT_TRUE(viewer->dtsMain.isEmpty()) << "an empty document is shown";
        EXPECT_FALSE(viewer->bDeleteOrder->isEnabled());

        pick(*viewer, settled);
        ASSERT_EQ(viewer->dtsMain.value(QStringLiteral("OrderNo")).toString(), settled);
        EXPECT_TRUE(viewer->bDeleteOrder->isEnabled());
        changesWithheld();
        messages.clear();
        viewer->bDeleteOrder->trigger();
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().title, u("该单已日结，不允许删除！"));
        EXPECT_EQ(count("QTSaleORder", settled), 1);
        EXPECT_GT(count("QTSaleORderDetail", settled), 0);
        EXPECT_EQ(viewer->dtsMain.value(QStringLiteral("OrderNo")).toString(), settled);
    });
}

// A pending ticket open in the viewer shows the day-end run from the menu at once, without being
// picked again: settled, and its delete refused with the settled ticket's message.
TEST_P(TicketViewerRoad, AnOpenTicketShowsTheDayEndAtOnce)
{
    const QString pending = QStringLiteral("P000040");
    run([&](TfrmMain& main) {
        auto* viewer = openFromMenu<TfrmQTSaleOrder>(main, "NQTSaleOrder", "frmQTSaleOrder");
        ASSERT_NE(viewer, nullptr);
        pick(*viewer, pending);
        ASSERT_EQ(viewer->dtsMain.value(QStringLiteral("OrderNo")).toString(), pending);
        auto* settled = viewer->findChild<QCheckBox*>(QStringLiteral("suiDBTotalFlag"));
        ASSERT_NE(settled, nullptr);
        EXPECT_FALSE(settled->isChecked());

        messages.clear();
        EXPECT_TRUE(test::driveModal<TfrmQTDaySale_Total>([&] { main.clickMenuItem(QStringLiteral("NQTDayCollate")); },
                                                         [&](TfrmQTDaySale_Total& dayEnd) { dayEnd.suiButton1->click(); }));
        ASSERT_GE(messages.count(), 1);
        EXPECT_EQ(messages.last().title, u("零售数据日结完毕"));
        ASSERT_EQ(account().scalar(QStringLiteral("SELECT TotalFlag FROM QTSaleORder WHERE OrderNo=?"), {pending}).toInt(), 1);

        EXPECT_EQ(viewer->dtsMain.value(QStringLiteral("OrderNo")).toString(), pending);
        EXPECT_EQ(viewer->dtsMain.value(QStringLiteral("TotalFlag")).toInt(), 1);
        EXPECT_TRUE(settled->isChecked());
        messages.clear();
        viewer->bDeleteOrder->trigger();
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().title, u("该单已日结，不允许删除！"));
    });
}

// The viewer walks the tickets as they stand around the one it shows, however it came to show it:
// after the last, a ticket picked from its list has later ones and next is offered again; a viewer
// a query's drill opens on the last ticket offers no next, one on the first no previous; copy is
// never offered.
TEST_P(TicketViewerRoad, PreviousAndNextFollowTheShownTicket)
{
    run([&](TfrmMain& main) {
        const QString firstTicket = account().scalar(QStringLiteral("SELECT MIN(OrderNo) FROM QTSaleORder")).toString();
        const QString lastTicket = account().scalar(QStringLiteral("SELECT MAX(OrderNo) FROM QTSaleORder")).toString();
        const QString earlier = QStringLiteral("P000040");
        ASSERT_LT(earlier, lastTicket);
        const auto offered = [](TfrmQTSaleOrder& viewer) {
            std::string out;
            out += viewer.bPreOrder->isEnabled() ? 'P' : '-';
            out += viewer.bNextOrder->isEnabled() ? 'N' : '-';
            out += viewer.bCopy->isEnabled() ? 'C' : '-';
            return out;
        };
        auto* viewer = openFromMenu<TfrmQTSaleOrder>(main, "NQTSaleOrder", "frmQTSaleOrder");
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(offered(*viewer), "PN-") << "no ticket shown";
        viewer->bLastOrder->trigger();
        ASSERT_EQ(viewer->dtsMain.value(QStringLiteral("OrderNo")).toString(), lastTicket);
        EXPECT_EQ(offered(*viewer), "P--");
        pick(*viewer, earlier);
        ASSERT_EQ(viewer->dtsMain.value(QStringLiteral("OrderNo")).toString(), earlier);
        EXPECT_EQ(offered(*viewer), "PN-");
        viewer->bNextOrder->trigger();
        EXPECT_GT(viewer->dtsMain.value(QStringLiteral("OrderNo")).toString(), earlier);

        // The cashier query of the week drills into a viewer of its own.
        main.clickMenuItem(QStringLiteral("N262"));
        reports::TfrmDeclaredQuery* query = workAreaWindow<reports::TfrmDeclaredQuery>(main);
        ASSERT_NE(query, nullptr);
        query->dtBeginDate->setDate(QDate(2026, 11, 1));
        query->dtEndDate->setDate(QDate(2026, 12, 31));
        query->suiBtQuery->click();
        for (const auto& [ticket, expected] : {std::pair{lastTicket, "P--"}, std::pair{firstTicket, "-N-"}}) {
            SCOPED_TRACE(ticket.toStdString());
            ASSERT_TRUE(query->dtsReport.locate(QStringLiteral("OrderNo"), ticket));
            query->dbgReportDblClick();
            // The viewer of the earlier drill is closed and gone.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            TfrmQTSaleOrder* drilled = nullptr;
            for (TfrmQTSaleOrder* other : main.findChildren<TfrmQTSaleOrder*>())
                if (other != viewer && other->isVisible())
                    drilled = other;
            ASSERT_NE(drilled, nullptr);
            EXPECT_EQ(drilled->dtsMain.value(QStringLiteral("OrderNo")).toString(), ticket);
            EXPECT_EQ(offered(*drilled), expected);
        }
        EXPECT_TRUE(messages.titles().isEmpty()) << messages.titles().join(u'|').toStdString();
    });
}

LUMORA_INSTANTIATE_BACKENDS(RetailRoad);
LUMORA_INSTANTIATE_BACKENDS(TicketViewerRoad);

} // namespace
