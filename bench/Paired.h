#pragma once
// A benchmark and its references timed in turn within every iteration, the order rotated each
// time, so that all of them see the same cache, clock frequency and neighbours' load: the
// benchmark's time is the iteration time (manual time) and each reference's mean goes into a
// counter of its own. Their ratios are then steady even on a busy machine, where benchmarks run
// one after another drift apart by more than the few percent a goal is about.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace kesta::bench {

struct PairedReference {
    const char* counter; // nanoseconds per run of `run`
    std::function<void()> run;
};

inline void RunPaired(benchmark::State& state, const std::function<void()>& work,
                      const std::vector<PairedReference>& references)
{
    using Clock = std::chrono::steady_clock;
    const std::size_t slots = references.size() + 1;
    std::vector<Clock::duration> totals(references.size());
    std::size_t rotation = 0;
    for (auto _ : state) {
        Clock::duration workTime {};
        for (std::size_t k = 0; k < slots; ++k) {
            const std::size_t slot = (k + rotation) % slots;
            const auto t0 = Clock::now();
            if (slot == 0) {
                work();
            } else {
                references[slot - 1].run();
            }
            benchmark::ClobberMemory();
            const auto spent = Clock::now() - t0;
            if (slot == 0) {
                workTime = spent;
            } else {
                totals[slot - 1] += spent;
            }
        }
        rotation = (rotation + 1) % slots;
        state.SetIterationTime(std::chrono::duration<double>(workTime).count());
    }
    const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    for (std::size_t i = 0; i < references.size(); ++i) {
        state.counters[references[i].counter] =
            static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(totals[i]).count()) /
            iterations;
    }
}

inline void RunPaired(benchmark::State& state, const char* counter, const std::function<void()>& work,
                      std::function<void()> reference)
{
    RunPaired(state, work, {PairedReference {counter, std::move(reference)}});
}

} // namespace kesta::bench
