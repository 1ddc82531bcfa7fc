#include "backoffice/crm/RegisterCrmWindows.h"

#include "backoffice/crm/lookups/LookupWindows.h"
#include "backoffice/crm/share/ClientOwnerWizard.h"
#include "masterdata/bases/EditDialogRegistry.h"

namespace lumora::crm {

void RegisterCrmWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    using windows::WindowRequest;
    // The share and move wizards; a client code handed by the opener (orderNo) presets the list.
    const auto wizard = [&services](const OwnerWizardSide& side) {
        return [&services, &side](QWidget* owner, const WindowRequest& request) {
            auto* window = new TfrmClientOwnerWizard(services.formContext(), side, owner);
            if (!request.orderNo.isEmpty())
                window->PresetClientCode(request.orderNo);
            return window;
        };
    };
    registry.registerWindow(QStringLiteral("TfrmShareClient"), wizard(ShareClientSide()));
    registry.registerWindow(QStringLiteral("TfrmMoveClient"), wizard(MoveClientSide()));
    RegisterLookupDialogs(masterdata::SessionEditDialogs());
    registry.registerWindow(QStringLiteral("TfrmKHBaseData"), [&services](QWidget* owner, const WindowRequest&) {
        return new TfrmKHBaseData(services.formContext(), masterdata::SessionEditDialogs(), owner);
    });
}

} // namespace lumora::crm
