/*
 * Registers a factory that builds the barcode label dialog on request; the services are captured
 * by reference and must outlive its use.
 */
#include "reports/labels/RegisterLabelWindows.h"

#include "reports/labels/TfrmPrintBarcode.h"

namespace lumora::reports {

void RegisterLabelWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    registry.registerWindow(QStringLiteral("TfrmPrintBarcode"), [&services](QWidget* owner, const windows::WindowRequest&) {
        return new TfrmPrintBarcode(services.formContext(), owner);
    });
}

} // namespace lumora::reports
