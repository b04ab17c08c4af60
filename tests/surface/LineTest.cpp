// MoveTo / LineTo: end points left undrawn, exact axis-parallel and diagonal pixels, dashes and
// their phase, and clipping that draws inside the surface exactly what an unclipped line would.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <set>
#include <utility>

#include "GuardedScreen.h"
#include "surface/DC.h"

namespace {

using Points = std::set<std::pair<int, int>>;

// Serves as the background in most of these tests because no pen or dash gap draws it, so a gray
// pixel is one that was left alone.
constexpr COLORREF kGray = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Matches by exact colour, so the screen must start in a different colour from the one searched
// for. It scans the visible width and height alone; a pixel written beyond the edges does not show
// up here, which is why the clipping tests also ask GuardIntact.
Points PixelsOf(GuardedScreen& screen, COLORREF colour)
{
    Points points;
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            if (screen.Color(x, y) == colour) {
                points.insert({x, y});
            }
        }
    }
    return points;
}

// The leading MoveTo restarts the dash pattern, so tests that need the phase to carry over call
// LineTo directly instead. Afterwards the current position is (x1, y1), although that pixel is not
// drawn.
void Stroke(CDC& dc, int x0, int y0, int x1, int y1)
{
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
}

TEST(Line, LeavesTheEndPointUndrawnInEveryDirection)
{
    struct Case {
        int x0, y0, x1, y1;
        Points expected;
    };
    // Both directions of a segment are listed because they cover different pixels: (2, 3) to (6,
    // 3) gives x = 2 to 5, while the way back gives x = 6 down to 3. A line that ends where it
    // starts draws nothing.
    const Case cases[] = {
        {2, 3, 6, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        {6, 3, 2, 3, {{6, 3}, {5, 3}, {4, 3}, {3, 3}}},
        {4, 1, 4, 4, {{4, 1}, {4, 2}, {4, 3}}},
        {4, 4, 4, 1, {{4, 4}, {4, 3}, {4, 2}}},
        {1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}}},
        {4, 4, 1, 1, {{4, 4}, {3, 3}, {2, 2}}},
        {1, 4, 4, 1, {{1, 4}, {2, 3}, {3, 2}}},
        {4, 1, 1, 4, {{4, 1}, {3, 2}, {2, 3}}},
        {3, 3, 3, 3, {}},
    };
    for (const Case& c : cases) {
        // A fresh screen per case keeps the pixels of earlier cases out of the set comparison,
        // which fails on missing and on extra pixels alike.
        GuardedScreen screen(8, 8, kGray);
        CPen pen(PS_SOLID, 1, kBlack);
        screen.dc.SelectObject(&pen);
        Stroke(screen.dc, c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(PixelsOf(screen, kBlack), c.expected)
            << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
    }
}

TEST(Line, CloseGlyphStrokesCoverTheirDiagonalsAndMeetInOnePixel)
{
    const int w = 40;
    GuardedScreen screen(w, 24, kBlack);
    CPen pen(PS_SOLID, 1, kWhite);
    screen.dc.SelectObject(&pen);
    // With w = 40 this runs from (23, 17) to (35, 5) and the next stroke from (23, 5) to (35, 17).
    // Both take 12 steps, hence k = 0 to 11 below.
    Stroke(screen.dc, w - 17, 17, w - 5, 5);
    Stroke(screen.dc, w - 17, 5, w - 5, 17);
    Points expected;
    for (int k = 0; k <= 11; ++k) {
        expected.insert({w - 17 + k, 17 - k});
        expected.insert({w - 17 + k, 5 + k});
    }
    // The strokes have 12 pixels each and cross at k = 6, in (29, 11), so the set holds 12 + 12 -
    // 1.
    EXPECT_EQ(expected.size(), 23u); // the strokes share (w - 11, 11)
    EXPECT_EQ(PixelsOf(screen, kWhite), expected);
    // The two end points keep the black background, since nothing continues from them.
    EXPECT_EQ(screen.Color(w - 5, 5), kBlack);
    EXPECT_EQ(screen.Color(w - 5, 17), kBlack);
}

