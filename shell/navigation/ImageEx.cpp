/*
 * Draws a picture scaled, centred or at its own size, and swaps in a second picture while the
 * mouse is inside. The setters for the normal picture and for auto-size end in pictureChanged,
 * which resizes, sets the paint attribute and asks for a repaint; paintEvent then takes its target
 * from drawingRect. Enter and leave events form a pair guarded by m_active, with m_keptPicture
 * holding the normal picture in between.
 */
#include "shell/navigation/ImageEx.h"

#include <QMouseEvent>
#include <QPainter>

namespace lumora::shell {

TImageEx::TImageEx(QWidget* parent) : QWidget(parent)
{
    resize(105, 105);
}

void TImageEx::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    pictureChanged();
}

void TImageEx::setAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    pictureChanged();
}

void TImageEx::pictureChanged()
{
    if (m_autoSize && !m_picture.isNull())
        resize(m_picture.deviceIndependentSize().toSize());
    setAttribute(Qt::WA_OpaquePaintEvent, Stretch && !Proportional && !Transparent && !m_picture.isNull());
    update();
}

QSize TImageEx::sizeHint() const
{
    return m_autoSize && !m_picture.isNull() ? m_picture.deviceIndependentSize().toSize() : size();
}

// A 200x100 picture in a 105x105 client with proportional and center has aspect 2, so w becomes
// 105 and h 52; centring moves it to y 26, and active shifts the result to (-2, 24).
QRect TImageEx::drawingRect(QSize picture, QSize client, bool stretch, bool proportional, bool center, bool active)
{
    int w = picture.width();
    int h = picture.height();
    const int cw = client.width();
    const int ch = client.height();
    if (stretch || (proportional && (w > cw || h > ch))) {
        if (proportional && w > 0 && h > 0) {
            const double aspect = static_cast<double>(w) / h;
            if (w > h) {
                w = cw;
                h = static_cast<int>(cw / aspect);
                // Fitting the longer side can still overflow the other: 200x100 in 100x40 first
                // gives 100x50, then 80x40.
                if (h > ch) {
                    h = ch;
                    w = static_cast<int>(ch * aspect);
                }
            } else {
                h = ch;
                w = static_cast<int>(ch * aspect);
                if (w > cw) {
                    w = cw;
                    h = static_cast<int>(cw / aspect);
                }
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    QRect rect(0, 0, w, h);
    if (center)
        rect.translate((cw - w) / 2, (ch - h) / 2);
    if (active)
        rect.translate(-2, -2);
    return rect;
}

QRect TImageEx::drawingRect() const
{
    return drawingRect(m_picture.deviceIndependentSize().toSize(), size(), Stretch, Proportional, Center, m_active);
}

void TImageEx::enterEvent(QEnterEvent*)
{
    if (m_active)
        return;
    // m_picture itself is replaced, so drawingRect and sizeHint also go by the hot picture until
    // leaveEvent puts this copy back.
    m_keptPicture = m_picture;
    if (!m_hotPicture.isNull())
        m_picture = m_hotPicture;
    setCursor(Qt::PointingHandCursor);
    m_active = true;
    update();
    Q_EMIT activeChange(this, true);
}

void TImageEx::leaveEvent(QEvent*)
{
    if (!m_active)
        return;
    m_picture = m_keptPicture;
    unsetCursor();
    m_active = false;
    update();
    Q_EMIT activeChange(this, false);
}

void TImageEx::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        Q_EMIT leftButtonDown(event->globalPosition().toPoint());
}

void TImageEx::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that got the press, so the position may lie outside;
    // dragging off before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void TImageEx::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(drawingRect(), m_picture);
}

} // namespace lumora::shell
