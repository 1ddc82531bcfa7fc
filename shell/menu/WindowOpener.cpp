/*
 * Creates windows through registered factories and places them by opening rule and window type.
 * The routes by menu entry and by class meet in the private open(), which reuses a window, runs it
 * modally or passes a new one to show(); openOwned reaches show() by its own path. Object names
 * carry the form name by which an open window is found again, and two dynamic properties tie an
 * owned window to its owner and class.
 */
#include "shell/menu/WindowOpener.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "framework/windows/RequestReceiver.h"

namespace lumora::shell {

WindowOpener::WindowOpener(QWidget* mainWindow, QMdiArea* workArea, const WindowRegistry& registry)
    : m_mainWindow(mainWindow), m_workArea(workArea), m_registry(registry)
{
}

QWidget* WindowOpener::findOpenForm(const QString& formName) const
{
    for (QMdiSubWindow* sub : m_workArea->subWindowList())
        if (sub->widget() && sub->widget()->objectName().compare(formName, Qt::CaseInsensitive) == 0)
            return sub->widget();
    // Free-standing windows are not in the work area's list; those closed but not yet deleted are
    // passed over as invisible.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->parentWidget() == m_mainWindow &&
            top->objectName().compare(formName, Qt::CaseInsensitive) == 0)
            return top;
    return nullptr;
}

QWidget* WindowOpener::open(const QString& menuItem)
{
    const WindowRegistry::Entry entry = m_registry.entry(menuItem);
    if (!entry.item || !entry.factory)
        return nullptr;
    const MenuItemDef& def = *entry.item;
    WindowRequest request;
    request.menuItem = def.name;
    request.page = def.page;
    return open(*entry.factory, def.target, def.rule, def.applicationOwner, request);
}

QWidget* WindowOpener::openClass(const QString& className, const WindowRequest& request)
{
    const WindowFactory* factory = m_registry.factory(className);
    if (!factory)
        return nullptr;
    // The first menu entry for the class decides rule and owner; a class outside the menu opens as
    // Single under the main window.
    const MenuItemDef* def = m_registry.itemOfClass(className);
    return open(*factory, className, def ? def->rule : OpenRule::Single, def && def->applicationOwner, request);
}

namespace {
constexpr char kOwner[] = "lumoraOwner";
constexpr char kOwnedClass[] = "lumoraOwnedClass";

QWidget* ownedWindow(QMdiArea* workArea, QWidget* mainWindow, QWidget* owner, const QString& className)
{
    const auto matches = [&](QWidget* window) {
        return window && window->property(kOwner).value<QObject*>() == owner && window->property(kOwnedClass).toString() == className;
    };
    for (QMdiSubWindow* sub : workArea->subWindowList())
        if (matches(sub->widget()))
            return sub->widget();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->parentWidget() == mainWindow && matches(top))
            return top;
    return nullptr;
}
} // namespace

QWidget* WindowOpener::openOwned(const QString& className, const WindowRequest& request, QWidget* owner)
{
    const WindowFactory* factory = m_registry.factory(className);
    if (!factory || !owner)
        return nullptr;
    // One window per owner and class: an earlier one is closed first, and if it refuses to close,
    // the new one is not opened.
    if (QWidget* earlier = ownedWindow(m_workArea, m_mainWindow, owner, className)) {
        if (!earlier->close())
            return nullptr;
        // Closing hands the frame over for deletion; the drill goes on with a window of its own.
        earlier->setProperty(kOwner, QVariant());
    }
    QWidget* window = (*factory)(m_mainWindow, request);
    if (!window)
        return nullptr;
    if (window->objectName().isEmpty())
        window->setObjectName(FormNameOfClass(className));
    window->setProperty(kOwner, QVariant::fromValue<QObject*>(owner));
    window->setProperty(kOwnedClass, className);
    QPointer<QWidget> target(window);
    // With the window as context, the connection ends when the window is deleted before its owner.
    QObject::connect(owner, &QObject::destroyed, window, [target] {
        if (target)
            target->close();
    });
    return show(window);
}

QWidget* WindowOpener::bringForward(QWidget* open)
{
    // A window in the work area is wrapped in a QMdiSubWindow, and it is this frame that must be
    // shown and activated.
    QWidget* frame = open->parentWidget() && qobject_cast<QMdiSubWindow*>(open->parentWidget()) ? open->parentWidget() : open;
    if (frame != open && m_workArea->viewMode() == QMdiArea::TabbedView)
        frame->showMaximized();
    else
        frame->showNormal();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame))
        m_workArea->setActiveSubWindow(sub);
    else
        frame->activateWindow();
    frame->raise();
    return open;
}

QWidget* WindowOpener::open(const WindowFactory& factory, const QString& className, OpenRule rule, bool applicationOwner,
                            const WindowRequest& request)
{
    const QString formName = FormNameOfClass(className);
    if (rule == OpenRule::Single) {
        if (QWidget* open = findOpenForm(formName)) {
            bringForward(open);
            windows::HandRequestTo(open, request);
            return open;
        }
    }

    // A widget without a parent is a window of its own, so show() leaves it outside the work area.
    QWidget* owner = applicationOwner ? nullptr : m_mainWindow;
    QWidget* window = factory(owner, request);
    if (!window)
        return nullptr;
    if (window->objectName().isEmpty())
        window->setObjectName(formName);

    if (rule == OpenRule::Modal) {
        if (auto* dialog = qobject_cast<QDialog*>(window)) {
            // A dialog that deletes itself on closing clears the guard, and deleting null does
            // nothing; otherwise it is released here.
            QPointer<QDialog> guard(dialog);
            dialog->exec();
            delete guard.data();
        } else {
            window->setAttribute(Qt::WA_DeleteOnClose);
            // Set before show(), because changing window flags hides a widget. This branch does
            // not wait: open() returns null while the window is still on screen.
            window->setWindowFlag(Qt::Window);
            window->setWindowModality(Qt::ApplicationModal);
            window->show();
        }
        return nullptr;
    }
    return show(window);
}

QWidget* WindowOpener::show(QWidget* window)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Dialogs and other windows in their own right stay free-standing; plain widgets become
    // children of the work area.
    if (window->isWindow()) {
        window->showNormal();
        window->activateWindow();
        return window;
    }
    // addSubWindow makes the frame the window's parent, which bringForward relies on.
    QMdiSubWindow* sub = m_workArea->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // A window that closes itself (its Exit, Esc) takes its tab with it; queued, so that a frame
    // being deleted with its window is never called.
    QObject::connect(window, &QObject::destroyed, sub, [sub] { sub->close(); }, Qt::QueuedConnection);
    sub->setWindowIcon(window->windowIcon());
    window->show();
    // Tabbed work areas show every child maximised.
    if (m_workArea->viewMode() == QMdiArea::TabbedView)
        sub->showMaximized();
    else
        sub->showNormal();
    m_workArea->setActiveSubWindow(sub);
    return window;
}

} // namespace lumora::shell
