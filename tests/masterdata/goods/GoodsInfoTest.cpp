/*
 * Drives the goods list, the price grid, the brand dialog and the registration of the master data
 * windows against a real test database, once per backend. A test seeds rows through conn(), opens
 * a window on the fixture's form context and calls its button handlers directly. Answers to
 * messages and file dialogs are queued before the handler that will ask for them. The result is
 * then read from three sides: the recorded messages, the window's dataset and plain SQL counts.
 * The last test checks nothing and only takes pictures of the list.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QLineEdit>
#include <QToolButton>

#include "masterdata/bases/EditDialogRegistry.h"
#include "masterdata/goods/BrandEdit.h"
#include "masterdata/goods/GoodsInfo.h"
#include "masterdata/goods/RegisterMasterDataLists.h"
#include "masterdata/goods/SetGoodsPrice.h"
#include "platform/workbook/WorkbookWriter.h"
#include "tests/masterdata/MasterDataTest.h"
#include "tests/support/Pictures.h"

using namespace lumora;
using namespace lumora::masterdata;

namespace {

class GoodsInfoTest : public test::MasterDataTest {
protected:
    std::unique_ptr<TfrmGoodsInfo> openGoods(const forms::FormContext& context)
    {
        auto list = std::make_unique<TfrmGoodsInfo>(context, ListServices{});
        // The unique_ptr owns the window, so Qt must not delete it on close as well; that would be
        // a double delete.
        list->setAttribute(Qt::WA_DeleteOnClose, false);
        list->show();
        return list;
    }
    // Goods G1 with two barcodes, a kit row, an empty and (optionally) a filled stock row and a
    // picture; G2 its component.
    void goodsWithDependants(double stock)
    {
        // Stores and goods use the same key strings in different tables. In the CKCurrStore rows
        // below the first value is the store and the second the goods.
        insertStore(QStringLiteral("1234000001"), QStringLiteral("001"));
        insertStore(QStringLiteral("1234000002"), QStringLiteral("002"));
        insertGoods(QStringLiteral("1234000001"), QStringLiteral("G1"), QStringLiteral("Kit"));
        insertGoods(QStringLiteral("1234000002"), QStringLiteral("G2"), QStringLiteral("Part"));
        // Tests below count on these two barcodes being taken: an import that brings 690001 again
        // must not add it.
        conn().execute(QStringLiteral("INSERT INTO JBGoodsBarCode (GoodsNo, BarCode, UnitType) VALUES "
                                      "('1234000001', '690001', 0), ('1234000001', '690002', 2)"));
        conn().execute(QStringLiteral("INSERT INTO JBGoodsCombine (GoodsNo, CGoodsNo, Quantity) VALUES ('1234000001', '1234000002', 2)"));
        // The first stock row is fixed at zero and the second takes the argument, so G1 has two
        // stock rows either way. With 3 one of them holds goods, with 0 both are empty.
        conn().execute(QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity) VALUES ('1234000001', '1234000001', 0), "
                                      "('1234000002', '1234000001', ?)"),
                       {stock});
        conn().execute(QStringLiteral("INSERT INTO JBGoodsPicture (GoodsNo, DownLogNo) VALUES ('1234000001', 1)"));
    }
    // Adds up the rows of G1 in the four dependent tables, which is 2 + 1 + 2 + 1 = 6 after
    // goodsWithDependants. Counts cannot be negative, so a sum of 0 proves each table empty, while
    // another sum does not tell which table changed.
    int dependants()
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM JBGoodsBarCode WHERE GoodsNo='1234000001'"))
            + count(QStringLiteral("SELECT COUNT(*) FROM JBGoodsCombine WHERE GoodsNo='1234000001'"))
            + count(QStringLiteral("SELECT COUNT(*) FROM CKCurrStore WHERE GoodsNo='1234000001'"))
            + count(QStringLiteral("SELECT COUNT(*) FROM JBGoodsPicture WHERE GoodsNo='1234000001'"));
    }
    // Writes the rows to an xlsx file in the scratch folder and returns its path. The first list
    // is the header row; the lists may differ in length.
    QString sheet(const QString& name, const QList<QVariantList>& rows)
    {
        workbook::Workbook book;
        workbook::Worksheet& ws = book.addWorksheet(QStringLiteral("Sheet1"));
        // The lists count from 0 and the worksheet cells from 1, so rows[0][0] goes to row 1,
        // column 1.
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                ws.setValue(r + 1, c + 1, workbook::CellValue::fromVariant(rows[r][c]));
        const QString path = QDir(scratch().folder()).filePath(name);
        EXPECT_TRUE(workbook::saveXlsx(book, path).ok());
        return path;
    }
};

TEST_P(GoodsInfoTest, CostPriceIsMaskedWithoutTheRight)
{
    insertGoods(QStringLiteral("1234000001"), QStringLiteral("G1"), QStringLiteral("One"), {}, 12.5);
    test::OperatorBuilder(conn()).insert({{QStringLiteral("UserCode"), QStringLiteral("li")}});
    // The clerk may open the goods list, but holds no right to see costs.
    conn().execute(QStringLiteral("INSERT INTO XTOPRight (UserNo, ModuleId, RightTypeNo) "
                                  "SELECT '002', ModuleId, '01' FROM XTModule WHERE ModuleNo='frmGoodsInfo'"));
    // Changing a copy keeps the fixture's own user in form, which the second window needs for the
    // comparison. The user number must be the 002 that was given the right above.
    forms::FormContext clerk = form;
    clerk.SessionUser = {QStringLiteral("002"), QStringLiteral("li"), QString::fromUtf8("李明"), false};
    auto masked = openGoods(clerk);
    // The mask is looked for in the display text. Opening the same row as the fixture's user then
    // shows that 12.5 is stored and that only the user makes the difference.
    EXPECT_EQ(masked->dtsBaseData.field(QStringLiteral("CostPrice")).displayText(), QStringLiteral("******"));
    auto shown = openGoods(form);
    EXPECT_EQ(shown->dtsBaseData.field(QStringLiteral("CostPrice")).displayText(), QStringLiteral("12.5"));
}

TEST_P(GoodsInfoTest, GoodsWithStockKeepEverything)
{
    goodsWithDependants(3);
    auto list = openGoods(form);
    // Deleting works on the current row, so the test stops here if G1 cannot be found.
    ASSERT_TRUE(list->dtsBaseData.locate(QStringLiteral("GoodsCode"), QStringLiteral("G1")));
    // Yes is queued although a refusal is expected, so the goods cannot survive merely because a
    // question was declined.
    messages.answerYes();
    list->bDeleteOrderExecute();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("该记录可能已经发生业务关系！不能删除"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoods WHERE GoodsNo='1234000001'")), 1);
    // All six rows must still be there: a refused deletion may not leave the goods without some of
    // their dependants.
    EXPECT_EQ(dependants(), 2 + 1 + 2 + 1);
    EXPECT_TRUE(logLinesContaining(QString::fromUtf8("删除")).isEmpty());
}

TEST_P(GoodsInfoTest, GoodsWithoutStockGoWithTheirBarcodesKitRowsEmptyStockAndPicture)
{
    goodsWithDependants(0);
    auto list = openGoods(form);
    ASSERT_TRUE(list->dtsBaseData.locate(QStringLiteral("GoodsCode"), QStringLiteral("G1")));
    messages.answerYes();
    list->bDeleteOrderExecute();
    // The last request is still the question, so nothing was shown after it: a successful deletion
    // is silent.
    EXPECT_EQ(messages.requests().back().kind, ui::MessageQuestion);
    EXPECT_EQ(messages.last().title, QString::fromUtf8("确实要删除该资料吗？"));
    // The whole table is counted, so the one row left is G2. The list must show one record too,
    // which means it follows the deletion.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoods")), 1);
    EXPECT_EQ(dependants(), 0);
    EXPECT_EQ(logLinesContaining(QString::fromUtf8("删除")).size(), 1);
    EXPECT_EQ(list->dtsBaseData.recordCount(), 1);

    // A component of another kit is in use.
    conn().execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName) VALUES ('1234000003', 'G3', 'Kit 2')"));
    // The kit row that tied G2 to G1 went with G1, so a second kit is needed to put G2 in use
    // again.
    conn().execute(QStringLiteral("INSERT INTO JBGoodsCombine (GoodsNo, CGoodsNo, Quantity) VALUES ('1234000003', '1234000002', 1)"));
    // Called without the window, the deletion itself has to refuse, by throwing, and the component
    // must still be stored afterwards.
    EXPECT_THROW(DeleteGoods(conn(), QStringLiteral("1234000002")), db::DbException);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoods WHERE GoodsNo='1234000002'")), 1);
}

TEST_P(GoodsInfoTest, ExportedBarcodesImportedAgainAddNothingAndSaySo)
{
    goodsWithDependants(0);
    auto list = openGoods(form);
    const QString gridFile = QDir(scratch().folder()).filePath(QStringLiteral("goods.xlsx"));
    const QString barcodeFile = QDir(scratch().folder()).filePath(QStringLiteral("barcodes.xlsx"));
    // The export asks for two files, first the grid and then the barcodes, and the answers are
    // used in that order. The name proposed last is checked below to make sure the second question
    // was the one about barcodes.
    dialogs.answerFile(gridFile);
    dialogs.answerFile(barcodeFile);
    list->bExcelExecute();
    ASSERT_TRUE(QFile::exists(barcodeFile));
    EXPECT_TRUE(dialogs.proposedNames.last().startsWith(QString::fromUtf8("辅助条码")));

    // The exported file goes back in unchanged, so the export must write the columns the import
    // requires. Both barcodes are already stored, giving 0 added and 2 existing.
    dialogs.answerFile(barcodeFile);
    list->ToolButton2Click();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("没有导入新的辅助条码"));
    EXPECT_TRUE(messages.last().detail.contains(QString::fromUtf8("新增条码：0")));
    EXPECT_TRUE(messages.last().detail.contains(QString::fromUtf8("条码已存在：2")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoodsBarCode")), 2);
}

TEST_P(GoodsInfoTest, BarcodeImportChecksColumnsFirstAndSkipsBadRows)
{
    goodsWithDependants(0);
    // This barcode is stored with the goods themselves and not in JBGoodsBarCode, so the import
    // has to look in both places to see that it is taken.
    conn().execute(QStringLiteral("UPDATE JBGoods SET BarCode='690100' WHERE GoodsNo='1234000002'"));
    const QString noUnit = sheet(QStringLiteral("no-unit.xlsx"), {{QStringLiteral("GoodsCode"), QStringLiteral("BarCode")},
                                                                 {QStringLiteral("G2"), QStringLiteral("700001")}});
    QString error;
    BarcodeImportResult refused = ImportAuxiliaryBarcodes(conn(), noUnit, &error);
    // A missing column refuses the whole file before any row is written, even though its only row
    // names existing goods and a free barcode.
    EXPECT_EQ(refused.missingColumns, QStringList{QStringLiteral("UnitType")});
    EXPECT_EQ(refused.added, 0);

    const QString mixed = sheet(QStringLiteral("mixed.xlsx"),
                                {{QStringLiteral("GoodsCode"), QStringLiteral("BarCode"), QStringLiteral("UnitType")},
                                 {QStringLiteral("G2"), QStringLiteral("700001"), 1},
                                 {QStringLiteral("G2"), QStringLiteral("700002"), 5},
                                 {QStringLiteral("NOPE"), QStringLiteral("700003"), 0},
                                 {QStringLiteral("G2"), QStringLiteral("690001"), 0},
                                 {QStringLiteral("G2"), QStringLiteral("690100"), 0},
                                 {QStringLiteral("G2"), QStringLiteral("700001"), 2},
                                 {QStringLiteral("G'2"), QStringLiteral("7'0"), 0},
                                 {QStringLiteral("G1"), QStringLiteral("700004"), QStringLiteral("2")}});
    // The eight rows in turn: 700001 is added, 700002 has the invalid unit 5, NOPE is unknown,
    // 690001 belongs to G1, 690100 is G2's own, 700001 comes a second time, G'2 is unknown despite
    // its quote, and 700004 is added with its unit given as text. That makes 2 added, 1 invalid, 2
    // unknown and 3 used.
    const BarcodeImportResult result = ImportAuxiliaryBarcodes(conn(), mixed, &error);
    // Skipped rows are only counted; they do not make the import report an error.
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(result.added, 2);
    EXPECT_EQ(result.invalid, 1);
    EXPECT_EQ(result.unknownCode, 2);
    EXPECT_EQ(result.used, 3);
    // The first row with a barcode wins: the repeated 700001 with unit 2 must not overwrite unit
    // 1.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT UnitType FROM JBGoodsBarCode WHERE BarCode='700001'")).toInt(), 1);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT GoodsNo FROM JBGoodsBarCode WHERE BarCode='700004'")).toString(),
              QStringLiteral("1234000001"));

    auto list = openGoods(form);
    // The same refused file through the window: the missing column has to reach the user as an
    // error that names it.
    dialogs.answerFile(noUnit);
    list->ToolButton2Click();
    EXPECT_EQ(messages.last().kind, ui::MessageError);
    EXPECT_TRUE(messages.last().detail.contains(QStringLiteral("UnitType")));
}

TEST_P(GoodsInfoTest, PriceGridSavesOnlyRowsWithKeyAndCode)
{
    insertGoods(QStringLiteral("1234000001"), QStringLiteral("G1"), QStringLiteral("One"));
    insertGoods(QStringLiteral("1234000002"), QStringLiteral("G2"), QStringLiteral("Two"));
    TfrmSetGoodsPrice grid(form);
    // The grid lives on the stack, so Qt must never delete it when it closes.
    grid.setAttribute(Qt::WA_DeleteOnClose, false);
    grid.show();
    ASSERT_EQ(grid.dtsReport.recordCount(), 2);
    // isVisibleTo tells whether the button would show once the grid is shown, so the check does
    // not depend on the state of the screen.
    EXPECT_TRUE(grid.tbC->isVisibleTo(&grid));
    EXPECT_FALSE(grid.suitbExcel->isVisibleTo(&grid));
    // Three changes are saved together: a price on the existing G1, a new row with neither key nor
    // code, and a new row with a key but no code. Only the first may reach the database.
    grid.dtsReport.first();
    grid.dtsReport.setValue(QStringLiteral("SRefPrice"), 9.5);
    grid.dtsReport.append();
    grid.dtsReport.setValue(QStringLiteral("SRefPrice"), 7.0);
    grid.dtsReport.append();
    grid.dtsReport.setValue(QStringLiteral("GoodsNo"), QStringLiteral("1234000009"));
    grid.dtsReport.setValue(QStringLiteral("SRefPrice"), 6.0);
    grid.tbCClick();

    EXPECT_EQ(messages.last().title, QString::fromUtf8("保存成功"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoods")), 2);
    EXPECT_DOUBLE_EQ(conn().scalar(QStringLiteral("SELECT SRefPrice FROM JBGoods WHERE GoodsNo='1234000001'")).toDouble(), 9.5);
    // The two incomplete rows must also be gone from the grid, and not stay behind as pending
    // changes that a later save would pick up.
    EXPECT_EQ(grid.dtsReport.recordCount(), 2);
    EXPECT_FALSE(grid.dtsReport.hasPendingChanges());

    // The simple query narrows by code, a quote taken literally.
    grid.suiEdtCode->setText(QStringLiteral("G'2"));
    // The codes are G1 and G2, so no row matches. A quote put into the SQL unescaped would break
    // the statement instead of giving an empty result.
    grid.suiBtQueryClick();
    EXPECT_TRUE(grid.dtsReport.isEmpty());
}

TEST_P(GoodsInfoTest, RegistrationServesEveryMenuItemOfTheLists)
{
    windows::WindowRegistry registry;
    windows::SessionServices session;
    // The return type is spelled out because a lambda would otherwise return a copy, and the
    // reference handed to the caller would then dangle.
    session.formContext = [this]() -> const forms::FormContext& { return form; };
    EditDialogRegistry editDialogs;
    RegisterMasterDataLists(registry, session, editDialogs);
    for (const char* name : {"TfrmGoodsInfo", "TfrmSupplierInfo", "TfrmClientInfo", "TfrmEmployeeInfo", "TfrmClientLevelInfo",
                             "TfrmStoreInfo", "TfrmBrandInfo", "TfrmBalanceType", "TfrmRePayTypeInfo", "TfrmExpenseInfo",
                             "TfrmInOutTypeInFo", "TfrmSetGoodsPrice"})
        EXPECT_TRUE(registry.hasFactory(QLatin1String(name))) << name;
    EXPECT_TRUE(editDialogs.has(QStringLiteral("TfrmBrandEdit")));

    // The factory is called with no parent, so the unique_ptr is the sole owner of the window. The
    // cast shows that the name leads to the right class, which hasFactory alone does not.
    std::unique_ptr<QWidget> goods((*registry.factory(QStringLiteral("TfrmGoodsInfo")))(nullptr, {}));
    EXPECT_NE(qobject_cast<TfrmGoodsInfo*>(goods.get()), nullptr);
    std::unique_ptr<QWidget> balance((*registry.factory(QStringLiteral("TfrmBalanceType")))(nullptr, {}));
    EXPECT_EQ(balance->windowType(), Qt::Dialog);
    std::unique_ptr<QWidget> brands((*registry.factory(QStringLiteral("TfrmBrandInfo")))(nullptr, {}));
    auto* brandList = qobject_cast<TfrmRootBaseInfo*>(brands.get());
    ASSERT_NE(brandList, nullptr);
    // The brand list must come with its own edit dialog already attached, which shows that the
    // registered dialog is connected to the list and not just known by name.
    EXPECT_NE(qobject_cast<TfrmBrandEdit*>(brandList->frmSRootSet), nullptr);
}

TEST_P(GoodsInfoTest, BrandDialogRequiresCodeThenName)
{
    TfrmBrandEdit dialog(form);
    // The dialog is used here without its list, so the test itself supplies the table, the key and
    // the query, and does so before showing it.
    dialog.strTableName = QStringLiteral("JBBrand");
    dialog.strTableKey = QStringLiteral("BrandNo");
    dialog.strBaseSQL = QStringLiteral("SELECT a.* FROM JBBrand a WHERE %s ORDER BY a.BrandCode");
    dialog.intEdit = 1;
    dialog.show();
    // Each save stops at the first empty field. With both empty the code is reported, and once
    // that is filled the name is; only the third save writes a row.
    dialog.suibtSave->click();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("【品牌编号】不能为空"));
    typeInto(dialog.suidbBrandCode, QStringLiteral("B1"));
    dialog.suibtSave->click();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("【品牌名称】不能为空"));
    typeInto(dialog.suidbBrandName, QStringLiteral("Brand"));
    dialog.suibtSave->click();
    // The key is checked as well as the row, and COALESCE lets a missing StopFlag count as 0.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBBrand WHERE BrandNo='1234000001' AND COALESCE(StopFlag,0)=0")), 1);
}

// Pictures of the goods list for the documentation; written to the folder named by
// LUMORA_SCREENSHOT_DIR when it is set.
TEST_P(GoodsInfoTest, Screenshots)
{
    if (backend() != db::Backend::Sqlite)
        GTEST_SKIP() << "one engine is enough for pictures";
    // The last argument is the path code, made of the parent's path followed by the type's own
    // number: the child 12340002 under 12340001 gets 1234000112340002. Types at the top have the
    // parent 0.
    insertGoodsType(QStringLiteral("12340001"), QString::fromUtf8("饮料"), QStringLiteral("0"), QStringLiteral("12340001"));
    insertGoodsType(QStringLiteral("12340002"), QString::fromUtf8("果汁"), QStringLiteral("12340001"), QStringLiteral("1234000112340002"));
    insertGoodsType(QStringLiteral("12340003"), QString::fromUtf8("文具"), QStringLiteral("0"), QStringLiteral("12340003"));
    const QStringList names{QString::fromUtf8("橙汁 1L"), QString::fromUtf8("苹果汁 1L"), QString::fromUtf8("矿泉水 550ml"),
                            QString::fromUtf8("铅笔 HB"), QString::fromUtf8("笔记本 A5"), QString::fromUtf8("订书机")};
    const QStringList types{QStringLiteral("12340002"), QStringLiteral("12340002"), QStringLiteral("12340001"),
                            QStringLiteral("12340003"), QStringLiteral("12340003"), QStringLiteral("12340003")};
    // The index makes the key, the code and the prices: the first goods are 1234000001 with code
    // 00001 and cost 2.5, the sixth 1234000006 with 7.5. The pattern holds for up to nine goods; a
    // tenth would make the key one digit too long.
    for (int i = 0; i < names.size(); ++i) {
        insertGoods(QStringLiteral("123400000%1").arg(i + 1), QStringLiteral("0000%1").arg(i + 1), names[i], types[i], 2.5 + i);
        conn().execute(QStringLiteral("UPDATE JBGoods SET BaseUnit=?, SRefPrice=?, BRefPrice=? WHERE GoodsNo=?"),
                       {QString::fromUtf8("个"), 4.8 + i, 3.1 + i, QStringLiteral("123400000%1").arg(i + 1)});
    }
    // Chinese has to come first, because the English pass overwrites the names in the database.
    for (const auto& [language, file] : {std::pair{LanguageChinese, "goods-list-zh.png"}, std::pair{LanguageEnglish, "goods-list-en.png"}}) {
        // The language lasts for one pass. It is set before the list is created, so the window is
        // built in it, and the list is destroyed before it is set back.
        ScopedSessionLanguage session(language);
        if (language == LanguageEnglish) {
            // Names are shown as people gave them: an English account set for the English picture.
            const QStringList english{QStringLiteral("Orange juice 1L"), QStringLiteral("Apple juice 1L"),
                                      QStringLiteral("Mineral water 550ml"), QStringLiteral("Pencil HB"),
                                      QStringLiteral("Notebook A5"), QStringLiteral("Stapler")};
            for (int i = 0; i < english.size(); ++i)
                conn().execute(QStringLiteral("UPDATE JBGoods SET GoodsName=?, BaseUnit='pc' WHERE GoodsNo=?"),
                               {english[i], QStringLiteral("123400000%1").arg(i + 1)});
            const QStringList types{QStringLiteral("Drinks"), QStringLiteral("Juice"), QStringLiteral("Stationery")};
            // These numbers have eight digits where the goods have ten, so index 0 updates type
            // 12340001. The names must stay in the order in which the types were inserted.
            for (int i = 0; i < types.size(); ++i)
                conn().execute(QStringLiteral("UPDATE JBGoodsType SET GoodsTypeName=? WHERE GoodsTypeNo=?"),
                               {types[i], QStringLiteral("1234000%1").arg(i + 1)});
        }
        auto list = openGoods(form);
        list->resize(1000, 420);
        list->btBBClick();
        // Showing, resizing and the click may queue layout and paint events, and handling those
        // can queue more, so the loop runs several times before the picture is taken.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        test::TakePicture(*list, QString::fromLatin1(file));
    }
}

// Supplies the backends as the parameter of the TEST_P cases above; without an instantiation gtest
// has no values to run them with.
LUMORA_INSTANTIATE_BACKENDS(GoodsInfoTest);

} // namespace
