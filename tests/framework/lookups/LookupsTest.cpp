/*
 * Checks the lookups that turn a typed code or name into complete rows. An exact match is loaded
 * at once; otherwise the lookup asks the picker service in the form context, and the chosen key is
 * loaded from the database. A scripted service stands in for the operator: it opens the actual
 * selection forms, records what they offer and then chooses or quits. The tests share that service
 * through the context and set its key before a lookup. They cover hidden clients, stopped rows,
 * staff who are not sales staff, quotes in the value and kinds without a picker.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "framework/rights/Rights.h"
#include "framework/lookups/Lookups.h"
#include "masterdata/pickers/SelectPickers.h"
#include "tests/masterdata/MasterDataTest.h"

using namespace lumora;
using namespace lumora::lookups;
using namespace lumora::masterdata;
using windows::PickerKind;

namespace {

// A picker service that runs the real picker of each kind without a modal loop: it records what
// it was asked and what the picker offered, then chooses the row of the scripted key (none:
// the operator closes the picker).
class OfferingPickers : public windows::PickerService {
public:
    // The context is kept by reference, so it must outlive this object, and changes made to it
    // later are seen by the pickers created afterwards.
    explicit OfferingPickers(const forms::FormContext& context)
        : m_context(context)
    {
    }

    // One request as the lookup made it, with the keys the picker listed, in its own order, before
    // anything was chosen.
    struct Call {
        PickerKind kind;
        QString typed;
        QString condition;
        QStringList offered;
    };
    QList<Call> calls;
    QString choose; // the key to choose; empty cancels

    // The department is named separately because it has no class name here; pick() answers it
    // without opening a form.
    bool hasPicker(PickerKind kind) const override { return !className(kind).isEmpty() || kind == PickerKind::Department; }
    std::optional<windows::PickedValue> pick(PickerKind kind, QWidget*, const QString& typed, const QString& condition) override
    {
        Call call{kind, typed, condition, {}};
        if (kind == PickerKind::Department) {
            calls << call;
            if (choose.isEmpty())
                return std::nullopt;
            // The key alone is returned, with the other values empty, so whatever the lookup shows
            // of the department must come from the database.
            return windows::PickedValue{choose, QString(), QString()};
        }
        std::unique_ptr<TfrmSelect> picker(CreateSelect(className(kind), m_context));
        // The typed text goes into both the code and the name, and the form lists rows where
        // either contains it. All of this has to be set before show(), because the rows are read
        // right after it.
        picker->strCodeFieldValue = typed;
        picker->strNameFieldValue = typed;
        picker->strWhereSelect = condition;
        picker->show();
        // The key field differs from picker to picker, so its name is taken from the form.
        const int key = picker->dtsSelect.fieldIndex(picker->strTableKey);
        for (int row = 0; row < picker->dtsSelect.recordCount(); ++row)
            call.offered << picker->dtsSelect.valueAt(row, key).toString();
        // Recorded before the choice, so a cancelled request can be examined too.
        calls << call;
        // A scripted key that the form does not offer ends like a cancel. A test therefore cannot
        // choose a row the operator would not have seen.
        if (!choose.isEmpty() && picker->dtsSelect.locate(picker->strTableKey, choose))
            picker->dbgSelectDblClick();
        else
            picker->suibtQuit->click();
        return picker->picked();
    }

private:
    // Employee and salesman share one form; what tells them apart is the condition passed along.
    // An empty name means there is no form for that kind.
    static QString className(PickerKind kind)
    {
        switch (kind) {
        case PickerKind::Client:
            return QStringLiteral("TfrmSelectClient");
        case PickerKind::Supplier:
            return QStringLiteral("TfrmSelectSupplier");
        case PickerKind::Employee:
        case PickerKind::Salesman:
            return QStringLiteral("TfrmSelectEmployee");
        case PickerKind::Goods:
            return QStringLiteral("TfrmSelectGoodsOne");
        default:
            return {};
        }
    }
    const forms::FormContext& m_context;
};

class LookupsTest : public test::MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        form.AccountOptions.OrgDptNo = QStringLiteral("1111");
        // From here on lookups made through form reach the scripted service.
        form.pickers = &offering;
        // The text A1 occurs as a whole code (C1), as the start of a code (C5, C6) and inside a
        // name (C2). C3 and C4 share a name, C5 has a quote in its name, and C6 is reserved for
        // operator 009.
        const struct {
            const char* key;
            const char* code;
            const char* name;
            QVariant right;
        } clients[] = {{"C1", "A1", "Tea House", {}},
                       {"C2", "B7", "xA1x Trading", {}},
                       {"C3", "B8", "Same", {}},
                       {"C4", "B9", "Same", {}},
                       {"C5", "A15", "O'Neil", {}},
                       {"C6", "A16", "Hidden", QStringLiteral("P009P")}};
        for (const auto& c : clients)
            insert(QStringLiteral("JBClient"), QStringLiteral("ClientNo"), QLatin1String(c.key),
                   {{QStringLiteral("ClientCode"), QLatin1String(c.code)},
                    {QStringLiteral("ClientName"), QLatin1String(c.name)},
                    {QStringLiteral("OperatorRight"), c.right}});
    }
    // Collects the keys in row order, so comparing the result checks the sorting as well as the
    // selection.
    static QStringList keys(data::DataSet& dataSet, const QString& keyField)
    {
        QStringList out;
        const int index = dataSet.fieldIndex(keyField);
        for (int row = 0; row < dataSet.recordCount(); ++row)
            out << dataSet.valueAt(row, index).toString();
        return out;
    }

    // form belongs to the base class and is therefore already constructed when its reference is
    // taken here.
    OfferingPickers offering{form};
};

TEST_P(LookupsTest, ExactMatchesAreFoundWithoutPicker)
{
    const struct {
        const char* field;
        const char* value;
        QStringList keys;
    } cases[] = {
        {"ClientCode", "A1", {"C1"}},          // other names contain "A1"
        {"ClientName", "Same", {"C3", "C4"}},  // every exact match
        {"ClientName", "O'Neil", {"C5"}},      // a quote is a character of the value
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        data::DataSet found;
        EXPECT_TRUE(PickClient(form, QLatin1String(c.field), QLatin1String(c.value), QString(), found));
        EXPECT_EQ(keys(found, QStringLiteral("ClientNo")), c.keys);
        // The column is not part of the search, so finding it shows that the lookup loads more
        // than code and name.
        EXPECT_NE(found.findField(QStringLiteral("SendAddress")), nullptr) << "complete rows";
    }
    EXPECT_TRUE(offering.calls.isEmpty());
}

TEST_P(LookupsTest, WithoutExactMatchThePickerOffersContainingRowsAndTheChoiceIsReloaded)
{
    // C5 is offered because its code A15 contains the typed text, although the search is by name;
    // its name does not contain it.
    offering.choose = QStringLiteral("C5");
    data::DataSet found;
    EXPECT_TRUE(PickClient(form, QStringLiteral("ClientName"), QStringLiteral("A1"), QStringLiteral("1=1"), found));
    ASSERT_EQ(offering.calls.size(), 1);
    EXPECT_EQ(offering.calls[0].typed, QStringLiteral("A1"));
    // The lookup adds its own restriction to rows that are not stopped to the condition the caller
    // passed.
    EXPECT_TRUE(offering.calls[0].condition.contains(QStringLiteral("COALESCE(a.StopFlag,0)=0")));
    // The order follows the code: A1, A15, A16, B7.
    EXPECT_EQ(offering.calls[0].offered, (QStringList{"C1", "C5", "C6", "C2"})) << "code or name contains the value";
    EXPECT_EQ(keys(found, QStringLiteral("ClientNo")), QStringList{"C5"});
    EXPECT_EQ(found.value(QStringLiteral("ClientName")).toString(), QStringLiteral("O'Neil"));

    // An empty value offers every row the condition allows; closing the picker leaves no row.
    offering.choose.clear();
    // found still holds C5 from the first lookup. Cancelling must replace it with an opened but
    // empty result, or the caller would go on with the old client.
    EXPECT_FALSE(PickClient(form, QStringLiteral("ClientCode"), QString(), QStringLiteral("ClientCode <> 'B7'"), found));
    EXPECT_EQ(offering.calls.last().offered, (QStringList{"C1", "C5", "C6", "C3", "C4"}));
    EXPECT_TRUE(found.isActive());
    EXPECT_TRUE(found.isEmpty());
}

TEST_P(LookupsTest, AQuoteInTheValueNeitherBreaksNorExtendsTheStatement)
{
    data::DataSet found;
    // No client contains this text. If the quote ended the SQL literal, the rest would match every
    // client and rows would appear both here and in the picker.
    EXPECT_FALSE(PickClient(form, QStringLiteral("ClientCode"), QStringLiteral("x' OR '1'='1"), QString(), found));
    ASSERT_EQ(offering.calls.size(), 1);
    EXPECT_TRUE(offering.calls[0].offered.isEmpty()) << "nothing contains the text";
    EXPECT_TRUE(found.isEmpty());
}

TEST_P(LookupsTest, HiddenClientIsNeitherFoundNorOffered)
{
    // A copy with another operator; the original form keeps its wider view, in which C6 is
    // visible.
    forms::FormContext clerk = form;
    clerk.SessionUser = {QStringLiteral("002"), QStringLiteral("li"), QStringLiteral("Li"), false};
    clerk.strClientRightFilter = ClientRightFilter(conn(), QStringLiteral("002"), QStringLiteral("li"), 0);
    OfferingPickers clerkPickers(clerk);
    // The copied context still points to the service built on form, so it has to be redirected to
    // one that opens its pickers with the clerk's filter.
    clerk.pickers = &clerkPickers;
    data::DataSet found;
    // A16 is the exact code of C6, so without the filter this would be found directly. With it the
    // lookup goes on to the picker, which has nothing to offer either.
    EXPECT_FALSE(PickClient(clerk, QStringLiteral("ClientCode"), QStringLiteral("A16"), QString(), found));
    ASSERT_EQ(clerkPickers.calls.size(), 1) << "not found directly";
    EXPECT_TRUE(clerkPickers.calls[0].offered.isEmpty());
    clerkPickers.choose = QStringLiteral("C1");
    EXPECT_TRUE(PickClient(clerk, QStringLiteral("ClientName"), QStringLiteral("A1"), QString(), found));
    // The same search offered C6 as well when made through form.
    EXPECT_EQ(clerkPickers.calls.last().offered, (QStringList{"C1", "C5", "C2"}));
    EXPECT_EQ(keys(found, QStringLiteral("ClientNo")), QStringList{"C1"});
}

TEST_P(LookupsTest, StoppedRowsAndOtherStaffAreNeitherFoundNorOffered)
{
    insert(QStringLiteral("JBSupplier"), QStringLiteral("SupplierNo"), QStringLiteral("S1"),
           {{QStringLiteral("SupplierCode"), QStringLiteral("SUP1")}, {QStringLiteral("SupplierName"), QStringLiteral("Old")},
            {QStringLiteral("StopFlag"), 1}});
    insert(QStringLiteral("JBSupplier"), QStringLiteral("SupplierNo"), QStringLiteral("S2"),
           {{QStringLiteral("SupplierCode"), QStringLiteral("SUP2")}, {QStringLiteral("SupplierName"), QStringLiteral("New")}});
    // E1 is not sales staff, E2 is active sales staff, and E3 is sales staff but stopped. Each
    // restriction thus removes a different row.
    const struct {
        const char* key;
        int salesman;
        int stop;
    } staff[] = {{"E1", 0, 0}, {"E2", 1, 0}, {"E3", 1, 1}};
    for (const auto& e : staff)
        insert(QStringLiteral("JBEmployee"), QStringLiteral("EmployeeNo"), QLatin1String(e.key),
               {{QStringLiteral("EmployeeCode"), QStringLiteral("W") + QLatin1String(e.key)},
                {QStringLiteral("EmployeeName"), QStringLiteral("Staff ") + QLatin1String(e.key)},
                {QStringLiteral("CountermanFlag"), e.salesman},
                {QStringLiteral("StopFlag"), e.stop}});

    using Lookup = bool (*)(const forms::FormContext&, const QString&, const QString&, const QString&, data::DataSet&, QWidget*);
    const struct {
        const char* name;
        Lookup lookup;
        const char* field;
        const char* value;
        // What the condition leaves when no search text narrows it further.
        QStringList offered;
    } cases[] = {
        {"stopped supplier", &PickSupplier, "SupplierCode", "SUP1", {"S2"}},
        {"employee not stopped", &PickEmployee, "EmployeeCode", "WE3", {"E1", "E2"}},
        {"sales staff only", &PickSalesman, "EmployeeCode", "WE1", {"E2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The count below is meant for one lookup, so requests from the previous case are removed
        // first.
        offering.calls.clear();
        data::DataSet found;
        EXPECT_FALSE(c.lookup(form, QLatin1String(c.field), QLatin1String(c.value), QString(), found, nullptr));
        ASSERT_EQ(offering.calls.size(), 1);
        // The picker was preset with the value; all rows its condition allows show once the
        // operator empties the search.
        std::unique_ptr<TfrmSelect> picker(CreateSelect(
            offering.calls[0].kind == PickerKind::Supplier ? QStringLiteral("TfrmSelectSupplier") : QStringLiteral("TfrmSelectEmployee"),
            form));
        // Only the recorded condition is set and the search text stays blank. For the salesman
        // case this leaves E2: E1 fails the sales flag and E3 is stopped.
        picker->strWhereSelect = offering.calls[0].condition;
        picker->show();
        EXPECT_EQ(keys(picker->dtsSelect, picker->strTableKey), c.offered);
        EXPECT_TRUE(offering.calls[0].offered.isEmpty()) << "the typed row is not offered";
        EXPECT_TRUE(found.isEmpty());
    }
    data::DataSet found;
    // The counterpart to the refusals: an active salesman is found by the exact code, and no key
    // is scripted, so the picker could not have supplied the row.
    EXPECT_TRUE(PickSalesman(form, QStringLiteral("EmployeeCode"), QStringLiteral("WE2"), QString(), found));
    EXPECT_EQ(keys(found, QStringLiteral("EmployeeNo")), QStringList{"E2"});
}

TEST_P(LookupsTest, SubsystemLookupsWithoutPickerAndTheDepartmentTree)
{
    // Nothing is registered in it, so the context has a picker service but no picker for any kind.
    windows::PickerRegistry none;
    forms::FormContext bare = form;
    bare.pickers = &none;
    data::DataSet found;
    EXPECT_FALSE(PickCard(bare, QStringLiteral("CardCode"), QStringLiteral("1"), QString(), found));
    EXPECT_FALSE(PickShop(bare, QStringLiteral("ShopCode"), QStringLiteral("1"), QString(), found));
    EXPECT_FALSE(PickCashier(bare, QStringLiteral("CashierCode"), QStringLiteral("1"), QString(), found));
    EXPECT_FALSE(found.isActive()) << "their tables are not queried";

    conn().execute(QStringLiteral("INSERT INTO JBDepartMent (DepartmentNo, ParentNo, DepartmentCode, DepartmentName, AutoCode) "
                                  "VALUES ('D1','0','01','Sales','D1')"));
    data::DataSet department;
    // Cancelling here leaves the data set unopened, unlike PickClient, which opens an empty
    // result. Callers of the two must not test for a cancel in the same way.
    EXPECT_FALSE(PickDepartment(form, department));
    EXPECT_FALSE(department.isActive()) << "left as it was";
    offering.choose = QStringLiteral("D1");
    EXPECT_TRUE(PickDepartment(form, department));
    // The scripted answer carried no name, so this value proves that the row was loaded by its
    // key.
    EXPECT_EQ(department.value(QStringLiteral("DepartmentName")).toString(), QStringLiteral("Sales"));
    EXPECT_EQ(offering.calls.last().kind, PickerKind::Department);
}

// Runs the tests above on each configured backend; without it they would be defined but have no
// parameters to run with.
LUMORA_INSTANTIATE_BACKENDS(LookupsTest);

} // namespace
