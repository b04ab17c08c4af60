// kesta-wayland-present-bench: what a present costs on SDL 2.26's Wayland driver, beside the X11
// figures of kesta-bench (BM_PresentSDL, BM_PresentRectSDL). It starts weston (X11 backend, pixman, in a
// private Xvfb) and headless sway (pixman) and measures, as their client:
// - the backend's own path: SDL's window surface emulated by a streaming texture, through the
//   renderer the backend asks for, and through each OpenGL renderer by name;
// - an SDL_Renderer of our own (SDL's default one, and OpenGL ES 2) with a streaming texture
//   that takes only the changed rectangle.
// Usage: kesta-wayland-present-bench [WIDTHxHEIGHT] [ROUNDS]

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "tests/wayland/WaylandSession.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Result {
    double median = 0;
    double p90 = 0;
};

Result Summarise(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return Result {v[v.size() / 2], v[v.size() * 9 / 10]};
}

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The backend's path: full-window presents of a freshly filled frame and presents of one
// 200 x 150 rectangle, with the window maximized as kesta's frame is.
bool MeasureBackend(int rounds, Result* full, Result* part, std::string* size)
{
    std::unique_ptr<kesta::IBackend> backend = kesta::CreateSdlBackend();
    if (!backend)
        return false;
    kesta::BackendWindowSpec spec;
    spec.title = "kesta-wayland-present-bench";
    spec.rect = backend->GetWorkArea();
    spec.maximized = true;
    int id = backend->CreateWindow(spec);
    if (!id)
        return false;
    backend->ShowWindow(id, true);
    kesta::BackendPixels px = backend->GetWindowPixels(id);
    // The compositor's configure (the maximized size) arrives after the first frames.
    auto pump = [&] {
        kesta::BackendEvent ev;
        while (backend->PollEvent(&ev))
            if (ev.type == kesta::BackendEventType::WindowResized)
                px = backend->GetWindowPixels(id);
    };
    for (int i = 0; i < 20; ++i) {
        backend->Present(id, nullptr, 0);
        SDL_Delay(5);
        pump();
    }
    if (!px.pixels)
        return false;
    *size = std::to_string(px.width) + "x" + std::to_string(px.height);
    std::vector<double> fullTimes, partTimes;
    const kesta::BackendRect rect {100, 100, 200, 150};
    for (int i = 0; i < rounds; ++i) {
        for (int y = 0; y < px.height; ++y)
            std::fill_n(px.pixels + static_cast<long>(y) * px.pitch, px.width,
                        0x00204080u + static_cast<unsigned>(i));
        auto t0 = Clock::now();
        backend->Present(id, nullptr, 0);
        auto t1 = Clock::now();
        backend->Present(id, &rect, 1);
        auto t2 = Clock::now();
        fullTimes.push_back(Ms(t0, t1));
        partTimes.push_back(Ms(t1, t2));
        pump();
    }
    *full = Summarise(fullTimes);
    *part = Summarise(partTimes);
    return true;
}

// An SDL_Renderer of our own: the frame's pixels in memory, the changed rectangle into a
// streaming texture, the texture onto the window, present.
bool MeasureStreaming(int width, int height, int rounds, Result* full, Result* part)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    bool ok = false;
    SDL_Window* window =
        SDL_CreateWindow("kesta-wayland-present-bench", 0, 0, width, height, SDL_WINDOW_BORDERLESS);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* texture = renderer
        ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height)
        : nullptr;
    if (texture) {
        std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
        std::vector<double> fullTimes, partTimes;
        const SDL_Rect rect {100, 100, 200, 150};
        auto present = [&](const SDL_Rect* r) {
            const std::uint32_t* from = pixels.data() + (r ? r->y * width + r->x : 0);
            SDL_UpdateTexture(texture, r, from, width * 4);
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
        };
        for (int i = 0; i < 20; ++i) {
            present(nullptr);
            SDL_Event ev;
            while (SDL_PollEvent(&ev)) {}
        }
        for (int i = 0; i < rounds; ++i) {
            std::fill(pixels.begin(), pixels.end(), 0x00204080u + static_cast<unsigned>(i));
            auto t0 = Clock::now();
            present(nullptr);
            auto t1 = Clock::now();
            present(&rect);
            auto t2 = Clock::now();
            fullTimes.push_back(Ms(t0, t1));
            partTimes.push_back(Ms(t1, t2));
            SDL_Event ev;
            while (SDL_PollEvent(&ev)) {}
        }
        *full = Summarise(fullTimes);
        *part = Summarise(partTimes);
        ok = true;
    }
    if (texture)
        SDL_DestroyTexture(texture);
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (window)
        SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}

