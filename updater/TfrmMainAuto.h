#pragma once

#include <QWidget>

#include "updater/AutoUpgrade.h"
#include "updater/UpdaterEnvironment.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QThread;
class QTimer;

namespace lumora::updater {

// The download window: 6 s after it is shown it ends the programs of the folder (after asking),
// installs the remote tree and ends the update program. The connection and the download run on a
// thread of their own, so the window stays responsive: it shows the file being fetched and the bytes
// of the whole tree that have arrived. Closed during the download, it asks, and on Yes the download
// stops with the installation unchanged and the program ends. A step that stops without installing
// (the programs kept running, no connection, no path) leaves the window open, saying why; its close
// button ends the update program.
class TfrmMainAuto : public QWidget, private ProgressLog {
    Q_OBJECT
public:
    explicit TfrmMainAuto(UpdaterEnvironment environment, QWidget* parent = nullptr);
    ~TfrmMainAuto() override;

    AutoUpgrade& upgrade() { return m_upgrade; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The message boxes, shown on the window's thread whichever thread asks for them.
    class WindowPrompter : public Prompter {
    public:
        WindowPrompter(QObject* window, Prompter* boxes);
        void showMessage(const QString& text) override;
        bool askYesNo(const QString& caption, const QString& text) override;

    private:
        QObject* m_window;
        Prompter* m_boxes;
    };

    void Timer1Timer();
    void downloadFinished();
    void clear() override;
    void add(const QString& line) override;
    void progress(const QString& file, qint64 arrived, qint64 listed) override;

    UpdaterEnvironment m_environment;
    WindowPrompter m_prompter;
    AutoUpgrade m_upgrade;
    QPlainTextEdit* Memo1;
    QLabel* lblFile;
    QProgressBar* pgbDownload;
    QTimer* Timer1;
    bool m_endingPrograms = false;
    QThread* m_download = nullptr;
    AutoUpgrade::Outcome m_outcome = AutoUpgrade::Outcome::InstallFailed;
    // What the download last sent to the window (touched by the download's thread only).
    int m_sentPermille = -1;
    QString m_sentFile;
};

} // namespace lumora::updater
