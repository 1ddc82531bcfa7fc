/*
 * Registers a factory that creates TfrmMainDock with the form context current at opening.
 */
#include "shell/desktop/RegisterDesktopWindows.h"

#include "shell/desktop/TfrmMainDock.h"

namespace lumora::shell {

void RegisterDesktopWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    // The factory refers to services, which must outlive it.
    registry.registerWindow(QStringLiteral("TfrmMainDock"), [&services](QWidget* owner, const windows::WindowRequest&) {
        return new TfrmMainDock(services.formContext(), owner);
    });
}

} // namespace lumora::shell
