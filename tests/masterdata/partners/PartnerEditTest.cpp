/*
 * Tests the edit dialogs for clients, suppliers, employees and client levels by typing into their
 * widgets, pressing save and reading the rows back with SQL. The fixture fills a registry with the
 * dialogs; open() creates one from a Kind, describes its row and mode, and shows it. What clients
 * and suppliers have in common runs over kSides, which carries their differing column names. The
 * messages a dialog gives are read from the fixture, and choosers are answered by callbacks that a
 * test registers before it presses their button.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>

#include <memory>

#include "framework/dbhelpers/DbHelpers.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/translation/SessionLanguage.h"
#include "masterdata/bases/EditDialogRegistry.h"
#include "masterdata/partners/ClientEdit.h"
#include "masterdata/partners/EmployeeEdit.h"
#include "masterdata/partners/RegisterPartnerDialogs.h"
#include "masterdata/partners/SupplierEdit.h"
#include "masterdata/pickers/SelectPickers.h"
#include "platform/core/Currency.h"
#include "platform/db/Dialect.h"
#include "tests/masterdata/MasterDataTest.h"
#include "tests/support/Pictures.h"
#include "tests/support/VisibleTexts.h"

using namespace lumora;
using namespace lumora::masterdata;
using windows::PickerKind;

namespace {

// One dialog as its list opens it: class, table, key and the list's data number.
struct Kind {
    // The name the registry creates the dialog by.
    const char* className;
    const char* table;
    const char* key;
    // OpenModuleSql turns this into the list query that becomes the dialog's base SQL.
    const char* dataNo;
};
constexpr Kind kClient{"TfrmClientEdit", "JBClient", "ClientNo", "SQLClient"};
constexpr Kind kSupplier{"TfrmSupplierEdit", "JBSupplier", "SupplierNo", "SQLSupplier"};
constexpr Kind kEmployee{"TfrmEmployeeEdit", "JBEmployee", "EmployeeNo", "SQLEmployee"};
constexpr Kind kLevel{"TfrmClientLevelEdit", "JBClientLevel", "ClientLevelNo", "SQLClientLevel"};

// What the client and the supplier name differently.
struct Side {
    Kind kind;
    const char* codeField;
    const char* nameField;
    // The running balance. The opening amount is called PreAmount in both tables, so the tests
    // spell that one out.
    const char* balanceField;
    const char* typeTable;
    const char* typeKey;
    const char* typeCode;
    const char* typeName;
    PickerKind categoryKind;
};
const Side kSides[] = {
    {kClient, "ClientCode", "ClientName", "NeedRecive", "JBClientType", "TypeNo", "TypeCode", "TypeName", PickerKind::ClientCategory},
    {kSupplier, "SupplierCode", "SupplierName", "NeedPay", "JBSupplierType", "SupplierTypeNo", "SupplierTypeCode", "SupplierTypeName",
     PickerKind::SupplierCategory},
};

// Fits plain ASCII names only. Chinese literals go through fromUtf8 instead, because Latin-1 would
// turn each of their bytes into a character of its own.
QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

// A client dialog whose save fails once the row is written, at the creator's token.
class TokenFailingClient : public TfrmClientEdit {
public:
    using TfrmClientEdit::TfrmClientEdit;
    // Starts true so that the first save breaks; the test clears it to save again from the same
    // dialog.
    bool fail = true;

protected:
    void AfterRowStored(db::Connection& connection, bool added) override
    {
        // Thrown before the base step, at a moment when the row is already written inside the
        // save. The base step stays in place for the second attempt, which therefore still has to
        // produce the creator's token.
        if (fail)
            throw std::runtime_error("token refused");
        TfrmClientEdit::AfterRowStored(connection, added);
    }
};

class PartnerEditTest : public test::MasterDataTest {
protected:
    // A skip or a fatal failure in the base leaves only the base's SetUp, so it has to be asked
    // for here before going on.
    void SetUp() override
    {
        test::MasterDataTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterPartnerDialogs(registry);
    }

    // A new dialog of the kind, shown in the mode as its list shows it (the list template with its
    // "%s" still open).
    std::unique_ptr<TfrmRootSet> open(const Kind& kind, int mode, const QString& key = {}, const QString& typeNo = {},
                                      const QString& typeName = {})
    {
        // A null from the registry is handed on before any field is touched, so that the test can
        // report it with its own ASSERT.
        std::unique_ptr<TfrmRootSet> dialog(registry.create(latin(kind.className), form, nullptr));
        if (!dialog)
            return dialog;
        // The dialog gets its whole description before show(). Right after open() the tests
        // already read loaded values from it, for instance the PreAmount of 500 of an edited row.
        dialog->strTableName = latin(kind.table);
        dialog->strTableKey = latin(kind.key);
        dialog->strBaseSQL = metadata::OpenModuleSql(conn(), latin(kind.dataNo));
        // Empty for a new row; a successful save then leaves the new row's key here, which the
        // tests use to read the row back.
        dialog->strKeyValue = key;
        dialog->strTypeNOValue = typeNo;
        dialog->strTypeNameValue = typeName;
        // 1 enters a new row, 2 edits the row of strKeyValue and 3 only views it.
        dialog->intEdit = mode;
        dialog->show();
        return dialog;
    }
    static QLineEdit* edit(QWidget& dialog, const char* name)
    {
        // EXPECT rather than ASSERT, because the fatal macros return without a value and cannot
        // stand in a function that returns a pointer.
        auto* found = dialog.findChild<QLineEdit*>(latin(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Acts like an operator picking an item. Qt sends activated only for a choice made by the
    // user, so setCurrentIndex alone would not reach a handler connected to that signal; it is
    // emitted by hand after the index is in place.
    static void choose(QComboBox* combo, int index)
    {
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }
    // Only the key is bound; column, table and key column are pasted into the text. The column may
    // therefore be an expression: "COUNT(*)" for a client gives SELECT COUNT(*) FROM JBClient
    // WHERE ClientNo=?, which shows whether the row exists.
    QVariant stored(const Kind& kind, const char* column, const QString& key)
    {
        return conn().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?").arg(latin(column), latin(kind.table), latin(kind.key)), {key});
    }
    // Finds a row by its code when the dialog no longer holds its key, as after a save with
    // "continue". The tests take an empty result to mean that no row has the code.
    QString keyOfCode(const Side& side, const QString& code)
    {
        return conn()
            .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?").arg(latin(side.kind.key), latin(side.kind.table), latin(side.codeField)),
                    {code})
            .toString();
    }
    // A posting of another workstation: the balance moved on a connection of its own.
    void postElsewhere(const Side& side, const QString& key, double amount)
    {
        std::unique_ptr<db::Connection> other = scratch().connect();
        const db::Dialect& dialect = other->dialect();
        // The amount is added to whatever the row holds, not put in its place: a balance of 500
        // and a posting of 300 give 800. The dialect supplies both the SQL for the addition and
        // the form in which the money is bound.
        other->execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
                           .arg(latin(side.kind.table), dialect.addMoney(latin(side.balanceField)), latin(side.kind.key)),
                       {dialect.moneyValue(Currency::fromDouble(amount)), key});
    }
    // The two flags are variants so that a test can store Null as well as 0 and 1, by passing an
    // empty QVariant.
    void insertEmployee(const QString& no, const QString& code, const QString& name, const QVariant& counterman,
                        const QVariant& stop)
    {
        conn().execute(QStringLiteral("INSERT INTO JBEmployee (EmployeeNo, EmployeeCode, EmployeeName, CountermanFlag, StopFlag) "
                                      "VALUES (?, ?, ?, ?, ?)"),
                       {no, code, name, counterman, stop});
    }

    // Belongs to the fixture object, which googletest builds anew for each test, so SetUp always
    // fills an empty registry.
    EditDialogRegistry registry;
};

// Creates the dialogs without showing them. The object name proves that the right class came back:
// it is the class name without its leading T, so TfrmClientEdit has to answer as frmClientEdit.
TEST_P(PartnerEditTest, TheFourDialogsAreRegisteredUnderTheirClassNames)
{
    const struct {
        const char* className;
        const char* form;
    } dialogs[] = {{"TfrmClientEdit", "frmClientEdit"},
                   {"TfrmClientLevelEdit", "frmClientLevelEdit"},
                   {"TfrmSupplierEdit", "frmSupplierEdit"},
                   {"TfrmEmployeeEdit", "frmEmployeeEdit"}};
    for (const auto& d : dialogs) {
        std::unique_ptr<TfrmRootSet> dialog(registry.create(latin(d.className), form, nullptr));
        ASSERT_NE(dialog, nullptr) << d.className;
        EXPECT_EQ(dialog->objectName(), latin(d.form));
    }
}

// An empty code receives the next code of its width; codes of other widths or with letters do not
// count, and a typed code (a quote in it too) is stored as typed.
TEST_P(PartnerEditTest, AutomaticCodesAndTypedCodes)
{
    // Rows that must not influence the numbering: "A1" has a letter and "12345" five digits, so
    // the first automatic client code is still 0001. The employee code 0007 has four digits where
    // employees count in three, so theirs starts at 001.
    insertClient(QStringLiteral("1234000091"), QStringLiteral("A1"), QStringLiteral("Letters"));
    insertClient(QStringLiteral("1234000092"), QStringLiteral("12345"), QStringLiteral("Five digits"));
    insertEmployee(QStringLiteral("1234000091"), QStringLiteral("0007"), QStringLiteral("Four digits"), 1, 0);
    // The order matters, because the rows of earlier cases stay: the second client receives 0002
    // only because the first took 0001. Suppliers count in their own table and begin at 0001
    // again.
    const struct {
        Kind kind;
        const char* codeEdit;
        const char* nameEdit;
        const char* code; // typed; empty: automatic
        const char* expected;
    } cases[] = {
        {kClient, "suidbCode", "suidbName", "", "0001"},
        {kClient, "suidbCode", "suidbName", "", "0002"},
        {kClient, "suidbCode", "suidbName", "O'Neil", "O'Neil"},
        {kSupplier, "suidbCode", "suidbName", "", "0001"},
        {kEmployee, "suidbEmployeeCode", "suidbEmployeeName", "", "001"},
        {kEmployee, "suidbEmployeeCode", "suidbEmployeeName", "", "002"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind.className) + " " + c.expected);
        std::unique_ptr<TfrmRootSet> dialog = open(c.kind, 1);
        ASSERT_NE(dialog, nullptr);
        // The quote in the name has to survive the save as well, and the running number keeps the
        // names apart.
        typeInto(edit(*dialog, c.nameEdit), QStringLiteral("Name's ") + QString::number(++n));
        if (*c.code)
            typeInto(edit(*dialog, c.codeEdit), QString::fromUtf8(c.code));
        dialog->suibtSave->click();
        EXPECT_FALSE(dialog->isVisible()) << messages.last().title.toStdString();
        // The dialog has closed but is still owned here, so its edit can be read: an automatic
        // code must have been written back into it.
        EXPECT_EQ(edit(*dialog, c.codeEdit)->text(), QString::fromUtf8(c.expected));
        EXPECT_EQ(stored(c.kind, "COUNT(*)", dialog->strKeyValue).toInt(), 1);
        // New keys have to begin with the same four characters as the keys inserted by hand in
        // these tests.
        EXPECT_EQ(dialog->strKeyValue.left(4), QStringLiteral("1234"));
        // The tables are compared as pointers, not as text. That works because each case copies
        // one of the Kind constants and so carries the very same pointer.
        const QString codeColumn = c.kind.table == kEmployee.table ? QStringLiteral("EmployeeCode")
                                   : c.kind.table == kClient.table ? QStringLiteral("ClientCode")
                                                                   : QStringLiteral("SupplierCode");
        // The byte array made by toLatin1 lives until the end of the full expression, long enough
        // for stored() to read from its pointer.
        EXPECT_EQ(stored(c.kind, codeColumn.toLatin1().constData(), dialog->strKeyValue).toString(), QString::fromUtf8(c.expected));
    }
}

// The name is checked first, then the code; nothing is stored. Client levels have no automatic
// code; employees call their name "员工姓名".
TEST_P(PartnerEditTest, RequiredFieldsStopTheSave)
{
    // Each case fills one required edit and leaves another empty; the message has to name the
    // empty one and the focus has to go there. The two level cases swap the roles, so both of
    // their fields are proved to be required.
    const struct {
        Kind kind;
        const char* fill; // the one edit filled
        const char* message;
        const char* focused;
    } cases[] = {
        {kClient, "suidbCode", "【客户名称】不能为空", "suidbName"},
        {kSupplier, "suidbCode", "【供应商名称】不能为空", "suidbName"},
        {kEmployee, "suidbEmployeeCode", "【员工姓名】不能为空", "suidbEmployeeName"},
        {kLevel, "suidbLevelName", "【级别编号】不能为空", "suidbLevelCode"},
        {kLevel, "suidbLevelCode", "【级别名称】不能为空", "suidbLevelName"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind.className) + " " + c.fill);
        std::unique_ptr<TfrmRootSet> dialog = open(c.kind, 1);
        ASSERT_NE(dialog, nullptr);
        dialog->activateWindow();
        typeInto(edit(*dialog, c.fill), QStringLiteral("X1"));
        dialog->suibtSave->click();
        EXPECT_EQ(messages.last().title, QString::fromUtf8(c.message));
        EXPECT_TRUE(dialog->isVisible());
        // focusWidget() names the child that would have the focus inside this window, so the check
        // does not depend on the desktop really activating the window.
        EXPECT_EQ(dialog->focusWidget(), edit(*dialog, c.focused));
        // This test inserts nothing itself, so a single row in the table would come from a save
        // that should have been stopped.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(latin(c.kind.table))), 0);
    }
}

// The boxes store the index of their item: the blank price level 0, the fourth level 4; the
// settlement type 0 on delivery, 1 monthly. A stored row shows its items again.
TEST_P(PartnerEditTest, PriceLevelAndSettlementTypeStoreTheirIndex)
{
    // Read across: the first case touches neither box and stores 0 and 0; the third picks item 4,
    // the fourth price level, and settlement item 0, and stores 4 and 0. The last repeats the
    // check for a supplier with other values.
    const struct {
        Side side;
        int priceLevel; // -1: left alone
        int accounType;
        int storedPrice;
        int storedType;
    } cases[] = {
        {kSides[0], -1, -1, 0, 0}, {kSides[0], 0, 1, 0, 1}, {kSides[0], 4, 0, 4, 0}, {kSides[1], 2, 1, 2, 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.side.kind.className) + " " + std::to_string(c.priceLevel));
        auto dialog = open(c.side.kind, 1);
        // The cast is unchecked and relies on both partner dialogs deriving from TfrmPartnerEdit.
        // It must not be used on an employee or level dialog.
        auto* partner = static_cast<TfrmPartnerEdit*>(dialog.get());
        // The blank item and four levels, which is why the index of an item equals its level
        // number.
        EXPECT_EQ(partner->suicmbPriceLevel->count(), 5);
        EXPECT_EQ(partner->suicmbPriceLevel->itemText(0), QString());
        EXPECT_EQ(partner->suicmbPriceLevel->itemText(4),
                  QString::fromUtf8(c.side.kind.table == kClient.table ? "销价级别4" : "进价级别4"));
        EXPECT_EQ(partner->suicmbAccounType->itemText(1), QString::fromUtf8("月结"));
        typeInto(partner->suidbName, QStringLiteral("Partner ") + QString::number(++n));
        if (c.priceLevel >= 0)
            choose(partner->suicmbPriceLevel, c.priceLevel);
        if (c.accounType >= 0)
            choose(partner->suicmbAccounType, c.accounType);
        partner->suibtSave->click();
        const QString key = partner->strKeyValue;
        // The save fills the key, so an empty one means nothing was stored and the lookups below
        // would be pointless.
        ASSERT_FALSE(key.isEmpty());
        EXPECT_EQ(stored(c.side.kind, "PriceLevel", key).toInt(), c.storedPrice);
        EXPECT_EQ(stored(c.side.kind, "AccounType", key).toInt(), c.storedType);
        // A flag the test never touched: a new partner has to be stored as not stopped.
        EXPECT_EQ(stored(c.side.kind, "StopFlag", key).toInt(), 0);

        // A second dialog is opened from the stored key, so the indexes it shows come from the row
        // and not from what was left in the first dialog.
        auto again = open(c.side.kind, 2, key);
        auto* shown = static_cast<TfrmPartnerEdit*>(again.get());
        EXPECT_EQ(shown->suicmbPriceLevel->currentIndex(), c.storedPrice);
        EXPECT_EQ(shown->suicmbAccounType->currentIndex(), c.storedType);
    }
}

// Opening balances on both sides: a new row starts at its opening amount; a posting of another
// workstation made while the dialog is open stays when the opening amount is edited; a failed
// save changes nothing; "continue" after an edit starts the next row from its own opening amount.
TEST_P(PartnerEditTest, OpeningBalanceMovesTheBalanceByItsChangeAgainstTheStoredOne)
{
    for (const Side& side : kSides) {
        SCOPED_TRACE(side.kind.className);
        auto created = open(side.kind, 1);
        auto* partner = static_cast<TfrmPartnerEdit*>(created.get());
        typeInto(partner->suidbName, QStringLiteral("Opening"));
        typeInto(partner->suidbPreAmount, QStringLiteral("500"));
        partner->suibtSave->click();
        const QString key = partner->strKeyValue;
        ASSERT_FALSE(key.isEmpty()) << messages.last().title.toStdString();
        EXPECT_DOUBLE_EQ(stored(side.kind, side.balanceField, key).toDouble(), 500);

        auto edited = open(side.kind, 2, key);
        auto* editing = static_cast<TfrmPartnerEdit*>(edited.get());
        // Makes sure the row was loaded before the posting below. From then on the dialog knows a
        // balance of 500 while the table holds 800.
        ASSERT_DOUBLE_EQ(editing->dtsBaseInfo.value(QStringLiteral("PreAmount")).toDouble(), 500);
        postElsewhere(side, key, 300);
        EXPECT_DOUBLE_EQ(stored(side.kind, side.balanceField, key).toDouble(), 800);

        // A duplicate code: nothing of the save stays, the balance included.
        const QString other = QStringLiteral("0999");
        // Takes the code 0999, so that the save below, which wants the same code, runs into a
        // duplicate.
        conn().execute(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES ('1234000099', ?, 'Other')")
                           .arg(latin(side.kind.table), latin(side.kind.key), latin(side.codeField), latin(side.nameField)),
                       {other});
        typeInto(editing->suidbPreAmount, QStringLiteral("300"));
        typeInto(editing->suidbCode, other);
        // This save carries a new opening amount together with the bad code. Both amounts must
        // still have their old values afterwards, 800 and 500, which shows that balance and row
        // are saved together or not at all.
        editing->suibtSave->click();
        EXPECT_EQ(messages.last().title, QString::fromUtf8("保存失败，已存在相同编号"));
        EXPECT_TRUE(editing->isVisible());
        EXPECT_DOUBLE_EQ(stored(side.kind, side.balanceField, key).toDouble(), 800);
        EXPECT_DOUBLE_EQ(stored(side.kind, "PreAmount", key).toDouble(), 500);

        // Corrected, the same save goes through: 800 + (300 - 500).
        typeInto(editing->suidbCode, QStringLiteral("0001"));
        // With this box set, the dialog stays open after the save and turns to a new row, as the
        // mode of 1 further down confirms.
        editing->suichkContinue->setChecked(true);
        editing->suibtSave->click();
        EXPECT_EQ(messages.last().title, QString::fromUtf8("保存成功"));
        // Had the dialog worked from the balance it loaded, the result would be 500 + (300 - 500)
        // = 300 and the posting of 300 would be lost. Working from the stored 800 gives 600.
        EXPECT_DOUBLE_EQ(stored(side.kind, side.balanceField, key).toDouble(), 600);
        EXPECT_DOUBLE_EQ(stored(side.kind, "PreAmount", key).toDouble(), 300);

        // The next row carries the opening amount 300, and its balance is that, not 600.
        ASSERT_TRUE(editing->isVisible());
        EXPECT_EQ(editing->intEdit, 1);
        typeInto(editing->suidbCode, QStringLiteral("0002"));
        editing->suibtSave->click();
        const QString next = keyOfCode(side, QStringLiteral("0002"));
        ASSERT_FALSE(next.isEmpty()) << messages.last().title.toStdString();
        // A different key proves that the save after "continue" inserted a row and did not write
        // over the one just edited.
        EXPECT_NE(next, key);
        EXPECT_DOUBLE_EQ(stored(side.kind, side.balanceField, next).toDouble(), 300);
        EXPECT_DOUBLE_EQ(stored(side.kind, side.balanceField, key).toDouble(), 600);
        // The answer has to be laid down before close(), since the dialog may ask about the
        // further new row it is holding.
        messages.answerYes();
        editing->close();
        EXPECT_FALSE(editing->isVisible());
    }
}

// A failure other than a duplicate says why, and the client, its balance and its token stay
// unwritten: the salesman chosen was deleted meanwhile.
TEST_P(PartnerEditTest, OtherFailuresAreNoDuplicateAndLeaveNothing)
{
    insertEmployee(QStringLiteral("1234000001"), QStringLiteral("001"), QStringLiteral("Gone"), 1, 0);
    // The callback gives only the employee's number and leaves the name empty, so the "Gone"
    // expected below has to be looked up by the dialog itself.
    pickers.registerPicker(PickerKind::Employee, [](QWidget*, const QString&, const QString&) {
        return std::optional<windows::PickedValue>(windows::PickedValue{QStringLiteral("1234000001"), QString(), QString()});
    });
    auto dialog = open(kClient, 1);
    auto* client = static_cast<TfrmClientEdit*>(dialog.get());
    typeInto(client->suidbName, QStringLiteral("Client"));
    typeInto(client->suidbPreAmount, QStringLiteral("500"));
    client->btEmployee->click();
    EXPECT_EQ(client->suiEmployee->text(), QStringLiteral("Gone"));
    // Deleted only after the dialog has taken the number, so the client about to be saved refers
    // to an employee who no longer exists.
    conn().execute(QStringLiteral("DELETE FROM JBEmployee"));
    client->suibtSave->click();
    // The title must be the general one, without the words about an equal code, and the detail
    // must carry the reason.
    EXPECT_EQ(messages.last().kind, ui::MessageError);
    EXPECT_EQ(messages.last().title, QString::fromUtf8("保存失败"));
    EXPECT_FALSE(messages.last().detail.isEmpty());
    EXPECT_TRUE(client->isVisible());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBClient")), 0);
}

// A save that fails after the row was written takes all of it back and tells no window; saved
// again, the same row goes in whole.
TEST_P(PartnerEditTest, FailureAfterTheRowIsWrittenTakesBackTheWholeSave)
{
    // This subclass is not in the registry, so the dialog is built directly and receives by hand
    // the fields that open() would set.
    TokenFailingClient dialog(form);
    // Connected before the first save, so that it would also catch a signal sent for the row that
    // is taken back.
    QSignalSpy told(&dialog, &TfrmRootSet::baseInfoRefresh);
    dialog.strTableName = QStringLiteral("JBClient");
    dialog.strTableKey = QStringLiteral("ClientNo");
    dialog.strBaseSQL = metadata::OpenModuleSql(conn(), QStringLiteral("SQLClient"));
    dialog.intEdit = 1;
    dialog.show();
    typeInto(dialog.suidbName, QStringLiteral("Client"));
    typeInto(dialog.suidbPreAmount, QStringLiteral("500"));
    dialog.suibtSave->click();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("保存失败"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBClient")), 0);
    EXPECT_EQ(told.count(), 0);
    // The key of a failed row must not stay behind, because the tests read a filled key as the
    // sign of a stored row.
    EXPECT_TRUE(dialog.strKeyValue.isEmpty());
    EXPECT_TRUE(dialog.isVisible());

    dialog.fail = false;
    dialog.suibtSave->click();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("保存成功"));
    EXPECT_EQ(told.count(), 1);
    // One count covers code, balance and token of the same row. The code is 0001, so the failed
    // attempt has used up no number.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBClient WHERE ClientCode='0001' AND NeedRecive=500 AND OperatorRight='P001P'")), 1);
}

// The creator's token is written once, when the client is created; an edit adds nothing, and the
// next client of "continue" has the creator's token only. The creation time is the server's.
TEST_P(PartnerEditTest, NewClientCarriesItsCreatorsTokenOnceAndItsCreationTime)
{
    // The user number becomes the token: 007 is expected as P007P in the row this user creates.
    form.SessionUser = {QStringLiteral("007"), QStringLiteral("clerk"), QStringLiteral("Clerk"), false};
    // The row carries the token of another user, so an edit by 007 that added or replaced a token
    // would show at once.
    insertClient(QStringLiteral("1234000090"), QStringLiteral("0090"), QStringLiteral("Shared"), QStringLiteral("P003P"));
    auto dialog = open(kClient, 2, QStringLiteral("1234000090"));
    auto* client = static_cast<TfrmClientEdit*>(dialog.get());
    client->suichkContinue->setChecked(true);
    typeInto(client->suidbName, QStringLiteral("Shared, renamed"));
    client->suibtSave->click();
    EXPECT_EQ(stored(kClient, "OperatorRight", QStringLiteral("1234000090")).toString(), QStringLiteral("P003P"));

    // Both limits come from the server's clock, so a test machine with a different time does no
    // harm. Five seconds on either side leave room for times that are stored less exactly.
    const QDateTime before = GetServerTime(conn()).addSecs(-5);
    typeInto(client->suidbCode, QStringLiteral("0091"));
    // Without "continue" the dialog keeps the key of the row it has just stored, which the next
    // lines read.
    client->suichkContinue->setChecked(false);
    client->suibtSave->click();
    const QString key = client->strKeyValue;
    // Still holding the old key would mean that the edited client was saved again instead of a new
    // one being created.
    ASSERT_NE(key, QStringLiteral("1234000090"));
    ASSERT_FALSE(key.isEmpty()) << messages.last().title.toStdString() << messages.last().detail.toStdString();
    EXPECT_EQ(stored(kClient, "OperatorRight", key).toString(), QStringLiteral("P007P"));
    const QDateTime created = stored(kClient, "InDate", key).toDateTime();
    EXPECT_TRUE(created.isValid());
    EXPECT_GE(created, before);
    EXPECT_LE(created, GetServerTime(conn()).addSecs(5));

    auto again = open(kClient, 2, key);
    auto* editing = static_cast<TfrmClientEdit*>(again.get());
    typeInto(editing->suidbName, QStringLiteral("Edited"));
    editing->suibtSave->click();
    EXPECT_EQ(stored(kClient, "OperatorRight", key).toString(), QStringLiteral("P007P"));
    // Compared for equality: an edit must leave the creation time alone and not set it afresh.
    EXPECT_EQ(stored(kClient, "InDate", key).toDateTime(), created);
}

// The salesman button offers the sales staff that are not stopped (a Null stop flag counts as not
// stopped), through the real employee picker; the chosen one is shown and stored.
TEST_P(PartnerEditTest, SalesmanPickerOffersOnlyActiveSalesStaff)
{
    // One employee for each reason to be offered or left out: 1 sells and is active, 2 does not
    // sell, 3 sells but is stopped, 4 sells and has a Null stop flag. Only 1 and 4 may appear in
    // the list.
    insertEmployee(QStringLiteral("1234000001"), QStringLiteral("001"), QStringLiteral("Seller"), 1, 0);
    insertEmployee(QStringLiteral("1234000002"), QStringLiteral("002"), QStringLiteral("Clerk"), 0, 0);
    insertEmployee(QStringLiteral("1234000003"), QStringLiteral("003"), QStringLiteral("Stopped seller"), 1, 1);
    insertEmployee(QStringLiteral("1234000004"), QStringLiteral("004"), QStringLiteral("O'Seller"), 1, QVariant());
    QStringList offered;
    // Opens the real selection window with the condition the dialog passes in, so the filter is
    // tested as the database applies it. The rows offered are noted before one is chosen.
    pickers.registerPicker(PickerKind::Employee, [&](QWidget*, const QString& typed, const QString& condition) {
        std::unique_ptr<TfrmSelect> picker(CreateSelect(QStringLiteral("TfrmSelectEmployee"), form));
        picker->strCodeFieldValue = typed;
        picker->strNameFieldValue = typed;
        picker->strWhereSelect = condition;
        picker->show();
        const int keyColumn = picker->dtsSelect.fieldIndex(QStringLiteral("EmployeeNo"));
        for (int row = 0; row < picker->dtsSelect.recordCount(); ++row)
            offered << picker->dtsSelect.valueAt(row, keyColumn).toString();
        // The double click takes the current row, so the wanted employee has to be located first.
        picker->dtsSelect.locate(QStringLiteral("EmployeeNo"), QStringLiteral("1234000004"));
        picker->dbgSelectDblClick();
        return picker->picked();
    });
    for (const Side& side : kSides) {
        SCOPED_TRACE(side.kind.className);
        // The callback appends to this one list for both sides; without clearing it the supplier
        // round would find the client round's numbers as well.
        offered.clear();
        auto dialog = open(side.kind, 1);
        auto* partner = static_cast<TfrmPartnerEdit*>(dialog.get());
        typeInto(partner->suidbName, QStringLiteral("With salesman"));
        partner->btEmployee->click();
        EXPECT_EQ(offered, (QStringList{QStringLiteral("1234000001"), QStringLiteral("1234000004")}));
        EXPECT_EQ(partner->suiEmployee->text(), QStringLiteral("O'Seller"));
        partner->suibtSave->click();
        EXPECT_EQ(stored(side.kind, "EmployeeNo", partner->strKeyValue).toString(), QStringLiteral("1234000004"));
    }
}

// The category comes preset from the list's tree, or from the category window; "continue" keeps
// the category and salesman and shows their names; view mode leaves the choosers shut.
TEST_P(PartnerEditTest, CategoryChooserAndPreset)
{
    for (const Side& side : kSides) {
        SCOPED_TRACE(side.kind.className);
        const QString typeTable = latin(side.typeTable);
        // Each text is a complete list of SQL values pasted into the statement, which is possible
        // only because they are constants with their quotes already in place.
        for (const char* values : {"'1234000001', '0', '01', 'Wholesale', '0001'", "'1234000002', '0', '02', 'Retail', '0002'"})
            conn().execute(QStringLiteral("INSERT INTO %1 (%2, ParentNo, %3, %4, AutoCode) VALUES (%5)")
                               .arg(typeTable, latin(side.typeKey), latin(side.typeCode), latin(side.typeName), latin(values)));
        // Counts how often the category window is asked for, so the test can tell an opened
        // chooser from one that stayed shut.
        int asked = 0;
        pickers.registerPicker(side.categoryKind, [&asked](QWidget*, const QString&) {
            ++asked;
            return std::optional<windows::PickedValue>(windows::PickedValue{QStringLiteral("1234000002"), QStringLiteral("Retail"), QStringLiteral("0002")});
        });

        auto dialog = open(side.kind, 1, {}, QStringLiteral("1234000001"), QStringLiteral("Wholesale"));
        auto* partner = static_cast<TfrmPartnerEdit*>(dialog.get());
        EXPECT_EQ(partner->suiType->text(), QStringLiteral("Wholesale"));
        partner->suichkContinue->setChecked(true);
        typeInto(partner->suidbName, QStringLiteral("Preset"));
        partner->suibtSave->click();
        // The row is sought by its code because the dialog has "continue" set and has already gone
        // on to the next row.
        EXPECT_EQ(stored(side.kind, side.kind.table == kClient.table ? "TypeNo" : "SupplierTypeNo", keyOfCode(side, QStringLiteral("0001")))
                      .toString(),
                  QStringLiteral("1234000001"));

        // The next row keeps the category, shown by name; the chooser changes it.
        EXPECT_EQ(partner->suiType->text(), QStringLiteral("Wholesale"));
        partner->btTypeClick();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(partner->suiType->text(), QStringLiteral("Retail"));
        // Emptied so that the save draws an automatic code; with 0001 already stored, this row is
        // expected under 0002.
        typeInto(partner->suidbCode, QString());
        partner->suichkContinue->setChecked(false);
        partner->suibtSave->click();
        EXPECT_EQ(stored(side.kind, side.kind.table == kClient.table ? "TypeNo" : "SupplierTypeNo", keyOfCode(side, QStringLiteral("0002")))
                      .toString(),
                  QStringLiteral("1234000002"));

        auto viewed = open(side.kind, 3, keyOfCode(side, QStringLiteral("0002")));
        auto* view = static_cast<TfrmPartnerEdit*>(viewed.get());
        EXPECT_EQ(view->suiType->text(), QStringLiteral("Retail"));
        // The handlers are called directly, past any disabled button, so view mode has to be
        // respected inside them. The count staying at 1 shows that the category window was not
        // opened again.
        view->btTypeClick();
        view->btEmployeeClick();
        EXPECT_EQ(asked, 1);
    }
}

// The client's level box offers every level, its names translated; the hidden customer-relations
// page lists its lookup tables and keeps the row's values through a save.
TEST_P(PartnerEditTest, ClientLevelAndCustomerRelationsLists)
{
    conn().execute(QString::fromUtf8("INSERT INTO JBClientLevel (ClientLevelNo, LevelCode, LevelName) VALUES ('1234000001', '01', '重要客户')"));
    conn().execute(QStringLiteral("INSERT INTO JBClientLevel (ClientLevelNo, LevelCode, LevelName) VALUES ('1234000002', '02', 'Gold')"));
    conn().execute(QStringLiteral("INSERT INTO KHBSourece (KHSoureceNo, KHSoureceCode, KHSoureceName) VALUES ('1234000001', '91', 'Fair')"));
    conn().execute(QStringLiteral("INSERT INTO KHBIndustry (IndustryNo, IndustryName) VALUES ('1234000001', 'Tea')"));
    conn().execute(QStringLiteral("INSERT INTO JBClient (ClientNo, ClientCode, ClientName, KHSoureceNo, IndustryNo, Demand) "
                                  "VALUES ('1234000001', '0001', 'Known', '1234000001', '1234000001', 'Green tea')"));
    // Both rounds use the same rows; only the language changes, and with it the display of the
    // first level. "Gold" has to appear unchanged in both.
    for (const int language : {LanguageChinese, LanguageEnglish}) {
        ScopedSessionLanguage session(language);
        auto dialog = open(kClient, 2, QStringLiteral("1234000001"));
        auto* client = static_cast<TfrmClientEdit*>(dialog.get());
        // A blank item followed by the two levels, so item 1 is the first level.
        ASSERT_EQ(client->suicmbClientLevel->count(), 3);
        EXPECT_EQ(client->suicmbClientLevel->itemText(1),
                  language == LanguageChinese ? QString::fromUtf8("重要客户") : QStringLiteral("Key Customer"));
        EXPECT_EQ(client->suicmbClientLevel->itemText(2), QStringLiteral("Gold"));
        EXPECT_FALSE(client->pgcInfo->isTabVisible(client->pgcInfo->indexOf(client->tbsDetail)));
        EXPECT_EQ(client->suicmbSource->currentText(), QStringLiteral("Fair"));
        EXPECT_EQ(client->suicmbIndustry->currentText(), QStringLiteral("Tea"));
        choose(client->suicmbClientLevel, 1);
        client->suibtSave->click();
        // What is stored is the level's number and not the text on the screen, so it is the same
        // in Chinese and in English.
        EXPECT_EQ(stored(kClient, "ClientLevelNo", QStringLiteral("1234000001")).toString(), QStringLiteral("1234000001"));
        EXPECT_EQ(stored(kClient, "KHSoureceNo", QStringLiteral("1234000001")).toString(), QStringLiteral("1234000001"));
        EXPECT_EQ(stored(kClient, "Demand", QStringLiteral("1234000001")).toString(), QStringLiteral("Green tea"));
    }
}

// A new employee counts as sales staff unless the operator clears the box; the department comes
// from the list's tree or from the department window.
TEST_P(PartnerEditTest, NewEmployeeIsSalesStaffUnlessCleared)
{
    conn().execute(QStringLiteral("INSERT INTO JBDepartMent (DepartmentNo, ParentNo, DepartmentCode, DepartmentName, AutoCode) VALUES ('1234000001', '0', '01', 'Sales', '0001')"));
    conn().execute(QStringLiteral("INSERT INTO JBDepartMent (DepartmentNo, ParentNo, DepartmentCode, DepartmentName, AutoCode) VALUES ('1234000002', '0', '02', 'Store', '0002')"));
    // Always answers with the second department, which makes a picked department different from
    // the first one, preset by the list's tree.
    pickers.registerPicker(PickerKind::Department, [](QWidget*, const QString&) {
        return std::optional<windows::PickedValue>(windows::PickedValue{QStringLiteral("1234000002"), QStringLiteral("Store"), QString()});
    });
    // The first case changes nothing and expects the preset department and the flag 1. The second
    // clears the box and picks a department, and expects 0 and the other number.
    const struct {
        bool clear;
        bool pickDepartment;
        int counterman;
        const char* department;
    } cases[] = {{false, false, 1, "1234000001"}, {true, true, 0, "1234000002"}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clear);
        auto dialog = open(kEmployee, 1, {}, QStringLiteral("1234000001"), QStringLiteral("Sales"));
        auto* employee = static_cast<TfrmEmployeeEdit*>(dialog.get());
        EXPECT_TRUE(employee->suidbCounterman->isChecked());
        EXPECT_EQ(employee->suiDepartment->text(), QStringLiteral("Sales"));
        EXPECT_FALSE(employee->suidbQTEmployee->isVisible());
        // A click toggles the box, so it clears it only because the box was found checked above.
        if (c.clear)
            employee->suidbCounterman->click();
        typeInto(employee->suidbEmployeeName, QStringLiteral("Staff ") + QString::number(++n));
        if (c.pickDepartment) {
            employee->btDepartment->click();
            EXPECT_EQ(employee->suiDepartment->text(), QStringLiteral("Store"));
        }
        employee->suibtSave->click();
        const QString key = employee->strKeyValue;
        ASSERT_FALSE(key.isEmpty()) << messages.last().title.toStdString();
        EXPECT_EQ(stored(kEmployee, "CountermanFlag", key).toInt(), c.counterman);
        EXPECT_EQ(stored(kEmployee, "DepartmentNo", key).toString(), latin(c.department));
        EXPECT_EQ(stored(kEmployee, "StopFlag", key).toInt(), 0);
    }
}

// The counter list follows the shop (its key bound, a quote in it too); a shop assistant needs
// both, others need neither.
TEST_P(PartnerEditTest, CounterListFollowsTheShopAndShopAssistantsNeedBoth)
{
    // The doubled quote stores the key S'1. A counter query that pasted this key into its text
    // would break on it.
    conn().execute(QStringLiteral("INSERT INTO QTShop (ShopNo, ShopCode, ShopNAme) VALUES ('S''1', '01', 'North')"));
    conn().execute(QStringLiteral("INSERT INTO QTShop (ShopNo, ShopCode, ShopNAme) VALUES ('S2', '02', 'South')"));
    conn().execute(QStringLiteral("INSERT INTO QTShopTem (ShopTemNo, ShopTemCode, ShopTemName, ShopNo) VALUES ('T1', '01', 'Tea counter', 'S''1')"));
    conn().execute(QStringLiteral("INSERT INTO QTShopTem (ShopTemNo, ShopTemCode, ShopTemName, ShopNo) VALUES ('T2', '02', 'Cake counter', 'S''1')"));
    conn().execute(QStringLiteral("INSERT INTO QTShopTem (ShopTemNo, ShopTemCode, ShopTemName, ShopNo) VALUES ('T3', '03', 'Fruit counter', 'S2')"));
    // The row is marked as a shop assistant here but has neither shop nor counter, which is the
    // state the first save has to refuse.
    conn().execute(QStringLiteral("INSERT INTO JBEmployee (EmployeeNo, EmployeeCode, EmployeeName, QTEmployeeFlag) VALUES ('1234000001', '001', 'Guide', 1)"));

    auto dialog = open(kEmployee, 2, QStringLiteral("1234000001"));
    auto* employee = static_cast<TfrmEmployeeEdit*>(dialog.get());
    // A blank item and the two shops.
    ASSERT_EQ(employee->suicmbShop->count(), 3);
    EXPECT_EQ(employee->suicmbShopTem->count(), 1) << "no shop, no counters";
    employee->suibtSave->click();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("【导购员所属店】不能为空"));

    // Choosing by name through choose() also sends activated, so the dialog refills the counter
    // list before it is read.
    choose(employee->suicmbShop, employee->suicmbShop->findText(QStringLiteral("North")));
    QStringList counters;
    for (int i = 0; i < employee->suicmbShopTem->count(); ++i)
        counters << employee->suicmbShopTem->itemText(i);
    // Only the two counters of this shop after the blank item; the Fruit counter belongs to the
    // other shop.
    EXPECT_EQ(counters, (QStringList{QString(), QStringLiteral("Tea counter"), QStringLiteral("Cake counter")}));
    employee->suibtSave->click();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("【导购员所属柜组】不能为空"));
    // The shop was already chosen when this save was refused, yet the row must not have received
    // it.
    EXPECT_EQ(stored(kEmployee, "ShopNo", QStringLiteral("1234000001")).toString(), QString());

    // The blank item has index 0, so index 2 is the Cake counter, stored below as T2.
    choose(employee->suicmbShopTem, 2);
    employee->suibtSave->click();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("保存成功"));
    EXPECT_EQ(stored(kEmployee, "ShopNo", QStringLiteral("1234000001")).toString(), QStringLiteral("S'1"));
    EXPECT_EQ(stored(kEmployee, "ShopTemNo", QStringLiteral("1234000001")).toString(), QStringLiteral("T2"));

    // Shown again, the row's shop brings its own counters.
    auto again = open(kEmployee, 2, QStringLiteral("1234000001"));
    auto* shown = static_cast<TfrmEmployeeEdit*>(again.get());
    EXPECT_EQ(shown->suicmbShop->currentText(), QStringLiteral("North"));
    EXPECT_EQ(shown->suicmbShopTem->currentText(), QStringLiteral("Cake counter"));
    choose(shown->suicmbShop, shown->suicmbShop->findText(QStringLiteral("South")));
    // The blank item and the Fruit counter: the previous shop's counters have to leave the list
    // when the shop changes.
    EXPECT_EQ(shown->suicmbShopTem->count(), 2);
}

// The customer dialog in Chinese and in English (saved into $LUMORA_SCREENSHOT_DIR when set), on
// the first customer of the demonstration set; on the English screen no caption stays Chinese.
TEST_P(PartnerEditTest, Screenshots)
{
    if (backend() != db::Backend::Sqlite)
        GTEST_SKIP() << "one engine is enough for pictures";
    // The data on display changes with the language too, because names and addresses are shown as
    // stored and would otherwise leave Chinese text on the English picture.
    const struct {
        int language;
        const char* file;
        const char* type;
        const char* salesman;
        const char* level;
        const char* name;
        const char* contact;
        const char* address;
    } shots[] = {
        {LanguageChinese, "client-edit-zh.png", "超市", "刘芳", "重点客户", "安和超市", "马超", "杭州市拱墅区湖墅南路88号"},
        {LanguageEnglish, "client-edit-en.png", "Supermarkets", "Liu Fang", "Key Customer", "Anhe Supermarket", "Ma Chao",
         "88 Hushu South Road, Hangzhou"},
    };
    for (const auto& shot : shots) {
        ScopedSessionLanguage session(shot.language);
        // Both rounds insert the same keys, so the tables are emptied first. Clients go before the
        // types, levels and employees that their rows refer to.
        for (const char* table : {"JBClient", "JBClientType", "JBClientLevel", "JBEmployee"})
            conn().execute(QStringLiteral("DELETE FROM %1").arg(latin(table)));
        conn().execute(QStringLiteral("INSERT INTO JBClientType (TypeNo, ParentNo, TypeCode, TypeName, AutoCode) VALUES ('1234000001', '0', '01', ?, '0001')"),
                       {QString::fromUtf8(shot.type)});
        insertEmployee(QStringLiteral("1234000001"), QStringLiteral("001"), QString::fromUtf8(shot.salesman), 1, 0);
        conn().execute(QStringLiteral("INSERT INTO JBClientLevel (ClientLevelNo, LevelCode, LevelName) VALUES ('1234000001', '01', ?)"),
                       {QString::fromUtf8(shot.level)});
        // The address is bound twice, once for Address and once for SendAddress, so four values
        // are passed for three different texts.
        conn().execute(QStringLiteral("INSERT INTO JBClient (ClientNo, ClientCode, ClientName, TypeNo, EmployeeNo, ClientLevelNo, LinkMan, "
                                      "TelePhone, MobilePhone, PostNo, Email, Address, SendAddress, PreAmount, NeedRecive, PriceLevel, "
                                      "AccounType, SDayMax, SAmountMax, NewFlag) VALUES ('1234000001', '0001', ?, '1234000001', "
                                      "'1234000001', '1234000001', ?, '0571-86010001', '13905710101', '310011', 'anhe@example.com', ?, ?, "
                                      "12800, 12800, 2, 1, 30, 50000, 0)"),
                       {QString::fromUtf8(shot.name), QString::fromUtf8(shot.contact), QString::fromUtf8(shot.address),
                        QString::fromUtf8(shot.address)});
        auto dialog = open(kClient, 2, QStringLiteral("1234000001"));
        ASSERT_NE(dialog, nullptr);
        // Lets pending events run, so that the dialog is checked and pictured after they have
        // taken effect.
        QApplication::processEvents();
        if (shot.language == LanguageEnglish) {
            // The second call runs only when the check fails; it lists the texts that stayed
            // Chinese, so the message names the captions to look for.
            EXPECT_TRUE(test::VisibleChineseTexts(*dialog).isEmpty()) << test::VisibleChineseTexts(*dialog).join(QLatin1Char('|')).toStdString();
        }
        test::TakePicture(*dialog, latin(shot.file));
        dialog->close();
    }
}

// Supplies the backends as parameters; without an instantiation the TEST_P bodies above would not
// run at all.
LUMORA_INSTANTIATE_BACKENDS(PartnerEditTest);

} // namespace
