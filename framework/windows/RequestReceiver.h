#pragma once

#include "framework/windows/WindowRegistry.h"

class QWidget;

namespace lumora::windows {

// A window that takes the requests made for it: the one it is created for, before it opens, and
// each later one while it is open (a window kept once per form name is brought forward for the
// next request instead of being made again).
class RequestReceiver {
public:
    virtual ~RequestReceiver() = default;
    virtual void ReceiveRequest(const WindowRequest& request) = 0;
};

// Hands the request to the window when it takes requests; other windows ignore it.
void HandRequestTo(QWidget* window, const WindowRequest& request);

} // namespace lumora::windows