TEST(Line, OtherSlopesStepOnePixelAlongTheMajorAxis)
{
    // These are offsets from (20, 20), small enough that every line stays inside the 48 x 48
    // screen and clipping plays no part. No pen is selected, so the surface's default black one
    // draws.
    const POINT ends[] = {{17, 3}, {3, 17}, {-9, 5}, {5, -9}, {-13, -2}, {14, -6}};
    for (const POINT& e : ends) {
        GuardedScreen screen(48, 48, kGray);
        const int ox = 20;
        const int oy = 20;
        Stroke(screen.dc, ox, oy, ox + e.x, oy + e.y);
        const Points drawn = PixelsOf(screen, kBlack);
        // The longer of the two extents gives the pixel count: the offset (17, 3) must give 17
        // pixels, start included and end excluded.
        const int n = std::max(std::abs(e.x), std::abs(e.y));
        ASSERT_EQ(static_cast<int>(drawn.size()), n);
        EXPECT_TRUE(drawn.count({ox, oy}));
        EXPECT_FALSE(drawn.count({ox + e.x, oy + e.y}));
        for (const auto& [x, y] : drawn) { // every pixel lies within half a pixel of the line
            // Dividing the cross product by n gives the distance from the ideal line measured
            // along the minor axis. For the offset (17, 3), the pixel 3 right and 1 down gives |3
            // * 3 - 1 * 17| / 17 = 0.47 and passes; 3 right and 0 down gives 9 / 17 = 0.53 and
            // fails. The 1e-9 leaves room for rounding.
            const double cross = static_cast<double>(x - ox) * e.y - static_cast<double>(y - oy) * e.x;
            EXPECT_LE(std::abs(cross) / n, 0.5 + 1e-9) << x << "," << y;
        }
    }
}

TEST(Line, MoveToReturnsThePreviousPositionAndLineToMovesIt)
{
    GuardedScreen screen(8, 8, kGray);
    EXPECT_EQ(screen.dc.MoveTo(3, 4).x, 0);
    // A position far outside the surface is accepted. No line starts from it, because the next
    // MoveTo replaces it.
    const CPoint old = screen.dc.MoveTo(-5, INT_MAX);
    EXPECT_EQ(old.x, 3);
    EXPECT_EQ(old.y, 4);
    screen.dc.MoveTo(1, 1);
    screen.dc.LineTo(5, 1);
    screen.dc.LineTo(5, 5);
    EXPECT_EQ(screen.Color(5, 1), kBlack); // drawn by the second segment
    EXPECT_EQ(screen.Color(5, 5), kGray);
    // MoveTo doubles as the way to read the position: the end of the last LineTo became current
    // even though its pixel stayed undrawn.
    const CPoint now = screen.dc.MoveTo(0, 0);
    EXPECT_EQ(now.x, 5);
    EXPECT_EQ(now.y, 5);
}

// Pixel i of a dashed path is the pen colour for the first 18 of every 24, white after.
COLORREF DashColour(long i) { return i % 24 < 18 ? kBlack : kWhite; }

TEST(Line, DashGapsAreWhite)
{
    // The gray background separates a gap painted white from one merely skipped.
    GuardedScreen screen(70, 3, kGray);
    CPen pen(PS_DASH, 1, kBlack);
    screen.dc.SelectObject(&pen);
    // The 60 pixels hold two full periods and part of a third: black 0 to 17, white 18 to 23,
    // black 24 to 41, white 42 to 47, black 48 to 59.
    Stroke(screen.dc, 0, 1, 60, 1);
    for (int x = 0; x < 60; ++x) {
        ASSERT_EQ(screen.Color(x, 1), DashColour(x)) << x;
    }
    EXPECT_EQ(screen.Color(60, 1), kGray);
}

