#pragma once

#include "platform/ui/MessageService.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace lumora::ui {

// A message service for tests: records every message and answers from a queue.
// Questions and boxes offering the remember check box take the next queued answer and throw
// std::logic_error when none is queued (an unexpected question is a test failure); information,
// warning and error boxes need no answer and yield 7.
// A message shown while a database transaction is open breaks the rule that no box waits for the
// operator while rows are locked: it is recorded, reported to the breach reporter (the test
// program's makes the running test fail) and refused with std::logic_error.
class ScriptedMessageService : public MessageService {
public:
    MessageAnswer show(const MessageRequest& request) override;

    // Receives every breach of any scripted service; the test program installs one at its start.
    // Returns the reporter it replaces.
    static std::function<void(const std::string&)> setBreachReporter(std::function<void(const std::string&)> reporter);

    // Queues the answer of the next question.
    ScriptedMessageService& answer(int result, bool tickRemember = false);
    ScriptedMessageService& answerYes(bool tickRemember = false) { return answer(MessageResultYes, tickRemember); }
    ScriptedMessageService& answerNo(bool tickRemember = false) { return answer(MessageResultNo, tickRemember); }

    const std::vector<MessageRequest>& requests() const { return m_requests; }
    int count() const { return static_cast<int>(m_requests.size()); }
    // The last message shown; throws std::logic_error when none was.
    const MessageRequest& last() const;
    QStringList titles() const;
    int pendingAnswers() const { return static_cast<int>(m_answers.size()); }
    void clear();

private:
    std::vector<MessageRequest> m_requests;
    std::deque<MessageAnswer> m_answers;
};

} // namespace lumora::ui
