/*
 * Operates the assembly, dismantling and cost windows as a user would, from the menu item to the
 * database. The fixture stores a kit with its bill and stock, then registers the stock windows so
 * that `open` can create them by menu item name. Tests type into the header controls, trigger the
 * actions, and check the window's data sets, the messages shown and the stored rows. They also
 * look for Chinese text on English screens and take pictures in both languages. Typing follows a
 * fixed order: warehouse, kit, quantity, since the kit brings the lines that the quantity then
 * rescales.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>

#include <memory>
#include <tuple>

#include "framework/translation/SessionLanguage.h"
#include "framework/windows/SessionServices.h"
#include "shell/menu/WindowRegistry.h"
#include "stock/RegisterStockWindows.h"
#include "stock/assembly/TfrmCKAssembly.h"
#include "stock/cost/TfrmAdjCostPrice.h"
#include "stock/cost/TfrmCKAdjPrice.h"
#include "tests/masterdata/MasterDataTest.h"
#include "tests/stock/StockWindowTest.h"
#include "tests/stock/assembly/StockFigures.h"
#include "tests/support/LedgerSnapshot.h"
#include "tests/support/Pictures.h"
#include "tests/support/VisibleTexts.h"

using namespace lumora;

namespace {

// A kit "Kit" of two bolts and three nuts, all in warehouse 001 (S1).
class AssemblyWindowTest : public test::StockWindowTest {
protected:
    // The base SetUp fills in `services.formContext`, so it has to run before the windows are
    // registered with `services`.
    void SetUp() override
    {
        StockWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // S1 is the number stored in documents and 001 is what a user types; the tests rely on the
        // window turning one into the other.
        insertStore(QStringLiteral("S1"), QStringLiteral("001"));
        goods(QStringLiteral("P"), QStringLiteral("K1"), QStringLiteral("Kit"),
              {{QStringLiteral("CombineFlag"), 1}, {QStringLiteral("BaseUnit"), QStringLiteral("set")}});
        goods(QStringLiteral("C1"), QStringLiteral("B1"), QStringLiteral("Bolt"));
        goods(QStringLiteral("C2"), QStringLiteral("N1"), QStringLiteral("Nut"));
        // Quantities per single kit. With the costs below one kit comes to 2 x 2.5 + 3 x 1.2 =
        // 8.6.
        conn().execute(QStringLiteral("INSERT INTO JBGoodsCombine (GoodsNo, CGoodsNo, Quantity) VALUES ('P', 'C1', 2), ('P', 'C2', 3)"));
        test::PutStock(conn(), QStringLiteral("S1"), QStringLiteral("P"), 4, 10);
        test::PutStock(conn(), QStringLiteral("S1"), QStringLiteral("C1"), 100, 2.5);
        test::PutStock(conn(), QStringLiteral("S1"), QStringLiteral("C2"), 50, 1.2);
        stock::RegisterStockWindows(registry, services);
    }

    // The window the menu item opens.
    template <class W = stock::TfrmCKAssembly>
    std::unique_ptr<W> open(const QString& menuItem)
    {
        return StockWindowTest::open<W>(menuItem);
    }

    // A new document of the kit named `kit` in warehouse 001 for `quantity` kits.
    void enterKit(stock::TfrmCKAssembly& window, const QString& kit, const QString& quantity)
    {
        window.bAdd->trigger();
        typeInto(window.suidbStoreName, QStringLiteral("001"));
        typeInto(window.suidbGoodsName, kit);
        typeInto(window.suidbQuantity, quantity);
    }
};

// From the menu to an approved assembly: the warehouse and the kit typed into the header load the
// kit's components, the quantity rescales them, and the approval moves the stock.
TEST_P(AssemblyWindowTest, FromTheMenuToAnApprovedAssembly)
{
    const auto window = open(QStringLiteral("NCKCombine"));
    ASSERT_TRUE(window);
    window->bAdd->trigger();
    typeInto(window->suidbStoreName, QStringLiteral("001"));
    EXPECT_EQ(window->dtsMain.value(QStringLiteral("StoreNo")).toString(), QStringLiteral("S1"));
    typeInto(window->suidbGoodsName, QStringLiteral("Kit"));
    EXPECT_EQ(window->dtsMain.value(QStringLiteral("GoodsNo")).toString(), QStringLiteral("P"));
    // Before a quantity is typed the lines are those of a single kit, and the header price is its
    // 8.6.
    EXPECT_DOUBLE_EQ(lineQuantity(*window, QStringLiteral("C1")), 2);
    EXPECT_DOUBLE_EQ(lineQuantity(*window, QStringLiteral("C2")), 3);
    EXPECT_NEAR(window->dtsMain.value(QStringLiteral("CKPrice")).toDouble(), 8.6, 1e-9);

    // Doubling the kits doubles the lines and the amount, 4 x 2.5 + 6 x 1.2 = 17.2, while the
    // price per kit stays at 8.6.
    typeInto(window->suidbQuantity, QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(lineQuantity(*window, QStringLiteral("C1")), 4);
    EXPECT_DOUBLE_EQ(lineQuantity(*window, QStringLiteral("C2")), 6);
    EXPECT_NEAR(window->dtsMain.value(QStringLiteral("CKAmount")).toDouble(), 17.2, 1e-9);
    EXPECT_NEAR(window->dtsMain.value(QStringLiteral("CKPrice")).toDouble(), 8.6, 1e-9);

    window->bSave->trigger();
    const QString orderNo = window->dtsMain.value(QStringLiteral("OrderNo")).toString();
    // If the save was refused, the titles of the messages shown are printed, which tells why no
    // row was stored.
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKCombine WHERE OrderNo=?"), {orderNo}), 1) << messages.titles().join(QLatin1Char('|')).toStdString();
    window->bCheck->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKCombine WHERE OrderNo=? AND CheckFlag=1"), {orderNo}), 1)
        << messages.titles().join(QLatin1Char('|')).toStdString();
    const test::StockFigures after = test::ReadStockFigures(conn());
    // The approval shows in the stock itself: kits 4 + 2 = 6, bolts 100 - 4 = 96, nuts 50 - 6 =
    // 44.
    EXPECT_NEAR(test::StockOf(after, QStringLiteral("S1"), QStringLiteral("P")).quantity, 6, 1e-9);
    EXPECT_NEAR(test::StockOf(after, QStringLiteral("S1"), QStringLiteral("C1")).quantity, 96, 1e-9);
    EXPECT_NEAR(test::StockOf(after, QStringLiteral("S1"), QStringLiteral("C2")).quantity, 44, 1e-9);
}

// A quantity of 0 cannot be saved; changed from 0, the lines come again from the bill.
TEST_P(AssemblyWindowTest, QuantityZeroIsRefusedAndRecoveredFromTheBill)
{
    const auto window = open(QStringLiteral("NCKDepart"));
    ASSERT_TRUE(window);
    window->bAdd->trigger();
    typeInto(window->suidbStoreName, QStringLiteral("001"));
    typeInto(window->suidbGoodsName, QStringLiteral("Kit"));
    // With a quantity of 0 the lines drop to 0 as well and lose the proportion they could be
    // rescaled by.
    typeInto(window->suidbQuantity, QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(lineQuantity(*window, QStringLiteral("C1")), 0);
    window->bSave->trigger();
    EXPECT_TRUE(messages.titles().contains(QStringLiteral("【拆卸数量】必须大于0！"))) << messages.titles().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKDepart")), 0);

    // Scaling 0 would give 0 again, so the lines are built from the bill: 2 x 3 = 6 bolts and 3 x
    // 3 = 9 nuts. The same document can then be saved despite the earlier refusal.
    typeInto(window->suidbQuantity, QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(lineQuantity(*window, QStringLiteral("C1")), 6);
    EXPECT_DOUBLE_EQ(lineQuantity(*window, QStringLiteral("C2")), 9);
    window->bSave->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKDepart")), 1);
}

// Editing a component's cost or quantity changes its amount, the footer sum and so the header's
// cost: CKAmount the sum, CKPrice the sum per product.
TEST_P(AssemblyWindowTest, EditedComponentsRollUpIntoTheHeader)
{
    // One edit to a line, with the line amount and the header amount expected after it.
    struct Case {
        const char* name;
        const char* goodsNo;
        const char* field;
        double value;
        double lineAmount;
        double headerAmount;
    };
    // Two kits: bolts 4 at 2.5 (10), nuts 6 at 1.2 (7.2).
    const Case cases[] = {
        {"bolt cost", "C1", "CKPrice", 3, 12, 19.2},
        {"nut quantity", "C2", "Quantity", 10, 12, 24},
    };
    const auto window = open(QStringLiteral("NCKCombine"));
    ASSERT_TRUE(window);
    enterKit(*window, QStringLiteral("Kit"), QStringLiteral("2"));
    data::DataSet& lines = window->dtsDetail;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes the goods' line the current row, the one that the edit and the amount read below
        // apply to.
        ASSERT_TRUE(lines.locate(QStringLiteral("GoodsNo"), QString::fromLatin1(c.goodsNo)));
        lines.edit();
        lines.setValue(QLatin1String(c.field), c.value);
        // The header is checked only once the row is posted, with nothing saved to the database in
        // between.
        lines.post();
        EXPECT_NEAR(lines.value(QStringLiteral("CKAmount")).toDouble(), c.lineAmount, 1e-9);
        EXPECT_NEAR(window->dtsMain.value(QStringLiteral("CKAmount")).toDouble(), c.headerAmount, 1e-9);
        // Divided by the 2 kits of the header, which editing a component does not change.
        EXPECT_NEAR(window->dtsMain.value(QStringLiteral("CKPrice")).toDouble(), c.headerAmount / 2, 1e-9);
    }
}

// On an English screen the windows of the menu items show no Chinese.
TEST_P(AssemblyWindowTest, EnglishScreensShowNoChinese)
{
    // Declared before the windows and so destroyed after them: they are built, shown and closed
    // while the language is in force.
    const ScopedSessionLanguage english(1);
    const auto assembly = open(QStringLiteral("NCKCombine"));
    const auto dismantling = open(QStringLiteral("NCKDepart"));
    const auto adjustment = open<stock::TfrmCKAdjPrice>(QStringLiteral("NCKAdirice"));
    const auto recalculation = open<stock::TfrmAdjCostPrice>(QStringLiteral("N35"));
    ASSERT_TRUE(assembly && dismantling && adjustment && recalculation);
    // The windows are of different classes, so they are handled as plain widgets and a failure
    // names its window by object name.
    for (QWidget* window : std::initializer_list<QWidget*>{assembly.get(), dismantling.get(), adjustment.get(), recalculation.get()})
        EXPECT_EQ(test::VisibleChineseTexts(*window), QStringList()) << window->objectName().toStdString();
}

// The recalculation dialog refuses an operator who is not an administrator and changes nothing.
TEST_P(AssemblyWindowTest, RecalculationRefusesOperatorsWhoAreNotAdministrators)
{
    test::OperatorBuilder(conn()).insert();
    // `services.formContext` returns `form` by reference, so the window opened below sees this
    // user although the windows were registered earlier.
    form.SessionUser = {QStringLiteral("002"), QStringLiteral("user2"), QStringLiteral("Operator 2"), false};
    const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
    const auto dialog = open<stock::TfrmAdjCostPrice>(QStringLiteral("N35"));
    ASSERT_TRUE(dialog);
    // Calls the button's handler directly; the refusal is expected as a message and the ledger
    // must be untouched.
    dialog->suiButton1Click();
    EXPECT_TRUE(messages.titles().contains(QStringLiteral("对不起，只有系统管理员有该权限！"))) << messages.titles().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
}

// Pictures of an assembly with its kit and components loaded, in Chinese and in English.
TEST_P(AssemblyWindowTest, Screenshots)
{
    if (backend() != db::Backend::Sqlite)
        GTEST_SKIP() << "one engine is enough for pictures";
    // The wording of one picture. The kit name is also typed into the window, so it must be the
    // name stored for P.
    struct Names {
        int language;
        const char* file;
        QString store, kit, bolt, nut, set, piece, clerk;
    };
    const Names pictures[] = {
        {LanguageChinese, "stock-assembly-zh.png", QString::fromUtf8("总仓"), QString::fromUtf8("工具套装"), QString::fromUtf8("螺栓 M8"),
         QString::fromUtf8("螺母 M8"), QString::fromUtf8("套"), QString::fromUtf8("个"), QString::fromUtf8("系统管理员")},
        {LanguageEnglish, "stock-assembly-en.png", QStringLiteral("Main store"), QStringLiteral("Tool kit"), QStringLiteral("Bolt M8"),
         QStringLiteral("Nut M8"), QStringLiteral("set"), QStringLiteral("pc"), QStringLiteral("Administrator")},
    };
    for (const Names& names : pictures) {
        // Names are shown as people gave them: an account set of the picture's language.
        conn().execute(QStringLiteral("UPDATE JBStore SET StoreName=? WHERE StoreNo='S1'"), {names.store});
        // The names go into the database before the window opens and looks them up. Each literal
        // becomes a plain pointer in its tuple, which gives the three tuples one common type, as
        // the list requires.
        for (const auto& [goodsNo, name, unit] : {std::tuple{"P", names.kit, names.set}, std::tuple{"C1", names.bolt, names.piece},
                                                  std::tuple{"C2", names.nut, names.piece}})
            conn().execute(QStringLiteral("UPDATE JBGoods SET GoodsName=?, BaseUnit=?, Model='M8' WHERE GoodsNo=?"),
                           {name, unit, QString::fromLatin1(goodsNo)});
        form.SessionUser.UserName = names.clerk;
        const ScopedSessionLanguage session(names.language);
        const auto window = open(QStringLiteral("NCKCombine"));
        ASSERT_TRUE(window);
        // A fixed size keeps the pictures of both languages comparable.
        window->resize(1000, 560);
        enterKit(*window, names.kit, QStringLiteral("4"));
        // Four kits take 4 x 3 = 12 nuts; without its components loaded the window is not worth a
        // picture, so the test stops here.
        ASSERT_DOUBLE_EQ(lineQuantity(*window, QStringLiteral("C2")), 12);
        test::TakeScreenPicture(*window, names.language, QString::fromLatin1(names.file));
    }
}

// The TEST_P cases above run only through this instantiation, which supplies the backend that
// `backend()` is compared with.
LUMORA_INSTANTIATE_BACKENDS(AssemblyWindowTest);

} // namespace
