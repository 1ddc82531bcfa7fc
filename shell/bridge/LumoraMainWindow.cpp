#include "shell/bridge/LumoraMainWindow.h"

#include <QCoreApplication>
#include <QDialog>

#include "framework/metadata/TfrmSQLMade.h"
#include "framework/metadata/TfrmSetColumns.h"
#include "shell/mainwindow/MainForm.h"
#include "shell/mainwindow/ShellApplication.h"
#include "shell/wizard/CreateAccount.h"

namespace lumora::shell {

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
