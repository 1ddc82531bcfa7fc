/*
 * Ties the three count windows to their class names in the registry, so that a window is built for
 * its owner when the registry calls the stored factory.
 */
#include "stock/counts/RegisterCountWindows.h"

#include "stock/counts/TfrmCKAllCheck.h"
#include "stock/counts/TfrmCKCheck.h"
#include "stock/counts/TfrmCKInputCheck.h"

namespace lumora::stock::counts {

namespace {

template <class Window>
void registerDocument(windows::WindowRegistry& registry, const windows::SessionServices& services, const char* className)
{
    // The factory holds services by reference, so the services must outlive every window request.
    // The order number is set before the window is constructed.
    registry.registerWindow(QLatin1String(className), [&services](QWidget* owner, const windows::WindowRequest& request) {
        documents::strOpenOrderNo = request.orderNo;
        return new Window(services.formContext(), owner);
    });
}

} // namespace

void RegisterCountWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    registerDocument<TfrmCKCheck>(registry, services, "TfrmCKCheck");
    registerDocument<TfrmCKAllCheck>(registry, services, "TfrmCKAllCheck");
    registerDocument<TfrmCKInputCheck>(registry, services, "TfrmCKInputCheck");
}

} // namespace lumora::stock::counts
