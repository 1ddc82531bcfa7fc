#pragma once

#include "shell/menu/WindowRegistry.h"

class QMdiArea;
class QWidget;

namespace lumora::shell {

// Opens the window of a menu entry by its rule: single (an open window of the form name is
// brought forward and handed the request, else one is created), new on every click, or modal
// (shown modally, released when it closes).
class WindowOpener {
public:
    WindowOpener(QWidget* mainWindow, QMdiArea* workArea, const WindowRegistry& registry);

    // The window opened or brought forward; null for a modal dialog (already closed), an unknown
    // entry or a window that is not built yet.
    QWidget* open(const QString& menuItem);
    // The window of a class, by the rule of the first menu entry that opens it (one per form
    // name for a class no entry names); the request goes to its factory.
    QWidget* openClass(const QString& className, const WindowRequest& request);
    // A window of the class opened for the owner (WindowLauncher::openOwned).
    QWidget* openOwned(const QString& className, const WindowRequest& request, QWidget* owner);

    // An open window of that form name: a child of the work area or a free-standing window owned
    // by the main window.
    QWidget* findOpenForm(const QString& formName) const;

private:
    QWidget* open(const WindowFactory& factory, const QString& className, OpenRule rule, bool applicationOwner,
                  const WindowRequest& request);
    QWidget* bringForward(QWidget* open);
    QWidget* show(QWidget* window);

    QWidget* m_mainWindow;
    QMdiArea* m_workArea;
    const WindowRegistry& m_registry;
};

} // namespace lumora::shell
