/*
 * Translates the numbers used by filter conditions and header controls into picker kinds, and
 * keeps the table of pickers that serve those kinds. A subsystem registers a picker under a kind;
 * pick later finds it by that kind and runs it.
 */
#include "framework/windows/Pickers.h"

namespace lumora::windows {

std::optional<PickerKind> PickerKindOfFilterType(int typeValue)
{
    // The enum carries the same numbers, so a cast is enough: 12 becomes Supplier. 23 and 24 have
    // no kind, while Card (27) and Operator (100) are not filter kinds and give no value.
    if ((typeValue >= 10 && typeValue <= 22) || typeValue == 25 || typeValue == 26)
        return static_cast<PickerKind>(typeValue);
    return std::nullopt;
}

std::optional<PickerKind> PickerKindOfControlTag(int tag)
{
    switch (tag) {
    case 1:
        return PickerKind::Supplier;
    case 2:
        return PickerKind::Client;
    case 3:
    case 7:
    case 8:
        return PickerKind::Warehouse;
    case 4:
        return PickerKind::Account;
    case 5:
        return PickerKind::Department;
    case 6:
        return PickerKind::Salesman;
    case 60:
        return PickerKind::Employee;
    default:
        return std::nullopt;
    }
}

bool IsCategoryKind(PickerKind kind)
{
    switch (kind) {
    case PickerKind::SupplierCategory:
    case PickerKind::GoodsCategory:
    case PickerKind::ClientCategory:
    case PickerKind::ExpenseCategory:
    case PickerKind::Department:
        return true;
    default:
        return false;
    }
}

void PickerRegistry::registerPicker(PickerKind kind, Picker picker)
{
    // Registering a kind again replaces its earlier picker.
    m_pickers.insert(static_cast<int>(kind), std::move(picker));
}

void PickerRegistry::registerPicker(PickerKind kind, PlainPicker picker)
{
    // The wrapper drops the condition. Its three parameters fit only Picker, so this call reaches
    // the other overload and not this one again.
    registerPicker(kind, [picker = std::move(picker)](QWidget* owner, const QString& typed, const QString&) {
        return picker(owner, typed);
    });
}

bool PickerRegistry::hasPicker(PickerKind kind) const
{
    return m_pickers.contains(static_cast<int>(kind));
}

std::optional<PickedValue> PickerRegistry::pick(PickerKind kind, QWidget* owner, const QString& typed, const QString& condition)
{
    const auto it = m_pickers.constFind(static_cast<int>(kind));
    // A missing picker looks like a cancelled one to the caller; hasPicker tells them apart.
    if (it == m_pickers.constEnd())
        return std::nullopt;
    return (*it)(owner, typed, condition);
}

} // namespace lumora::windows
