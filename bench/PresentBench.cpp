// The present path of the running program: one full 1920 x 1080 frame put on screen through the
// SDL backend, timed by real time since the X server does its share in its own process.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/Display.h"
#include "platform/Backend.h"

namespace kesta::bench {
namespace {

void PresentSDL(benchmark::State& state)
{
    std::string why;
    if (!EnsureDisplay(&why)) {
        state.SkipWithError(("no display, and " + why).c_str());
        return;
    }
    std::unique_ptr<IBackend> backend = CreateSdlBackend();
    if (!backend) {
        state.SkipWithError("the SDL backend cannot open its video subsystem");
        return;
    }
    BackendWindowSpec spec;
    spec.title = "kesta-bench";
    spec.rect = BackendRect{0, 0, 1920, 1080};
    const int window = backend->CreateWindow(spec);
    backend->ShowWindow(window, true);
    BackendEvent event;
    while (backend->PollEvent(&event)) {
    }
    const BackendPixels pixels = backend->GetWindowPixels(window);
    if (pixels.pixels == nullptr || pixels.width < 1920 || pixels.height < 1080) {
        state.SkipWithError("the SDL window has no 1920 x 1080 pixels (is the display smaller?)");
        return;
    }
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            pixels.pixels[static_cast<std::ptrdiff_t>(y) * pixels.pitch + x] = static_cast<std::uint32_t>(x * 7 + y * 13);
        }
    }
    for (auto _ : state) {
        backend->Present(window, nullptr, 0);
    }
    backend->DestroyWindow(window);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * pixels.width * pixels.height * 4);
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("BM_PresentSDL", PresentSDL)->UseRealTime();
    return true;
}();

} // namespace
} // namespace kesta::bench
