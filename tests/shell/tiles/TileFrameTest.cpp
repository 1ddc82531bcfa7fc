/*
 * Tests the tile pages of the main window, from the built-in table that defines them to painted
 * pixels. The fixture builds frames from table entries and binds them to a stub menu host, so a
 * click on a command tile shows up as a name in host.clicked, while opening tiles switch to a
 * sub-frame and labels do nothing. Pictures come from a temporary folder, in a subfolder named by
 * the frame's style key, with the tile's position as file name.
 */
#include "framework/translation/SessionLanguage.h"
#include "platform/ini/IniFile.h"
#include "shell/menu/MenuState.h"
#include "shell/tiles/PictureStore.h"
#include "shell/tiles/TileFrame.h"
#include "tests/shell/support/StubMenuHost.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumora::shell {
namespace {

TEST(TileTable, EveryFrameAndOpeningIsKnown)
{
    const TileTable& table = TileTable::builtIn();
    EXPECT_EQ(table.frames().size(), 43u);
    const TileFrameDef* top = table.find("TfrmFramSysMsg");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->styleKey, "ZDH");
    ASSERT_EQ(top->tiles.size(), 15u);
    EXPECT_EQ(top->tiles[1].name, "acXTUseraa");
    EXPECT_TRUE(top->tiles[1].large);
    EXPECT_EQ(top->tiles[1].label, "资料管理");
    EXPECT_EQ(table.find("TfrmframCWReport")->styleKey, "CUGL/DJBB");
    // Each malformed table breaks one rule: a tile opens a frame that is not defined, a tile row
    // comes before any frame header, and a number column holds a word.
    EXPECT_THROW(TileTable::parse("[TfrmA]\tA\nX\t0.0\tS\tTfrmMissing\n"), std::runtime_error);
    EXPECT_THROW(TileTable::parse("X\t0.0\tS\n"), std::runtime_error);
    EXPECT_THROW(TileTable::parse("[TfrmA]\tA\nX\tzero\tS\n"), std::runtime_error);
}

// Members are destroyed in reverse order, so the frames go first, while the host and picture store
// their environment points to still exist. The language is set before anything else, since the
// tests compare Chinese captions.
class TileFrameTest : public ::testing::Test {
protected:
    // The class name must be in the built-in table, because the found definition is dereferenced
    // directly. The fixture owns the frame and callers get a borrowed pointer.
    TTileFrame* makeFrame(const char* className)
    {
        TileEnvironment environment{&host, &pictures, &TileTable::builtIn(), TileStyle{}};
        frames.push_back(std::make_unique<TTileFrame>(*TileTable::builtIn().find(className), environment));
        return frames.back().get();
    }

    ScopedSessionLanguage chinese{LanguageChinese};
    test::StubMenuHost host;
    QTemporaryDir folder;
    PictureStore pictures{folder.path()};
    std::vector<std::unique_ptr<TTileFrame>> frames;
};

TEST_F(TileFrameTest, CommandTileClicksItsMenuItem)
{
    TTileFrame* frame = makeFrame("TfrmFramBaseInfo");
    TTile* suppliers = frame->tile("NJBSupplier");
    ASSERT_NE(suppliers, nullptr);
    EXPECT_EQ(suppliers->text(), "供应商资料");
    suppliers->click();
    // A hidden menu item's tile still shows and runs the item.
    frame->clickTile(frame->tile("NJBCompany"));
    EXPECT_EQ(host.clicked, (QStringList{"NJBSupplier", "NJBCompany"}));
}

TEST_F(TileFrameTest, TilesFollowTheMenuAndLabelsAlwaysShow)
{
    TTileFrame* top = makeFrame("TfrmFramSysMsg");
    // The menu state changes after the frame was built, so the tiles have to follow it live.
    // isVisibleTo is used because the frame itself is never shown, which would make isVisible
    // false for each tile.
    host.menuState().VersionPrc(false, false);
    EXPECT_FALSE(top->tile("nqt")->isVisibleTo(top));
    EXPECT_TRUE(top->tile("NJB")->isVisibleTo(top));
    EXPECT_EQ(top->tile("NJB")->text(), "资料管理"); // the accelerator is left out
    for (const char* label : {"acXTUseraa", "acJBJXC", "acJBXTReport"}) {
        EXPECT_TRUE(top->tile(label)->isVisibleTo(top)) << label;
        EXPECT_EQ(top->tile(label)->kind(), TTile::Kind::Label);
    }
    EXPECT_EQ(top->tile("acJBJXC")->text(), "进销存");
    EXPECT_FALSE(top->tile("Nwl")->isVisibleTo(top)); // no menu item of that name
    // Clicking a label must not reach the menu host, even through clickTile directly.
    top->clickTile(top->tile("acJBJXC"));
    EXPECT_TRUE(host.clicked.isEmpty());

    host.menuState().VersionPrc(true, false);
    EXPECT_TRUE(top->tile("nqt")->isVisibleTo(top));
}

