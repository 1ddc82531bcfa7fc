/*
 * Keeps rules in call order and evaluates them until the first fails, which check reports and
 * firstFailure only returns.
 */
#include "framework/forms/Validation.h"

#include "framework/messagebox/MessageBox.h"

namespace lumora::forms {

Validation& Validation::require(bool condition, QWidget* control, const QString& message)
{
    // The value is fixed at this call; a test that must wait for earlier rules needs the function
    // overload.
    return require([condition] { return condition; }, control, message);
}

Validation& Validation::require(std::function<bool()> condition, QWidget* control, const QString& message)
{
    m_rules.push_back({std::move(condition), control, message});
    return *this;
}

const Validation::Rule* Validation::failing() const
{
    for (const Rule& rule : m_rules) {
        if (!rule.condition())
            return &rule;
    }
    return nullptr;
}

QString Validation::firstFailure() const
{
    const Rule* rule = failing();
    return rule ? rule->message : QString();
}

bool Validation::check(int messageKind) const
{
    const Rule* rule = failing();
    if (!rule)
        return true;
    ShowMessageDialog(messageKind, {}, rule->message);
    // Null when no control was given or it has since been destroyed; the message is shown either
    // way.
    if (rule->control)
        rule->control->setFocus(Qt::OtherFocusReason);
    return false;
}

} // namespace lumora::forms
