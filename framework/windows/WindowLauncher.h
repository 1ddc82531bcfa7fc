#pragma once

#include <QString>

#include "framework/windows/WindowRegistry.h"

class QWidget;

namespace lumora::windows {

// Opens the windows of the session by class name, by the same rules as the main menu: one window
// per form name unless the class opens anew on every click, dialogs modally.
class WindowLauncher {
public:
    virtual ~WindowLauncher() = default;
    // The window opened or brought forward; null for a modal dialog (already closed), a class
    // that is not registered, or when no main window is there to own it.
    virtual QWidget* openWindow(const QString& className, const WindowRequest& request = {}) = 0;
    // A window opened for another one (a drill-down target): no single-instance rule, but one
    // window of the class per owner; the owner's earlier one is closed first, and when it refuses
    // to close (unsaved input) nothing opens. It closes when its owner goes. Null when nothing
    // opened.
    virtual QWidget* openOwned(const QString& className, const WindowRequest& request, QWidget* owner) = 0;
    // An open window of that form name ("frmBuyOrder"), compared without regard to case.
    virtual QWidget* findOpenWindow(const QString& formName) const = 0;
};

} // namespace lumora::windows
