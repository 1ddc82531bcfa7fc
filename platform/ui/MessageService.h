#pragma once

#include <QString>

namespace lumora::ui {

// Kinds of message, numbered as the dialog's DialogType.
enum MessageKind : int {
    MessageInformation = 0,
    MessageQuestion = 1,
    MessageWarning = 2,
    MessageError = 3,
};

// Message-box result codes the callers test: 6 yes, 7 anything else.
inline constexpr int MessageResultYes = 6;
inline constexpr int MessageResultNo = 7;

// One message as the helpers hand it over: texts already translated by the caller (title,
// detail) or by the helper (caption).
struct MessageRequest {
    int kind = MessageInformation;
    QString caption;
    QString title;
    QString detail;
    int countdownSeconds = 0;
    bool showRemember = false; // offer the "remember this choice" check box
};

struct MessageAnswer {
    int result = MessageResultNo;
    bool rememberTicked = false;
};

// Shows a message to the operator and waits for the answer. The program uses the modal dialog;
// tests substitute a scripted service.
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual MessageAnswer show(const MessageRequest& request) = 0;
};

} // namespace lumora::ui
