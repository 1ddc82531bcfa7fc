/*
 * Checks how an edit dialog built on TfrmRootSet adds, changes and shows one database row, and how
 * a registry creates such dialogs by class name. Two small dialogs supply the editors; a table,
 * key field, SQL template and mode are set on them before they are shown, and the tests then type,
 * click and press keys. Outcomes are read back from the table, the scripted messages, the log
 * lines and the baseInfoRefresh signal. Answers to questions have to be queued before the click
 * that raises them, because the click runs the whole exchange before it returns.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "framework/metadata/ModuleMetadata.h"
#include "masterdata/bases/EditDialogRegistry.h"
#include "masterdata/bases/RootSet.h"
#include "tests/masterdata/MasterDataTest.h"

using namespace lumora;
using namespace lumora::masterdata;

namespace {

// A brand dialog of the test: code required, name left to the database.
class BrandDialog : public TfrmRootSet {
public:
    explicit BrandDialog(const forms::FormContext& context, QWidget* owner = nullptr)
        : TfrmRootSet(context, owner)
    {
        setObjectName(QStringLiteral("frmTestBrandEdit"));
        code = addEdit(QString::fromUtf8("品牌编号"), "suidbBrandCode", QStringLiteral("BrandCode"));
        name = addEdit(QString::fromUtf8("品牌名称"), "suidbBrandName", QStringLiteral("BrandName"));
        addRequired(code, QString::fromUtf8("品牌编号"));
        setCodeControl(code);
    }
    QLineEdit* code;
    QLineEdit* name;
};

// A goods dialog of the test: code, name and the category key typed.
class GoodsDialog : public TfrmRootSet {
public:
    // No field is marked required here, so a bad category key gets past the dialog and is refused
    // by the database itself, which is the failure this dialog is needed for.
    explicit GoodsDialog(const forms::FormContext& context)
        : TfrmRootSet(context)
    {
        setObjectName(QStringLiteral("frmTestGoodsEdit"));
        code = addEdit(QStringLiteral("code"), "code", QStringLiteral("GoodsCode"));
        name = addEdit(QStringLiteral("name"), "name", QStringLiteral("GoodsName"));
        type = addEdit(QStringLiteral("type"), "type", QStringLiteral("GoodsTypeNo"));
    }
    QLineEdit* code;
    QLineEdit* name;
    QLineEdit* type;
};

// The connection, the form context, the scripted messages and typeInto come from the base fixture;
// this class adds only what the brand dialog needs.
class RootSetTest : public test::MasterDataTest {
protected:
    // Opens the dialog as a list would: the template of SQLBrand (ending in ORDER BY) with its "%s".
    void open(BrandDialog& dialog, int mode, const QString& key = {})
    {
        // All five values have to be in place before show(), since showing is what opens the row.
        // Mode 1 adds a row, 2 edits the row of the key and 3 only views it; the key stays empty
        // when adding.
        dialog.strTableName = QStringLiteral("JBBrand");
        dialog.strTableKey = QStringLiteral("BrandNo");
        dialog.strBaseSQL = metadata::OpenModuleSql(conn(), QStringLiteral("SQLBrand"));
        dialog.strKeyValue = key;
        dialog.intEdit = mode;
        dialog.show();
    }
    // Where the form sees a key: the focused control, or the form itself while none has the focus.
    static QWidget* keyTarget(QWidget& dialog)
    {
        // The focus may be null or lie in another window, and isAncestorOf is false for the dialog
        // itself; in all these cases the key goes to the dialog. A key sent to a child that
        // ignores it travels up to the dialog anyway.
        QWidget* focus = QApplication::focusWidget();
        return focus && dialog.isAncestorOf(focus) ? focus : &dialog;
    }
    QString insertBrand(const QString& no, const QString& code, int downLogNo)
    {
        // The name is derived from the code, so code B01 gives "Brand B01", the text the closing
        // test later expects to find unchanged.
        conn().execute(QStringLiteral("INSERT INTO JBBrand (BrandNo, BrandCode, BrandName, DownLogNo) VALUES (?, ?, ?, ?)"),
                       {no, code, QStringLiteral("Brand ") + code, downLogNo});
        return no;
    }
};

TEST_P(RootSetTest, FirstNewRowTakesOrganisationCodeAndFirstSerialAndTellsTheOwner)
{
    BrandDialog dialog(form);
    // The spy records only what is emitted after it is connected, so it has to exist before the
    // save.
    QSignalSpy refreshed(&dialog, &TfrmRootSet::baseInfoRefresh);
    open(dialog, 1);
    typeInto(dialog.code, QStringLiteral("B01"));
    typeInto(dialog.name, QString::fromUtf8("雅牌"));
    dialog.suibtSave->click();

    EXPECT_FALSE(dialog.isVisible());
    // The key is the organisation code 1234 followed by a six-digit serial, here 000001 because
    // the table was still empty.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT BrandNo FROM JBBrand WHERE BrandCode='B01'")).toString(),
              QStringLiteral("1234000001"));
    EXPECT_GT(conn().scalar(QStringLiteral("SELECT DownLogNo FROM JBBrand WHERE BrandCode='B01'")).toInt(), 0);
    EXPECT_EQ(dialog.strKeyValue, QStringLiteral("1234000001"));
    // A fatal check, because the next line reads the first recorded signal and would index an
    // empty list without it.
    ASSERT_EQ(refreshed.count(), 1);
    EXPECT_EQ(refreshed.at(0).at(0).toInt(), 0);
    EXPECT_EQ(logLinesContaining(QString::fromUtf8("新增完毕")).size(), 1);
    EXPECT_EQ(messages.last().title, QString::fromUtf8("保存成功"));
}

TEST_P(RootSetTest, EditingRaisesTheChangeCounterAboveTheTableEvenWhenNothingChanged)
{
    const QString key = insertBrand(QStringLiteral("1234000001"), QStringLiteral("B01"), 5);
    // This row holds the highest counter of the table. Saving the other one must give 9 + 1 = 10,
    // not its own 5 + 1 = 6.
    insertBrand(QStringLiteral("1234000002"), QStringLiteral("B02"), 9);
    BrandDialog dialog(form);
    QSignalSpy refreshed(&dialog, &TfrmRootSet::baseInfoRefresh);
    open(dialog, 2, key);
    ASSERT_EQ(dialog.code->text(), QStringLiteral("B01"));
    // Nothing was typed since the row was opened, yet the save still writes a new counter, sends
    // the signal and logs the change.
    dialog.suibtSave->click();

    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT DownLogNo FROM JBBrand WHERE BrandNo=?"), {key}).toInt(), 10);
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_EQ(logLinesContaining(QString::fromUtf8("修改完毕")).size(), 1);
    // The counter is taken, not computed: the next one follows even before anything is saved.
    EXPECT_EQ(NextDownLogNo(conn(), QStringLiteral("JBBrand")), 11);
    EXPECT_EQ(NextDownLogNo(conn(), QStringLiteral("JBBrand")), 12);
}

TEST_P(RootSetTest, ContinueKeepsTheValuesAndSavingThemUnchangedIsADuplicateCode)
{
    BrandDialog dialog(form);
    open(dialog, 1);
    dialog.suichkContinue->setChecked(true);
    typeInto(dialog.code, QStringLiteral("B01"));
    // The apostrophe shows that typed text reaches the table intact; the query further down has to
    // double it as 'O''Brand'.
    typeInto(dialog.name, QStringLiteral("O'Brand"));
    dialog.suibtSave->click();

    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.intEdit, 1);
    // The key is empty again although the first row was saved, so the next save adds another row
    // instead of changing the first.
    EXPECT_TRUE(dialog.strKeyValue.isEmpty());
    EXPECT_EQ(dialog.code->text(), QStringLiteral("B01"));
    EXPECT_EQ(dialog.name->text(), QStringLiteral("O'Brand"));

    dialog.suibtSave->click();
    EXPECT_EQ(messages.last().kind, ui::MessageError);
    EXPECT_EQ(messages.last().title, QString::fromUtf8("保存失败，已存在相同编号"));
    EXPECT_TRUE(dialog.isVisible());
    // After the refusal the dataset is still being edited. That keeps the typed values, so that
    // correcting the code alone is enough for the next save.
    EXPECT_EQ(dialog.dtsBaseInfo.state(), data::DataSetState::Edit);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBBrand")), 1);

    // Corrected, the same row saves under a new key.
    typeInto(dialog.code, QStringLiteral("B02"));
    dialog.suibtSave->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBBrand WHERE BrandCode='B02' AND BrandName='O''Brand'")), 1);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT BrandNo FROM JBBrand WHERE BrandCode='B02'")).toString().left(4),
              QStringLiteral("1234"));
}

TEST_P(RootSetTest, OtherSaveFailuresSayWhyAndRequiredFieldsStopFirst)
{
    BrandDialog dialog(form);
    open(dialog, 1);
    typeInto(dialog.name, QStringLiteral("Nameless code"));
    dialog.suibtSave->click();
    // The empty code is caught before anything is sent to the database, which the row count of 0
    // below confirms.
    EXPECT_EQ(messages.last().title, QString::fromUtf8("【品牌编号】不能为空"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBBrand")), 0);

    // A goods item of a category that does not exist: the database refuses, and that is no duplicate.
    GoodsDialog goods(form);
    goods.strTableName = QStringLiteral("JBGoods");
    goods.strTableKey = QStringLiteral("GoodsNo");
    goods.strBaseSQL = metadata::OpenModuleSql(conn(), QStringLiteral("SQLGoods"));
    goods.intEdit = 1;
    goods.show();
    typeInto(goods.code, QStringLiteral("G1"));
    typeInto(goods.name, QStringLiteral("Goods"));
    typeInto(goods.type, QStringLiteral("nowhere"));
    goods.suibtSave->click();
    EXPECT_EQ(messages.last().kind, ui::MessageError);
    EXPECT_EQ(messages.last().title, QString::fromUtf8("保存失败"));
    EXPECT_TRUE(messages.last().detail.startsWith(QString::fromUtf8("出错原因：")));
    // The detail must be longer than its fixed prefix, which means a reason really follows it.
    EXPECT_GT(messages.last().detail.size(), QString::fromUtf8("出错原因：").size());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoods")), 0);
    EXPECT_TRUE(logLinesContaining(QString::fromUtf8("新增完毕")).isEmpty());
    EXPECT_TRUE(goods.isVisible());
}

TEST_P(RootSetTest, ViewModeLocksTheControlsAndF5)
{
    const QString key = insertBrand(QStringLiteral("1234000001"), QStringLiteral("B01"), 1);
    BrandDialog dialog(form);
    open(dialog, 3, key);
    EXPECT_FALSE(dialog.suibtSave->isEnabled());
    EXPECT_FALSE(dialog.code->isEnabled());
    EXPECT_FALSE(dialog.suichkContinue->isEnabled());
    // sendEvent does not take ownership of the event, so a local object will do and can be sent a
    // second time below.
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(keyTarget(dialog), &f5);
    // The counter rises with each save, even an unchanged one, so a value still at 1 shows that F5
    // saved nothing.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT DownLogNo FROM JBBrand WHERE BrandNo=?"), {key}).toInt(), 1);

    // The same dialog shown again for editing opens its row anew, unlocked; F5 saves.
    dialog.hide();
    open(dialog, 2, key);
    EXPECT_TRUE(dialog.suibtSave->isEnabled());
    EXPECT_TRUE(dialog.code->isEnabled());
    QApplication::sendEvent(keyTarget(dialog), &f5);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT DownLogNo FROM JBBrand WHERE BrandNo=?"), {key}).toInt(), 2);
}

TEST_P(RootSetTest, ClosingWithUnsavedChangesAsksAndNoKeepsTheDialog)
{
    const QString key = insertBrand(QStringLiteral("1234000001"), QStringLiteral("B01"), 1);
    BrandDialog dialog(form);
    open(dialog, 2, key);
    typeInto(dialog.name, QStringLiteral("Changed"));

    // The first cancel consumes the No and the second the Yes. The No leaves the dialog open with
    // its change still pending.
    messages.answerNo();
    dialog.suibtCancel->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(messages.last().title, QString::fromUtf8("数据没有保存，确实要退出吗？"));

    messages.answerYes();
    dialog.suibtCancel->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.dtsBaseInfo.hasPendingChanges());
    // Leaving with Yes drops the edit: the table keeps the name it had before "Changed" was typed.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT BrandName FROM JBBrand WHERE BrandNo=?"), {key}).toString(),
              QStringLiteral("Brand B01"));
    // Both queued answers are used up, so each of the two cancels asked its question.
    EXPECT_EQ(messages.pendingAnswers(), 0);

    // Nothing typed: closes without a question.
    open(dialog, 2, key);
    // Messages from the first half are still counted, so the check compares with this figure and
    // not with zero.
    const int asked = messages.count();
    dialog.suibtCancel->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(messages.count(), asked);
}

TEST_P(RootSetTest, ContinueWithoutOrganisationCodeIsRefused)
{
    form.AccountOptions.OrgDptNo.clear();
    BrandDialog dialog(form);
    open(dialog, 1);
    // AddData is called directly, without the save button. Without an organisation code no key can
    // be formed, so it returns false and tells the operator where to set the code.
    EXPECT_FALSE(dialog.AddData());
    EXPECT_EQ(messages.last().title, QString::fromUtf8("请在本单位信息中设置机构标志"));
}

TEST(EditDialogRegistryTest, CreatesRegisteredDialogsWithTheirOwner)
{
    EditDialogRegistry registry;
    EXPECT_FALSE(registry.has(QStringLiteral("TfrmTestEdit")));
    EXPECT_FALSE(registry.has(QString()));
    forms::FormContext context;
    QWidget owner;
    // An unknown class name yields null, so a caller has to check the result before using it.
    EXPECT_EQ(registry.create(QStringLiteral("TfrmTestEdit"), context, &owner), nullptr);
    registry.registerDialog(QStringLiteral("TfrmTestEdit"), [](const forms::FormContext& c, QWidget* o) {
        // The owner passed on becomes the Qt parent and deletes the dialog. In this test the owner
        // is declared after the context, so it is destroyed first and takes the dialog with it
        // while the context still exists.
        return new BrandDialog(c, o);
    });
    EXPECT_TRUE(registry.has(QStringLiteral("TfrmTestEdit")));
    TfrmRootSet* dialog = registry.create(QStringLiteral("TfrmTestEdit"), context, &owner);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), &owner);
    EXPECT_EQ(registry.classNames(), QStringList{QStringLiteral("TfrmTestEdit")});
}

// Runs the parameterised tests once per database backend. The registry test above is a plain TEST
// because it needs no database.
LUMORA_INSTANTIATE_BACKENDS(RootSetTest);

} // namespace
