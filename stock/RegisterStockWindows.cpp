#include "stock/RegisterStockWindows.h"

#include "documents/base/DocumentWindowFactory.h"
#include "stock/assembly/TfrmCKAssembly.h"
#include "stock/cash/CashDocuments.h"
#include "stock/cash/TfrmCWBank.h"
#include "stock/common/TfrmStockDocument.h"
#include "stock/cost/TfrmAdjCostPrice.h"
#include "stock/cost/TfrmCKAdjPrice.h"
#include "stock/counts/TfrmCKAllCheck.h"
#include "stock/counts/TfrmCKCheck.h"
#include "stock/counts/TfrmCKInputCheck.h"
#include "stock/loss/CKLose.h"
#include "stock/move/TfrmCKMove.h"
#include "stock/opening/InitStore.h"
#include "stock/otherinout/TfrmCKOtherInOut.h"

namespace lumora::stock {

using documents::RegisterDocumentWindow;

void RegisterStockWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    for (const auto& [className, type] : {std::pair{QStringLiteral("TfrmInitStoreGoods"), &InitStoreType},
                                          std::pair{QStringLiteral("TfrmCKLose"), &CKLoseType}})
        RegisterDocumentWindow(registry, className,
                               [&services, type](QWidget* owner) { return new TfrmStockDocument(services.formContext(), type(), owner); });
    RegisterDocumentWindow<TfrmCKMove>(registry, services, QStringLiteral("TfrmCKMove"));
    RegisterDocumentWindow<TfrmCKOtherInOut>(registry, services, QStringLiteral("TfrmCKOtherInOut"));

    for (const AssemblyKind kind : {AssemblyKind::Assembly, AssemblyKind::Dismantling}) {
        const AssemblySide& side = AssemblySideOf(kind);
        RegisterDocumentWindow(registry, side.type().className,
                               [&services, &side](QWidget* owner) { return new TfrmCKAssembly(services.formContext(), side, owner); });
    }
    RegisterDocumentWindow<TfrmCKAdjPrice>(registry, services, QStringLiteral("TfrmCKAdjPrice"));
    registry.registerWindow(QStringLiteral("TfrmAdjCostPrice"), [&services](QWidget* owner, const windows::WindowRequest&) {
        return new TfrmAdjCostPrice(services.formContext(), owner);
    });

    RegisterDocumentWindow<counts::TfrmCKCheck>(registry, services, QStringLiteral("TfrmCKCheck"));
    RegisterDocumentWindow<counts::TfrmCKAllCheck>(registry, services, QStringLiteral("TfrmCKAllCheck"));
    RegisterDocumentWindow<counts::TfrmCKInputCheck>(registry, services, QStringLiteral("TfrmCKInputCheck"));

    for (const cash::CashDocumentSide* side : {&cash::CWExpenseSide(), &cash::CWIncomeSide()})
        RegisterDocumentWindow(registry, side->type.className, [&services, side](QWidget* owner) {
            return new TfrmStockDocument(services.formContext(), side->type, owner);
        });
    RegisterDocumentWindow<cash::TfrmCWBank>(registry, services, QStringLiteral("TfrmCWBank"));
}

} // namespace lumora::stock
