/*
 * Exercises the selection windows against seeded tables on each instantiated backend: searching,
 * narrowing by category, choosing a row, opening edit dialogs, operator rights and screen
 * language. The fixture seeds three goods and a test adds what else it needs, sets the picker's
 * public fields, and only then shows it, as the opening query works from those fields. Results are
 * read from the picker's dataset and result fields, from a fake receiver of goods, or from a
 * recording edit dialog. Pickers are shown without a modal loop, so the tests can click their
 * buttons or call their handlers directly.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "framework/rights/Rights.h"
#include "masterdata/bases/EditDialogRegistry.h"
#include "masterdata/bases/RootSet.h"
#include "masterdata/pickers/SelectPickers.h"
#include "masterdata/pickers/TfrmSelectGoods.h"
#include "masterdata/pickers/TfrmSelectUnit.h"
#include "tests/masterdata/MasterDataTest.h"
#include "tests/support/VisibleTexts.h"

using namespace lumora;
using namespace lumora::masterdata;

namespace {

// Takes the goods the picker hands over, as the document lines would.
class FakeGoodsReceiver : public GoodsReceiver {
public:
    // Appends without filtering, so order, duplicates and flags can be compared exactly as they
    // were sent.
    void WMSelectGoods(const QString& goodsNo, int batchFlag) override { received << qMakePair(goodsNo, batchFlag); }
    QList<QPair<QString, int>> received;
};

using Received = QList<QPair<QString, int>>;

// An edit dialog that records how the picker set it up instead of showing itself.
class RecordingEdit : public TfrmRootSet {
public:
    using TfrmRootSet::TfrmRootSet;
    // Static because the picker creates the dialog itself and the test never holds the object. It
    // outlives each dialog, so a test clears it before counting.
    static inline QStringList opened;
    int exec() override
    {
        // Gives "2 JBSupplier SupplierNo S2" for an edit of S2. With an empty key value a trailing
        // space would remain, which trimmed() removes, leaving "1 JBSupplier SupplierNo".
        opened << QStringLiteral("%1 %2 %3 %4").arg(intEdit).arg(strTableName, strTableKey, strKeyValue).trimmed();
        // Returning at once keeps the test from blocking in a modal loop, and Rejected reports
        // that nothing was saved.
        return QDialog::Rejected;
    }
};

class PickersTest : public test::MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only, so it has to
        // be checked here before the goods are inserted.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Adding from a picker is refused while this code is empty; the add and edit test clears
        // it in a copy to show that.
        form.AccountOptions.OrgDptNo = QStringLiteral("1111");
        // Tests address these goods by zero-based row: 0 is K1, 1 is K2, 2 is K3.
        goods(QStringLiteral("K1"), QStringLiteral("A01"), QString::fromUtf8("红茶"));
        goods(QStringLiteral("K2"), QStringLiteral("A02"), QString::fromUtf8("绿茶"));
        goods(QStringLiteral("K3"), QStringLiteral("A03"), QString::fromUtf8("花茶"));
    }

    // The key column of the picker's list, top to bottom.
    static QStringList keys(TfrmSelect& picker)
    {
        QStringList out;
        // Reads by row index through valueAt, so the current record stays where the test put it.
        const int index = picker.dtsSelect.fieldIndex(picker.strTableKey);
        for (int row = 0; row < picker.dtsSelect.recordCount(); ++row)
            out << picker.dtsSelect.valueAt(row, index).toString();
        return out;
    }
    // Keys reach the focused control of the window in front only.
    static void pressEnter(QWidget& window, QWidget* control)
    {
        window.activateWindow();
        // Activation can arrive late from the window system, so it is waited for; without it the
        // focus would not reach the control. A timeout leaves this helper only.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Return);
    }
    // Selects whole rows in the order given, after dropping any earlier selection. The selection
    // model's select() does not move the current row, so a test sets that separately with
    // setRecNo.
    static void selectRows(TfrmSelect& picker, const QList<int>& rows)
    {
        QItemSelectionModel* selection = picker.dbgSelect->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(picker.dbgSelect->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

// Rows are selected as 2, 0, 1 but must arrive as K1, K2, K3. The flag is 1 while more rows follow
// and 2 on the last one.
TEST_P(PickersTest, GoodsPickerHandsSelectedRowsOverInListOrder)
{
    FakeGoodsReceiver receiver;
    TfrmSelectGoods picker(form, &receiver);
    picker.show();
    ASSERT_EQ(keys(picker), (QStringList{"K1", "K2", "K3"}));
    EXPECT_EQ(picker.intChangeTap, 0);
    // Makes K3 the current row, which is the one returnKeyValue must name however many rows are
    // selected.
    picker.dtsSelect.setRecNo(2);
    selectRows(picker, {2, 0, 1});
    picker.suibtSelect->click();
    EXPECT_EQ(receiver.received, (Received{{"K1", 1}, {"K2", 1}, {"K3", 2}}));
    EXPECT_EQ(picker.intChangeTap, 2);
    EXPECT_TRUE(picker.blnSelect);
    EXPECT_EQ(picker.returnKeyValue, QStringLiteral("K3")) << "the current row is the base choice";
    EXPECT_FALSE(picker.isVisible());
}

// With no row selected, Enter falls back on the current row. That single row is also the last one,
// so it carries flag 2 and not 1.
TEST_P(PickersTest, GoodsPickerEnterWithoutSelectionHandsTheCurrentRowAlone)
{
    FakeGoodsReceiver receiver;
    TfrmSelectGoods picker(form, &receiver);
    picker.show();
    picker.dtsSelect.setRecNo(1);
    picker.dbgSelect->selectionModel()->clearSelection();
    pressEnter(picker, picker.dbgSelect);
    EXPECT_EQ(receiver.received, (Received{{"K2", 2}}));
    EXPECT_EQ(picker.intChangeTap, 1);
    EXPECT_FALSE(picker.isVisible());
}

TEST_P(PickersTest, GoodsPickerWithAnEmptyListSendsNothing)
{
    FakeGoodsReceiver receiver;
    TfrmSelectGoods picker(form, &receiver);
    // The opening query matches code or name, so both fields need a text that no goods contain for
    // the list to come up empty.
    picker.strCodeFieldValue = QStringLiteral("nothing like it");
    picker.strNameFieldValue = picker.strCodeFieldValue;
    picker.show();
    EXPECT_TRUE(picker.dtsSelect.isEmpty());
    // Button, Enter handler and double-click handler are each tried on the empty list; none may
    // send goods or mark a choice.
    picker.suibtSelect->click();
    picker.dbgSelectKeyDown();
    picker.dbgSelectDblClick();
    EXPECT_TRUE(receiver.received.isEmpty());
    EXPECT_FALSE(picker.blnSelect);
    EXPECT_EQ(picker.intChangeTap, 0);
    EXPECT_TRUE(picker.returnKeyValue.isEmpty());
}

TEST_P(PickersTest, SearchMatchesCodeOrNameContainingTheTextWithQuotesAsText)
{
    // K4 carries a quote in code and name and a percent sign in its name. K5 is the counterpart:
    // if % worked as a wildcard, a search for "50%" would find "Neil 50x" as well.
    goods(QStringLiteral("K4"), QStringLiteral("B'01"), QStringLiteral("O'Neil 50%"));
    goods(QStringLiteral("K5"), QStringLiteral("B02"), QStringLiteral("Neil 50x"));
    std::unique_ptr<TfrmSelect> picker(CreateSelect(QStringLiteral("TfrmSelectGoodsOne"), form));
    // All three seeded codes contain A0, while only K2's name contains the second text. Requiring
    // both matches would leave K2 alone; K4 and K5 have codes starting with B and match neither.
    picker->strCodeFieldValue = QStringLiteral("A0");
    picker->strNameFieldValue = QString::fromUtf8("绿");
    picker->show();
    EXPECT_EQ(keys(*picker), (QStringList{"K1", "K2", "K3"})) << "code or name contains the typed text";
    EXPECT_EQ(picker->suiCodeWhere->text(), QStringLiteral("A0"));

    const struct {
        // Index in the search type box: the cases use 0 to search codes and 1 to search names.
        int kind;
        const char* text;
        QStringList keys;
    } cases[] = {
        {1, "'Neil", {"K4"}},         {1, "50%", {"K4"}},     {0, "B'", {"K4"}},
        {0, "", {"K1", "K2", "K3", "K4", "K5"}}, {1, "", {"K1", "K2", "K3", "K4", "K5"}},
        {1, "neil", {"K4", "K5"}},    {0, "zz", {}},
    };
    // All cases run on the same open picker, so each query also has to replace the result of the
    // one before. The empty text brings all five goods back, and "neil" finds both names whatever
    // their case.
    for (const auto& c : cases) {
        picker->suicmbSelectType->setCurrentIndex(c.kind);
        picker->suiCodeWhere->setText(QString::fromUtf8(c.text));
        picker->siobtQuery->click();
        EXPECT_EQ(keys(*picker), c.keys) << c.kind << " " << c.text;
    }
    // Enter in the search field searches.
    picker->suicmbSelectType->setCurrentIndex(0);
    picker->suiCodeWhere->setText(QStringLiteral("A03"));
    pressEnter(*picker, picker->suiCodeWhere);
    EXPECT_EQ(keys(*picker), QStringList{"K3"});
    // Enter in the search field must not count as choosing a row, which would have hidden the
    // picker.
    EXPECT_TRUE(picker->isVisible());
}

// A search text longer than any code or name (about 17,000 Chinese characters handed over from a
// document line or typed) is refused with a message: the rows stay as they were, and no engine
// error comes out of the picker. A text at the limit is searched.
TEST_P(PickersTest, OverlongSearchTextIsRefusedWithAMessage)
{
    const QString overlong = QString(17000, QChar(0x8336)); // 茶
    FakeGoodsReceiver receiver;
    TfrmSelectGoods picker(form, &receiver);
    // Both fields are overlong, yet opening may show the message only once.
    picker.strCodeFieldValue = overlong;
    picker.strNameFieldValue = overlong;
    picker.show();
    EXPECT_EQ(messages.titles(), QStringList{QString::fromUtf8("查询内容太长！")});
    EXPECT_EQ(keys(picker), (QStringList{"K1", "K2", "K3"})) << "opened without the handed-over text";

    // The refusal must hold for each of the three search types. Clearing the messages per round
    // ties the single expected title to that round's click.
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        messages.clear();
        picker.suicmbSelectType->setCurrentIndex(kind);
        picker.suiCodeWhere->setText(overlong);
        picker.siobtQuery->click();
        EXPECT_EQ(messages.titles(), QStringList{QString::fromUtf8("查询内容太长！")});
        EXPECT_EQ(keys(picker), (QStringList{"K1", "K2", "K3"}));
    }
    messages.clear();
    picker.suicmbSelectType->setCurrentIndex(1);
    // No goods name contains these 1000 characters, so the search must empty the list. That tells
    // a search that ran from a refusal, which would have kept the three rows.
    picker.suiCodeWhere->setText(QString(1000, QChar(0x8336)));
    picker.siobtQuery->click();
    EXPECT_TRUE(messages.titles().isEmpty()) << messages.titles().join(u'|').toStdString();
    EXPECT_TRUE(keys(picker).isEmpty());
}

TEST_P(PickersTest, ChoosingReturnsKeyCodeAndNameOfTheCurrentRow)
{
    std::unique_ptr<TfrmSelect> picker(CreateSelect(QStringLiteral("TfrmSelectGoodsOne"), form));
    picker->show();
    // Nothing is registered or denied here: the disabled buttons belong to this kind of picker.
    EXPECT_FALSE(picker->suibtAdd->isEnabled()) << "this picker adds nothing";
    EXPECT_FALSE(picker->suibtEdit->isEnabled());
    picker->dtsSelect.setRecNo(1);
    picker->dbgSelectDblClick();
    EXPECT_TRUE(picker->blnSelect);
    const std::optional<windows::PickedValue> picked = picker->picked();
    // Has to be a fatal check, since the lines below dereference the optional.
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->key, QStringLiteral("K2"));
    EXPECT_EQ(picked->code, QStringLiteral("A02"));
    EXPECT_EQ(picked->text, QString::fromUtf8("绿茶"));
    EXPECT_FALSE(picker->isVisible());

    // Leaving through the quit button must give no result, although the list holds three goods
    // that could have been taken.
    std::unique_ptr<TfrmSelect> closed(CreateSelect(QStringLiteral("TfrmSelectGoodsOne"), form));
    closed->show();
    closed->suibtQuit->click();
    EXPECT_FALSE(closed->blnSelect);
    EXPECT_FALSE(closed->picked());
}

TEST_P(PickersTest, ExtraConditionAndCategoryTreeNarrowTheRows)
{
    // T2 lies below T1, and its AutoCode T1T2 begins with that of its parent; T3 stands beside T1.
    // S1 is put in T1, S2 and the stopped S4 in T2, and S3 in T3.
    conn().execute(QStringLiteral("INSERT INTO JBSupplierType (SupplierTypeNo, ParentNo, SupplierTypeCode, SupplierTypeName, AutoCode) "
                                  "VALUES ('T1','0','01','Wholesale','T1'), ('T2','T1','0101','Tea','T1T2'), ('T3','0','02','Retail','T3')"));
    const struct {
        const char* key;
        const char* type;
        int stop;
    } suppliers[] = {{"S1", "T1", 0}, {"S2", "T2", 0}, {"S3", "T3", 0}, {"S4", "T2", 1}};
    for (const auto& s : suppliers)
        insert(QStringLiteral("JBSupplier"), QStringLiteral("SupplierNo"), QLatin1String(s.key),
               {{QStringLiteral("SupplierCode"), QStringLiteral("C") + QLatin1String(s.key)},
                {QStringLiteral("SupplierName"), QStringLiteral("Supplier ") + QLatin1String(s.key)},
                {QStringLiteral("SupplierTypeNo"), QLatin1String(s.type)},
                {QStringLiteral("StopFlag"), s.stop}});
    std::unique_ptr<TfrmSelect> picker(CreateSelect(QStringLiteral("TfrmSelectSupplier"), form));
    // Must be set before show() to affect the opening query. COALESCE lets suppliers with a null
    // StopFlag count as not stopped.
    picker->strWhereSelect = QStringLiteral("(1=1) AND COALESCE(a.StopFlag,0)=0");
    picker->show();
    EXPECT_EQ(keys(*picker), (QStringList{"S1", "S2", "S3"}));
    ASSERT_EQ(picker->suiTreeSelect->topLevelItemCount(), 1);
    QTreeWidgetItem* root = picker->suiTreeSelect->topLevelItem(0);
    // T1 and T3 hang directly under the root; T2 is not counted because it is a child of T1.
    ASSERT_EQ(root->childCount(), 2);
    // The first child is T1. It yields S1 directly and S2 through T2, while S4, also in T2, shows
    // that the extra condition still applies along with the category.
    picker->suiTreeSelect->setCurrentItem(root->child(0));
    // Changing the current item from code is no click, so the handler is called explicitly.
    picker->suiTreeSelectClick();
    EXPECT_EQ(keys(*picker), (QStringList{"S1", "S2"})) << "the category and those below it; the stopped one stays out";
    picker->suiTreeSelect->setCurrentItem(root);
    // The root lifts the category restriction but not the extra condition: three suppliers return,
    // not four.
    picker->suiTreeSelectClick();
    EXPECT_EQ(keys(*picker), (QStringList{"S1", "S2", "S3"}));
}

// The root of a picker's category tree reads as its table's own caption says, in the screen's
// language: departments for the employees, item categories for the expenses.
TEST_P(PickersTest, CategoryTreeRootsReadTheirCaptions)
{
    const struct {
        const char* picker;
        const char* chinese;
        const char* english;
    } cases[] = {
        {"TfrmSelectEmployee", "部门类别", "Department Category"},
        {"TfrmSelectExpense", "项目类别", "Item Category"},
        {"TfrmSelectSupplier", "供应商类别", "Supplier Category"},
        {"TfrmSelectGoodsOne", "商品类别", "Goods Category"},
    };
    for (const auto& c : cases) {
        for (const int language : {LanguageChinese, LanguageEnglish}) {
            SCOPED_TRACE(std::string(c.picker) + (language == LanguageEnglish ? " English" : " Chinese"));
            // In force before the picker is created, and a new picker is built per language, so
            // the caption is tested as a fresh window shows it.
            ScopedSessionLanguage screen(language);
            std::unique_ptr<TfrmSelect> picker(CreateSelect(QString::fromLatin1(c.picker), form));
            picker->show();
            ASSERT_EQ(picker->suiTreeSelect->topLevelItemCount(), 1);
            EXPECT_EQ(picker->suiTreeSelect->topLevelItem(0)->text(0),
                      language == LanguageEnglish ? QString::fromLatin1(c.english) : QString::fromUtf8(c.chinese));
        }
    }
}

TEST_P(PickersTest, AddAndEditOpenTheRegisteredDialogUnderTheModuleRights)
{
    // S1 gets SysFlag 1, which makes it a system row that may not be edited; S2 gets 0 and can be.
    for (const char* key : {"S1", "S2"})
        insert(QStringLiteral("JBSupplier"), QStringLiteral("SupplierNo"), QLatin1String(key),
               {{QStringLiteral("SupplierCode"), QLatin1String(key)},
                {QStringLiteral("SupplierName"), QStringLiteral("Supplier")},
                {QStringLiteral("SysFlag"), QLatin1String(key) == QLatin1String("S1") ? 1 : 0}});
    {
        // Lives in its own block so that it is gone before the dialog class is registered; the
        // enabled buttons are then checked on a new picker.
        std::unique_ptr<TfrmSelect> picker(CreateSelect(QStringLiteral("TfrmSelectSupplier"), form));
        picker->show();
        EXPECT_FALSE(picker->suibtAdd->isEnabled()) << "no dialog class registered yet";
        EXPECT_FALSE(picker->suibtEdit->isEnabled());
    }
    SessionEditDialogs().registerDialog(QStringLiteral("TfrmSupplierEdit"), [](const forms::FormContext& context, QWidget* owner) {
        return new RecordingEdit(context, owner);
    });
    RecordingEdit::opened.clear();
    std::unique_ptr<TfrmSelect> picker(CreateSelect(QStringLiteral("TfrmSelectSupplier"), form));
    picker->show();
    EXPECT_TRUE(picker->suibtAdd->isEnabled());
    picker->dtsSelect.locate(QStringLiteral("SupplierNo"), QStringLiteral("S1"));
    picker->suibtEdit->click();
    // Only the message may appear for S1. The comparison of `opened` below would show an extra
    // entry had the dialog been created.
    EXPECT_EQ(messages.last().title, QString::fromUtf8("系统默认，不能修改"));
    picker->dtsSelect.locate(QStringLiteral("SupplierNo"), QStringLiteral("S2"));
    picker->suibtEdit->click();
    EXPECT_EQ(picker->dtsSelect.value(QStringLiteral("SupplierNo")).toString(), QStringLiteral("S2")) << "back on the edited row";
    picker->suibtAdd->click();
    // The edit came first, with mode 2 and the key S2; the add followed, with mode 1 and no key
    // value.
    EXPECT_EQ(RecordingEdit::opened, (QStringList{"2 JBSupplier SupplierNo S2", "1 JBSupplier SupplierNo"}));

    // An operator without the rights, and a set without organisation code, open nothing.
    forms::FormContext clerk = form;
    // Changes a copy of the context, so the fixture's own user keeps the rights that the next case
    // relies on.
    clerk.SessionUser = {QStringLiteral("002"), QStringLiteral("li"), QStringLiteral("Li"), false};
    std::unique_ptr<TfrmSelect> refused(CreateSelect(QStringLiteral("TfrmSelectSupplier"), clerk));
    refused->show();
    refused->suibtAdd->click();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("对不起，您没有权限使用该功能，请与后台管理员联系"));
    refused->suibtEdit->click();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("对不起，您没有权限使用该功能，请与后台管理员联系"));
    forms::FormContext noOrgan = form;
    // The user is still the one who could add above, so the empty organisation code alone accounts
    // for the refusal.
    noOrgan.AccountOptions.OrgDptNo.clear();
    std::unique_ptr<TfrmSelect> noCode(CreateSelect(QStringLiteral("TfrmSelectSupplier"), noOrgan));
    noCode->show();
    noCode->suibtAdd->click();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("请在本单位信息中设置机构标志"));
    // Still the two entries from before: none of the three refused clicks created a dialog.
    EXPECT_EQ(RecordingEdit::opened.size(), 2);
    // The first check of this test expects no registered dialog, so the entry must be gone before
    // the test runs again on another backend.
    SessionEditDialogs().unregisterDialog(QStringLiteral("TfrmSupplierEdit"));
}

TEST_P(PickersTest, ClientPickerOffersOnlyClientsTheOperatorMaySee)
{
    // For operator 002 the text P002P admits C2 and P009P shuts out C3. C1 and C4 carry no
    // operator's mark and stay visible.
    const struct {
        const char* key;
        QVariant right;
    } clients[] = {{"C1", QVariant()}, {"C2", QStringLiteral("P002P")}, {"C3", QStringLiteral("P009P")}, {"C4", QString()}};
    for (const auto& c : clients)
        insert(QStringLiteral("JBClient"), QStringLiteral("ClientNo"), QLatin1String(c.key),
               {{QStringLiteral("ClientCode"), QStringLiteral("K") + QLatin1String(c.key)},
                {QStringLiteral("ClientName"), QStringLiteral("Client ") + QLatin1String(c.key)},
                {QStringLiteral("OperatorRight"), c.right}});
    forms::FormContext clerk = form;
    clerk.SessionUser = {QStringLiteral("002"), QStringLiteral("li"), QStringLiteral("Li"), false};
    // The filter text is worked out once for the operator and handed over in the context, so it
    // must be filled in before the picker is created.
    clerk.strClientRightFilter = ClientRightFilter(conn(), QStringLiteral("002"), QStringLiteral("li"), 0);
    std::unique_ptr<TfrmSelect> picker(CreateSelect(QStringLiteral("TfrmSelectClient"), clerk));
    picker->show();
    EXPECT_EQ(keys(*picker), (QStringList{"C1", "C2", "C4"}));
    EXPECT_FALSE(picker->suibtEdit->isVisible()) << "the client picker edits nothing";
    picker->suicmbSelectType->setCurrentIndex(0);
    // KC3 is the full code of C3, so without the rights filter this search would find it.
    picker->suiCodeWhere->setText(QStringLiteral("KC3"));
    picker->siobtQueryClick();
    EXPECT_TRUE(picker->dtsSelect.isEmpty()) << "not by searching either";
}

TEST_P(PickersTest, UnitPickerOpensTwiceAndReturnsTheChosenUnit)
{
    // Round 0 takes the first unit by double-click, round 1 the second by Enter. Each round builds
    // a new picker and expects two rows, so units left over from the first would show up as a
    // higher count.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        TfrmSelectUnit picker(form);
        picker.AddUnit(QString::fromUtf8("个"));
        // Were the empty name kept, row 1 would be this blank entry and not the unit added after
        // it.
        picker.AddUnit(QString());
        picker.AddUnit(QString::fromUtf8("箱"), 12.5);
        picker.show();
        ASSERT_EQ(picker.dtsSelectUnit.recordCount(), 2) << "empty names are not offered";
        EXPECT_FALSE(picker.blnSelect);
        picker.dtsSelectUnit.setRecNo(round);
        if (round == 0)
            picker.dbgSelectUnitDblClick();
        else
            pressEnter(picker, picker.dbgSelectUnit);
        EXPECT_TRUE(picker.blnSelect);
        EXPECT_EQ(picker.strSelectValue, round == 0 ? QString::fromUtf8("个") : QString::fromUtf8("箱"));
        EXPECT_FALSE(picker.isVisible());
    }
    // Closing the window is no choice, even with a single unit on offer.
    TfrmSelectUnit cancelled(form);
    cancelled.AddUnit(QString::fromUtf8("个"));
    cancelled.show();
    cancelled.close();
    EXPECT_FALSE(cancelled.blnSelect);
    EXPECT_TRUE(cancelled.strSelectValue.isEmpty());
}

TEST_P(PickersTest, EveryPickerShowsNoChineseOnAnEnglishScreen)
{
    ScopedSessionLanguage english{LanguageEnglish};
    // Walks the declarations themselves, so a picker added there is covered without a change here.
    // The unit picker is built directly and therefore checked after the loop.
    for (const SelectDeclaration& d : SelectDeclarations()) {
        SCOPED_TRACE(d.className.toStdString());
        std::unique_ptr<TfrmSelect> picker(CreateSelect(d.className, form));
        picker->show();
        // Comparing with an empty list, not just its size, makes a failure print the texts that
        // were found.
        EXPECT_EQ(test::VisibleChineseTexts(*picker), QStringList());
    }
    TfrmSelectUnit unit(form);
    unit.show();
    EXPECT_EQ(test::VisibleChineseTexts(unit), QStringList());
}

// The goods picker in Chinese and English, saved into the folder named by LUMORA_SCREENSHOT_DIR
// when it is set.
TEST_P(PickersTest, GoodsPickerScreenshots)
{
    // Two categories stand at the top and one lies below the first, whose AutoCode
    // 1111000111110002 joins the parent's 11110001 and its own 11110002. The childCount of 2
    // further down counts the top ones.
    conn().execute(QString::fromUtf8("INSERT INTO JBGoodsType (GoodsTypeNo, ParentNo, GoodsTypeCode, GoodsTypeName, AutoCode) VALUES "
                                     "('11110001','0','01','饮料','11110001'), ('11110002','11110001','0101','茶饮','1111000111110002'), "
                                     "('11110003','0','02','食品','11110003')"));
    // Has no WHERE and so changes every goods row present. K6 is inserted afterwards to keep its
    // own category and unit.
    conn().execute(QStringLiteral("UPDATE JBGoods SET GoodsTypeNo='11110002', BaseUnit=?, SRefPrice=12.5, BRefPrice=8"),
                   {QString::fromUtf8("盒")});
    goods(QStringLiteral("K6"), QStringLiteral("B01"), QString::fromUtf8("苏打饼干"),
          {{QStringLiteral("GoodsTypeNo"), QStringLiteral("11110003")}, {QStringLiteral("BaseUnit"), QString::fromUtf8("袋")}});
    for (const auto& [language, file] : {std::pair{LanguageChinese, "goods-picker-zh.png"}, std::pair{LanguageEnglish, "goods-picker-en.png"}}) {
        ScopedSessionLanguage session(language);
        FakeGoodsReceiver receiver;
        TfrmSelectGoods picker(form, &receiver);
        picker.resize(900, 480);
        picker.show();
        picker.dtsSelect.setRecNo(0);
        // Leaves row 1 unselected between two selected rows, so the picture shows a multiple
        // selection with a gap.
        selectRows(picker, {0, 2});
        // Several passes, because handling one event can post others, such as layout and paint
        // requests, that should be done before the window is grabbed.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(picker.suiTreeSelect->topLevelItem(0)->childCount(), 2);
        const QPixmap picture = picker.grab();
        EXPECT_FALSE(picture.isNull());
        const QString folder = qEnvironmentVariable("LUMORA_SCREENSHOT_DIR");
        // Only the saving depends on the variable; the checks above run in any case. Both file
        // names are fixed, so limiting the saving to SQLite keeps other backends from overwriting
        // the pictures.
        if (!folder.isEmpty() && backend() == db::Backend::Sqlite) {
            EXPECT_TRUE(picture.save(QDir(folder).filePath(QString::fromLatin1(file))));
        }
    }
}

LUMORA_INSTANTIATE_BACKENDS(PickersTest);

} // namespace
