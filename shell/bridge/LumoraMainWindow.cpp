#include "shell/bridge/LumoraMainWindow.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QTimer>

#include <memory>

#include "backoffice/admin/AccountWindows.h"
#include "backoffice/admin/OperatorWindows.h"
#include "backoffice/admin/QtAdminDialogs.h"
#include "backoffice/admin/UpgradeWindows.h"
#include "framework/metadata/StandardFormServices.h"
#include "framework/metadata/TfrmSQLMade.h"
#include "framework/metadata/TfrmSetColumns.h"
#include "shell/mainwindow/MainForm.h"
#include "shell/mainwindow/ShellApplication.h"
#include "shell/wizard/CreateAccount.h"

namespace lumora::shell {

namespace {

void RegisterAdminWindows(WindowRegistry& registry, ShellSession& session)
{
    // The administration windows reach the account set, the catalogue and the main window's
    // message polling through one context, read when a window is made.
    auto dialogs = std::make_shared<admin::QtAdminDialogs>(session.formContext());
    const auto adminContext = [&session, dialogs] {
        TStartup& startup = session.startup();
        admin::AdminContext context;
        context.account = &startup.context().AccountOptions;
        context.catalogue = &startup.catalogue();
        context.configIniPath = startup.paths().configIniPath();
        context.pictureCacheFolder = startup.paths().pictureCacheFolder();
        context.lookupDefaultsFile = startup.paths().installedFile(QStringLiteral("Vesk.dat"));
        context.defaultBackupFolder = QDir(startup.paths().home()).filePath(QStringLiteral("Backup"));
        context.dialogs = dialogs.get();
        context.setMessagePolling = [&session](bool on) {
            auto* main = qobject_cast<TfrmMain*>(session.formContext().mainWindow);
            if (!main)
                return;
            if (on && session.accountOptions().USeOA)
                main->Timer1->start();
            else
                main->Timer1->stop();
        };
        context.endProgram = [] { QCoreApplication::exit(0); };
        context.sessionChanged = [&session] { session.refreshFormContext(); };
        return context;
    };
    registry.registerWindow(QStringLiteral("TfrmUserInfo"), [&session, adminContext](QWidget* owner, const WindowRequest&) {
        return new admin::TfrmUserInfo(session.formContext(), adminContext(), owner);
    });
    registry.registerWindow(QStringLiteral("TfrmChangePasswoed"), [&session](QWidget* owner, const WindowRequest&) {
        return new admin::TfrmChangePasswoed(session.formContext(), owner);
    });
    registry.registerWindow(QStringLiteral("TfrmBackUp"), [&session, adminContext](QWidget* owner, const WindowRequest&) {
        return new admin::TfrmBackUp(session.formContext(), adminContext(), owner);
    });
    registry.registerWindow(QStringLiteral("TfrmDataBaseRestore"), [&session, adminContext](QWidget* owner, const WindowRequest&) {
        return new admin::TfrmDataBaseRestore(session.formContext(), adminContext(), owner);
    });
    registry.registerWindow(QStringLiteral("TfrmSysTemReset"), [&session, adminContext](QWidget* owner, const WindowRequest&) {
        return new admin::TfrmSysTemReset(session.formContext(), adminContext(), owner);
    });
    registry.registerWindow(QStringLiteral("TfrmSystemLog"), [&session, adminContext](QWidget* owner, const WindowRequest&) {
        return new admin::TfrmSystemLog(session.formContext(), adminContext(), owner);
    });
    // The upgrade-pack builder: from the menu, and by Ctrl+Alt+Shift+Z in every window.
    const auto upgradeBuilder = [&session, adminContext](QWidget* owner) {
        return new admin::TfrmCreateUpgrade(session.formContext(), adminContext(), owner);
    };
    registry.registerWindow(QStringLiteral("TfrmCreateUpgrade"),
                            [upgradeBuilder](QWidget* owner, const WindowRequest&) { return upgradeBuilder(owner); });
    session.formServices().setUpgradeBuilder([upgradeBuilder](QWidget* owner) {
        std::unique_ptr<QDialog> builder(upgradeBuilder(owner));
        builder->exec();
    });
}

} // namespace

void RegisterSessionWindows(WindowRegistry& registry, ShellSession& session)
{
    registry.registerWindow(QStringLiteral("TfrmSQLMade"), [&session](QWidget* owner, const WindowRequest&) {
        return new metadata::TfrmSQLMade(session.formContext(), owner);
    });
    registry.registerWindow(QStringLiteral("TfrmSetColumns"), [&session](QWidget* owner, const WindowRequest&) {
        return new metadata::TfrmSetColumns(session.formContext(), owner);
    });
    registry.registerWindow(QStringLiteral("TfrmCreateAccount"), [&session](QWidget* owner, const WindowRequest& request) {
        auto* dialog = new TfrmCreateAccount(session.startup(), owner);
        dialog->setPage(request.page);
        // Saved options (print preview) reach the windows opened afterwards.
        QObject::connect(dialog, &QDialog::finished, dialog, [&session] { session.refreshFormContext(); });
        return dialog;
    });
    RegisterAdminWindows(registry, session);
}

LumoraMainWindow::LumoraMainWindow(WizardRunner changes, ShellLauncher* launcher)
    : m_changes(std::move(changes))
    , m_launcher(launcher ? launcher : &m_desktop)
{
}

LumoraMainWindow::~LumoraMainWindow() = default;

std::unique_ptr<QWidget> LumoraMainWindow::create(TStartup& startup)
{
    m_session = std::make_unique<ShellSession>(startup, m_changes);
    RegisterSessionWindows(m_registry, *m_session);
    auto main = std::make_unique<TfrmMain>(*m_session, m_registry, *m_session, *m_launcher);
    m_session->setMainWindow(main.get());
    m_main = main.get();
    // An error that leaves an event handler reaches the main window's handler.
    if (auto* app = dynamic_cast<ShellApplication*>(QCoreApplication::instance())) {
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
    return [this](TStartup& startup) { return create(startup); };
}

TfrmMain* LumoraMainWindow::mainWindow() const
{
    return qobject_cast<TfrmMain*>(m_main.data());
}

} // namespace lumora::shell
