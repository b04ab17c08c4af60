// A dense screen's present: the desktop's pixels magnified S times into a frame S times its size,
// with our row kernel, beside memcpy of the frame's bytes (what any present of that frame must
// write) and pixman's nearest-neighbour scaling of the same pixels; and a title-bar drag step
// at S = 2, the damaged rectangles magnified, beside the least it can cost.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstring>

#include "bench/DesktopRig.h"
#include "bench/DragLimit.h"
#include "bench/Paired.h"
#include "bench/Surfaces.h"
#include "surface/ScaleUp.h"

namespace kesta::bench {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// pixman's nearest-neighbour scaling: the frame is the desktop under a transform of 1 / S.
struct PixmanScale {
    PixmanScale(Pixels& desktop, Pixels& frame, int s)
    {
        src = pixman_image_create_bits(PIXMAN_x8r8g8b8, desktop.width, desktop.height, desktop.Data(),
                                       desktop.pitch * 4);
        dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, frame.width, frame.height, frame.Data(),
                                       frame.pitch * 4);
        pixman_transform_t t;
        pixman_transform_init_scale(&t, pixman_double_to_fixed(1.0 / s), pixman_double_to_fixed(1.0 / s));
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
        width = frame.width;
        height = frame.height;
    }
    ~PixmanScale()
    {
        pixman_image_unref(src);
        pixman_image_unref(dst);
    }
    PixmanScale(const PixmanScale&) = delete;
    PixmanScale& operator=(const PixmanScale&) = delete;
    void Run()
    {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, width, height);
    }
    pixman_image_t* src = nullptr;
    pixman_image_t* dst = nullptr;
    int width = 0;
    int height = 0;
};

void PresentScaled(benchmark::State& state)
{
    const int s = static_cast<int>(state.range(0));
    Pixels desktop(kWidth, kHeight);
    for (std::size_t i = 0; i < desktop.count; ++i)
        desktop.Data()[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0x00FFFFFFu;
    Pixels frame(kWidth * s, kHeight * s);
    Pixels copy(kWidth * s, kHeight * s);
    Pixels source(kWidth * s, kHeight * s);
    Pixels pixmanFrame(kWidth * s, kHeight * s);
    PixmanScale pixman(desktop, pixmanFrame, s);
    RunPaired(
        state,
        [&] { gdi::ScaleUp(frame.Data(), frame.pitch, desktop.Data(), desktop.pitch, kWidth, kHeight, s); },
        {{"memcpy_ns", [&] { std::memcpy(copy.Data(), source.Data(), copy.Bytes()); }},
         {"pixman_ns", [&] { pixman.Run(); }}});
    if (std::memcmp(frame.Data(), pixmanFrame.Data(), frame.Bytes()) != 0)
        state.SkipWithError("the kernel and pixman disagree");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(frame.Bytes()));
}

// A drag step as the frame shows it at scale S: the desktop's step, then every damaged
// rectangle magnified into the frame. Its limit is the unscaled one (the saved block back and
// the new one saved) with the screen copy S squared times as large.
void DragStepScaled(benchmark::State& state)
{
    const int s = static_cast<int>(state.range(0));
    DesktopRig rig(3, kWidth, kHeight);
    CEmulatedWindow& top = *rig.Desktop().Windows().front()->m_pWindow;
    const int grabX = top.m_x + 50, grabY = top.m_y + 10;
    rig.Send(EV_LBUTTONDOWN, grabX, grabY);
    if (top.m_state != WST_MOVING) {
        state.SkipWithError("the press did not start a move");
        return;
    }
    Pixels frame(kWidth * s, kHeight * s);
    DragLimit limit(kWidth, kHeight, top.m_width + 15, top.m_titleHeight + top.m_height + 15, s);
    int step = 0;
    CDamage damage;
    int oldX = top.m_x - 2, oldY = top.m_y - 2, newX = oldX, newY = oldY;
    const CPixelTarget& screen = rig.Target();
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
            damage = screen.damage;
            for (int i = 0; i < damage.Count(); ++i) {
                const CDamageRect& r = damage[i];
                const int x0 = std::max(0, static_cast<int>(r.x0)), y0 = std::max(0, static_cast<int>(r.y0));
                const int x1 = std::min(kWidth, static_cast<int>(r.x1)),
                          y1 = std::min(kHeight, static_cast<int>(r.y1));
                if (x1 > x0 && y1 > y0)
                    gdi::ScaleUp(frame.Row(y0 * s) + x0 * s, frame.pitch,
                                 screen.pixels + static_cast<std::ptrdiff_t>(y0) * screen.pitch + x0,
                                 screen.pitch, x1 - x0, y1 - y0, s);
            }
        },
        [&] { limit.Run(oldX, oldY, newX, newY, damage); });
    rig.Send(EV_LBUTTONUP, grabX, grabY);
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("BM_PresentScaled", PresentScaled)->Arg(2)->Arg(3)->UseManualTime();
    benchmark::RegisterBenchmark("BM_DragStepScaled", DragStepScaled)->Arg(2)->UseManualTime();
    return true;
}();

} // namespace
} // namespace kesta::bench
