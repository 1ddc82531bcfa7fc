/*
 * Runs the program's main window: menu, work area for the child windows, status bar and message
 * polling. The constructor builds the menu from the registry's table, and a chosen item goes
 * through clickMenuItem either to runAction or to the window opener. The first showing triggers
 * FormShow, which applies the account's options, opens the two start windows and starts the timer
 * if the account uses it. Errors caught at the start and during polling end in
 * ApplicationEvents1Exception, which decides between a message, a new connection and ending the
 * program. Actions are kept under their lower-case names, so lookups ignore case.
 */
#include "shell/mainwindow/MainForm.h"

#include "framework/messagebox/MessageBox.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/SwitchLanguageDialog.h"
#include "framework/translation/Translate.h"
#include "platform/db/Connection.h"
#include "platform/ini/IniFile.h"
#include "shell/mainwindow/About.h"
#include "shell/mainwindow/LayByGoods.h"
#include "shell/mainwindow/MessagePolling.h"
#include "shell/mainwindow/OARec.h"
#include "shell/tiles/PictureStore.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

namespace lumora::shell {

namespace {

// Object names of the forms that closeFormsNamed shuts when the operator switches between tabs and
// separate windows.
const QString guidFormName = QStringLiteral("frmGuidForm");
const QString mainDockName = QStringLiteral("frmMainDock");

// Class names registered by RegisterMainWindowWindows. Each needs its branch in createOwnWindow,
// or opening it yields no window.
const char* const ownWindows[] = {"TfrmAbout", "TfrmGuidForm", "TfrmSwitchLanguage"};
// Menu items that make sense only while a child window is open. Each must be present in the menu
// table, because updateWindowActions uses the action it looks up without a check.
const char* const windowActions[] = {"l1", "C1", "H2", "T1", "C2", "Arrange1"};

} // namespace

// The order of construction matters: the opener needs the work area, and the two refreshes at the
// end need the actions that buildMenu creates. Account data is not shown yet; that waits for
// FormShow.
TfrmMain::TfrmMain(MainWindowContext& context, WindowRegistry& registry, SessionChanger& changer,
                   ShellLauncher& launcher, QWidget* parent)
    : QMainWindow(parent),
      m_context(context),
      m_registry(registry),
      m_changer(changer),
      m_launcher(launcher),
      m_menuState(std::make_unique<MenuState>(registry.table())),
      m_terminate([] { QCoreApplication::exit(1); })
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(mainCaption());

    m_workArea = new QMdiArea(this);
    m_workArea->setObjectName(QStringLiteral("dxTabbedMDIManager1"));
    m_workArea->setBackground(QBrush(PictureStore::builtIn(QStringLiteral("background"))));
    m_workArea->setTabPosition(QTabWidget::South);
    m_workArea->setTabsClosable(true);
    m_workArea->setTabsMovable(true);
    m_workArea->setDocumentMode(true);
    setCentralWidget(m_workArea);
    m_opener = std::make_unique<WindowOpener>(this, m_workArea, m_registry);
    // Qt sends this signal also when the last window goes, with no active window, so the title and
    // the window commands are brought up to date then too.
    connect(m_workArea, &QMdiArea::subWindowActivated, this, [this] { updateWindowActions(); });

    auto* bar = statusBar();
    bar->setObjectName(QStringLiteral("suiStatusBar1"));
    // Smallest widths, in the order writeStatus fills the panels: server, account set, user,
    // version.
    const int widths[4] = {180, 320, 240, 160};
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(bar);
        m_panels[i]->setObjectName(QStringLiteral("panel%1").arg(i));
        // At least its width; a longer text (English captions) widens the panel instead of being cut.
        m_panels[i]->setMinimumWidth(widths[i]);
        bar->addWidget(m_panels[i]);
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Sets the interval without starting the timer; startPollingIfUsed does that once the account
    // options are known.
    Timer1->setInterval(pollingIntervalMs);
    connect(Timer1, &QTimer::timeout, this, &TfrmMain::Timer1Timer);

