/*
 * Walks from the main window's menu through lists, dialogs and pickers to saved rows, as an
 * operator would. Each case runs inside a callback that receives the main window and the logged-in
 * session. Modal windows block their opener, so driveModal takes one function that opens the
 * window and another that works on it, nested where a dialog opens a picker. One case changes the
 * organisation code and follows it into the catalogue, the session and new keys; the other adds a
 * row through each of four lists. Results are read back from the account database.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <tuple>

#include "framework/keys/Keys.h"
#include "framework/translation/SessionLanguage.h"
#include "masterdata/bases/RootBaseInfo.h"
#include "masterdata/categories/CategoryWindows.h"
#include "masterdata/company/Organ.h"
#include "masterdata/pickers/TfrmSelect.h"
#include "masterdata/places/ExepenseEdit.h"
#include "masterdata/places/InOutTypeEdit.h"
#include "masterdata/places/RePayEdit.h"
#include "masterdata/places/StoreEdit.h"
#include "tests/support/OnModal.h"
#include "tests/support/RoadHarness.h"

using namespace lumora;
using namespace lumora::masterdata;
using namespace lumora::shell;

namespace {

// The administrator on the default account set, through the real wizard, with the main window
// of the program; each case drives the menu, the lists and their dialogs to saved rows.
class PlacesRoad : public test::RoadHarness {
protected:
    PlacesRoad() { goodsTable = true; }

    void run(const std::function<void(TfrmMain&, ShellSession&)>& drive)
    {
        // The qualified name is needed because this run() hides the one it calls. The session is
        // fetched inside the callback, at the moment the harness hands over the main window, and
        // not when run() is entered.
        RoadHarness::run([&](TfrmMain& main) { drive(main, *assembly().session()); });
    }

    // The list of the menu item, opened from the menu.
    static TfrmRootBaseInfo* openList(TfrmMain& main, const char* item, const char* formName)
    {
        // Callers check the result with ASSERT_NE before they use the list.
        return openFromMenu<TfrmRootBaseInfo>(main, item, formName);
    }
    // Typed key by key; text beyond the keyboard's letters (Chinese) arrives as an input method
    // leaves it.
    static void type(QLineEdit* edit, const QString& text)
    {
        // The old text is removed by key presses, so a read-only edit keeps its content and typed
        // text meets the edit's length limit. An empty text counts as ASCII and simply clears the
        // edit.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        bool ascii = true;
        for (const QChar c : text)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii) {
            QTest::keyClicks(edit, text);
        } else {
            // setText() resets the modified flag, which real input would leave set, so it is set
            // again by hand. Unlike key presses, setText() also gets through to a read-only edit,
            // so read-only checks need ASCII text.
            edit->setText(text);
            edit->setModified(true);
        }
        // Neither Enter nor a change of focus happens here, so the signal that normally follows
        // them is emitted by hand.
        Q_EMIT edit->editingFinished();
    }
    QStringList row(const QString& sql, const QVariantList& values = {})
    {
        // Reads the first row only and turns each column into text. No match gives an empty list,
        // so a comparison with expected values fails cleanly instead of reading past the end.
        QSqlQuery q = account().exec(sql, values);
        QStringList result;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                result << q.value(i).toString();
        return result;
    }
    QString lastMessage() const { return messages.count() ? messages.last().title : QString(); }
};

// The organisation code from the menu: codes outside 1000-1999 refused, a catalogue failure keeps
// the old code everywhere, a new code reaches the next key without a new login, and the code is
// read-only once a row carries it.
TEST_P(PlacesRoad, CompanyCodeFromTheMenu)
{
    run([&](TfrmMain& main, ShellSession& session) {
        const QString organCode = QStringLiteral("SELECT OrganCode FROM JBOrgan");
        // The catalogue is a separate database from the account set and keeps its own copy of the
        // code, found by account number. Reading it afresh on each call lets the case compare it
        // after every change.
        const auto catalogueCode = [&] {
            return startup->catalogue()
                .scalar(QStringLiteral("SELECT OrgDptNo FROM AccountInfo WHERE AccountNo=?"), {session.formContext().AccountOptions.AccountNo})
                .toString();
        };
        ASSERT_EQ(session.formContext().OrgDptNo(), QStringLiteral("1111"));
        const auto tryCode = [&](TfrmOrgan& organ, const char* typed) {
            // Messages are cleared first, so that lastMessage() can only report on this attempt.
            messages.clear();
            type(organ.suidbOrganCode, QLatin1String(typed));
            organ.suidbSave->click();
        };
        EXPECT_TRUE(test::driveModal<TfrmOrgan>([&] { main.clickMenuItem(QStringLiteral("NJBCompany")); }, [&](TfrmOrgan& organ) {
            EXPECT_FALSE(organ.suidbOrganCode->isReadOnly()) << "the LayBy row does not count as data";
            // One code per rule: 0999 has the right length but a leading zero, 999 is too short,
            // and 2000 is one above the upper limit.
            const std::pair<const char*, const char*> refused[] = {{"0999", "【机构标志】不能以0开头！"},
                                                                   {"999", "【机构标志】长度必须是: 4 ！"},
                                                                   {"2000", "【机构标志】不能大于 1999！"}};
            for (const auto& [typed, refusal] : refused) {
                tryCode(organ, typed);
                EXPECT_EQ(lastMessage(), QString::fromUtf8(refusal)) << typed;
                EXPECT_TRUE(organ.isVisible());
            }
            // The digits arrive as separate key presses, so 12345 loses its last one and 1234
            // remains.
            type(organ.suidbOrganCode, QStringLiteral("12345"));
            EXPECT_EQ(organ.suidbOrganCode->text(), QStringLiteral("1234")) << "a fifth digit cannot be typed";
            // 1000 is the lowest code accepted; the next dialog takes 1999, the highest. Both ends
            // of the range are therefore saved for real.
            tryCode(organ, "1000");
            EXPECT_FALSE(organ.isVisible());
        }));
        // The code lives in three places: the account set, the catalogue and the running session.
        // All three must agree after a save, without a new login.
        EXPECT_EQ(account().scalar(organCode).toString(), QStringLiteral("1000"));
        EXPECT_EQ(catalogueCode(), QStringLiteral("1000"));
        EXPECT_EQ(session.formContext().OrgDptNo(), QStringLiteral("1000"));

        EXPECT_TRUE(test::driveModal<TfrmOrgan>([&] { main.clickMenuItem(QStringLiteral("NJBCompany")); },
                                       [&](TfrmOrgan& organ) { tryCode(organ, "1999"); }));
        EXPECT_EQ(session.formContext().OrgDptNo(), QStringLiteral("1999"));

        // The catalogue refuses (its row is not found): nothing changes, the dialog stays open.
        const int accountNo = session.formContext().AccountOptions.AccountNo;
        // Moving the account number by 100 leaves the dialog's update of the catalogue without a
        // matching row, which makes the save fail.
        startup->catalogue().execute(QStringLiteral("UPDATE AccountInfo SET AccountNo=? WHERE AccountNo=?"), {accountNo + 100, accountNo});
        EXPECT_TRUE(test::driveModal<TfrmOrgan>([&] { main.clickMenuItem(QStringLiteral("NJBCompany")); }, [&](TfrmOrgan& organ) {
            tryCode(organ, "1500");
            EXPECT_EQ(lastMessage(), QString::fromUtf8("保存失败"));
            EXPECT_TRUE(organ.isVisible());
        }));
        // The number is put back before the checks, since catalogueCode() looks the row up by it
        // and would otherwise find nothing. All three places must still hold 1999.
        startup->catalogue().execute(QStringLiteral("UPDATE AccountInfo SET AccountNo=? WHERE AccountNo=?"), {accountNo, accountNo + 100});
        EXPECT_EQ(account().scalar(organCode).toString(), QStringLiteral("1999"));
        EXPECT_EQ(catalogueCode(), QStringLiteral("1999"));
        EXPECT_EQ(session.formContext().OrgDptNo(), QStringLiteral("1999"));

        EXPECT_TRUE(test::driveModal<TfrmOrgan>([&] { main.clickMenuItem(QStringLiteral("NJBCompany")); },
                                       [&](TfrmOrgan& organ) { tryCode(organ, "1234"); }));
        EXPECT_EQ(session.formContext().OrgDptNo(), QStringLiteral("1234"));
        // The next goods key begins with the new code, though the LayBy row carries the old one.
        EXPECT_TRUE(session.newGoodsKey().startsWith(QStringLiteral("1234"))) << "the main window's goods key";
        // Asks the key function directly as well, with a six-digit serial; the first four
        // characters are the organisation code.
        EXPECT_EQ(NextTableSerial(account(), session.formContext().AccountOptions, QStringLiteral("JBGoods"), QStringLiteral("GoodsNo"), 6)
                      .left(4),
                  QStringLiteral("1234"));

        // A warehouse saved through its list carries the code; from then on the code is read-only.
        TfrmRootBaseInfo* stores = openList(main, "NJBStore", "frmStoreInfo");
        ASSERT_NE(stores, nullptr);
        EXPECT_TRUE(test::driveModal<TfrmStoreEdit>([&] { stores->bAdd->trigger(); }, [&](TfrmStoreEdit& dialog) {
            type(dialog.suidbStoreName, QString::fromUtf8("总仓"));
            dialog.suibtSave->click();
        }));
        // This is the first warehouse key under code 1234, and the row that makes the code
        // read-only in the dialog opened next.
        EXPECT_EQ(row(QStringLiteral("SELECT StoreNo FROM JBStore WHERE StoreName=?"), {QString::fromUtf8("总仓")}),
                  QStringList{QStringLiteral("1234000001")});
        EXPECT_TRUE(test::driveModal<TfrmOrgan>([&] { main.clickMenuItem(QStringLiteral("NJBCompany")); }, [&](TfrmOrgan& organ) {
            EXPECT_TRUE(organ.suidbOrganCode->isReadOnly());
            // type() works by key presses here, so both the Backspace and the new digits are
            // ignored by the read-only edit and 1234 stays.
            type(organ.suidbOrganCode, QStringLiteral("1500"));
            EXPECT_EQ(organ.suidbOrganCode->text(), QStringLiteral("1234"));
        }));
    });
}

// Warehouses, expense items and stock in/out types from the add buttons of their lists to saved
// rows, through the real pickers.
TEST_P(PlacesRoad, ListsAddRowsThroughTheirDialogs)
{
    run([&](TfrmMain& main, ShellSession& session) {
        // Taken from the session so that the expected keys below do not depend on which code the
        // account set starts with.
        const QString code = session.formContext().OrgDptNo();
        // Sales staff, other staff and a stopped employee: the picker has to offer the first two.
        for (const auto& [no, name, salesman, stopped] :
             {std::tuple{"0000000101", "王销售", 1, 0}, std::tuple{"0000000102", "李仓管", 0, 0}, std::tuple{"0000000103", "赵停用", 0, 1}})
            account().execute(QStringLiteral("INSERT INTO JBEmployee (EmployeeNo, EmployeeCode, EmployeeName, CountermanFlag, StopFlag) "
                                             "VALUES (?, ?, ?, ?, ?)"),
                              {QLatin1String(no), QLatin1String(no), QString::fromUtf8(name), salesman, stopped});

        // Warehouse: the keeper from every employee not stopped.
        TfrmRootBaseInfo* stores = openList(main, "NJBStore", "frmStoreInfo");
        ASSERT_NE(stores, nullptr);
        QStringList offered;
        EXPECT_TRUE(test::driveModal<TfrmStoreEdit>([&] { stores->bAdd->trigger(); }, [&](TfrmStoreEdit& dialog) {
            type(dialog.suidbStoreName, QString::fromUtf8("北仓"));
            // The picker opens on top of the store dialog, so its driver is nested inside that
            // dialog's driver and must finish before the keeper's name can be checked.
            EXPECT_TRUE(test::driveModal<TfrmSelect>([&] { dialog.btEmpolyee->click(); }, [&](TfrmSelect& picker) {
                for (picker.dtsSelect.first(); !picker.dtsSelect.eof(); picker.dtsSelect.next())
                    offered << picker.dtsSelect.value(QStringLiteral("EmployeeNo")).toString();
                // The loop above leaves the dataset past its last row, so the wanted row has to be
                // located before selecting. A failing ASSERT returns from this lambda alone, not
                // from the whole case.
                ASSERT_TRUE(picker.dtsSelect.locate(QStringLiteral("EmployeeNo"), QStringLiteral("0000000102")));
                picker.suibtSelect->click();
            }));
            EXPECT_EQ(dialog.suiEmployee->text(), QString::fromUtf8("李仓管"));
            dialog.suibtSave->click();
        }));
        // Sorted because the case cares which employees are offered and not in what order the
        // picker lists them.
        offered.sort();
        EXPECT_EQ(offered, (QStringList{QStringLiteral("0000000101"), QStringLiteral("0000000102")}));
        EXPECT_EQ(row(QStringLiteral("SELECT StoreNo, StoreCode, EmployeeNo, StopFlag FROM JBStore WHERE StoreName=?"),
                      {QString::fromUtf8("北仓")}),
                  (QStringList{code + QStringLiteral("000001"), QStringLiteral("001"), QStringLiteral("0000000102"), QStringLiteral("0")}));
        // Looks in the list's own dataset and not in the table, which proves that the list took up
        // the row after the dialog closed.
        EXPECT_TRUE(stores->dtsBaseData.locate(QStringLiteral("StoreName"), QString::fromUtf8("北仓"))) << "the list shows the new row";

        // Settlement account: a new one starts at its opening amount.
        TfrmRootBaseInfo* accounts = openList(main, "NJBPayType", "frmRePayTypeInfo");
        ASSERT_NE(accounts, nullptr);
        EXPECT_TRUE(test::driveModal<TfrmRePayEdit>([&] { accounts->bAdd->trigger(); }, [&](TfrmRePayEdit& dialog) {
            type(dialog.suidbAccSubjectCode, QStringLiteral("201"));
            type(dialog.suidbAccSubjectName, QString::fromUtf8("农业银行"));
            // findData() gives -1 for a missing subject, which the ASSERT catches before the index
            // is used.
            const int bank = dialog.suidbTypeNo->findData(QStringLiteral("00000005"));
            ASSERT_GE(bank, 0);
            dialog.suidbTypeNo->setCurrentIndex(bank);
            // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the
            // user, so the signal is sent by hand to imitate one.
            Q_EMIT dialog.suidbTypeNo->activated(bank);
            type(dialog.suidbBeginAmount, QStringLiteral("1000"));
            dialog.suibtSave->click();
        }));
        QStringList balances = row(QStringLiteral("SELECT AccSubjectNo, TypeNo, BeginAmount, Amount FROM JBAccountDetail WHERE AccSubjectCode='201'"));
        // The size is checked first because the lines below index the list, and a missing row
        // would leave it empty. The amounts are compared as numbers, since their text form may
        // differ between backends.
        ASSERT_EQ(balances.size(), 4);
        EXPECT_EQ(balances[0], code + QStringLiteral("000001"));
        EXPECT_EQ(balances[1], QStringLiteral("00000005"));
        EXPECT_DOUBLE_EQ(balances[2].toDouble(), 1000);
        EXPECT_DOUBLE_EQ(balances[3].toDouble(), 1000);

        // Expense item: the category from the category tree in pick mode.
        TfrmRootBaseInfo* expenses = openList(main, "NJBExpense", "frmExpenseInfo");
        ASSERT_NE(expenses, nullptr);
        EXPECT_TRUE(test::driveModal<TfrmExepenseEdit>([&] { expenses->bAdd->trigger(); }, [&](TfrmExepenseEdit& dialog) {
            type(dialog.suidbExpenseCode, QStringLiteral("F01"));
            type(dialog.suidbExpenseName, QString::fromUtf8("运杂费"));
            // The first save is meant to fail: the dialog must refuse, stay open and accept the
            // category afterwards, so that the second click saves the same input.
            dialog.suibtSave->click();
            EXPECT_EQ(lastMessage(), QString::fromUtf8("【费用项目类别】不能为空"));
            EXPECT_TRUE(test::driveModal<TfrmTypeBase>([&] { dialog.btGoodsType->click(); }, [&](TfrmTypeBase& tree) {
                // The wanted category may sit at any depth, so the iterator visits the whole tree
                // and compares the key stored with each node. ReturnSelection() then hands the
                // current item back to the expense dialog.
                for (QTreeWidgetItemIterator it(tree.suitreeBase); *it; ++it) {
                    const auto node = NodeData(*it);
                    if (node && node->SonID == QLatin1String("00000005"))
                        tree.suitreeBase->setCurrentItem(*it);
                }
                tree.ReturnSelection();
            }));
            EXPECT_EQ(dialog.suiExpenseType->text(), QString::fromUtf8("自营费用"));
            dialog.suibtSave->click();
        }));
        EXPECT_EQ(row(QStringLiteral("SELECT ExpenseNo, TypeNo FROM JBExpense WHERE ExpenseCode='F01'")),
                  (QStringList{code + QStringLiteral("000001"), QStringLiteral("00000005")}));

        // Stock in/out type: numbered after the supplied ones, an issue type as chosen.
        TfrmRootBaseInfo* types = openList(main, "NJBOtherInOut", "frmInOutTypeInFo");
        ASSERT_NE(types, nullptr);
        EXPECT_TRUE(test::driveModal<TfrmInOutTypeEdit>([&] { types->bAdd->trigger(); }, [&](TfrmInOutTypeEdit& dialog) {
            type(dialog.suidbName, QString::fromUtf8("样品出库"));
            dialog.rbOut->click();
            dialog.suibtSave->click();
        }));
        // Key 3 follows the two supplied types, 1 is the issue kind picked with rbOut, and 0 marks
        // a row that is not a system row.
        EXPECT_EQ(row(QStringLiteral("SELECT STInOutTypeNo, InOutFlag, SysFlag FROM JBSTInOutType WHERE Name=?"),
                      {QString::fromUtf8("样品出库")}),
                  (QStringList{QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("0")}));
    });
}

// Runs both cases on the supplied backends; without an instantiation GoogleTest would not run
// them.
LUMORA_INSTANTIATE_BACKENDS(PlacesRoad);

} // namespace
