/*
 * Runs the check window's course: each show reloads the local settings and starts a one-shot
 * timer, the timer runs the check, and its result decides which widgets appear. A failed check
 * brings up the retry button, which starts the same timer again; a newer version brings up the
 * server's data and the button that hands over to the download window. The version data lives in
 * m_check, and the labels hold copies taken after readLocalSettings() and after run().
 */
#include "updater/TfrmMainUpdateCheck.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "updater/TfrmMainAuto.h"

namespace lumora::updater {

namespace {

// Returns the widget with its own type, so that it can be made, named and stored or added to a
// layout in one expression.
template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// m_check is built from m_environment, not from the parameter, which has been moved from by then;
// m_environment must therefore stay declared before m_check. The prompter is dereferenced here and
// must not be null.
TfrmMainUpdateCheck::TfrmMainUpdateCheck(UpdaterEnvironment environment, TfrmMainAuto* downloadWindow, QWidget* parent)
    : QWidget(parent)
    , m_environment(std::move(environment))
    , m_downloadWindow(downloadWindow)
    , m_check(m_environment.programFolder, *m_environment.prompter)
{
    setObjectName(QStringLiteral("frmMainUpdateCheck"));
    setWindowTitle(QStringLiteral("岚拓软件升级程序检查版本"));

    auto* Label4 = named(new QLabel(QStringLiteral("重要提示：升级请注意以下事项\n"
                                                   "  1、请务必先备份数据\n"
                                                   "  2、前台零售数据请务必先上传\n"
                                                   "  3、请您先备份好旧版本软件，以免升级失败而无法恢复\n"
                                                   "  4、升级前请先退出所有相关软件"),
                                    this),
                         "Label4");
    lblClientNo = named(new QLabel(this), "lblClientNo");
    lblCurrVersion = named(new QLabel(this), "lblCurrVersion");
    lblCurrTime = named(new QLabel(this), "lblCurrTime");
    auto* local = new QFormLayout;
    local->addRow(named(new QLabel(QStringLiteral("当前客户编号："), this), "Label1"), lblClientNo);
    local->addRow(named(new QLabel(QStringLiteral("当前版本："), this), "Label3"), lblCurrVersion);
    local->addRow(named(new QLabel(QStringLiteral("当前修改时间："), this), "Label2"), lblCurrTime);

    Label5 = named(new QLabel(QStringLiteral("正在检查服务器版本，请稍侯................."), this), "Label5");
    Animate1 = named(new QProgressBar(this), "Animate1");
    // Minimum and maximum both 0 make Qt show a moving busy bar, as the check reports no progress.
    Animate1->setRange(0, 0);
    auto* busy = new QHBoxLayout;
    busy->addWidget(Animate1);
    busy->addWidget(Label5, 1);

    grpServer = named(new QGroupBox(QStringLiteral("服务器版本"), this), "grpServer");
    Label7 = named(new QLabel(grpServer), "Label7");
    Label9 = named(new QLabel(grpServer), "Label9");
    auto* server = new QFormLayout(grpServer);
    server->addRow(named(new QLabel(QStringLiteral("版本："), grpServer), "Label6"), Label7);
    server->addRow(named(new QLabel(QStringLiteral("修改时间："), grpServer), "Label8"), Label9);
    grpServer->hide();

    Button1 = named(new QPushButton(QStringLiteral("重新检查"), this), "Button1");
    Button2 = named(new QPushButton(QStringLiteral("立即升级"), this), "Button2");
    Button1->hide();
    Button2->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label4);
    layout->addLayout(local);
    layout->addLayout(busy);
    layout->addWidget(grpServer);
    layout->addLayout(buttons);

    Timer1 = named(new QTimer(this), "Timer1");
    Timer1->setInterval(m_environment.startDelayMs);
    // One check per start: FormShow and Button1Click each start the timer afresh.
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TfrmMainUpdateCheck::Timer1Timer);
    connect(Button1, &QPushButton::clicked, this, &TfrmMainUpdateCheck::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmMainUpdateCheck::Button2Click);
}

void TfrmMainUpdateCheck::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TfrmMainUpdateCheck::FormShow()
{
    // Must run before the labels are filled, since the getters return what it reads.
    m_check.readLocalSettings();
    lblClientNo->setText(m_check.clientNo());
    lblCurrVersion->setText(m_check.currVersion());
    lblCurrTime->setText(m_check.currModifyTime());
    grpServer->hide();
    Timer1->start();
}

void TfrmMainUpdateCheck::Timer1Timer()
{
    Timer1->stop();
    switch (m_check.run()) {
    case UpdateCheck::Result::Failed:
        // run() has already told the user the reason, so only the way to retry is added.
        Button1->show();
        break;
    case UpdateCheck::Result::NoNewerVersion:
        break;
    case UpdateCheck::Result::NewerVersion:
        Animate1->hide();
        Label5->hide();
        Label7->setText(m_check.versionNo());
        Label9->setText(m_check.serverTime());
        grpServer->show();
        Button2->show();
        break;
    }
}

void TfrmMainUpdateCheck::Button1Click()
{
    // Only remote results are dropped; the settings of section Main stay as read at the last show,
    // so an edit to them counts from the next show.
    m_check.clearRemote();
    Timer1->start();
    Button1->hide();
}

void TfrmMainUpdateCheck::Button2Click()
{
    m_downloadWindow->show();
    hide();
}

} // namespace lumora::updater
