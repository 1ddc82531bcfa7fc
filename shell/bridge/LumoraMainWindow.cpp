/*
 * Wires up the shell in two stages. The constructor fills the session services with pointers to
 * its own members and with callbacks that look for the session or main window when called, so
 * windows can be registered before the login. create() adds what the startup knows, then makes the
 * session and the main window. The caller owns the window; this object keeps only a guarded
 * pointer to it.
 */
#include "shell/bridge/LumoraMainWindow.h"

#include <QCoreApplication>
#include <QDialog>
#include <QTimer>

#include "framework/forms/TfrmRoot.h"
#include "shell/mainwindow/MainForm.h"
#include "shell/mainwindow/ShellApplication.h"
#include "shell/wizard/CreateAccount.h"

namespace lumora::shell {

void RegisterShellWindows(windows::WindowRegistry& registry, const windows::SessionServices& services, LumoraMainWindow& shell)
{
    // The factory keeps references, so `shell` and `services` must live as long as the registry
    // may call it. The session is looked up at each request, and before the login the answer is
    // null.
    registry.registerWindow(QStringLiteral("TfrmCreateAccount"), [&shell, &services](QWidget* owner, const WindowRequest& request) -> QWidget* {
        ShellSession* session = shell.session();
        if (!session)
            return nullptr;
        auto* dialog = new TfrmCreateAccount(session->startup(), owner);
        dialog->setPage(request.page);
        // Saved options (print preview) reach the windows opened afterwards.
        QObject::connect(dialog, &QDialog::finished, dialog, [&services] {
            if (services.refreshFormContext)
                services.refreshFormContext();
        });
        return dialog;
    });
    RegisterMainWindowWindows(registry);
}

// A null `launcher` falls back on the member m_desktop. The window launcher receives a lookup
// instead of a pointer, because no main window exists yet.
LumoraMainWindow::LumoraMainWindow(WizardRunner changes, ShellLauncher* launcher)
    : m_changes(std::move(changes))
    , m_launcher(launcher ? launcher : &m_desktop)
    , m_windowLauncher([this] { return mainWindow(); })
{
    // The declared return type keeps this a reference, where a deduced one would copy the context.
    // Asking again after the login gives the session's context in place of m_noSession.
    m_services.formContext = [this]() -> const forms::FormContext& { return m_session ? m_session->formContext() : m_noSession; };
    m_services.launcher = &m_windowLauncher;
    m_services.pickers = &m_pickers;
    m_services.dialogs = &m_qtDialogs;
    m_services.refresh = &m_refresh;
    m_services.forms = &m_formServices;
    m_services.refreshFormContext = [this] {
        if (m_session)
            m_session->refreshFormContext();
    };
    m_services.setOrgDptNo = [this](const QString& orgDptNo) {
        if (!m_session)
            return;
        // The option changes before the context is refreshed, so that the refresh meets the new
        // value; windows already open are renewed separately.
        m_session->startup().context().AccountOptions.OrgDptNo = orgDptNo;
        m_session->refreshFormContext();
        forms::RenewOrganCodeOfOpenWindows(orgDptNo);
    };
    m_services.setMessagePolling = [this](bool on) {
        TfrmMain* main = mainWindow();
        if (!main || !m_session)
            return;
        // Switching on starts the timer only if the account set has USeOA; otherwise the call
        // stops it, as switching off does.
        if (on && m_session->accountOptions().USeOA)
            main->Timer1->start();
        else
            main->Timer1->stop();
    };
    m_services.endProgram = [] { QCoreApplication::exit(0); };
    m_services.toggleDevelopmentMenu = [this] {
        TfrmMain* main = mainWindow();
        if (!main)
            return;
        const QString development = QStringLiteral("NDesign");
        main->menuState().setVisible(development, !main->menuState().isVisible(development));
    };
    // serviceContext() copies the pointers set above, so it has to run after them.
    m_noSession = serviceContext();
}

LumoraMainWindow::~LumoraMainWindow() = default;

void LumoraMainWindow::setPrintService(forms::PrintService* print)
{
    // The pointer is held in two places, the session services and the form services, and both must
    // change together.
    m_services.print = print;
    m_formServices.setPrintService(print);
}

void LumoraMainWindow::setDialogService(windows::DialogService* dialogs)
{
    // Null brings back Qt's dialogs. m_noSession holds a copy of the pointer and is rebuilt; a
    // session or main window already made is not updated here.
    m_services.dialogs = dialogs ? dialogs : &m_qtDialogs;
    m_noSession = serviceContext();
}

forms::FormContext LumoraMainWindow::serviceContext()
{
    forms::FormContext context;
    context.services = &m_formServices;
    context.launcher = m_services.launcher;
    context.pickers = m_services.pickers;
    context.dialogs = m_services.dialogs;
    context.refresh = m_services.refresh;
    return context;
}

std::unique_ptr<QWidget> LumoraMainWindow::create(TStartup& startup)
{
    m_services.catalogue = &startup.catalogue();
    m_services.configIniPath = startup.paths().configIniPath();
    m_services.homeFolder = startup.paths().home();
    m_services.installedDataFolder = startup.paths().installedDataFolder();
    m_services.pictureCacheFolder = startup.paths().pictureCacheFolder();
    // The session comes first because the main window is built on it, and it learns of the window
    // afterwards. Assigning here also destroys the session of an earlier call.
    m_session = std::make_unique<ShellSession>(startup, m_changes, serviceContext());
    auto main = std::make_unique<TfrmMain>(*m_session, m_registry, *m_session, *m_launcher);
    main->setDialogService(m_services.dialogs);
    m_session->setMainWindow(main.get());
    m_main = main.get();
    // An error that leaves an event handler reaches the main window's handler.
    if (auto* app = dynamic_cast<ShellApplication*>(QCoreApplication::instance())) {
        // The application may keep the handler longer than the window lives, so it holds a
        // QPointer and drops errors once the window is gone.
        QPointer<TfrmMain> target = main.get();
        app->setExceptionHandler([target](const std::exception& error) {
            if (target)
                target->ApplicationEvents1Exception(error);
        });
    }
    return main;
}

MainWindowFactory LumoraMainWindow::factory()
{
    // The factory captures `this`, so it must not be called after this object is destroyed.
    return [this](TStartup& startup) { return create(startup); };
}

TfrmMain* LumoraMainWindow::mainWindow() const
{
    // A window not yet made or already destroyed leaves m_main null, and the cast passes null
    // through.
    return qobject_cast<TfrmMain*>(m_main.data());
}

} // namespace lumora::shell
