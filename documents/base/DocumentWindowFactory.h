#pragma once

#include <QString>

#include "documents/base/TfrmRootOrder.h"
#include "framework/windows/SessionServices.h"
#include "framework/windows/WindowRegistry.h"

namespace lumora::documents {

// Registers a document window made by `make(owner)`: it opens on the document the request names
// (a query's drill-down, a generated document), else as the window opens by itself.
template <class Make>
void RegisterDocumentWindow(windows::WindowRegistry& registry, const QString& className, Make make)
{
    registry.registerWindow(className, [make](QWidget* owner, const windows::WindowRequest& request) -> QWidget* {
        strOpenOrderNo = request.orderNo;
        return make(owner);
    });
}

// The same for a window made from the session's form context alone.
template <class Window>
void RegisterDocumentWindow(windows::WindowRegistry& registry, const windows::SessionServices& services, const QString& className)
{
    RegisterDocumentWindow(registry, className, [&services](QWidget* owner) { return new Window(services.formContext(), owner); });
}

} // namespace lumora::documents
