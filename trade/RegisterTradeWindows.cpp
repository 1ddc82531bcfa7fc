#include "trade/RegisterTradeWindows.h"

#include "documents/base/TfrmRootOrder.h"
#include "trade/returns/TfrmReturnOrder.h"

namespace lumora::trade {

namespace {

// A document window showing the requested document (none: the last state of an empty window).
template <class Window>
void registerDocumentWindow(windows::WindowRegistry& registry, const windows::SessionServices& services, const QString& className)
{
    registry.registerWindow(className, [&services](QWidget* owner, const windows::WindowRequest& request) -> QWidget* {
        documents::strOpenOrderNo = request.orderNo;
        return new Window(services.formContext(), owner);
    });
}

} // namespace

void RegisterTradeWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    registerDocumentWindow<TfrmBuyReturnOrder>(registry, services, QStringLiteral("TfrmBuyReturnOrder"));
    registerDocumentWindow<TfrmSaleReturnOrder>(registry, services, QStringLiteral("TfrmSaleReturnOrder"));
}

} // namespace lumora::trade
