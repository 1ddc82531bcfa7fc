#pragma once

#include <QString>

#include "documents/base/TfrmRootOrder.h"
#include "framework/windows/SessionServices.h"
#include "framework/windows/WindowRegistry.h"

namespace lumora::documents {

// Registers a document window: it opens on the document the request names (a query's drill-down,
// a generated document), else as the window opens by itself.
template <class Window>
void RegisterDocumentWindow(windows::WindowRegistry& registry, const windows::SessionServices& services, const QString& className)
{
    registry.registerWindow(className, [&services](QWidget* owner, const windows::WindowRequest& request) -> QWidget* {
        if (!request.orderNo.isEmpty())
            strOpenOrderNo = request.orderNo;
        return new Window(services.formContext(), owner);
    });
}

} // namespace lumora::documents
