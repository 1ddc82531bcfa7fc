#include "tests/shell/support/RecordingLauncher.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/SessionLanguage.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedMessageService.h"
#include "shell/menu/ShellLauncher.h"
#include "shell/navigation/GuidForm.h"
#include "tests/support/ScriptedDialogService.h"
#include "shell/navigation/ImageEx.h"
#include "shell/tiles/TileFrame.h"
#include "tests/shell/support/StubMenuHost.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>


namespace lumora::shell {
namespace {

class GuidFormTest : public ::testing::Test {
protected:
    // The services hold pointers to fixture members, so a pane must not outlive the fixture; the
    // tests keep it in a local variable. Menu flags and ini values a test wants the pane to start
    // with are set before this call.
    std::unique_ptr<TfrmGuidForm> makePane()
    {
        GuidFormServices services;
        services.host = &host;
        services.launcher = &launcher;
        services.dialogs = &dialogs;
        services.configIniPath = iniPath();
        services.pictureFolder = QDir(folder.path()).filePath("Image");
        services.productCaption = "岚拓商务管理软件增强版";
        auto pane = std::make_unique<TfrmGuidForm>(services);
        pane->resize(1000, 700);
        pane->show();
        return pane;
    }
    QString iniPath() const { return QDir(folder.path()).filePath("ConfigServer.ini"); }

    // The menu names of a tree's nodes below its root, depth first.
    static QStringList nodeNames(QTreeWidget* tree)
    {
        QStringList names;
        // A std::function, because the lambda has to call itself through the captured variable.
        std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
            for (int i = 0; i < item->childCount(); ++i) {
                // The menu name is stored in the second user role of column 0; the visible text is
                // the caption.
                names << item->child(i)->data(0, Qt::UserRole + 1).toString();
                walk(item->child(i));
            }
        };
        walk(tree->topLevelItem(0));
        return names;
    }