    buildMenu();
    m_splitButton = new QToolButton(menuBar());
    m_splitButton->setObjectName(QStringLiteral("btnSplit"));
    m_splitButton->setAutoRaise(true);
    m_splitButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarNormalButton));
    m_splitButton->setToolTip(Translate(QStringLiteral("拆分窗体")));
    // The counterpart of the combineWindows command: it leaves the tabbed view, which also hides
    // this button, and closes the two start forms.
    connect(m_splitButton, &QToolButton::clicked, this, [this] {
        setTabbed(false);
        closeFormsNamed({guidFormName, mainDockName});
    });
    menuBar()->setCornerWidget(m_splitButton, Qt::TopRightCorner);

    refreshAvailability();
    updateWindowActions();
}

TfrmMain::~TfrmMain()
{
    // Child windows may still read the menu state while they go.
    m_workArea->closeAllSubWindows();
    // Removes the windows that refused to close. Left to Qt, they would be deleted in the base
    // class destructor, after m_menuState has already gone.
    qDeleteAll(m_workArea->subWindowList());
}

QString TfrmMain::mainCaption() const
{
    return m_mainCaption.isEmpty() ? Translate(QStringLiteral("岚拓商务管理软件增强版(中英文)")) : m_mainCaption;
}

// The title is rebuilt by updateWindowActions, so the new caption also appears correctly behind
// the title of an active tab.
void TfrmMain::setMainCaption(const QString& caption)
{
    m_mainCaption = caption;
    updateWindowActions();
}

// Goes through the table once and collects the menus on the way. A parent must therefore stand
// before its children in the table, and an ordinary item or separator must name a menu already
// created. A menu whose parent is empty or not yet known lands on the menu bar.
void TfrmMain::buildMenu()
{
    const MenuTable& table = m_registry.table();
    QHash<QString, QMenu*> menus;
    for (const MenuItemDef& def : table.items()) {
        const QString caption = m_menuState->caption(def.name);
        QAction* action = nullptr;
        if (def.rule == OpenRule::Menu || def.rule == OpenRule::Submenu) {
            QMenu* parentMenu = def.parent.isEmpty() ? nullptr : menus.value(def.parent.toLower());
            QMenu* menu = parentMenu ? parentMenu->addMenu(caption) : menuBar()->addMenu(caption);
            menu->setObjectName(def.name);
            menus.insert(def.name.toLower(), menu);
            action = menu->menuAction();
        } else {
            QMenu* parentMenu = menus.value(def.parent.toLower());
            if (def.rule == OpenRule::Separator) {
                action = parentMenu->addSeparator();
            } else {
                action = parentMenu->addAction(caption);
                // Copied for the connection, which keeps its own name and does not depend on the
                // loop's reference.
                const QString name = def.name;
                connect(action, &QAction::triggered, this, [this, name] { clickMenuItem(name); });
                if (!def.shortcut.isEmpty()) {
                    action->setShortcut(QKeySequence(def.shortcut));
                    action->setShortcutContext(Qt::ApplicationShortcut);
                    addAction(action); // the shortcut works while the menu entry is hidden, too
                }
            }
        }
        // For a menu this is the action that stands for it in its parent, so hiding a whole menu
        // works through the same lookup as hiding a single item.
        action->setObjectName(def.name);
        action->setVisible(m_menuState->isVisible(def.name));
        m_actions.insert(def.name.toLower(), action);
    }
    // The visibility set in the loop is the state at the start; later changes reach the actions
    // through this signal.
    connect(m_menuState.get(), &MenuState::visibilityChanged, this, [this](const QString& name, bool visible) {
        if (QAction* action = menuAction(name))
            action->setVisible(visible);
    });
}

