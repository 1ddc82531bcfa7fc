/*
 * Drives the category windows as an operator would: selecting nodes, pressing keys, triggering
 * actions and filling the edit dialog. A window opened in pick mode closes on a choice and returns
 * key, name and path code, while one opened for maintenance stays open and adds, edits, deletes or
 * exports. The runEditDialog hook stands in for the modal dialog, and message and file answers are
 * scripted in advance. Results are compared in the tree and in the table, because both have to
 * change together. The last tests cover the registration for menu and pickers, the access right
 * and the pictures.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "framework/messagebox/MessageBox.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/windows/Pickers.h"
#include "framework/windows/RefreshHub.h"
#include "masterdata/categories/CategoryWindows.h"
#include "masterdata/categories/RegisterCategoryWindows.h"
#include "platform/ui/ScriptedMessageService.h"
#include "tests/masterdata/categories/CategoryTestSupport.h"
#include "tests/support/AccountDatabaseTest.h"
#include "tests/support/OperatorForms.h"
#include "tests/support/Pictures.h"
#include "tests/support/ScriptedDialogService.h"
#include "tests/support/VisibleTexts.h"

using namespace lumora;
using namespace lumora::masterdata;

namespace {

// The node of a tree view whose node data carry the key; null when none does.
QTreeWidgetItem* nodeOfKey(QTreeWidget& tree, const QString& key)
{
    // Visits the items at all depths, collapsed ones included. The root has no node data and is
    // passed over, so it can never be found by key.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        const auto data = NodeData(*it);
        if (data && data->SonID == key)
            return *it;
    }
    return nullptr;
}

// Prepares an administrator's session and four goods categories on two levels, and offers helpers
// that act on a window the way an operator does.
class CategoryWindowsTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        // When the base skipped or failed there may be no connection to work with, so nothing more
        // is set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        test::AsAdministrator(form, conn());
        form.AccountOptions.OrgDptNo = QStringLiteral("1000");
        // The context stores pointers to these two members, which live as long as the fixture and
        // so outlast the windows made in the tests.
        form.dialogs = &dialogs;
        form.refresh = &refresh;
        // The four rows use serials 0001 to 0004 and codes 001 to 004, so the next free ones
        // expected by the tests are 0005 and 005.
        const CategoryTable& t = GoodsTypeTable();
        test::InsertCategory(conn(), t, "10000001", "0", "001", "Electronics", "10000001");
        test::InsertCategory(conn(), t, "10000002", "0", "002", "Food", "10000002");
        test::InsertCategory(conn(), t, "10000003", "10000001", "003", "Phones", "1000000110000003");
        test::InsertCategory(conn(), t, "10000004", "10000002", "004", "Tea", "1000000210000004");
    }

    // Shows the window and selects the node of the key (the root for an empty key).
    static void select(TfrmTypeBase& window, const QString& key)
    {
        // A window already visible is not shown again, so its tree stays as it was loaded. The
        // deletion test depends on this.
        if (!window.isVisible())
            window.show();
        QTreeWidgetItem* node = key.isEmpty() ? window.suitreeBase->topLevelItem(0) : nodeOfKey(*window.suitreeBase, key);
        // A fatal check in a helper ends only the helper; the calling test goes on, with the
        // failure recorded.
        ASSERT_NE(node, nullptr) << key.toStdString();
        window.suitreeBase->setCurrentItem(node);
        // The tree needs an active window and the focus for the key presses that follow;
        // processing events lets both take effect first.
        window.activateWindow();
        window.suitreeBase->setFocus();
        QApplication::processEvents();
    }

    static void pressEnter(TfrmTypeBase& window)
    {
        QTest::keyClick(window.suitreeBase, Qt::Key_Return);
        QApplication::processEvents();
    }

    // The edit dialog as the operator fills it: code and name typed, then "保存".
    static std::function<void(TfrmTypeEdit&)> typeAndSave(const QString& code, const QString& name)
    {
        // The texts are captured by value, because the function is stored in the window and called
        // after this helper has returned. show() does not block, unlike a modal run, so the fields
        // can be filled and saved straight away.
        return [code, name](TfrmTypeEdit& dialog) {
            dialog.show();
            dialog.suidbCode->setText(code);
            dialog.suidnName->setText(name);
            dialog.suibtSaveClick();
        };
    }

    void insertGoods(const QString& key, const QString& typeNo)
    {
        conn().execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, GoodsTypeNo) VALUES (?, ?, ?, ?)"),
                       {key, key, QStringLiteral("goods ") + key, typeNo});
    }

    // The goods of a category and of every category below it, as a list filters them.
    QStringList goodsBelow(const QString& autoCode)
    {
        QStringList keys;
        // A path code begins with the path of its parent, so one prefix finds a whole branch:
        // 1000000110000005% matches that category and 100000011000000510000006 below it, but not
        // 1000000110000003. The fixed width of eight digits per level keeps neighbouring
        // categories from matching by accident.
        QSqlQuery rows = conn().exec(QStringLiteral("SELECT g.GoodsNo FROM JBGoods g JOIN JBGoodsType t ON t.GoodsTypeNo = g.GoodsTypeNo "
                                                    "WHERE t.AutoCode LIKE ? ORDER BY g.GoodsNo"),
                                     {autoCode + QLatin1Char('%')});
        while (rows.next())
            keys << rows.value(0).toString();
        return keys;
    }

    forms::FormContext form;
    test::ScriptedDialogService dialogs;
    windows::RefreshHub refresh;
    ui::ScriptedMessageService messages;
    // Has to follow the service it points to, so that it is destroyed first and puts the previous
    // service back in time.
    ScopedMessageService scopedMessages{messages};
    // The expected messages are Chinese, so the session language is fixed for all tests here;
    // single tests override it in an inner scope.
    ScopedSessionLanguage chinese{LanguageChinese};
};

TEST_P(CategoryWindowsTest, PickModeReturnsKeyPathAndNameAndTheRootNothing)
{
    {
        TfrmGoodsType window(form, true);
        select(window, QString());
        // The root has no node data to return, so Enter must neither close the window nor leave a
        // choice behind.
        pressEnter(window);
        EXPECT_TRUE(window.isVisible()) << "the root is no category";
        EXPECT_FALSE(window.picked().has_value());

        select(window, QStringLiteral("10000003"));
        pressEnter(window);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.strReturnTypeNo, QStringLiteral("10000003"));
        EXPECT_EQ(window.strReturnAutoCode, QStringLiteral("1000000110000003"));
        EXPECT_EQ(window.strReturnTypeName, QStringLiteral("Phones"));
        EXPECT_EQ(window.strPickedTypeNo, QStringLiteral("10000003"));
        EXPECT_EQ(window.strPickedTypeName, QStringLiteral("Phones"));
        const auto picked = window.picked();
        ASSERT_TRUE(picked.has_value());
        EXPECT_EQ(picked->key, QStringLiteral("10000003"));
        EXPECT_EQ(picked->text, QStringLiteral("Phones"));
        // The code of a pick is the path code, not the short code 003 the operator typed for the
        // category. Callers can therefore filter by the whole branch.
        EXPECT_EQ(picked->code, QStringLiteral("1000000110000003"));
    }
    {
        // A double-click picks as Enter does.
        TfrmGoodsType window(form, true);
        select(window, QStringLiteral("10000004"));
        QTreeWidgetItem* node = window.suitreeBase->currentItem();
        // Emitting the signal directly avoids computing a mouse position on the node.
        Q_EMIT window.suitreeBase->itemDoubleClicked(node, 0);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.strReturnAutoCode, QStringLiteral("1000000210000004"));
    }
}

TEST_P(CategoryWindowsTest, OpenedFromTheMenuEnterKeepsTheWindowOpen)
{
    TfrmGoodsType window(form, false);
    window.show();
    EXPECT_EQ(window.objectName(), QStringLiteral("frmGoodsType"));
    EXPECT_EQ(NodeData(window.suitreeBase->currentItem())->SonID, QStringLiteral("10000001")) << "the first category is selected";
    // Tries both the root and a real category: outside pick mode neither Enter nor a double-click
    // may close the window or fill the return values.
    for (const QString& key : {QString(), QStringLiteral("10000003")}) {
        select(window, key);
        pressEnter(window);
        EXPECT_TRUE(window.isVisible());
        QTreeWidgetItem* node = window.suitreeBase->currentItem();
        Q_EMIT window.suitreeBase->itemDoubleClicked(node, 0);
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(window.strReturnTypeNo.isEmpty());
    }
}

// The dialog hands back the key and path it saved: the new node picked at once filters the goods
// of its own category, and a subcategory added below it at once receives the full path.
TEST_P(CategoryWindowsTest, CategoryAddedAndPickedAtOnceFiltersItsOwnRows)
{
    TfrmGoodsType window(form, true);
    select(window, QStringLiteral("10000001"));
    // The code is cleared on purpose, so the save has to supply one; with 001 to 004 in use that
    // is 005.
    window.runEditDialog = typeAndSave(QString(), QStringLiteral("Cameras"));
    window.bAdd->trigger();
    // No message may have appeared; if one did, its title is printed with the failure.
    EXPECT_EQ(messages.count(), 0) << messages.titles().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(window.strCaption, QStringLiteral("Cameras"));
    // After adding, the new node is the current one. The second add below relies on this to place
    // its category under Cameras.
    const auto added = NodeData(window.suitreeBase->currentItem());
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(added->SonID, QStringLiteral("10000005"));
    EXPECT_EQ(added->ParentID, QStringLiteral("10000001"));
    EXPECT_EQ(added->AutoValue, QStringLiteral("1000000110000005"));
    EXPECT_EQ(test::QueryRows(conn(), QStringLiteral("SELECT GoodsTypeCode, GoodsTypeName, ParentNo, AutoCode FROM JBGoodsType WHERE GoodsTypeNo=?"),
                              {added->SonID}),
              QStringList{QStringLiteral("005|Cameras|10000001|1000000110000005")})
        << "the code is the next 3-digit one";

    // The typed code 900 has no influence on the key, which takes the next serial and becomes
    // 10000006. The path is then 10000001, 10000005 and 10000006 joined, 24 digits for three
    // levels.
    window.runEditDialog = typeAndSave(QStringLiteral("900"), QStringLiteral("Lenses"));
    window.bAdd->trigger();
    const auto below = NodeData(window.suitreeBase->currentItem());
    ASSERT_TRUE(below.has_value());
    EXPECT_EQ(below->AutoValue, QStringLiteral("100000011000000510000006"));
    EXPECT_EQ(below->AutoValue.size() / 8, 3);

    insertGoods(QStringLiteral("g-camera"), added->SonID);
    insertGoods(QStringLiteral("g-lens"), below->SonID);
    // A counterexample: Phones lies beside Cameras under the same parent, so its goods must be
    // missing from the filtered list.
    insertGoods(QStringLiteral("g-phone"), QStringLiteral("10000003"));
    select(window, added->SonID);
    pressEnter(window);
    ASSERT_TRUE(window.picked().has_value());
    EXPECT_EQ(window.picked()->key, added->SonID);
    EXPECT_EQ(goodsBelow(window.strReturnAutoCode), (QStringList{QStringLiteral("g-camera"), QStringLiteral("g-lens")}));
}

TEST_P(CategoryWindowsTest, UsedCodeIsRefusedWhenAddingAndWhenEditing)
{
    TfrmGoodsType window(form, false);
    select(window, QStringLiteral("10000002"));
    // The blanks are trimmed before the comparison, as the message with 【003】 shows. That code
    // belongs to Phones under Electronics, while the new category would go under Food, so codes
    // are unique across the table and not just among siblings.
    window.runEditDialog = typeAndSave(QStringLiteral(" 003 "), QStringLiteral("Coffee"));
    window.bAdd->trigger();
    EXPECT_EQ(messages.titles(), QStringList{QStringLiteral("【003】已存在。")});
    EXPECT_TRUE(window.frmTypeEdit->isVisible()) << "the dialog stays open";
    EXPECT_TRUE(window.strCaption.isEmpty());
    // The window keeps one edit dialog and uses it again, so the one left open by the refusal is
    // closed before the next step.
    window.frmTypeEdit->close();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoodsType")), 4);

    messages.clear();
    select(window, QStringLiteral("10000004"));
    window.runEditDialog = typeAndSave(QStringLiteral("001"), QStringLiteral("Green tea"));
    window.bEdit->trigger();
    EXPECT_EQ(messages.titles(), QStringList{QStringLiteral("【001】已存在。")});
    window.frmTypeEdit->close();
    EXPECT_EQ(test::QueryRows(conn(), QStringLiteral("SELECT GoodsTypeCode, GoodsTypeName FROM JBGoodsType WHERE GoodsTypeNo='10000004'")),
              QStringList{QStringLiteral("004|Tea")});
    EXPECT_EQ(window.suitreeBase->currentItem()->text(0), QStringLiteral("Tea"));

    // A code of its own is kept; the name changes in the table and on the node.
    messages.clear();
    // Saving with the unchanged code 004 must not count the row itself as a duplicate. The hook
    // also checks that the dialog starts with the stored values and not with those refused before.
    window.runEditDialog = [](TfrmTypeEdit& dialog) {
        dialog.show();
        EXPECT_EQ(dialog.suidbCode->text(), QStringLiteral("004"));
        EXPECT_EQ(dialog.suidnName->text(), QStringLiteral("Tea"));
        // The outer blanks are expected to be trimmed and the apostrophe to be stored as typed.
        dialog.suidnName->setText(QStringLiteral(" O'Green tea "));
        dialog.suibtSaveClick();
    };
    window.bEdit->trigger();
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(test::QueryRows(conn(), QStringLiteral("SELECT GoodsTypeCode, GoodsTypeName, AutoCode FROM JBGoodsType WHERE GoodsTypeNo='10000004'")),
              QStringList{QStringLiteral("004|O'Green tea|1000000210000004")});
    EXPECT_EQ(window.suitreeBase->currentItem()->text(0), QStringLiteral("O'Green tea"));
}

TEST_P(CategoryWindowsTest, EmptyNameAndMissingOrganisationCodeAreRefused)
{
    TfrmGoodsType window(form, false);
    select(window, QString());
    // A name made only of blanks counts as empty, so it is refused although something was typed.
    window.runEditDialog = typeAndSave(QStringLiteral("777"), QStringLiteral("  "));
    window.bAdd->trigger();
    EXPECT_EQ(messages.titles(), QStringList{QStringLiteral("【类别名称】不能为空")});
    window.frmTypeEdit->close();

    messages.clear();
    // Works on a copy, so clearing the organisation code leaves the fixture's own context as it
    // was.
    forms::FormContext noCode = form;
    noCode.AccountOptions.OrgDptNo.clear();
    TfrmGoodsType without(noCode, false);
    select(without, QString());
    // The missing code has to be noticed before the dialog opens, so that nobody fills in a form
    // that cannot be saved; the hook fails the test if it is called at all.
    without.runEditDialog = [](TfrmTypeEdit&) { ADD_FAILURE() << "the dialog must not open"; };
    without.bAdd->trigger();
    EXPECT_EQ(messages.titles(), QStringList{QStringLiteral("请在本单位信息中设置机构标志")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoodsType")), 4);
}

TEST_P(CategoryWindowsTest, NoKeyIsGivenPastTheLastSerialOfTheOrganisation)
{
    // Takes the last serial. Counting on from 10009999 would give 10010000, whose first four
    // digits are 1001 and no longer the organisation code 1000, so adding has to stop here.
    test::InsertCategory(conn(), GoodsTypeTable(), "10009999", "0", "999", "Last", "10009999");
    TfrmGoodsType window(form, false);
    select(window, QString());
    window.runEditDialog = typeAndSave(QStringLiteral("555"), QStringLiteral("One too many"));
    window.bAdd->trigger();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().title, QStringLiteral("本机构的类别编号已用完（最多9999个），不能再新增类别"));
    window.frmTypeEdit->close();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoodsType WHERE GoodsTypeCode='555'")), 0);
}

// Delete asks the table, not the tree loaded at open: a subcategory another workstation added
// since keeps its parent; a category in use stays with its node.
TEST_P(CategoryWindowsTest, DeleteChecksSubcategoriesInTheTableAndRowsInUse)
{
    TfrmGoodsType window(form, false);
    window.show();
    // Inserted after the window was shown, so the tree has no node for it and only a query on the
    // table can find it.
    test::InsertCategory(conn(), GoodsTypeTable(), "10000009", "10000004", "009", "Green", "100000021000000410000009");
    select(window, QStringLiteral("10000004"));
    // No answer is queued: the refusal comes before the question whether to delete.
    window.bDeleteOrder->trigger();
    EXPECT_EQ(messages.titles(), QStringList{QStringLiteral("该节点包含下级子结点，不能删除！")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoodsType WHERE GoodsTypeNo='10000004'")), 1);

    messages.clear();
    insertGoods(QStringLiteral("g-phone"), QStringLiteral("10000003"));
    select(window, QStringLiteral("10000003"));
    // Yes answers the question, and only then does the category's use by a goods row stop the
    // deletion. Hence two messages in this order, with node and row both still there.
    messages.answerYes();
    window.bDeleteOrder->trigger();
    EXPECT_EQ(messages.titles(), (QStringList{QStringLiteral("确实要删除该节点吗？"), QStringLiteral("该记录可能已经发生业务关系！不能删除")}));
    EXPECT_NE(nodeOfKey(*window.suitreeBase, QStringLiteral("10000003")), nullptr);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoodsType WHERE GoodsTypeNo='10000003'")), 1);

    messages.clear();
    // With the goods gone nothing refers to the category any more, so the answer alone now
    // decides.
    conn().execute(QStringLiteral("DELETE FROM JBGoods"));
    select(window, QStringLiteral("10000003"));
    messages.answerNo();
    window.bDeleteOrder->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoodsType WHERE GoodsTypeNo='10000003'")), 1) << "declined";
    messages.answerYes();
    window.bDeleteOrder->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoodsType WHERE GoodsTypeNo='10000003'")), 0);
    EXPECT_EQ(nodeOfKey(*window.suitreeBase, QStringLiteral("10000003")), nullptr);
}

TEST_P(CategoryWindowsTest, SuppliedSubjectsRefuseEditAndDelete)
{
    TfrmAccountObj window(form, false);
    window.show();
    // The key is looked up by the subject's name, so the test does not depend on which key the
    // account set gave it.
    const QString cash = conn().scalar(QStringLiteral("SELECT TypeNo FROM JBAccountObj WHERE TypeName=?"), {QStringLiteral("现金")}).toString();
    select(window, cash);
    // The refusal has to come before the dialog opens, so a call of this hook is itself a failure.
    window.runEditDialog = [](TfrmTypeEdit&) { ADD_FAILURE() << "the dialog must not open"; };
    window.bEdit->trigger();
    window.bDeleteOrder->trigger();
    EXPECT_EQ(messages.titles(), (QStringList{QStringLiteral("系统默认，不能修改"), QStringLiteral("系统默认，不能删除")}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBAccountObj WHERE TypeNo=?"), {cash}), 1);

    // A subject of the operator's own is kept like any category.
    messages.clear();
    window.runEditDialog = typeAndSave(QStringLiteral("101"), QStringLiteral("Petty cash"));
    // A supplied subject cannot be changed but may have children, so adding below it is allowed.
    window.bAdd->trigger();
    const auto own = NodeData(window.suitreeBase->currentItem());
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->ParentID, cash);
    messages.answerYes();
    // The add left the new subject selected, so this deletes that one and not the supplied parent.
    // One question and no refusal is the expected exchange.
    window.bDeleteOrder->trigger();
    EXPECT_EQ(messages.titles(), QStringList{QStringLiteral("确实要删除该节点吗？")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBAccountObj WHERE TypeNo=?"), {own->SonID}), 0);
}

// The subjects' dialog keeps a memo with each subject, written when it is added and when it is
// changed; the dialogs of the other trees have none.
TEST_P(CategoryWindowsTest, SubjectDialogKeepsAMemo)
{
    TfrmAccountObj window(form, false);
    window.show();
    const QString cash = conn().scalar(QStringLiteral("SELECT TypeNo FROM JBAccountObj WHERE TypeName=?"), {QStringLiteral("现金")}).toString();
    select(window, cash);
    // Fatal, because the hooks below use the memo field without checking it, and it is null in
    // windows whose table has no memo.
    ASSERT_NE(window.frmTypeEdit->suidbMemo, nullptr);
    // Returns the raw variant instead of a string, so that a database null can be told apart from
    // an empty text.
    const auto memoOf = [this](const QString& key) {
        return conn().scalar(QStringLiteral("SELECT Memo FROM JBAccountObj WHERE TypeNo=?"), {key});
    };
    window.runEditDialog = [](TfrmTypeEdit& dialog) {
        dialog.show();
        EXPECT_EQ(dialog.suidbMemo->toPlainText(), QString()) << "a new subject starts without a memo";
        dialog.suidbCode->setText(QStringLiteral("101"));
        dialog.suidnName->setText(QStringLiteral("Petty cash"));
        dialog.suidbMemo->setPlainText(QStringLiteral("Front desk, counted on Fridays"));
        dialog.suibtSaveClick();
    };
    window.bAdd->trigger();
    const auto added = NodeData(window.suitreeBase->currentItem());
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(memoOf(added->SonID).toString(), QStringLiteral("Front desk, counted on Fridays"));

    window.runEditDialog = [](TfrmTypeEdit& dialog) {
        dialog.show();
        EXPECT_EQ(dialog.suidbMemo->toPlainText(), QStringLiteral("Front desk, counted on Fridays"));
        dialog.suidbMemo->clear();
        dialog.suibtSaveClick();
    };
    window.bEdit->trigger();
    // The row was saved with an emptied field, and the column is expected to be null rather than
    // an empty string.
    EXPECT_TRUE(memoOf(added->SonID).isNull()) << "a memo cleared is stored as nothing";
    EXPECT_EQ(messages.count(), 0) << messages.titles().join(QLatin1Char('|')).toStdString();

    TfrmGoodsType goods(form, false);
    EXPECT_EQ(goods.frmTypeEdit->suidbMemo, nullptr);
}

TEST_P(CategoryWindowsTest, SuppliedNamesReadEnglishOnAnEnglishScreen)
{
    ScopedSessionLanguage english(LanguageEnglish);
    struct Case {
        const char* windowClass;
        QStringList topLevel;
    };
    const Case cases[] = {
        {"TfrmExpenseType", {"Income", "Expenditure"}},
        {"TfrmAccountObj", {"Assets", "Liabilities", "Equity", "Income", "Expenditure"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowClass);
        // The window is created without a parent, so the smart pointer is its only owner and
        // deletes it at the end of each turn.
        std::unique_ptr<TfrmTypeBase> window(CreateCategoryWindow(QString::fromLatin1(c.windowClass), form, false, nullptr));
        ASSERT_NE(window, nullptr);
        window->show();
        QTreeWidgetItem* root = window->suitreeBase->topLevelItem(0);
        QStringList topLevel;
        for (int i = 0; i < root->childCount(); ++i)
            topLevel << root->child(i)->text(0);
        EXPECT_EQ(topLevel, c.topLevel);
        QStringList chinese = test::VisibleChineseTexts(*window);
        // Tree items are not widgets, so their captions are gathered here separately, collapsed
        // levels included, and added to the same list of leftovers.
        for (QTreeWidgetItemIterator it(window->suitreeBase); *it; ++it)
            if (test::HasChinese((*it)->text(0)))
                chinese << (*it)->text(0);
        EXPECT_TRUE(chinese.isEmpty()) << chinese.join(QLatin1Char('|')).toStdString();
    }
}

TEST_P(CategoryWindowsTest, F2InTheDepartmentWindowTogglesTheDevelopmentMenu)
{
    TfrmDepartMent window(form, false);
    int toggles = 0;
    // Captures the counter by reference, so it has to be declared before use and counts key
    // presses as they happen. Two presses give 2, and the press in the goods window afterwards
    // must leave it at 2.
    window.toggleDevelopmentMenu = [&toggles] { ++toggles; };
    window.show();
    QTest::keyClick(window.suitreeBase, Qt::Key_F2);
    QTest::keyClick(window.suitreeBase, Qt::Key_F2);
    EXPECT_EQ(toggles, 2);
    TfrmGoodsType goods(form, false);
    goods.show();
    QTest::keyClick(goods.suitreeBase, Qt::Key_F2);
    EXPECT_EQ(toggles, 2) << "only the department window has the key";
}

// The registration puts the six windows under their menu classes and the category pickers under
// their kinds; a picker opens its window in pick mode.
TEST_P(CategoryWindowsTest, RegistrationServesTheMenuAndThePickers)
{
    windows::WindowRegistry registry;
    windows::PickerRegistry pickers;
    windows::SessionServices services;
    // The written return type matters: without it the lambda would return a copy of the context,
    // and not the fixture's own object.
    services.formContext = [this]() -> const forms::FormContext& { return form; };
    services.pickers = &pickers;
    int toggles = 0;
    services.toggleDevelopmentMenu = [&toggles] { ++toggles; };
    RegisterCategoryWindows(registry, services);
    // The names come back in alphabetical order, which differs from the order in which the
    // category tables are declared.
    EXPECT_EQ(registry.classNames(),
              (QStringList{"TfrmAccountObj", "TfrmClientTpye", "TfrmDepartMent", "TfrmExpenseType", "TfrmGoodsType", "TfrmSupplierType"}));
    using windows::PickerKind;
    for (PickerKind kind : {PickerKind::SupplierCategory, PickerKind::GoodsCategory, PickerKind::ClientCategory, PickerKind::ExpenseCategory,
                            PickerKind::Department})
        EXPECT_TRUE(pickers.hasPicker(kind)) << int(kind);

    // The factory is looked up by class name and called without a parent, so the test owns the
    // window it returns.
    std::unique_ptr<QWidget> fromMenu((*registry.factory(QStringLiteral("TfrmDepartMent")))(nullptr, {}));
    auto* department = qobject_cast<TfrmDepartMent*>(fromMenu.get());
    ASSERT_NE(department, nullptr);
    // From the menu a window opens for maintenance, whereas the pickers below open the same class
    // in pick mode.
    EXPECT_FALSE(department->pickMode());
    department->show();
    QTest::keyClick(department->suitreeBase, Qt::Key_F2);
    EXPECT_EQ(toggles, 1);

    conn().execute(QStringLiteral("INSERT INTO JBDepartMent (DepartmentNo, ParentNo, DepartmentCode, DepartmentName, AutoCode) "
                                  "VALUES ('10000001', '0', '001', 'Sales', '10000001')"));
    // pick() blocks until its modal window closes, so the operator's part is scheduled beforehand
    // and runs inside that window's event loop.
    QTimer::singleShot(0, [] {
        auto* window = qobject_cast<TfrmTypeBase*>(QApplication::activeModalWidget());
        if (!window) {
            // Reports the absence and returns, because the lines below would otherwise use a null
            // window.
            ADD_FAILURE() << "no category window";
            return;
        }
        EXPECT_TRUE(window->pickMode());
        select(*window, QStringLiteral("10000001"));
        pressEnter(*window);
    });
    const auto picked = pickers.pick(PickerKind::Department, nullptr);
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->key, QStringLiteral("10000001"));
    EXPECT_EQ(picked->text, QStringLiteral("Sales"));
    // For a top-level department the path code is the same as the key, so both fields hold
    // 10000001.
    EXPECT_EQ(picked->code, QStringLiteral("10000001"));

    QTimer::singleShot(0, [] {
        // Closing the window without a choice has to end pick() with an empty result, which
        // callers must tell apart from a picked category.
        if (QWidget* window = QApplication::activeModalWidget())
            window->close();
    });
    EXPECT_FALSE(pickers.pick(PickerKind::GoodsCategory, nullptr).has_value()) << "closed without a pick";
}

// The export writes every row of the table into the workbook the operator names, proposing the
// window's caption as its name.
TEST_P(CategoryWindowsTest, ExportWritesTheTable)
{
    TfrmGoodsType window(form, false);
    window.show();
    const QString path = QDir(scratch().folder()).filePath(QStringLiteral("categories.xlsx"));
    // The file answer is queued before the action is triggered, since the export asks for its name
    // while the trigger is still running.
    dialogs.answerFile(path);
    window.bExport->trigger();
    EXPECT_EQ(dialogs.proposedNames.size(), 1);
    // Checks only that a file with content was written, not what its cells hold.
    EXPECT_TRUE(QFileInfo(path).size() > 0) << path.toStdString();
    EXPECT_EQ(messages.count(), 0) << messages.titles().join(QLatin1Char('|')).toStdString();
}

// An operator without the module's open right cannot maintain the tree from the menu, but any
// window may ask them for a category.
TEST_P(CategoryWindowsTest, PickingNeedsNoRightMaintenanceDoes)
{
    conn().execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName, Password, SystemFlag) VALUES ('14', 'clerk', 'Clerk', '', 0)"));
    // The session changes to the clerk before either window is built, and the clerk has not been
    // granted any right by this test.
    form.SessionUser = {QStringLiteral("14"), QStringLiteral("clerk"), QStringLiteral("Clerk"), false};
    {
        TfrmDepartMent maintenance(form, false, nullptr);
        maintenance.show();
        EXPECT_TRUE(maintenance.OpNoViewRight);
    }
    TfrmDepartMent picking(form, true, nullptr);
    picking.show();
    // Same user and same window class; pick mode alone makes the difference.
    EXPECT_FALSE(picking.OpNoViewRight);
}

// Pictures of the goods category window for the README, in both languages (names as people
// gave them: Chinese categories for the Chinese picture).
TEST_P(CategoryWindowsTest, Screenshots)
{
    // The pictures look the same on any engine, so the other backends are skipped.
    if (backend() != db::Backend::Sqlite)
        GTEST_SKIP() << "one engine is enough for pictures";
    const std::pair<const char*, const char*> names[] = {
        {"10000001", "电子产品"}, {"10000002", "食品"}, {"10000003", "手机"}, {"10000004", "茶叶"}};
    for (const auto& [language, file] :
         {std::pair{LanguageChinese, "goods-categories-zh.png"}, std::pair{LanguageEnglish, "goods-categories-en.png"}}) {
        // Both turns share one table, so each first writes the names for its own language. The
        // English turn has to replace the Chinese names left by the one before.
        ScopedSessionLanguage session(language);
        if (language == LanguageChinese)
            for (const auto& [key, name] : names)
                conn().execute(QStringLiteral("UPDATE JBGoodsType SET GoodsTypeName=? WHERE GoodsTypeNo=?"),
                               {QString::fromUtf8(name), QString::fromLatin1(key)});
        else
            conn().execute(QStringLiteral("UPDATE JBGoodsType SET GoodsTypeName=CASE GoodsTypeNo WHEN '10000001' THEN 'Electronics' "
                                          "WHEN '10000002' THEN 'Food' WHEN '10000003' THEN 'Phones' ELSE 'Tea' END"));
        // Built after the names were updated, because the tree is loaded from the table and would
        // otherwise show the old ones.
        TfrmGoodsType window(form, false, nullptr);
        window.resize(420, 360);
        select(window, QStringLiteral("10000003"));
        test::TakePicture(window, QString::fromLatin1(file));
    }
}

// Runs the whole suite once per backend, so the windows' SQL is exercised on each of them.
LUMORA_INSTANTIATE_BACKENDS(CategoryWindowsTest);

} // namespace
