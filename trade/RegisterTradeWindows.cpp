#include "trade/RegisterTradeWindows.h"

#include "documents/base/DocumentWindowFactory.h"
#include "trade/orders/TfrmOrder.h"

namespace lumora::trade {

using documents::RegisterDocumentWindow;

void RegisterTradeWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    RegisterDocumentWindow<TfrmBuyOrder>(registry, services, QStringLiteral("TfrmBuyOrder"));
    RegisterDocumentWindow<TfrmSaleOrder>(registry, services, QStringLiteral("TfrmSaleOrder"));
}

} // namespace lumora::trade
