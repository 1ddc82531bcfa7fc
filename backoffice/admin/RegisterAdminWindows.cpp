/*
 * Links the administration windows' class names to factories that build them, and supplies the
 * operator picker. Registration itself opens nothing: a factory runs when its window is requested
 * and asks the session services for a form context at that moment. The factories hold the services
 * by reference, so the services must outlive the registry entries and the picker registration.
 */
#include "backoffice/admin/RegisterAdminWindows.h"

#include <QDir>

#include "backoffice/admin/AccountWindows.h"
#include "backoffice/admin/OperatorWindows.h"
#include "backoffice/admin/SelectUser.h"
#include "backoffice/admin/UpgradeWindows.h"

namespace lumora::admin {

namespace {

// Built anew inside the factory call, so a window gets the paths and callbacks the session holds
// when it is opened, not those at registration.
AdminContext adminContext(const windows::SessionServices& services)
{
    AdminContext context;
    context.catalogue = services.catalogue;
    context.configIniPath = services.configIniPath;
    context.pictureCacheFolder = services.pictureCacheFolder;
    // An empty folder leaves the path empty. QDir on an empty string would give the bare name
    // "Vesk.dat", which resolves against the working directory.
    if (!services.installedDataFolder.isEmpty())
        context.lookupDefaultsFile = QDir(services.installedDataFolder).filePath(QStringLiteral("Vesk.dat"));
    if (!services.homeFolder.isEmpty())
        context.defaultBackupFolder = QDir(services.homeFolder).filePath(QStringLiteral("Backup"));
    context.setMessagePolling = services.setMessagePolling;
    context.endProgram = services.endProgram;
    context.organCodeRenewed = services.setOrgDptNo;
    return context;
}

} // namespace

void RegisterAdminWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    using windows::WindowRequest;
    registry.registerWindow(QStringLiteral("TfrmUserInfo"), [&services](QWidget* owner, const WindowRequest&) {
        return new TfrmUserInfo(services.formContext(), owner);
    });
    registry.registerWindow(QStringLiteral("TfrmChangePasswoed"), [&services](QWidget* owner, const WindowRequest&) {
        return new TfrmChangePasswoed(services.formContext(), owner);
    });
    registry.registerWindow(QStringLiteral("TfrmBackUp"), [&services](QWidget* owner, const WindowRequest&) {
        return new TfrmBackUp(services.formContext(), adminContext(services), owner);
    });
    registry.registerWindow(QStringLiteral("TfrmDataBaseRestore"), [&services](QWidget* owner, const WindowRequest&) {
        return new TfrmDataBaseRestore(services.formContext(), adminContext(services), owner);
    });
    registry.registerWindow(QStringLiteral("TfrmSysTemReset"), [&services](QWidget* owner, const WindowRequest&) {
        return new TfrmSysTemReset(services.formContext(), adminContext(services), owner);
    });
    // Takes no AdminContext: the builder asks for its target folder through the dialogs of the
    // form context.
    registry.registerWindow(QStringLiteral("TfrmCreateUpgrade"), [&services](QWidget* owner, const WindowRequest&) {
        return new TfrmCreateUpgrade(services.formContext(), owner);
    });
    registry.registerWindow(QStringLiteral("TfrmSystemLog"), [&services](QWidget* owner, const WindowRequest&) {
        return new TfrmSystemLog(services.formContext(), owner);
    });
    // A session may come without a picker registry; the windows are registered all the same.
    if (services.pickers) {
        services.pickers->registerPicker(windows::PickerKind::Operator, [&services](QWidget* owner, const QString& typed, const QString& condition) {
            return PickOperator(services.formContext(), owner, typed, condition);
        });
    }
}

} // namespace lumora::admin
