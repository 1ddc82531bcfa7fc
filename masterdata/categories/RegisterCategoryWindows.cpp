/*
 * Registers a maintenance window for each category table and, when the session has a picker
 * registry, a modal pick for each of the listed picker kinds. Both routes create their window
 * through CreateCategoryWindow and differ in its pick mode flag. The registered lambdas keep a
 * reference to the services and read them when a window is opened, so the services must outlive
 * the registrations.
 */
#include "masterdata/categories/RegisterCategoryWindows.h"

#include <memory>

#include "masterdata/categories/CategoryWindows.h"

namespace lumora::masterdata {

std::optional<windows::PickedValue> PickCategory(const QString& className, const forms::FormContext& context, QWidget* owner)
{
    // The window is deleted on return although it has an owner; left to the owner, it would stay
    // in memory, closed, until the owner goes.
    std::unique_ptr<TfrmTypeBase> window(CreateCategoryWindow(className, context, true, owner));
    if (!window)
        return std::nullopt;
    window->exec();
    return window->picked();
}

void RegisterCategoryWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    for (const CategoryTable& table : CategoryTables()) {
        const QString className = table.windowClass;
        registry.registerWindow(className, [&services, className](QWidget* owner, const windows::WindowRequest&) -> QWidget* {
            TfrmTypeBase* window = CreateCategoryWindow(className, services.formContext(), false, owner);
            // The cast gives null for the other category classes and for a null window alike.
            if (auto* department = qobject_cast<TfrmDepartMent*>(window))
                department->toggleDevelopmentMenu = services.toggleDevelopmentMenu;
            return window;
        });
    }
    // The maintenance windows are registered by now, so a session without pickers still has them.
    if (!services.pickers)
        return;
    const std::pair<windows::PickerKind, const CategoryTable*> kinds[] = {
        {windows::PickerKind::SupplierCategory, &SupplierTypeTable()},
        {windows::PickerKind::GoodsCategory, &GoodsTypeTable()},
        {windows::PickerKind::ClientCategory, &ClientTypeTable()},
        {windows::PickerKind::ExpenseCategory, &ExpenseTypeTable()},
        {windows::PickerKind::Department, &DepartmentTable()},
    };
    for (const auto& [kind, table] : kinds) {
        const QString className = table->windowClass;
        services.pickers->registerPicker(kind, [&services, className](QWidget* owner, const QString&) {
            return PickCategory(className, services.formContext(), owner);
        });
    }
}

} // namespace lumora::masterdata
