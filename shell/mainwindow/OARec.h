#pragma once

#include <QWidget>

class QLabel;
class QTextEdit;
class QTimer;

namespace lumora::shell {

struct ReceivedMessage;

// The stay-on-top pop-up of one received internal message. Shown below the bottom edge of the
// desktop, it slides up by itself.
class TfrmOARec : public QWidget {
    Q_OBJECT
public:
    // The pop-up stops sliding at the first top of this or less (screen pixels).
    static constexpr int restingTop = 525;

    explicit TfrmOARec(QWidget* owner = nullptr);

    void setMessage(const ReceivedMessage& message);
    // Places the pop-up with its top at the desktop's height, 310 pixels left of its right edge.
    void placeBelowDesktop();

    QLabel* SendOperator = nullptr;
    QLabel* lblSendTime = nullptr;
    QLabel* lblSubject = nullptr;
    QTextEdit* ReceiveMsg = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Timer1Timer();
};

} // namespace lumora::shell
