// Every surface operation with extreme arguments, in every combination: corners at INT_MIN,
// INT_MAX and around each edge, inverted and empty rectangles, blocks reaching past every edge.
// The screen lies inside a guard band, so nothing may change outside it, and each operation
// must change exactly the pixels its rule names (UBSan watches the arithmetic).

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "surface/DC.h"
#include "tools/offscreen/GuardedScreen.h"

namespace {

constexpr int kW = 5;
constexpr int kH = 4;
constexpr std::uint32_t kPaper = 0x00808080;
constexpr COLORREF kInk = RGB(10, 200, 30);

// Far out, at the edges, and on either side of each edge.
const int kValues[] = {INT_MIN, INT_MIN + 1, -1000000, -1,      0,           1,      kH - 1,
                       kH,      kW,          kW + 1,   1000000, INT_MAX - 1, INT_MAX};
const int kFewValues[] = {INT_MIN, -1000000, -1, 0, 2, kW, INT_MAX};

// The inclusive range a fill covers along one axis, from the corner rule.
void FillSpan(std::int64_t a, std::int64_t b, std::int64_t* lo, std::int64_t* hi)
{
    *lo = a < b ? a : b + 1;
    *hi = a < b ? b - 1 : a;
    if (a == b) {
        *lo = 1;
        *hi = 0;
    }
}

TEST(GuardBand, FillsChangeExactlyTheirRuleRectangle)
{
    kesta::GuardedScreen screen(kW, kH, kPaper);
    CDC dc;
    dc.Attach(CreateTargetDC(&screen.target));
    CBrush ink(kInk);
    for (int l : kValues)
        for (int t : kValues)
            for (int r : kValues)
                for (int b : kValues) {
                    screen.Clear(kPaper);
                    const CRect rect(l, t, r, b);
                    dc.FillRect(&rect, &ink);
                    ASSERT_TRUE(screen.GuardIntact()) << l << " " << t << " " << r << " " << b;
                    std::int64_t c0, c1, r0, r1;
                    FillSpan(l, r, &c0, &c1);
                    FillSpan(t, b, &r0, &r1);
                    for (int y = 0; y < kH; ++y)
                        for (int x = 0; x < kW; ++x) {
                            const bool inside = x >= c0 && x <= c1 && y >= r0 && y <= r1;
                            ASSERT_EQ(screen.Pixel(x, y), inside ? PixelFromColor(kInk) : kPaper)
                                << "fill " << l << " " << t << " " << r << " " << b << " at " << x << ","
                                << y;
                        }
                }
}

// Lines: only the guard and the undrawn end point are checked here; the pixels of clipped
// lines are the line tests' business.
TEST(GuardBand, LinesStayInsideAndLeaveTheirEndPoint)
{
    kesta::GuardedScreen screen(kW, kH, kPaper);
    CDC dc;
    dc.Attach(CreateTargetDC(&screen.target));
    for (int style : {PS_SOLID, PS_DASH}) {
        CPen pen(style, 1, kInk);
        dc.SelectObject(&pen);
        for (int x0 : kValues)
            for (int y0 : kValues)
                for (int x1 : kValues)
                    for (int y1 : kValues) {
                        screen.Clear(kPaper);
                        dc.MoveTo(x0, y0);
                        dc.LineTo(x1, y1);
                        ASSERT_TRUE(screen.GuardIntact()) << x0 << " " << y0 << " " << x1 << " " << y1;
                        if (x1 >= 0 && x1 < kW && y1 >= 0 && y1 < kH) {
                            ASSERT_EQ(screen.Pixel(x1, y1), kPaper)
                                << x0 << " " << y0 << " " << x1 << " " << y1;
                        }
                    }
    }
}

// A source surface of each kind holding a known pattern: the screen's pixels or an image's.
struct Source {
    explicit Source(bool image) : screen(kW + 1, kH + 1)
    {
        for (int y = 0; y <= kH; ++y)
            for (int x = 0; x <= kW; ++x)
                screen.Pixel(x, y) =
                    0x00010000u * static_cast<std::uint32_t>(x + 1) + static_cast<std::uint32_t>(y + 1);
        CDC on;
        on.Attach(CreateTargetDC(&screen.target));
        if (!image) {
            dc.Attach(on.Detach());
            return;
        }
        dc.CreateCompatibleDC(&on);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&on, kW + 1, kH + 1);
        dc.SelectObject(&bitmap);
        dc.BitBlt(0, 0, kW + 1, kH + 1, &on, 0, 0, SRCCOPY);
    }
    std::uint32_t At(std::int64_t x, std::int64_t y)
    {
        return screen.Pixel(static_cast<int>(x), static_cast<int>(y));
    }

