/*
 * Registers a factory that builds the import window for an owner; it holds services by reference,
 * so that object must outlive the factory's use.
 */
#include "masterdata/import/RegisterImportWindows.h"

#include "masterdata/import/ImportBaseInfo.h"

namespace lumora::masterdata {

void RegisterImportWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    registry.registerWindow(QStringLiteral("TfrmImportBaseInfo"), [&services](QWidget* owner, const windows::WindowRequest&) {
        return new TfrmImportBaseInfo(services.formContext(), owner);
    });
}

} // namespace lumora::masterdata
