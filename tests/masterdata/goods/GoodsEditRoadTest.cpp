/*
 * Walks the whole path by which a kit goods item is made, from a main menu click to the stored
 * rows. The category and the three goods it needs are inserted during login, before the main
 * window is used. The goods dialog is worked inside one modal handler, with the category window
 * and the goods picker nested in handlers of their own. Last, the tables are read straight through
 * the account connection, so the checks don't depend on what the dialog shows.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>

#include "framework/translation/SessionLanguage.h"
#include "masterdata/categories/CategoryWindows.h"
#include "masterdata/goods/GoodsEdit.h"
#include "masterdata/goods/GoodsInfo.h"
#include "masterdata/pickers/TfrmSelectGoods.h"
#include "platform/grid/DataGridView.h"
#include "tests/support/OnModal.h"
#include "tests/support/RoadHarness.h"

using namespace lumora;
using namespace lumora::shell;
using namespace lumora::masterdata;

namespace {

// Adds nothing to the harness; TEST_P takes the suite name from a class, and the backend macro at
// the end refers to the same name.
class GoodsEditRoadTest : public test::RoadHarness {};

// From the main menu through the goods list's add button into the goods dialog: a category picked
// in the category window, units and barcode typed, two kit components chosen in the goods picker,
// a picture from a file; the save writes the goods row, its kit and its picture.
TEST_P(GoodsEditRoadTest, NewKitGoodsFromTheMenu)
{
    ScopedSessionLanguage chinese(LanguageChinese);
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    const QString picturePath = QDir(scratch().folder()).filePath(QStringLiteral("kit.jpg"));
    ASSERT_TRUE(image.save(picturePath, "JPG"));

    // What the save wrote.
    const auto checkRows = [](db::Connection& account) {
        // Looked up by the typed code, because the key is generated during the save and not known
        // beforehand.
        QSqlQuery row = account.exec(QStringLiteral("SELECT GoodsNo, GoodsName, GoodsTypeNo, BarCode, BaseUnit, BigUnit, BigUnitQty, "
                                                     "CombineFlag FROM JBGoods WHERE GoodsCode='T100'"));
        ASSERT_TRUE(row.next());
        const QString key = row.value(0).toString();
        EXPECT_TRUE(key.startsWith(QStringLiteral("1111")));
        EXPECT_EQ(row.value(1).toString(), QString::fromUtf8("茶具礼盒"));
        EXPECT_EQ(row.value(2).toString(), QStringLiteral("1111000901"));
        EXPECT_EQ(row.value(3).toString(), QStringLiteral("2100000009999"));
        EXPECT_EQ(row.value(4).toString(), QString::fromUtf8("盒"));
        EXPECT_EQ(row.value(5).toString(), QString::fromUtf8("箱"));
        EXPECT_EQ(row.value(6).toDouble(), 12.0);
        EXPECT_EQ(row.value(7).toInt(), 1);
        // The fixed order lets the component list be compared as a whole, so an extra or a lost
        // line fails as well as a wrong one.
        QSqlQuery kit = account.exec(QStringLiteral("SELECT CGoodsNo, Quantity FROM JBGoodsCombine WHERE GoodsNo=? ORDER BY CGoodsNo"), {key});
        QStringList components;
        while (kit.next()) {
            components << kit.value(0).toString();
            EXPECT_EQ(kit.value(1).toDouble(), 1.0);
        }
        EXPECT_EQ(components, (QStringList{QStringLiteral("1111000901"), QStringLiteral("1111000902")}));
        const QByteArray picture = account.scalar(QStringLiteral("SELECT Picture FROM JBGoodsPicture WHERE GoodsNo=?"), {key}).toByteArray();
        // FF D8 FF are the bytes every JPEG stream begins with.
        EXPECT_TRUE(picture.startsWith("\xFF\xD8\xFF")) << "stored as JPEG";
    };
    loginToDefaultSet({}, [](TStartup& s) {
        db::Connection& account = s.PADOConnetion1();
        account.execute(QStringLiteral("INSERT INTO JBGoodsType (GoodsTypeNo, ParentNo, GoodsTypeCode, GoodsTypeName, AutoCode) "
                                       "VALUES ('1111000901', '0', '01', ?, '1111000901')"),
                        {QString::fromUtf8("礼盒")});
        // Two goods carry CombineFlag 1 and the loose tea 0; without that third row the picker's
        // count of 2 would not show that it filters.
        for (const auto& [key, code, name, kit] : {std::tuple{"1111000901", "C01", "茶杯", 1}, std::tuple{"1111000902", "C02", "茶壶", 1},
                                                   std::tuple{"1111000903", "C03", "散装茶叶", 0}})
            account.execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, BaseUnit, CombineFlag) VALUES (?, ?, ?, ?, ?)"),
                            {QString::fromLatin1(key), QString::fromLatin1(code), QString::fromUtf8(name), QString::fromUtf8("个"), kit});
    });
    run([&](TfrmMain& shown) {
        TfrmMain* main = &shown;
        main->clickMenuItem(QStringLiteral("NJBGoods"));
        QApplication::processEvents();
        auto* list = main->findChild<TfrmGoodsInfo*>();
        if (!list) {
            ADD_FAILURE() << "no goods list";
        } else {
            // Checked before the trigger, so that an unregistered dialog is reported here and not
            // as a dialog that fails to appear.
            ASSERT_TRUE(list->bAdd->isEnabled()) << "the goods dialog is registered";
            // The first callable works the dialog, the second performs the action that opens it,
            // so the text reads in the reverse of the running order.
            test::onModal<TfrmGoodsEdit>(
                [&](TfrmGoodsEdit& dialog) {
                    test::onModal<TfrmTypeBase>(
                        [](TfrmTypeBase& categories) {
                            EXPECT_TRUE(categories.pickMode());
                            // The iterator visits nodes at every depth. If no name matches, the
                            // selection stays as it was and the label check after the window shows
                            // it.
                            for (QTreeWidgetItemIterator it(categories.suitreeBase); *it; ++it)
                                if ((*it)->text(0).trimmed() == QString::fromUtf8("礼盒"))
                                    categories.suitreeBase->setCurrentItem(*it);
                            categories.ReturnSelection();
                        },
                        [&] { dialog.btGoodsType->click(); });
                    EXPECT_EQ(dialog.suiGoodsType->text(), QString::fromUtf8("礼盒"));
                    // setText clears the modified flag and doesn't emit editingFinished, so both
                    // are supplied by hand, the flag after the text.
                    const auto type = [](QLineEdit* edit, const QString& text) {
                        edit->setText(text);
                        edit->setModified(true);
                        Q_EMIT edit->editingFinished();
                    };
                    type(dialog.suidbGoodsCode, QStringLiteral("T100"));
                    type(dialog.suidbGoodsName, QString::fromUtf8("茶具礼盒"));
                    type(dialog.suidbBarCode, QStringLiteral("2100000009999"));
                    type(dialog.suidbBaseUnit, QString::fromUtf8("盒"));
                    type(dialog.suidbBigUnit, QString::fromUtf8("箱"));
                    type(dialog.suidbBigUnitQty, QStringLiteral("12"));
                    dialog.suidbCombine->click();
                    ASSERT_TRUE(dialog.suipage1->isTabVisible(dialog.suipage1->indexOf(dialog.suiTabSheet6)));
                    dialog.suipage1->setCurrentWidget(dialog.suiTabSheet6);
                    // The double click goes to the grid's viewport, the widget that receives mouse
                    // events in an item view, and opens the picker from the still empty kit grid.
                    test::onModal<TfrmSelectGoods>(
                        [](TfrmSelectGoods& picker) {
                            EXPECT_EQ(picker.dtsSelect.recordCount(), 2) << "only kit goods are offered";
                            picker.dbgSelect->selectAll();
                            picker.suibtSelectClick();
                        },
                        [&] { QTest::mouseDClick(dialog.dbgGoodsCombine->viewport(), Qt::LeftButton, {}, QPoint(8, 8)); });
                    EXPECT_EQ(dialog.dtsGoodsCombine.recordCount(), 2);
                    dialog.suipage1->setCurrentWidget(dialog.suiTabSheet4);
                    // The answer has to be in place before the click, since the button asks for
                    // the file at once.
                    dialogs.answerFile(picturePath);
                    dialog.SpeedButton1->click();
                    dialog.suibtSave->click();
                    // A dialog still open means the save was refused; the collected message titles
                    // then tell why.
                    EXPECT_FALSE(dialog.isVisible()) << messages.titles().join(QLatin1Char('|')).toStdString();
                },
                [&] { list->bAdd->trigger(); });
            EXPECT_TRUE(list->dtsBaseData.locate(QStringLiteral("GoodsCode"), QStringLiteral("T100"))) << "the list shows it";
            // The ASSERT in checkRows leaves only that lambda, not the test.
            checkRows(account());
        }
    });
}

// TEST_P only registers a pattern; this line gives it the backends to run on.
LUMORA_INSTANTIATE_BACKENDS(GoodsEditRoadTest);

} // namespace
