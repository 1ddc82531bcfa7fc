/*
 * Drives the stock count windows as an operator would and checks both the widgets and the rows
 * that end up in the database. SetUp fills a warehouse with known stock and registers the window
 * factories, open() builds a window from its menu item, and countLine() types goods into its
 * detail lines. Tests then trigger the toolbar actions and compare CKCurrStore, the CheckFlag
 * columns, the log and the messages with worked numbers. Approval opens modal dialogs, so those
 * triggers are wrapped in onModal, which takes the dialog's answer first and the action that
 * raises it second. A sheet can only be entered after its whole count is saved, because it picks
 * that count by number.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

#include "documents/base/TfrmRootOrder.h"
#include "platform/grid/DataSetModel.h"
#include "shell/menu/MenuTable.h"
#include "stock/RegisterStockWindows.h"
#include "stock/counts/CountDialogs.h"
#include "stock/counts/TfrmCKAllCheck.h"
#include "stock/counts/TfrmCKCheck.h"
#include "stock/counts/TfrmCKInputCheck.h"
#include "tests/masterdata/MasterDataTest.h"
#include "tests/support/OnModal.h"
#include "tests/support/Pictures.h"
#include "tests/support/VisibleTexts.h"

using namespace lumora;
using namespace lumora::stock::counts;

namespace {

using test::onModal;

// Warehouse W1 ("001") holds goods 10001..10003 (10, 20 and 30 pieces at cost 2, 3 and 4); goods
// 10004 is stocked nowhere. The count windows are opened from their menu items through the
// registered factories, as the main window opens them.
class CountWindowsTest : public test::MasterDataTest {
protected:
    void SetUp() override
    {
        // The base class may skip or fail inside its own SetUp, which returns only from that
        // function, so the state is tested before anything is inserted.
        MasterDataTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        form.AccountOptions.GetBillType = 1;
        form.AccountOptions.OrderNoLength = 4;
        form.SessionUser.UserName = QStringLiteral("clerk");
        insertStore(QStringLiteral("W1"), QStringLiteral("001"));
        // Goods n gets key Gn, code 1000n and cost n + 1; the first three also get 10 * n pieces.
        // For n = 2 that is 20 pieces at 3, so Amount is 20 * 3 = 60. The expected stocks and
        // differences in the tests below come from these figures.
        for (int n = 1; n <= 4; ++n) {
            const QString no = QStringLiteral("G%1").arg(n);
            goods(no, QStringLiteral("1000%1").arg(n), QStringLiteral("Goods %1").arg(n),
                  {{QStringLiteral("BaseUnit"), QStringLiteral("pcs")}, {QStringLiteral("CostPrice"), n + 1.0}});
            if (n < 4)
                conn().execute(QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity, CostPrice, Amount) VALUES ('W1', ?, ?, ?, ?)"),
                               {no, 10.0 * n, n + 1.0, 10.0 * n * (n + 1)});
        }
        // The explicit return type makes the lambda hand out the fixture's own form instead of a
        // copy, so later changes to it are seen by the windows.
        services.formContext = [this]() -> const forms::FormContext& { return form; };
        // Fills the registry that open() searches, so it has to run before a test opens its first
        // window.
        stock::RegisterStockWindows(registry, services);
    }

    // The window of a menu item, shown.
    template <class W>
    std::unique_ptr<W> open(const char* menuItem)
    {
        const shell::MenuItemDef* item = shell::MenuTable::mainMenu().find(QLatin1String(menuItem));
        EXPECT_TRUE(item);
        // A missing menu item leaves the factory null instead of dereferencing item; the test then
        // gets a null window and stops at its own ASSERT.
        const windows::WindowFactory* factory = item ? registry.factory(item->target) : nullptr;
        EXPECT_TRUE(factory) << menuItem;
        if (!factory)
            return nullptr;
        windows::WindowRequest request;
        request.menuItem = QLatin1String(menuItem);
        // The cast yields null when the factory built a window of another class than W. W may also
        // be a base class, as in the tests that loop over several kinds of window.
        std::unique_ptr<W> window(qobject_cast<W*>((*factory)(nullptr, request)));
        EXPECT_TRUE(window);
        if (window) {
            // The unique_ptr owns the window; if closing also deleted it, it would be destroyed
            // twice.
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            window->show();
        }
        return window;
    }

    // A goods code typed into a line and the counted quantity after it, then the next line
    // entered (which posts this one).
    static void countLine(documents::TfrmRootOrder& window, int row, const QString& code, const char* quantityField, double quantity)
    {
        // Rows count from 0. The dataset is left on row + 1 afterwards, so a test that wants to
        // read the line just entered has to move back to it.
        data::DataSet& lines = window.dtsDetail;
        lines.setRecNo(row);
        lines.setValue(QStringLiteral("GoodsCode"), code);
        lines.setValue(QLatin1String(quantityField), quantity);
        lines.setRecNo(row + 1);
    }

    // Book quantity of a goods in W1, addressed by its key (G1) and not by the code typed into the
    // windows (10001). A null quantity converts to 0.
    double stock(const char* goodsNo)
    {
        return conn().scalar(QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE StoreNo='W1' AND GoodsNo=?"), {QLatin1String(goodsNo)})
            .toDouble();
    }

    static QString number(const documents::TfrmRootOrder& window) { return window.dtsMain.value(QStringLiteral("OrderNo")).toString(); }

    windows::WindowRegistry registry;
    windows::SessionServices services;
};

// Method one from the menu: goods entered with their book stock, a goods entered twice
// accumulated, saved, approved as a full count (the uncounted goods counted at 0), un-approved.
TEST_P(CountWindowsTest, CountMethodOneFromTheMenuToAnApprovedFullCount)
{
    auto window = open<TfrmCKCheck>("NCKCheck");
    ASSERT_TRUE(window);
    // A count has no red reversal, so its button is hidden; the next test calls RedOrder directly
    // to check the refusal behind it.
    EXPECT_FALSE(window->bRed->isVisible());
    window->bAdd->trigger();
    typeInto(window->suidbStoreName, QStringLiteral("001"));
    // The operator types the code 001, but the header stores the warehouse key W1.
    ASSERT_EQ(window->dtsMain.value(QStringLiteral("StoreNo")).toString(), QStringLiteral("W1"));

    data::DataSet& lines = window->dtsDetail;
    countLine(*window, 0, QStringLiteral("10001"), "RealQuantity", 7);
    // Back to the first line, since countLine moved on to row 1. Counted 7 against a book stock of
    // 10 gives a difference of -3, and at cost 2 an amount of -6.
    lines.setRecNo(0);
    EXPECT_DOUBLE_EQ(lines.value(QStringLiteral("AccountQuantity")).toDouble(), 10);
    EXPECT_DOUBLE_EQ(lines.value(QStringLiteral("Quantity")).toDouble(), -3);
    EXPECT_DOUBLE_EQ(lines.value(QStringLiteral("CKAmount")).toDouble(), -6);
    countLine(*window, 1, QStringLiteral("10002"), "RealQuantity", 25);
    // Goods 10001 is already on the first line, so entering it again raises the options dialog.
    // Choice 0 adds the new quantity to the old one: 7 + 2 = 9, still on one line, which is why
    // two detail rows are expected after saving and not three.
    onModal<TfrmCKCheckOptions>([](TfrmCKCheckOptions& d) { d.choose(0); d.suiButton1->click(); },
                                [&] { countLine(*window, 2, QStringLiteral("10001"), "RealQuantity", 2); });
    window->bSave->trigger();
    // A disabled save button shows that the document was stored. The check is fatal because
    // everything after it needs the order number.
    ASSERT_FALSE(window->bSave->isEnabled());
    const QString orderNo = number(*window);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKCheckDetail WHERE OrderNo=?"), {orderNo}), 2);
    EXPECT_DOUBLE_EQ(conn().scalar(QStringLiteral("SELECT RealQuantity FROM CKCheckDetail WHERE OrderNo=? AND GoodsNo='G1'"), {orderNo})
                         .toDouble(),
                     9);

    // Choice 1 is the full count: G1 and G2 take their counted 9 and 25, while G3, which was not
    // entered, drops from 30 to 0 and gains a detail row of its own, making three.
    onModal<TfrmCheckMethod>([](TfrmCheckMethod& d) { d.choose(1); d.suiButton1->click(); }, [&] { window->bCheck->trigger(); });
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT CheckFlag FROM CKCheck WHERE OrderNo=?"), {orderNo}).toInt(), 1);
    EXPECT_DOUBLE_EQ(stock("G1"), 9);
    EXPECT_DOUBLE_EQ(stock("G2"), 25);
    EXPECT_DOUBLE_EQ(stock("G3"), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKCheckDetail WHERE OrderNo=?"), {orderNo}), 3);
    EXPECT_EQ(logLinesContaining(QString::fromUtf8("审核[")).filter(QString::fromUtf8("完毕")).size(), 1);

    // Un-approving puts the book stock back, including the 30 pieces of G3 that the full count had
    // removed, and clears the end time.
    window->bUnCheck->trigger();
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT CheckFlag FROM CKCheck WHERE OrderNo=?"), {orderNo}).toInt(), 0);
    EXPECT_DOUBLE_EQ(stock("G1"), 10);
    EXPECT_DOUBLE_EQ(stock("G3"), 30);
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT EndTime FROM CKCheck WHERE OrderNo=?"), {orderNo}).isNull());
}

// Cancelling the method approves nothing and writes no log line; a red reversal is refused.
TEST_P(CountWindowsTest, CancelledMethodApprovesNothingAndRedReversalIsRefused)
{
    auto window = open<TfrmCKCheck>("NCKCheck");
    ASSERT_TRUE(window);
    window->bAdd->trigger();
    typeInto(window->suidbStoreName, QStringLiteral("001"));
    countLine(*window, 0, QStringLiteral("10003"), "RealQuantity", 31);
    window->bSave->trigger();
    const QString orderNo = number(*window);

    // The second button cancels the dialog, so the flag, the stock, the log and the approval
    // picture must all stay as they were.
    onModal<TfrmCheckMethod>([](TfrmCheckMethod& d) { d.suiButton2->click(); }, [&] { window->bCheck->trigger(); });
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT CheckFlag FROM CKCheck WHERE OrderNo=?"), {orderNo}).toInt(), 0);
    EXPECT_DOUBLE_EQ(stock("G3"), 30);
    EXPECT_EQ(logLinesContaining(QString::fromUtf8("审核")), QStringList());
    EXPECT_FALSE(window->imgCheck->isVisible());

    // Confirmed without choosing a method, so the dialog's initial choice applies; G3 moves from
    // 30 to the counted 31.
    onModal<TfrmCheckMethod>([](TfrmCheckMethod& d) { d.suiButton1->click(); }, [&] { window->bCheck->trigger(); });
    EXPECT_DOUBLE_EQ(stock("G3"), 31);
    messages.clear();
    QString error;
    // Called directly because the window offers no visible button for it. The refusal comes back
    // through error, and the table must still hold one count, so no reversing document was
    // created.
    window->RedOrder(window->dtsMain, window->dtsDetail, error);
    EXPECT_EQ(error, QString::fromUtf8("盘点单不能冲红。"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKCheck")), 1);
    EXPECT_DOUBLE_EQ(stock("G3"), 31);
}

// Method two from the menu: a whole count started on W1, two input sheets entered and approved,
// the count approved after confirming the missed and extra goods.
TEST_P(CountWindowsTest, WholeCountFromTheMenuSummedFromTwoSheets)
{
    auto whole = open<TfrmCKAllCheck>("NCKWholeCheck");
    ASSERT_TRUE(whole);
    whole->bAdd->trigger();
    typeInto(whole->suidbStoreName, QStringLiteral("001"));
    whole->suibtCreateGoods->click();
    // The goods are generated from the stock of W1: three lines, without 10004, which has no stock
    // row there.
    EXPECT_EQ(whole->dtsDetail.recordCount(), 3);
    whole->bSave->trigger();
    const QString wholeNo = number(*whole);
    ASSERT_FALSE(wholeNo.isEmpty());

    // The two sheets are summed per goods. 10001 gets 4 + 5 = 9, 10004 gets 2 although the whole
    // count does not list it, and 10002 and 10003 are counted by nobody.
    const QList<QList<std::pair<const char*, double>>> sheets = {{{"10001", 4}, {"10004", 2}}, {{"10001", 5}}};
    for (const auto& counted : sheets) {
        auto sheet = open<TfrmCKInputCheck>("NCKInputCheck");
        ASSERT_TRUE(sheet);
        sheet->bAdd->trigger();
        const int item = sheet->suidbCheckOrderNo->findText(wholeNo);
        ASSERT_GE(item, 0);
        // Selecting an index from code does not emit activated, which Qt sends for a user's choice
        // only, so the signal is emitted by hand to make the sheet take over the warehouse of the
        // whole count.
        sheet->suidbCheckOrderNo->setCurrentIndex(item);
        Q_EMIT sheet->suidbCheckOrderNo->activated(item);
        EXPECT_EQ(sheet->dtsMain.value(QStringLiteral("StoreNo")).toString(), QStringLiteral("W1"));
        for (int row = 0; row < counted.size(); ++row)
            countLine(*sheet, row, QLatin1String(counted[row].first), "Quantity", counted[row].second);
        sheet->bSave->trigger();
        ASSERT_FALSE(sheet->bSave->isEnabled());
        // Once saved, the sheet can no longer be moved to another whole count.
        EXPECT_FALSE(sheet->suidbCheckOrderNo->isEnabled());
        sheet->bCheck->trigger();
        // Each sheet must be approved before the whole count is; the sums expected further down
        // include both.
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT CheckFlag FROM CKSaveCheck WHERE OrderNo=?"), {number(*sheet)}).toInt(), 1);
    }

    // Declining the lists stops the approval with its failure logged.
    onModal<TfrmAllCheckMsg>([](TfrmAllCheckMsg& d) { d.btnCancel->click(); }, [&] { whole->bCheck->trigger(); });
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT CheckFlag FROM CKWholeCheck WHERE OrderNo=?"), {wholeNo}).toInt(), 0);
    EXPECT_EQ(logLinesContaining(QString::fromUtf8("检查有错，停止审核。")).size(), 1);

    // Filled inside the dialog handler and compared after it has closed. The handler runs while
    // the trigger call is still waiting for the dialog.
    QString missed;
    QString extra;
    onModal<TfrmAllCheckMsg>(
        [&](TfrmAllCheckMsg& d) {
            missed = d.suiMemo1->toPlainText();
            extra = d.suiMemo2->toPlainText();
            // isVisibleTo asks whether the label would show within the dialog, whatever the state
            // of the dialog itself.
            EXPECT_TRUE(d.Label3->isVisibleTo(&d));
            d.btnOK->click();
        },
        [&] { whole->bCheck->trigger(); });
    // The number before a name is not its position in the list: the missed list starts at 2 and
    // the extra list holds only 4.
    EXPECT_EQ(missed, QStringLiteral("     2     Goods 2\n     3     Goods 3\n"));
    EXPECT_EQ(extra, QStringLiteral("     4     Goods 4\n"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT CheckFlag FROM CKWholeCheck WHERE OrderNo=?"), {wholeNo}).toInt(), 1);
    // G1 takes the summed 9 and the missed G2 falls from 20 to 0. The extra G4 gains a stock of 2,
    // although it had no row in the warehouse before.
    EXPECT_DOUBLE_EQ(stock("G1"), 9);
    EXPECT_DOUBLE_EQ(stock("G2"), 0);
    EXPECT_DOUBLE_EQ(stock("G4"), 2);
    EXPECT_FALSE(whole->suibtDistrCheck->isEnabled());

    // The approved count is no longer offered to a new sheet.
    auto late = open<TfrmCKInputCheck>("NCKInputCheck");
    ASSERT_TRUE(late);
    late->bAdd->trigger();
    // findText returns -1 when no entry matches.
    EXPECT_LT(late->suidbCheckOrderNo->findText(wholeNo), 0);
}

// Another team approves a sheet of a goods the lists show as missed while the approval waits for
// the operator's confirmation: the count is not approved, the operator is told that the sheets
// changed, nothing is posted. Approved again, the count takes the sheet.
TEST_P(CountWindowsTest, SheetApprovedWhileTheListsAreShownStopsTheApproval)
{
    auto whole = open<TfrmCKAllCheck>("NCKWholeCheck");
    ASSERT_TRUE(whole);
    whole->bAdd->trigger();
    typeInto(whole->suidbStoreName, QStringLiteral("001"));
    whole->suibtCreateGoods->click();
    whole->bSave->trigger();
    const QString wholeNo = number(*whole);
    ASSERT_FALSE(wholeNo.isEmpty());
    // Creates and approves a sheet through the service functions, without a window, on whichever
    // connection it is given. A failing ASSERT inside the lambda leaves only the lambda, and it
    // compiles there because the lambda returns nothing.
    const auto approvedSheet = [&](db::Connection& connection, const QString& team, const QList<CountedGoods>& counted) {
        CountRequest request;
        request.wholeOrderNo = wholeNo;
        request.goods = counted;
        ASSERT_TRUE(
            ApproveCountSheet(connection, form.AccountOptions, team, CreateCountSheet(connection, form.AccountOptions, team, request))
                .done);
    };
    approvedSheet(conn(), QStringLiteral("Team 1"), {{QStringLiteral("G2"), 20}, {QStringLiteral("G3"), 30}});
    // A second connection to the same database plays the other team, so its sheet is written
    // outside the connection the window works on.
    std::unique_ptr<db::Connection> other = scratch().connect();

    QString missed;
    messages.clear();
    onModal<TfrmAllCheckMsg>(
        [&](TfrmAllCheckMsg& d) {
            missed = d.suiMemo1->toPlainText();
            // Runs after the lists were built from Team 1's sheet but before they are confirmed.
            // The missed list still names G1, although it has just been counted at 60.
            approvedSheet(*other, QStringLiteral("Team 2"), {{QStringLiteral("G1"), 60}});
            d.btnOK->click();
        },
        [&] { whole->bCheck->trigger(); });
    EXPECT_EQ(missed, QStringLiteral("     1     Goods 1\n"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT CheckFlag FROM CKWholeCheck WHERE OrderNo=?"), {wholeNo}).toInt(), 0);
    // The sheet itself is approved by now, yet the stock stays at 10: a sheet's approval does not
    // post, only that of the whole count does.
    EXPECT_DOUBLE_EQ(stock("G1"), 10);
    EXPECT_TRUE(messages.titles().contains(QString::fromUtf8("该单的盘点数录入单（方法二）在汇总后有变动，请重新审核！")))
        << messages.titles().join(QLatin1Char('|')).toStdString();

    // Every goods counted now: no lists to confirm.
    whole->bCheck->trigger();
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT CheckFlag FROM CKWholeCheck WHERE OrderNo=?"), {wholeNo}).toInt(), 1);
    EXPECT_DOUBLE_EQ(stock("G1"), 60);
    EXPECT_DOUBLE_EQ(stock("G2"), 20);
}

// A count saved without its warehouse and a sheet without its whole count are refused with the
// field's message and the field focused; the sheet's whole count is its first header field.
TEST_P(CountWindowsTest, SaveRefusedWithoutTheRequiredHeaderField)
{
    struct Case {
        const char* menuItem;
        const char* quantityField;
        const char* message;
        const char* control;
    };
    // Both cases enter a valid line first, so the empty header field is the only reason left for
    // the refusal. The quantity field differs because a count stores it in RealQuantity and a
    // sheet in Quantity.
    for (const Case& c : {Case{"NCKCheck", "RealQuantity", "【盘点仓库】不能为空！", "suidbStoreName"},
                          Case{"NCKInputCheck", "Quantity", "【盘点单号】不能为空！", "suidbCheckOrderNo"}}) {
        SCOPED_TRACE(c.menuItem);
        auto window = open<stock::TfrmStockDocument>(c.menuItem);
        ASSERT_TRUE(window);
        window->bAdd->trigger();
        countLine(*window, 0, QStringLiteral("10001"), c.quantityField, 3);
        messages.clear();
        window->bSave->trigger();
        // Still enabled, so the document stays open for correction; the header table must be empty
        // as well.
        EXPECT_TRUE(window->bSave->isEnabled());
        // Fatal, because last() below needs a message to read; exactly one also rules out a second
        // complaint about the same save.
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().title, QString::fromUtf8(c.message));
        // focusWidget() names the child that last received focus in this window, so the check does
        // not depend on the window being the active one.
        ASSERT_TRUE(window->focusWidget());
        EXPECT_EQ(window->focusWidget()->objectName(), QLatin1String(c.control));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ") + window->type().headerTable), 0);
    }
    auto sheet = open<TfrmCKInputCheck>("NCKInputCheck");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->headerFields.grid()->itemAtPosition(0, 1)->widget(), sheet->suidbCheckOrderNo);
}

// On an English screen the count windows and their dialogs show no Chinese.
TEST_P(CountWindowsTest, EnglishScreensShowNoChinese)
{
    // Set before the windows and dialogs are created and kept until the end of the test, so all of
    // them are built in English.
    ScopedSessionLanguage english{LanguageEnglish};
    for (const char* item : {"NCKCheck", "NCKWholeCheck", "NCKInputCheck"}) {
        auto window = open<documents::TfrmRootOrder>(item);
        ASSERT_TRUE(window);
        window->bAdd->trigger();
        // Lets pending show and layout events run before the visible texts are collected.
        QApplication::processEvents();
        EXPECT_EQ(test::VisibleChineseTexts(*window), QStringList()) << item;
    }
    // Built directly from the form context, since reaching them through the windows would need a
    // count in the right state for each.
    TfrmCheckMethod method(form);
    TfrmCKCheckOptions options(form);
    TfrmAllCheckMsg lists(form);
    for (QDialog* dialog : std::initializer_list<QDialog*>{&method, &options, &lists}) {
        dialog->show();
        QApplication::processEvents();
        EXPECT_EQ(test::VisibleChineseTexts(*dialog), QStringList()) << dialog->objectName().toStdString();
        dialog->hide();
    }
}

// The count window with a few counted lines, in Chinese and in English (saved into
// $LUMORA_SCREENSHOT_DIR when set), on SQLite only.
TEST_P(CountWindowsTest, Screenshots)
{
    if (backend() != db::Backend::Sqlite)
        GTEST_SKIP() << "one engine is enough for pictures";
    struct Picture {
        int language;
        const char* file;
        QString store;
        QString unit;
        QStringList goods;
    };
    // Each entry names goods G1 to G3 in order; G4 does not appear in the picture and keeps its
    // name.
    const QList<Picture> pictures = {
        {LanguageChinese, "stock-count-zh.png", QString::fromUtf8("总仓"), QString::fromUtf8("个"),
         {QString::fromUtf8("橙汁 1L"), QString::fromUtf8("矿泉水 550ml"), QString::fromUtf8("铅笔 HB")}},
        // Names are shown as people gave them: an English account set for the English picture.
        {LanguageEnglish, "stock-count-en.png", QStringLiteral("Main store"), QStringLiteral("pc"),
         {QStringLiteral("Orange juice 1L"), QStringLiteral("Mineral water 550ml"), QStringLiteral("Pencil HB")}},
    };
    for (const Picture& picture : pictures) {
        ScopedSessionLanguage session(picture.language);
        // Renamed before the window is opened, so the new document picks up the names of this
        // picture's language.
        conn().execute(QStringLiteral("UPDATE JBStore SET StoreName=? WHERE StoreNo='W1'"), {picture.store});
        for (int n = 1; n <= picture.goods.size(); ++n)
            conn().execute(QStringLiteral("UPDATE JBGoods SET GoodsName=?, BaseUnit=? WHERE GoodsNo=?"),
                           {picture.goods[n - 1], picture.unit, QStringLiteral("G%1").arg(n)});
        auto window = open<TfrmCKCheck>("NCKCheck");
        ASSERT_TRUE(window);
        window->resize(1320, 560);
        window->bAdd->trigger();
        typeInto(window->suidbStoreName, QStringLiteral("001"));
        // Against book stocks of 10, 20 and 30 the picture shows a shortage of 3 and surpluses of
        // 5 and 1. The count is saved but not approved, so the stock is unchanged and the second
        // picture starts from the same figures.
        countLine(*window, 0, QStringLiteral("10001"), "RealQuantity", 7);
        countLine(*window, 1, QStringLiteral("10002"), "RealQuantity", 25);
        countLine(*window, 2, QStringLiteral("10003"), "RealQuantity", 31);
        window->bSave->trigger();
        ASSERT_FALSE(window->bSave->isEnabled());
        test::TakeScreenPicture(*window, picture.language, QString::fromLatin1(picture.file));
    }
}

// The parameterized tests above run only through this instantiation, once for each database
// backend.
LUMORA_INSTANTIATE_BACKENDS(CountWindowsTest);

} // namespace
