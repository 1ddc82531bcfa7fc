#pragma once

#include <functional>

#include "framework/windows/WindowLauncher.h"

namespace lumora::shell {

class TfrmMain;

// Opens windows through the opener of the main window of the moment; nothing opens while there is
// none.
class ShellWindowLauncher : public windows::WindowLauncher {
public:
    explicit ShellWindowLauncher(std::function<TfrmMain*()> mainWindow) : m_mainWindow(std::move(mainWindow)) {}
    QWidget* openWindow(const QString& className, const windows::WindowRequest& request = {}) override;
    QWidget* openOwned(const QString& className, const windows::WindowRequest& request, QWidget* owner) override;
    QWidget* findOpenWindow(const QString& formName) const override;

private:
    std::function<TfrmMain*()> m_mainWindow;
};

} // namespace lumora::shell
