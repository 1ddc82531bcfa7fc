#pragma once

#include <QDialog>

class QProgressBar;
class QTimer;

namespace lumora {

// The window message by which long steps advance the progress window (WM_USER + 2).
inline constexpr int WM_PROGRESS_STEP = 1026;

// A borderless progress bar (0..100, starting at 10) that also creeps forward by 1 on every tick
// of its own timer while below its maximum.
class TfrmProgressForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProgressForm(QWidget* parent = nullptr);

    QProgressBar* suiProgressBar1;
    QTimer* Timer1;
    int intProgressMax = 0;   // 0 means 100
    int intTimerIntervel = 0; // 0 means 100 ms

    // WM_PROGRESS_STEP: adds the amount to the bar.
    void progressStep(int amount);
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

} // namespace lumora