void Print(const char* what, const std::string& size, const Result& full, const Result& part)
{
    std::printf("  %-44s %-10s whole window %6.2f / %6.2f, 200x150 rectangle %6.2f / %6.2f\n", what,
                size.c_str(), full.median, full.p90, part.median, part.p90);
}

} // namespace

int main(int argc, char** argv)
{
    int width = 1920, height = 1080, rounds = 200;
    if (argc > 1 && std::sscanf(argv[1], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "usage: kesta-wayland-present-bench [WIDTHxHEIGHT] [ROUNDS]\n");
        return 2;
    }
    if (argc > 2)
        rounds = std::atoi(argv[2]);
    if (width < 320 || height < 240 || width > 8192 || height > 8192 || rounds < 10 || rounds > 100000) {
        std::fprintf(stderr,
                     "kesta-wayland-present-bench: size from 320x240 to 8192x8192, 10 to 100000 rounds\n");
        return 2;
    }
    std::printf("%dx%d, %d rounds, milliseconds per present (median / 90th percentile)\n", width, height,
                rounds);
    for (e2e::Compositor c : {e2e::Compositor::Weston, e2e::Compositor::Sway}) {
        std::string missing = e2e::WaylandSession::Missing(c);
        if (!missing.empty()) {
            std::printf("%s: not installed (%s)\n", e2e::CompositorName(c), missing.c_str());
            continue;
        }
        char logs[] = "/tmp/kesta-wayland-present-bench-XXXXXX";
        if (!mkdtemp(logs)) {
            std::perror("kesta-wayland-present-bench: mkdtemp");
            return 1;
        }
        chmod(logs, 0755);
        e2e::WaylandSession session;
        if (!session.Start(c, width, height, logs)) {
            std::fprintf(stderr, "kesta-wayland-present-bench: %s\n", session.Error().c_str());
            return 1;
        }
        // The session's client environment, for this process.
        for (const std::string& entry : session.ClientEnvironment()) {
            const size_t eq = entry.find('=');
            setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
        }
        setenv("SDL_VIDEODRIVER", "wayland", 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        std::printf("%s (logs in %s)\n", e2e::CompositorName(c), logs);
        // SDL's environment variable names the renderer of the emulated window surface.
        for (const char* renderer : {"", "opengl", "opengles2"}) {
            if (*renderer)
                setenv("SDL_FRAMEBUFFER_ACCELERATION", renderer, 1);
            else
                unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
            Result full, part;
            std::string size;
            std::string what = std::string("backend, window surface through ") +
                (*renderer ? renderer : "the backend's pick");
            if (MeasureBackend(rounds, &full, &part, &size))
                Print(what.c_str(), size, full, part);
            else
                std::printf("  %s: no window\n", what.c_str());
        }
        unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
        for (const char* renderer : {"", "opengles2"}) {
            if (*renderer)
                SDL_SetHint(SDL_HINT_RENDER_DRIVER, renderer);
            Result full, part;
            std::string what =
                std::string("own ") + (*renderer ? renderer : "default") + " renderer, streaming texture";
            if (MeasureStreaming(width, height, rounds, &full, &part))
                Print(what.c_str(), std::to_string(width) + "x" + std::to_string(height), full, part);
            else
                std::printf("  %s: %s\n", what.c_str(), SDL_GetError());
            SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        }
    }
    return 0;
}
