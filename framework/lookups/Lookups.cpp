/*
 * Turns a typed code or name into a master row held by the caller's dataset. The public functions
 * are thin: apart from the department one, each passes a constant row describing its table to the
 * shared Pick, which tries an exact match first and falls back to the picker dialog. Connection,
 * picker service and client visibility come from the FormContext, whose connection must be set
 * because it is dereferenced unchecked. Nothing is kept between calls; the outcome is the dataset
 * plus the returned flag.
 */
#include "framework/lookups/Lookups.h"

#include "framework/metadata/ConditionBuilder.h"
#include "framework/translation/DataSetTranslation.h"
#include "framework/windows/Pickers.h"

namespace lumora::lookups {

namespace {

using windows::PickerKind;

// One lookup: its table (with the alias its own condition names), the condition it adds, the
// picker kind and the key column the chosen row is reloaded by.
struct Lookup {
    PickerKind kind;
    const char* table;
    // Empty means the table is queried under its own name. Otherwise the alias must match the
    // prefix used in ownCondition, and a caller's condition may use it too.
    const char* alias;
    // Joined with AND to the caller's condition; empty adds nothing. It is raw SQL text, so it
    // must hold no placeholder: the direct query binds just one value.
    const char* ownCondition;
    // Used unqualified, because the reload by key names the table without its alias.
    const char* keyField;
    // The table belongs to a subsystem that may not be there: no picker, no query.
    bool needsPicker = false;
};

// COALESCE lets a row whose StopFlag is null count as not stopped; a bare StopFlag=0 would drop
// it.
constexpr Lookup kEmployee{PickerKind::Employee, "JBEmployee", "", "COALESCE(StopFlag,0)=0", "EmployeeNo"};
// Same table and key as kEmployee, narrowed by one more test. A null CountermanFlag fails the
// comparison, so such an employee is not offered.
constexpr Lookup kSalesman{PickerKind::Salesman, "JBEmployee", "", "COALESCE(StopFlag,0)=0 AND CountermanFlag=1", "EmployeeNo"};
constexpr Lookup kUser{PickerKind::Operator, "JBUser", "", "COALESCE(StopFlag,0)=0", "UserNo"};
constexpr Lookup kSupplier{PickerKind::Supplier, "JBSupplier", "a", "COALESCE(a.StopFlag,0)=0", "SupplierNo"};
constexpr Lookup kClient{PickerKind::Client, "JBClient", "a", "COALESCE(a.StopFlag,0)=0", "ClientNo"};
// With no condition of its own, this lookup also finds stopped rows.
constexpr Lookup kExpense{PickerKind::Expense, "JBExpense", "", "", "ExpenseNo"};
constexpr Lookup kRePay{PickerKind::Account, "JBAccountDetail", "", "", "AccSubjectNo"};
constexpr Lookup kStore{PickerKind::Warehouse, "JBStore", "a", "COALESCE(a.StopFlag,0)=0", "StoreNo"};
constexpr Lookup kGoods{PickerKind::Goods, "JBGoods", "a", "COALESCE(a.StopFlag,0)=0", "GoodsNo"};
constexpr Lookup kCard{PickerKind::Card, "QTCards", "", "COALESCE(StopFlag,0)=0", "CardNo", true};
constexpr Lookup kShop{PickerKind::Shop, "QTShop", "", "", "ShopNo", true};
constexpr Lookup kCashier{PickerKind::Cashier, "QTCashier", "", "", "CashierNo", true};

// The caller's condition (all rows when empty) with the lookup's own.
QString LookupCondition(const Lookup& lookup, const QString& condition)
{
    // The parentheses keep an OR in the caller's text from escaping the lookup's own test: "X=1 OR
    // X=2" for a supplier becomes "(X=1 OR X=2) AND COALESCE(a.StopFlag,0)=0". An empty condition
    // becomes "(1=1)", so callers can append AND without checking.
    QString text = QLatin1Char('(') + (condition.trimmed().isEmpty() ? QStringLiteral("1=1") : condition) + QLatin1Char(')');
    if (*lookup.ownCondition)
        text += QStringLiteral(" AND ") + QLatin1String(lookup.ownCondition);
    return text;
}

// Runs up to two queries on the same dataset: the exact match, then the reload of the picked key.
// Each open replaces what the one before it left, so after a cancelled picker the caller's earlier
// rows are gone.
bool Pick(const Lookup& lookup, const forms::FormContext& context, const QString& field, const QString& value, const QString& condition,
          data::DataSet& dataSet, QWidget* owner, const QString& visibility = {})
{
    // Leaves before any SQL is run, because the table itself may not exist. The dataset is not
    // touched on this path, unlike a failed search further down.
    if (lookup.needsPicker && !(context.pickers && context.pickers->hasPicker(lookup.kind)))
        return false;
    const QString table = QLatin1String(lookup.table);
    const QString from = *lookup.alias ? table + QLatin1Char(' ') + QLatin1String(lookup.alias) : table;
    const QString where = LookupCondition(lookup, condition);
    // The alias has to be in this FROM clause, since the conditions that follow may refer to it.
    QString direct = QStringLiteral("SELECT * FROM ") + from + QStringLiteral(" WHERE ") + where;
    // Wrapped in its own parentheses for the same reason as the caller's condition: an OR inside
    // it must not widen the result.
    if (!visibility.trimmed().isEmpty())
        direct += QStringLiteral(" AND (") + visibility + QLatin1Char(')');
    direct += QStringLiteral(" AND ") + metadata::cond::column(field) + QStringLiteral(" = ?");
    dataSet.open(*context.connection, direct, {value});
    // Several rows may share the value, for example two people with one name. All of them stay in
    // the dataset and the picker is not opened.
    if (!dataSet.isEmpty())
        return true;

    // Stays empty both when the operator cancels and when the session has no picker service, so
    // both cases end in the same reload with an empty key.
    std::optional<windows::PickedValue> picked;
    if (context.pickers)
        picked = context.pickers->pick(lookup.kind, owner, value, where);
    // Nothing chosen: the key is empty and the dataset opens without rows.
    dataSet.open(*context.connection,
                 QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + QLatin1String(lookup.keyField) + QStringLiteral(" = ?"),
                 {picked ? picked->key : QString()});
    // Both tests are needed: without a pick, a stored row with an empty key could otherwise pass
    // for a choice, and a picked row may no longer be there when it is reloaded.
    return picked.has_value() && !dataSet.isEmpty();
}

} // namespace

bool PickEmployee(const forms::FormContext& context, const QString& field, const QString& value, const QString& condition,
                  data::DataSet& dataSet, QWidget* owner)
{
    return Pick(kEmployee, context, field, value, condition, dataSet, owner);
}

bool PickSalesman(const forms::FormContext& context, const QString& field, const QString& value, const QString& condition,
                  data::DataSet& dataSet, QWidget* owner)
{
    return Pick(kSalesman, context, field, value, condition, dataSet, owner);
}

bool PickUser(const forms::FormContext& context, const QString& field, const QString& value, const QString& condition,
              data::DataSet& dataSet, QWidget* owner)
{
    return Pick(kUser, context, field, value, condition, dataSet, owner);
}

bool PickSupplier(const forms::FormContext& context, const QString& field, const QString& value, const QString& condition,
                  data::DataSet& dataSet, QWidget* owner)
{
    return Pick(kSupplier, context, field, value, condition, dataSet, owner);
}

bool PickClient(const forms::FormContext& context, const QString& field, const QString& value, const QString& condition,
                data::DataSet& dataSet, QWidget* owner)
{
    // The one lookup that passes a visibility condition; a blank filter adds nothing to the query.
    return Pick(kClient, context, field, value, condition, dataSet, owner, context.strClientRightFilter);
}

bool PickExpense(const forms::FormContext& context, const QString& field, const QString& value, const QString& condition,
                 data::DataSet& dataSet, QWidget* owner)
{
    return Pick(kExpense, context, field, value, condition, dataSet, owner);
}

bool PickRePay(const forms::FormContext& context, const QString& field, const QString& value, const QString& condition,
               data::DataSet& dataSet, QWidget* owner)
{
    // The result is taken before the names are translated, so translation has no influence on it.
    // The translation runs whether or not a row was found.
    const bool found = Pick(kRePay, context, field, value, condition, dataSet, owner);
    TranslateAccountNames(dataSet, QStringLiteral("AccSubjectName"));
    return found;
}

bool PickStore(const forms::FormContext& context, const QString& field, const QString& value, const QString& condition,
               data::DataSet& dataSet, QWidget* owner)
{
    return Pick(kStore, context, field, value, condition, dataSet, owner);
}

bool PickGoods(const forms::FormContext& context, const QString& field, const QString& value, const QString& condition,
               data::DataSet& dataSet, QWidget* owner)
{
    return Pick(kGoods, context, field, value, condition, dataSet, owner);
}

bool PickCard(const forms::FormContext& context, const QString& field, const QString& value, const QString& condition,
              data::DataSet& dataSet, QWidget* owner)
{
    return Pick(kCard, context, field, value, condition, dataSet, owner);
}

bool PickShop(const forms::FormContext& context, const QString& field, const QString& value, const QString& condition,
              data::DataSet& dataSet, QWidget* owner)
{
    return Pick(kShop, context, field, value, condition, dataSet, owner);
}

bool PickCashier(const forms::FormContext& context, const QString& field, const QString& value, const QString& condition,
                 data::DataSet& dataSet, QWidget* owner)
{
    return Pick(kCashier, context, field, value, condition, dataSet, owner);
}

// Does not go through Pick: there is no typed value to match, so the picker opens straight away.
bool PickDepartment(const forms::FormContext& context, data::DataSet& dataSet, QWidget* owner)
{
    if (!context.pickers)
        return false;
    const std::optional<windows::PickedValue> picked = context.pickers->pick(PickerKind::Department, owner);
    // An empty key counts as no choice. Returning before the open is what leaves the caller's
    // dataset as it was.
    if (!picked || picked->key.isEmpty())
        return false;
    dataSet.open(*context.connection, QStringLiteral("SELECT * FROM JBDepartMent WHERE DepartmentNo = ?"), {picked->key});
    return !dataSet.isEmpty();
}

} // namespace lumora::lookups
