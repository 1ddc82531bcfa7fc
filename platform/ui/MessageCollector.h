#pragma once

#include "platform/ui/MessageService.h"

namespace lumora::db {
class Connection;
}

namespace lumora::ui {

// Keeps the messages of work done inside a transaction until the transaction has ended, so that
// no modal box waits for the operator while rows are locked. Outside a transaction a message is
// shown at once. The service must outlive the transaction; the collector need not.
class MessageCollector {
public:
    enum class ShowAfter {
        Commit,    // the message speaks of work that stays: dropped when the transaction rolls back
        EitherEnd, // shown once the transaction has ended either way (the cause of a failure)
    };

    MessageCollector(db::Connection& connection, MessageService& service);

    // Shows the message, or keeps it for the end of the open transaction. A message kept for
    // either end is dropped when RunTransactionStep rolls back an attempt it runs again.
    // Questions cannot wait for an answer: a question is refused with std::logic_error.
    void add(MessageRequest request, ShowAfter when = ShowAfter::Commit);

private:
    db::Connection& m_connection;
    MessageService& m_service;
};

} // namespace lumora::ui
