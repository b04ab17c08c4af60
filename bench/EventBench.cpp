// One desktop event at a time on a desktop of 100 windows: a new window, the drop that ends a
// move, a press that raises and activates a lower window, a collapse or expand, a close by
// button. Each is timed with everything it does (its repaints and presents to a memory screen)
// and paired with its limit: memset of what it presented in a back buffer plus memcpy of that to
// a screen, which no repaint can go under. Work that only sets the next event up (the press
// before a drop, the release after a press, the window that replaces one closed) is not timed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/DesktopRig.h"
#include "bench/Surfaces.h"

namespace kesta::bench {
namespace {

using Clock = std::chrono::steady_clock;

struct ScreenSize {
    int width;
    int height;
};
constexpr ScreenSize kEventSizes[] = {{1920, 1080}, {3840, 2160}, {7680, 4320}};
constexpr int kEventWindows = 100;

// A rig per screen size and window count, shared by the repetitions of every event on it.
DesktopRig& SharedRig(int windows, int width, int height)
{
    static std::map<std::tuple<int, int, int>, std::unique_ptr<DesktopRig>> rigs;
    auto& rig = rigs[{windows, width, height}];
    if (!rig) {
        rig = std::make_unique<DesktopRig>(windows, width, height);
    }
    return *rig;
}

// The limit of an event: every rectangle it presented is written once into a back buffer and
// copied once to a screen.
class EventLimit {
public:
    EventLimit(int width, int height) : m_back(width, height), m_screen(width, height) {}

