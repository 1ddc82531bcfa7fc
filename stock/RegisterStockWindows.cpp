#include "stock/RegisterStockWindows.h"

#include "documents/base/TfrmRootOrder.h"
#include "stock/assembly/TfrmCKAssembly.h"
#include "stock/common/TfrmStockDocument.h"
#include "stock/cost/TfrmAdjCostPrice.h"
#include "stock/cost/TfrmCKAdjPrice.h"
#include "stock/loss/CKLose.h"
#include "stock/move/TfrmCKMove.h"
#include "stock/opening/InitStore.h"
#include "stock/otherinout/TfrmCKOtherInOut.h"

namespace lumora::stock {

namespace {

// A document window's factory: the document asked for (if any) is the one the window opens on.
template <typename Make>
windows::WindowFactory documentWindow(Make make)
{
    return [make](QWidget* owner, const windows::WindowRequest& request) -> QWidget* {
        if (!request.orderNo.isEmpty())
            documents::strOpenOrderNo = request.orderNo;
        return make(owner);
    };
}

} // namespace

void RegisterStockWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    registry.registerWindow(QStringLiteral("TfrmInitStoreGoods"), documentWindow([&services](QWidget* owner) {
                                return new TfrmStockDocument(services.formContext(), InitStoreType(), owner);
                            }));
    registry.registerWindow(QStringLiteral("TfrmCKMove"), documentWindow([&services](QWidget* owner) {
                                return new TfrmCKMove(services.formContext(), owner);
                            }));
    registry.registerWindow(QStringLiteral("TfrmCKOtherInOut"), documentWindow([&services](QWidget* owner) {
                                return new TfrmCKOtherInOut(services.formContext(), owner);
                            }));
    registry.registerWindow(QStringLiteral("TfrmCKLose"), documentWindow([&services](QWidget* owner) {
                                return new TfrmStockDocument(services.formContext(), CKLoseType(), owner);
                            }));
    for (const AssemblyKind kind : {AssemblyKind::Assembly, AssemblyKind::Dismantling}) {
        const AssemblySide& side = AssemblySideOf(kind);
        registry.registerWindow(side.className, documentWindow([&services, &side](QWidget* owner) {
                                    return new TfrmCKAssembly(services.formContext(), side, owner);
                                }));
    }
    registry.registerWindow(QStringLiteral("TfrmCKAdjPrice"), documentWindow([&services](QWidget* owner) {
                                return new TfrmCKAdjPrice(services.formContext(), owner);
                            }));
    registry.registerWindow(QStringLiteral("TfrmAdjCostPrice"), [&services](QWidget* owner, const windows::WindowRequest&) {
        return new TfrmAdjCostPrice(services.formContext(), owner);
    });
}

} // namespace lumora::stock
