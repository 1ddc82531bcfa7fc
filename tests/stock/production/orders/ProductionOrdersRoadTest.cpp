#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QStyle>
#include <QToolButton>

#include <functional>

#include "documents/base/TfrmRootOrder.h"
#include "documents/picklist/TfrmRootSelectOrder.h"
#include "framework/translation/SessionLanguage.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"
#include "documents/service/DocumentService.h"
#include "platform/dataset/DataSetHelpers.h"
#include "stock/production/orders/ProductionOrders.h"
#include "stock/production/orders/TfrmSCManuOrder.h"
#include "tests/documents/postings/support/PostingFixture.h"
#include "tests/stock/production/orders/PickPlan.h"
#include "tests/stock/production/planning/PlanningFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/RoadHarness.h"

using namespace lumora;
using namespace lumora::shell;
using lumora::stock::production::TfrmSCManuOrder;
using lumora::test::planning::rowsOf;

namespace {

// The administrator on the default account set, through the real wizard, with the main window.
class ProductionOrdersRoad : public test::RoadHarness {
protected:
    // A lamp of 2 shades (1.50 each) and 1 base (4.00), the workshop D1, and an approved plan of 100
    // lamps by 30 November 2026.
    QString lampPlan()
    {
        db::Connection& c = account();
        for (const auto& [goodsNo, cost] : {std::pair{"LAMP", 0.0}, {"SHADE", 1.5}, {"BASE", 4.0}})
            test::addGoods(c, QLatin1String(goodsNo), cost);
        c.execute(QStringLiteral("UPDATE JBGoods SET CombineFlag=1 WHERE GoodsNo='LAMP'"));
        c.execute(QStringLiteral("INSERT INTO JBGoodsCombine (GoodsNo, CGoodsNo, Quantity) VALUES ('LAMP', 'SHADE', 2), ('LAMP', 'BASE', 1)"));
        c.execute(QStringLiteral("INSERT INTO JBDepartMent (DepartmentNo, DepartmentCode, DepartmentName) VALUES ('D1', 'D1', ?)"),
                  {QString::fromUtf8("装配车间")});
        const documents::SaveResult plan =
            documents::DocumentService(c, startup->context().AccountOptions, QStringLiteral("system"), stock::production::SCMPlanType())
                .CreateAndApprove({{QStringLiteral("GoodsNo"), QStringLiteral("LAMP")},
                                   {QStringLiteral("Quantity"), 100},
                                   {QStringLiteral("FinishDate"), QStringLiteral("2026-11-30 00:00:00")}},
                                  {});
        EXPECT_TRUE(plan.saved()) << plan.error.toStdString();
        return plan.orderNo;
    }
};

// From the menu item to an approved order taken from a plan: "主生产计划" offers the plan, its 100
// lamps left bring the bill's materials for 100; with the workshop and start entered the order is
// saved at the materials' cost and approved, which books the 100 against the plan.
TEST_P(ProductionOrdersRoad, OrderFromAPlanThroughTheMenu)
{
    run([&](TfrmMain& main) {
        const QString planNo = lampPlan();
        ASSERT_FALSE(planNo.isEmpty());
        main.clickMenuItem(QStringLiteral("NSCMacOrder"));
        auto* order = workAreaWindow<TfrmSCManuOrder>(main);
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(order->objectName(), QStringLiteral("frmSCManuOrder"));

        order->bAdd->trigger();
        test::PickPlan(planNo, [&] { order->btBB->click(); });
        data::DataSet& header = order->dtsMain;
        EXPECT_EQ(header.value(QStringLiteral("MPlanOrderNo")).toString(), planNo);
        EXPECT_EQ(header.value(QStringLiteral("Quantity")).toDouble(), 100);
        {
            // As the department lookup and the date edit leave the header.
            const data::ChangeEventsDetached held(header, {QStringLiteral("DepartmentName")});
            header.setValue(QStringLiteral("DepartmentNo"), QStringLiteral("D1"));
            header.setValue(QStringLiteral("DepartmentName"), QString::fromUtf8("装配车间"));
            header.setValue(QStringLiteral("BeginDate"), QStringLiteral("2026-11-10 00:00:00"));
        }

        order->bSave->trigger();
        const QString orderNo = header.value(QStringLiteral("OrderNo")).toString();
        ASSERT_FALSE(orderNo.isEmpty()) << messages.titles().join(u'|').toStdString();
        EXPECT_EQ(rowsOf(account(), QStringLiteral("SELECT GoodsNo, Quantity FROM SCManuOrderDetail WHERE OrderNo=? ORDER BY GoodsNo"), {orderNo}), QStringList({QStringLiteral("BASE|100"), QStringLiteral("SHADE|200")}));
        EXPECT_EQ(test::moneyText(account(), QStringLiteral("SELECT CKAmount FROM SCManuOrder WHERE OrderNo=?"), {orderNo}),
                  QStringLiteral("700.0000"));
        EXPECT_EQ(account().scalar(QStringLiteral("SELECT SUBSTR(EndDate,1,10) FROM SCManuOrder WHERE OrderNo=?"), {orderNo}).toString(),
                  QStringLiteral("2026-11-30"));

        order->bCheck->trigger();
        EXPECT_EQ(account().scalar(QStringLiteral("SELECT CheckFlag FROM SCManuOrder WHERE OrderNo=?"), {orderNo}).toInt(), 1);
        EXPECT_EQ(account().scalar(QStringLiteral("SELECT ManuQuantity FROM SCMPlan WHERE OrderNo=?"), {planNo}).toDouble(), 100);
        EXPECT_FALSE(order->bRed->isVisible());
        EXPECT_TRUE(messages.titles().isEmpty()) << messages.titles().join(u'|').toStdString();
    });
}

// The administrator on the demonstration set: its manufacture order of 200 office sets from the
// consolidation plan is approved, complete and 198 of it received.
class ProductionOrdersDemoRoad : public test::RoadHarness {
protected:
    void chooseLogin() override { loginToDemoSet("ManuDemo", QString::fromUtf8("演示帐套")); }

