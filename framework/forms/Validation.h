#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include "platform/ui/MessageService.h"

namespace lumora::forms {

// A list of (condition, control, message) checked in order: the first that fails is reported in a
// message box and its control takes the focus. Conditions are evaluated lazily, so a later check
// may rely on the earlier ones having passed.
class Validation {
public:
    Validation& require(bool condition, QWidget* control, const QString& message);
    Validation& require(std::function<bool()> condition, QWidget* control, const QString& message);

    // True when every condition holds; otherwise shows the failure's message (information box unless
    // another kind is given), focuses its control and returns false.
    bool check(int messageKind = ui::MessageInformation) const;
    // The message of the first failing check, without showing anything; empty when all hold.
    QString firstFailure() const;

private:
    struct Rule {
        std::function<bool()> condition;
        QPointer<QWidget> control;
        QString message;
    };
    const Rule* failing() const;
    std::vector<Rule> m_rules;
};

} // namespace lumora::forms
