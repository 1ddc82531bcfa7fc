/*
 * Builds Qt widgets, runs the translators over them and reads the captions back. The translators
 * take no language argument, so each test puts a session language in force before calling one.
 * SampleWindow supplies the widget tree for the whole-window tests; the combo box and edit tests
 * make a single control. A QApplication must exist before any of these widgets is constructed.
 */
#include "framework/translation/ControlTranslator.h"
#include "framework/translation/SessionLanguage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using namespace lumora;

// A window holding one control of each kind the translator walks.
struct SampleWindow {
    // Held by value and the Qt ancestor of every control, so destroying the struct frees them all;
    // the pointers below must not be deleted.
    QWidget window;
    QLabel* label;
    QPushButton* button;
    QCheckBox* check;
    QGroupBox* group;
    QTabWidget* tabs;
    QMenu* menu;
    QAction* action;
    QTableWidget* grid;
    QTreeWidget* tree;

    SampleWindow()
    {
        window.setWindowTitle(QStringLiteral("切换语言"));
        auto* layout = new QVBoxLayout(&window);
        auto* bar = new QMenuBar(&window);
        layout->setMenuBar(bar);
        menu = bar->addMenu(QStringLiteral("窗口"));
        action = menu->addAction(QStringLiteral("关闭窗口(&C)"));
        action->setToolTip(QStringLiteral("关闭"));
        label = new QLabel(QStringLiteral("商品名称:"), &window);
        // The caption has two spaces inside it and the tooltip has none, yet the English test
        // expects "Save" for both, so spacing must not defeat the lookup.
        button = new QPushButton(QStringLiteral("保  存"), &window);
        button->setToolTip(QStringLiteral("保存"));
        check = new QCheckBox(QStringLiteral("允许负库存"), &window);
        group = new QGroupBox(QStringLiteral("基本信息"), &window);
        tabs = new QTabWidget(&window);
        tabs->addTab(new QWidget, QStringLiteral("明细"));
        tabs->addTab(new QWidget, QStringLiteral("不在表里"));
        grid = new QTableWidget(1, 2, &window);
        grid->setHorizontalHeaderLabels({QStringLiteral("基本信息|商品编号"), QStringLiteral("数量")});
        // Starts narrower than the English title asks for, while column 1 is already wide enough,
        // so one column has to grow and the other must not shrink.
        grid->setColumnWidth(0, 30);
        grid->setColumnWidth(1, 200);
        tree = new QTreeWidget(&window);
        auto* root = new QTreeWidgetItem(tree, {QStringLiteral("商品类别")});
        new QTreeWidgetItem(root, {QStringLiteral("商品")});
        for (QWidget* w : std::initializer_list<QWidget*>{label, button, check, group, tabs, grid, tree})
            layout->addWidget(w);
    }
};

TEST(TranslateComponent, EnglishTranslatesEveryCaptionOfTheWindow)
{
    ScopedSessionLanguage english(LanguageEnglish);
    SampleWindow s;
    TranslateComponent(&s.window);
    EXPECT_EQ(s.window.windowTitle(), QStringLiteral("Switch Language"));
    EXPECT_EQ(s.menu->title(), QStringLiteral("Window"));
    EXPECT_EQ(s.action->text(), QStringLiteral("Close Window(&C)"));
    EXPECT_EQ(s.action->toolTip(), QStringLiteral("Close"));
    EXPECT_EQ(s.label->text(), QStringLiteral("Goods Name:"));
    EXPECT_EQ(s.button->text(), QStringLiteral("Save"));
    EXPECT_EQ(s.button->toolTip(), QStringLiteral("Save"));
    EXPECT_EQ(s.check->text(), QStringLiteral("Allow Negative Stock"));
    EXPECT_EQ(s.group->title(), QStringLiteral("Basic Information"));
    EXPECT_EQ(s.tabs->tabText(0), QStringLiteral("Details"));
    EXPECT_EQ(s.tabs->tabText(1), QStringLiteral("不在表里"));
    EXPECT_EQ(s.grid->horizontalHeaderItem(0)->text(), QStringLiteral("Basic Information|Goods Code"));
    EXPECT_EQ(s.grid->horizontalHeaderItem(1)->text(), QStringLiteral("Quantity"));
    EXPECT_EQ(s.tree->topLevelItem(0)->text(0), QStringLiteral("Goods Category"));
    EXPECT_EQ(s.tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("商品")); // data below the root stays
}

TEST(TranslateComponent, GridColumnsWidenToTheTitleAfterTheBar)
{
    ScopedSessionLanguage english(LanguageEnglish);
    SampleWindow s;
    TranslateComponent(&s.window);
    // Only the part after the bar counts: "Goods Code" has 10 characters, which at 6 pixels each
    // gives 60, up from 30. "Quantity" would need 48, so column 1 keeps its 200.
    EXPECT_EQ(s.grid->columnWidth(0), 6 * QStringLiteral("Goods Code").size());
    EXPECT_EQ(s.grid->columnWidth(1), 200);
}

TEST(TranslateComponent, ChineseLeavesTheWindowAlone)
{
    ScopedSessionLanguage chinese(LanguageChinese);
    SampleWindow s;
    TranslateComponent(&s.window);
    EXPECT_EQ(s.window.windowTitle(), QStringLiteral("切换语言"));
    // The inner spaces must survive too: with no translation due, the caption may not even be
    // normalised.
    EXPECT_EQ(s.button->text(), QStringLiteral("保  存"));
    EXPECT_EQ(s.grid->horizontalHeaderItem(0)->text(), QStringLiteral("基本信息|商品编号"));
}

TEST(TranslateComboBox, KeepsTheSelectedIndex)
{
    ScopedSessionLanguage english(LanguageEnglish);
    QComboBox combo;
    combo.addItems({QStringLiteral("今天"), QStringLiteral("本周"), QStringLiteral("本月")});
    combo.setCurrentIndex(2);
    int changes = 0;
    // Connected after the index is set, so the counter sees only what the translator causes.
    // Clearing and refilling the list with signals on would move the index and fire this, as if
    // the operator had chosen something.
    QObject::connect(&combo, &QComboBox::currentIndexChanged, [&] { ++changes; });
    TranslateComboBox(&combo);
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("Today"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("This Month"));
    EXPECT_EQ(changes, 0);
}

TEST(TranslateComboBoxKeys, RebuildsShownItemsFromKeysInEitherLanguage)
{
    QComboBox combo;
    // The Chinese key sits in the item's user data, so the shown text can be rebuilt after it has
    // been overwritten.
    combo.addItem(QStringLiteral("Male"), QStringLiteral("男"));
    combo.addItem(QStringLiteral("Female"), QStringLiteral("女"));
    combo.setCurrentIndex(1);
    {
        ScopedSessionLanguage chinese(LanguageChinese);
        TranslateComboBoxKeys(&combo);
        EXPECT_EQ(combo.itemText(0), QStringLiteral("男"));
    }
    // The items now show Chinese, so "Female" can only come back by way of the key.
    ScopedSessionLanguage english(LanguageEnglish);
    TranslateComboBoxKeys(&combo);
    EXPECT_EQ(combo.itemText(1), QStringLiteral("Female"));
    EXPECT_EQ(combo.currentIndex(), 1);
}

TEST(TranslateEditHint, TranslatesTheHint)
{
    ScopedSessionLanguage english(LanguageEnglish);
    QLineEdit edit;
    edit.setToolTip(QStringLiteral("请输入"));
    TranslateEditHint(&edit);
    EXPECT_EQ(edit.toolTip(), QStringLiteral("Please enter"));
}

} // namespace
