/*
 * Connects the subsystems to the shell: the print service is installed first, then the shell's
 * window registry and session services go to one registration function after another. Both the
 * normal start and --list-windows run this, so a window registered here is available to both.
 */
#include "app/LumoraWindows.h"

#include "backoffice/admin/RegisterAdminWindows.h"
#include "backoffice/crm/RegisterCrmWindows.h"
#include "backoffice/messaging/RegisterMessagingWindows.h"
#include "backoffice/retail/RegisterRetailWindows.h"
#include "framework/metadata/RegisterMetadataWindows.h"
#include "masterdata/RegisterMasterDataWindows.h"
#include "reports/RegisterReportWindows.h"
#include "shell/desktop/RegisterDesktopWindows.h"
#include "stock/RegisterStockWindows.h"
#include "stock/production/RegisterProductionWindows.h"
#include "trade/RegisterTradeWindows.h"

namespace lumora::app {

void AssembleLumora(shell::LumoraMainWindow& shell, forms::PrintService& print)
{
    // Passed by address. Both callers declare the print service before the shell, so it is
    // destroyed after it.
    shell.setPrintService(&print);
    // A reference to the shell's own registry, from which --list-windows later reads the class
    // names.
    windows::WindowRegistry& registry = shell.registry();
    const windows::SessionServices& services = shell.services();
    shell::RegisterShellWindows(registry, services, shell);
    shell::RegisterDesktopWindows(registry, services);
    metadata::RegisterMetadataWindows(registry, services);
    admin::RegisterAdminWindows(registry, services);
    masterdata::RegisterMasterDataWindows(registry, services);
    trade::RegisterTradeWindows(registry, services);
    stock::RegisterStockWindows(registry, services);
    stock::production::RegisterProductionWindows(registry, services);
    reports::RegisterReportWindows(registry, services);
    crm::RegisterCrmWindows(registry, services);
    messaging::RegisterMessagingWindows(registry, services);
    retail::RegisterRetailWindows(registry, services);
}

} // namespace lumora::app
