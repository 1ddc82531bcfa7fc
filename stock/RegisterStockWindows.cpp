#include "stock/RegisterStockWindows.h"

#include "documents/base/TfrmRootOrder.h"
#include "stock/common/TfrmStockDocument.h"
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
}

} // namespace lumora::stock
