// The present path of the running program through the SDL backend (X11) and the Wayland one,
// timed by real time since the display server does its share in its own process: a whole window
// put on screen, and one step of a title-bar drag through the framework, which presents only the
// rectangles the step drew. The Wayland figures come from a headless weston (pixman) that the
// benchmark starts itself.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "bench/Display.h"
#if KESTA_BENCH_WAYLAND
#include "tests/wayland/WaylandSession.h"
#endif
#include "desktop/Desktop.h"
#include "platform/Afx.h"
#include "platform/Backend.h"
#include "platform/Resources.h"
#include "platform/user/Paint.h"
#include "window/EmulatedWindow.h"
#include "window/Events.h"
#include "window/WindowController.h"

namespace kesta::bench {
namespace {

struct ScreenSize {
    int width;
    int height;
};
constexpr ScreenSize kSizes[] = {{1920, 1080}, {3840, 2160}};

std::string Named(const char* base, ScreenSize size)
{
    return std::string(base) + "/" + std::to_string(size.width) + "x" + std::to_string(size.height);
}

// The backend, made once: every repetition then finds the same display, or the same reason why
// there is none. It is destroyed before the Xvfb that EnsureDisplay may start, which was made
// before it.
struct Display {
    std::unique_ptr<IBackend> backend;
    std::string error;

    Display()
    {
        std::string why;
        if (!EnsureDisplay(&why)) {
            error = "no display, and " + why;
            return;
        }
        backend = CreateSdlBackend();
        if (!backend) {
            error = "the SDL backend cannot open its video subsystem";
        }
    }

    void Drain()
    {
        BackendEvent event;
        while (backend->PollEvent(&event)) {}
    }
};

Display& TheDisplay()
{
    static Display display;
    return display;
}

#if KESTA_BENCH_WAYLAND
// A weston of the benchmark's own (headless, pixman, one 3840 x 2160 output) and the Wayland
// backend as its client. The session is made first, so the backend goes before weston does.
struct WaylandDisplay {
    e2e::WaylandSession session;
    std::unique_ptr<IBackend> backend;
    std::string error;

    WaylandDisplay()
    {
        const std::string missing = e2e::WaylandSession::Missing(e2e::Compositor::WestonHeadless);
        if (!missing.empty()) {
            error = "not installed: " + missing;
            return;
        }
        char dir[] = "/tmp/kesta-bench-weston-XXXXXX";
        if (mkdtemp(dir) == nullptr || !session.Start(e2e::Compositor::WestonHeadless, 3840, 2160, dir)) {
            error = "no weston: " + session.Error();
            return;
        }
        for (const std::string& entry : session.ClientEnvironment()) {
            const std::size_t eq = entry.find('=');
            setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
        }
        bool failed = false;
        backend = CreateWaylandBackend(&failed);
        if (!backend)
            error = "the Wayland backend cannot connect to weston";
    }
};

WaylandDisplay& TheWaylandDisplay()
{
    static WaylandDisplay display;
    return display;
}
#endif

// A shown window of the given size at the screen's corner, filled with a pattern.
struct Presenter {
    IBackend* backend = nullptr;
    int window = 0;
    BackendPixels pixels;
    std::string error;

    Presenter(ScreenSize size, IBackend* on, const std::string& unavailable)
    {
        if (!unavailable.empty()) {
            error = unavailable;
            return;
        }
        backend = on;
        BackendWindowSpec spec;
        spec.title = "kesta-bench";
        spec.rect = BackendRect {0, 0, size.width, size.height};
        window = backend->CreateWindow(spec);
        backend->ShowWindow(window, true);
        Drain();
        pixels = backend->GetWindowPixels(window);
        if (pixels.pixels == nullptr || pixels.width < size.width || pixels.height < size.height) {
            error = "the window has no " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                " pixels (is the display smaller?)";
            return;
        }
        for (int y = 0; y < pixels.height; ++y) {
            for (int x = 0; x < pixels.width; ++x) {
                pixels.pixels[static_cast<std::ptrdiff_t>(y) * pixels.pitch + x] =
                    static_cast<std::uint32_t>(x * 7 + y * 13);
            }
        }
    }

