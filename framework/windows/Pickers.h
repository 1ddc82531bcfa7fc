#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace lumora::windows {

// A record the operator picked: its key (written into SQL and rows), the text shown and its
// user code, where the record has one.
struct PickedValue {
    QString key;
    QString text;
    QString code;
};

// The kinds of picker of the session. The master-data kinds carry the value kinds of the filter
// conditions (XTFCondition.TypeValue) as their numbers.
enum class PickerKind {
    Goods = 10,
    Client = 11,
    Supplier = 12,
    Warehouse = 13,
    Salesman = 14,
    Employee = 15,
    Expense = 16,
    Account = 17, // settlement accounts
    Shop = 18,
    Cashier = 19,
    SupplierCategory = 20,
    GoodsCategory = 21,
    ClientCategory = 22,
    ExpenseCategory = 25,
    Department = 26,
    Card = 27, // member and stored-value cards
    Operator = 100,
};

// The picker kind of a filter value kind (XTFCondition.TypeValue); none for the kinds that are
// typed or chosen from a list.
std::optional<PickerKind> PickerKindOfFilterType(int typeValue);
// The kinds that pick a category of a tree; their picked value's code is its path code (AutoCode).
bool IsCategoryKind(PickerKind kind);
// The picker kind of a header lookup control by its Tag (1 supplier, 2 client, 3 warehouse,
// 4 settlement account, 5 department, 6 salesman, 7 issuing and 8 receiving warehouse,
// 60 employee); none for other tags.
std::optional<PickerKind> PickerKindOfControlTag(int tag);

// The pickers of the session, keyed by kind: the filter dialog, the lookups of header controls
// and the administration windows use the same ones.
class PickerService {
public:
    virtual ~PickerService() = default;
    virtual bool hasPicker(PickerKind kind) const = 0;
    // Runs the picker of the kind, starting from the typed text and offering only the rows the
    // condition (a WHERE fragment built by the condition builder; empty for all) allows; no value
    // when the operator cancelled or no picker serves the kind.
    virtual std::optional<PickedValue> pick(PickerKind kind, QWidget* owner, const QString& typed = {},
                                            const QString& condition = {}) = 0;
};

// A picker service filled by registration: each subsystem registers the pickers it builds.
class PickerRegistry : public PickerService {
public:
    using Picker = std::function<std::optional<PickedValue>(QWidget* owner, const QString& typed, const QString& condition)>;
    // A picker that takes no condition (category trees, which offer every node).
    using PlainPicker = std::function<std::optional<PickedValue>(QWidget* owner, const QString& typed)>;

    void registerPicker(PickerKind kind, Picker picker);
    void registerPicker(PickerKind kind, PlainPicker picker);
    bool hasPicker(PickerKind kind) const override;
    std::optional<PickedValue> pick(PickerKind kind, QWidget* owner, const QString& typed = {},
                                    const QString& condition = {}) override;

private:
    QHash<int, Picker> m_pickers;
};

} // namespace lumora::windows
