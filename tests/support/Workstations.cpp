/*
 * Runs test work on several database connections at once, one thread to a connection, and turns
 * what the threads threw into test failures on the calling thread. A worker catches its exception
 * and keeps only the text, which is read after the join. Meeting lines such threads up by counting
 * arrivals and polling.
 */
#include "tests/support/Workstations.h"

#include <gtest/gtest.h>

#include <QThread>

#include <latch>

#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace lumora::test {

void RunWorkstations(const db::ConnectionParams& params, int count, const std::function<void(int, db::Connection&)>& work)
{
    std::mutex mutex;
    std::vector<std::string> failures;
    std::vector<std::thread> threads;
    for (int w = 0; w < count; ++w) {
        threads.emplace_back([&, w] {
            try {
                db::Connection connection(params);
                QString error;
                if (!connection.open(&error))
                    throw std::runtime_error(error.toStdString());
                work(w, connection);
            } catch (const std::exception& e) {
                // The workers share the list, so each adds to it under the lock; after the joins
                // it is read without one.
                const std::lock_guard lock(mutex);
                failures.push_back("workstation " + std::to_string(w) + ": " + e.what());
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& failure : failures)
        ADD_FAILURE() << failure;
}

void WhileUncommitted(const db::ConnectionParams& params, const std::function<void(db::Connection&)>& work,
                      const std::function<void()>& meanwhile, std::chrono::milliseconds hold)
{
    // Released exactly once, by finished work or by the catch block; otherwise the calling thread
    // would wait here for good.
    std::latch done(1);
    std::string failure;
    std::thread second([&] {
        bool worked = false;
        try {
            db::Connection connection(params);
            QString error;
            if (!connection.open(&error))
                throw std::runtime_error(error.toStdString());
            db::Transaction transaction(connection);
            work(connection);
            worked = true;
            // Released before the sleep, so that `meanwhile` starts while the transaction is still
            // uncommitted.
            done.count_down();
            QThread::msleep(static_cast<unsigned long>(hold.count()));
            transaction.commit();
        } catch (const std::exception& e) {
            failure = e.what();
            // A failed commit also lands here, with the latch already at zero; it must not be
            // counted down again.
            if (!worked)
                done.count_down();
        }
    });
    done.wait();
    meanwhile();
    second.join();
    if (!failure.empty())
        ADD_FAILURE() << "the second workstation: " << failure;
}

Meeting::Meeting(int count, std::chrono::milliseconds timeout)
    : m_count(count)
    , m_timeout(timeout)
{
}

// The count is not reset, so one Meeting serves one gathering: once `count` have arrived, later
// callers pass at once.
void Meeting::meet()
{
    ++m_arrived;
    const auto until = std::chrono::steady_clock::now() + m_timeout;
    while (m_arrived.load() < m_count && std::chrono::steady_clock::now() < until)
        QThread::msleep(5);
}

} // namespace lumora::test
