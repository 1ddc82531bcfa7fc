/*
 * Drives the shop, cashier and settings dialogs of the retail setup as an operator would, then
 * checks the database, the messages and the log for what each save, cancel or delete left behind.
 * A test inserts the rows a dialog needs, opens it in a mode, fills its fields and clicks its
 * buttons. Answers to questions are queued in messages before the click that raises them, and some
 * tests end by checking that none is left over. The settings test also lets two connections store
 * the same row at once, and the last test takes pictures of the cashier dialog in two languages.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "backoffice/retail/setup/RetailSetup.h"
#include "backoffice/retail/setup/SetupDialogs.h"
#include "backoffice/retail/setup/SetupWindows.h"
#include "masterdata/places/StoreEdit.h"
#include "platform/grid/DataGridView.h"
#include "tests/accountdb/DatabaseShape.h"
#include "tests/backoffice/retail/RetailTestSupport.h"
#include "tests/support/Pictures.h"
#include "tests/support/VisibleTexts.h"
#include "tests/support/Workstations.h"

using namespace lumora;
using namespace lumora::retail;

namespace {

using test::u;

// Helpers for the cashier tests: rights reads what the table holds and ticked what the dialog
// shows, so that a test can compare the two sides.
class RetailSetupTest : public test::RetailTest {
protected:
    QStringList rights(const QString& cashierNo)
    {
        // The expected lists are in numeric order, as in 1, 5, 20; sorted as text, 20 would come
        // before 5 and the comparisons would fail.
        return column(QStringLiteral("SELECT RightID FROM QTCashierRight WHERE CashierNo=? ORDER BY RightID"), {cashierNo});
    }
    static QList<int> ticked(const TfrmCashierEdit& dialog)
    {
        return dialog.CheckedRights();
    }
    static void tick(TfrmCashierEdit& dialog, const QList<int>& rightIds, bool checked = true)
    {
        // Boxes are found by their rightId property, not by position. Those not in the list keep
        // their state, so taking one right and giving another needs two calls.
        for (QCheckBox* box : dialog.rightBoxes)
            if (rightIds.contains(box->property("rightId").toInt()))
                box->setChecked(checked);
    }
    // A new cashier of the first shop typed into the dialog.
    void typeCashier(TfrmCashierEdit& dialog, const QString& code)
    {
        typeInto(dialog.suidbCashierCode, code);
        typeInto(dialog.suidbCashierName, QStringLiteral("Cashier ") + code);
        typeInto(dialog.suidbPassword, QStringLiteral("pw"));
        // The shop has to exist before the dialog is opened, or the list has no such entry to
        // choose.
        choose(dialog.suidbShopNo, QStringLiteral("1234000001"));
    }
};

// The code of a shop holds at most 8 characters; the dialog refuses a longer one itself, as
// SQLite would store it. A duplicate reads the duplicate message; any other failure does not.
TEST_P(RetailSetupTest, ShopCodeLengthAndTheFailuresOfASave)
{
    // The cases share one database and their order matters: the last repeats the code the first
    // one stored, which makes it the duplicate. Eight letters pass and nine are refused.
    const struct {
        const char* code;
        bool stored;
        QString message;
    } cases[] = {
        {"ABCDEFGH", true, u("保存成功")},
        {"ABCDEFGHI", false, u("【零售店编号】长度不能大于 8")},
        {"", false, u("【零售店编号】不能为空")},
        {"ABCDEFGH", false, u("保存失败，已存在相同编号")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        TfrmShopInfoEdit dialog(form);
        // The last number is the mode: 1 enters a new record, 2 edits and 3 only shows the one
        // whose key follows.
        open(dialog, "SQLShopInfo", "QTShop", "ShopNo", 1);
        typeInto(dialog.suidbShopCode, QLatin1String(c.code));
        typeInto(dialog.suidbShopNAme, u("北门店"));
        choose(dialog.suidbStoreNo, QStringLiteral("1234000001"));
        // Counted anew for each case, so a refused save must leave the number as it was and a good
        // one must raise it by exactly one.
        const int before = count(QStringLiteral("SELECT COUNT(*) FROM QTShop"));
        dialog.suibtSave->click();
        EXPECT_EQ(lastMessage(), c.message);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QTShop")), before + (c.stored ? 1 : 0));
    }
    // A single element also proves that the duplicate added no second row, besides showing that
    // the chosen warehouse was stored.
    EXPECT_EQ(column(QStringLiteral("SELECT StoreNo FROM QTShop WHERE ShopCode='ABCDEFGH'")), QStringList{QStringLiteral("1234000001")});

    // The shop is gone before the cashier referring to it is saved: no duplicate, the reason shown.
    insertShop(QStringLiteral("1234000009"), QStringLiteral("GONE"));
    TfrmCashierEdit cashier(form);
    open(cashier, "SQLCashier", "QTCashier", "CashierNo", 1);
    // The delete comes after the dialog has been opened, while its list still offers the shop.
    // Done earlier, there would be nothing to choose and the save would not fail for this reason.
    conn().execute(QStringLiteral("DELETE FROM QTShop WHERE ShopNo='1234000009'"));
    typeInto(cashier.suidbCashierCode, QStringLiteral("C9"));
    typeInto(cashier.suidbCashierName, QStringLiteral("Late"));
    typeInto(cashier.suidbPassword, QStringLiteral("pw"));
    choose(cashier.suidbShopNo, QStringLiteral("1234000009"));
    cashier.suibtSave->click();
    EXPECT_EQ(lastMessage(), u("保存失败"));
    EXPECT_FALSE(messages.last().detail.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QTCashier")), 0);
}

// "新增" beside the warehouse of a shop and beside the shop of a cashier: the record saved in the
// dialog it opens becomes the choice, whatever row the reloaded list ends with; after a cancel the
// choice stays as it was.
TEST_P(RetailSetupTest, AddButtonsTakeTheRecordJustSaved)
{
    // 999 and ZZ sort after the codes added below, 100 and A1. A list reloaded in code order
    // therefore ends on another row, and a dialog that simply took the last one would be caught.
    insertStore(QStringLiteral("1234000002"), QStringLiteral("999"));
    insertShop(QStringLiteral("1234000001"), QStringLiteral("ZZ"));
    struct Case {
        const char* name;
        bool save;
    };
    for (const Case c : {Case{"saved", true}, Case{"cancelled", false}}) {
        SCOPED_TRACE(c.name);
        TfrmShopInfoEdit shop(form);
        open(shop, "SQLShopInfo", "QTShop", "ShopNo", 1);
        choose(shop.suidbStoreNo, QStringLiteral("1234000001"));
        // Each round has its own code, 100 then 101, so the cancelled round cannot meet the record
        // the saved round left behind.
        const QString storeCode = QStringLiteral("%1").arg(c.save ? 100 : 101);
        // The first function works in the dialog once it is open; the second opens it by clicking
        // the button beside the field.
        test::onModal<masterdata::TfrmStoreEdit>(
            [&](masterdata::TfrmStoreEdit& store) {
                typeInto(store.suidbStoreCode, storeCode);
                typeInto(store.suidbStoreName, u("新仓"));
                (c.save ? store.suibtSave : store.suibtCancel)->click();
                // A refused save would leave the dialog open and the click that opened it waiting.
                // Closing it lets the checks below fail instead of hanging the test.
                if (store.isVisible())
                    store.close();
            },
            [&] {
                // Cancelling after typing raises a question. Its answer is queued before the
                // click, because the click returns only when the dialog is gone.
                if (!c.save)
                    messages.answerYes();
                shop.btnAddStore->click();
            });
        // No matching row gives an empty text, which is what the cancelled round expects.
        const QString stored = conn().scalar(QStringLiteral("SELECT StoreNo FROM JBStore WHERE StoreCode=?"), {storeCode}).toString();
        EXPECT_EQ(stored.isEmpty(), !c.save);
        EXPECT_EQ(shop.dtsBaseInfo.value(QStringLiteral("StoreNo")).toString(), c.save ? stored : QStringLiteral("1234000001"));
        // The field of the record and the entry shown in the list must agree; updating only one of
        // them would show one warehouse and save another.
        EXPECT_EQ(shop.suidbStoreNo->currentData().toString(), shop.dtsBaseInfo.value(QStringLiteral("StoreNo")).toString());

        // The same check one level up. The added shop needs a warehouse of its own before it can
        // be saved.
        TfrmCashierEdit cashier(form);
        open(cashier, "SQLCashier", "QTCashier", "CashierNo", 1);
        choose(cashier.suidbShopNo, QStringLiteral("1234000001"));
        const QString shopCode = QStringLiteral("A%1").arg(c.save ? 1 : 2);
        test::onModal<TfrmShopInfoEdit>(
            [&](TfrmShopInfoEdit& added) {
                typeInto(added.suidbShopCode, shopCode);
                typeInto(added.suidbShopNAme, u("新店"));
                choose(added.suidbStoreNo, QStringLiteral("1234000001"));
                (c.save ? added.suibtSave : added.suibtCancel)->click();
                if (added.isVisible())
                    added.close();
            },
            [&] {
                if (!c.save)
                    messages.answerYes();
                cashier.btnAddShop->click();
            });
        const QString shopNo = conn().scalar(QStringLiteral("SELECT ShopNo FROM QTShop WHERE ShopCode=?"), {shopCode}).toString();
        EXPECT_EQ(shopNo.isEmpty(), !c.save);
        EXPECT_EQ(cashier.dtsBaseInfo.value(QStringLiteral("ShopNo")).toString(), c.save ? shopNo : QStringLiteral("1234000001"));
    }
    // The cancelled round queued two answers, one for the warehouse and one for the shop. None
    // left means that both questions were really asked.
    EXPECT_EQ(messages.pendingAnswers(), 0);
}

// The rights of a cashier go to the database as ticked and come back as stored: a new cashier with
// three, one taken away and one added, none at all; "全选" and "全清" are not offered while a
// cashier is only shown. The delete takes the rights with the cashier and logs once they are gone.
TEST_P(RetailSetupTest, CashierRightsRoundTripAndDelete)
{
    insertShop(QStringLiteral("1234000001"), QStringLiteral("S1"));
    TfrmCashierEdit dialog(form);
    open(dialog, "SQLCashier", "QTCashier", "CashierNo", 1);
    // A new cashier starts on gross sales, which is stored as PremiumType 0 below; the picture
    // test shows 1 as net sales.
    EXPECT_TRUE(dialog.rbGrossSales->isChecked());
    EXPECT_TRUE(ticked(dialog).isEmpty());
    typeCashier(dialog, QStringLiteral("C1"));
    tick(dialog, {1, 5, 20});
    dialog.suibtSave->click();
    ASSERT_EQ(lastMessage(), u("保存成功"));
    const QString cashierNo = conn().scalar(QStringLiteral("SELECT CashierNo FROM QTCashier WHERE CashierCode='C1'")).toString();
    EXPECT_EQ(cashierNo, QStringLiteral("1234000001"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT PremiumType FROM QTCashier")).toInt(), 0);

    // Each step starts from what the one before stored: 1, 5, 20 becomes 1, 7, 20 when 7 is added
    // and 5 taken, and then nothing.
    const struct {
        const char* step;
        QList<int> add;
        QList<int> remove;
        QStringList stored;
    } steps[] = {
        {"as saved", {}, {}, {QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("20")}},
        {"one taken, one added", {7}, {5}, {QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("20")}},
        {"none", {}, {1, 7, 20}, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        // The same dialog object is opened again, so ticks left from the previous step must give
        // way to the rights read from the database.
        open(dialog, "SQLCashier", "QTCashier", "CashierNo", 2, cashierNo);
        QStringList shown;
        for (const int right : ticked(dialog))
            shown << QString::number(right);
        // Compared as lists, so CheckedRights has to return the ids in ascending order too.
        EXPECT_EQ(rights(cashierNo), shown) << "the boxes show what is stored";
        tick(dialog, step.add);
        tick(dialog, step.remove, false);
        dialog.suibtSave->click();
        EXPECT_EQ(rights(cashierNo), step.stored);
    }
    open(dialog, "SQLCashier", "QTCashier", "CashierNo", 2, cashierNo);
    dialog.btnSelectAll->click();
    EXPECT_EQ(ticked(dialog).size(), 20);
    dialog.suibtSave->click();
    EXPECT_EQ(rights(cashierNo).size(), 20);
    EXPECT_TRUE(dialog.btnSelectAll->isEnabled() && dialog.btnClearAll->isEnabled()) << "edit mode";
    open(dialog, "SQLCashier", "QTCashier", "CashierNo", 3, cashierNo);
    // A disabled button ignores click(), so all 20 ticks must still be there.
    dialog.btnClearAll->click();
    EXPECT_EQ(ticked(dialog).size(), 20) << "view mode";
    EXPECT_FALSE(dialog.btnSelectAll->isEnabled()) << "nothing offered that does nothing";
    EXPECT_FALSE(dialog.btnClearAll->isEnabled());
    dialog.close();

    auto list = openList<TfrmCashierInfo>();
    ASSERT_TRUE(list->dtsBaseData.locate(QStringLiteral("CashierNo"), cashierNo));
    conn().execute(QStringLiteral("UPDATE QTCashier SET SysFlag=1"));
    // The list holds rows read earlier; it is reloaded so that it knows the flag just changed
    // behind its back.
    list->RefreshList();
    list->bDeleteOrderExecute();
    EXPECT_EQ(lastMessage(), u("系统默认，不能删除"));
    conn().execute(QStringLiteral("UPDATE QTCashier SET SysFlag=0"));
    list->RefreshList();
    // Taken after the refused delete, so the difference of one below belongs to the real delete
    // alone.
    const int logged = logLinesContaining(u("删除")).size();
    messages.answerYes();
    list->bDeleteOrderExecute();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QTCashier")), 0);
    // All 20 rights were stored before the delete, so zero here shows that they went with the
    // cashier.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QTCashierRight")), 0);
    EXPECT_EQ(logLinesContaining(u("删除")).size(), logged + 1);
    EXPECT_TRUE(logLinesContaining(u("删除")).last().endsWith(cashierNo));
    EXPECT_EQ(messages.pendingAnswers(), 0);
}

// The settings dialog on an account set without its row creates the one row with the first
// layout; two workstations saving the settings at once still leave one row.
TEST_P(RetailSetupTest, SettingsHaveOneRow)
{
    TfrmSHOPSysSet settings(form);
    settings.show();
    QApplication::processEvents();
    // The first layout is already chosen before anything is saved, although the table has no row
    // yet.
    EXPECT_EQ(settings.suidbPrintContent->currentData().toString(), u("品名+数量+单价+金额"));
    typeInto(settings.suidbHeader, u("欢迎光临"));
    settings.suibtSave->click();
    EXPECT_FALSE(settings.isVisible());
    // Comparing the whole list checks the number of rows as well as their values: one row, with
    // key 1 and PrintDiscount 0.
    EXPECT_EQ(test::QueryRows(conn(), QStringLiteral("SELECT SysSetNo, Header, PrintContent, PrintDiscount FROM QTSysSet")),
              QStringList{u("1|欢迎光临|品名+数量+单价+金额|0")});

    for (const char* table : {"QTSysSet", "MB_SysSet"}) {
        SCOPED_TRACE(table);
        // Both workstations must start without the row, since the contest is about who creates it.
        conn().execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        test::Meeting meeting(2, std::chrono::milliseconds(2000));
        test::RunWorkstations(scratch().params(), 2, [&](int index, db::Connection& connection) {
            for (int i = 0; i < 10; ++i) {
                data::DataSet row;
                if (!OpenSettingsRow(connection, QLatin1String(table), row))
                    row.append();
                // They meet only in the first round, after each has looked for the row and before
                // either stores it, so that both come with an appended row. Later rounds run
                // freely.
                if (i == 0)
                    meeting.meet();
                // Both write the same key, so the second store concerns the row of the first and
                // not another one.
                row.setValue(QStringLiteral("SysSetNo"), kSettingsRowKey);
                StoreSettingsRow(connection, QLatin1String(table), row);
            }
            Q_UNUSED(index);
        });
        // Two workstations with ten rounds each make twenty stores, and one row must remain.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 1);
    }
}

// Takes a picture of one stored cashier in Chinese and in English, checking on the way that the
// dialog shows the stored values and that the English one has no Chinese text left.
TEST_P(RetailSetupTest, CashierDialogScreenshots)
{
    if (backend() != db::Backend::Sqlite)
        GTEST_SKIP() << "one engine is enough for pictures";
    insertShop(QStringLiteral("1234000001"), QStringLiteral("S01"));
    conn().execute(QStringLiteral("INSERT INTO QTCashier (CashierNo, CashierCode, CashierName, ShopNo, Password, PremiumType, PremiumRate) "
                                  "VALUES ('1234000001', 'C01', '', '1234000001', '1234', 1, 0.8)"));
    // Ten rights, the number of ticked boxes expected below.
    for (const int right : {1, 2, 3, 4, 7, 8, 14, 15, 16, 18})
        conn().execute(QStringLiteral("INSERT INTO QTCashierRight (CashierNo, RightID) VALUES ('1234000001', ?)"), {right});
    for (const auto& [language, file] : {std::pair{LanguageChinese, "cashier-edit-zh.png"}, std::pair{LanguageEnglish, "cashier-edit-en.png"}}) {
        // Set before the dialog is built, so that its texts are made in this language; it ends
        // with each round.
        ScopedSessionLanguage session(language);
        // Names are shown as people gave them: English ones for the English picture.
        const bool english = language == LanguageEnglish;
        // Both names are changed before the dialog reads them. Left in Chinese, they would turn up
        // in the search for Chinese texts below.
        conn().execute(QStringLiteral("UPDATE QTShop SET ShopNAme=?"), {english ? QStringLiteral("Jiefang Road Store") : u("解放路门市")});
        conn().execute(QStringLiteral("UPDATE QTCashier SET CashierName=?"), {english ? QStringLiteral("Chen Jing") : u("陈静")});
        TfrmCashierEdit dialog(form);
        open(dialog, "SQLCashier", "QTCashier", "CashierNo", 2, QStringLiteral("1234000001"));
        EXPECT_TRUE(dialog.rbNetSales->isChecked());
        EXPECT_EQ(dialog.CheckedRights().size(), 10);
        if (language == LanguageEnglish) {
            EXPECT_EQ(test::VisibleChineseTexts(dialog), QStringList());
        }
        test::TakePicture(dialog, QLatin1String(file));
        dialog.close();
    }
}

LUMORA_INSTANTIATE_BACKENDS(RetailSetupTest);

} // namespace