    // What the order and the plan stand at, as text.
    QStringList stored()
    {
        return rowsOf(account(), QStringLiteral("SELECT OrderNo, COALESCE(Memo,''), COALESCE(CheckFlag,0), COALESCE(InAllFlag,0), "
                                                "COALESCE(InStoreQty,0), COALESCE(MPlanOrderNo,'') FROM SCManuOrder ORDER BY OrderNo"))
               + rowsOf(account(), QStringLiteral("SELECT OrderNo, ManuQuantity FROM SCMPlan ORDER BY OrderNo"));
    }
};

// "完工" on an order being entered, shown after the approved and complete order, and on an order
// being edited: refused as not approved, and the input stays as typed, still being entered (no
// un-approval offered); what the save then stores is the typed order alone, new and unapproved,
// linked to no plan, and the demonstration order and its plan stay as they were.
TEST_P(ProductionOrdersDemoRoad, CompletionRefusedWhileEnteringKeepsTheInput)
{
    run([&](TfrmMain& main) {
        auto* order = openFromMenu<TfrmSCManuOrder>(main, "NSCMacOrder", "frmSCManuOrder");
        ASSERT_NE(order, nullptr);
        const QString shown = account().scalar(QStringLiteral("SELECT OrderNo FROM SCManuOrder")).toString();
        order->bFirOrder->trigger();
        data::DataSet& header = order->dtsMain;
        ASSERT_EQ(header.value(QStringLiteral("OrderNo")).toString(), shown);
        ASSERT_EQ(header.value(QStringLiteral("InAllFlag")).toInt(), 1);
        const QStringList before = stored();

        order->bAdd->trigger();
        type(order->suidbMemo, QString::fromUtf8("追加的办公套件"));
        {
            // The workshop, the office set and the dates as their lookups and edits leave them.
            const data::ChangeEventsDetached held(header, {QStringLiteral("DepartmentName"), QStringLiteral("GoodsName"), QStringLiteral("Quantity")});
            header.setValue(QStringLiteral("DepartmentNo"), QStringLiteral("11110004"));
            header.setValue(QStringLiteral("GoodsNo"), QStringLiteral("1111000040"));
            header.setValue(QStringLiteral("Quantity"), 5);
            header.setValue(QStringLiteral("BeginDate"), QStringLiteral("2026-12-10 00:00:00"));
            header.setValue(QStringLiteral("EndDate"), QStringLiteral("2026-12-12 00:00:00"));
            header.setValue(QStringLiteral("OrderDate"), QStringLiteral("2026-12-09 09:00:00"));
        }
        const QString typedNumber = header.value(QStringLiteral("OrderNo")).toString();
        messages.clear();
        order->btAA->click();
        EXPECT_EQ(messages.titles(), QStringList(QString::fromUtf8("该单未审核")));
        EXPECT_EQ(header.value(QStringLiteral("OrderNo")).toString(), typedNumber);
        EXPECT_EQ(header.value(QStringLiteral("Memo")).toString(), QString::fromUtf8("追加的办公套件"));
        EXPECT_EQ(order->suidbMemo->text(), QString::fromUtf8("追加的办公套件"));
        EXPECT_EQ(header.value(QStringLiteral("GoodsNo")).toString(), QStringLiteral("1111000040"));
        EXPECT_TRUE(order->bSave->isEnabled());
        EXPECT_FALSE(order->bUnCheck->isEnabled());
        EXPECT_FALSE(order->imgCheck->isVisible());
        EXPECT_EQ(stored(), before);

        order->bSave->trigger();
        const QString saved = header.value(QStringLiteral("OrderNo")).toString();
        ASSERT_NE(saved, shown) << messages.titles().join(u'|').toStdString();
        EXPECT_EQ(rowsOf(account(), QStringLiteral("SELECT COALESCE(Memo,''), COALESCE(CheckFlag,0), COALESCE(InAllFlag,0), COALESCE(InStoreQty,0), "
                                                   "COALESCE(MPlanOrderNo,''), Quantity FROM SCManuOrder WHERE OrderNo=?"),
                         {saved}),
                  QStringList(QString::fromUtf8("追加的办公套件|0|0|0||5")));
        EXPECT_EQ(stored().filter(shown), before.filter(shown));
        EXPECT_EQ(rowsOf(account(), QStringLiteral("SELECT ManuQuantity FROM SCMPlan")), QStringList(QStringLiteral("200")));
        EXPECT_TRUE(order->bCheck->isEnabled());
        EXPECT_FALSE(order->bUnCheck->isEnabled());

        // Edited, the order is refused alike and keeps what was typed into it.
        order->bEdit->trigger();
        type(order->suidbMemo, QString::fromUtf8("改过的备注"));
        messages.clear();
        order->btAA->click();
        EXPECT_EQ(messages.titles(), QStringList(QString::fromUtf8("该单未审核")));
        EXPECT_EQ(order->suidbMemo->text(), QString::fromUtf8("改过的备注"));
        EXPECT_TRUE(order->bSave->isEnabled());
        order->bSave->trigger();
        EXPECT_EQ(rowsOf(account(), QStringLiteral("SELECT COALESCE(Memo,''), COALESCE(CheckFlag,0), COALESCE(InAllFlag,0) FROM SCManuOrder WHERE OrderNo=?"),
                         {saved}),
                  QStringList(QString::fromUtf8("改过的备注|0|0")));
        EXPECT_EQ(stored().filter(shown), before.filter(shown));
    });
}

// The plan and the manufacture order from the menu on a Chinese and on an English screen.
class ProductionWindowsRoad : public ProductionOrdersDemoRoad {
protected:
    // A plan has no lines: its tool bar stays at the top of the window with the header right under
    // it and the approver at the bottom, whatever the window shows (no plan, the approved plan, a
    // plan being entered, the entry cancelled).
    void planToolBarAtTheTop(int screen)
    {
        chooseLanguage(screen);
        run([&](TfrmMain& main) {
            auto* plan = openFromMenu<documents::TfrmRootOrder>(main, "NSCMainPlanOrder", "frmSCMPlan");
            ASSERT_NE(plan, nullptr);
            ASSERT_FALSE(plan->dbgDetail->isVisible());
            const auto atTheTop = [plan](const char* state) {
                SCOPED_TRACE(state);
                QApplication::processEvents();
                ASSERT_GT(plan->height(), 4 * plan->suitbHead->sizeHint().height());
                EXPECT_LE(plan->suitbAdd->mapTo(plan, QPoint(0, 0)).y(), 12);
                EXPECT_LE(plan->pnlMain->geometry().top() - plan->suitbHead->geometry().bottom(), 12);
                EXPECT_GE(plan->pnlBottom->geometry().bottom(), plan->height() - 12) << "the approver at the bottom";
            };
            atTheTop("no plan");
            plan->bLastOrder->trigger();
            ASSERT_EQ(plan->dtsMain.value(QStringLiteral("CheckFlag")).toInt(), 1);
            atTheTop("the approved plan");
            plan->bAdd->trigger();
            atTheTop("a plan being entered");
            plan->bCancel->trigger();
            atTheTop("the entry cancelled");
            // A picture of the approved plan for the documentation, where LUMORA_SCREENSHOT_DIR names a folder.
            plan->bLastOrder->trigger();
            if (const QString folder = qEnvironmentVariable("LUMORA_SCREENSHOT_DIR"); !folder.isEmpty())
                EXPECT_TRUE(plan->grab().save(QDir(folder).filePath(screen == LanguageEnglish ? QStringLiteral("plan-en.png")
                                                                                              : QStringLiteral("plan-zh.png"))));

            // A document with lines keeps them between the header and the bottom panel.
            auto* order = openFromMenu<TfrmSCManuOrder>(main, "NSCMacOrder", "frmSCManuOrder");
            ASSERT_NE(order, nullptr);
            QApplication::processEvents();
            const QWidget* below = order->pnlBarcodeInput->isVisible() ? order->pnlBarcodeInput : order->pnlBottom;
            EXPECT_LE(below->geometry().top() - order->dbgDetail->geometry().bottom(), 12);
        });
    }

