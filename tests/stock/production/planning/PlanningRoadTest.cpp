/*
 * Drives the planning dialogs from the main window's menu and checks, mostly by SQL, what they
 * leave in the account set. A test seeds its documents where it needs them, then hands
 * test::onModal two callbacks: one that clicks the menu item and one that works on the dialog this
 * opens. Data has to be in the tables before the menu click, and row totals are taken beforehand
 * so that results are compared as differences. The fixtures build on PlanningRoad, which adds the
 * language choice and the small helpers for counting and ticking.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>

#include <functional>

#include "framework/translation/SessionLanguage.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"
#include "stock/production/planning/TfrmAutoCreatePlan.h"
#include "stock/production/planning/TfrmMRPCalculate.h"
#include "stock/production/planning/TfrmQrySCRequery.h"
#include "stock/production/planning/TfrmSCSOmrpBala.h"
#include "tests/stock/production/planning/PlanningFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/RoadHarness.h"
#include "tests/support/VisibleTexts.h"

using namespace lumora;
using namespace lumora::shell;
using namespace lumora::stock::production::planning;
using lumora::test::planning::rowsOf;

namespace {

// The administrator on the default account set, through the real wizard, with the main window.
class PlanningRoad : public test::RoadHarness {
protected:
    // Hides the harness's own run, so the base version is called by its qualified name. The
    // language is chosen first because the window is brought up by that call.
    void run(const std::function<void(TfrmMain&)>& drive, int language = LanguageChinese)
    {
        chooseLanguage(language);
        RoadHarness::run(drive);
    }

    // Reads the first value of any query as a number, so it serves for a flag as well as for
    // COUNT(*). Null reads as 0.
    int count(const QString& sql, const QVariantList& values = {}) { return account().scalar(sql, values).toInt(); }

    // Ticks through the data set rather than the grid. False means the screen did not offer the
    // order at all, which is why callers assert the result.
    static bool tick(data::DataSet& rows, const QString& orderNo)
    {
        if (!rows.locate(QStringLiteral("OrderNo"), orderNo))
            return false;
        // The edit applies to the record locate has just made current, and post completes it; the
        // buttons clicked afterwards then find the tick.
        rows.edit();
        rows.setValue(QStringLiteral("btSelect"), 1);
        rows.post();
        return true;
    }
};

// Must stay equal to the "SET" literal in addOfficeSet, where the goods row is created.
const QString kOfficeSet = QStringLiteral("SET");

// An office set of two notebooks and three pens (10% of the pens lost), 30 sets in a warehouse
// whose planning flag was never set (it counts).
void addOfficeSet(db::Connection& connection)
{
    for (const char* goodsNo : {"SET", "BOOK", "PEN"})
        test::addGoods(connection, QLatin1String(goodsNo));
    // The goods row has to exist by now, otherwise this UPDATE would match nothing.
    connection.execute(QStringLiteral("UPDATE JBGoods SET CombineFlag=1 WHERE GoodsNo=?"), {kOfficeSet});
    test::planning::addComponent(connection, kOfficeSet, QStringLiteral("BOOK"), 2);
    // Without loss 50 sets need 50 * 3 = 150 pens; the rate of 10 makes a run that counted loss
    // show a different figure.
    test::planning::addComponent(connection, kOfficeSet, QStringLiteral("PEN"), 3, 10);
    test::planning::addPlanningStock(connection, QStringLiteral("S1"), QVariant(), kOfficeSet, 30);
}

// From the menu item to a recorded run: nothing ticked is refused without a run; the ticked plan of
// 50 office sets becomes a run, under the number the field showed, with the need of each component
// of the set (loss not counted). The field then shows the number the next run takes.
TEST_P(PlanningRoad, MrpRunFromTheMenu)
{
    int runsBefore = 0;
    run([&](TfrmMain& main) {
        addOfficeSet(account());
        test::planning::addPlan(account(), QStringLiteral("SJ-ROAD"), kOfficeSet, 50, QStringLiteral("2026-12-05 00:00:00"));
        runsBefore = count(QStringLiteral("SELECT COUNT(*) FROM SCMrp"));
        test::onModal<TfrmMRPCalculate>(
            [&](TfrmMRPCalculate& dialog) {
                // Nothing is ticked yet, so this click must produce the message and leave the
                // number of runs unchanged.
                dialog.suiButton1->click();
                EXPECT_EQ(messages.titles(), QStringList(QString::fromUtf8("请选择【主生产计划】")));
                EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCMrp")), runsBefore);
                ASSERT_TRUE(tick(dialog.dtsMrpCalculate, QStringLiteral("SJ-ROAD")));
                // Read before the click, because after a run the field already shows the following
                // number.
                const QString runNo = dialog.edtMrpOrder->text();
                ASSERT_FALSE(runNo.isEmpty());
                dialog.suiButton1->click();
                // Both options are left as the dialog opens them, and the run records them as off.
                EXPECT_EQ(rowsOf(account(), QStringLiteral("SELECT IsSafe, IsLoss FROM SCMrp WHERE OrderNo=?"), {runNo}),
                          QStringList(QStringLiteral("0|0")));
                // 50 sets give 50 * 2 = 100 notebooks and 50 * 3 = 150 pens. Each need names the
                // plan it came from and falls on that plan's finish date.
                EXPECT_EQ(rowsOf(account(), QStringLiteral("SELECT OrderName, BillOrderNo, GoodsNo, Quantity, SUBSTR(WorkDate,1,10) FROM SCMrpDetail "
                                                           "WHERE OrderNo=? AND OrderName=? ORDER BY GoodsNo"),
                                 {runNo, QString::fromUtf8("物料需求")}),
                          QStringList({QString::fromUtf8("物料需求|SJ-ROAD|BOOK|100|2026-12-05"),
                                       QString::fromUtf8("物料需求|SJ-ROAD|PEN|150|2026-12-05")}));
                const QString nextNo = dialog.edtMrpOrder->text();
                EXPECT_NE(nextNo, runNo);
                // Ticked again so that the second run does not depend on what the first one left
                // selected.
                ASSERT_TRUE(tick(dialog.dtsMrpCalculate, QStringLiteral("SJ-ROAD")));
                dialog.suiButton1->click();
                // The number shown after the first run must be the one the second run is stored
                // under, and used once.
                EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCMrp WHERE OrderNo=?"), {nextNo}), 1);
                dialog.suiButton2->click();
            },
            [&] { main.clickMenuItem(QStringLiteral("MRP2")); });
        // Three clicks on the run button make two runs, since the first was refused.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCMrp")), runsBefore + 2);
    });
}

// "选择" is a check box: one click on its cell ticks the plan, another clears it, and nothing is typed
// into it; every column, the quantity last, fits the window.
TEST_P(PlanningRoad, MrpPlansAreTickedByOneClick)
{
    run([&](TfrmMain& main) {
        addOfficeSet(account());
        test::planning::addPlan(account(), QStringLiteral("SJ-ROAD"), kOfficeSet, 50, QStringLiteral("2026-12-05 00:00:00"));
        test::onModal<TfrmMRPCalculate>(
            [&](TfrmMRPCalculate& dialog) {
                // Lets pending layout finish, as the click position and the column widths below
                // are taken from the grid's geometry.
                QCoreApplication::processEvents();
                grid::DataGridView& grid = *dialog.dbgMrpCalculate;
                const auto& model = *grid.dataSetModel();
                data::DataSet& plans = dialog.dtsMrpCalculate;
                ASSERT_TRUE(plans.locate(QStringLiteral("OrderNo"), QStringLiteral("SJ-ROAD")));
                // The current record number serves as the model row, so the plan must be located
                // first. The column is looked up by field name and does not depend on the column
                // order.
                const QModelIndex cell = model.index(plans.recNo(), model.columnOfField(QStringLiteral("btSelect")));
                // The same cell is clicked twice: the first click must store 1, the second 0. The
                // value is read from the data set, so a mark that was only painted would not pass.
                for (const int expected : {1, 0}) {
                    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
                    EXPECT_EQ(plans.value(QStringLiteral("btSelect")).toInt(), expected);
                    // An editor would be a child of the viewport. A hidden one is allowed, so
                    // visibility is what is tested.
                    for (const QLineEdit* editor : grid.viewport()->findChildren<QLineEdit*>())
                        EXPECT_FALSE(editor->isVisible()) << "no text editor on the tick column";
                }
                const int quantity = model.columnOfField(QStringLiteral("Quantity"));
                // Left edge plus width is the column's right edge: a column at 400 that is 80 wide
                // needs a viewport of at least 480. As the quantity is the last column, the others
                // fit if it does.
                EXPECT_LE(grid.columnViewportPosition(quantity) + grid.columnWidth(quantity), grid.viewport()->width());
                dialog.suiButton2->click();
            },
            [&] { main.clickMenuItem(QStringLiteral("MRP2")); });
    });
}

// The consolidation wizard from its menu item through its three pages: an order of 100 office sets
// for 15 December is netted against the 30 in stock; confirming makes the proposal of 70 a plan and
// plans the line.
TEST_P(PlanningRoad, ConsolidationThroughItsThreePages)
{
    run([&](TfrmMain& main) {
        addOfficeSet(account());
        test::planning::addSalesOrder(account(), QStringLiteral("XS-ROAD"), QStringLiteral("2026-12-15 00:00:00"));
        test::planning::addSalesLine(account(), QStringLiteral("XS-ROAD"), 1, kOfficeSet, 100);
        // Taken before the wizard opens, so that the check after it counts only the plan made by
        // confirming.
        const int plansBefore = count(QStringLiteral("SELECT COUNT(*) FROM SCMPlan"));
        test::onModal<TfrmSCSOmrpBala>(
            [&](TfrmSCSOmrpBala& wizard) {
                EXPECT_EQ(wizard.PageCntrol1->currentWidget(), wizard.tbSelectOrder);
                ASSERT_TRUE(tick(wizard.dtsAutoPlan, QStringLiteral("XS-ROAD")));
                wizard.suiBtNext->click();
                // If the page did not turn, the messages shown so far are printed with the
                // failure, since they may tell why.
                ASSERT_EQ(wizard.PageCntrol1->currentWidget(), wizard.tbMrpPlanOrder) << messages.titles().join(u'|').toStdString();
                // 100 ordered less 30 in stock leaves 70, dated one day before the delivery of 15
                // December. The run key limits the rows to those of this wizard.
                EXPECT_EQ(rowsOf(account(), QStringLiteral("SELECT SUBSTR(WorkDate,1,10), Quantity FROM SCMrpPlanBala "
                                                           "WHERE RunKey=? AND OrderName=? ORDER BY BalaNo"),
                                 {wizard.run().runKey(), QString::fromUtf8("建议生产")}),
                          QStringList(QStringLiteral("2026-12-14|70")));
                // Only the set itself is proposed here; its notebooks and pens do not appear as
                // suggestions.
                EXPECT_EQ(wizard.dtsSCSuggest.recordCount(), 1);
                wizard.suiBtMrpNext->click();
                ASSERT_EQ(wizard.PageCntrol1->currentWidget(), wizard.tbOK);
                wizard.suiButton1->click();
            },
            [&] { main.clickMenuItem(QStringLiteral("N9")); });
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCMPlan")), plansBefore + 1);
        EXPECT_EQ(count(QStringLiteral("SELECT PlanFlag FROM XSOrderDetail WHERE OrderNo='XS-ROAD'")), 1);
        // Confirming must leave no provisional balance rows. COALESCE counts a row whose flag was
        // never set as provisional too.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCMrpPlanBala WHERE COALESCE(IsZhenghe,0)=0")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCMrpOrder_Temp")), 0);
    });
}

// A confirmation with no sales order chosen consolidates nothing and says so, in the screen's
// language; no plan is made and no line planned.
class ConsolidationOfNoOrder : public PlanningRoad {
protected:
    // Walks the wizard to its confirmation without ticking anything, then compares the message and
    // the tables. The message is passed in because its wording depends on the language.
    void confirm(int language, const char* message)
    {
        run(
            [&](TfrmMain& main) {
                addOfficeSet(account());
                test::planning::addSalesOrder(account(), QStringLiteral("XS-ROAD"), QStringLiteral("2026-12-15 00:00:00"));
                // The order is there to be chosen, so the outcome comes from the missing tick and
                // not from an empty list.
                test::planning::addSalesLine(account(), QStringLiteral("XS-ROAD"), 1, kOfficeSet, 100);
                const int plansBefore = count(QStringLiteral("SELECT COUNT(*) FROM SCMPlan"));
                test::onModal<TfrmSCSOmrpBala>(
                    [&](TfrmSCSOmrpBala& wizard) {
                        // The wizard moves on even with nothing ticked; the page then simply has
                        // no suggestions.
                        wizard.suiBtNext->click();
                        ASSERT_EQ(wizard.PageCntrol1->currentWidget(), wizard.tbMrpPlanOrder);
                        EXPECT_EQ(wizard.dtsSCSuggest.recordCount(), 0);
                        wizard.suiBtMrpNext->click();
                        // Drops whatever the earlier pages reported, so the comparison below sees
                        // only the messages of the confirmation.
                        messages.clear();
                        wizard.suiButton1->click();
                        EXPECT_EQ(messages.titles(), QStringList(QString::fromUtf8(message)));
                    },
                    [&] { main.clickMenuItem(QStringLiteral("N9")); });
                EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCMPlan")), plansBefore);
                // The untouched line must still be unplanned, whether its flag is stored as 0 or
                // as Null.
                EXPECT_EQ(count(QStringLiteral("SELECT COALESCE(PlanFlag,0) FROM XSOrderDetail WHERE OrderNo='XS-ROAD'")), 0);
            },
            language);
    }
};

TEST_P(ConsolidationOfNoOrder, SaysNothingWasConsolidated)
{
    confirm(LanguageChinese, "没有整合任何销售订单！");
}

TEST_P(ConsolidationOfNoOrder, SaysNothingWasConsolidatedInEnglish)
{
    confirm(LanguageEnglish, "No sales order was consolidated!");
}

// The confirmation page points to the query of the consolidated goods by the name its menu item
// shows, in the screen's language, and nothing on the page stays Chinese on an English screen.
class ConsolidationConfirmation : public PlanningRoad {
protected:
    // Builds the expected name from the menu item's own text instead of a literal, so a renamed
    // item still has to match the page. The quotation marks are passed in because they differ by
    // language. No order is seeded, as the page is reached without one.
    void check(int language, const char* opening, const char* closing)
    {
        run(
            [&](TfrmMain& main) {
                // The action must exist before its text is read below; the assertion ends the
                // callback if it does not.
                QAction* query = main.menuAction(QStringLiteral("N12"));
                ASSERT_NE(query, nullptr);
                const QString named = QString::fromUtf8(opening) + query->text() + QString::fromUtf8(closing);
                test::onModal<TfrmSCSOmrpBala>(
                    [&](TfrmSCSOmrpBala& wizard) {
                        wizard.suiBtNext->click();
                        wizard.suiBtMrpNext->click();
                        ASSERT_EQ(wizard.PageCntrol1->currentWidget(), wizard.tbOK);
                        QStringList notes;
                        // The search goes through nested widgets, so labels inside panels on the
                        // page are included.
                        for (const QLabel* note : wizard.tbOK->findChildren<QLabel*>())
                            notes << note->text();
                        // The filter matches part of a text, so the name may stand inside a longer
                        // sentence, but exactly one label may contain it in quotes. All the labels
                        // are printed on failure.
                        EXPECT_EQ(notes.filter(named).size(), 1) << notes.join(u'|').toStdString();
                        if (language == LanguageEnglish) {
                            EXPECT_EQ(test::VisibleChineseTexts(*wizard.tbOK), QStringList());
                        }
                        // Leaves the wizard without confirming, since only the wording matters
                        // here.
                        wizard.reject();
                    },
                    [&] { main.clickMenuItem(QStringLiteral("N9")); });
            },
            language);
    }
};

TEST_P(ConsolidationConfirmation, NamesTheQueryAsItsMenuItem)
{
    // Chinese text sets the name in curly quotation marks, the English one in straight ones.
    check(LanguageChinese, "“", "”");
}

TEST_P(ConsolidationConfirmation, NamesTheQueryAsItsMenuItemInEnglish)
{
    check(LanguageEnglish, "\"", "\"");
}

// Pictures of the wizard's proposals and of the projection it opens on them, in the screen's
// language (the office set named as people of that language would have named it).
struct Picture {
    int language;
    const char* wizardFile;
    const char* projectionFile;
    // Written to the goods row before the wizard opens. The name and unit appear as data on the
    // screens, so an English picture needs English values to pass the check for Chinese texts.
    const char* name;
    const char* unit;
};

class PlanningPictures : public PlanningRoad {
protected:
    // Opens the wizard up to its proposals, then the projection on top of it, and hands each
    // window to save. The checks run whether or not pictures are stored.
    void take(const Picture& picture)
    {
        if (backend() != db::Backend::Sqlite)
            GTEST_SKIP() << "one engine is enough for pictures";
        // When the variable is unset the folder is empty: the windows are still grabbed and
        // checked, but no file is written.
        const QString folder = qEnvironmentVariable("LUMORA_SCREENSHOT_DIR");
        const auto save = [&](QWidget& window, const char* file) {
            // Handling one event can queue others, such as a repaint after a layout, so several
            // rounds are run before the window is grabbed.
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            // Checked on the English screens only, and before the grab, with the file name telling
            // which window failed.
            if (picture.language == LanguageEnglish) {
                EXPECT_EQ(test::VisibleChineseTexts(window), QStringList()) << file;
            }
            const QPixmap shot = window.grab();
            EXPECT_FALSE(shot.isNull());
            if (!folder.isEmpty()) {
                EXPECT_TRUE(shot.save(QDir(folder).filePath(QString::fromLatin1(file))));
            }
        };
        run(
            [&](TfrmMain& main) {
                addOfficeSet(account());
                account().execute(QStringLiteral("UPDATE JBGoods SET GoodsName=?, BaseUnit=?, Model='' WHERE GoodsNo=?"),
                                  {QString::fromUtf8(picture.name), QString::fromUtf8(picture.unit), kOfficeSet});
                test::planning::addSalesOrder(account(), QStringLiteral("XS-PIC"), QStringLiteral("2026-12-15 00:00:00"));
                test::planning::addSalesLine(account(), QStringLiteral("XS-PIC"), 1, kOfficeSet, 100);
                test::onModal<TfrmSCSOmrpBala>(
                    [&](TfrmSCSOmrpBala& wizard) {
                        ASSERT_TRUE(tick(wizard.dtsAutoPlan, QStringLiteral("XS-PIC")));
                        wizard.suiBtNext->click();
                        ASSERT_EQ(wizard.PageCntrol1->currentWidget(), wizard.tbMrpPlanOrder);
                        save(wizard, picture.wizardFile);
                        // A second modal window inside the first: the projection is handled and
                        // closed while the wizard's callback is still running, and the wizard is
                        // closed after it.
                        test::onModal<TfrmQrySCRequery>(
                            [&](TfrmQrySCRequery& projection) {
                                // A fixed size keeps the picture independent of the size the
                                // window opens with.
                                projection.resize(900, 560);
                                // Makes sure the projection has rows to show, so that the picture
                                // is not of an empty grid.
                                EXPECT_GT(projection.dtsTSSTQty.recordCount(), 3);
                                save(projection, picture.projectionFile);
                                projection.reject();
                            },
                            [&] { wizard.suiButton4->click(); });
                        wizard.reject();
                    },
                    [&] { main.clickMenuItem(QStringLiteral("N9")); });
            },
            picture.language);
    }
};

TEST_P(PlanningPictures, InChinese)
{
    take({LanguageChinese, "planning-wizard-zh.png", "planning-projection-zh.png", "墨林办公文具套装", "套"});
}

TEST_P(PlanningPictures, InEnglish)
{
    take({LanguageEnglish, "planning-wizard-en.png", "planning-projection-en.png", "Office stationery set", "set"});
}

// A parameterized test runs only for a fixture that is instantiated, and a derived fixture does
// not take over its base's instantiation. A new fixture class therefore needs its own line here.
LUMORA_INSTANTIATE_BACKENDS(PlanningPictures);
LUMORA_INSTANTIATE_BACKENDS(PlanningRoad);
LUMORA_INSTANTIATE_BACKENDS(ConsolidationOfNoOrder);
LUMORA_INSTANTIATE_BACKENDS(ConsolidationConfirmation);

} // namespace
