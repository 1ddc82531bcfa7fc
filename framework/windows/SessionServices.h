#pragma once

#include <QString>

#include <functional>

#include "framework/forms/FormContext.h"
#include "framework/windows/DialogService.h"
#include "framework/windows/Pickers.h"
#include "framework/windows/RefreshHub.h"
#include "framework/windows/WindowLauncher.h"
#include "framework/windows/WindowRegistry.h"

namespace lumora::forms {
class PrintService;
}

namespace lumora::windows {

// What the registration functions of the subsystems receive: the session's form context and
// services, and the few facts of the program around it. The factories keep a reference and read
// it when a window is made, so the form context they see is the one of that moment.
struct SessionServices {
    // The form context of the session (current after every change of operator or account set).
    std::function<const forms::FormContext&()> formContext;
    WindowLauncher* launcher = nullptr;
    PickerRegistry* pickers = nullptr; // subsystems register the pickers they build
    DialogService* dialogs = nullptr;
    RefreshHub* refresh = nullptr;
    forms::PrintService* print = nullptr;
    forms::FormServices* forms = nullptr;

    // The program around the session.
    db::Connection* catalogue = nullptr; // the account-set catalogue
    QString configIniPath;
    QString homeFolder;          // the writable home
    QString installedDataFolder; // template sets, upgrade pack, help pages
    QString pictureCacheFolder;  // the writable picture folder (Image)
    // Reads the login context into the form context again (after options were saved).
    std::function<void()> refreshFormContext;
    // The account set's organisation code was renewed (system reset).
    std::function<void(const QString& orgDptNo)> setOrgDptNo;
    // The main window's polling of internal messages, on or off.
    std::function<void(bool on)> setMessagePolling;
    // Ends the program (after a restore the operator logs in again).
    std::function<void()> endProgram;
    // Shows the main menu's development group (NDesign) when it is hidden, hides it otherwise.
    std::function<void()> toggleDevelopmentMenu;
};

} // namespace lumora::windows
