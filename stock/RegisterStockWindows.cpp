#include "stock/RegisterStockWindows.h"

#include "stock/assembly/TfrmCKAssembly.h"
#include "stock/cost/TfrmAdjCostPrice.h"
#include "stock/cost/TfrmCKAdjPrice.h"

namespace lumora::stock {

void RegisterStockWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    for (const AssemblyKind kind : {AssemblyKind::Assembly, AssemblyKind::Dismantling}) {
        const AssemblySide& side = AssemblySideOf(kind);
        registry.registerWindow(side.className, [&services, &side](QWidget* owner, const windows::WindowRequest&) {
            return new TfrmCKAssembly(services.formContext(), side, owner);
        });
    }
    registry.registerWindow(QStringLiteral("TfrmCKAdjPrice"), [&services](QWidget* owner, const windows::WindowRequest&) {
        return new TfrmCKAdjPrice(services.formContext(), owner);
    });
    registry.registerWindow(QStringLiteral("TfrmAdjCostPrice"), [&services](QWidget* owner, const windows::WindowRequest&) {
        return new TfrmAdjCostPrice(services.formContext(), owner);
    });
}

} // namespace lumora::stock
