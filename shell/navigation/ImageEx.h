#pragma once

#include <QPixmap>
#include <QRect>
#include <QWidget>

namespace lumora::shell {

// A picture control that shows a second, "hot" picture raised by two pixels while the mouse is
// over it (the banner links of the navigation pane).
class TImageEx : public QWidget {
    Q_OBJECT
public:
    explicit TImageEx(QWidget* parent = nullptr);

    const QPixmap& Picture() const { return m_picture; }
    void setPicture(const QPixmap& picture);
    const QPixmap& HotPicture() const { return m_hotPicture; }
    void setHotPicture(const QPixmap& picture) { m_hotPicture = picture; }

    bool Center = false;
    bool Stretch = false;
    bool Proportional = false;
    bool Transparent = false;
    void setAutoSize(bool autoSize);
    bool isActive() const { return m_active; }

    // Where a picture of that size is drawn in a client area of that size.
    static QRect drawingRect(QSize picture, QSize client, bool stretch, bool proportional, bool center, bool active);
    QRect drawingRect() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void activeChange(TImageEx* sender, bool active);
    void clicked();
    void leftButtonDown(const QPoint& globalPos);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void pictureChanged();

    QPixmap m_picture;
    QPixmap m_hotPicture;
    QPixmap m_keptPicture;
    bool m_active = false;
    bool m_autoSize = false;
};

} // namespace lumora::shell
