/*
 * Registers the factories that open the master-data windows and the brand dialog. One loop covers
 * all declared lists, and the price grid is added separately because it derives from the report
 * base rather than the list base. The factories run later, when a window is requested, so the
 * services, both registries and the declarations they refer to must still exist then.
 */
#include "masterdata/goods/RegisterMasterDataLists.h"

#include "masterdata/bases/EditDialogRegistry.h"
#include "masterdata/bases/ListDeclarations.h"
#include "masterdata/bases/RootBaseInfo.h"
#include "masterdata/goods/BrandEdit.h"
#include "masterdata/goods/GoodsInfo.h"
#include "masterdata/goods/SetGoodsPrice.h"

namespace lumora::masterdata {

void RegisterMasterDataLists(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    RegisterMasterDataLists(registry, services, SessionEditDialogs());
}

void RegisterMasterDataLists(windows::WindowRegistry& registry, const windows::SessionServices& services,
                             EditDialogRegistry& dialogs)
{
    dialogs.registerDialog(QStringLiteral("TfrmBrandEdit"), [](const forms::FormContext& context, QWidget* owner) {
        return new TfrmBrandEdit(context, owner);
    });
    ListServices lists;
    lists.dialogs = &dialogs;
    // Asks the registry at the time of the call, so windows registered after this function count
    // as well.
    lists.windowBuilt = [&registry](const QString& windowClass) { return registry.hasFactory(windowClass); };
    for (const ListDeclaration& declaration : MasterDataLists()) {
        const bool goods = declaration.className == QLatin1String("TfrmGoodsInfo");
        // The lambda copies lists and goods, which are local here, but refers to the declaration
        // itself. MasterDataLists() must therefore hand out entries that stay in place.
        registry.registerWindow(declaration.className, [&services, &declaration, lists, goods](QWidget* owner,
                                                                                              const windows::WindowRequest&) {
            // The goods list needs its own class for its delete, export and import; it looks up
            // its declaration itself. Every other list is the base class driven by its
            // declaration.
            TfrmRootBaseInfo* list = goods ? new TfrmGoodsInfo(services.formContext(), lists, owner)
                                           : new TfrmRootBaseInfo(services.formContext(), declaration, lists, owner);
            // The window type makes the list a separate dialog window even though it has an owner.
            if (declaration.modal)
                list->setWindowFlags(Qt::Dialog);
            return list;
        });
    }
    registry.registerWindow(QStringLiteral("TfrmSetGoodsPrice"), [&services](QWidget* owner, const windows::WindowRequest&) {
        return new TfrmSetGoodsPrice(services.formContext(), owner);
    });
}

} // namespace lumora::masterdata