    // Declared first and so destroyed last: the language holds for the whole life of the members
    // below.
    ScopedSessionLanguage chinese{LanguageChinese};
    QTemporaryDir folder;
    test::StubMenuHost host;
    test::RecordingLauncher launcher;
    test::ScriptedDialogService dialogs;
    ui::ScriptedMessageService messages;
    // Needs the message service above already built, and is destroyed before it.
    ScopedMessageService scopedMessages{messages};
};

TEST_F(GuidFormTest, TreesMirrorTheMenuAndRunItsItems)
{
    host.menuState().VersionPrc(true, false);
    auto pane = makePane();
    QTreeWidget* whole = pane->tree("bgSysMsg");
    const QStringList all = nodeNames(whole);
    EXPECT_TRUE(all.contains("NJB"));
    EXPECT_TRUE(all.contains("NQTShop"));
    EXPECT_FALSE(all.contains("NFZOA"));      // messaging is off
    EXPECT_FALSE(all.contains("NJBCompany")); // hidden item
    EXPECT_FALSE(all.contains("N69"));        // separator
    // Building the tree hides separators in the host's own menu state, not just in the pane.
    EXPECT_FALSE(host.menuState().isVisible("N69"));

    pane->activateGroup("bgCK");
    QTreeWidget* purchasing = pane->tree("bgCK");
    const QStringList first = nodeNames(purchasing);
    EXPECT_EQ(first.value(0), "NJHORder");
    EXPECT_TRUE(first.contains("N90"));
    EXPECT_EQ(pane->pageCaption(), "采购管理-图形导航");
    EXPECT_EQ(pane->frontFrame()->objectName(), "frmFramJH1");
    // Activating the group again must not add the nodes a second time.
    pane->activateGroup("bgCK");
    EXPECT_EQ(nodeNames(purchasing), first);

    QTreeWidgetItem* root = purchasing->topLevelItem(0);
    pane->runTreeNode(root); // the root runs nothing
    QTreeWidgetItem* branch = nullptr;
    QTreeWidgetItem* leaf = nullptr;
    // Picks the first child without children as the leaf. For the branch any child with children
    // will do, and the last one found is kept.
    for (int i = 0; i < root->childCount(); ++i) {
        if (root->child(i)->childCount() > 0)
            branch = root->child(i);
        else if (!leaf)
            leaf = root->child(i);
    }
    ASSERT_NE(branch, nullptr);
    pane->runTreeNode(branch); // a branch runs nothing either
    pane->runTreeNode(leaf);
    // One entry in the list proves that neither the root nor the branch reached the host.
    EXPECT_EQ(host.clicked, QStringList{"NJHORder"});
}

TEST_F(GuidFormTest, RetailGroupFollowsTheRetailMenu)
{
    host.menuState().VersionPrc(false, false);
    auto pane = makePane();
    EXPECT_FALSE(pane->isGroupShown("bgQT"));
    EXPECT_TRUE(pane->isGroupShown("bgKH"));
    EXPECT_FALSE(pane->isGroupShown("bgWL"));
    // isVisibleTo asks whether the tile would show if its frame did, so the answer does not depend
    // on which frame is in front.
    EXPECT_FALSE(pane->frame("frmframsysmsg1")->tile("nqt")->isVisibleTo(pane->frame("frmframsysmsg1")));
}

TEST_F(GuidFormTest, TileClickRunsItsMenuItem)
{
    auto pane = makePane();
    pane->activateGroup("bgXT");
    // The tile is taken from the front frame, so the group has to be activated first.
    pane->frontFrame()->tile("NXTBackUp")->click();
    EXPECT_EQ(host.clicked, QStringList{"NXTBackUp"});
}

TEST_F(GuidFormTest, ColourMenuWritesTheKeyAndCancelChangesNothing)
{
    IniFile(iniPath()).writeString("TileColor", "BtOne", "clRed");
    auto pane = makePane();
    QAction* smallButtons = pane->colorMenu()->findChild<QAction*>("BtOne");
    ASSERT_NE(smallButtons, nullptr);
    // An empty answer plays the part of a cancelled dialog.
    dialogs.answerColour(std::nullopt);
    smallButtons->trigger(); // cancelled
    // Shows that the colour was really asked for, so the unchanged key is due to the cancel.
    EXPECT_EQ(dialogs.asked, QStringList{"colour"});
    EXPECT_EQ(IniFile(iniPath()).readString("TileColor", "BtOne"), "clRed");

    // Queued answers are used in order: black for the small buttons, the second colour for the
    // page.
    dialogs.answerColour(QColor(Qt::black));
    dialogs.answerColour(QColor(0x12, 0x34, 0x56));
    smallButtons->trigger();
    EXPECT_EQ(IniFile(iniPath()).readString("TileColor", "BtOne"), "clBlack");
    pane->colorMenu()->findChild<QAction*>("MainForm")->trigger();
    // Colours with a name are stored by name, others as hexadecimal with blue, green and red from
    // left to right: red 0x12, green 0x34 and blue 0x56 give "$00563412".
    EXPECT_EQ(IniFile(iniPath()).readString("TileColor", "MainForm"), "$00563412");
    EXPECT_EQ(pane->pageColor(), QColor(0x12, 0x34, 0x56));

    // A navigation-bar entry recolours the slot that its key colours at the next start.
    dialogs.answerColour(QColor(Qt::green));
    pane->colorMenu()->findChild<QAction*>("HitButtonColor1")->trigger();
    EXPECT_EQ(pane->navBarColors().hotBegin, QColor(Qt::green));
    // This pane reads the colour back from the ini file, which shows that the entry wrote the key
    // belonging to this slot.
    auto next = makePane();
    EXPECT_EQ(next->navBarColors().hotBegin, QColor(Qt::green));
}

TEST_F(GuidFormTest, UnreadableColourKeysKeepTheDefaults)
{
    IniFile ini(iniPath());
    ini.writeString("TileColor", "MainForm", "not a colour");
    ini.writeString("ZCDHColor", "TitleColor1", "$zz");
    auto pane = makePane();
    EXPECT_EQ(pane->pageColor(), QColor(Qt::white));
    // Compared with a default-constructed set, so the test holds if the default colours change.
    EXPECT_EQ(pane->navBarColors().headerBegin, NavBarColors{}.headerBegin);
    EXPECT_TRUE(pane->frame("frmFramBaseInfo1") != nullptr); // the show went on
}

TEST_F(GuidFormTest, CollapsedBarIsAskedStoredAndRestored)
{
    auto pane = makePane();
    EXPECT_FALSE(pane->isNavBarCollapsed());
    // The question is asked while the action runs, so the answer has to be queued first.
    messages.answerYes();
    pane->colorMenu()->findChild<QAction*>("MenuItem19")->trigger();
    EXPECT_TRUE(pane->isNavBarCollapsed());
    EXPECT_EQ(IniFile(iniPath()).readString("ZCDHColor", "ZCDHForm"), "True");
    // A new pane starts collapsed from the stored "True" without asking again.
    EXPECT_TRUE(makePane()->isNavBarCollapsed());

    messages.answerNo();
    pane->colorMenu()->findChild<QAction*>("N11")->trigger();
    EXPECT_EQ(IniFile(iniPath()).readString("MainForm", "MainShowFlag"), "False");
}

TEST_F(GuidFormTest, BannerPicturesAndLinks)
{
    auto pane = makePane();
    // The test has put no pictures in the folder, so each link must show one without the
    // operator's help.
    for (const char* name : {"imgGS", "imgQQ", "imgHelp", "imgLT", "imgYS"})
        EXPECT_FALSE(pane->link(name)->Picture().isNull()) << name;
    EXPECT_FALSE(pane->bannerPicture().isNull());

    // Emitting the signal stands for a mouse click. The first link goes to the launcher as a web
    // address, the second to the host as a menu item.
    Q_EMIT pane->link("imgGS")->clicked();
    Q_EMIT pane->link("imgHelp")->clicked();
    EXPECT_EQ(launcher.opened, QStringList{QString::fromLatin1(VendorWebSite)});
    EXPECT_EQ(host.clicked, QStringList{"NHelpDocunment"});

    // A chosen picture replaces the banner; the operator's file wins over the shipped one.
    QImage blue(20, 10, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const QString mine = QDir(folder.path()).filePath("mine.png");
    ASSERT_TRUE(blue.save(mine));
    dialogs.answerFile(mine);
    pane->replaceBannerPicture();
    // The pixel at (5, 5) lies inside the 20 by 10 picture, so its colour tells which picture is
    // shown.
    EXPECT_EQ(pane->bannerPicture().toImage().pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_TRUE(QFileInfo::exists(QDir(folder.path()).filePath("Image/MainTop.jpg")));

    // One link picture of the operator's own does not stop the others.
    QImage green(90, 30, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(QDir(folder.path()).filePath("Image/QQ.png"), "PNG"));
    // Reads the folder again, as the green picture was saved after the pane had loaded its own.
    pane->LoadBannerPictures();
    EXPECT_EQ(pane->link("imgQQ")->Picture().toImage().pixelColor(5, 5), QColor(Qt::green));
    EXPECT_FALSE(pane->link("imgYS")->Picture().isNull());
}

} // namespace
} // namespace lumora::shell
