/*
 * Drives the retail windows as an operator would, by clicks, column sorts and triggered actions,
 * and checks what the screen shows against the database or an exported workbook. Each test first
 * writes its tickets or shifts through PosFrontEnd, and some then adjust columns with plain SQL.
 * Windows take their user and options from the shared form context, so a test changes that context
 * or the session language before it opens a window. Messages, file dialogs and refresh notices go
 * through objects of the fixture, which the tests prepare beforehand and read afterwards.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "backoffice/retail/RegisterRetailWindows.h"
#include "backoffice/retail/dayend/DayEndWindows.h"
#include "backoffice/retail/dayend/RetailDayEnd.h"
#include "backoffice/retail/tickets/PosFrontEnd.h"
#include "backoffice/retail/tickets/TicketWindows.h"
#include "documents/picklist/TfrmRootSelectOrder.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/windows/WindowRegistry.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"
#include "platform/workbook/WorkbookReader.h"
#include "tests/backoffice/retail/RetailFixture.h"
#include "tests/masterdata/MasterDataTest.h"
#include "tests/support/CostRightOperators.h"
#include "tests/support/OnModal.h"
#include "tests/support/Utf8.h"
#include "tests/support/VisibleTexts.h"

using namespace lumora;
using namespace lumora::retail;

namespace {

using test::u;

// The retail masters under an administrator's window context.
class RetailWindowsTest : public test::MasterDataTest {
protected:
    // The masters go into the database before the options are set on the form context. Since the
    // options are assigned as a whole, OrgDptNo has to be filled in after that assignment or it
    // would be overwritten.
    void SetUp() override
    {
        MasterDataTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        test::CreateRetailMasters(conn());
        form.AccountOptions = test::RetailOptions();
        form.AccountOptions.OrgDptNo = QStringLiteral("1234");
    }
    // Writes a ticket of one line at price 10 with a fixed time, so tests differ only in number,
    // goods and quantity. A quantity of 150 gives an amount of 1500.
    void writeTicket(const QString& orderNo, const QString& goodsNo, double quantity)
    {
        PosFrontEnd(conn()).WriteTicket(test::Ticket(orderNo, QStringLiteral("2026-11-02 10:00:00"), QStringLiteral("W1"), QString(),
                                                     {test::TicketLine(goodsNo, quantity, 10)}));
    }
    // Walks the set in its current order, so the result shows the sort as well as the values. The
    // walk moves the set's own cursor and does not put it back.
    static QStringList column(data::DataSet& set, const char* field)
    {
        QStringList values;
        for (set.first(); !set.eof(); set.next())
            values << set.value(QLatin1String(field)).toString();
        return values;
    }
};

// The shift log sorts by a title and then by a second one added with Ctrl, and keeps that sort
// when it is queried again.
TEST_P(RetailWindowsTest, ShiftLogSortsByTwoColumns)
{
    PosFrontEnd front(conn());
    conn().execute(QStringLiteral("INSERT INTO QTShop (ShopNo, ShopCode, ShopNAme, StoreNo) VALUES ('P2', 'P2', 'Arcade', 'W2')"));
    // The shift times cross the shop order on purpose of the check: S4 is written last but starts
    // first, and each shop has two shifts, so the second sort column has something to decide
    // within both shops.
    const struct {
        const char* no;
        const char* shop;
        const char* on;
    } shifts[] = {{"S1", "P1", "2026-11-02 08:00:00"}, {"S2", "P2", "2026-11-03 08:00:00"}, {"S3", "P1", "2026-11-04 08:00:00"},
                  {"S4", "P2", "2026-11-01 08:00:00"}};
    for (const auto& s : shifts) {
        PosShift shift;
        shift.orderNo = QLatin1String(s.no);
        shift.shopNo = QLatin1String(s.shop);
        shift.onTime = QDateTime::fromString(QLatin1String(s.on), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        front.WriteShift(shift);
    }
    TfrmQTOnOverLog log(form);
    log.show();
    QApplication::processEvents();
    grid::DataSetModel* model = log.gdSystemLog->dataSetModel();
    ASSERT_NE(model, nullptr);
    model->clickSortColumn(model->columnOfField(QStringLiteral("ShopName")), false);
    // The first Ctrl click adds OnTime as the second sort column, ascending; the next one turns it
    // to descending. ShopName stays the leading column throughout.
    model->clickSortColumn(model->columnOfField(QStringLiteral("OnTime")), true);
    model->clickSortColumn(model->columnOfField(QStringLiteral("OnTime")), true);
    // Arcade (P2) comes first with its later shift ahead, S2 of 3 November before S4 of 1
    // November. The other shop follows with S3 of 4 November before S1 of 2 November. With OnTime
    // ascending, both pairs would be swapped.
    const QStringList sorted{QStringLiteral("S2"), QStringLiteral("S4"), QStringLiteral("S3"), QStringLiteral("S1")};
    EXPECT_EQ(column(log.dtsSystemLog, "OrderNo"), sorted);
    // Runs the log's query again, which reloads the rows; the same order must come back without
    // another click on a title.
    log.suiButton1Click();
    EXPECT_EQ(column(log.dtsSystemLog, "OrderNo"), sorted) << "the sort survives a new query";
}

// The day-end window's check shows its findings and the negative-stock list, which exports to
// .xlsx; the goods put right, the window settles the tickets and open ticket views follow.
TEST_P(RetailWindowsTest, DayEndWindowChecksExportsAndSettles)
{
    writeTicket(QStringLiteral("T1"), QStringLiteral("G1"), 150);
    writeTicket(QStringLiteral("T2"), QStringLiteral("G2"), 2);
    // Gives T2 an employee number that the check is expected to report, so one press of the check
    // button yields two findings: this one and the stock shortage caused by T1.
    conn().execute(QStringLiteral("UPDATE QTSaleORder SET EmployeeNo='E9' WHERE OrderNo='T2'"));
    TfrmQTDaySale_Total dayEnd(form);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("check.xlsx"));
    // The second callback presses the check button and the first works on the list which that
    // opens. The list has to be closed in there so that the press can come to its end.
    test::onModal<TfrmQTSaleCheck>(
        [&](TfrmQTSaleCheck& list) {
            EXPECT_EQ(column(list.dtsQTSaleCheck, "GoodsCode"), QStringList{QStringLiteral("G1")});
            // Selling 150 pieces leaves -50, which means 100 were in stock. G2 is absent from the
            // list, so the 2 pieces on T2 cause no shortage.
            EXPECT_EQ(list.dtsQTSaleCheck.value(QStringLiteral("Quantity")).toDouble(), -50);
            // The answer to the file dialog is set before the export button is clicked, because
            // the click itself asks for the file.
            dialogs.answerFile(file);
            list.suiButton1->click();
            list.close();
        },
        [&] { dayEnd.suiButton2->click(); });
    EXPECT_TRUE(messages.titles().contains(u("系统在检查导购员资料时发生错误！某些导购员可能后台已删除")));
    EXPECT_TRUE(messages.titles().contains(u("系统在检查库存时发生错误！某些商品可能产生负库存")));
    const workbook::ReadResult read = workbook::readXlsx(file);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    const workbook::SheetTable table = workbook::sheetTable(read.workbook.worksheet(0));
    // One short article means one data row. This is an ASSERT, so with a different row count the
    // test stops before it goes on to the settlement.
    ASSERT_EQ(table.rows.size(), 1u);
    // column() gives -1 for a caption that is not in the sheet; the captions found are printed to
    // show what was exported instead.
    EXPECT_NE(table.column(u("商品编号")), -1) << table.captions.join(QLatin1Char(',')).toStdString();

    // Removes both findings: T1 now sells 1 piece instead of 150, and T2 names employee E1.
    // Without this the settlement would meet the same data the check has just complained about.
    conn().execute(QStringLiteral("UPDATE QTSaleORderDetail SET Quantity=1, Amount=10 WHERE OrderNo='T1'"));
    conn().execute(QStringLiteral("UPDATE QTSaleORder SET EmployeeNo='E1' WHERE OrderNo='T2'"));
    // Drops the messages of the check, so that last() below can only be a message of the
    // settlement.
    messages.clear();
    // Stands for an open ticket view: it subscribes to the ticket table and counts how often it is
    // told to reload.
    QObject viewer;
    int reopened = 0;
    refresh.subscribe(&viewer, {QStringLiteral("QTSaleORder")}, [&] { ++reopened; });
    dayEnd.suiButton1->click();
    EXPECT_EQ(messages.last().title, u("零售数据日结完毕"));
    EXPECT_EQ(reopened, 1) << "an open ticket view follows the settlement";
    // Both tickets carry the flag now, so the second press below finds nothing left to settle and
    // says so.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM QTSaleORder WHERE TotalFlag=1")).toInt(), 2);
    dayEnd.suiButton1->click();
    EXPECT_EQ(messages.last().title, u("没有汇总的零售数据"));
}

// The ticket list and the ticket viewer speak the screen's language: the settlement state and the
// built-in administrator in words of the screen, a ticket's cashier, recorded by number, by name.
TEST_P(RetailWindowsTest, TicketListAndViewerShowNamesInTheScreensLanguage)
{
    // Clears the cashiers first, so that K1 is the only one and its name is known to the test.
    conn().execute(QStringLiteral("DELETE FROM QTCashier"));
    conn().execute(QStringLiteral("INSERT INTO QTCashier (CashierNo, CashierCode, CashierName, ShopNo) VALUES ('K1', '01', 'Chen Jing', 'P1')"));
    writeTicket(QStringLiteral("T1"), QStringLiteral("G1"), 1);
    // Settling between the two writes is what makes the states differ: T1 exists and gets settled,
    // while T2 is written afterwards and stays pending.
    ASSERT_TRUE(RetailDayEnd(conn(), form.AccountOptions, QStringLiteral("checker")).Settle().settled);
    writeTicket(QStringLiteral("T2"), QStringLiteral("G1"), 1);
    // The front end records its cashier by number; a document made by the administrator on a
    // Chinese screen keeps the Chinese name.
    conn().execute(QStringLiteral("UPDATE QTSaleORder SET Operator='K1' WHERE OrderNo='T1'"));
    conn().execute(QStringLiteral("UPDATE QTSaleORder SET Operator=? WHERE OrderNo='T2'"), {u("系统管理员")});
    windows::WindowRegistry registry;
    windows::SessionServices services;
    services.formContext = [this]() -> const forms::FormContext& { return form; };
    RegisterRetailWindows(registry, services);
    // A cashier's name is data and reads the same in both languages, while the state words and the
    // built-in administrator change with the screen.
    const struct {
        int language;
        QStringList states;      // T1, T2
        QStringList preparedBy;  // T1, T2
    } cases[] = {
        {LanguageChinese, {u("已日结"), u("未日结")}, {QStringLiteral("Chen Jing"), u("系统管理员")}},
        {LanguageEnglish, {QStringLiteral("Settled"), QStringLiteral("Pending")}, {QStringLiteral("Chen Jing"), QStringLiteral("System Administrator")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // Set before the list and the viewers are created and kept until the end of the pass, so
        // everything opened in this pass uses the one language.
        ScopedSessionLanguage session(c.language);
        std::unique_ptr<documents::TfrmRootSelectOrder> list = documents::CreateSelectOrder(QStringLiteral("TfrmSelectQTSaleORder"), form);
        ASSERT_TRUE(list);
        list->setAttribute(Qt::WA_DeleteOnClose, false);
        list->show();
        // Both tickets are dated 2 November 2026, so the range must be set to that month before
        // the query runs; otherwise the result would depend on the dates the list starts with.
        list->dbtBeginDate->setDate(QDate(2026, 11, 1));
        list->dbtEndDate->setDate(QDate(2026, 11, 30));
        list->btQueryClick();
        QApplication::processEvents();
        data::DataSet& tickets = list->dtsMain;
        QStringList states;
        for (const char* orderNo : {"T1", "T2"}) {
            // locate() moves the cursor to the ticket, and recNo() then gives the row whose
            // display text is read. The text is taken as displayed, not as stored, since the
            // stored flag has no language.
            ASSERT_TRUE(tickets.locate({QStringLiteral("OrderNo")}, {QLatin1String(orderNo)}));
            states << tickets.displayTextAt(tickets.recNo(), tickets.fieldIndex(QStringLiteral("TotalStatus")));
        }
        EXPECT_EQ(states, c.states);
        list->close();

        QStringList preparedBy;
        for (const char* orderNo : {"T1", "T2"}) {
            windows::WindowRequest request;
            request.orderNo = QLatin1String(orderNo);
            // The factory gets no parent, so the unique_ptr is the sole owner. If the factory made
            // another kind of window, the cast would give null and the ASSERT would end the test.
            std::unique_ptr<TfrmQTSaleOrder> viewer(
                qobject_cast<TfrmQTSaleOrder*>((*registry.factory(QStringLiteral("TfrmQTSaleOrder")))(nullptr, request)));
            ASSERT_TRUE(viewer);
            viewer->setAttribute(Qt::WA_DeleteOnClose, false);
            viewer->show();
            QApplication::processEvents();
            preparedBy << viewer->suidbOperator->text();
            viewer->close();
        }
        EXPECT_EQ(preparedBy, c.preparedBy);
    }
    // T2 has just been displayed as "System Administrator" on the English screen; its row must
    // still hold the Chinese name.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Operator FROM QTSaleORder WHERE OrderNo='T2'")).toString(), u("系统管理员"))
        << "what is shown is never written";
}

// The viewer runs from the ticket kind, which is read-only: on a pending ticket nothing enters,
// edits, approves, reverses or copies it, by button or by the actions' shortcuts, and no approver
// is shown; deleting stays offered.
TEST_P(RetailWindowsTest, TicketViewerOffersNoChange)
{
    writeTicket(QStringLiteral("T1"), QStringLiteral("G1"), 1);
    windows::WindowRegistry registry;
    windows::SessionServices services;
    services.formContext = [this]() -> const forms::FormContext& { return form; };
    RegisterRetailWindows(registry, services);
    windows::WindowRequest request;
    request.orderNo = QStringLiteral("T1");
    std::unique_ptr<TfrmQTSaleOrder> viewer(qobject_cast<TfrmQTSaleOrder*>((*registry.factory(QStringLiteral("TfrmQTSaleOrder")))(nullptr, request)));
    ASSERT_TRUE(viewer);
    viewer->setAttribute(Qt::WA_DeleteOnClose, false);
    viewer->show();
    QApplication::processEvents();
    ASSERT_EQ(viewer->dtsMain.value(QStringLiteral("OrderNo")).toString(), QStringLiteral("T1"));
    // isVisibleTo() asks whether a button would show if the viewer does, so a button hidden
    // through its toolbar or panel counts as hidden too.
    for (QToolButton* button : {viewer->suitbAdd, viewer->suitbEdit, viewer->suitbDeleteLine, viewer->suitbCancel, viewer->suitbSave,
                                viewer->suitbPrc, viewer->ToolButton1, viewer->suitbCopyOrder, viewer->suitbRed})
        EXPECT_FALSE(button->isVisibleTo(viewer.get())) << button->objectName().toStdString();
    EXPECT_FALSE(viewer->pnlBottom->isVisibleTo(viewer.get()));
    // Hiding a button does not stop its action's shortcut, so the actions are tested on their own.
    // Each must be disabled and is triggered all the same; the checks after the loop prove that
    // nothing came of it.
    for (QAction* action : {viewer->bAdd, viewer->bEdit, viewer->bDeleteLine, viewer->bCancel, viewer->bSave, viewer->bCheck, viewer->bUnCheck,
                            viewer->bRed, viewer->bCopy}) {
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
        action->trigger();
    }
    // Mode 0 after all the triggers means the viewer never stayed in an entering or editing state.
    EXPECT_EQ(viewer->editMode(), 0);
    EXPECT_FALSE(viewer->imgCheck->isVisibleTo(viewer.get())) << "a ticket is never shown approved";
    EXPECT_EQ(viewer->dtsMain.value(QStringLiteral("OrderNo")).toString(), QStringLiteral("T1"));
    EXPECT_TRUE(viewer->bDeleteOrder->isEnabled());
    // No message either: the triggers neither asked for a confirmation nor reported a refusal.
    EXPECT_EQ(messages.count(), 0);
    viewer->close();
}

// A ticket's lines show their cost price and cost amount, in the viewer and in what it exports, only
// to an operator holding the cost-price right: "******" to one holding every other right.
TEST_P(RetailWindowsTest, TicketCostsFollowTheCostPriceRight)
{
    writeTicket(QStringLiteral("T1"), QStringLiteral("G1"), 3);
    // Writes the costs straight to the line so that the expected figures are known: 3 pieces at 5
    // make 15.
    conn().execute(QStringLiteral("UPDATE QTSaleORderDetail SET CKPrice=5, CKAmount=15 WHERE OrderNo='T1'"));
    const test::CostRightOperators operators = test::AddCostRightOperators(conn());
    windows::WindowRegistry registry;
    windows::SessionServices services;
    services.formContext = [this]() -> const forms::FormContext& { return form; };
    RegisterRetailWindows(registry, services);
    QTemporaryDir folder;
    for (const bool right : {false, true}) {
        // The user is switched before the viewer is created. The form context is handed out by
        // reference, so the factory sees the new user without another registration.
        form.SessionUser = right ? operators.withRight : operators.withoutRight;
        SCOPED_TRACE(form.SessionUser.UserCode.toStdString());
        windows::WindowRequest request;
        request.orderNo = QStringLiteral("T1");
        std::unique_ptr<TfrmQTSaleOrder> viewer(
            qobject_cast<TfrmQTSaleOrder*>((*registry.factory(QStringLiteral("TfrmQTSaleOrder")))(nullptr, request)));
        ASSERT_TRUE(viewer);
        viewer->setAttribute(Qt::WA_DeleteOnClose, false);
        viewer->show();
        ASSERT_EQ(viewer->dtsMain.value(QStringLiteral("OrderNo")).toString(), QStringLiteral("T1"));
        const grid::DataSetModel& model = *viewer->dbgDetail->dataSetModel();
        // The user code names the file, which keeps the two exports apart; a failed second export
        // cannot be hidden by the first one's file.
        const QString path = folder.filePath(form.SessionUser.UserCode + QStringLiteral(".xlsx"));
        dialogs.answerFile(path);
        viewer->bExcel->trigger();
        const workbook::ReadResult read = workbook::readWorkbook(path);
        ASSERT_TRUE(read.ok()) << read.error.toStdString();
        const workbook::SheetTable sheet = workbook::sheetTable(read.workbook.worksheet(0));
        // Screen and workbook are compared separately: the grid shows the amount as the text
        // "15.00", while the cell holds the number 15. Without the right both hold the text
        // "******", so the export does not reveal what the grid masks.
        const struct {
            const char* field;
            const char* shown;
            workbook::CellValue exported;
        } costs[] = {{"CKPrice", "5", workbook::CellValue::number(5)}, {"CKAmount", "15.00", workbook::CellValue::number(15)}};
        for (const auto& cost : costs) {
            // The column is found by field name and its title then finds the same column in the
            // sheet, so the test does not depend on the column order.
            const int column = model.columnOfField(QLatin1String(cost.field));
            ASSERT_GE(column, 0) << cost.field;
            EXPECT_EQ(model.index(0, column).data().toString(), right ? QLatin1String(cost.shown) : QStringLiteral("******")) << cost.field;
            EXPECT_EQ(sheet.value(0, model.columnTitle(column)), right ? cost.exported : workbook::CellValue::text(QStringLiteral("******")))
                << cost.field;
        }
        viewer->close();
    }
}

// The ticket viewer on a settled ticket (its cashier by name) and the check's negative-stock list,
// on a Chinese and an English screen.
TEST_P(RetailWindowsTest, TicketViewerAndCheckListScreenshots)
{
    // The windows look the same whichever database is behind them, so the other backends skip this
    // test.
    if (backend() != db::Backend::Sqlite)
        GTEST_SKIP() << "one engine is enough for pictures";
    windows::WindowRegistry registry;
    windows::SessionServices services;
    services.formContext = [this]() -> const forms::FormContext& { return form; };
    RegisterRetailWindows(registry, services);
    PosFrontEnd front(conn());
    // Covers what a ticket picture should show: an ordinary line, a line with a further figure of
    // 90, a returned line with quantity -1, and a rounding-off of 0.5.
    PosTicket ticket = test::Ticket(QStringLiteral("T1"), QStringLiteral("2026-11-02 10:00:00"), QStringLiteral("W1"), QStringLiteral("E1"),
                                    {test::TicketLine(QStringLiteral("G1"), 2, 10, 0), test::TicketLine(QStringLiteral("G2"), 1, 18, 90),
                                     test::TicketLine(QStringLiteral("G3"), -1, 15)},
                                    0.5);
    front.WriteTicket(ticket);
    ASSERT_TRUE(RetailDayEnd(conn(), form.AccountOptions, QStringLiteral("checker")).Settle().settled);
    // Written after the settlement, so it stays pending and its 150 pieces of G1 give the check
    // list its one row.
    writeTicket(QStringLiteral("T2"), QStringLiteral("G1"), 150);
    // Without the variable the folder is empty and no picture is saved, but all the checks below
    // still run.
    const QString folder = qEnvironmentVariable("LUMORA_SCREENSHOT_DIR");
    for (const auto& [language, suffix] : {std::pair{LanguageChinese, "zh"}, std::pair{LanguageEnglish, "en"}}) {
        ScopedSessionLanguage session(language);
        const bool english = language == LanguageEnglish;
        // The cashier is written anew for each language, and the old row has to go first or K1
        // would exist twice. The name is data that no translation changes, so a Chinese one would
        // be found among the visible texts of the English screen.
        conn().execute(QStringLiteral("DELETE FROM QTCashier"));
        conn().execute(QStringLiteral("INSERT INTO QTCashier (CashierNo, CashierCode, CashierName, ShopNo) VALUES ('K1', '01', ?, 'P1')"),
                       {english ? QStringLiteral("Chen Jing") : u("陈静")});
        windows::WindowRequest request;
        request.orderNo = QStringLiteral("T1");
        std::unique_ptr<TfrmQTSaleOrder> viewer(qobject_cast<TfrmQTSaleOrder*>((*registry.factory(QStringLiteral("TfrmQTSaleOrder")))(nullptr, request)));
        ASSERT_TRUE(viewer);
        viewer->setAttribute(Qt::WA_DeleteOnClose, false);
        viewer->resize(900, 520);
        viewer->show();
        QApplication::processEvents();
        EXPECT_EQ(viewer->dtsMain.value(QStringLiteral("OrderNo")).toString(), QStringLiteral("T1"));
        EXPECT_EQ(viewer->dtsMain.value(QStringLiteral("CashierName")).toString(), english ? QStringLiteral("Chen Jing") : u("陈静"));
        if (english) {
            EXPECT_EQ(test::VisibleChineseTexts(*viewer), QStringList());
        }
        if (!folder.isEmpty()) {
            // The suffix keeps the languages apart, for example ticket-viewer-zh.png and
            // ticket-viewer-en.png.
            EXPECT_TRUE(viewer->grab().save(QDir(folder).filePath(QStringLiteral("ticket-viewer-%1.png").arg(QLatin1String(suffix)))));
        }
        viewer->close();

        TfrmQTSaleCheck list(form);
        list.resize(900, 260);
        list.show();
        QApplication::processEvents();
        EXPECT_EQ(list.dtsQTSaleCheck.recordCount(), 1);
        if (english) {
            EXPECT_EQ(test::VisibleChineseTexts(list), QStringList());
        }
        if (!folder.isEmpty()) {
            EXPECT_TRUE(list.grab().save(QDir(folder).filePath(QStringLiteral("dayend-check-%1.png").arg(QLatin1String(suffix)))));
        }
        list.close();
    }
}

} // namespace

// TEST_P only defines test patterns; they run once this instantiates them for the database
// backends.
LUMORA_INSTANTIATE_BACKENDS(RetailWindowsTest);
