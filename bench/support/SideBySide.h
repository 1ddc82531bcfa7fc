#pragma once

#include <algorithm>
#include <chrono>
#include <utility>

namespace lumora::bench {

// Our path and its raw baseline timed in turn within every iteration, so that a changing load on
// the machine weighs on both alike where two separate timings would not.
class SideBySide {
public:
    // Runs our path once, timed; gives back what the work returns.
    template <typename Work>
    decltype(auto) ours(Work&& work)
    {
        Stopwatch watch(m_ours);
        return std::forward<Work>(work)();
    }

    // Runs the baseline once, timed; gives back what the work returns.
    template <typename Work>
    decltype(auto) bare(Work&& work)
    {
        Stopwatch watch(m_bare);
        return std::forward<Work>(work)();
    }

    // Our last run: the iteration time a benchmark with manual time reports.
    double lastOurs() const { return m_ours.last; }
    double oursTotal() const { return m_ours.total; }
    double bareTotal() const { return m_bare.total; }
    // Our time over the baseline's.
    double ratio() const { return m_ours.total / m_bare.total; }
    // Our fastest run over the fastest baseline: the runs the rest of the machine disturbed least.
    double fastestRatio() const { return m_ours.fastest / m_bare.fastest; }

private:
    struct Side {
        double last = 0;
        double total = 0;
        double fastest = 1e9;
    };

    class Stopwatch {
    public:
        explicit Stopwatch(Side& side)
            : m_side(side)
        {
        }
        ~Stopwatch()
        {
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
            m_side.last = seconds;
            m_side.total += seconds;
            m_side.fastest = std::min(m_side.fastest, seconds);
        }
        Stopwatch(const Stopwatch&) = delete;
        Stopwatch& operator=(const Stopwatch&) = delete;

    private:
        Side& m_side;
        const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    };

    Side m_ours;
    Side m_bare;
};

} // namespace lumora::bench
