/*
 * Records messages and answers questions from a queue the test fills beforehand. In show() a
 * message is first recorded, then refused if a database transaction is open, and only then matched
 * with the front of the queue if it asks something. Requests and answers belong to one service,
 * while the breach reporter is shared by all of them.
 */
#include "platform/ui/ScriptedMessageService.h"

#include "platform/db/Connection.h"

#include <stdexcept>
#include <utility>

namespace lumora::ui {

namespace {
std::function<void(const std::string&)>& breachReporter()
{
    // Built on first use, so a reporter can be installed even while other static objects are being
    // initialised.
    static std::function<void(const std::string&)> reporter;
    return reporter;
}
} // namespace

std::function<void(const std::string&)> ScriptedMessageService::setBreachReporter(std::function<void(const std::string&)> reporter)
{
    return std::exchange(breachReporter(), std::move(reporter));
}

MessageAnswer ScriptedMessageService::show(const MessageRequest& request)
{
    // Recorded before the checks, so refused messages still appear in requests() and last().
    m_requests.push_back(request);
    if (db::Connection::openTransactionCount() > 0) {
        const std::string breach = "a message was shown while a database transaction was open: " + request.title.toStdString();
        if (breachReporter())
            breachReporter()(breach);
        throw std::logic_error(breach);
    }
    if (request.kind != MessageQuestion && !request.showRemember)
        return {};
    if (m_answers.empty())
        throw std::logic_error("no scripted answer for the question: " + request.title.toStdString());
    // Copied before pop_front() destroys the queued element.
    const MessageAnswer next = m_answers.front();
    m_answers.pop_front();
    // A box that never showed the check box cannot come back ticked.
    return {next.result, next.rememberTicked && request.showRemember};
}

ScriptedMessageService& ScriptedMessageService::answer(int result, bool tickRemember)
{
    m_answers.push_back({result, tickRemember});
    return *this;
}

const MessageRequest& ScriptedMessageService::last() const
{
    if (m_requests.empty())
        throw std::logic_error("no message was shown");
    return m_requests.back();
}

QStringList ScriptedMessageService::titles() const
{
    QStringList result;
    for (const auto& r : m_requests)
        result << r.title;
    return result;
}

void ScriptedMessageService::clear()
{
    m_requests.clear();
    m_answers.clear();
}

} // namespace lumora::ui
