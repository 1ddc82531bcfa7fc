#pragma once

#include <QString>

#include <functional>

#include "framework/forms/FormContext.h"
#include "framework/windows/RequestReceiver.h"
#include "framework/windows/SessionServices.h"
#include "framework/windows/WindowRegistry.h"

namespace lumora::documents {

// Makes a window from the session's form context of the moment, for its owner.
using WindowMaker = std::function<QWidget*(const forms::FormContext& context, QWidget* owner)>;

// The maker of a window class whose constructor takes the form context, the descriptions pointed
// at (a kind's or a side's, which live as long as the program) and the owner.
template <class Window, class... Description>
WindowMaker MakerOf(const Description*... descriptions)
{
    return [descriptions...](const forms::FormContext& context, QWidget* owner) -> QWidget* {
        return new Window(context, *descriptions..., owner);
    };
}

// Registers a window of the document subsystems, made by `make` when it is asked for. A window that
// takes requests (every document window) is handed the request before it opens, so that it opens on
// the document the request names (a query's drill-down, a generated document), else as it opens by
// itself.
inline void RegisterDocumentWindow(windows::WindowRegistry& registry, const windows::SessionServices& services, const QString& className,
                                   WindowMaker make)
{
    registry.registerWindow(className, [&services, make = std::move(make)](QWidget* owner, const windows::WindowRequest& request) {
        QWidget* window = make(services.formContext(), owner);
        windows::HandRequestTo(window, request);
        return window;
    });
}

} // namespace lumora::documents
