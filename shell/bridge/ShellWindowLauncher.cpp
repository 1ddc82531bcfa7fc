/*
 * Forwards requests for windows to the opener of the main window that the stored function returns.
 * The function is asked again at each call, so no main window pointer is kept here between calls;
 * without a main window the result is null.
 */
#include "shell/bridge/ShellWindowLauncher.h"

#include "shell/mainwindow/MainForm.h"

namespace lumora::shell {

QWidget* ShellWindowLauncher::openWindow(const QString& className, const windows::WindowRequest& request)
{
    // Calling an empty std::function throws, so it is tested first.
    TfrmMain* main = m_mainWindow ? m_mainWindow() : nullptr;
    return main ? main->opener().openClass(className, request) : nullptr;
}

QWidget* ShellWindowLauncher::openOwned(const QString& className, const windows::WindowRequest& request, QWidget* owner)
{
    TfrmMain* main = m_mainWindow ? m_mainWindow() : nullptr;
    return main ? main->opener().openOwned(className, request, owner) : nullptr;
}

QWidget* ShellWindowLauncher::findOpenWindow(const QString& formName) const
{
    TfrmMain* main = m_mainWindow ? m_mainWindow() : nullptr;
    return main ? main->opener().findOpenForm(formName) : nullptr;
}

} // namespace lumora::shell
