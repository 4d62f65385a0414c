// The timing of the benchmarks that repeat a piece of work in one process.
#pragma once

#include <algorithm>
#include <chrono>

namespace bench {

//! The shortest wall time, in seconds, of \p nRepeat runs of \p work.
template <class Work>
double bestOf(int nRepeat, Work work) {
    using Clock = std::chrono::steady_clock;
    double dBest = 1e300;
    for (int k = 0; k < nRepeat; ++k) {
        const Clock::time_point start = Clock::now();
        work();
        dBest = std::min(dBest, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return dBest;
}

} // namespace bench
