/*
 * Checks how typed text or a picked key becomes the columns of a bill's header or of its lines.
 * Before each test the fixture seeds small master tables, opens a one-row header in memory and
 * points the form context at the connection and at a scripted picker. A test sets the picker's
 * answer, calls a lookup, then reads both the data set and the recorded calls, so it sees what was
 * written and whether the operator was asked. The income expense lookup goes round that script and
 * is driven through its real modal dialog.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "documents/bill/BillLookups.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/windows/Pickers.h"
#include "masterdata/pickers/SelectPickers.h"
#include "tests/support/AccountDatabaseTest.h"

using namespace lumora;
using namespace lumora::documents;
using windows::PickerKind;

namespace {

// Pickers that answer from a script: the key to choose (empty: the operator cancels); every call
// is recorded with the typed text.
class ScriptedPickers : public windows::PickerService {
public:
    struct Call {
        PickerKind kind;
        QString typed;
    };
    // Calls add up until a test clears them, so a count covers the lookups run since the last
    // clear.
    QList<Call> calls;
    QString choose;

    // Claims every kind, so whether a picker is called depends on the lookup alone.
    bool hasPicker(PickerKind) const override { return true; }
    std::optional<windows::PickedValue> pick(PickerKind kind, QWidget*, const QString& typed, const QString&) override
    {
        calls << Call{kind, typed};
        if (choose.isEmpty())
            return std::nullopt;
        // Only the key is answered, the other two members stay empty. A name or code found in a
        // data set after a pick, such as Shop for C1, was therefore read by the lookup and not
        // handed over by the picker.
        return windows::PickedValue{choose, {}, {}};
    }
};

class BillLookupsTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only. Without this
        // check the seeding below would go on with a connection that may not have been set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        form.connection = &conn();
        // The form holds the address of the fixture's member, so a test can change the answer
        // between two lookups without touching the form again.
        form.pickers = &pickers;
        form.SessionUser = {QStringLiteral("001"), QStringLiteral("system"), QStringLiteral("admin"), true};
        // A condition true for every row, so the client filter does not hide C1.
        form.strClientRightFilter = QStringLiteral(" 1=1 ");
        // The supplier and the client share the code 0001, so a lookup that read the wrong table
        // would show up as a wrong key and name.
        conn().execute(QStringLiteral("INSERT INTO JBSupplier (SupplierNo, SupplierCode, SupplierName, Address, SendAddress, TelePhone, "
                                      "LinkMan) VALUES ('P1', '0001', 'Tea Farm', 'Hill 1', 'Dock 2', '555', 'Li')"));
        conn().execute(QStringLiteral("INSERT INTO JBClient (ClientNo, ClientCode, ClientName, NeedRecive) "
                                      "VALUES ('C1', '0001', 'Shop', 12.5)"));
        conn().execute(QStringLiteral("INSERT INTO JBStore (StoreNo, StoreCode, StoreName) VALUES ('S1', '001', 'Main'), "
                                      "('S2', '002', 'East')"));
        conn().execute(QStringLiteral("INSERT INTO JBDepartMent (DepartmentNo, DepartmentCode, DepartmentName, AutoCode) "
                                      "VALUES ('D1', '001', 'Sales', 'D1')"));
        conn().execute(QStringLiteral("INSERT INTO JBEmployee (EmployeeNo, EmployeeCode, EmployeeName, CountermanFlag) "
                                      "VALUES ('E1', '001', 'Wang', 1)"));
        // Two accounts are needed because a transfer line refuses the same one on both sides: A1
        // is used for the refusal, A2 for the accepted case.
        conn().execute(QStringLiteral("INSERT INTO JBAccountDetail (AccSubjectNo, AccSubjectCode, AccSubjectName, TypeNo) "
                                      "VALUES ('A1', 'B01', 'Bank One', '00000005'), ('A2', 'B02', 'Bank Two', '00000005')"));

        QList<data::FieldDef> fields;
        for (const char* name : {"SupplierNo", "SupplierName", "ClientNo", "ClientName", "Address", "SendAddress", "TelePhone",
                                 "LinkMan", "StoreNo", "StoreCode", "StoreName", "OutStoreNo", "OutStoreCode", "OutStoreName",
                                 "InStoreNo", "InStoreCode", "InStoreName", "RePayType", "RePayName", "DepartmentNo",
                                 "DepartmentName", "EmployeeNo", "EmployeeName"})
            fields.append({QLatin1String(name), data::FieldType::Text});
        fields.append({QStringLiteral("NeedRecive"), data::FieldType::Double});
        // One row serves every case of a test, so values written by one case are still there when
        // the next begins.
        header.openLocal(fields);
        header.append();
        header.post();
    }

    QString text(const char* field) const { return header.value(QLatin1String(field)).toString(); }

    forms::FormContext form;
    ScriptedPickers pickers;
    data::DataSet header;
    // Holds the session language for the life of the fixture, because LineLookups compares a
    // refusal message with its Chinese text.
    ScopedSessionLanguage chinese{LanguageChinese};
};

// Each kind writes its own columns from the row it finds or the operator picks; a supplier or
// client brings its address and contact; nothing picked clears the kind's key, code and name.
TEST_P(BillLookupsTest, HeaderLookupsByTag)
{
    const struct {
        LookupTag tag;
        const char* typed;
        const char* choose; // the picker's answer when the typed value matches nothing
        // The key's pair must come first: the loop takes the expected return value from it.
        // "StoreNo=S2" means the lookup returns true, "StoreNo=" means it returns false.
        QStringList expected; // field=value after the lookup
        bool pickerShown;
    } cases[] = {
        {LookupTag::Supplier, "0001", "", {"SupplierNo=P1", "SupplierName=Tea Farm", "Address=Hill 1", "SendAddress=Dock 2", "TelePhone=555", "LinkMan=Li"}, false},
        {LookupTag::Client, "Sh", "C1", {"ClientNo=C1", "ClientName=Shop", "NeedRecive=12.5"}, true},
        {LookupTag::Store, "002", "", {"StoreNo=S2", "StoreCode=002", "StoreName=East"}, false},
        {LookupTag::OutStore, "x", "S1", {"OutStoreNo=S1", "OutStoreCode=001", "OutStoreName=Main"}, true},
        {LookupTag::InStore, "001", "", {"InStoreNo=S1", "InStoreCode=001", "InStoreName=Main"}, false},
        {LookupTag::Account, "B02", "", {"RePayType=A2", "RePayName=Bank Two"}, false},
        {LookupTag::Department, "ignored", "D1", {"DepartmentNo=D1", "DepartmentName=Sales"}, true},
        {LookupTag::Salesman, "001", "", {"EmployeeNo=E1", "EmployeeName=Wang"}, false},
        {LookupTag::Employee, "nobody", "", {"EmployeeNo=", "EmployeeName="}, true},
        {LookupTag::Store, "nowhere", "", {"StoreNo=", "StoreCode=", "StoreName="}, true},
    };
    // The order matters for the clearing cases. Salesman leaves E1 in EmployeeNo before "nobody"
    // has to empty it, and the first Store case leaves S2 before "nowhere" does the same.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.tag));
        const HeaderLookupKind* kind = HeaderLookupOfTag(c.tag);
        ASSERT_NE(kind, nullptr);
        pickers.calls.clear();
        pickers.choose = QLatin1String(c.choose);
        bool nameHandlerRan = false;
        // Stands in for a form's own handler on the name. If the lookup's write set it off, a
        // handler that starts lookups could start the same one again from inside itself.
        header.field(kind->nameField).setOnChange([&](data::Field&) { nameHandlerRan = true; });
        EXPECT_EQ(RunHeaderLookup(form, *kind, QLatin1String(c.typed), header), !QString(c.expected.first()).endsWith(QLatin1Char('=')));
        EXPECT_FALSE(nameHandlerRan) << "writing the name runs no lookup";
        EXPECT_EQ(pickers.calls.size(), c.pickerShown ? 1 : 0);
        // Each pair is split at its first equals sign: "SupplierName=Tea Farm" gives the field
        // SupplierName and the text Tea Farm, while "StoreNo=" gives an empty text, which a Null
        // field matches too.
        for (const QString& pair : c.expected) {
            const QString field = pair.section(QLatin1Char('='), 0, 0);
            EXPECT_EQ(header.value(field).toString(), pair.section(QLatin1Char('='), 1)) << field.toStdString();
        }
        // The handler refers to a flag that ends with this iteration while the header lives on, so
        // it has to go before the next case writes.
        header.field(kind->nameField).detachOnChange();
    }
    // The loop compares texts, and Null and an empty string both read as empty there. This tells
    // them apart, on the key the last case cleared.
    EXPECT_TRUE(header.value(QStringLiteral("StoreNo")).isNull()) << "a key cleared is Null";
    EXPECT_EQ(HeaderLookupOfTag(LookupTag::None), nullptr);
}

// A name change runs the lookup when a key was set (the name was overwritten) or a name was typed.
TEST_P(BillLookupsTest, NameChangeRunsTheLookup)
{
    const HeaderLookupKind& kind = *HeaderLookupOfTag(LookupTag::Supplier);
    // All four combinations of key and name. Only no key with no name stays quiet; P1 with an
    // emptied name still runs, otherwise the old key would stay behind a name that is gone.
    const struct {
        QVariant key;
        const char* name;
        bool runs;
    } cases[] = {{QVariant(), "", false}, {QVariant(), "Tea", true}, {QStringLiteral("P1"), "", true}, {QStringLiteral("P1"), "Tea", true}};
    for (const auto& c : cases) {
        header.setValue(QStringLiteral("SupplierNo"), c.key);
        header.setValue(QStringLiteral("SupplierName"), QLatin1String(c.name));
        EXPECT_EQ(NameChangeRunsLookup(header, kind), c.runs) << c.name;
    }
}

// Line lookups: the warehouse picker is always shown; an account cannot be both sides of a
// transfer line; nothing picked leaves a warehouse alone but clears an account side.
TEST_P(BillLookupsTest, LineLookups)
{
    data::DataSet lines;
    QList<data::FieldDef> fields;
    for (const char* name : {"StoreNo", "StoreCode", "StoreName", "OutRePayCode", "OutRePayName", "OutRePayType", "InRePayCode",
                             "InRePayName", "InRePayType", "GoodsCode", "GoodsName"})
        fields.append({QLatin1String(name), data::FieldType::Text});
    lines.openLocal(fields);
    for (const char* goods : {"A", "B", "C"}) {
        lines.append();
        lines.setValue(QStringLiteral("GoodsCode"), QLatin1String(goods));
        // Line C is named A1, which is no line's code, so the search for A1 further down can
        // succeed only through the name.
        lines.setValue(QStringLiteral("GoodsName"), QLatin1String(goods) == QLatin1String("C") ? QStringLiteral("A1") : QStringLiteral("n"));
    }
    lines.post();

    pickers.choose = QStringLiteral("S2");
    EXPECT_TRUE(LineStoreLookup(form, lines));
    ASSERT_EQ(pickers.calls.size(), 1);
    EXPECT_EQ(pickers.calls[0].kind, PickerKind::Warehouse);
    EXPECT_EQ(lines.value(QStringLiteral("StoreCode")).toString(), QStringLiteral("002"));
    // An empty answer is a cancel: the lookup returns false and the line keeps East from the pick
    // before.
    pickers.choose.clear();
    EXPECT_FALSE(LineStoreLookup(form, lines));
    EXPECT_EQ(lines.value(QStringLiteral("StoreName")).toString(), QStringLiteral("East"));

    pickers.choose = QStringLiteral("A1");
    // The code field passed in selects the side, and that side's type, code and name are written
    // together. An empty result means there is no message to show.
    EXPECT_EQ(LineAccountLookup(form, lines, QStringLiteral("OutRePayCode")), QString());
    EXPECT_EQ(lines.value(QStringLiteral("OutRePayType")).toString(), QStringLiteral("A1"));
    EXPECT_EQ(lines.value(QStringLiteral("OutRePayName")).toString(), QStringLiteral("Bank One"));
    // The picker still answers A1, which the out side already holds, so the message comes back and
    // the in side is left without key or code.
    EXPECT_EQ(LineAccountLookup(form, lines, QStringLiteral("InRePayCode")), QString::fromUtf8("转出帐户与转入帐户不能相同"));
    EXPECT_TRUE(lines.value(QStringLiteral("InRePayType")).isNull());
    EXPECT_EQ(lines.value(QStringLiteral("InRePayCode")).toString(), QString());
    pickers.choose = QStringLiteral("A2");
    EXPECT_EQ(LineAccountLookup(form, lines, QStringLiteral("InRePayCode")), QString());
    EXPECT_EQ(lines.value(QStringLiteral("InRePayCode")).toString(), QStringLiteral("B02"));
    pickers.choose.clear();
    // Unlike the warehouse above, a cancel here empties the side: the A1 set earlier is gone
    // afterwards.
    LineAccountLookup(form, lines, QStringLiteral("OutRePayCode"));
    EXPECT_TRUE(lines.value(QStringLiteral("OutRePayType")).isNull());

    // Finding a line: a code before a name, exact texts only.
    EXPECT_TRUE(FindGoodsLine(lines, QStringLiteral("B")));
    // Record numbers start at zero, so B, the second line, is 1 and C is 2.
    EXPECT_EQ(lines.recNo(), 1);
    EXPECT_TRUE(FindGoodsLine(lines, QStringLiteral("A1")));
    EXPECT_EQ(lines.recNo(), 2);
    // Differs from the code A only in case and still finds nothing. A failed search also leaves
    // the current line where it was, at 2.
    EXPECT_FALSE(FindGoodsLine(lines, QStringLiteral("a")));
    EXPECT_EQ(lines.recNo(), 2);
}

// An expense name typed as it stands is taken at once; another text goes to the expense picker,
// and in the income document to the picker opened on the income items.
TEST_P(BillLookupsTest, ExpenseLookup)
{
    // The two expenses differ in TypeNo, which gives the income picker one row to leave out.
    conn().execute(QStringLiteral("INSERT INTO JBExpense (ExpenseNo, ExpenseCode, ExpenseName, TypeNo) VALUES "
                                  "('X1', '001', 'Freight', '00000003'), ('X2', '002', 'Interest', '00000001')"));
    data::DataSet lines;
    lines.openLocal({{QStringLiteral("ExpenseNo"), data::FieldType::Text},
                     {QStringLiteral("ExpenseCode"), data::FieldType::Text},
                     {QStringLiteral("ExpenseName"), data::FieldType::Text}});
    lines.setValue(QStringLiteral("ExpenseName"), QStringLiteral("Freight"));
    EXPECT_TRUE(LineExpenseLookup(form, lines, false));
    EXPECT_TRUE(pickers.calls.isEmpty());
    EXPECT_EQ(lines.value(QStringLiteral("ExpenseNo")).toString(), QStringLiteral("X1"));

    // Only the beginning of Interest, so it is no exact match and the picker has to answer.
    lines.setValue(QStringLiteral("ExpenseName"), QStringLiteral("Inter"));
    pickers.choose = QStringLiteral("X2");
    EXPECT_TRUE(LineExpenseLookup(form, lines, false));
    ASSERT_EQ(pickers.calls.size(), 1);
    EXPECT_EQ(pickers.calls[0].kind, PickerKind::Expense);
    EXPECT_EQ(lines.value(QStringLiteral("ExpenseCode")).toString(), QStringLiteral("002"));

    lines.setValue(QStringLiteral("ExpenseName"), QStringLiteral("something"));
    bool shown = false;
    // Queued before the lookup because the modal picker blocks that call. The timer fires inside
    // the dialog's own event loop, where the dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* picker = qobject_cast<masterdata::TfrmSelectExpense*>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        shown = true;
        EXPECT_TRUE(picker->blnPickIncomeItem);
        // Makes X2 the current row, since the double click below accepts the row the data set
        // stands on and so lets the blocked lookup return.
        ASSERT_TRUE(picker->dtsSelect.locate(QStringLiteral("ExpenseNo"), QStringLiteral("X2")));
        EXPECT_EQ(picker->dtsSelect.recordCount(), 1) << "the income items";
        picker->dbgSelectDblClick();
    });
    EXPECT_TRUE(LineExpenseLookup(form, lines, true));
    // A failed assertion in the timer's function leaves only that function, so the flag proves
    // that the expected dialog was really reached.
    EXPECT_TRUE(shown);
    // The one call is left over from the "Inter" lookup; the list was not cleared in between.
    EXPECT_EQ(pickers.calls.size(), 1) << "not the session's expense picker";
    EXPECT_EQ(lines.value(QStringLiteral("ExpenseNo")).toString(), QStringLiteral("X2"));
    EXPECT_EQ(lines.value(QStringLiteral("ExpenseName")).toString(), QStringLiteral("Interest"));
}

// Supplies the parameter values for the TEST_P bodies above, which would not run without an
// instantiation.
LUMORA_INSTANTIATE_BACKENDS(BillLookupsTest);

} // namespace