// Makes the windows that need the main window's own context or services. For another class name it
// returns null, and so nothing opens.
QWidget* TfrmMain::createOwnWindow(const QString& className, QWidget* owner)
{
    if (className == QLatin1String("TfrmAbout"))
        return new TfrmAbout(m_context.productCaption(), m_context.editionName(), m_context.databaseVersion(), owner);
    if (className == QLatin1String("TfrmGuidForm")) {
        GuidFormServices services;
        services.host = this;
        services.launcher = &m_launcher;
        services.dialogs = m_dialogs;
        services.configIniPath = m_context.configIniPath();
        services.pictureFolder = QDir(m_context.homeFolder()).filePath(QStringLiteral("Image"));
        services.productCaption = m_context.productCaption();
        return new TfrmGuidForm(services, owner);
    }
    if (className == QLatin1String("TfrmSwitchLanguage"))
        return new TfrmSwitchLanguage(m_context.configIniPath(), [this] { restartProgram(); }, owner);
    return nullptr;
}

// The factory expects the main window as owner and returns null for any other, since the forms
// take their captions, paths and services from it.
void RegisterMainWindowWindows(windows::WindowRegistry& registry)
{
    // They are made by the main window that owns them.
    for (const char* className : ownWindows) {
        const QString name = QString::fromLatin1(className);
        registry.registerWindow(name, [name](QWidget* owner, const WindowRequest&) -> QWidget* {
            auto* main = qobject_cast<TfrmMain*>(owner);
            return main ? main->createOwnWindow(name, owner) : nullptr;
        });
    }
}

void TfrmMain::restartProgram()
{
    // The operator has asked for the restart already: the program ends without the exit question,
    // which, declined, would leave two programs running.
    m_launcher.startProgram(QLatin1Char('"') + QCoreApplication::applicationFilePath() + QLatin1Char('"'));
    Timer1->stop();
    QCoreApplication::exit(0);
}

// Touches the items that open a window and leaves commands, menus and separators as they are.
// FormShow repeats it, so that windows registered after construction are counted as well.
void TfrmMain::refreshAvailability()
{
    for (const MenuItemDef& def : m_registry.table().items())
        if (def.opensWindow())
            menuAction(def.name)->setEnabled(m_registry.isAvailable(def.name));
}

// Gives null for an unknown name.
QAction* TfrmMain::menuAction(const QString& name) const
{
    return m_actions.value(name.toLower());
}

// For an item with the Action rule the target is a command word for runAction; an item that opens
// a window is passed on by its name. An unknown name is ignored.
void TfrmMain::clickMenuItem(const QString& name)
{
    const MenuItemDef* def = m_registry.table().find(name);
    if (!def)
        return;
    if (def->rule == OpenRule::Action) {
        runAction(def->target);
        return;
    }
    if (def->opensWindow())
        m_opener->open(def->name);
}

// The desktop gives no message of its own when it has no program for a page or a command.
void TfrmMain::reportLaunch(bool started)
{
    if (!started)
        ShowError(Translate("打开失败"));
}

