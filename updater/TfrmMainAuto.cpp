#include "updater/TfrmMainAuto.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace lumora::updater {

TfrmMainAuto::TfrmMainAuto(UpdaterEnvironment environment, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_environment(std::move(environment))
    , m_upgrade(m_environment.programFolder, *m_environment.prompter, *this)
{
    setObjectName(QStringLiteral("frmMainAuto"));
    setWindowTitle(QStringLiteral("岚拓自动升级程序"));

    auto* Label1 = new QLabel(QStringLiteral("      升级过程请不要关闭本窗口，升级可能需要较长时间，请耐心等候"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QStringLiteral("正在与服务器建立连接，请稍等。。。。。。"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Memo1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(m_environment.startDelayMs);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TfrmMainAuto::Timer1Timer);
}

void TfrmMainAuto::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Timer1->start();
}

void TfrmMainAuto::closeEvent(QCloseEvent* event)
{
    // The step ends the program itself when it has installed or failed; it is not cut short.
    if (m_stepRunning) {
        event->ignore();
        return;
    }
    Timer1->stop();
    QWidget::closeEvent(event);
    m_environment.quit();
}

void TfrmMainAuto::Timer1Timer()
{
    Timer1->stop();
    m_stepRunning = true;
    const AutoUpgrade::Outcome outcome = m_upgrade.step();
    m_stepRunning = false;
    if (outcome == AutoUpgrade::Outcome::Installed || outcome == AutoUpgrade::Outcome::InstallFailed)
        m_environment.quit();
}

void TfrmMainAuto::clear()
{
    Memo1->clear();
}

void TfrmMainAuto::add(const QString& line)
{
    Memo1->appendPlainText(line);
    // The transfers block the event loop; each line is painted as it comes.
    Memo1->repaint();
}

} // namespace lumora::updater
