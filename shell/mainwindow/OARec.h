#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <QWindow>

class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;

namespace lumora::shell {

struct ReceivedMessage;

// Where a pop-up rising from the bottom of the available screen area (below it, at its bottom edge)
// in steps of 60 pixels comes to rest: at the first step whose top leaves room for its whole frame
// above the bottom edge (a screen 768 pixels high gives 468).
int OARecRestingTop(const QRect& available, int frameHeight);
// The same rise for a frame of that left edge and size, which goes on past a step where the frame
// would cover one of the buttons (screen rectangles) of the window below it; when every step that
// shows the whole frame covers one, it rests where it would without them.
int OARecRestingTop(const QRect& available, const QRect& frame, const QList<QRect>& buttons);

// The stay-on-top pop-up of one received internal message. Shown below the bottom edge of the
// desktop, it slides up by itself, clear of the buttons of the window the operator works in and of
// every dialog open. Its own close button and Esc close it, with or without a title bar. A modal
// dialog open when it shows, or opened later, does not block it: the operator reads and closes it
// without leaving the dialog. When that dialog closes while another stays open beneath it (a
// message box over the dialog that showed it), the pop-up goes with the one beneath.
class TfrmOARec : public QWidget {
    Q_OBJECT
public:
    static constexpr int step = 60;

    explicit TfrmOARec(QWidget* owner = nullptr);

    void setMessage(const ReceivedMessage& message);
    // Places the pop-up with its top at the bottom of the screen's available area, 310 pixels
    // left of its right edge; it rises until it rests within that area.
    void placeBelowDesktop();
    // The top the pop-up rises to on its screen, clear of the buttons of the window below
    // (OARecRestingTop).
    int restingTop() const;

    QLabel* SendOperator = nullptr;
    QLabel* lblSendTime = nullptr;
    QLabel* lblSubject = nullptr;
    QTextEdit* ReceiveMsg = nullptr;
    QPushButton* btnClose = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Timer1Timer();
    // The screen rectangles of the visible buttons of the windows the operator works in: every
    // modal dialog open and the active window.
    QList<QRect> buttonsBelow() const;
    // Makes the pop-up a transient of the modal dialog open, which then does not block it, or of its
    // owner's window when none is; it follows the dialog beneath once that one closes, and rises
    // again should the buttons there lie under it.
    void attachToOpenDialog();

    QPointer<QWindow> m_dialog;
};

} // namespace lumora::shell