// Carries out the command words of the menu table; a word without a branch here does nothing. The
// command exit only asks the window to close, so the question in closeEvent still decides.
void TfrmMain::runAction(const QString& command)
{
    if (command == QLatin1String("exit")) {
        close();
    } else if (command == QLatin1String("calculator")) {
        // The command can be set as Calculator in the section MainForm of the configuration file;
        // without an entry gnome-calculator is started.
        reportLaunch(m_launcher.startProgram(IniFile(m_context.configIniPath())
                                                 .readString(QStringLiteral("MainForm"), QStringLiteral("Calculator"),
                                                             QStringLiteral("gnome-calculator"))));
    } else if (command == QLatin1String("help")) {
        const QString page = SessionLanguage() == LanguageEnglish ? QStringLiteral("help/Lumora-Help-en.html")
                                                                  : QStringLiteral("help/Lumora-Help-zh.html");
        reportLaunch(m_launcher.openDocument(QDir(m_context.dataFolder()).filePath(page)));
    } else if (command == QLatin1String("supportChat")) {
        reportLaunch(m_launcher.openDocument(QString::fromLatin1(VendorSupportChat)));
    } else if (command == QLatin1String("windowClose")) {
        m_workArea->closeActiveSubWindow();
    } else if (command == QLatin1String("windowCascade")) {
        m_workArea->cascadeSubWindows();
    } else if (command == QLatin1String("windowTileHorizontal")) {
        tileStrips(true);
    } else if (command == QLatin1String("windowTileVertical")) {
        tileStrips(false);
    } else if (command == QLatin1String("windowMinimizeAll")) {
        for (QMdiSubWindow* sub : m_workArea->subWindowList())
            sub->showMinimized();
    } else if (command == QLatin1String("windowArrange")) {
        arrangeIcons();
    } else if (command == QLatin1String("combineWindows")) {
        setTabbed(true);
        closeFormsNamed({guidFormName, mainDockName});
    } else if (command == QLatin1String("changeOperator")) {
        // The panel is rewritten only after the change went through, and uses the same colon as
        // writeStatus does after a change.
        if (m_changer.changeOperator(this))
            m_panels[2]->setText(Translate(QStringLiteral("当前用户")) + QStringLiteral("：") +
                                 m_context.sessionUser().UserName);
    } else if (command == QLatin1String("changeAccountSet")) {
        if (m_changer.changeAccountSet(this)) {
            writeStatus(true);
            // The new account set decides the menus and the polling.
            VersionPrc();
            startPollingIfUsed();
        }
    }
}

// Divides the area into equal strips: one above the other if horizontal, otherwise side by side.
// With a height of 600 and three windows the strips start at 0, 200 and 400 and are 200 high. The
// division is in whole pixels, so a height of 100 gives 33 each and one pixel stays free at the
// bottom. In the tabbed view nothing happens.
void TfrmMain::tileStrips(bool horizontal)
{
    const QList<QMdiSubWindow*> subs = m_workArea->subWindowList();
    if (subs.isEmpty() || isTabbed())
        return;
    const QRect area = m_workArea->viewport()->rect();
    const int count = static_cast<int>(subs.size());
    for (int i = 0; i < count; ++i) {
        // A minimized or maximized window must return to its normal state before it can take up
        // its strip.
        subs[i]->showNormal();
        if (horizontal)
            subs[i]->setGeometry(0, area.height() * i / count, area.width(), area.height() / count);
        else
            subs[i]->setGeometry(area.width() * i / count, 0, area.width() / count, area.height());
    }
}

// Sets the minimized windows side by side along the lower edge, in list order: two that are 160
// wide stand at 0 and 160.
void TfrmMain::arrangeIcons()
{
    int left = 0;
    const int bottom = m_workArea->viewport()->height();
    for (QMdiSubWindow* sub : m_workArea->subWindowList())
        if (sub->isMinimized()) {
            sub->move(left, bottom - sub->height());
            left += sub->width();
        }
}

// Compares the object name of the form and not of the frame around it. The window list is a copy,
// so closing inside the loop is possible, and a window that refuses simply stays open.
void TfrmMain::closeFormsNamed(const QStringList& formNames)
{
    for (QMdiSubWindow* sub : m_workArea->subWindowList())
        if (sub->widget() && formNames.contains(sub->widget()->objectName()))
            sub->close();
}

bool TfrmMain::isTabbed() const
{
    return m_workArea->viewMode() == QMdiArea::TabbedView;
}

