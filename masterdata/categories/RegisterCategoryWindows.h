#pragma once

#include <optional>

#include "framework/windows/SessionServices.h"

namespace lumora::masterdata {

// The category windows against their visible menu entries (maintenance mode; the accounting
// subjects, whose menu entry is hidden, are made by CreateCategoryWindow), and the category
// pickers of the kinds SupplierCategory, GoodsCategory, ClientCategory, ExpenseCategory and
// Department. A picker opens the category window in pick mode and returns the category's key,
// its name and, as the code, its AutoCode (the prefix that filters a list by the category).
void RegisterCategoryWindows(windows::WindowRegistry& registry, const windows::SessionServices& services);

// Opens the category window of the class in pick mode, modally; no value when nothing was picked.
std::optional<windows::PickedValue> PickCategory(const QString& className, const forms::FormContext& context, QWidget* owner);

} // namespace lumora::masterdata
