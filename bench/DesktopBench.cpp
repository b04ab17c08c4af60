// The desktop's own work: full repaints, a step of a title-bar drag and a press that walks the
// stack, each beside the memory traffic it cannot avoid.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/DesktopRig.h"
#include "bench/DragLimit.h"
#include "bench/Paired.h"
#include "bench/Surfaces.h"

namespace kesta::bench {
namespace {

// Making n windows repaints the desktop n times, which takes seconds at n = 1000, so each size
// is built once and shared by the repetitions of a benchmark and its reference. The repaints
// keep the windows where they were made; the press walks line them up, on rigs of their own.
enum class Layout { Made, LinedUp };

DesktopRig& SharedRig(Layout layout, int windows)
{
    static std::map<std::pair<Layout, int>, std::unique_ptr<DesktopRig>> rigs;
    auto& rig = rigs[{layout, windows}];
    if (!rig) {
        rig = std::make_unique<DesktopRig>(windows);
    }
    return *rig;
}

// --- Full repaint (everything invalid) ----------------------------------------------------

// The least a repaint can cost: clear the screen-sized buffer, write every window's area once,
// copy the buffer to the screen.
class RepaintLimitWork {
public:
    explicit RepaintLimitWork(DesktopRig& rig)
        : m_back(kScreenWidth, kScreenHeight), m_screen(kScreenWidth, kScreenHeight)
    {
        for (const CWindowController* controller : rig.Desktop().Windows()) {
            const CEmulatedWindow& w = *controller->m_pWindow;
            m_areas.push_back({std::clamp(w.m_x, 0, kScreenWidth), std::clamp(w.m_y, 0, kScreenHeight),
                               std::clamp(w.m_x + w.m_width, 0, kScreenWidth),
                               std::clamp(w.m_y + w.m_titleHeight + w.m_height, 0, kScreenHeight)});
        }
    }
    void Run()
    {
        std::memset(m_back.Row(0), 0xFF, m_back.Bytes());
        for (auto it = m_areas.rbegin(); it != m_areas.rend(); ++it) {
            for (int y = it->y0; y < it->y1; ++y) {
                std::memset(m_back.Row(y) + it->x0, 0x40, static_cast<std::size_t>(it->x1 - it->x0) * 4);
            }
        }
        std::memcpy(m_screen.Row(0), m_back.Row(0), m_back.Bytes());
    }

private:
    struct Area {
        int x0, y0, x1, y1;
    };
    std::vector<Area> m_areas;
    Pixels m_back;
    Pixels m_screen;
};

// Timed in turn with its limit on the same layout.
void RepaintAll(benchmark::State& state)
{
    DesktopRig& rig = SharedRig(Layout::Made, static_cast<int>(state.range(0)));
    RepaintLimitWork limit(rig);
    RunPaired(
        state, "limit_ns",
        [&] {
            rig.Desktop().Invalidate(); // everything to repaint
            rig.Send(EV_PAINT, 0, 0);
        },
        [&] { limit.Run(); });
}

void RepaintLimit(benchmark::State& state)
{
    DesktopRig& rig = SharedRig(Layout::Made, static_cast<int>(state.range(0)));
    struct Area {
        int x0, y0, x1, y1;
    };
    std::vector<Area> areas;
    for (const CWindowController* controller : rig.Desktop().Windows()) {
        const CEmulatedWindow& w = *controller->m_pWindow;
        areas.push_back({std::clamp(w.m_x, 0, kScreenWidth), std::clamp(w.m_y, 0, kScreenHeight),
                         std::clamp(w.m_x + w.m_width, 0, kScreenWidth),
                         std::clamp(w.m_y + w.m_titleHeight + w.m_height, 0, kScreenHeight)});
    }
    Pixels back(kScreenWidth, kScreenHeight);
    Pixels screen(kScreenWidth, kScreenHeight);
    for (auto _ : state) {
        std::memset(back.Row(0), 0xFF, back.Bytes());
        for (auto it = areas.rbegin(); it != areas.rend(); ++it) {
            for (int y = it->y0; y < it->y1; ++y) {
                std::memset(back.Row(y) + it->x0, 0x40, static_cast<std::size_t>(it->x1 - it->x0) * 4);
            }
        }
        std::memcpy(screen.Row(0), back.Row(0), back.Bytes());
        benchmark::ClobberMemory();
    }
}

// --- Drag ----------------------------------------------------------------------------------

struct ScreenSize {
    int width;
    int height;
};
constexpr ScreenSize kDragSizes[] = {{1920, 1080}, {3840, 2160}, {7680, 4320}};

// Pointer moves while the top window's title bar is held: restore, save, dashed outline, present,
// on a screen of the given size, beside the memcpy of what the step moves. With `large` the
// window nearly fills the screen, so the step moves about three screens' worth of pixels.
void DragStep(benchmark::State& state, ScreenSize size, bool large)
{
    DesktopRig rig(3, size.width, size.height);
    CEmulatedWindow& top = *rig.Desktop().Windows().front()->m_pWindow;
    if (large) {
        top.m_x = 20;
        top.m_y = 20;
        top.m_width = size.width - 60;
        top.m_height = size.height - 60 - top.m_titleHeight;
        rig.Desktop().WindowsChanged();
        rig.Send(EV_PAINT, 0, 0);
    }
    const int grabX = top.m_x + 50, grabY = top.m_y + 10;
    rig.Send(EV_LBUTTONDOWN, grabX, grabY);
    if (top.m_state != WST_MOVING) {
        state.SkipWithError("the press did not start a move");
        return;
    }
    DragLimit limit(size.width, size.height, top.m_width + 15, top.m_titleHeight + top.m_height + 15);
    int step = 0;
    int oldX = top.m_x - 2, oldY = top.m_y - 2, newX = oldX, newY = oldY;
    CDamage damage;
    RunPaired(
        state, "limit_ns",
        [&] {
            ++step;
            rig.Target().damage.Clear();
            const int dx = step % 97, dy = step % 61;
            rig.Send(EV_MOUSEMOVE, grabX + dx, grabY + dy);
            oldX = newX;
            oldY = newY;
            newX = top.m_x - 2 + dx;
            newY = top.m_y - 2 + dy;
            damage = rig.Target().damage;
        },
        [&] { limit.Run(oldX, oldY, newX, newY, damage); });
    rig.Send(EV_LBUTTONUP, grabX, grabY);
}
// --- Press walk ----------------------------------------------------------------------------

// Lines the windows up by stack position, bottom at the left, each one further right than the
// one below it, so that the bottom window's left column is covered by no other window. Returns
// the point of that column in the bottom window's client area.
std::pair<int, int> LineUp(DesktopRig& rig)
{
    const auto& windows = rig.Desktop().Windows();
    const int n = static_cast<int>(windows.size());
    const int step = std::max(1, 1600 / std::max(1, n));
    int i = 0;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it, ++i) {
        CEmulatedWindow& w = *(*it)->m_pWindow;
        w.m_x = 20 + i * step;
        w.m_y = 200;
    }
    rig.Desktop().WindowsChanged();
    const CEmulatedWindow& bottom = *windows.back()->m_pWindow;
    return {bottom.m_x, bottom.m_y + bottom.m_titleHeight + 20};
}

// A press in the client area of the bottom window: the top window is deactivated, the walk
// tests every window down to the bottom, which comes to the front and is activated, and its
// activation repaints everything. Each press is paired with what it cannot avoid, timed right
// after it on the same layout: a full repaint and one more present (the press's own delivery).
// The counter beyond_ns is the rest: the walk, the deactivation and the reordering. How it grows
// with n is the cost per window walked.
void PressWalk(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const int n = static_cast<int>(state.range(0));
    DesktopRig& rig = SharedRig(Layout::LinedUp, n);
    Clock::duration pressed {}, unavoidable {};
    for (auto _ : state) {
        state.PauseTiming();
        const auto [x, y] = LineUp(rig);
        const CWindowController* bottom = rig.Desktop().Windows().back();
        rig.Desktop().Invalidate(); // the press's repaint and the one it is paired with: both whole
        state.ResumeTiming();

        const auto t0 = Clock::now();
        rig.Send(EV_LBUTTONDOWN, x, y);
        const auto t1 = Clock::now();

        state.PauseTiming();
        const bool reached = rig.Desktop().Windows().front() == bottom;
        rig.Send(EV_LBUTTONUP, x, y);
        LineUp(rig);
        rig.Desktop().Invalidate();
        const auto t2 = Clock::now();
        rig.Send(EV_PAINT, 0, 0);
        rig.Send(EV_MOUSEMOVE, x, y); // delivered to the idle top window: a present, nothing else
        const auto t3 = Clock::now();
        state.ResumeTiming();
        if (!reached) {
            state.SkipWithError("the press did not reach the bottom window");
            break;
        }
        pressed += t1 - t0;
        unavoidable += t3 - t2;
    }
    const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    const auto ns = [](Clock::duration d) {
        return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
    };
    state.counters["repaint_ns"] = ns(unavoidable) / iterations;
    state.counters["beyond_ns"] = (ns(pressed) - ns(unavoidable)) / iterations;
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("BM_RepaintAll", RepaintAll)->Arg(1)->Arg(10)->Arg(100)->UseManualTime();
    benchmark::RegisterBenchmark("BM_RepaintLimit", RepaintLimit)->Arg(1)->Arg(10)->Arg(100);
    for (const ScreenSize size : kDragSizes) {
        const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
        benchmark::RegisterBenchmark(("BM_DragStep/" + name).c_str(), DragStep, size, false)->UseManualTime();
    }
    benchmark::RegisterBenchmark("BM_DragStepLarge/1920x1080", DragStep, kDragSizes[0], true)
        ->UseManualTime();
    benchmark::RegisterBenchmark("BM_PressWalk", PressWalk)->Arg(10)->Arg(100)->Arg(1000);
    return true;
}();

} // namespace
} // namespace kesta::bench
