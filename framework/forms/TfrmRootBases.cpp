/*
 * Sets up three window variants over the common base: a grey body, a modal dialog centred when
 * shown, and an embedded child window freed on close.
 */
#include "framework/forms/TfrmRootBases.h"

#include <QGuiApplication>
#include <QScreen>

namespace lumora::forms {

TfrmRootSui::TfrmRootSui(const FormContext& context, QWidget* parent)
    : TfrmRoot(context, parent)
{
    QPalette body = palette();
    body.setColor(QPalette::Window, QColor(231, 231, 231));
    setPalette(body);
    setAutoFillBackground(true);
}

TfrmRootDialog::TfrmRootDialog(const FormContext& context, QWidget* parent)
    : TfrmRootSui(context, parent)
{
    setModal(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

void TfrmRootDialog::FormShow()
{
    // The base set-up goes first, so a size it gives the window counts in the centring.
    TfrmRootSui::FormShow();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

TfrmRootMDI::TfrmRootMDI(const FormContext& context, QWidget* parent)
    : TfrmRoot(context, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // QDialog starts as a top-level window; plain widget flags let it sit inside its parent.
    setWindowFlags(Qt::Widget);
}

} // namespace lumora::forms
