// kesta-replay's picture outputs, per presentation of a drag on a 1024x768 screen: --frames
// writes each as a PNG file, --animation adds each to libwebp's animation encoder or to the
// animated PNG. The ratio is what a long script's --animation costs beside its --frames.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tools/replay/Frames.h"
#include "tools/replay/Runner.h"
#include "tools/replay/Script.h"
#include "window/ProcessState.h"

namespace kesta::bench {
namespace {

void ReplayOutput(benchmark::State& state, const char* animationFile)
{
    ResetProcessState();
    char pattern[] = "/tmp/kesta-bench-frames-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string dir = pattern;
    {
        ReplayRunner runner(1024, 768);
        std::vector<ReplayCommand> start;
        ReplayError error;
        ParseScript("new\nnew\nnew\ndown 262 222\n", &start, &error);
        for (const ReplayCommand& command : start)
            runner.Step(command);
        FramesFolder frames;
        AnimationWriter writer;
        std::string why;
        const bool animation = animationFile != nullptr;
        if (animation ? !writer.Open(dir + "/" + animationFile, 1024, 768, &why) : !frames.Open(dir, &why))
            state.SkipWithError(why.c_str());
        std::int64_t time = 0;
        bool failed = false;
        runner.ObservePresents([&] {
            failed = failed ||
                (animation ? !writer.Add(runner.ScreenPixels(), time, &why)
                           : !frames.Write(1024, 768, runner.ScreenPixels(), &why));
        });
        int step = 0;
        const auto moveOn = [&] {
            ++step;
            time += 16;
            ReplayCommand move;
            move.op = ReplayOp::Move;
            move.a = 262 + step % 300;
            move.b = 222 + step % 200;
            move.timeMs = time;
            runner.Step(move);
        };
        // The first frame of an animation is the whole picture; the ones timed are those of a
        // long run, each after another.
        moveOn();
        for (auto _ : state)
            moveOn();
        if (failed)
            state.SkipWithError(why.c_str());
    }
    std::filesystem::remove_all(dir);
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("BM_ReplayFrames", ReplayOutput, nullptr)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ReplayAnimation", ReplayOutput, "run.webp")
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ReplayAnimationPng", ReplayOutput, "run.png")
        ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
} // namespace kesta::bench
