#pragma once

#include <QWidget>

#include "updater/AutoUpgrade.h"
#include "updater/UpdaterEnvironment.h"

class QPlainTextEdit;
class QTimer;

namespace lumora::updater {

// The download window: 6 s after it is shown it ends the programs of the folder (after asking),
// installs the remote tree and ends the update program. A step that stops without installing (the
// programs kept running, no connection, no path) leaves the window open; its close button ends the
// update program.
class TfrmMainAuto : public QWidget, private ProgressLog {
    Q_OBJECT
public:
    explicit TfrmMainAuto(UpdaterEnvironment environment, QWidget* parent = nullptr);

    AutoUpgrade& upgrade() { return m_upgrade; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Timer1Timer();
    void clear() override;
    void add(const QString& line) override;

    UpdaterEnvironment m_environment;
    AutoUpgrade m_upgrade;
    QPlainTextEdit* Memo1;
    QTimer* Timer1;
    bool m_stepRunning = false;
};

} // namespace lumora::updater
