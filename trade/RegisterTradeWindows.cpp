#include "trade/RegisterTradeWindows.h"

#include "documents/base/TfrmRootOrder.h"
#include "trade/orders/TfrmOrder.h"

namespace lumora::trade {

namespace {

// A document window shows the document the request names.
template <class Window>
void registerDocumentWindow(windows::WindowRegistry& registry, const windows::SessionServices& services, const QString& className)
{
    registry.registerWindow(className, [&services](QWidget* owner, const windows::WindowRequest& request) {
        if (!request.orderNo.isEmpty())
            documents::strOpenOrderNo = request.orderNo;
        return new Window(services.formContext(), owner);
    });
}

} // namespace

void RegisterTradeWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    registerDocumentWindow<TfrmBuyOrder>(registry, services, QStringLiteral("TfrmBuyOrder"));
    registerDocumentWindow<TfrmSaleOrder>(registry, services, QStringLiteral("TfrmSaleOrder"));
}

} // namespace lumora::trade
