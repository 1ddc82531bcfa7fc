#include "trade/RegisterTradeWindows.h"

#include "documents/base/TfrmRootOrder.h"
#include "trade/expenses/TfrmExpense.h"
#include "trade/payments/TfrmPay.h"

namespace lumora::trade {

namespace {

// A document window of the class, showing the requested document when one is named.
template <class Window>
void registerDocument(windows::WindowRegistry& registry, const windows::SessionServices& services, const QString& className)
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
    registerDocument<TfrmJHExpense>(registry, services, QStringLiteral("TfrmJHExpense"));
    registerDocument<TfrmXSExpense>(registry, services, QStringLiteral("TfrmXSExpense"));
    registerDocument<TfrmJHPay>(registry, services, QStringLiteral("TfrmJHPay"));
    registerDocument<TfrmXSPay>(registry, services, QStringLiteral("TfrmXSPay"));
}

} // namespace lumora::trade