    void Run(const CDamage& presented)
    {
        if (presented.All()) {
            std::memset(m_back.Row(0), 0xFF, m_back.Bytes());
            std::memcpy(m_screen.Row(0), m_back.Row(0), m_back.Bytes());
            return;
        }
        for (int i = 0; i < presented.Count(); ++i) {
            const CDamageRect& r = presented[i];
            const auto bytes = static_cast<std::size_t>(r.x1 - r.x0) * 4;
            for (auto y = static_cast<int>(r.y0); y < r.y1; ++y) {
                std::memset(m_back.Row(y) + r.x0, 0x40, bytes);
            }
            for (auto y = static_cast<int>(r.y0); y < r.y1; ++y) {
                std::memcpy(m_screen.Row(y) + r.x0, m_back.Row(y) + r.x0, bytes);
            }
        }
    }

private:
    Pixels m_back;
    Pixels m_screen;
};

// The window that many places from the top.
CEmulatedWindow& At(DesktopRig& rig, int fromTop)
{
    return *(*std::next(rig.Desktop().Windows().begin(), fromTop))->m_pWindow;
}

// One kind of event: `prepare` sets it up and `finish` puts the desktop back for the next
// iteration, both untimed; `event` is what is timed. `step` counts the iterations.
struct EventKind {
    const char* name;
    void (*prepare)(DesktopRig& rig, int step);
    void (*event)(DesktopRig& rig, int step);
    void (*finish)(DesktopRig& rig, int step);
};

void Nothing(DesktopRig& /*rig*/, int /*step*/) {}

void Release(DesktopRig& rig, int /*step*/) { rig.Send(EV_LBUTTONUP, g_mouseX, g_mouseY); }

void CloseTop(DesktopRig& rig, int /*step*/)
{
    rig.Send(EV_CLOSE, 0, 0);
    rig.Send(EV_PAINT, 0, 0);
}

void NewWindow(DesktopRig& rig, int /*step*/)
{
    rig.Send(EV_NEWWINDOW, 0, 0);
    rig.Send(EV_PAINT, 0, 0);
}

// The top window's title bar held and moved 80 right and 60 down, or back up on odd steps.
void Grab(DesktopRig& rig, int step)
{
    const CEmulatedWindow& w = At(rig, 0);
    const int d = step % 2 == 0 ? 1 : -1;
    const int x = w.m_x + 60, y = w.m_y + 10;
    rig.Send(EV_LBUTTONDOWN, x, y);
    rig.Send(EV_MOUSEMOVE, x + d * 40, y + d * 30);
    rig.Send(EV_MOUSEMOVE, x + d * 80, y + d * 60);
}

// A press on the body of the second window, near a corner of it that the top one leaves bare: it
// comes to the front and is activated. Which corner depends on where the events run before
// have left the two (a raise swaps them, an odd number of drops leaves the top one moved).
void PressSecond(DesktopRig& rig, int /*step*/)
{
    const CEmulatedWindow& top = At(rig, 0);
    const CEmulatedWindow& w = At(rig, 1);
    const auto onTop = [&](int x, int y) {
        const bool expanded = top.m_state == WST_INACTIVE || top.m_state == WST_ACTIVE;
        const int bottom = top.m_y + top.m_titleHeight + (expanded ? top.m_height : 0);
        return top.m_x <= x && x <= top.m_x + top.m_width && top.m_y <= y && y <= bottom;
    };
    // Far enough from the right and bottom edges to miss the resize grip.
    const int left = w.m_x + 10, right = w.m_x + w.m_width - 40;
    const int upper = w.m_y + w.m_titleHeight + 10, lower = w.m_y + w.m_titleHeight + w.m_height - 40;
    int x = left, y = upper;
    for (const auto& [cx, cy] : {std::pair {left, upper}, std::pair {right, lower}, std::pair {right, upper},
                                 std::pair {left, lower}}) {
        if (!onTop(cx, cy)) {
            x = cx;
            y = cy;
            break;
        }
    }
    rig.Send(EV_LBUTTONDOWN, x, y);
}

// The top window's collapse button: collapses it, or expands it again on the next step.
void PressCollapse(DesktopRig& rig, int /*step*/)
{
    const CEmulatedWindow& w = At(rig, 0);
    rig.Send(EV_LBUTTONDOWN, w.m_x + w.m_width - 30, w.m_y + 11);
}

void PressClose(DesktopRig& rig, int /*step*/)
{
    const CEmulatedWindow& w = At(rig, 0);
    rig.Send(EV_LBUTTONDOWN, w.m_x + w.m_width - 11, w.m_y + 11);
}

void ReleaseAndReplace(DesktopRig& rig, int step)
{
    Release(rig, step);
    NewWindow(rig, step);
}

constexpr EventKind kEvents[] = {
    {"new", Nothing, NewWindow, CloseTop},
    {"drop", Grab, Release, Nothing},
    {"raise", Nothing, PressSecond, Release},
    {"collapse", Nothing, PressCollapse, Release},
    {"close", Nothing, PressClose, ReleaseAndReplace},
};

// The pixels an event presented (rectangles may overlap; each counts whole).
double PresentedPixels(const CDamage& presented, DesktopRig& rig)
{
    if (presented.All())
        return static_cast<double>(rig.Width()) * rig.Height();
    double pixels = 0;
    for (int i = 0; i < presented.Count(); ++i)
        pixels += static_cast<double>(presented[i].Area());
    return pixels;
}

// The event and its limit, timed in turn, the order swapped every iteration; the limit copies
// what the event presented, which the screen's damage holds afterwards.
void RunEvent(benchmark::State& state, DesktopRig& rig, const EventKind& kind, EventLimit* limit)
{
    Clock::duration limitTime {};
    double presentedPixels = 0;
    int step = 0;
    CDamage presented;
    for (auto _ : state) {
        kind.prepare(rig, step);
        rig.Target().damage.Clear();
        Clock::duration eventTime {};
        const auto runEvent = [&] {
            const auto t0 = Clock::now();
            kind.event(rig, step);
            benchmark::ClobberMemory();
            eventTime = Clock::now() - t0;
            presented = rig.Target().damage;
            presentedPixels += PresentedPixels(presented, rig);
        };
        const auto runLimit = [&] {
            const auto t0 = Clock::now();
            limit->Run(presented);
            benchmark::ClobberMemory();
            limitTime += Clock::now() - t0;
        };
        if (step % 2 == 0 || step == 0) {
            runEvent();
            if (limit != nullptr) {
                runLimit();
            }
        } else {
            // The limit needs the event's damage: it repeats the last one before this event.
            if (limit != nullptr) {
                runLimit();
            }
            runEvent();
        }
        kind.finish(rig, step);
        ++step;
        state.SetIterationTime(std::chrono::duration<double>(eventTime).count());
    }
    // Events that alternate (a drop there and back, collapse and expand, a raise of either of
    // the top two) end on an even step, so that the shared desktop is left as it was found for
    // whatever benchmark runs on it next, in whatever order the repetitions interleave.
    if (step % 2 == 1) {
        kind.prepare(rig, step);
        kind.event(rig, step);
        kind.finish(rig, step);
    }
    const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["presented_px"] = presentedPixels / iterations;
    if (limit != nullptr) {
        state.counters["limit_ns"] =
            static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(limitTime).count()) /
            iterations;
    }
}

void Event(benchmark::State& state, EventKind kind, ScreenSize size)
{
    DesktopRig& rig = SharedRig(kEventWindows, size.width, size.height);
    EventLimit limit(size.width, size.height);
    RunEvent(state, rig, kind, &limit);
}

// The n-th window at 1024 x 768: n - 1 are there, and the new one is closed again untimed.
void NewWindowAt(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    DesktopRig& rig = SharedRig(n - 1, 1024, 768);
    RunEvent(state, rig, kEvents[0], nullptr);
}

const bool kRegistered = [] {
    for (const EventKind& kind : kEvents) {
        for (const ScreenSize size : kEventSizes) {
            const std::string name =
                std::string(kind.name) + "/" + std::to_string(size.width) + "x" + std::to_string(size.height);
            benchmark::RegisterBenchmark(("BM_Event/" + name).c_str(), Event, kind, size)->UseManualTime();
        }
    }
    benchmark::RegisterBenchmark("BM_NewWindowAt", NewWindowAt)->Arg(100)->Arg(2000)->UseManualTime();
    return true;
}();

} // namespace
} // namespace kesta::bench
