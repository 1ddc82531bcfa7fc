/*
 * Connects the class names of the production windows with the makers that create them and enters
 * each pair in the window registry. Registration only stores how to make a window; the window
 * itself is created from its maker later.
 */
#include "stock/production/RegisterProductionWindows.h"

#include <utility>

#include "documents/base/DocumentWindowFactory.h"
#include "stock/production/bom/TfrmSCBom.h"
#include "stock/production/materials/TfrmMaterialDocument.h"
#include "stock/production/materials/TfrmSCInStoreOrder.h"
#include "stock/production/orders/TfrmSCMPlan.h"
#include "stock/production/orders/TfrmSCManuOrder.h"
#include "stock/production/planning/TfrmAutoCreatePlan.h"
#include "stock/production/planning/TfrmMRPCalculate.h"
#include "stock/production/planning/TfrmQrySCRequery.h"
#include "stock/production/planning/TfrmSCSOmrpBala.h"

namespace lumora::stock::production {

using documents::MakerOf;

void RegisterProductionWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    // The strings are the keys the windows are registered under, so they must stay unique and
    // match the names used to open them. Material issue and material return share one window
    // class; the kind passed to the maker tells them apart, and so one class appears here under
    // two names.
    const std::pair<QString, documents::WindowMaker> windows[] = {
        {QStringLiteral("TfrmSCMPlan"), MakerOf<TfrmSCMPlan>()},
        {QStringLiteral("TfrmSCManuOrder"), MakerOf<TfrmSCManuOrder>()},
        {QStringLiteral("TfrmAutoCreatePlan"), MakerOf<planning::TfrmAutoCreatePlan>()},
        {QStringLiteral("TfrmSCSOmrpBala"), MakerOf<planning::TfrmSCSOmrpBala>()},
        {QStringLiteral("TfrmMRPCalculate"), MakerOf<planning::TfrmMRPCalculate>()},
        {QStringLiteral("TfrmQrySCRequery"), MakerOf<planning::TfrmQrySCRequery>()},
        {QStringLiteral("TfrmSCTakeMaterial"), MakerOf<TfrmMaterialDocument>(&MaterialDocumentKindOf(MaterialKind::Issue))},
        {QStringLiteral("TfrmReturnMaterial"), MakerOf<TfrmMaterialDocument>(&MaterialDocumentKindOf(MaterialKind::Return))},
        {QStringLiteral("TfrmSCInStoreOrder"), MakerOf<TfrmSCInStoreOrder>()},
        {QStringLiteral("TfrmSCBom"), MakerOf<TfrmSCBom>()},
    };
    for (const auto& [className, make] : windows)
        documents::RegisterDocumentWindow(registry, services, className, make);
}

} // namespace lumora::stock::production
