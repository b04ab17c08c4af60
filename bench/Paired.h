#pragma once
// A benchmark and its reference timed in turn within every iteration, the order swapped each
// time, so that both see the same cache, clock frequency and neighbours' load: the benchmark's
// time is the iteration time (manual time) and the reference's mean goes into a counter. Their
// ratio is then steady even on a busy machine, where two separately run benchmarks drift apart.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace kesta::bench {

template <class Work, class Reference>
void RunPaired(benchmark::State& state, const char* counter, Work&& work, Reference&& reference)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration referenceTotal{};
    bool referenceFirst = false;
    for (auto _ : state) {
        Clock::duration workTime{}, referenceTime{};
        if (referenceFirst) {
            const auto t0 = Clock::now();
            reference();
            benchmark::ClobberMemory();
            const auto t1 = Clock::now();
            work();
            benchmark::ClobberMemory();
            const auto t2 = Clock::now();
            referenceTime = t1 - t0;
            workTime = t2 - t1;
        } else {
            const auto t0 = Clock::now();
            work();
            benchmark::ClobberMemory();
            const auto t1 = Clock::now();
            reference();
            benchmark::ClobberMemory();
            const auto t2 = Clock::now();
            workTime = t1 - t0;
            referenceTime = t2 - t1;
        }
        referenceFirst = !referenceFirst;
        state.SetIterationTime(std::chrono::duration<double>(workTime).count());
        referenceTotal += referenceTime;
    }
    const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters[counter] =
        static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(referenceTotal).count()) / iterations;
}

} // namespace kesta::bench
