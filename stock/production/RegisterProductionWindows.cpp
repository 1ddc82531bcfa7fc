#include "stock/production/RegisterProductionWindows.h"

#include "documents/base/DocumentWindowFactory.h"
#include "stock/production/materials/TfrmMaterialDocument.h"
#include "stock/production/materials/TfrmSCInStoreOrder.h"

namespace lumora::stock::production {

void RegisterProductionWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    // Each production window adds its registration here.
    using documents::MakerOf;
    using documents::RegisterDocumentWindow;
    RegisterDocumentWindow(registry, services, QStringLiteral("TfrmSCTakeMaterial"), MakerOf<TfrmMaterialDocument>(&MaterialSideOf(MaterialKind::Issue)));
    RegisterDocumentWindow(registry, services, QStringLiteral("TfrmReturnMaterial"), MakerOf<TfrmMaterialDocument>(&MaterialSideOf(MaterialKind::Return)));
    RegisterDocumentWindow(registry, services, QStringLiteral("TfrmSCInStoreOrder"), MakerOf<TfrmSCInStoreOrder>());
}

} // namespace lumora::stock::production