TEST(Line, DashPhaseRunsOnAcrossLineToAndRestartsAtMoveTo)
{
    GuardedScreen screen(50, 40, kGray);
    CPen pen(PS_DASH, 1, kBlack);
    screen.dc.SelectObject(&pen);
    // A closed outline, as a move outline is drawn: the pattern runs round the corners.
    const POINT corners[] = {{2, 2}, {42, 2}, {42, 32}, {2, 32}, {2, 2}};
    screen.dc.MoveTo(2, 2);
    // Because a segment omits its end, each corner is drawn once, by the segment that leaves it,
    // and counts once in the phase. The corner (42, 2) is path pixel 40 and (42, 32) is pixel 70.
    // The last segment stops short of (2, 2), which therefore keeps the colour of pixel 0.
    for (int k = 1; k < 5; ++k) {
        screen.dc.LineTo(corners[k].x, corners[k].y);
    }
    long i = 0;
    for (int k = 0; k < 4; ++k) {
        // The sides are axis-parallel, so one of sx and sy is zero and the walk lands exactly on
        // the next corner.
        const int sx = (corners[k + 1].x > corners[k].x) - (corners[k + 1].x < corners[k].x);
        const int sy = (corners[k + 1].y > corners[k].y) - (corners[k + 1].y < corners[k].y);
        for (int x = corners[k].x, y = corners[k].y; x != corners[k + 1].x || y != corners[k + 1].y;
             x += sx, y += sy, ++i) {
            ASSERT_EQ(screen.Color(x, y), DashColour(i)) << "path pixel " << i;
        }
    }

    // A MoveTo starts the pattern afresh even at the same place.
    Stroke(screen.dc, 0, 37, 10, 37);
    // Continuing the first stroke's count would turn x = 18 white; restarting at x = 10 keeps it
    // black until x = 27.
    Stroke(screen.dc, 10, 37, 30, 37);
    for (int x = 10; x < 30; ++x) {
        EXPECT_EQ(screen.Color(x, 37), DashColour(x - 10)) << x;
    }
}

TEST(Line, SelectedPenOutlivesItsWrapper)
{
    GuardedScreen screen(8, 2, kGray);
    {
        CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
        // The surface must hold its own reference to the pen object, since the wrapper is
        // destroyed before the line is drawn.
        screen.dc.SelectObject(&pen);
    }
    Stroke(screen.dc, 0, 0, 4, 0);
    EXPECT_EQ(screen.Color(3, 0), RGB(255, 0, 0));
}

// Clipping: a small surface must show exactly the pixels that the same line drawn on a surface
// large enough to hold it whole has there, dash phase included. An image collecting all the
// lines (its storage growing with each) must agree with a target that collects them too.
TEST(Line, ClippedLinesMatchTheUnclippedRasterisation)
{
    constexpr int kSmall = 20;
    // Coordinates run from -60 to 79, so adding the margin maps them to 0 to 139, all within the
    // 140-pixel big surface.
    constexpr int kMargin = 60;
    constexpr int kBig = kSmall + 2 * kMargin;
    constexpr COLORREF kRed = RGB(255, 0, 0);
    // A fixed seed repeats the same sequence on every run, so a failure can be reproduced.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> coord(-kMargin, kSmall + kMargin - 1);
    // Starts black to match a new bitmap, whose unwritten pixels read as black; otherwise pixels
    // that no line crosses would differ in the final comparison.
    GuardedScreen collected(kSmall, kSmall, RGB(0, 0, 0));
    CDC mem;
    CBitmap image;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(image.CreateCompatibleBitmap(&mem, kSmall, kSmall));
    mem.SelectObject(&image);
    for (int n = 0; n < 400; ++n) {
        const int x0 = coord(rng), y0 = coord(rng), x1 = coord(rng), y1 = coord(rng);
        GuardedScreen big(kBig, kBig, kGray);
        GuardedScreen small(kSmall, kSmall, kGray);
        // Even rounds use dashes and odd ones a solid pen. The wrapper dies at the end of the
        // round while the two collecting surfaces still have its pen selected, so they rely on
        // their own references.
        CPen pen(n % 2 == 0 ? PS_DASH : PS_SOLID, 1, kRed);
        big.dc.SelectObject(&pen);
        small.dc.SelectObject(&pen);
        collected.dc.SelectObject(&pen);
        mem.SelectObject(&pen);
        Stroke(big.dc, x0 + kMargin, y0 + kMargin, x1 + kMargin, y1 + kMargin);
        Stroke(small.dc, x0, y0, x1, y1);
        Stroke(collected.dc, x0, y0, x1, y1);
        Stroke(mem, x0, y0, x1, y1);
        for (int y = 0; y < kSmall; ++y) {
            for (int x = 0; x < kSmall; ++x) {
                ASSERT_EQ(small.At(x, y), big.At(x + kMargin, y + kMargin))
                    << x0 << "," << y0 << " to " << x1 << "," << y1 << " at " << x << "," << y;
            }
        }
        ASSERT_TRUE(small.GuardIntact());
    }
    // Compared once at the end, when both surfaces have collected all 400 lines in the same order.
    for (int y = 0; y < kSmall; ++y) {
        for (int x = 0; x < kSmall; ++x) {
            ASSERT_EQ(mem.GetPixel(x, y), collected.Color(x, y)) << x << "," << y;
        }
    }
}

