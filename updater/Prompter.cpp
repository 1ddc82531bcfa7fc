#include "updater/Prompter.h"

#include <QApplication>
#include <QMessageBox>

namespace lumora::updater {

namespace {

// The visible window the box belongs to: the active one may have been hidden meanwhile (the check
// window once the download window took over), and without a window manager there may be none.
QWidget* ownerWindow()
{
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            return window;
    }
    return nullptr;
}

// An application-modal box that waits for the user, in front of the program's window.
QMessageBox::StandardButton ask(QMessageBox::Icon icon, const QString& caption, const QString& text, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, caption, text, buttons, ownerWindow());
    box.setDefaultButton(defaultButton);
    box.setWindowModality(Qt::ApplicationModal);
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

void WidgetPrompter::showMessage(const QString& text)
{
    ask(QMessageBox::Information, applicationTitle(), text, QMessageBox::Ok, QMessageBox::Ok);
}

bool WidgetPrompter::askYesNo(const QString& caption, const QString& text)
{
    return ask(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

} // namespace lumora::updater
