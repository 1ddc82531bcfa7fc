#include "stock/production/RegisterProductionWindows.h"

#include "stock/production/bom/TfrmSCBom.h"

namespace lumora::stock::production {

void RegisterProductionWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    // Each production window adds its registration here.
    registry.registerWindow(QStringLiteral("TfrmSCBom"),
                            [&services](QWidget* owner, const windows::WindowRequest&) { return new TfrmSCBom(services.formContext(), owner); });
}

} // namespace lumora::stock::production
