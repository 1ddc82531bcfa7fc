#pragma once

#include <QWidget>

#include "updater/UpdateCheck.h"
#include "updater/UpdaterEnvironment.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace lumora::updater {

class TfrmMainAuto;

// The check window, the program's main form: shows the local version, checks 6 s after it is shown,
// and offers the download window when the server has a newer main program.
class TfrmMainUpdateCheck : public QWidget {
    Q_OBJECT
public:
    TfrmMainUpdateCheck(UpdaterEnvironment environment, TfrmMainAuto* downloadWindow, QWidget* parent = nullptr);

    const UpdateCheck& check() const { return m_check; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void Timer1Timer();
    void Button1Click();
    void Button2Click();

    UpdaterEnvironment m_environment;
    TfrmMainAuto* m_downloadWindow;
    UpdateCheck m_check;

    QLabel* lblClientNo;
    QLabel* lblCurrVersion;
    QLabel* lblCurrTime;
    QLabel* Label5;
    QProgressBar* Animate1;
    QGroupBox* grpServer;
    QLabel* Label7;
    QLabel* Label9;
    QPushButton* Button1;
    QPushButton* Button2;
    QTimer* Timer1;
};

} // namespace lumora::updater