TEST_F(TileFrameTest, OpeningTileCreatesItsSubFrameOnce)
{
    TTileFrame* purchasing = makeFrame("TfrmFramJH");
    TTileFrame* sales = makeFrame("TfrmFramXS");
    purchasing->tile("NReport")->click();
    TTileFrame* report = purchasing->detailFrame("NReport");
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->objectName(), "NReportDetailControl");
    EXPECT_EQ(purchasing->currentDetail(), report);
    EXPECT_TRUE(host.clicked.isEmpty());

    // Going back to the tiles and opening again must reuse the sub-frame; the child count below
    // would be 2 if a second one had been created.
    purchasing->showTiles();
    purchasing->tile("NReport")->click();
    EXPECT_EQ(purchasing->detailFrame("NReport"), report);
    EXPECT_EQ(purchasing->findChildren<TTileFrame*>("NReportDetailControl").size(), 1);

    // Sub-frames belong to the frame that opened them, so the same tile name on another page gives
    // a different one.
    sales->tile("NReport")->click();
    EXPECT_NE(sales->detailFrame("NReport"), report);

    // Tiles of the sub-frame run their own menu items.
    report->tile("NReportBankTotal")->click();
    // The exact list also proves that the three clicks on NReport were never passed on as menu
    // commands.
    EXPECT_EQ(host.clicked, QStringList{"NReportBankTotal"});
}

TEST_F(TileFrameTest, OneMissingPictureLeavesTheOthersLoaded)
{
    QDir(folder.path()).mkpath("JBZL");
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    // Position 3 is left out on purpose, and the pictures are saved before the frame is made so
    // that they are there when it loads them.
    for (int position : {0, 1, 2, 4})
        ASSERT_TRUE(red.save(QDir(folder.path()).filePath(QStringLiteral("JBZL/%1.png").arg(position))));
    TTileFrame* frame = makeFrame("TfrmFramBaseInfo");
    for (int position : {0, 1, 2, 4}) {
        const TTile* tile = frame->tiles()[static_cast<size_t>(position)];
        EXPECT_EQ(tile->picture().toImage().pixelColor(4, 4), QColor(Qt::red)) << position;
    }
    // The tile without a picture of its own has the shipped one and is still bound.
    EXPECT_FALSE(frame->tiles()[3]->picture().isNull());
    EXPECT_NE(frame->tiles()[3]->picture().toImage().pixelColor(4, 4), QColor(Qt::red));
    frame->tiles()[3]->click();
    EXPECT_EQ(host.clicked, QStringList{"NJBGoods"});
}

// The colours of [TileColor] (missing keys keep the defaults) reach every tile, large tiles paint
// with the large set, and styling again takes up pictures placed since.
TEST_F(TileFrameTest, StyleFromTheColourKeysReachesEveryTile)
{
    const QString iniPath = QDir(folder.path()).filePath("ConfigServer.ini");
    {
        IniFile ini(iniPath);
        ini.writeString("TileColor", "BtOne", "clRed");
        ini.writeString("TileColor", "BtThree", "clRed");
        // The digits run blue, green, red, so this is pure green, the same colour as clLime. Both
        // keys of a size name one colour, which gives the pixel check below a single expected
        // value per size.
        ini.writeString("TileColor", "BtLOne", "$0000FF00");
        ini.writeString("TileColor", "BtLThree", "clLime");
        ini.writeString("TileColor", "BtFont", "clBlue");
        // A text that is no colour must leave the default in place, just as a missing key does.
        ASSERT_TRUE(ini.writeString("TileColor", "DHForm1", "not a colour"));
    }
    const TileStyle style = TileStyle::read(IniFile(iniPath));
    EXPECT_EQ(style.smallBegin, QColor(Qt::red));
    EXPECT_EQ(style.largeBegin, QColor(Qt::green));
    EXPECT_EQ(style.font, QColor(Qt::blue));
    EXPECT_EQ(style.focused, TileStyle{}.focused);
    EXPECT_EQ(style.smallBorder, TileStyle{}.smallBorder);

    TTileFrame* top = makeFrame("TfrmFramSysMsg");
    // Taken before the red file exists, to prove that the later red picture came from restyling
    // and not from the first load.
    const QImage before = top->tiles()[0]->picture().toImage();
    QDir(folder.path()).mkpath("ZDH");
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QDir(folder.path()).filePath("ZDH/0.png")));
    top->ApplyTileStyle(style);

    EXPECT_NE(before.pixelColor(4, 4), QColor(Qt::red));
    EXPECT_EQ(top->tiles()[0]->picture().toImage().pixelColor(4, 4), QColor(Qt::red));
    // These flags keep the loop from passing when the frame holds tiles of one size alone, which
    // would leave the other colour set unchecked.
    bool sawLarge = false;
    bool sawSmall = false;
    for (TTile* tile : top->tiles()) {
        EXPECT_EQ(tile->style().smallBegin, QColor(Qt::red)) << tile->objectName().toStdString();
        EXPECT_EQ(tile->style().font, QColor(Qt::blue));
        // grab renders the widget without showing it; the sample is taken halfway across, three
        // pixels below the top edge.
        const QColor painted = tile->grab().toImage().pixelColor(tile->width() / 2, 3);
        const QColor expected = tile->def().large ? QColor(Qt::green) : QColor(Qt::red);
        // The channel differences are summed and may reach 12, leaving room for slight shading:
        // 250, 3, 2 against pure red gives 5 + 3 + 2 = 10 and passes, while red against green
        // gives 510.
        EXPECT_LE(std::abs(painted.red() - expected.red()) + std::abs(painted.green() - expected.green())
                      + std::abs(painted.blue() - expected.blue()),
                  12)
            << tile->objectName().toStdString() << " " << painted.name().toStdString();
        (tile->def().large ? sawLarge : sawSmall) = true;
    }
    EXPECT_TRUE(sawLarge && sawSmall);
}

} // namespace
} // namespace lumora::shell
