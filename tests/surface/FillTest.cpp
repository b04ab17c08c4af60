// FillRect: the corner rule in both orders, clipping with any int coordinates, the default
// brush, and what a target surface sees.

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <string>
#include <vector>

#include "GuardedScreen.h"
#include "surface/DC.h"
#include "tests/support/CaseName.h"

namespace {

// Fills rectangles on a grey guarded screen and checks which pixels changed, most thoroughly
// through a table that gives the columns and rows expected for each rectangle. The other tests
// look at the brush used when none is given, the layout of a stored pixel and the clearing of a
// back buffer. The last ones change the fields of the target between operations, since a surface
// attached to it has to follow them, and check what the target counts.
constexpr int kW = 24;
constexpr int kH = 16;
constexpr COLORREF kGray = RGB(128, 128, 128);
constexpr COLORREF kRed = RGB(200, 10, 30);

struct FillCase {
    const char* name;
    RECT rect;
    int col0, col1, row0, row1; // inclusive columns and rows filled; col0 > col1 for none
};

// The left and top given are filled, the right and bottom given are not, in whichever order they
// come. So 2 to 7 fills columns 2 to 6, while 7 to 2 fills columns 7 down to 3, and equal values
// fill nothing. A reversed rectangle starting at INT_MAX has its far edge at INT_MAX + 1, which
// does not fit in an int.
const FillCase kFillCases[] = {
    {"forward", {2, 3, 7, 5}, 2, 6, 3, 4},
    {"right corner first", {7, 3, 2, 5}, 3, 7, 3, 4},
    {"bottom corner first", {2, 5, 7, 3}, 2, 6, 4, 5},
    {"both reversed like the grip", {19, 14, 3, 2}, 4, 19, 3, 14},
    {"one pixel", {5, 5, 6, 6}, 5, 5, 5, 5},
    {"one pixel reversed", {6, 6, 5, 5}, 6, 6, 6, 6},
    {"equal columns", {4, 2, 4, 9}, 1, 0, 0, 0},
    {"equal rows", {2, 4, 9, 4}, 1, 0, 0, 0},
    {"past the left edge", {-5, 2, 3, 4}, 0, 2, 2, 3},
    {"past the right edge", {kW - 3, 2, kW + 100, 4}, kW - 3, kW - 1, 2, 3},
    {"past the top edge", {2, -5, 4, 3}, 2, 3, 0, 2},
    {"past the bottom edge", {2, kH - 3, 4, kH + 100}, 2, 3, kH - 3, kH - 1},
    {"reversed past the far edges", {kW + 50, kH + 50, kW - 2, kH - 2}, kW - 1, kW - 1, kH - 1, kH - 1},
    {"reversed ending at the near edge", {3, 3, -1, -1}, 0, 3, 0, 3},
    {"desktop clear", {-10000, -10000, 10000, 10000}, 0, kW - 1, 0, kH - 1},
    {"whole int range", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 0, kW - 1, 0, kH - 1},
    {"whole int range reversed", {INT_MAX, INT_MAX, INT_MIN, INT_MIN}, 0, kW - 1, 0, kH - 1},
    {"right of the surface", {kW, 0, kW + 10, kH}, 1, 0, 0, 0},
    {"below the surface reversed", {0, INT_MAX, kW, kH - 1}, 1, 0, 0, 0},
    {"left of the surface reversed", {-1, 0, INT_MIN, kH}, 1, 0, 0, 0},
    {"only column INT_MAX", {INT_MAX, 0, INT_MAX - 1, kH}, 1, 0, 0, 0},
    {"only column INT_MIN", {INT_MIN, 0, INT_MIN + 1, kH}, 1, 0, 0, 0},
};

class FillRule : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillRule, FillsExactlyTheRuleColumnsAndRows)
{
    const FillCase& c = GetParam();
    GuardedScreen screen(kW, kH, kGray);
    CBrush brush(kRed);
    screen.dc.FillRect(&c.rect, &brush);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // Both ends are inclusive. The empty cases have col0 = 1 and col1 = 0, which no x
            // satisfies, so the whole screen must stay grey.
            const bool inside = x >= c.col0 && x <= c.col1 && y >= c.row0 && y <= c.row1;
            ASSERT_EQ(screen.Color(x, y), inside ? kRed : kGray) << "at " << x << "," << y;
        }
    }
    // Catches a clipping error that writes outside the surface, which the loop above cannot see.
    EXPECT_TRUE(screen.GuardIntact());
}

INSTANTIATE_TEST_SUITE_P(Cases, FillRule, ::testing::ValuesIn(kFillCases), CaseName());

