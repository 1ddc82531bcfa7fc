#pragma once

#include <functional>

#include "framework/windows/DialogService.h"
#include "framework/windows/WindowLauncher.h"

namespace lumora::shell {

class TfrmMain;

// Qt's standard dialogs (file, input box, colour); their own buttons speak the interface
// language once Qt's translations are loaded.
class ShellDialogService : public windows::DialogService {
public:
    QString openFileName(QWidget* owner, const QString& title, const QString& filter) override;
    QString saveFileName(QWidget* owner, const QString& title, const QString& filter, const QString& proposedName = {},
                         const QString& defaultSuffix = {}) override;
    QString folderName(QWidget* owner, const QString& title) override;
    std::optional<QString> inputText(QWidget* owner, const QString& title, const QString& label, const QString& text = {}) override;
    std::optional<QColor> chooseColour(QWidget* owner, const QColor& initial, const QString& title = {}) override;
};

// Opens windows through the opener of the main window of the moment; nothing opens while there is
// none.
class ShellWindowLauncher : public windows::WindowLauncher {
public:
    explicit ShellWindowLauncher(std::function<TfrmMain*()> mainWindow) : m_mainWindow(std::move(mainWindow)) {}
    QWidget* openWindow(const QString& className, const windows::WindowRequest& request = {}) override;
    QWidget* findOpenWindow(const QString& formName) const override;

private:
    std::function<TfrmMain*()> m_mainWindow;
};

} // namespace lumora::shell
