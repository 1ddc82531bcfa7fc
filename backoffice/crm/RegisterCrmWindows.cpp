/*
 * Connects the customer windows' class names to factories that build them on request. The customer
 * window gets list services, while the lookup dialogs go into the session's shared edit-dialog
 * registry. The factories refer to the session services, which must outlive them.
 */
#include "backoffice/crm/RegisterCrmWindows.h"

#include "backoffice/crm/lookups/LookupWindows.h"
#include "backoffice/crm/records/ClientManage.h"
#include "backoffice/crm/share/ClientOwnerWizard.h"
#include "masterdata/bases/EditDialogRegistry.h"

namespace lumora::crm {

void RegisterCrmWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    masterdata::ListServices lists;
    lists.dialogs = &masterdata::SessionEditDialogs();
    // Asks the registry at call time, so windows registered later are found too; the registry must
    // outlive this callback.
    lists.windowBuilt = [&registry](const QString& windowClass) { return registry.hasFactory(windowClass); };
    // The list services are captured by copy, because the local variable is gone when the factory
    // runs.
    registry.registerWindow(QStringLiteral("TfrmClientManage"), [&services, lists](QWidget* owner, const windows::WindowRequest&) {
        return new TfrmClientManage(services.formContext(), lists, owner);
    });

    // The share and move wizards and the customer lookups.
    registry.registerWindow(QStringLiteral("TfrmShareClient"), [&services](QWidget* owner, const windows::WindowRequest&) {
        return new TfrmClientOwnerWizard(services.formContext(), ShareClientSide(), owner);
    });
    registry.registerWindow(QStringLiteral("TfrmMoveClient"), [&services](QWidget* owner, const windows::WindowRequest&) {
        return new TfrmClientOwnerWizard(services.formContext(), MoveClientSide(), owner);
    });
    RegisterLookupDialogs(masterdata::SessionEditDialogs());
    registry.registerWindow(QStringLiteral("TfrmKHBaseData"), [&services](QWidget* owner, const windows::WindowRequest&) {
        return new TfrmKHBaseData(services.formContext(), masterdata::SessionEditDialogs(), owner);
    });
}

} // namespace lumora::crm
