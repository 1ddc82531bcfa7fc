#include "trade/RegisterTradeWindows.h"

#include "documents/base/DocumentWindowFactory.h"
#include "trade/checks/TfrmCheckBill.h"
#include "trade/expenses/TfrmExpense.h"
#include "trade/orders/TfrmOrder.h"
#include "trade/payments/TfrmPay.h"
#include "trade/returns/TfrmReturnOrder.h"

namespace lumora::trade {

using documents::RegisterDocumentWindow;

void RegisterTradeWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    RegisterDocumentWindow<TfrmBuyOrder>(registry, services, QStringLiteral("TfrmBuyOrder"));
    RegisterDocumentWindow<TfrmSaleOrder>(registry, services, QStringLiteral("TfrmSaleOrder"));
    RegisterDocumentWindow<TfrmBuyReturnOrder>(registry, services, QStringLiteral("TfrmBuyReturnOrder"));
    RegisterDocumentWindow<TfrmSaleReturnOrder>(registry, services, QStringLiteral("TfrmSaleReturnOrder"));
    RegisterDocumentWindow<TfrmCKJHOrder>(registry, services, QStringLiteral("TfrmCKJHOrder"));
    RegisterDocumentWindow<TfrmCKXSOrder>(registry, services, QStringLiteral("TfrmCKXSOrder"));
    RegisterDocumentWindow<TfrmJHExpense>(registry, services, QStringLiteral("TfrmJHExpense"));
    RegisterDocumentWindow<TfrmXSExpense>(registry, services, QStringLiteral("TfrmXSExpense"));
    RegisterDocumentWindow<TfrmJHPay>(registry, services, QStringLiteral("TfrmJHPay"));
    RegisterDocumentWindow<TfrmXSPay>(registry, services, QStringLiteral("TfrmXSPay"));
}

} // namespace lumora::trade
