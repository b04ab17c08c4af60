// The present path of the running program: one full 1920 x 1080 frame put on screen through the
// SDL backend, timed by real time since the X server does its share in its own process.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/Display.h"
#include "platform/Backend.h"

namespace kesta::bench {
namespace {

// The backend and its full-screen window, made once: every repetition then finds the same
// display and the same window, or the same reason why there is none. It is destroyed before the
// Xvfb that EnsureDisplay may start, which was made before it.
struct Presenter {
    std::unique_ptr<IBackend> backend;
    int window = 0;
    BackendPixels pixels;
    std::string error;

    Presenter()
    {
        std::string why;
        if (!EnsureDisplay(&why)) {
            error = "no display, and " + why;
            return;
        }
        backend = CreateSdlBackend();
        if (!backend) {
            error = "the SDL backend cannot open its video subsystem";
            return;
        }
        BackendWindowSpec spec;
        spec.title = "kesta-bench";
        spec.rect = BackendRect{0, 0, 1920, 1080};
        window = backend->CreateWindow(spec);
        backend->ShowWindow(window, true);
        BackendEvent event;
        while (backend->PollEvent(&event)) {
        }
        pixels = backend->GetWindowPixels(window);
        if (pixels.pixels == nullptr || pixels.width < 1920 || pixels.height < 1080) {
            error = "the SDL window has no 1920 x 1080 pixels (is the display smaller?)";
            return;
        }
        for (int y = 0; y < pixels.height; ++y) {
            for (int x = 0; x < pixels.width; ++x) {
                pixels.pixels[static_cast<std::ptrdiff_t>(y) * pixels.pitch + x] = static_cast<std::uint32_t>(x * 7 + y * 13);
            }
        }
    }
    ~Presenter()
    {
        if (backend && window != 0) {
            backend->DestroyWindow(window);
        }
    }
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;
};

void PresentSDL(benchmark::State& state)
{
    static Presenter presenter;
    if (!presenter.error.empty()) {
        state.SkipWithError(presenter.error.c_str());
        return;
    }
    for (auto _ : state) {
        presenter.backend->Present(presenter.window, nullptr, 0);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * presenter.pixels.width *
                            presenter.pixels.height * 4);
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("BM_PresentSDL", PresentSDL)->UseRealTime();
    return true;
}();

} // namespace
} // namespace kesta::bench