TEST(Line, ExtremeCoordinatesClipExactly)
{
    constexpr int kS = 12;
    Points diagonal;
    Points column5;
    Points row5;
    for (int k = 0; k < kS; ++k) {
        diagonal.insert({k, k});
        column5.insert({5, k});
        row5.insert({k, 5});
    }
    struct Case {
        int x0, y0, x1, y1;
        Points expected;
    };
    // Extents here reach 2^32 - 1, more than an int can hold. The last two cases miss the surface:
    // one stays within six columns of INT_MIN, the other runs down column 12, just past the last
    // column, 11.
    const Case cases[] = {
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, diagonal},
        {INT_MAX, INT_MAX, INT_MIN, INT_MIN, diagonal},
        {INT_MIN, 5, INT_MAX, 5, row5},
        {INT_MAX, 5, INT_MIN, 5, row5},
        {5, INT_MAX, 5, INT_MIN, column5},
        {5, INT_MIN, 5, INT_MAX, column5},
        {INT_MAX, INT_MIN, INT_MIN, INT_MAX, {}}, // runs along x + y = -1, beside the surface
        {INT_MIN, 0, INT_MIN + 5, INT_MAX, {}},
        {kS, INT_MIN, kS, INT_MAX, {}},
    };
    for (const Case& c : cases) {
        GuardedScreen screen(kS, kS, kGray);
        screen.dc.MoveTo(c.x0, c.y0);
        // LineTo succeeds even when the whole line is clipped away.
        EXPECT_TRUE(screen.dc.LineTo(c.x1, c.y1));
        EXPECT_EQ(PixelsOf(screen, kBlack), c.expected)
            << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
        EXPECT_TRUE(screen.GuardIntact());
    }
}

TEST(Line, DashPhaseCountsClippedPixels)
{
    GuardedScreen screen(40, 1, kGray);
    CPen pen(PS_DASH, 1, kBlack);
    screen.dc.SelectObject(&pen);
    // Path pixel 10 falls on x = 0, so black covers x = 0 to 7 and the first gap x = 8 to 13.
    Stroke(screen.dc, -10, 0, 30, 0);
    for (int x = 0; x < 30; ++x) {
        ASSERT_EQ(screen.Color(x, 0), DashColour(x + 10)) << x;
    }
    // A long clipped run before the surface keeps counting too: 2^31 pixels precede x = 0.
    Stroke(screen.dc, INT_MIN, 0, 40, 0);
    // The cast comes before the negation because -INT_MIN overflows an int; long must be the wider
    // type. 2^31 % 24 is 8, so the first gap now starts at x = 10, not at 8 as in the first
    // stroke.
    const long before = -static_cast<long>(INT_MIN);
    for (int x = 0; x < 40; ++x) {
        ASSERT_EQ(screen.Color(x, 0), DashColour(before + x)) << x;
    }
}

} // namespace