    void Drain()
    {
        BackendEvent event;
        while (backend->PollEvent(&event)) {}
    }
};

Presenter& PresenterOf(ScreenSize size)
{
    static std::map<int, std::unique_ptr<Presenter>> presenters;
    auto& p = presenters[size.width];
    if (!p) {
        Display& display = TheDisplay();
        p = std::make_unique<Presenter>(size, display.backend.get(), display.error);
    }
    return *p;
}

// The floor of a drag step's present: one block of a drag step's size (215 x 187), which is
// mostly the round trip to the X server.
void PresentRectSDL(benchmark::State& state, ScreenSize size)
{
    Presenter& presenter = PresenterOf(size);
    if (!presenter.error.empty()) {
        state.SkipWithError(presenter.error.c_str());
        return;
    }
    TheDisplay().backend->FocusWindow(presenter.window);
    const BackendRect block {400, 300, 215, 187};
    for (auto _ : state) {
        TheDisplay().backend->Present(presenter.window, &block, 1);
    }
}

void PresentSDL(benchmark::State& state, ScreenSize size)
{
    Presenter& presenter = PresenterOf(size);
    if (!presenter.error.empty()) {
        state.SkipWithError(presenter.error.c_str());
        return;
    }
    // On top of every other window, or the X server would skip the pixels they cover.
    TheDisplay().backend->FocusWindow(presenter.window);
    for (auto _ : state) {
        TheDisplay().backend->Present(presenter.window, nullptr, 0);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * presenter.pixels.width *
                            presenter.pixels.height * 4);
}

// The framework on the SDL backend with one top-level window of the given size, and a desktop
// with three windows on a device context of it, as the frame has one. Made for each repetition,
// since other benchmarks start the framework on other backends in between.
class FrameworkDesktop {
public:
    FrameworkDesktop(ScreenSize size, IBackend* backend, const std::string& unavailable)
    {
        if (!unavailable.empty()) {
            error = unavailable;
            return;
        }
        BackendEvent event;
        while (backend->PollEvent(&event)) {}
        static const ResourceSet resources {};
        if (!AfxWinInit(backend, &resources)) {
            error = "the framework did not start";
            return;
        }
        m_started = true;
        if (!m_window.CreateEx(0, AfxRegisterWndClass(0, nullptr, 0), "kesta-bench", WS_POPUP | WS_VISIBLE, 0,
                               0, size.width, size.height, nullptr, 0)) {
            error = "no framework window";
            return;
        }
        const BackendPixels pixels = backend->GetWindowPixels(m_window.m_hWnd->backendId);
        if (pixels.width < size.width || pixels.height < size.height) {
            error = "the framework window is smaller than asked (is the display smaller?)";
            return;
        }
        m_screen = new CDC;
        m_screen->Attach(GetDC(m_window.m_hWnd));
        m_desktop = new CDesktop(m_screen);
        for (int i = 0; i < 3; ++i) {
            m_desktop->HandleEvent(EV_NEWWINDOW);
            m_desktop->HandleEvent(EV_PAINT);
        }
        afx::PresentPending();
    }
    ~FrameworkDesktop()
    {
        if (m_desktop != nullptr) {
            CDC handleOwner;
            handleOwner.Attach(m_screen->Detach());
            delete m_desktop;
            ReleaseDC(m_window.m_hWnd, handleOwner.Detach());
        }
        if (m_started) {
            m_window.DestroyWindow();
            AfxWinTerm();
        }
    }
    FrameworkDesktop(const FrameworkDesktop&) = delete;
    FrameworkDesktop& operator=(const FrameworkDesktop&) = delete;

    void Send(int event, int x, int y)
    {
        g_mouseX = x;
        g_mouseY = y;
        m_desktop->HandleEvent(event);
    }
    CDesktop& Desktop() { return *m_desktop; }

