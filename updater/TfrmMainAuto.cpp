/*
 * Runs an upgrade behind a small window. Showing the window starts a one-shot timer; when it
 * fires, running programs are dealt with on the window's thread, and then a worker thread carries
 * out the upgrade. Lines and boxes from the worker block it until the window's thread has handled
 * them, while progress is merely queued. m_download is non-null from the creation of the worker
 * until its end has been handled, and closing the window depends on it.
 */
#include "updater/TfrmMainAuto.h"

#include <QCoreApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace lumora::updater {

namespace {

// Runs a call on the window's thread and waits for it: the boxes and lines belong to the window,
// the download runs on a thread of its own.
template <typename Call> void onWindowThread(QObject* window, Call call)
{
    // A blocking queued call to the current thread would deadlock, so a caller already on the
    // window's thread runs the call directly.
    if (QThread::currentThread() == window->thread())
        call();
    else
        QMetaObject::invokeMethod(window, std::move(call), Qt::BlockingQueuedConnection);
}

} // namespace

TfrmMainAuto::WindowPrompter::WindowPrompter(QObject* window, Prompter* boxes)
    : m_window(window)
    , m_boxes(boxes)
{
}

void TfrmMainAuto::WindowPrompter::showMessage(const QString& text)
{
    onWindowThread(m_window, [&] { m_boxes->showMessage(text); });
}

bool TfrmMainAuto::WindowPrompter::askYesNo(const QString& caption, const QString& text)
{
    bool yes = false;
    // Capturing by reference works because onWindowThread returns only after the box was answered.
    onWindowThread(m_window, [&] { yes = m_boxes->askYesNo(caption, text); });
    return yes;
}

TfrmMainAuto::TfrmMainAuto(UpdaterEnvironment environment, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_environment(std::move(environment))
    , m_prompter(this, m_environment.prompter)
    , m_upgrade(m_environment.programFolder, m_prompter, *this)
{
    setObjectName(QStringLiteral("frmMainAuto"));
    setWindowTitle(QStringLiteral("岚拓自动升级程序"));

    auto* Label1 = new QLabel(QStringLiteral("      升级过程请不要关闭本窗口，升级可能需要较长时间，请耐心等候"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QStringLiteral("正在与服务器建立连接，请稍等。。。。。。"));
    lblFile = new QLabel(this);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    pgbDownload = new QProgressBar(this);
    pgbDownload->setObjectName(QStringLiteral("pgbDownload"));
    pgbDownload->setRange(0, 1000);
    pgbDownload->setTextVisible(false);
    lblFile->hide();
    pgbDownload->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Memo1);
    layout->addWidget(lblFile);
    layout->addWidget(pgbDownload);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(m_environment.startDelayMs);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TfrmMainAuto::Timer1Timer);
}

TfrmMainAuto::~TfrmMainAuto()
{
    if (!m_download)
        return;
    // The download stops; the lines and boxes it still sends are served until it has.
    m_upgrade.cancel();
    // The worker may be blocked in onWindowThread until this thread runs its call, so one long
    // wait() would deadlock; short waits alternate with event processing.
    while (!m_download->wait(20))
        QCoreApplication::processEvents();
    delete m_download;
}

void TfrmMainAuto::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Timer1->start();
}

void TfrmMainAuto::closeEvent(QCloseEvent* event)
{
    // The question about running programs is answered first.
    if (m_endingPrograms) {
        event->ignore();
        return;
    }
    // The download is not cut short without asking; once stopped, it ends the program itself.
    if (m_download) {
        event->ignore();
        // m_download is tested again after the answer: the box runs the event loop, so
        // downloadFinished may have cleared it meanwhile.
        if (m_environment.prompter->askYesNo(QStringLiteral("提示"), QStringLiteral("正在下载更新文件，确定要取消升级吗？")) && m_download)
            m_upgrade.cancel();
        return;
    }
    Timer1->stop();
    QWidget::closeEvent(event);
    m_environment.quit();
}

void TfrmMainAuto::Timer1Timer()
{
    Timer1->stop();
    // Events are still delivered while the question is open; the flag makes closeEvent refuse to
    // close the window in the middle of this call.
    m_endingPrograms = true;
    // A value means the upgrade ended here: no worker starts, and closing the window then quits
    // the program.
    const bool stopped = m_upgrade.EndRunningPrograms().has_value();
    m_endingPrograms = false;
    if (stopped)
        return;
    m_download = QThread::create([this] { m_outcome = m_upgrade.RunUpgrade(); });
    // Connected before start(), so that even a very short run is noticed.
    connect(m_download, &QThread::finished, this, &TfrmMainAuto::downloadFinished);
    m_download->start();
}

void TfrmMainAuto::downloadFinished()
{
    if (!m_download)
        return;
    // finished is emitted while the thread is still winding down; wait() makes deleting it
    // possible and m_outcome readable without a lock.
    m_download->wait();
    m_download->deleteLater();
    m_download = nullptr;
    // After any other outcome the window stays open with its lines until the user closes it.
    if (m_outcome == AutoUpgrade::Outcome::Installed || m_outcome == AutoUpgrade::Outcome::InstallFailed
        || m_outcome == AutoUpgrade::Outcome::Cancelled)
        m_environment.quit();
}

void TfrmMainAuto::clear()
{
    onWindowThread(this, [this] { Memo1->clear(); });
}

void TfrmMainAuto::add(const QString& line)
{
    onWindowThread(this, [this, &line] { Memo1->appendPlainText(line); });
}

void TfrmMainAuto::progress(const QString& file, qint64 arrived, qint64 listed)
{
    // The bar moves in thousandths: the transfer does not wait for every byte to be painted.
    const int permille = listed > 0 ? int(qMin<qint64>(1000, arrived * 1000 / listed)) : 0;
    // With 2,000,000 bytes listed, arrivals from 1,000,000 to 1,001,999 all give 500, so one
    // update is queued for them. Without a listed size the value stays 0 and only a new file name
    // gets through.
    if (permille == m_sentPermille && file == m_sentFile)
        return;
    m_sentPermille = permille;
    m_sentFile = file;
    const QString text = QStringLiteral("正在下载:") + file;
    // The worker does not wait here, so the lambda holds copies that outlive this call.
    QMetaObject::invokeMethod(
        this,
        [this, permille, text] {
            lblFile->setText(text);
            lblFile->show();
            pgbDownload->setValue(permille);
            pgbDownload->show();
        },
        Qt::QueuedConnection);
}

} // namespace lumora::updater
