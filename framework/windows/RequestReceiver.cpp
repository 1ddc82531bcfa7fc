/*
 * A cast across from QWidget finds the request interface; a null window or one without it is
 * passed over.
 */
#include "framework/windows/RequestReceiver.h"

#include <QWidget>

namespace lumora::windows {

void HandRequestTo(QWidget* window, const WindowRequest& request)
{
    if (auto* receiver = dynamic_cast<RequestReceiver*>(window))
        receiver->ReceiveRequest(request);
}

} // namespace lumora::windows
