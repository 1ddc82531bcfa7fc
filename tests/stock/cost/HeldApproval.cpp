/*
 * Runs an approval that stays uncommitted until a second session queues behind it. The postings
 * callback given to the document step first does the kind's own postings, then signals the waiting
 * workstation through the shared meeting, then blocks. Since the callback has not returned, the
 * step cannot finish, and the row locks stay held for the other side to run into.
 */
#include "tests/stock/cost/HeldApproval.h"

#include <QThread>

#include <chrono>
#include <utility>

#include "documents/service/DocumentService.h"
#include "platform/dataset/DataSet.h"

namespace lumora::test {

namespace {

// Waits until another session waits for a lock of this one's transaction; gives up after a few
// seconds, well before the other's lock timeout.
void holdUntilAnotherWaits(db::Connection& connection)
{
    if (connection.backend() != db::Backend::Postgres) {
        // There is no pg_locks view to poll here, so a fixed pause gives the other session time to
        // start waiting.
        QThread::msleep(300);
        return;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        // Counts ungranted requests blocked by this very backend, so waits between unrelated
        // sessions do not end the loop.
        const int waiting = connection
                                .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted "
                                                       "AND pg_backend_pid() = ANY(pg_blocking_pids(pid))"))
                                .toInt();
        if (waiting > 0)
            return;
        QThread::msleep(10);
    }
}

} // namespace

documents::StepResult ApproveHolding(db::Connection& connection, const TAccountOptions& options, const documents::DocumentType& type,
                                     const QString& orderNo, Meeting& posted)
{
    data::DataSet header;
    data::DataSet lines;
    documents::OpenStoredDocument(connection, type, orderNo, header, lines);
    const documents::Postings& own = documents::PostingsOfStep(type, documents::StepKind::Approve);
    bool first = true;
    return documents::RunDocumentStep(connection, options, QStringLiteral("boss"), type, documents::StepKind::Approve, header, lines,
                                      [&](const documents::PostingContext& context, data::DataSet& h, data::DataSet& l) {
                                          own(context, h, l);
                                          // Statements still queued would hold no locks, so they
                                          // go out before the other workstation is let loose.
                                          context.connection.sendPending();
                                          // Should the step call the postings again, the meeting
                                          // is not repeated.
                                          if (std::exchange(first, false))
                                              posted.meet();
                                          holdUntilAnotherWaits(context.connection);
                                      });
}

} // namespace lumora::test
