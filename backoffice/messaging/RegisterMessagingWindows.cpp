/*
 * Registers the makers of two edit dialogs and three windows under their class names, so that each
 * is built only when its name is asked for.
 */
#include "backoffice/messaging/RegisterMessagingWindows.h"

#include "backoffice/messaging/MessagingLists.h"
#include "backoffice/messaging/OASend.h"
#include "masterdata/bases/EditDialogRegistry.h"

namespace lumora::messaging {

void RegisterMessagingWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    masterdata::EditDialogRegistry& dialogs = masterdata::SessionEditDialogs();
    dialogs.registerDialog(QStringLiteral("TfrmAfficheEdit"), [](const forms::FormContext& context, QWidget* owner) {
        return new TfrmAfficheEdit(context, owner);
    });
    dialogs.registerDialog(QStringLiteral("TfrmFZMemoryEdit"), [](const forms::FormContext& context, QWidget* owner) {
        return new TfrmFZMemoryEdit(context, owner);
    });
    // Copied into both list factories, as this local is gone when they run; the copies point to
    // the session's dialog registry, which must outlive them.
    masterdata::ListServices lists;
    lists.dialogs = &dialogs;
    // The registry is asked at the time of the call, so windows registered later count too.
    lists.windowBuilt = [&registry](const QString& windowClass) { return registry.hasFactory(windowClass); };
    // services is held by reference and must live as long as the factories; the form context is
    // fetched at each opening.
    registry.registerWindow(QStringLiteral("TfrmAfficheInfo"), [&services, lists](QWidget* owner, const windows::WindowRequest& request) {
        auto* list = new TfrmAfficheInfo(services.formContext(), lists, owner);
        list->strPendingQuery = request.strPendingQuery;
        return list;
    });
    registry.registerWindow(QStringLiteral("TfrmFZMemory"), [&services, lists](QWidget* owner, const windows::WindowRequest& request) {
        auto* list = new TfrmFZMemory(services.formContext(), lists, owner);
        list->strPendingQuery = request.strPendingQuery;
        return list;
    });
    registry.registerWindow(QStringLiteral("TfrmOASend"), [&services](QWidget* owner, const windows::WindowRequest&) {
        return new TfrmOASend(services.formContext(), owner);
    });
}

} // namespace lumora::messaging
