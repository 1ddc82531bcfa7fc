/*
 * Drives the warehouse, settlement account, expense item and stock in/out type dialogs without
 * their lists and checks what reaches the database. A case builds a dialog on the fixture's form,
 * hands it to open() with the table, key and mode a list would give, fills its edits, clicks save
 * and reads the row back by SQL. A successful save closes the dialog unless "Continue" is checked,
 * while a refusal leaves it open with a message, so visibility and the last message tell the
 * outcome. Pickers are replaced by lambdas, registered before the button that needs them is
 * clicked.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>

#include "framework/keys/Keys.h"
#include "framework/metadata/ModuleMetadata.h"
#include "masterdata/bases/EditDialogRegistry.h"
#include "masterdata/places/ExepenseEdit.h"
#include "masterdata/places/InOutTypeEdit.h"
#include "masterdata/places/RePayEdit.h"
#include "masterdata/places/RegisterPlaceDialogs.h"
#include "masterdata/places/StoreEdit.h"
#include "masterdata/places/BalanceTypeEdit.h"
#include "tests/masterdata/MasterDataTest.h"
#include "tests/support/VisibleTexts.h"

using namespace lumora;
using namespace lumora::masterdata;

namespace {

// Connection, form, pickers and messages come from the master data fixture. The helpers here keep
// no state of their own, so a case can open several dialogs one after another against the same
// rows.
class PlaceDialogsTest : public test::MasterDataTest {
protected:
    // Opens the dialog as its list does: the list's template, the key of the row, the mode and the
    // category selected in the list.
    void open(TfrmRootSet& dialog, const char* dataNo, const char* table, const char* key, int mode,
              const QString& keyValue = {}, const QString& typeNo = {}, const QString& typeName = {})
    {
        // Everything is set before show(), because the cases call nothing else before they check
        // loaded values. The modes used here are 1 to add, 2 to edit and 3 to view; modes 2 and 3
        // also need keyValue, the key of the row to load.
        dialog.strTableName = QLatin1String(table);
        dialog.strTableKey = QLatin1String(key);
        dialog.strBaseSQL = metadata::OpenModuleSql(conn(), QLatin1String(dataNo));
        dialog.strKeyValue = keyValue;
        dialog.intEdit = mode;
        dialog.strTypeNOValue = typeNo;
        dialog.strTypeNameValue = typeName;
        dialog.show();
    }
    void insertEmployee(const char* no, const char* name, int salesman, int stopped)
    {
        // The number doubles as the employee code, so one literal identifies the row in both
        // columns.
        conn().execute(QStringLiteral("INSERT INTO JBEmployee (EmployeeNo, EmployeeCode, EmployeeName, CountermanFlag, StopFlag) "
                                      "VALUES (?, ?, ?, ?, ?)"),
                       {QLatin1String(no), QLatin1String(no), QString::fromUtf8(name), salesman, stopped});
    }
    QStringList account(const QString& code)
    {
        // The amounts pass through double so that both backends' decimal texts compare alike:
        // 1000.00 becomes "1000". QString::number keeps six significant digits by default, so test
        // amounts should stay below a million; 1234567 would read "1.23457e+06". An unknown code
        // gives an empty list, which the cases use to prove that nothing was saved.
        QSqlQuery q = conn().exec(QStringLiteral("SELECT BeginAmount, Amount, TypeNo FROM JBAccountDetail WHERE AccSubjectCode=?"), {code});
        return q.next() ? QStringList{QString::number(q.value(0).toDouble()), QString::number(q.value(1).toDouble()), q.value(2).toString()}
                        : QStringList();
    }
};

TEST_P(PlaceDialogsTest, EveryDialogIsRegisteredUnderItsClassName)
{
    EditDialogRegistry registry;
    RegisterPlaceDialogs(registry);
    const std::pair<const char*, const char*> dialogs[] = {{"TfrmStoreEdit", "frmStoreEdit"},
                                                           {"TfrmBalanceTypeEdit", "frmBalanceTypeEdit"},
                                                           {"TfrmExepenseEdit", "frmExepenseEdit"},
                                                           {"TfrmInOutTypeEdit", "frmInOutTypeEdit"}};
    for (const auto& [className, formName] : dialogs) {
        // The dialog is created without a parent, so the unique_ptr is its owner and destroys it
        // at the end of the pass. The null check below has to be an ASSERT because the next line
        // dereferences the pointer.
        std::unique_ptr<TfrmRootSet> dialog(registry.create(QLatin1String(className), form, nullptr));
        ASSERT_NE(dialog, nullptr) << className;
        EXPECT_EQ(dialog->objectName(), QLatin1String(formName));
    }
}

TEST_P(PlaceDialogsTest, EveryDialogShowsNoChineseOnAnEnglishScreen)
{
    // Declared before the dialogs, so that they are built, shown and destroyed within its
    // lifetime; a dialog constructed earlier could already have taken its captions in another
    // language.
    ScopedSessionLanguage english(LanguageEnglish);
    struct Dialog {
        std::unique_ptr<TfrmRootSet> dialog;
        const char* dataNo;
        const char* table;
        const char* key;
    };
    // The order matters: the settlement account dialog has to stay at index 1, where the check
    // after the loop picks it up.
    Dialog dialogs[] = {
        {std::make_unique<TfrmStoreEdit>(form), "SQLStore", "JBStore", "StoreNo"},
        {std::make_unique<TfrmRePayEdit>(form), "SQLRePayTypeInfo", "JBAccountDetail", "AccSubjectNo"},
        {std::make_unique<TfrmBalanceTypeEdit>(form), "SQLBalanceType", "JBAccountDetail", "AccSubjectNo"},
        {std::make_unique<TfrmExepenseEdit>(form), "SQLExpense", "JBExpense", "ExpenseNo"},
        {std::make_unique<TfrmInOutTypeEdit>(form), "SQLSTInOutType", "JBSTInOutType", "STInOutTypeNo"},
    };
    for (Dialog& d : dialogs) {
        // The five dialogs share the same expectations, so the object name in the trace is what
        // tells which of them failed.
        SCOPED_TRACE(d.dialog->objectName().toStdString());
        open(*d.dialog, d.dataNo, d.table, d.key, 1);
        EXPECT_EQ(test::VisibleChineseTexts(*d.dialog), QStringList());
        EXPECT_FALSE(d.dialog->windowTitle().isEmpty());
    }
    // The static_cast is unchecked and holds only while entry 1 is a TfrmRePayEdit. The subjects
    // are then tested item by item, since a closed combo box shows no more than its current one.
    auto* accounts = static_cast<TfrmRePayEdit*>(dialogs[1].dialog.get());
    for (int i = 0; i < accounts->suidbTypeNo->count(); ++i)
        EXPECT_FALSE(test::HasChinese(accounts->suidbTypeNo->itemText(i))) << "subject names are shown translated";
}

// The keeper is any employee not stopped, sales staff or not; the code is drawn when left empty;
// the planning flag stays out of sight.
TEST_P(PlaceDialogsTest, WarehouseKeeperFromEveryEmployeeNotStoppedAndCodeDrawn)
{
    // The three rows cover sales staff, other staff and a stopped employee. The first two must be
    // offered and the third must not, which shows that the stop flag decides and the salesman flag
    // does not.
    insertEmployee("1234000001", "王销售", 1, 0);
    insertEmployee("1234000002", "李仓管", 0, 0);
    insertEmployee("1234000003", "赵停用", 0, 1);
    // "007" is the largest numeric code and "A99" is a decoy that sorts after it as text. The code
    // drawn later must be 7 + 1, padded to "008".
    insertStore(QStringLiteral("0000000009"), QStringLiteral("007"));
    insertStore(QStringLiteral("0000000010"), QStringLiteral("A99"));
    QStringList offered;
    int picks = 0;
    // Stands in for the picker window: it runs the condition the dialog passes as a WHERE clause,
    // records which employees that would offer, and returns a fixed choice. The lambda holds
    // references to locals of this case, so it must not be called after the case ends.
    pickers.registerPicker(windows::PickerKind::Employee,
                           [&](QWidget*, const QString&, const QString& condition) -> std::optional<windows::PickedValue> {
                               ++picks;
                               offered = column(QStringLiteral("SELECT EmployeeNo FROM JBEmployee WHERE ") + condition
                                                + QStringLiteral(" ORDER BY EmployeeNo"));
                               return windows::PickedValue{QStringLiteral("1234000002"), QString::fromUtf8("李仓管"), {}};
                           });
    TfrmStoreEdit dialog(form);
    open(dialog, "SQLStore", "JBStore", "StoreNo", 1);
    // isVisibleTo() asks whether the widget itself is hidden relative to the dialog, so the answer
    // does not depend on the window being on screen.
    EXPECT_FALSE(dialog.suidbMrpFlag->isVisibleTo(&dialog));
    typeInto(dialog.suidbStoreName, QString::fromUtf8("北仓"));
    dialog.btEmpolyee->click();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("1234000001"), QStringLiteral("1234000002")}));
    EXPECT_EQ(dialog.suiEmployee->text(), QString::fromUtf8("李仓管"));
    // Enter in the keeper edit asks again.
    dialog.activateWindow();
    // Focus takes effect once the window is active, hence the activation before and the event
    // processing after. The ASSERT stops the case if the platform did not grant focus, as the key
    // press would then prove nothing.
    dialog.suiEmployee->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), dialog.suiEmployee);
    QTest::keyClick(dialog.suiEmployee, Qt::Key_Return);
    // One pick from the button click and one from the Enter key.
    EXPECT_EQ(picks, 2);
    dialog.suibtSave->click();

    EXPECT_FALSE(dialog.isVisible()) << lastMessage().toStdString();
    QSqlQuery row = conn().exec(QStringLiteral("SELECT StoreNo, StoreCode, EmployeeNo, StopFlag FROM JBStore WHERE StoreName=?"),
                                {QString::fromUtf8("北仓")});
    ASSERT_TRUE(row.next());
    // The key is the organisation code 1234 followed by a six-digit serial. The existing keys
    // 0000000009 and 0000000010 do not carry that prefix and leave the serial at 1.
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("1234000001"));
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("008")) << "three digits after the largest numeric code";
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("1234000002"));
    EXPECT_EQ(row.value(3).toInt(), 0);

    // In view mode the keeper cannot be changed.
    TfrmStoreEdit view(form);
    // The row stores the employee number alone, so the name expected below must have been looked
    // up while loading.
    open(view, "SQLStore", "JBStore", "StoreNo", 3, QStringLiteral("1234000001"));
    EXPECT_EQ(view.suiEmployee->text(), QString::fromUtf8("李仓管"));
    EXPECT_FALSE(view.btEmpolyee->isEnabled());
}

TEST_P(PlaceDialogsTest, ExpenseItemNeedsACategoryAndSavesWhole)
{
    std::optional<windows::PickedValue> choice = windows::PickedValue{QStringLiteral("00000005"), QString::fromUtf8("自营费用"), {}};
    pickers.registerPicker(windows::PickerKind::ExpenseCategory, [&](QWidget*, const QString&) { return choice; });
    // Gives an invalid QVariant when no item has the code, which is how the refused E02 is
    // recognised further down.
    const auto itemType = [&](const QString& code) {
        return conn().scalar(QStringLiteral("SELECT TypeNo FROM JBExpense WHERE ExpenseCode=?"), {code});
    };

    // Opened from a list where no category was selected: refused until one is chosen.
    TfrmExepenseEdit dialog(form);
    open(dialog, "SQLExpense", "JBExpense", "ExpenseNo", 1);
    typeInto(dialog.suidbExpenseCode, QStringLiteral("E01"));
    typeInto(dialog.suidbExpenseName, QString::fromUtf8("运费"));
    dialog.suibtSave->click();
    EXPECT_EQ(lastMessage(), QString::fromUtf8("【费用项目类别】不能为空"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBExpense")), 0);
    dialog.btGoodsType->click();
    EXPECT_EQ(dialog.suiExpenseType->text(), QString::fromUtf8("自营费用"));
    // Checked before the save, because the save is what decides between closing and starting the
    // next item.
    dialog.suichkContinue->setChecked(true);
    dialog.suibtSave->click();
    EXPECT_EQ(itemType(QStringLiteral("E01")).toString(), QStringLiteral("00000005"));

    // "Continue" starts the next item without a category.
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.suiExpenseType->text().isEmpty());
    typeInto(dialog.suidbExpenseCode, QStringLiteral("E02"));
    dialog.suibtSave->click();
    EXPECT_EQ(lastMessage(), QString::fromUtf8("【费用项目类别】不能为空"));
    EXPECT_FALSE(itemType(QStringLiteral("E02")).isValid());
    // A duplicate code fails whole and leaves the row to correct.
    dialog.btGoodsType->click();
    // The category is chosen again first, so the taken code is the one thing left to refuse. The
    // count stays at 1, and the same dialog then saves E02 in the category picked before the
    // failure, without another pick.
    typeInto(dialog.suidbExpenseCode, QStringLiteral("E01"));
    dialog.suibtSave->click();
    EXPECT_EQ(lastMessage(), QString::fromUtf8("保存失败，已存在相同编号"));
    EXPECT_EQ(messages.last().kind, ui::MessageError);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBExpense")), 1);
    typeInto(dialog.suidbExpenseCode, QStringLiteral("E02"));
    dialog.suichkContinue->setChecked(false);
    dialog.suibtSave->click();
    EXPECT_EQ(itemType(QStringLiteral("E02")).toString(), QStringLiteral("00000005"));
    EXPECT_FALSE(dialog.isVisible());

    // Opened from a list with a category selected: the new item starts in it.
    TfrmExepenseEdit preset(form);
    // The list passes both number and name: the name is what the edit shows, the number is what
    // the row stores, and the picker is not involved.
    open(preset, "SQLExpense", "JBExpense", "ExpenseNo", 1, {}, QStringLiteral("00000003"), QString::fromUtf8("对方垫付"));
    EXPECT_EQ(preset.suiExpenseType->text(), QString::fromUtf8("对方垫付"));
    typeInto(preset.suidbExpenseCode, QStringLiteral("E03"));
    typeInto(preset.suidbExpenseName, QString::fromUtf8("代垫运费"));
    preset.suibtSave->click();
    EXPECT_EQ(itemType(QStringLiteral("E03")).toString(), QStringLiteral("00000003"));
}

// The current balance moves with the documents of other workstations: an edited opening amount
// moves the stored balance by its change against the stored opening amount, never back to what
// the dialog read.
TEST_P(PlaceDialogsTest, SettlementAccountOpeningBalanceMovesTheStoredBalanceByItsChange)
{
    TfrmRePayEdit dialog(form);
    open(dialog, "SQLRePayTypeInfo", "JBAccountDetail", "AccSubjectNo", 1);
    QStringList subjects;
    // Joins key and caption, so that one comparison checks which subjects are offered, their order
    // and the number behind each name.
    for (int i = 0; i < dialog.suidbTypeNo->count(); ++i)
        subjects << dialog.suidbTypeNo->itemData(i).toString() + QLatin1Char('=') + dialog.suidbTypeNo->itemText(i);
    EXPECT_EQ(subjects, (QStringList{QString::fromUtf8("00000004=现金"), QString::fromUtf8("00000005=银行存款")}))
        << "only the subjects directly below 货币资金";
    typeInto(dialog.suidbAccSubjectCode, QStringLiteral("101"));
    typeInto(dialog.suidbAccSubjectName, QString::fromUtf8("招商银行"));
    typeInto(dialog.suidbBeginAmount, QStringLiteral("1000"));
    dialog.suibtSave->click();
    // Two subjects are offered, yet neither counts as chosen until the operator picks one, and the
    // refused save writes no row.
    EXPECT_EQ(lastMessage(), QString::fromUtf8("【会计科目】不能为空"));
    EXPECT_TRUE(account(QStringLiteral("101")).isEmpty());
    choose(dialog.suidbTypeNo, QStringLiteral("00000005"));
    dialog.suibtSave->click();
    EXPECT_FALSE(dialog.isVisible()) << lastMessage().toStdString();
    EXPECT_EQ(account(QStringLiteral("101")), (QStringList{"1000", "1000", "00000005"})) << "a new account starts at its opening amount";
    const QString key = conn().scalar(QStringLiteral("SELECT AccSubjectNo FROM JBAccountDetail WHERE AccSubjectCode='101'")).toString();
    EXPECT_EQ(key, QStringLiteral("1234000001"));

    // Another workstation posts while the account is open for editing.
    TfrmRePayEdit edit(form);
    open(edit, "SQLRePayTypeInfo", "JBAccountDetail", "AccSubjectNo", 2, key);
    ASSERT_EQ(edit.suidbAccSubjectCode->text(), QStringLiteral("101"));
    EXPECT_EQ(edit.suidbTypeNo->currentData().toString(), QStringLiteral("00000005"));
    // A second connection to the same scratch database plays the other workstation. Its update
    // raises the stored balance from 1000 to 1300 after the dialog has loaded 1000.
    const auto other = scratch().connect();
    other->execute(QStringLiteral("UPDATE JBAccountDetail SET Amount=Amount+300 WHERE AccSubjectNo=?"), {key});
    typeInto(edit.suidbBeginAmount, QStringLiteral("800"));
    edit.suichkContinue->setChecked(true);
    edit.suibtSave->click();
    // The opening amount falls from 1000 to 800, a change of -200, so the stored 1300 becomes
    // 1100. Applying the change to the 1000 read at opening would give 800 and lose the other
    // workstation's 300.
    EXPECT_EQ(account(QStringLiteral("101")), (QStringList{"800", "1100", "00000005"}));

    // "Continue" after the edit starts a new account, at its own opening amount.
    ASSERT_TRUE(edit.isVisible());
    // The opening amount is not typed again: the 800 left in the edit becomes both amounts of
    // account 102. Reading 101 once more proves that the second save inserted a row and did not
    // update the edited one.
    typeInto(edit.suidbAccSubjectCode, QStringLiteral("102"));
    typeInto(edit.suidbAccSubjectName, QString::fromUtf8("备用金"));
    choose(edit.suidbTypeNo, QStringLiteral("00000004"));
    edit.suichkContinue->setChecked(false);
    edit.suibtSave->click();
    EXPECT_EQ(account(QStringLiteral("102")), (QStringList{"800", "800", "00000004"}));
    EXPECT_EQ(account(QStringLiteral("101")), (QStringList{"800", "1100", "00000005"}));
}

// The types are numbered 1, 2, 3, ... through the key counter, whatever the organisation code; a
// new one is a receipt type unless the operator picks the other kind, and never a system row.
TEST_P(PlaceDialogsTest, InOutTypesNumberedByTheKeyCounterAsReceiptsAndNoSystemRows)
{
    // Returns key, kind and system flag as text, with kind 0 for a receipt and 1 for an issue, or
    // an empty list when the name is not found.
    const auto row = [&](const QString& name) {
        QSqlQuery q = conn().exec(QStringLiteral("SELECT STInOutTypeNo, InOutFlag, SysFlag FROM JBSTInOutType WHERE Name=?"), {name});
        return q.next() ? QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()} : QStringList();
    };
    TfrmInOutTypeEdit dialog(form);
    open(dialog, "SQLSTInOutType", "JBSTInOutType", "STInOutTypeNo", 1);
    EXPECT_TRUE(dialog.rbIn->isChecked()) << "the first kind shows preselected";
    typeInto(dialog.suidbName, QString::fromUtf8("盘盈入库"));
    dialog.suibtSave->click();
    EXPECT_FALSE(dialog.isVisible()) << lastMessage().toStdString();
    EXPECT_EQ(row(QString::fromUtf8("盘盈入库")), (QStringList{"3", "0", "0"}));

    // This row is written past the counter, with key 7 and the system flag set. The next save must
    // step over it to 8 and must still store 0 as its own system flag.
    conn().execute(QStringLiteral("INSERT INTO JBSTInOutType (STInOutTypeNo, Name, InOutFlag, SysFlag) VALUES (7, 'seven', 1, 1)"));
    TfrmInOutTypeEdit issue(form);
    open(issue, "SQLSTInOutType", "JBSTInOutType", "STInOutTypeNo", 1);
    issue.rbOut->click();
    typeInto(issue.suidbName, QString::fromUtf8("赠送出库"));
    issue.suibtSave->click();
    EXPECT_EQ(row(QString::fromUtf8("赠送出库")), (QStringList{"8", "1", "0"}));
    EXPECT_EQ(NextCounterValue(conn(), QStringLiteral("JBSTInOutType"), QStringLiteral("STInOutTypeNo")), 9)
        << "the counter moved with the saves";

    // Editing keeps the key and shows the stored kind.
    TfrmInOutTypeEdit edit(form);
    // The key is a plain number here, passed as text like the longer keys of the other tables.
    open(edit, "SQLSTInOutType", "JBSTInOutType", "STInOutTypeNo", 2, QStringLiteral("8"));
    EXPECT_TRUE(edit.rbOut->isChecked());
    edit.rbIn->click();
    edit.suibtSave->click();
    EXPECT_EQ(row(QString::fromUtf8("赠送出库")), (QStringList{"8", "0", "0"}));

    // The log lines name the module in brackets.
    const QString module = dialog.strModuleCName;
    // The first dialog is closed but still in scope, so its module name can be read. An empty name
    // would reduce the search to bare brackets, hence the ASSERT. Two types were added and one
    // edited, which gives the counts below.
    ASSERT_FALSE(module.isEmpty());
    EXPECT_EQ(logLinesContaining(QString::fromUtf8("新增完毕 [") + module + QLatin1Char(']')).size(), 2);
    EXPECT_EQ(logLinesContaining(QString::fromUtf8("修改完毕 [") + module + QLatin1Char(']')).size(), 1);
}

// Parameterised cases run only when instantiated; this line supplies the backends for the whole
// suite.
LUMORA_INSTANTIATE_BACKENDS(PlaceDialogsTest);

} // namespace
