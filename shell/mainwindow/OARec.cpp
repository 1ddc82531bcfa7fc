/*
 * Shows one received message in a small window that climbs from below the desktop to a free
 * resting place. Showing the window starts Timer1; each tick compares the current top with a
 * freshly computed resting top and either moves up one step or stops the timer. When a modal
 * dialog blocks the pop-up, event() ties it to that dialog as a transient and restarts the climb,
 * since other buttons may now lie beneath it. m_dialog remembers the dialog being followed, so its
 * signals can be dropped before another is attached.
 */
#include "shell/mainwindow/OARec.h"

#include "framework/translation/ControlTranslator.h"
#include "framework/translation/Translate.h"
#include "shell/mainwindow/MessagePolling.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace lumora::shell {

namespace {

QRect availableArea(const QWidget& widget)
{
    const QScreen* screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
    return screen->availableGeometry();
}

} // namespace

int OARecRestingTop(const QRect& available, int frameHeight)
{
    // y plus height is used because QRect::bottom() is one pixel less.
    const int bottom = available.y() + available.height();
    int top = bottom;
    // With a bottom of 768 and a frame 270 high, the top must not exceed 498: it goes 708, 648,
    // 588, 528 and ends at 468. A frame height of 0 returns the bottom edge itself.
    while (top > bottom - frameHeight)
        top -= TfrmOARec::step;
    return top;
}

int OARecRestingTop(const QRect& available, const QRect& frame, const QList<QRect>& buttons)
{
    const int first = OARecRestingTop(available, frame.height());
    // Continuing that example, a button at 700 to 729 under the frame rules out 468, which covers
    // 468 to 737; the next step, 408, ends at 677 and is taken. Tops above the available area are
    // not tried.
    for (int top = first; top >= available.y(); top -= TfrmOARec::step) {
        const QRect placed(frame.x(), top, frame.width(), frame.height());
        if (std::none_of(buttons.cbegin(), buttons.cend(), [&](const QRect& button) { return placed.intersects(button); }))
            return top;
    }
    return first;
}

TfrmOARec::TfrmOARec(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmOARec"));
    setWindowTitle(QStringLiteral("OA接收"));
    // Closing deletes the object, so a plain pointer to the pop-up must not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(299, 243);

    auto* layout = new QGridLayout(this);
    // The label pointer is taken by reference, so each call fills in the member passed to it.
    auto addRow = [&](int row, const QString& caption, QLabel*& value, const char* name) {
        layout->addWidget(new QLabel(caption, this), row, 0);
        value = new QLabel(this);
        value->setObjectName(QString::fromLatin1(name));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(value, row, 1);
    };
    addRow(0, QStringLiteral("信息主题："), lblSubject, "lblSubject");
    addRow(1, QStringLiteral("发送人："), SendOperator, "SendOperator");
    addRow(2, QStringLiteral("发时间："), lblSendTime, "lblSendTime");
    ReceiveMsg = new QTextEdit(this);
    ReceiveMsg->setObjectName(QStringLiteral("ReceiveMsg"));
    ReceiveMsg->setReadOnly(true);
    layout->addWidget(ReceiveMsg, 3, 0, 1, 2);
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(btnClose, 4, 1, Qt::AlignRight);
    layout->setColumnStretch(1, 1);

    Timer1 = new QTimer(this);
    Timer1->setInterval(150);
    connect(Timer1, &QTimer::timeout, this, &TfrmOARec::Timer1Timer);
    TranslateComponent(this);
}

void TfrmOARec::setMessage(const ReceivedMessage& message)
{
    // The built-in administrator is named in the screen's language, as at the login.
    SendOperator->setText(AdminDisplayName(message.senderName));
    lblSendTime->setText(message.sendTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    ReceiveMsg->setPlainText(message.text);
    lblSubject->setText(message.subject);
}

void TfrmOARec::placeBelowDesktop()
{
    const QRect available = availableArea(*this);
    // The fixed width is 299, so an offset of 310 leaves 11 pixels, less the window frame, at the
    // right edge.
    move(available.x() + available.width() - 310, available.y() + available.height());
}

int TfrmOARec::restingTop() const
{
    return OARecRestingTop(availableArea(*this), frameGeometry(), buttonsBelow());
}

QList<QRect> TfrmOARec::buttonsBelow() const
{
    // A dialog open over another (a message box over the dialog that showed it) may close first:
    // the buttons of the one beneath count as well.
    QList<QWidget*> below;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->isModal())
            below << window;
    // The active window may itself be modal and already listed; the check keeps its buttons from
    // being collected twice.
    if (QWidget* active = QApplication::activeWindow(); active && !below.contains(active))
        below << active;
    QList<QRect> buttons;
    for (const QWidget* window : std::as_const(below)) {
        // Pop-ups are skipped, this one included: its own close button would otherwise always lie
        // under its frame and rule out every step.
        if (window == this || qobject_cast<const TfrmOARec*>(window))
            continue;
        for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
            if (button->isVisible())
                buttons << QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
    }
    return buttons;
}

void TfrmOARec::attachToOpenDialog()
{
    QWindow* handle = windowHandle();
    // There is no native window to attach before the widget has been created on screen.
    if (!handle)
        return;
    QWindow* dialog = QGuiApplication::modalWindow();
    // A window cannot be its own transient parent.
    if (dialog == handle)
        dialog = nullptr;
    // Dropping the earlier connections first keeps repeated calls for the same dialog from
    // stacking up. The QPointer is null if that dialog has already been destroyed.
    if (m_dialog)
        disconnect(m_dialog, nullptr, this, nullptr);
    m_dialog = dialog;
    // A modal dialog blocks every window that is not its own; as a transient of the dialog the
    // pop-up is one of them and takes its clicks and keys.
    QWidget* owner = parentWidget();
    handle->setTransientParent(dialog ? dialog : (owner ? owner->window()->windowHandle() : nullptr));
    if (dialog) {
        // Closed, the dialog no longer lets the pop-up through the one beneath, which is known once
        // the closed one's loop has ended.
        const auto follow = [this] { QTimer::singleShot(0, this, &TfrmOARec::attachToOpenDialog); };
        connect(dialog, &QWindow::visibleChanged, this, [follow](bool visible) {
            if (!visible)
                follow();
        });
        connect(dialog, &QObject::destroyed, this, follow);
    }
    // The timer may have stopped at a resting place that the new dialog's buttons now occupy.
    if (isVisible())
        Timer1->start();
}

bool TfrmOARec::event(QEvent* event)
{
    // The base class handles the event first; WindowBlocked is what Qt sends when a modal dialog
    // starts blocking this window.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowBlocked)
        attachToOpenDialog();
    return handled;
}

void TfrmOARec::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Timer1->start();
}

void TfrmOARec::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmOARec::Timer1Timer()
{
    // The resting top is computed anew on each tick, so a dialog opened during the climb is taken
    // into account. Movement is only upward: if the resting top becomes lower, the pop-up stays
    // where it is. A climb from 768 to 468 takes five ticks, about 750 ms, and the sixth stops the
    // timer.
    if (y() > restingTop())
        move(x(), y() - step);
    else
        Timer1->stop();
}

} // namespace lumora::shell
