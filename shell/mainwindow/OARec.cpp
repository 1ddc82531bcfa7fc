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
    const int bottom = available.y() + available.height();
    int top = bottom;
    while (top > bottom - frameHeight)
        top -= TfrmOARec::step;
    return top;
}

int OARecRestingTop(const QRect& available, const QRect& frame, const QList<QRect>& buttons)
{
    const int first = OARecRestingTop(available, frame.height());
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
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(299, 243);

    auto* layout = new QGridLayout(this);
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
    move(available.x() + available.width() - 310, available.y() + available.height());
}

int TfrmOARec::restingTop() const
{
    return OARecRestingTop(availableArea(*this), frameGeometry(), buttonsBelow());
}

QList<QRect> TfrmOARec::buttonsBelow() const
{
    QWidget* below = QApplication::activeModalWidget();
    if (!below)
        below = QApplication::activeWindow();
    QList<QRect> buttons;
    if (!below || below == this || qobject_cast<TfrmOARec*>(below))
        return buttons;
    for (const QAbstractButton* button : below->findChildren<QAbstractButton*>())
        if (button->isVisible())
            buttons << QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
    return buttons;
}

bool TfrmOARec::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // A modal dialog blocks every window that is not its own; as a transient of the dialog the
    // pop-up is one of them and takes its clicks and keys. It rises again should the dialog's
    // buttons lie under it.
    if (event->type() == QEvent::WindowBlocked && windowHandle()) {
        QWindow* modal = QGuiApplication::modalWindow();
        if (modal && modal != windowHandle()) {
            windowHandle()->setTransientParent(modal);
            if (isVisible())
                Timer1->start();
        }
    }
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
    if (y() > restingTop())
        move(x(), y() - step);
    else
        Timer1->stop();
}

} // namespace lumora::shell
