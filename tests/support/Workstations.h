#pragma once

#include <atomic>
#include <chrono>
#include <functional>

#include "platform/db/Connection.h"

namespace lumora::test {

// Workstations on one database: each of `count` threads opens a connection of its own (Qt SQL
// connections belong to the thread that opened them) and runs `work` with its index. A workstation
// that throws or cannot connect is reported as a test failure naming it.
void RunWorkstations(const db::ConnectionParams& params, int count, const std::function<void(int, db::Connection&)>& work);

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

} // namespace lumora::test