// The tab bar exists only in the tabbed view and is created anew by Qt at each change to it, which
// is why its settings and the event filter are applied here and not once in the constructor.
void TfrmMain::setTabbed(bool tabbed)
{
    m_workArea->setViewMode(tabbed ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
    m_splitButton->setVisible(tabbed);
    if (tabbed)
        if (auto* tabs = m_workArea->findChild<QTabBar*>()) {
            // At least 100 pixels, and as wide as the caption: English captions that begin alike
            // ("Purchase ...") stay apart; many tabs scroll.
            tabs->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 100px; }"));
            tabs->setElideMode(Qt::ElideNone);
            tabs->setUsesScrollButtons(true);
            tabs->setExpanding(false);
            tabs->installEventFilter(this);
        }
    updateWindowActions();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // A middle click closes a tab.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (auto* tabs = qobject_cast<QTabBar*>(watched)) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Gives -1 beside the tabs; such a click goes on to the base class.
            const int index = tabs->tabAt(mouse->position().toPoint());
            if (mouse->button() == Qt::MiddleButton && index >= 0) {
                // The work area keeps this list in step with the tabs, also when the operator
                // drags them, so a tab's index finds its window.
                const QList<QMdiSubWindow*> subs = m_workArea->subWindowList();
                if (index < subs.size())
                    subs[index]->close();
                // The event ends here, as the tab may be gone already.
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Has to run after each change to the child windows, the view or the caption, since both the
// window commands and the title depend on them.
void TfrmMain::updateWindowActions()
{
    const bool hasChildren = !m_workArea->subWindowList().isEmpty();
    for (const char* name : windowActions)
        menuAction(QString::fromLatin1(name))->setEnabled(hasChildren);
    QMdiSubWindow* active = m_workArea->activeSubWindow();
    // The platform ends a title with the program's name unless it ends so already: the active
    // window's title comes first, so that the name is shown once.
    if (isTabbed() && active && active->widget())
        setWindowTitle(active->widget()->windowTitle() + QStringLiteral(" - ") + mainCaption());
    else
        setWindowTitle(mainCaption());
}

// A panel number outside 0 to 3 gives an empty text.
QString TfrmMain::statusText(int panel) const
{
    return panel >= 0 && panel < 4 ? m_panels[panel]->text() : QString();
}

// After a change of account set the captions take the full-width colon and the version panel keeps
// its text; at the start a plain colon is used and all four panels are written.
void TfrmMain::writeStatus(bool afterChange)
{
    const QString separator = afterChange ? QStringLiteral("：") : QStringLiteral(" : ");
    const QString serverName =
        IniFile(m_context.configIniPath()).readString(QStringLiteral("SysSet"), QStringLiteral("servername"));
    m_panels[0]->setText(Translate(QStringLiteral("服务器名")) + separator + serverName);
    m_panels[1]->setText(Translate(QStringLiteral("帐套名")) + separator + m_context.accountOptions().AccountName);
    m_panels[2]->setText(Translate(QStringLiteral("当前用户")) + separator + m_context.sessionUser().UserName);
    if (!afterChange)
        m_panels[3]->setText(Translate(QStringLiteral("版本")) + separator + m_context.editionName() +
                             QStringLiteral(" V") + m_context.databaseVersion());
}

// Passes the two account options that shape the menus to the menu state. Changes of visibility
// come back through the signal connected in buildMenu, so no action is touched here.
void TfrmMain::VersionPrc()
{
    const MainAccountOptions options = m_context.accountOptions();
    m_menuState->VersionPrc(options.PosFlag, options.USeOA);
}

void TfrmMain::IniForm()
{
    VersionPrc();
    writeStatus(false);
    // A missing entry and True both mean tabs. The comparison is exact, so any other text, such as
    // False, gives separate windows.
    const QString flag = IniFile(m_context.configIniPath()).readString(QStringLiteral("MainForm"), QStringLiteral("MainShowFlag"));
    setTabbed(flag.isEmpty() || flag == QLatin1String("True"));
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A window gets further show events, for instance after being hidden, but the start work may
    // run only once. The flag is set before FormShow, so a show event during that work does not
    // start it again.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// The options and the view come first, so the two start windows open into the chosen view. A
// failure while creating the LayBy item is handled at once and does not keep those windows from
// opening.
void TfrmMain::FormShow()
{
    IniForm();
    refreshAvailability();
    try {
        EnsureLayByGoods(m_context.accountConnection(), [this] { return m_context.newGoodsKey(); });
    } catch (const std::exception& error) {
        ApplicationEvents1Exception(error);
    }
    m_opener->open(QStringLiteral("N62"));
    m_opener->open(QStringLiteral("N51"));
    startPollingIfUsed();
}

// Called after the start, a change of account set and a reconnection, so it must be able to stop a
// timer left running by the previous account set as well as start one.
void TfrmMain::startPollingIfUsed()
{
    if (m_context.accountOptions().USeOA)
        Timer1->start();
    else
        Timer1->stop();
}

// PollMessages calls back for each message received, and each gets a popup of its own that belongs
// to this window.
void TfrmMain::Timer1Timer()
{
    try {
        PollMessages(m_context.accountConnection(), m_context.sessionUser().UserNo, [this](const ReceivedMessage& message) {
            auto* popup = new TfrmOARec(this);
            popup->placeBelowDesktop();
            popup->setMessage(message);
            popup->show();
        });
    } catch (const std::exception& error) {
        // Stopped before the error is handled, so that no further poll can fail while a message is
        // on the screen. Polling resumes only if the connection was restored; after an error that
        // was merely reported it stays off until startPollingIfUsed runs again.
        Timer1->stop();
        if (ApplicationEvents1Exception(error) == ErrorOutcome::Reconnected)
            startPollingIfUsed();
    }
}

// Treats the connection as lost if the database error says so, or if it is another database error
// and the connection no longer answers. Any other exception is just shown. After a successful
// reconnection no message appears and the failed work is not repeated; that is left to the caller,
// who learns it from the result.
TfrmMain::ErrorOutcome TfrmMain::ApplicationEvents1Exception(const std::exception& error)
{
    const auto* dbError = dynamic_cast<const db::DbException*>(&error);
    const bool lost = (dbError && dbError->kind() == db::DbErrorKind::ConnectionLost) ||
                      (dbError && !m_context.connectionAlive());
    if (!lost) {
        ShowError(Translate(QStringLiteral("错误")),
                  dbError ? dbError->errorText() : QString::fromUtf8(error.what()));
        return ErrorOutcome::Reported;
    }
    QString why;
    if (m_context.reconnect(&why))
        return ErrorOutcome::Reconnected;
    // Shown before m_terminate is called, so the operator can read the reason while the program
    // still runs.
    ShowError(Translate(QStringLiteral("无法连接到服务器！系统将退出。")), why);
    Timer1->stop();
    m_terminate();
    return ErrorOutcome::Terminated;
}

// Ctrl, Alt and Shift must all be held together with A or Z; other keys go to the base class. The
// combination is accepted for every user, but a window opens only for a system administrator.
void TfrmMain::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers all = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    const bool tool = (event->modifiers() & all) == all && (event->key() == Qt::Key_A || event->key() == Qt::Key_Z);
    if (!tool) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    event->accept();
    if (m_context.sessionUser().isSystemAdmin)
        m_opener->open(event->key() == Qt::Key_A ? QStringLiteral("SQL1") : QStringLiteral("N298"));
}

// Anything but Yes cancels the closing. The log entry is written only after the answer, so a
// declined question leaves no trace of an exit.
void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (AskYesNo(Translate(QStringLiteral("你真的要退出系统吗？"))) != ui::MessageResultYes) {
        // The program goes on, and so does the message polling.
        event->ignore();
        return;
    }
    m_context.writeUserLog(m_context.sessionUser().UserNo, QStringLiteral("退出系统"));
    Timer1->stop();
    event->accept();
}

} // namespace lumora::shell
