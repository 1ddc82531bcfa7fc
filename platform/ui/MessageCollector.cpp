#include "platform/ui/MessageCollector.h"

#include "platform/db/Connection.h"

#include <stdexcept>

namespace lumora::ui {

namespace {

void keepUntilTheEnd(db::Connection* connection, MessageService* service, const MessageRequest& request,
                     MessageCollector::ShowAfter when)
{
    connection->afterCommit([service, request] { service->show(request); });
    if (when != MessageCollector::ShowAfter::EitherEnd)
        return;
    connection->afterRollback([connection, service, request, when] {
        // Undone to a savepoint: the transaction goes on, and the message waits for its end.
        if (connection->inTransaction())
            keepUntilTheEnd(connection, service, request, when);
        else if (!connection->retryingStep())
            service->show(request);
    });
}

} // namespace

MessageCollector::MessageCollector(db::Connection& connection, MessageService& service)
    : m_connection(connection)
    , m_service(service)
{
}

void MessageCollector::add(MessageRequest request, ShowAfter when)
{
    // A question's answer would come after the work it was to decide.
    if (request.kind == MessageQuestion || request.showRemember)
        throw std::logic_error("a question cannot be kept for the end of a transaction: " + request.title.toStdString());
    if (!m_connection.inTransaction()) {
        m_service.show(request);
        return;
    }
    keepUntilTheEnd(&m_connection, &m_service, request, when);
}

} // namespace lumora::ui