    kesta::GuardedScreen screen;
    CDC dc;
};

// Block copies onto the guarded screen from a screen and from an image: each destination
// pixel inside both the block and the source takes the source pixel, every other stays.
TEST(GuardBand, BlockCopiesChangeExactlyTheOverlap)
{
    kesta::GuardedScreen screen(kW, kH, kPaper);
    CDC dc;
    dc.Attach(CreateTargetDC(&screen.target));
    for (bool image : {false, true}) {
        Source src(image);
        for (int x : kFewValues)
            for (int y : kFewValues)
                for (int w : kFewValues)
                    for (int h : kFewValues)
                        for (int xs : kFewValues)
                            for (int ys : kFewValues) {
                                screen.Clear(kPaper);
                                dc.BitBlt(x, y, w, h, &src.dc, xs, ys, SRCCOPY);
                                ASSERT_TRUE(screen.GuardIntact());
                                for (int py = 0; py < kH; ++py)
                                    for (int px = 0; px < kW; ++px) {
                                        const std::int64_t i = std::int64_t {px} - x,
                                                           j = std::int64_t {py} - y;
                                        const std::int64_t sx = xs + i, sy = ys + j;
                                        const bool copied = i >= 0 && i < w && j >= 0 && j < h && sx >= 0 &&
                                            sx <= kW && sy >= 0 && sy <= kH;
                                        ASSERT_EQ(screen.Pixel(px, py), copied ? src.At(sx, sy) : kPaper)
                                            << (image ? "image" : "screen") << " blit " << x << " " << y
                                            << " " << w << " " << h << " " << xs << " " << ys << " at " << px
                                            << "," << py;
                                    }
                            }
    }
}

// An image of the largest size: every operation far out and across it stays cheap and safe,
// and what it stores inside the screen-sized corner comes back exactly.
TEST(GuardBand, HugeImageTakesEveryOperationAndCopiesBackExactly)
{
    kesta::GuardedScreen screen(kW, kH, kPaper);
    CDC on;
    on.Attach(CreateTargetDC(&screen.target));
    CDC mem;
    mem.CreateCompatibleDC(&on);
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&on, INT_MAX, INT_MAX));
    mem.SelectObject(&bitmap);
    CBrush ink(kInk);
    CPen pen(PS_DASH, 1, kInk);
    mem.SelectObject(&pen);
    for (int a : kFewValues)
        for (int b : kFewValues) {
            const CRect rect(a, b, b, a);
            mem.FillRect(&rect, &ink);
            mem.MoveTo(a, b);
            mem.LineTo(b, a);
            mem.BitBlt(a, b, INT_MAX, INT_MAX, &on, b, a, SRCCOPY);
            mem.BitBlt(b, a, a, b, &mem, a, b, SRCCOPY);
        }
    const CRect corner(0, 0, kW, kH);
    mem.FillRect(&corner, &ink);
    on.BitBlt(INT_MIN, INT_MIN, INT_MAX, INT_MAX, &mem, INT_MIN, INT_MIN, SRCCOPY);
    on.BitBlt(-1, -1, kW + 2, kH + 2, &mem, -1, -1, SRCCOPY);
    ASSERT_TRUE(screen.GuardIntact());
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(screen.Pixel(x, y), PixelFromColor(kInk)) << x << "," << y;
}

} // namespace
