/*
 * Checks when collected messages appear relative to database transactions: at once outside one,
 * otherwise held until it ends. Messages pass from the collector to a scripted service that
 * records them, so the tests compare recorded titles after commits, rollbacks, savepoints and
 * retried steps. The scripted service is also tested alone, since it refuses to show a box while a
 * transaction is open. The tests take their connection from the backend fixture and are
 * instantiated for its backends.
 */
#include "platform/ui/MessageCollector.h"

#include <gtest/gtest.h>

#include <QSqlError>

#include <stdexcept>
#include <string>

#include "platform/db/Posting.h"
#include "platform/ui/ScriptedMessageService.h"
#include "tests/support/ScratchDatabase.h"

namespace {

using namespace lumora;
using lumora::test::BackendTest;
using ui::MessageCollector;

ui::MessageRequest info(const QString& title)
{
    ui::MessageRequest request;
    request.kind = ui::MessageInformation;
    request.title = title;
    return request;
}

class MessageCollectorTest : public BackendTest {
protected:
    ui::ScriptedMessageService messages;
};

TEST_P(MessageCollectorTest, MessagesWaitForTheEndOfTheTransaction)
{
    // No transaction is open yet, so the message has nothing to wait for.
    MessageCollector collector(conn(), messages);
    collector.add(info(QStringLiteral("at once")));
    EXPECT_EQ(messages.titles(), QStringList{QStringLiteral("at once")});

    // A message added the default way is shown only after a commit, one marked EitherEnd after a
    // rollback as well. That leaves just "cause" in the second case, while a commit shows all
    // three in the order they were added.
    const struct {
        const char* name;
        bool commit;
        QStringList shown;
    } cases[] = {
        {"committed", true, {QStringLiteral("saved"), QStringLiteral("cause"), QStringLiteral("more saved")}},
        {"rolled back", false, {QStringLiteral("cause")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        {
            // The inner block sets the moment of the outcome: without commit(), leaving it
            // destroys `tx` and rolls back. Titles are therefore compared after the block.
            db::Transaction tx(conn());
            collector.add(info(QStringLiteral("saved")));
            collector.add(info(QStringLiteral("cause")), MessageCollector::ShowAfter::EitherEnd);
            collector.add(info(QStringLiteral("more saved")));
            EXPECT_EQ(messages.count(), 0);
            if (c.commit)
                tx.commit();
        }
        EXPECT_EQ(messages.titles(), c.shown);
    }

    ui::MessageRequest question = info(QStringLiteral("go on?"));
    question.kind = ui::MessageQuestion;
    // Refused even though no transaction is open here: a question needs its answer at once, which
    // a held message cannot give.
    EXPECT_THROW(collector.add(question), std::logic_error);
}

TEST_P(MessageCollectorTest, WorkUndoneToASavepointTakesItsMessagesAlong)
{
    MessageCollector collector(conn(), messages);
    {
        db::Transaction tx(conn());
        {
            // Leaving this block without keeping the savepoint undoes its work. The plain message
            // goes with it, while the EitherEnd one stays in line for the outer transaction, ahead
            // of messages added later.
            db::Savepoint savepoint(conn());
            collector.add(info(QStringLiteral("undone work")));
            collector.add(info(QStringLiteral("why it was undone")), MessageCollector::ShowAfter::EitherEnd);
        }
        // Still inside the transaction: nothing may be shown yet.
        EXPECT_EQ(messages.count(), 0);
        collector.add(info(QStringLiteral("kept work")));
        tx.commit();
    }
    EXPECT_EQ(messages.titles(), (QStringList{QStringLiteral("why it was undone"), QStringLiteral("kept work")}));
}

TEST_P(MessageCollectorTest, AnAttemptTheStepRunnerRerunsSaysNothing)
{
    MessageCollector collector(conn(), messages);
    int attempt = 0;
    db::RunTransactionStep(conn(), [&](db::Connection&) {
        ++attempt;
        collector.add(info(QStringLiteral("attempt %1").arg(attempt)), MessageCollector::ShowAfter::EitherEnd);
        // Only the first attempt fails with a deadlock, which the runner answers by trying again.
        // Its message is dropped although it was marked EitherEnd, because a rollback that is
        // retried is not yet an outcome.
        if (attempt == 1)
            throw db::DbException(db::DbErrorKind::Deadlock, QSqlError(QStringLiteral("deadlock"), {}, QSqlError::StatementError), {});
    });
    EXPECT_EQ(messages.titles(), QStringList{QStringLiteral("attempt 2")});

    // The last attempt's rollback is the outcome: its message is shown.
    messages.clear();
    attempt = 0;
    // Each attempt deadlocks, so the runner gives up after the third with RetriesExhausted. Only
    // "attempt 3" is shown; the first two were followed by another try.
    EXPECT_THROW(db::RunTransactionStep(conn(),
                                        [&](db::Connection&) {
                                            ++attempt;
                                            collector.add(info(QStringLiteral("attempt %1").arg(attempt)),
                                                          MessageCollector::ShowAfter::EitherEnd);
                                            throw db::DbException(db::DbErrorKind::Deadlock,
                                                                  QSqlError(QStringLiteral("deadlock"), {}, QSqlError::StatementError), {});
                                        }),
                 db::RetriesExhausted);
    EXPECT_EQ(messages.titles(), QStringList{QStringLiteral("attempt 3")});
}

TEST_P(MessageCollectorTest, AScriptedBoxShownInsideATransactionFailsTheTest)
{
    std::string reported;
    // The reporter is shared by all scripted services and this one writes to a local string, so
    // the previous one must be put back before the test ends.
    const auto previous = ui::ScriptedMessageService::setBreachReporter([&](const std::string& breach) { reported = breach; });
    {
        db::Transaction tx(conn());
        EXPECT_THROW(messages.show(info(QStringLiteral("locked rows wait"))), std::logic_error);
    }
    ui::ScriptedMessageService::setBreachReporter(previous);
    EXPECT_NE(reported.find("locked rows wait"), std::string::npos) << reported;
    // The refused box is still recorded, so a test can see what was attempted.
    EXPECT_EQ(messages.count(), 1);

    // With the transaction rolled back, the same service shows messages again; plain information
    // answers No.
    EXPECT_EQ(messages.show(info(QStringLiteral("after the rollback"))).result, ui::MessageResultNo);
    EXPECT_EQ(db::Connection::openTransactionCount(), 0);
}

LUMORA_INSTANTIATE_BACKENDS(MessageCollectorTest);

} // namespace
