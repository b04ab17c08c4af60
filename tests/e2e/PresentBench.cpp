// kesta-present-bench: how long the SDL backend takes to put a window's pixels on screen, on a
// private Xvfb, with SDL's frame-buffer acceleration off (what the backend asks for) and on (what
// SDL does by default). Usage: kesta-present-bench [WIDTHxHEIGHT] [ROUNDS]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "tests/e2e/XSession.h"

namespace {

// Times in milliseconds. Both values are actual samples picked from the sorted list, not
// interpolated ones.
struct Result {
    double median = 0;
    double p90 = 0;
};

// Full-window presents of a freshly filled frame, and presents of one 200 x 150 rectangle.
bool Measure(int rounds, Result* full, Result* part)
{
    // Each call makes its own backend, and the local owner destroys it on return, so main's
    // environment changes have to be in place before the call.
    std::unique_ptr<kesta::IBackend> backend = kesta::CreateSdlBackend();
    if (!backend)
        return false;
    kesta::BackendWindowSpec spec;
    spec.title = "kesta-present-bench";
    spec.rect = backend->GetWorkArea();
    spec.maximized = true;
    int id = backend->CreateWindow(spec);
    backend->ShowWindow(id, true);
    // The buffer is fetched once and written directly in every round. Its pitch counts elements of
    // the pixel pointer, not bytes.
    kesta::BackendPixels px = backend->GetWindowPixels(id);
    if (!px.pixels)
        return false;
    std::vector<double> fullTimes, partTimes;
    const kesta::BackendRect rect {100, 100, 200, 150};
    for (int i = 0; i < rounds; ++i) {
        // The fill stays outside the timed span. Adding the round number gives each frame a colour
        // different from the one before.
        for (int y = 0; y < px.height; ++y)
            std::fill_n(px.pixels + static_cast<long>(y) * px.pitch, px.width,
                0x00204080u + static_cast<unsigned>(i));
        auto t0 = std::chrono::steady_clock::now();
        backend->Present(id, nullptr, 0);
        auto t1 = std::chrono::steady_clock::now();
        // Nothing is drawn between the two presents, so this one sends pixels that the full
        // present has just sent.
        backend->Present(id, &rect, 1);
        auto t2 = std::chrono::steady_clock::now();
        fullTimes.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        partTimes.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        kesta::BackendEvent ev;
        // Pending events are drained after the last clock reading, so handling them does not count
        // towards either time.
        while (backend->PollEvent(&ev)) { }
    }
    // Sorts the samples in place and needs at least one. With 200 rounds it reads indexes 100 and
    // 180; with 10, indexes 5 and 9.
    auto summarise = [](std::vector<double>& v, Result* r) {
        std::sort(v.begin(), v.end());
        r->median = v[v.size() / 2];
        r->p90 = v[v.size() * 9 / 10];
    };
    summarise(fullTimes, full);
    summarise(partTimes, part);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int width = 1920, height = 1080, rounds = 200;
    if (argc > 1 && std::sscanf(argv[1], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "usage: kesta-present-bench [WIDTHxHEIGHT] [ROUNDS]\n");
        return 2;
    }
    if (argc > 2)
        rounds = std::atoi(argv[2]);
    // A ROUNDS argument that is not a number becomes 0 in atoi and is refused here. The lower
    // limit also keeps the sample lists from being empty.
    if (width < 320 || height < 240 || width > 8192 || height > 8192 || rounds < 10 || rounds > 100000) {
        std::fprintf(stderr, "kesta-present-bench: size from 320x240 to 8192x8192, 10 to 100000 rounds\n");
        return 2;
    }
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char logs[] = "/tmp/kesta-present-bench-XXXXXX";
    if (!mkdtemp(logs)) {
        std::perror("kesta-present-bench: mkdtemp");
        return 1;
    }
    e2e::XSession x;
    if (!x.Start(width, height, logs)) {
        std::fprintf(stderr, "kesta-present-bench: %s\n", x.Error().c_str());
        return 1;
    }
    // These are set before the first backend exists, and the final 1 replaces inherited values, so
    // the window opens on the private server and not on the user's display.
    setenv("DISPLAY", x.DisplayName().c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    std::printf(
        "%dx%d, %d rounds, milliseconds per present (median / 90th percentile)\n", width, height, rounds);
    // SDL's environment variable wins over the backend's own setting, which gives the comparison.
    for (const char* acceleration : {"0", "1"}) {
        setenv("SDL_FRAMEBUFFER_ACCELERATION", acceleration, 1);
        Result full, part;
        if (!Measure(rounds, &full, &part)) {
            std::fprintf(stderr, "kesta-present-bench: no window\n");
            return 1;
        }
        std::printf("frame-buffer acceleration %s: whole window %.2f / %.2f, 200x150 rectangle %.2f / %.2f\n",
            acceleration, full.median, full.p90, part.median, part.p90);
    }
    return 0;
}