    // The manufacture order's pick list, asked for every order of November and December, shows each
    // order's state whole: "Not Approved" as "未审核".
    void pickListShowsTheStateWhole(int screen, const QStringList& expected)
    {
        chooseLanguage(screen);
        run([&](TfrmMain& main) {
            const documents::SaveResult entered =
                documents::DocumentService(account(), startup->context().AccountOptions, QStringLiteral("system"),
                                           stock::production::SCManuOrderType())
                    .Save({{QStringLiteral("OrderDate"), QStringLiteral("2026-12-09 09:00:00")},
                           {QStringLiteral("DepartmentNo"), QStringLiteral("11110004")},
                           {QStringLiteral("GoodsNo"), QStringLiteral("1111000040")},
                           {QStringLiteral("Quantity"), 5},
                           {QStringLiteral("BeginDate"), QStringLiteral("2026-12-10 00:00:00")},
                           {QStringLiteral("EndDate"), QStringLiteral("2026-12-12 00:00:00")}},
                          {});
            ASSERT_TRUE(entered.saved()) << entered.error.toStdString();
            auto* order = openFromMenu<TfrmSCManuOrder>(main, "NSCMacOrder", "frmSCManuOrder");
            ASSERT_NE(order, nullptr);
            QStringList states;
            test::onModal<documents::TfrmRootSelectOrder>(
                [&](documents::TfrmRootSelectOrder& list) {
                    list.dbtBeginDate->setDate(QDate(2026, 11, 1));
                    list.dbtEndDate->setDate(QDate(2026, 12, 31));
                    list.suicmbStatus->setCurrentIndex(2);
                    list.btQueryClick();
                    const grid::DataGridView& grid = *list.dbgMain;
                    const int column = grid.dataSetModel()->columnOfField(QStringLiteral("CheckStatus"));
                    ASSERT_GE(column, 0);
                    // As a cell lays its text out: the focus frame's margin on either side.
                    const int margins = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1);
                    for (int row = 0; row < grid.model()->rowCount(); ++row) {
                        const QString state = grid.model()->index(row, column).data().toString();
                        states << state;
                        EXPECT_LE(grid.fontMetrics().horizontalAdvance(state) + margins, grid.columnWidth(column)) << state.toStdString();
                    }
                    list.suiButton6Click();
                },
                [&] { order->bQuery->trigger(); });
            states.removeDuplicates();
            states.sort();
            EXPECT_EQ(states, expected);
        });
    }
};

TEST_P(ProductionWindowsRoad, ThePlanToolBarStaysAtTheTop)
{
    planToolBarAtTheTop(LanguageChinese);
}

TEST_P(ProductionWindowsRoad, ThePlanToolBarStaysAtTheTopInEnglish)
{
    planToolBarAtTheTop(LanguageEnglish);
}

TEST_P(ProductionWindowsRoad, ThePickListShowsTheStateWhole)
{
    pickListShowsTheStateWhole(LanguageChinese, {QString::fromUtf8("已审核"), QString::fromUtf8("未审核")});
}

TEST_P(ProductionWindowsRoad, ThePickListShowsTheStateWholeInEnglish)
{
    pickListShowsTheStateWhole(LanguageEnglish, {QStringLiteral("Approved"), QStringLiteral("Not Approved")});
}

LUMORA_INSTANTIATE_BACKENDS(ProductionOrdersRoad);
LUMORA_INSTANTIATE_BACKENDS(ProductionOrdersDemoRoad);
LUMORA_INSTANTIATE_BACKENDS(ProductionWindowsRoad);

} // namespace
