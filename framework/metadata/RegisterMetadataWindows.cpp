/*
 * Ties two window class names to factories, so that a window is built when its name is requested,
 * with the form context asked for at that moment.
 */
#include "framework/metadata/RegisterMetadataWindows.h"

#include "framework/metadata/TfrmSQLMade.h"
#include "framework/metadata/TfrmSetColumns.h"

namespace lumora::metadata {

void RegisterMetadataWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    // The factories hold services by reference, so it must outlive the registry's use of them.
    registry.registerWindow(QStringLiteral("TfrmSQLMade"), [&services](QWidget* owner, const windows::WindowRequest&) {
        return new TfrmSQLMade(services.formContext(), owner);
    });
    registry.registerWindow(QStringLiteral("TfrmSetColumns"), [&services](QWidget* owner, const windows::WindowRequest&) {
        return new TfrmSetColumns(services.formContext(), owner);
    });
}

} // namespace lumora::metadata
