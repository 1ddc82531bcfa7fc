#pragma once

#include <QDialog>
#include <QHash>
#include <QPixmap>
#include <QString>

class QLabel;
class QProgressBar;
class QTimer;

namespace lumora::shell {

// The program's pictures, kept for the whole run: the main window's background, the splash
// picture and one logo per edition caption.
class TfrmLogoImage {
public:
    TfrmLogoImage();

    QPixmap imgVelmo_Background;
    QPixmap imgVelmo_Welcome;
    QPixmap imgVelmo_PurchaseSalesStock;
    QPixmap imgVelmo_WarehouseManagement;
    QPixmap imgVelmo_POS;

    // Puts the logo of an edition caption into the picture control; false (control unchanged) for
    // any other caption.
    bool LoadImage(const QString& strSoftwareName, QLabel* Image1) const;
};

// The splash window shown while the server is reached: no title bar, a running animation, the
// message "连接服务器. 请稍候..." and a hidden clock label.
class TfrmSplash : public QDialog {
    Q_OBJECT
public:
    TfrmSplash(const TfrmLogoImage& logo, const QString& productCaption, QWidget* parent = nullptr);

    QLabel* lblMsg;
    QLabel* lblTime;
    QLabel* Image1;
    QProgressBar* Animate1;

    void startAnimation(bool run);

private:
    void timerTick();
    QTimer* m_timer;
};

// The borderless wait box that stays on top while a long step runs.
class TfrmShowMessage : public QDialog {
    Q_OBJECT
public:
    explicit TfrmShowMessage(const QString& message, QWidget* parent = nullptr);

    QLabel* lblMsg;
    QProgressBar* Animate1;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace lumora::shell
