/*
 * Pairs the class names of the purchasing and sales windows with functions that make them, and
 * registers the pairs one by one with the session's services.
 */
#include "trade/RegisterTradeWindows.h"

#include <utility>

#include "documents/base/DocumentWindowFactory.h"
#include "trade/checks/TfrmCheckBill.h"
#include "trade/expenses/TfrmExpense.h"
#include "trade/orders/TfrmOrder.h"
#include "trade/payments/TfrmPay.h"
#include "trade/returns/TfrmReturnOrder.h"

namespace lumora::trade {

using documents::MakerOf;

void RegisterTradeWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    // A name here has to match the one in the document's own description: "TfrmCKJHOrder", for
    // example, is also the class name that ReceiptKind() is built with. A new window needs its
    // pair in this table.
    const std::pair<QString, documents::WindowMaker> windows[] = {
        {QStringLiteral("TfrmBuyOrder"), MakerOf<TfrmBuyOrder>()},
        {QStringLiteral("TfrmSaleOrder"), MakerOf<TfrmSaleOrder>()},
        {QStringLiteral("TfrmBuyReturnOrder"), MakerOf<TfrmBuyReturnOrder>()},
        {QStringLiteral("TfrmSaleReturnOrder"), MakerOf<TfrmSaleReturnOrder>()},
        {QStringLiteral("TfrmCKJHOrder"), MakerOf<TfrmCKJHOrder>()},
        {QStringLiteral("TfrmCKXSOrder"), MakerOf<TfrmCKXSOrder>()},
        {QStringLiteral("TfrmJHExpense"), MakerOf<TfrmJHExpense>()},
        {QStringLiteral("TfrmXSExpense"), MakerOf<TfrmXSExpense>()},
        {QStringLiteral("TfrmJHPay"), MakerOf<TfrmJHPay>()},
        {QStringLiteral("TfrmXSPay"), MakerOf<TfrmXSPay>()},
    };
    // All entries take the same route, so nothing here depends on the kind of document.
    for (const auto& [className, make] : windows)
        documents::RegisterDocumentWindow(registry, services, className, make);
}

} // namespace lumora::trade
