/*
 * Registers the company dialog and hands it what its own form context does not supply. The lambda
 * reads the services when the dialog is opened, so they must outlive the registration.
 */
#include "masterdata/company/RegisterCompanyWindows.h"

#include "masterdata/company/Organ.h"

namespace lumora::masterdata {

void RegisterCompanyWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    registry.registerWindow(QStringLiteral("TfrmOrgan"), [&services](QWidget* owner, const windows::WindowRequest&) {
        auto* organ = new TfrmOrgan(services.formContext(), owner);
        // SaveOrgan throws when this is null.
        organ->catalogue = services.catalogue;
        organ->setOrgDptNo = services.setOrgDptNo;
        organ->toggleDevelopmentMenu = services.toggleDevelopmentMenu;
        return organ;
    });
}

} // namespace lumora::masterdata