    std::string error;

private:
    bool m_started = false;
    CWnd m_window;
    CDC* m_screen = nullptr;
    CDesktop* m_desktop = nullptr;
};

// One pointer move of a title-bar drag of a 200 x 150 window and the framework's present of
// what it drew. Its reference, the whole-window present, runs as a benchmark of its own: timed
// in turn within one iteration, the X server's work on a whole frame spills into the next step.
void DragStep(benchmark::State& state, FrameworkDesktop& rig)
{
    if (!rig.error.empty()) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    const CEmulatedWindow& top = *rig.Desktop().Windows().front()->m_pWindow;
    const int grabX = top.m_x + 50, grabY = top.m_y + 10;
    rig.Send(EV_LBUTTONDOWN, grabX, grabY);
    afx::PresentPending();
    if (top.m_state != WST_MOVING) {
        state.SkipWithError("the press did not start a move");
        return;
    }
    // A few steps first: a window system may make what it keeps for a window's presents on the
    // first ones (the Wayland backend's second and third buffers), once for the window's life.
    int step = 0;
    for (; step < 8; ++step) {
        rig.Send(EV_MOUSEMOVE, grabX + step % 97, grabY + step % 61);
        afx::PresentPending();
    }
    for (auto _ : state) {
        ++step;
        rig.Send(EV_MOUSEMOVE, grabX + step % 97, grabY + step % 61);
        afx::PresentPending();
    }
    rig.Send(EV_LBUTTONUP, grabX, grabY);
}

void DragStepSDL(benchmark::State& state, ScreenSize size)
{
    Display& display = TheDisplay();
    FrameworkDesktop rig(size, display.backend.get(), display.error);
    DragStep(state, rig);
}

#if KESTA_BENCH_WAYLAND
// The whole window through the Wayland backend: a copy into a free shared-memory buffer, the
// attach, the damage and the commit; it waits only when weston holds every buffer.
void PresentWayland(benchmark::State& state, ScreenSize size)
{
    static std::map<int, std::unique_ptr<Presenter>> presenters;
    auto& p = presenters[size.width];
    if (!p) {
        WaylandDisplay& display = TheWaylandDisplay();
        p = std::make_unique<Presenter>(size, display.backend.get(), display.error);
    }
    if (!p->error.empty()) {
        state.SkipWithError(p->error.c_str());
        return;
    }
    for (auto _ : state) {
        p->backend->Present(p->window, nullptr, 0);
        p->Drain();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * p->pixels.width *
                            p->pixels.height * 4);
}

void DragStepWayland(benchmark::State& state, ScreenSize size)
{
    WaylandDisplay& display = TheWaylandDisplay();
    FrameworkDesktop rig(size, display.backend.get(), display.error);
    DragStep(state, rig);
}
#endif

// "New window" through the framework: EV_NEWWINDOW, EV_PAINT and the framework's present of what
// they drew (the new window and the old top's title bar). Ctrl+F4 takes the window away again,
// untimed.
void NewWindowSDL(benchmark::State& state, ScreenSize size)
{
    Display& display = TheDisplay();
    FrameworkDesktop rig(size, display.backend.get(), display.error);
    if (!rig.error.empty()) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    for (auto _ : state) {
        rig.Send(EV_NEWWINDOW, 0, 0);
        rig.Send(EV_PAINT, 0, 0);
        afx::PresentPending();
        state.PauseTiming();
        rig.Send(EV_CLOSE, 0, 0);
        rig.Send(EV_PAINT, 0, 0);
        afx::PresentPending();
        state.ResumeTiming();
    }
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("BM_NewWindowSDL/3840x2160", NewWindowSDL, ScreenSize {3840, 2160})
        ->UseRealTime();
    for (const ScreenSize size : kSizes) {
        benchmark::RegisterBenchmark(Named("BM_PresentSDL", size).c_str(), PresentSDL, size)->UseRealTime();
        benchmark::RegisterBenchmark(Named("BM_PresentRectSDL", size).c_str(), PresentRectSDL, size)
            ->UseRealTime();
        benchmark::RegisterBenchmark(Named("BM_DragStepSDL", size).c_str(), DragStepSDL, size)->UseRealTime();
#if KESTA_BENCH_WAYLAND
        benchmark::RegisterBenchmark(Named("BM_PresentWayland", size).c_str(), PresentWayland, size)
            ->UseRealTime();
        benchmark::RegisterBenchmark(Named("BM_DragStepWayland", size).c_str(), DragStepWayland, size)
            ->UseRealTime();
#endif
    }
    return true;
}();

} // namespace
} // namespace kesta::bench
