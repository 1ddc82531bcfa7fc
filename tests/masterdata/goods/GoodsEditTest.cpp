/*
 * Tests the goods dialog and the functions beneath it: the unit check, the barcode library,
 * barcode uniqueness, code numbering, kits, pictures and the all-or-nothing save. The unit check
 * and the library lookup are called directly, while the other tests run on the fixture with each
 * database backend. Typically a test seeds rows, opens a dialog through open(), types into its
 * edits and calls save(), which returns the title of the message shown. The outcome is then read
 * back with SQL, because a refused save has to leave both the dialog open and the tables
 * unchanged.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "framework/metadata/ModuleMetadata.h"
#include "masterdata/bases/EditDialogRegistry.h"
#include "masterdata/goods/BarcodeLibrary.h"
#include "masterdata/goods/GoodsEdit.h"
#include "masterdata/goods/RegisterGoodsDialogs.h"
#include "tests/masterdata/MasterDataTest.h"
#include "tests/support/Pictures.h"
#include "tests/support/VisibleTexts.h"

using namespace lumora;
using namespace lumora::masterdata;

namespace {

// The unit rules alone: a small or big unit needs the base unit and its own quantity, and a
// quantity needs its unit.
struct UnitCase {
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char* name;
    const char* base;
    const char* small;
    // An invalid QVariant stands for a quantity not given, which is kept apart from a given 0.0.
    QVariant smallQty;
    const char* big;
    QVariant bigQty;
    GoodsUnitCheck expected;
};

// Needs no database, so it stays outside the backend fixture and runs once per case.
class GoodsUnitPairs : public ::testing::TestWithParam<UnitCase> {};

TEST_P(GoodsUnitPairs, AreCheckedAsPairs)
{
    const UnitCase& c = GetParam();
    EXPECT_EQ(CheckGoodsUnits(QString::fromUtf8(c.base), QString::fromUtf8(c.small), c.smallQty, QString::fromUtf8(c.big),
                              c.bigQty),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GoodsUnitPairs,
    ::testing::Values(UnitCase{"NothingGiven", "", "", QVariant(), "", QVariant(), GoodsUnitCheck::Ok},
                      UnitCase{"BaseUnitAlone", "瓶", "", QVariant(), "", QVariant(), GoodsUnitCheck::Ok},
                      UnitCase{"AllThreeUnits", "瓶", "支", 6.0, "箱", 24.0, GoodsUnitCheck::Ok},
                      UnitCase{"SmallUnitWithoutBase", "", "支", 6.0, "", QVariant(), GoodsUnitCheck::BaseUnitMissing},
                      UnitCase{"BigUnitWithoutBase", "", "", QVariant(), "箱", 24.0, GoodsUnitCheck::BaseUnitMissing},
                      UnitCase{"SmallUnitWithoutQuantity", "瓶", "支", QVariant(), "", QVariant(), GoodsUnitCheck::QuantityMissing},
                      UnitCase{"BigUnitWithoutQuantity", "瓶", "", QVariant(), "箱", QVariant(), GoodsUnitCheck::QuantityMissing},
                      UnitCase{"SmallQuantityWithoutUnit", "瓶", "", 6.0, "", QVariant(), GoodsUnitCheck::QuantityMissing},
                      UnitCase{"BigQuantityWithoutUnit", "瓶", "", QVariant(), "", 24.0, GoodsUnitCheck::QuantityMissing},
                      UnitCase{"ZeroQuantityIsNoQuantity", "瓶", "", QVariant(), "箱", 0.0, GoodsUnitCheck::QuantityMissing},
                      UnitCase{"NegativeQuantityIsRefused", "瓶", "支", -6.0, "", QVariant(), GoodsUnitCheck::QuantityMissing},
                      UnitCase{"ZeroQuantityWithoutUnitIsNone", "瓶", "", 0.0, "", QVariant(), GoodsUnitCheck::Ok}),
    [](const ::testing::TestParamInfo<UnitCase>& info) { return std::string(info.param.name); });

// The built barcode library holds our products.
TEST(BarcodeLibraryFile, IsBuiltIntoTheDataFolder)
{
    const auto item = FindInBarcodeLibrary(QStringLiteral(LUMORA_BARCODE_LIBRARY), QStringLiteral("2100000000015"));
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->goodsName, QString::fromUtf8("晨露绿茶"));
    EXPECT_EQ(item->unit, QString::fromUtf8("罐"));
    // Pasted into the SQL text, this string would make the condition true for every row and return
    // some product; as a bound value it is just an unknown barcode.
    EXPECT_FALSE(FindInBarcodeLibrary(QStringLiteral(LUMORA_BARCODE_LIBRARY), QStringLiteral("x' OR '1'='1")).has_value());
}

// The dialogs of a test share the fixture's form context and its file locations, while every
// picture, library and cache path lies in the scratch folder. The helpers reduce a test to
// opening, typing, saving and reading back.
class GoodsEditTest : public test::MasterDataTest {
protected:
    void SetUp() override
    {
        test::MasterDataTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it is
        // asked for here before the scratch folder is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        const QDir folder(scratch().folder());
        files.pictures = PictureCache{folder.filePath(QStringLiteral("Image")), folder.filePath(QStringLiteral("ConfigServer.ini")),
                                      QStringLiteral("Shop")};
        // Only the path is set. The file doesn't exist until writeLibrary creates it, and the
        // library test relies on that for its first part.
        files.barcodeLibrary = folder.filePath(QStringLiteral("sysgoods.dat"));
    }

    // A dialog opened as the goods list opens it: the list's template, the mode and the key.
    std::unique_ptr<TfrmGoodsEdit> open(int mode, const QString& key = {})
    {
        auto dialog = std::make_unique<TfrmGoodsEdit>(form, files);
        // Template, key and mode are all set before show(), because the tests read the loaded rows
        // as soon as open() returns. Mode 1 starts a new goods item and is used without a key;
        // mode 2 edits the item named by the key.
        dialog->strBaseSQL = metadata::OpenModuleSql(conn(), QStringLiteral("SQLGoods"));
        dialog->strKeyValue = key;
        dialog->intEdit = mode;
        dialog->show();
        return dialog;
    }
    // Clears the earlier messages first, so the title returned belongs to this save. An empty
    // string means that the save showed no message. A test that needs older messages has to read
    // them before calling this.
    QString save(TfrmGoodsEdit& dialog)
    {
        messages.clear();
        dialog.suibtSave->click();
        return messages.count() > 0 ? messages.last().title : QString();
    }
    // A Null column reads as an empty string here; tests that must tell the two apart ask
    // conn().scalar() for isNull() instead.
    QString value(const QString& sql, const QVariantList& values = {})
    {
        return conn().scalar(sql, values).toString();
    }
    // Builds the library from tab-separated text. Each row needs the five fields of the header in
    // that order and a line break at its end. The ASSERTs leave only this helper, so a test goes
    // on after a failure here.
    void writeLibrary(const QString& rows)
    {
        const QString tsv = QDir(scratch().folder()).filePath(QStringLiteral("products.tsv"));
        QFile file(tsv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("Barcode\tGoodsName\tModel\tUnit\tPArea\n") + rows.toUtf8());
        // Closing flushes the buffered bytes, which have to be on disk before WriteBarcodeLibrary
        // opens the same path.
        file.close();
        QString error;
        ASSERT_TRUE(WriteBarcodeLibrary(tsv, files.barcodeLibrary, &error)) << error.toStdString();
    }
    // Each call overwrites the same file, so a path from an earlier call shows the newest colour.
    // The save is checked with EXPECT because ASSERT can't be used in a function that returns a
    // value.
    QString pictureFile(const QColor& colour)
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = QDir(scratch().folder()).filePath(QStringLiteral("picture.bmp"));
        EXPECT_TRUE(image.save(path, "BMP"));
        return path;
    }
    // Falls back to the dialog when the focus is nowhere or in another window, as can happen when
    // the platform doesn't activate windows; the key press then still reaches the dialog under
    // test.
    static QWidget* keyTarget(QWidget& dialog)
    {
        QWidget* focus = QApplication::focusWidget();
        return focus && dialog.isAncestorOf(focus) ? focus : &dialog;
    }
    // The events are processed between setting the focus and sending the key, so that keyTarget
    // sees the new focus widget.
    void pressEnterIn(TfrmGoodsEdit& dialog, QLineEdit* edit)
    {
        dialog.activateWindow();
        edit->setFocus();
        QApplication::processEvents();
        QTest::keyClick(keyTarget(dialog), Qt::Key_Return);
    }
    // A kit of two components, each itself marked as a kit goods item.
    void kitGoods()
    {
        // DownLogNo starts at 1 here and at 3 on the picture row; the rollback test looks for
        // exactly these values to prove that neither counter moved.
        goods(QStringLiteral("1234000001"), QStringLiteral("K1"), QStringLiteral("Kit"),
              {{QStringLiteral("CombineFlag"), 1}, {QStringLiteral("DownLogNo"), 1}});
        goods(QStringLiteral("1234000002"), QStringLiteral("C1"), QStringLiteral("Part one"), {{QStringLiteral("CombineFlag"), 1}});
        goods(QStringLiteral("1234000003"), QStringLiteral("C2"), QStringLiteral("Part two"), {{QStringLiteral("CombineFlag"), 1}});
        // Only Part one is stored as a component. Part two is left free, so a test can add it and
        // see the count go from 1 to 2.
        conn().execute(QStringLiteral("INSERT INTO JBGoodsCombine (GoodsNo, CGoodsNo, Quantity, LoseRate) VALUES "
                                      "('1234000001', '1234000002', 2, 5)"));
        // The picture row exists already, with a Null picture, so that saving a picture updates a
        // row and meets the BEFORE UPDATE trigger of the rollback test.
        conn().execute(QStringLiteral("INSERT INTO JBGoodsPicture (GoodsNo, Picture, DownLogNo) VALUES ('1234000001', NULL, 3)"));
    }

    // Handed to every dialog the tests construct directly; SetUp points it into the scratch
    // folder.
    GoodsEditFiles files;
};

// Main barcodes of other goods and every auxiliary barcode are taken; the goods item's own main
// barcode is not; an empty barcode never is.
TEST_P(GoodsEditTest, BarcodeInUse)
{
    goods(QStringLiteral("1234000001"), QStringLiteral("A"), QStringLiteral("Alpha"), {{QStringLiteral("BarCode"), QStringLiteral("111")}});
    goods(QStringLiteral("1234000002"), QStringLiteral("B"), QStringLiteral("Beta"), {{QStringLiteral("BarCode"), QStringLiteral("333")}});
    conn().execute(QStringLiteral("INSERT INTO JBGoodsBarCode (GoodsNo, BarCode, UnitType) VALUES ('1234000001', '222', 1), "
                                  "('1234000002', '444', 2)"));
    // The own key excuses only the main barcode. 111 is free for 1234000001 but taken when no own
    // key is given, while 222 is taken even for 1234000001, whose auxiliary barcode it is. The
    // quoted text matches nothing, as it is compared as a value.
    const struct {
        const char* barcode;
        const char* own;
        bool inUse;
    } cases[] = {{"111", "1234000001", false}, {"333", "1234000001", true}, {"222", "1234000001", true},
                 {"444", "1234000001", true},  {"111", "", true},           {"555", "", false},
                 {"", "", false},              {"1' OR '1'='1", "", false}};
    for (const auto& c : cases)
        EXPECT_EQ(BarCodeExists(conn(), QString::fromUtf8(c.barcode), QString::fromUtf8(c.own)), c.inUse)
            << c.barcode << " for " << c.own;

    // Through the dialog: the own barcode saves, another goods item's is refused with the barcode focused.
    auto dialog = open(2, QStringLiteral("1234000001"));
    // Only the name changes, so the save meets the item's own barcode 111 and has to let it pass.
    typeInto(dialog->suidbGoodsName, QStringLiteral("Alpha 2"));
    EXPECT_EQ(save(*dialog), QString::fromUtf8("保存成功"));
    EXPECT_EQ(value(QStringLiteral("SELECT GoodsName FROM JBGoods WHERE GoodsNo='1234000001'")), QStringLiteral("Alpha 2"));
    dialog = open(2, QStringLiteral("1234000001"));
    typeInto(dialog->suidbBarCode, QStringLiteral("333"));
    EXPECT_EQ(save(*dialog), QString::fromUtf8("【条码】已存在"));
    EXPECT_TRUE(dialog->isVisible());
    // The refused 333 must not have reached the table.
    EXPECT_EQ(value(QStringLiteral("SELECT BarCode FROM JBGoods WHERE GoodsNo='1234000001'")), QStringLiteral("111"));
}

// A new goods item left without a code takes the next free five-digit numeric code; codes of
// other lengths or with letters do not count.
TEST_P(GoodsEditTest, EmptyCodeTakesTheNextNumericCode)
{
    auto dialog = open(1);
    typeInto(dialog->suidbGoodsName, QStringLiteral("First"));
    EXPECT_EQ(save(*dialog), QString::fromUtf8("保存成功"));
    // With no goods stored, numbering starts at 1, padded to five digits.
    EXPECT_EQ(value(QStringLiteral("SELECT GoodsCode FROM JBGoods WHERE GoodsName='First'")), QStringLiteral("00001"));

    // Of the codes now stored, 00001 and 00007 count, so the next is 00008. The gap from 00002 to
    // 00006 is not filled. Had the six-digit 000100 counted, the result would follow 100, and with
    // A0009 it would follow 9.
    goods(QStringLiteral("1234000101"), QStringLiteral("00007"), QStringLiteral("Seven"));
    goods(QStringLiteral("1234000102"), QStringLiteral("000100"), QStringLiteral("Six digits"));
    goods(QStringLiteral("1234000103"), QStringLiteral("A0009"), QStringLiteral("Letters"));
    dialog = open(1);
    typeInto(dialog->suidbGoodsName, QStringLiteral("Next"));
    EXPECT_EQ(save(*dialog), QString::fromUtf8("保存成功"));
    EXPECT_EQ(value(QStringLiteral("SELECT GoodsCode FROM JBGoods WHERE GoodsName='Next'")), QStringLiteral("00008"));
}

// The unit checks stop the save with their messages; nothing is written.
TEST_P(GoodsEditTest, UnitChecksStopTheSave)
{
    // The quantities are text here, as the operator types them, and an empty string leaves the
    // edit empty. A unit without a quantity and a quantity without a unit give the same message.
    const struct {
        const char* base;
        const char* small;
        const char* smallQty;
        const char* message;
    } cases[] = {{"", "支", "6", "大件或小件单位不为空时，基本单位不能为空！"},
                 {"瓶", "支", "", "大件或小件单位不为空时，内装数不能为空！"},
                 {"瓶", "", "6", "大件或小件单位不为空时，内装数不能为空！"}};
    for (const auto& c : cases) {
        // A refused dialog keeps its input, so each case starts with a fresh one.
        auto dialog = open(1);
        typeInto(dialog->suidbGoodsCode, QStringLiteral("G1"));
        typeInto(dialog->suidbGoodsName, QStringLiteral("Units"));
        typeInto(dialog->suidbBaseUnit, QString::fromUtf8(c.base));
        typeInto(dialog->suidbSmallUnit, QString::fromUtf8(c.small));
        typeInto(dialog->suidbSmallUnitQty, QString::fromUtf8(c.smallQty));
        EXPECT_EQ(save(*dialog), QString::fromUtf8(c.message)) << c.base << c.small << c.smallQty;
        // Counts the whole table, which works only because this test seeds no goods.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoods")), 0);
    }
}

// A failing kit or picture write takes the goods row, the kit lines and the picture back with
// it; the operator's changes stay in the dialog and save once the cause is gone.
TEST_P(GoodsEditTest, FailingKitOrPictureWriteRollsBackTheWholeSave)
{
    // The same checks run for two causes: first a component that vanishes before the save, then a
    // picture table that refuses updates.
    for (const bool pictureFails : {false, true}) {
        SCOPED_TRACE(pictureFails ? "picture" : "kit");
        // The second pass seeds the same keys again, so the rows of the first must be gone; kit
        // and picture rows go before the goods they refer to.
        conn().execute(QStringLiteral("DELETE FROM JBGoodsPicture"));
        conn().execute(QStringLiteral("DELETE FROM JBGoodsCombine"));
        conn().execute(QStringLiteral("DELETE FROM JBGoods"));
        kitGoods();
        // The component that the kit pass chooses and then loses; in the picture pass it is not
        // used.
        goods(QStringLiteral("1234000004"), QStringLiteral("C3"), QStringLiteral("Gone"), {{QStringLiteral("CombineFlag"), 1}});
        if (pictureFails) {
            // SQLite takes the failing statement inside the trigger body, whereas PostgreSQL needs
            // a separate trigger function that the trigger then executes.
            if (backend() == db::Backend::Sqlite) {
                conn().execute(QStringLiteral("CREATE TRIGGER NoPicture BEFORE UPDATE ON JBGoodsPicture "
                                              "BEGIN SELECT RAISE(ABORT, 'picture store unavailable'); END"));
            } else {
                conn().execute(QStringLiteral("CREATE OR REPLACE FUNCTION NoPicture() RETURNS trigger AS $$ BEGIN "
                                              "RAISE EXCEPTION 'picture store unavailable'; END $$ LANGUAGE plpgsql"));
                conn().execute(QStringLiteral("CREATE TRIGGER NoPicture BEFORE UPDATE ON JBGoodsPicture FOR EACH ROW "
                                              "EXECUTE FUNCTION NoPicture()"));
            }
        }
        auto dialog = open(2, QStringLiteral("1234000001"));
        ASSERT_EQ(dialog->dtsGoodsCombine.recordCount(), 1);
        typeInto(dialog->suidbGoodsName, QStringLiteral("Renamed kit"));
        // The return value is the number of components added, 1 for an accepted one and 0 for a
        // refused one.
        ASSERT_EQ(dialog->AddCombineGoods(QStringLiteral("1234000003")), 1);
        if (!pictureFails) {
            // Chosen while its goods row still exists, so the dialog accepts it; the deletion that
            // follows leaves the failure to the save itself.
            ASSERT_EQ(dialog->AddCombineGoods(QStringLiteral("1234000004")), 1);
            // Another workstation deletes the component before the save.
            conn().execute(QStringLiteral("DELETE FROM JBGoods WHERE GoodsNo='1234000004'"));
        }
        // Setting the pixmap directly goes round the picture button, so the change flag is raised
        // by hand for the save to take the picture along.
        dialog->Image1->setPixmap(QPixmap(pictureFile(Qt::red)));
        dialog->blnImageChanged = true;

        // The general failure title; a duplicate code has a longer one, which must not appear for
        // these causes.
        EXPECT_EQ(save(*dialog), QString::fromUtf8("保存失败")) << "not a duplicate code";
        EXPECT_TRUE(dialog->isVisible());
        // From here each of the three tables is compared with what kitGoods stored: the name Kit,
        // the counters 1 and 3, the single line for Part one and the Null picture. One changed
        // value would mean that part of the save had stayed.
        EXPECT_EQ(value(QStringLiteral("SELECT GoodsName FROM JBGoods WHERE GoodsNo='1234000001'")), QStringLiteral("Kit"));
        EXPECT_EQ(value(QStringLiteral("SELECT DownLogNo FROM JBGoods WHERE GoodsNo='1234000001'")), QStringLiteral("1"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoodsCombine WHERE GoodsNo='1234000001'")), 1);
        EXPECT_EQ(value(QStringLiteral("SELECT CGoodsNo FROM JBGoodsCombine WHERE GoodsNo='1234000001'")), QStringLiteral("1234000002"));
        EXPECT_EQ(value(QStringLiteral("SELECT DownLogNo FROM JBGoodsPicture WHERE GoodsNo='1234000001'")), QStringLiteral("3"));
        EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT Picture FROM JBGoodsPicture WHERE GoodsNo='1234000001'")).isNull());

        // The cause gone, the same dialog saves everything.
        if (pictureFails)
            conn().execute(QStringLiteral("DROP TRIGGER NoPicture") + (backend() == db::Backend::Sqlite ? QString() : QStringLiteral(" ON JBGoodsPicture")));
        else if (dialog->dtsGoodsCombine.locate(QStringLiteral("CGoodsNo"), QStringLiteral("1234000004")))
            dialog->dtsGoodsCombine.remove();
        // The dialog is not reopened and nothing is typed again, so this save succeeds fully only
        // if the failed one left the name, the added component and the picture marked as unsaved.
        EXPECT_EQ(save(*dialog), QString::fromUtf8("保存成功"));
        EXPECT_EQ(value(QStringLiteral("SELECT GoodsName FROM JBGoods WHERE GoodsNo='1234000001'")), QStringLiteral("Renamed kit"));
        // Part one from the seed and Part two from the dialog; the vanished component was removed
        // above or, in the picture pass, never added.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoodsCombine WHERE GoodsNo='1234000001'")), 2);
        EXPECT_FALSE(conn().scalar(QStringLiteral("SELECT Picture FROM JBGoodsPicture WHERE GoodsNo='1234000001'")).isNull());
    }
}

// A component that is made, at any depth, of the goods being edited is refused when chosen; a
// cycle stored meanwhile stops the save.
TEST_P(GoodsEditTest, ComponentClosingACycleIsRefused)
{
    // With the line added next, 1234000001 contains 1234000002, which in turn contains 1234000003.
    // Putting 1234000001 into 1234000003 would close the ring two levels down, so a look at direct
    // components alone would not find it.
    kitGoods();
    conn().execute(QStringLiteral("INSERT INTO JBGoodsCombine (GoodsNo, CGoodsNo, Quantity) VALUES ('1234000002', '1234000003', 1)"));
    auto dialog = open(2, QStringLiteral("1234000003"));
    EXPECT_EQ(dialog->AddCombineGoods(QStringLiteral("1234000001")), 0);
    EXPECT_EQ(messages.last().title, QString::fromUtf8("物料清单存在循环引用！"));
    EXPECT_EQ(dialog->dtsGoodsCombine.recordCount(), 0);

    // Written past the dialog, which would refuse it. The next dialog loads the kit with the ring
    // already stored, so the check at the save has to find it without any change by the operator.
    conn().execute(QStringLiteral("INSERT INTO JBGoodsCombine (GoodsNo, CGoodsNo, Quantity) VALUES ('1234000003', '1234000001', 1)"));
    dialog = open(2, QStringLiteral("1234000001"));
    EXPECT_EQ(save(*dialog), QString::fromUtf8("物料清单存在循环引用！"));
    EXPECT_TRUE(dialog->isVisible());
    // The refusal brings the kit page to the front, where the offending lines are.
    EXPECT_EQ(dialog->suipage1->currentWidget(), dialog->suiTabSheet6);
}

// Only a unique violation is reported as a duplicate number.
TEST_P(GoodsEditTest, DuplicateCodeIsReportedAsSuch)
{
    goods(QStringLiteral("1234000001"), QStringLiteral("G1"), QStringLiteral("One"));
    auto dialog = open(1);
    typeInto(dialog->suidbGoodsCode, QStringLiteral("G1"));
    typeInto(dialog->suidbGoodsName, QStringLiteral("Two"));
    // This title is the counterpart of the plain failure title in the rollback test; together they
    // fix which error leads to which message.
    EXPECT_EQ(save(*dialog), QString::fromUtf8("保存失败，已存在相同编号"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoods")), 1);
}

// A kit cannot hold itself, nor one component twice; a stored line naming the kit itself stops the save.
TEST_P(GoodsEditTest, OwnKitAndTwiceChosenComponentAreRefused)
{
    kitGoods();
    auto dialog = open(2, QStringLiteral("1234000001"));
    // Refused by key here and, further down, by code through FindCombineGoods, so both ways of
    // choosing a component are covered.
    EXPECT_EQ(dialog->AddCombineGoods(QStringLiteral("1234000001")), 0);
    EXPECT_EQ(messages.last().title, QString::fromUtf8("【Kit】不能作为自身的组成商品"));
    // Emptied so that the count of 1 below can only come from the search by code.
    messages.clear();
    dialog->FindCombineGoods(QStringLiteral("K1"));
    ASSERT_EQ(messages.count(), 1) << "found by its code, refused";
    EXPECT_EQ(messages.last().title, QString::fromUtf8("【Kit】不能作为自身的组成商品"));
    // Part one is already in the grid, loaded from the stored kit, so the duplicate check covers
    // loaded lines too.
    EXPECT_EQ(dialog->AddCombineGoods(QStringLiteral("1234000002")), 0);
    EXPECT_EQ(messages.last().title, QString::fromUtf8("【Part one】已存在"));
    // The search also takes a name: K1 above was a code, Part two is a goods name.
    dialog->FindCombineGoods(QStringLiteral("Part two"));
    EXPECT_EQ(dialog->dtsGoodsCombine.recordCount(), 2);
    EXPECT_EQ(save(*dialog), QString::fromUtf8("保存成功"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoodsCombine WHERE GoodsNo='1234000001'")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoodsCombine WHERE CGoodsNo='1234000001'")), 0);

    // The dialog won't accept such a line, so it is inserted directly to reach the check made at
    // the save.
    conn().execute(QStringLiteral("INSERT INTO JBGoodsCombine (GoodsNo, CGoodsNo, Quantity) VALUES ('1234000001', '1234000001', 1)"));
    dialog = open(2, QStringLiteral("1234000001"));
    EXPECT_EQ(save(*dialog), QString::fromUtf8("【Kit】不能作为自身的组成商品"));
    EXPECT_TRUE(dialog->isVisible());

    // Clearing the kit flag deletes every component at the save.
    conn().execute(QStringLiteral("DELETE FROM JBGoodsCombine WHERE CGoodsNo='1234000001'"));
    dialog = open(2, QStringLiteral("1234000001"));
    EXPECT_TRUE(dialog->suipage1->isTabVisible(dialog->suipage1->indexOf(dialog->suiTabSheet6)));
    // The click clears the flag and hides the kit page at once, while the two stored lines stay in
    // the table until the save.
    dialog->suidbCombine->click();
    EXPECT_FALSE(dialog->suipage1->isTabVisible(dialog->suipage1->indexOf(dialog->suiTabSheet6)));
    EXPECT_EQ(save(*dialog), QString::fromUtf8("保存成功"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoodsCombine WHERE GoodsNo='1234000001'")), 0);
}

// "Continue" starts the next goods item with every value of the saved one except key, code and
// barcode; goods without a barcode are many.
TEST_P(GoodsEditTest, ContinueKeepsAllButKeyCodeAndBarcode)
{
    // Goods type, brand and the first goods item all get the key 1234000001, each in its own
    // table, so the equal values in the checks below are not the same thing.
    insertGoodsType(QStringLiteral("1234000001"), QStringLiteral("Drinks"), QStringLiteral("0"), QStringLiteral("1234000001"));
    conn().execute(QStringLiteral("INSERT INTO JBBrand (BrandNo, BrandCode, BrandName) VALUES ('1234000001', 'B1', 'Brook')"));
    auto dialog = open(1);
    // The category is set on the dialog directly in place of a choice in the category window.
    dialog->strTypeNOValue = QStringLiteral("1234000001");
    dialog->strTypeNameValue = QStringLiteral("Drinks");
    dialog->suichkContinue->setChecked(true);
    typeInto(dialog->suidbGoodsCode, QStringLiteral("W1"));
    typeInto(dialog->suidbGoodsName, QStringLiteral("Water"));
    typeInto(dialog->suidbBarCode, QStringLiteral("690001"));
    typeInto(dialog->suidbModel, QStringLiteral("550ml"));
    typeInto(dialog->suidbBaseUnit, QString::fromUtf8("瓶"));
    typeInto(dialog->suidbBigUnit, QString::fromUtf8("箱"));
    typeInto(dialog->suidbBigUnitQty, QStringLiteral("24"));
    dialog->suidblkupBrand->setCurrentIndex(dialog->suidblkupBrand->findData(QStringLiteral("1234000001")));
    // A combo box emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the signal is sent by hand.
    Q_EMIT dialog->suidblkupBrand->activated(dialog->suidblkupBrand->currentIndex());
    EXPECT_EQ(save(*dialog), QString::fromUtf8("保存成功"));
    ASSERT_TRUE(dialog->isVisible());
    // The cleared code and barcode next to the kept name show that the dialog has moved on to the
    // next item and not merely stayed open.
    EXPECT_EQ(dialog->suidbGoodsCode->text(), QString());
    EXPECT_EQ(dialog->suidbBarCode->text(), QString());
    EXPECT_EQ(dialog->suidbGoodsName->text(), QStringLiteral("Water"));
    EXPECT_EQ(dialog->suiGoodsType->text(), QStringLiteral("Drinks"));

    // The second: a barcode typed and erased again; the third: none at all.
    typeInto(dialog->suidbGoodsCode, QStringLiteral("W2"));
    typeInto(dialog->suidbBarCode, QStringLiteral("690002"));
    // The erased barcode leaves an edit that was changed but is empty; it has to be stored as
    // Null, just like the barcode of W3 that was never typed.
    typeInto(dialog->suidbBarCode, QString());
    EXPECT_EQ(save(*dialog), QString::fromUtf8("保存成功"));
    // Only the code is typed, so every other value of W3 has been carried over twice, from W1
    // through W2.
    typeInto(dialog->suidbGoodsCode, QStringLiteral("W3"));
    EXPECT_EQ(save(*dialog), QString::fromUtf8("保存成功"));

    // Sorted by code, which makes the rows come as W1, W2, W3 and so ties the key list below to
    // the order of the saves.
    QSqlQuery rows = conn().exec(QStringLiteral("SELECT GoodsNo, GoodsCode, GoodsName, BarCode, Model, BaseUnit, BigUnit, "
                                                "BigUnitQty, GoodsTypeNo, BrandNo, StopFlag FROM JBGoods ORDER BY GoodsCode"));
    QStringList keys;
    while (rows.next()) {
        keys << rows.value(0).toString();
        const QString code = rows.value(1).toString();
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(rows.value(2).toString(), QStringLiteral("Water"));
        // Reads as: Null for W2 and W3, not Null for W1. An empty string in the column would fail
        // for the last two.
        EXPECT_EQ(rows.value(3).isNull(), code != QLatin1String("W1"));
        EXPECT_EQ(rows.value(4).toString(), QStringLiteral("550ml"));
        EXPECT_EQ(rows.value(5).toString(), QString::fromUtf8("瓶"));
        EXPECT_EQ(rows.value(6).toString(), QString::fromUtf8("箱"));
        EXPECT_EQ(rows.value(7).toDouble(), 24.0);
        EXPECT_EQ(rows.value(8).toString(), QStringLiteral("1234000001"));
        EXPECT_EQ(rows.value(9).toString(), QStringLiteral("1234000001"));
        EXPECT_EQ(rows.value(10).toInt(), 0);
    }
    // Each continued item has received a new key, counted up by one from the item before.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("1234000001"), QStringLiteral("1234000002"), QStringLiteral("1234000003")}));
}

// Enter in the code or barcode edit fills the new goods item from the barcode library, as long
// as the library has the barcode; the typed text is only ever a bound value.
TEST_P(GoodsEditTest, BarcodeLibraryFillsTheNewGoodsOnEnter)
{
    // No library: nothing happens and nothing is said.
    auto dialog = open(1);
    typeInto(dialog->suidbGoodsCode, QStringLiteral("2100000000015"));
    pressEnterIn(*dialog, dialog->suidbGoodsCode);
    EXPECT_EQ(dialog->suidbGoodsName->text(), QString());
    EXPECT_EQ(messages.count(), 0);

    // Written only now, after the run without a library; a new dialog is opened to work with it.
    writeLibrary(QString::fromUtf8("2100000000015\t晨露绿茶\t250g 罐装\t罐\t福建\n2100000000022\t山泉矿泉水\t550ml\t瓶\t广东\n"));
    dialog = open(1);
    typeInto(dialog->suidbGoodsCode, QStringLiteral("2100000000015"));
    pressEnterIn(*dialog, dialog->suidbGoodsCode);
    EXPECT_EQ(dialog->suidbGoodsName->text(), QString::fromUtf8("晨露绿茶"));
    // The text was typed into the code edit, yet Enter also copies it into the empty barcode edit.
    EXPECT_EQ(dialog->suidbBarCode->text(), QStringLiteral("2100000000015"));
    EXPECT_EQ(dialog->suidbModel->text(), QString::fromUtf8("250g 罐装"));
    EXPECT_EQ(dialog->suidbBaseUnit->text(), QString::fromUtf8("罐"));
    // Reached by its object name among the dialog's children.
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("suidbProduceArea"))->text(), QString::fromUtf8("福建"));
    EXPECT_EQ(save(*dialog), QString::fromUtf8("保存成功"));
    EXPECT_EQ(value(QStringLiteral("SELECT ProduceArea FROM JBGoods WHERE GoodsCode='2100000000015'")), QString::fromUtf8("福建"));

    // In the barcode edit, a typed code stays; unknown or quoted barcodes change nothing.
    messages.clear();
    dialog = open(1);
    typeInto(dialog->suidbGoodsCode, QStringLiteral("W9"));
    typeInto(dialog->suidbBarCode, QStringLiteral("2100000000022"));
    pressEnterIn(*dialog, dialog->suidbBarCode);
    EXPECT_EQ(dialog->suidbGoodsCode->text(), QStringLiteral("W9"));
    EXPECT_EQ(dialog->suidbGoodsName->text(), QString::fromUtf8("山泉矿泉水"));
    // The name filled by the last hit must survive both. If the quoted text were taken as SQL it
    // would match every row, and another product could replace the name.
    for (const char* unknown : {"2100000000999", "1' OR '1'='1"}) {
        typeInto(dialog->suidbBarCode, QString::fromUtf8(unknown));
        pressEnterIn(*dialog, dialog->suidbBarCode);
        EXPECT_EQ(dialog->suidbGoodsName->text(), QString::fromUtf8("山泉矿泉水")) << unknown;
    }
    // Not finding a barcode is silent, as having no library was.
    EXPECT_EQ(messages.count(), 0);
}

// The picture is stored as JPEG, shown again from the account set's picture cache, and removing
// it keeps the row with a Null picture and a higher change counter.
TEST_P(GoodsEditTest, PictureRoundTrip)
{
    auto dialog = open(1);
    typeInto(dialog->suidbGoodsCode, QStringLiteral("P1"));
    typeInto(dialog->suidbGoodsName, QStringLiteral("Pictured"));
    // The source is a BMP, so a JPEG in the table proves that the picture was converted and not
    // copied byte for byte.
    dialogs.answerFile(pictureFile(QColor(0, 120, 200)));
    dialog->SpeedButton1->click();
    EXPECT_TRUE(dialogs.filters.last().contains(QStringLiteral("*.bmp")));
    EXPECT_FALSE(dialog->Image1->pixmap().isNull());
    EXPECT_EQ(save(*dialog), QString::fromUtf8("保存成功"));
    const QString key = value(QStringLiteral("SELECT GoodsNo FROM JBGoods WHERE GoodsCode='P1'"));
    const QByteArray stored = conn().scalar(QStringLiteral("SELECT Picture FROM JBGoodsPicture WHERE GoodsNo=?"), {key}).toByteArray();
    ASSERT_GE(stored.size(), 4);
    EXPECT_TRUE(stored.startsWith("\xFF\xD8\xFF")) << "a JPEG image";
    // Kept as the base value, since the removal further down has to raise the counter above it.
    const int firstLog = conn().scalar(QStringLiteral("SELECT DownLogNo FROM JBGoodsPicture WHERE GoodsNo=?"), {key}).toInt();
    EXPECT_GT(firstLog, 0);

    dialog = open(2, key);
    // The cache names the file after the goods key, in a folder of its own for the table.
    const QString cached = QDir(files.pictures.tableFolder(QStringLiteral("JBGoodsPicture"))).filePath(key + QStringLiteral(".jpg"));
    EXPECT_TRUE(QFile::exists(cached));
    ASSERT_FALSE(dialog->Image1->pixmap().isNull());
    // The middle of the 40 by 30 picture. JPEG is lossy, so the blue of 200 and the red of 0 are
    // compared with a tolerance of 12.
    const QColor shown = dialog->Image1->pixmap().toImage().pixelColor(20, 15);
    EXPECT_NEAR(shown.blue(), 200, 12);
    EXPECT_NEAR(shown.red(), 0, 12);

    dialog->SpeedButton2->click();
    EXPECT_TRUE(dialog->Image1->pixmap().isNull());
    EXPECT_EQ(save(*dialog), QString::fromUtf8("保存成功"));
    // Row kept, picture Null and counter raised belong together: were the row deleted, there would
    // be no counter left to show the change.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoodsPicture WHERE GoodsNo=?"), {key}), 1) << "the row is kept";
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT Picture FROM JBGoodsPicture WHERE GoodsNo=?"), {key}).isNull());
    EXPECT_GT(conn().scalar(QStringLiteral("SELECT DownLogNo FROM JBGoodsPicture WHERE GoodsNo=?"), {key}).toInt(), firstLog);
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT Picture FROM JBGoods WHERE GoodsNo=?"), {key}).isNull());

    dialog = open(2, key);
    EXPECT_TRUE(dialog->Image1->pixmap().isNull());
    // The reopened dialog has dropped the cached file, which would otherwise go on showing the
    // removed picture.
    EXPECT_FALSE(QFile::exists(cached)) << "the cache follows the removal";
}

// The goods list and the goods picker create the dialog by its class name.
TEST_P(GoodsEditTest, IsRegisteredAsTheGoodsDialog)
{
    windows::SessionServices services;
    // The written return type keeps this a reference to the fixture's form; a deduced one would
    // return a copy.
    services.formContext = [this]() -> const forms::FormContext& { return form; };
    services.installedDataFolder = scratch().folder();
    EditDialogRegistry registry;
    RegisterGoodsDialogs(services, registry);
    // The registry hands out the base type, so the cast proves which dialog was made. No parent is
    // given, and the unique_ptr deletes it.
    std::unique_ptr<TfrmRootSet> dialog(registry.create(QStringLiteral("TfrmGoodsEdit"), form, nullptr));
    ASSERT_NE(qobject_cast<TfrmGoodsEdit*>(dialog.get()), nullptr);
    EXPECT_EQ(dialog->strTableName, QStringLiteral("JBGoods"));
    EXPECT_EQ(dialog->strTableKey, QStringLiteral("GoodsNo"));
}

// On an English screen no page of the dialog shows Chinese, the kit page and the grids included.
TEST_P(GoodsEditTest, EnglishScreenShowsNoChinese)
{
    // Set before the dialog is built, and the seeded names are in Latin letters, so any Chinese
    // found comes from the dialog itself.
    ScopedSessionLanguage english(LanguageEnglish);
    goods(QStringLiteral("1234000001"), QStringLiteral("K1"), QStringLiteral("Kit"), {{QStringLiteral("CombineFlag"), 1}});
    auto dialog = open(2, QStringLiteral("1234000001"));
    ASSERT_TRUE(dialog->suipage1->isTabVisible(dialog->suipage1->indexOf(dialog->suiTabSheet6)));
    // Each page is made current and its events processed before the texts are gathered, as widgets
    // on a page not shown are not visible. Hidden tabs are passed over, which is why the kit page
    // is asserted to be visible first.
    for (int page = 0; page < dialog->suipage1->count(); ++page) {
        if (!dialog->suipage1->isTabVisible(page))
            continue;
        dialog->suipage1->setCurrentIndex(page);
        QApplication::processEvents();
        EXPECT_EQ(test::VisibleChineseTexts(*dialog), QStringList()) << "page " << page;
    }
    // A tooltip is not among the texts on the page, so it is asked for separately.
    EXPECT_FALSE(test::HasChinese(dialog->suidbSmallUnitQty->toolTip()));
}

// The dialog with a picture on the demonstration account set, in Chinese and in English.
TEST_P(GoodsEditTest, Screenshots)
{
    if (backend() != db::Backend::Sqlite)
        GTEST_SKIP() << "one engine is enough for pictures";
    const QString path = QDir(scratch().folder()).filePath(QStringLiteral("demo.db"));
    // Works on a copy, so the demonstration file itself stays unchanged.
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMORA_DEMO_ACCOUNT_SET), path));
    db::Connection demo(db::ConnectionParams::sqliteFile(path));
    ASSERT_TRUE(demo.open());
    // A copy of the context with its connection replaced; demo is declared before it and before
    // the dialogs, so it outlives them all. The open() helper can't be used here because it works
    // with the fixture's own connection.
    forms::FormContext demoForm = form;
    demoForm.connection = &demo;
    demoForm.AccountOptions.OrgDptNo = QStringLiteral("1111");
    // The lowest goods code that has a picture, so the same item is shown on every run.
    const QString key = demo.scalar(QStringLiteral("SELECT p.GoodsNo FROM JBGoodsPicture p JOIN JBGoods g ON g.GoodsNo=p.GoodsNo "
                                                   "WHERE p.Picture IS NOT NULL ORDER BY g.GoodsCode LIMIT 1"))
                            .toString();
    ASSERT_FALSE(key.isEmpty()) << "the demonstration set has pictures";
    for (const auto& [language, file] : {std::pair{LanguageChinese, "goods-edit-zh.png"}, std::pair{LanguageEnglish, "goods-edit-en.png"}}) {
        // Declared before the dialog, so the dialog is destroyed while its language is still in
        // force.
        ScopedSessionLanguage session(language);
        TfrmGoodsEdit dialog(demoForm, files);
        dialog.strBaseSQL = metadata::OpenModuleSql(demo, QStringLiteral("SQLGoods"));
        dialog.strKeyValue = key;
        dialog.intEdit = 2;
        dialog.show();
        dialog.resize(660, 520);
        dialog.suipage1->setCurrentWidget(dialog.suiTabSheet4);
        QApplication::processEvents();
        // Without this check an empty picture page would be captured unnoticed.
        ASSERT_FALSE(dialog.Image1->pixmap().isNull());
        test::TakePicture(dialog, QString::fromLatin1(file));
    }
}

// Covers only the backend fixture; the unit cases have their own instantiation above.
LUMORA_INSTANTIATE_BACKENDS(GoodsEditTest);

} // namespace
