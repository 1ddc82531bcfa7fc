/*
 * Passes one call on to the registration functions of the master-data areas, handing the window
 * registry and the session services to those that take them.
 */
#include "masterdata/RegisterMasterDataWindows.h"

#include "masterdata/bases/EditDialogRegistry.h"
#include "masterdata/categories/RegisterCategoryWindows.h"
#include "masterdata/company/RegisterCompanyWindows.h"
#include "masterdata/goods/RegisterGoodsDialogs.h"
#include "masterdata/goods/RegisterMasterDataLists.h"
#include "masterdata/import/RegisterImportWindows.h"
#include "masterdata/partners/RegisterPartnerDialogs.h"
#include "masterdata/pickers/RegisterMasterDataPickers.h"
#include "masterdata/places/RegisterPlaceDialogs.h"

namespace lumora::masterdata {

void RegisterMasterDataWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    RegisterCategoryWindows(registry, services);
    RegisterMasterDataLists(registry, services);
    RegisterMasterDataPickers(registry, services);
    // Place dialogs are put into the one registry that SessionEditDialogs() returns, the same
    // object on each call, so lists that use it find them by class name.
    RegisterPlaceDialogs(SessionEditDialogs());
    RegisterCompanyWindows(registry, services);
    RegisterGoodsDialogs(services);
    RegisterImportWindows(registry, services);
    RegisterPartnerDialogs();
}

} // namespace lumora::masterdata
