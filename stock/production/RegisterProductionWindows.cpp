#include "stock/production/RegisterProductionWindows.h"

#include "documents/base/DocumentWindowFactory.h"
#include "stock/production/orders/TfrmSCMPlan.h"
#include "stock/production/orders/TfrmSCManuOrder.h"

namespace lumora::stock::production {

void RegisterProductionWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    // Each production window adds its registration here.
    documents::RegisterDocumentWindow(registry, services, QStringLiteral("TfrmSCMPlan"), documents::MakerOf<TfrmSCMPlan>());
    documents::RegisterDocumentWindow(registry, services, QStringLiteral("TfrmSCManuOrder"), documents::MakerOf<TfrmSCManuOrder>());
}

} // namespace lumora::stock::production