TEST(Fill, BrushWithoutHandleOrNullUsesTheDefaultWhiteBrush)
{
    GuardedScreen screen(8, 8, kGray);
    CBrush none;
    const CRect a(0, 0, 4, 4);
    const CRect b(4, 4, 8, 8);
    screen.dc.FillRect(&a, &none);
    screen.dc.FillRect(&b, nullptr);
    EXPECT_EQ(screen.Color(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(screen.Color(7, 7), RGB(255, 255, 255));
    // This pixel lies in neither rectangle, so it shows that the default brush kept to them.
    EXPECT_EQ(screen.Color(4, 0), kGray);
}

TEST(Fill, StoresPixelsAsRgbWords)
{
    GuardedScreen screen(2, 1);
    CBrush brush(RGB(0x12, 0x34, 0x56));
    const CRect r(0, 0, 1, 1);
    screen.dc.FillRect(&r, &brush);
    // Red is the high byte of a stored word but the low byte of a COLORREF, which here is
    // 0x00563412. GetPixel has to swap them back.
    EXPECT_EQ(screen.At(0, 0), 0x00123456u);
    EXPECT_EQ(screen.dc.GetPixel(0, 0), RGB(0x12, 0x34, 0x56));
}

TEST(Fill, BackBufferClearCoversAScreenSizedImage)
{
    GuardedScreen screen(1, 1);
    // The image takes its size from the target's screen size, which HORZRES and VERTRES report,
    // and not from its single pixel.
    screen.target.screenWidth = 640;
    screen.target.screenHeight = 480;
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&screen.dc));
    CBitmap image;
    ASSERT_TRUE(
        image.CreateCompatibleBitmap(&screen.dc, mem.GetDeviceCaps(HORZRES), mem.GetDeviceCaps(VERTRES)));
    mem.SelectObject(&image);
    // The last pixel is inside the image and still black, so the white found later comes from the
    // fill.
    EXPECT_EQ(mem.GetPixel(639, 479), RGB(0, 0, 0));
    const CRect all(-10000, -10000, 10000, 10000);
    CBrush none;
    mem.FillRect(&all, &none);

    int w = 0;
    int h = 0;
    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(ReadSurfacePixels(mem.GetSafeHdc(), &w, &h, &pixels));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(pixels, std::vector<std::uint32_t>(640 * 480, 0x00FFFFFFu));
}

TEST(Fill, TargetIsReadAfreshAtEveryOperation)
{
    GuardedScreen screen(10, 10, kGray);
    CBrush brush(kRed);
    const CRect all(0, 0, 100, 100);

    // Only the width changes. Column 3 still exists in memory, but it is now outside the surface:
    // it is not filled and cannot be read.
    screen.target.width = 3; // the owner shrank its window
    screen.dc.FillRect(&all, &brush);
    EXPECT_EQ(screen.Color(2, 9), kRed);
    EXPECT_EQ(screen.Color(3, 0), kGray);
    EXPECT_EQ(screen.dc.GetPixel(3, 0), CLR_INVALID);

    std::vector<std::uint32_t> other(4 * 2, 0);
    // Pixels, width, height and pitch describe one buffer together, so all four are set before the
    // next operation uses them.
    screen.target.pixels = other.data(); // and moved it
    screen.target.width = 4;
    screen.target.height = 2;
    screen.target.pitch = 4;
    CBrush blue(RGB(0, 0, 255));
    screen.dc.FillRect(&all, &blue);
    EXPECT_EQ(other, std::vector<std::uint32_t>(8, 0x000000FFu));
    // The old buffer keeps its red, which shows that the blue fill went to the new one only.
    EXPECT_EQ(screen.Color(0, 0), kRed);
    EXPECT_TRUE(screen.GuardIntact());
}

TEST(Fill, TargetWithoutPixelsDrawsNothing)
{
    // Declared before the surface so that it outlives it: the surface goes on using this object,
    // as the changes made below show.
    CPixelTarget target;
    CDC dc;
    ASSERT_TRUE(dc.Attach(CreateTargetDC(&target)));
    CBrush brush(kRed);
    const CRect all(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    dc.FillRect(&all, &brush);
    dc.MoveTo(INT_MIN, 0);
    dc.LineTo(INT_MAX, 0);
    EXPECT_EQ(dc.GetPixel(0, 0), CLR_INVALID);

    // The value 7 is a marker; any write would replace it.
    std::vector<std::uint32_t> pixels(4, 7);
    target.pixels = pixels.data();
    target.width = 2;
    target.height = 2;
    target.pitch = 1; // shorter than a row: not a usable surface
    dc.FillRect(&all, &brush);
    EXPECT_EQ(pixels, std::vector<std::uint32_t>(4, 7));
    int w = 0;
    int h = 0;
    std::vector<std::uint32_t> read;
    EXPECT_FALSE(ReadSurfacePixels(dc.GetSafeHdc(), &w, &h, &read));
}

TEST(Fill, CountsEveryOperationOnATarget)
{
    GuardedScreen screen(4, 4);
    CBrush brush(kRed);
    const CRect inside(0, 0, 2, 2);
    const CRect outside(10, 10, 20, 20);
    screen.dc.FillRect(&inside, &brush);
    screen.dc.FillRect(&outside, &brush);
    screen.dc.MoveTo(0, 0);
    screen.dc.LineTo(3, 0);
    // Two fills and one line make three. The fill that lies wholly outside counts too, while
    // MoveTo does not.
    EXPECT_EQ(screen.target.writes, 3u);
    EXPECT_EQ(screen.target.blits, 0u);
}

} // namespace
