#pragma once

#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/db/Connection.h"

namespace lumora::test {

// Workstations on one database: each of `count` threads opens a connection of its own (Qt SQL
// connections belong to the thread that opened them) and runs `work` with its index. A workstation
// that throws or cannot connect is reported as a test failure naming it.
void RunWorkstations(const db::ConnectionParams& params, int count, const std::function<void(int, db::Connection&)>& work);

// A second workstation's work stored while the first waits for it: `work` runs on a connection of
// its own, in a thread, inside a transaction held open for `hold` once `work` is done, then
// committed; `meanwhile` runs on the calling thread once `work` is done, while that transaction
// stands, and what it waits for on the database (a row lock, SQLite's writer) it gets after the
// commit. A failure of `work` is reported as a test failure naming it, and nothing of it is kept.
void WhileUncommitted(const db::ConnectionParams& params, const std::function<void(db::Connection&)>& work,
                      const std::function<void()>& meanwhile, std::chrono::milliseconds hold = std::chrono::milliseconds(400));

// Runs `once` right after the next open of `rows` (a dataset) and its own after-open handler: what
// another workstation does once a window has read its document.
template <class Rows> void AfterNextOpen(Rows& rows, std::function<void()> once)
{
    auto pending = std::make_shared<std::function<void()>>(std::move(once));
    rows.setAfterOpen([previous = rows.afterOpen(), pending](Rows& opened) {
        if (previous)
            previous(opened);
        if (*pending)
            std::exchange(*pending, {})();
    });
}

// A meeting point of workstations: each caller waits until `count` have arrived or the timeout
// ends (a SQLite writer waits in BEGIN instead of arriving, so its wait must end by itself).
class Meeting {
public:
    Meeting(int count, std::chrono::milliseconds timeout);
    void meet();

private:
    const int m_count;
    const std::chrono::milliseconds m_timeout;
    std::atomic<int> m_arrived{0};
};

// What workstations that each tried one step at the same moment were told: how many were done,
// the refusals of the others and, beside them, their error texts (for a failure's message).
struct TriedAtOnce {
    int done = 0;
    QStringList refusals;
    QStringList errors;
};

// Each of `count` workstations waits for the others, then tries its step: `step` runs with its
// index and connection and returns how the step ended (a documents::StepResult: done, or its
// refusal and error text).
template <class Step> TriedAtOnce TryAtOnce(const db::ConnectionParams& params, int count, const Step& step)
{
    Meeting meeting(count, std::chrono::seconds(20));
    std::mutex lock;
    TriedAtOnce tried;
    RunWorkstations(params, count, [&](int w, db::Connection& c) {
        meeting.meet();
        const auto result = step(w, c);
        const std::lock_guard guard(lock);
        if (result) {
            ++tried.done;
        } else {
            tried.refusals << result.refusal;
            tried.errors << result.errorText;
        }
    });
    return tried;
}

} // namespace lumora::test
