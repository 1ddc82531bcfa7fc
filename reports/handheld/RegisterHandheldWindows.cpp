/*
 * Registers a factory that builds the handheld print window on request; it holds the services by
 * reference, so they must outlive every call of the factory.
 */
#include "reports/handheld/RegisterHandheldWindows.h"

#include "reports/handheld/TfrmPDAPrint2.h"

namespace lumora::reports {

void RegisterHandheldWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    registry.registerWindow(QStringLiteral("TfrmPDAPrint2"), [&services](QWidget* owner, const windows::WindowRequest&) {
        return new TfrmPDAPrint2(services.formContext(),
                                 HandheldSetup{services.configIniPath, {services.homeFolder, services.installedDataFolder}}, owner);
    });
}

} // namespace lumora::reports
