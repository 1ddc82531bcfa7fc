#include "backoffice/crm/RegisterCrmWindows.h"

#include "backoffice/crm/records/ClientManage.h"
#include "masterdata/bases/EditDialogRegistry.h"

namespace lumora::crm {

void RegisterCrmWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    masterdata::ListServices lists;
    lists.dialogs = &masterdata::SessionEditDialogs();
    lists.windowBuilt = [&registry](const QString& windowClass) { return registry.hasFactory(windowClass); };
    registry.registerWindow(QStringLiteral("TfrmClientManage"), [&services, lists](QWidget* owner, const windows::WindowRequest&) {
        return new TfrmClientManage(services.formContext(), lists, owner);
    });
}

} // namespace lumora::crm
