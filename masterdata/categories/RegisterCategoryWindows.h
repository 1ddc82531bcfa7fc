#pragma once

#include <optional>

#include "framework/windows/SessionServices.h"

namespace lumora::masterdata {

// The six category windows against their menu entries (maintenance mode), and the category
// pickers of the kinds SupplierCategory, GoodsCategory, ClientCategory, ExpenseCategory and
// Department. A picker opens the category window in pick mode and returns the category's key,
// its name and, as the code, its AutoCode (the prefix that filters a list by the category).
void RegisterCategoryWindows(windows::WindowRegistry& registry, const windows::SessionServices& services);

// Opens the category window of the class in pick mode, modally; no value when nothing was picked.
std::optional<windows::PickedValue> PickCategory(const QString& className, const forms::FormContext& context, QWidget* owner);

} // namespace lumora::masterdata
