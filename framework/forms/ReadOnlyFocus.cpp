/*
 * Moves the keyboard focus out of an edit that has become read-only. The choice rests on the
 * widgets' present state, so the call belongs after the controls have been switched. A preferred
 * control need only take focus, while one found by searching must also take typing.
 */
#include "framework/forms/ReadOnlyFocus.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace lumora::forms {

namespace {

bool readOnlyEdit(const QWidget* control)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
        // The line edit inside a date edit follows the date edit.
        const auto* box = qobject_cast<const QAbstractSpinBox*>(edit->parentWidget());
        return edit->isReadOnly() || (box && box->isReadOnly());
    }
    if (const auto* box = qobject_cast<const QAbstractSpinBox*>(control))
        return box->isReadOnly();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(control))
        return text->isReadOnly();
    return false;
}

bool takesFocus(const QWidget* control)
{
    return control && control->isEnabled() && control->isVisible() && (control->focusPolicy() & Qt::TabFocus);
}

} // namespace

bool TakesTyping(const QWidget* control)
{
    return takesFocus(control) && !readOnlyEdit(control);
}

void LeaveReadOnlyFocus(QWidget* window, QWidget* preferred)
{
    QWidget* focused = QApplication::focusWidget();
    if (!window || !focused || !window->isAncestorOf(focused) || !readOnlyEdit(focused))
        return;
    if (takesFocus(preferred)) {
        preferred->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The focus chain is a ring, so coming back to the window ends the search. It can pass through
    // widgets outside the window, hence the ancestor test. A widget with a focus proxy would hand
    // the focus to another control that was not tested here.
    for (QWidget* next = window->nextInFocusChain(); next && next != window; next = next->nextInFocusChain()) {
        if (window->isAncestorOf(next) && next->focusProxy() == nullptr && TakesTyping(next)) {
            next->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    focused->clearFocus();
}

} // namespace lumora::forms
