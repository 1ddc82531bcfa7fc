/*
 * Enters the retail windows in the registry: setup and card windows through their own register
 * functions, then the sale order and the day-end windows directly.
 */
#include "backoffice/retail/RegisterRetailWindows.h"

#include "backoffice/retail/cards/CardWindows.h"
#include "backoffice/retail/dayend/DayEndWindows.h"
#include "backoffice/retail/setup/SetupWindows.h"
#include "backoffice/retail/tickets/TicketWindows.h"
#include "documents/base/DocumentWindowFactory.h"

namespace lumora::retail {

void RegisterRetailWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    RegisterRetailSetupWindows(registry, services);
    RegisterRetailCardWindows(registry, services);
    // Tickets and the day-end.
    documents::RegisterDocumentWindow(registry, services, QStringLiteral("TfrmQTSaleOrder"), documents::MakerOf<TfrmQTSaleOrder>());
    // The factory keeps a reference to services, which must outlive it, and asks for the form
    // context each time the window is opened.
    registry.registerWindow(QStringLiteral("TfrmQTOnOverLog"), [&services](QWidget* owner, const windows::WindowRequest&) {
        return new TfrmQTOnOverLog(services.formContext(), owner);
    });
    registry.registerWindow(QStringLiteral("TfrmQTDaySale_Total"), [&services](QWidget* owner, const windows::WindowRequest&) {
        return new TfrmQTDaySale_Total(services.formContext(), owner);
    });
}

} // namespace lumora::retail
