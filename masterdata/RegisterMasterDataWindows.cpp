#include "masterdata/RegisterMasterDataWindows.h"

#include "masterdata/categories/RegisterCategoryWindows.h"
#include "masterdata/goods/RegisterMasterDataLists.h"
#include "masterdata/partners/RegisterPartnerDialogs.h"
#include "masterdata/pickers/RegisterMasterDataPickers.h"

namespace lumora::masterdata {

void RegisterMasterDataWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    RegisterCategoryWindows(registry, services);
    RegisterMasterDataLists(registry, services);
    RegisterMasterDataPickers(registry, services);
    RegisterPartnerDialogs();
}

} // namespace lumora::masterdata
