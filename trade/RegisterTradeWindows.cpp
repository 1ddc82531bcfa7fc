#include "trade/RegisterTradeWindows.h"

#include "trade/checks/TfrmCheckBill.h"

namespace lumora::trade {

void RegisterTradeWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    registry.registerWindow(QStringLiteral("TfrmCKJHOrder"), [&services](QWidget* owner, const windows::WindowRequest&) {
        return new TfrmCKJHOrder(services.formContext(), owner);
    });
    registry.registerWindow(QStringLiteral("TfrmCKXSOrder"), [&services](QWidget* owner, const windows::WindowRequest&) {
        return new TfrmCKXSOrder(services.formContext(), owner);
    });
}

} // namespace lumora::trade
