#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace lumora::windows {

// How a window opens a document: new, edited or only shown.
enum class OpenMode { Default, New, Edit, View };

// What the opener of a window hands its factory besides the owner. Every member has a default, so
// a request names only what it sets: {.orderNo = number}.
struct WindowRequest {
    QString menuItem = {};   // the menu entry that asked for the window (empty when a window asked)
    int page = 0;            // the page a multi-page dialog opens on (0: its default)
    OpenMode mode = OpenMode::Default;
    QString orderNo = {};    // the document to show
    int side = 0;            // the side of a purchase/sales twin (0: the window's own)
    QString strPendingQuery = {};   // an extra list condition applied when the window is shown
    QString strPendingExplain = {}; // the explanation of strPendingQuery (query windows show it)
};

// Creates a window; the owner is the main window (null for dialogs owned by the application).
// A window that wants to be a free-standing window sets Qt::Window (dialogs are); any other
// widget becomes a child window of the main window's work area.
using WindowFactory = std::function<QWidget*(QWidget* owner, const WindowRequest& request)>;

// Maps each window class to its factory. Every subsystem registers the windows it builds, once
// at start.
class WindowRegistry {
public:
    virtual ~WindowRegistry() = default;

    void registerWindow(const QString& className, WindowFactory factory);
    void unregisterWindow(const QString& className);
    bool hasFactory(const QString& className) const;
    // The factory of the class; null when it is not registered.
    const WindowFactory* factory(const QString& className) const;
    // The registered classes, sorted.
    QStringList classNames() const;

private:
    QHash<QString, WindowFactory> m_factories;
};

// The form name of a window class: the class name without its leading "T".
QString FormNameOfClass(const QString& className);

} // namespace lumora::windows
