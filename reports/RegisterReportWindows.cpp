/*
 * Registers one window factory per query declaration, then has the label and handheld windows
 * added to the same registry.
 */
#include "reports/RegisterReportWindows.h"

#include "reports/handheld/RegisterHandheldWindows.h"
#include "reports/labels/RegisterLabelWindows.h"
#include "reports/queries/TfrmDeclaredQuery.h"

namespace lumora::reports {

void RegisterReportWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    for (const QueryDeclaration& declaration : QueryDeclarations()) {
        // The factory holds services and declaration by reference and runs later, so both must
        // outlive its use. The pending texts are set before the caller gets the window.
        registry.registerWindow(declaration.className, [&services, &declaration](QWidget* owner, const windows::WindowRequest& request) {
            auto* window = new TfrmDeclaredQuery(services.formContext(), declaration, owner);
            window->strPendingQuery = request.strPendingQuery;
            window->strPendingExplain = request.strPendingExplain;
            return window;
        });
    }
    RegisterLabelWindows(registry, services);
    RegisterHandheldWindows(registry, services);
}

} // namespace lumora::reports
