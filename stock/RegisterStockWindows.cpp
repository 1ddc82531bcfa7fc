#include "stock/RegisterStockWindows.h"

#include "documents/base/TfrmRootOrder.h"
#include "stock/cash/TfrmCWExpense.h"

namespace lumora::stock {

namespace {

// A document window, opened on the document the request names (drill-downs).
template <typename Window>
void registerDocument(windows::WindowRegistry& registry, const windows::SessionServices& services, const QString& className)
{
    registry.registerWindow(className, [&services](QWidget* owner, const windows::WindowRequest& request) -> QWidget* {
        documents::strOpenOrderNo = request.orderNo;
        return new Window(services.formContext(), owner);
    });
}

} // namespace

void RegisterStockWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    registerDocument<cash::TfrmCWExpense>(registry, services, QStringLiteral("TfrmCWExpense"));
    registerDocument<cash::TfrmCWIncome>(registry, services, QStringLiteral("TfrmCWIncome"));
    registerDocument<cash::TfrmCWBank>(registry, services, QStringLiteral("TfrmCWBank"));
}

} // namespace lumora::stock
