// An image holds its last fill back (a fill inside it then writes only the rest of it). Whatever
// follows, an image must end with the pixels a target surface gets from the same drawing.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "GuardedScreen.h"
#include "surface/DC.h"
#include "surface/PixelTarget.h"
#include "tests/support/CaseName.h"

namespace {

// Draws the same steps into an image and into a target and requires equal pixels, so the target
// serves as the reference for the image. Each sequence runs twice: once read only after the last
// step, so that no read comes between the drawing, and once compared after every step. Two further
// tests deal with an image shared by two surfaces and with a fill too large to store.
constexpr int kW = 40;
constexpr int kH = 30;
constexpr COLORREF kA = RGB(10, 20, 30);
constexpr COLORREF kB = RGB(200, 100, 50);
constexpr COLORREF kC = RGB(0, 255, 0);

enum class Op { Fill, Line, Blit };

// Coordinates go to the drawing calls as they are, so a Fill may have reversed corners. A Blit has
// no use for the colour and has a fixed size, set in Draw.
struct Step {
    Op op;
    int a, b, c, d; // Fill: the rect; Line: from, to; Blit: destination x, y and source x, y
    COLORREF color; // Fill and Line
};

struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

// The steps aim at the ways a new fill can meet the held one: inside it, over it, across its edge
// or apart from it. The reversed pair fills columns 3 to 30 and then 5 to 28, so being inside
// depends on the filled pixels and not on the order of the corners. In the last sequence the
// copied block is 12 wide but only 10 columns of it are kB, so black lands on columns 35 and 36.
const Sequence kSequences[] = {
    {"frame then inside then button",
     {{Op::Fill, 2, 2, 30, 20, kA},
      {Op::Fill, 4, 4, 28, 18, kB},
      {Op::Fill, 20, 5, 26, 10, kC},
      {Op::Line, 0, 12, 39, 12, kA}}},
    {"inside of the same colour",
     {{Op::Fill, 2, 2, 30, 20, kA}, {Op::Fill, 4, 4, 28, 18, kA}, {Op::Fill, 6, 6, 8, 8, kB}}},
    {"inside sharing edges",
     {{Op::Fill, 2, 2, 30, 20, kA}, {Op::Fill, 2, 2, 30, 5, kB}, {Op::Fill, 29, 2, 30, 20, kC}}},
    {"reversed corners inside", {{Op::Fill, 30, 20, 2, 2, kA}, {Op::Fill, 28, 18, 4, 4, kB}}},
    {"a fill over the held one",
     {{Op::Fill, 5, 5, 10, 10, kA}, {Op::Fill, 0, 0, 40, 30, kB}, {Op::Fill, 1, 1, 3, 3, kC}}},
    {"overlapping, neither inside",
     {{Op::Fill, 0, 0, 20, 20, kA}, {Op::Fill, 10, 10, 35, 25, kB}, {Op::Fill, 12, 12, 14, 14, kC}}},
    {"beside each other, storage grows",
     {{Op::Fill, 0, 0, 5, 5, kA}, {Op::Fill, 30, 20, 40, 30, kB}, {Op::Fill, 31, 21, 33, 23, kC}}},
    {"clipped to the surface",
     {{Op::Fill, -10000, -10000, 10000, 10000, kA},
      {Op::Fill, -5, 3, 8, 50, kB},
      {Op::Fill, 0, 4, 2, 6, kC}}},
    {"line through the held fill",
     {{Op::Fill, 0, 0, 40, 30, kA},
      {Op::Fill, 5, 5, 35, 25, kB},
      {Op::Line, 0, 0, 39, 29, kC},
      {Op::Fill, 6, 6, 9, 9, kC}}},
    {"copy within the surface",
     {{Op::Fill, 0, 0, 20, 15, kA},
      {Op::Fill, 2, 2, 18, 13, kB},
      {Op::Blit, 15, 10, 0, 0, 0},
      {Op::Fill, 16, 11, 20, 14, kC}}},
    {"copy onto the held fill",
     {{Op::Fill, 0, 0, 10, 10, kB},
      {Op::Fill, 20, 10, 40, 30, kA},
      {Op::Fill, 22, 12, 38, 28, kC},
      {Op::Blit, 25, 15, 0, 0, 0}}},
};

void Draw(CDC& dc, const Step& s)
{
    switch (s.op) {
    case Op::Fill: {
        CBrush brush(s.color);
        const CRect rect(s.a, s.b, s.c, s.d);
        dc.FillRect(&rect, &brush);
        break;
    }
    case Op::Line: {
        CPen pen(PS_SOLID, 1, s.color);
        dc.SelectObject(&pen);
        dc.MoveTo(s.a, s.b);
        dc.LineTo(s.c, s.d);
        break;
    }
    // Source and destination are the same surface, so the copy must read pixels that may still be
    // held back.
    case Op::Blit: dc.BitBlt(s.a, s.b, 12, 12, &dc, s.c, s.d, SRCCOPY); break;
    }
}

class HeldFill : public ::testing::TestWithParam<Sequence> {
protected:
    // An image surface with nothing stored yet (it reads black) and a black target beside it.
    void SetUp() override
    {
        image.CreateCompatibleDC(&screen.dc);
        // This wrapper ends with SetUp while its image stays selected in the surface, which the
        // tests rely on.
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&screen.dc, kW, kH);
        image.SelectObject(&bitmap);
    }

    // The ASSERT leaves only this helper at the first wrong pixel; a test that calls it in a loop
    // goes on with its next step.
    void ExpectSamePixels()
    {
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                ASSERT_EQ(image.GetPixel(x, y), screen.Color(x, y)) << "at " << x << "," << y;
            }
        }
        EXPECT_TRUE(screen.GuardIntact());
    }

    // Black is needed here: on the default grey, every pixel no step touches would differ from the
    // image.
    GuardedScreen screen {kW, kH, RGB(0, 0, 0)};
    CDC image;
};

TEST_P(HeldFill, ImageEndsAsTargetWhenReadAtTheEnd)
{
    for (const Step& step : GetParam().steps) {
        Draw(image, step);
        Draw(screen.dc, step);
    }
    ExpectSamePixels();
}

TEST_P(HeldFill, ImageAgreesWithTargetAfterEveryStep)
{
    for (const Step& step : GetParam().steps) {
        Draw(image, step);
        Draw(screen.dc, step);
        ExpectSamePixels();
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, HeldFill, ::testing::ValuesIn(kSequences), CaseName());

// The held-back fill belongs to the image, so every surface and reader of it sees it.
TEST(HeldFillShared, OtherSurfacesAndReadersOfTheImageSeeTheFill)
{
    GuardedScreen screen(8, 8);
    CDC first;
    CDC second;
    first.CreateCompatibleDC(&screen.dc);
    second.CreateCompatibleDC(&screen.dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen.dc, 8, 8);
    first.SelectObject(&bitmap);
    CBrush brush(kB);
    const CRect rect(1, 1, 7, 7);
    first.FillRect(&rect, &brush);

    // Selected only after the fill, so the fill must be reachable through the image and not just
    // through the surface that drew it.
    second.SelectObject(&bitmap);
    EXPECT_EQ(second.GetPixel(3, 3), kB);

    int w = 0, h = 0;
    std::vector<std::uint32_t> pixels;
    const CRect inner(2, 2, 4, 4);
    CBrush other(kC);
    // Lies inside the held fill, the case in which only the rest of the first fill is written. The
    // read after it must show both colours.
    first.FillRect(&inner, &other);
    ASSERT_TRUE(ReadSurfacePixels(first.GetSafeHdc(), &w, &h, &pixels));
    EXPECT_EQ(pixels[1 * 8 + 1], PixelFromColor(kB));
    EXPECT_EQ(pixels[2 * 8 + 2], PixelFromColor(kC));
    // Outside both rectangles, so never written, and it reads as zero.
    EXPECT_EQ(pixels[0], 0u);

    first.FillRect(&rect, &brush);
    // Copies through the second surface what the first one drew. Column and row 6 are the last
    // ones the rectangle fills.
    screen.dc.BitBlt(0, 0, 8, 8, &second, 0, 0, SRCCOPY);
    EXPECT_EQ(screen.Color(6, 6), kB);
    EXPECT_EQ(screen.Color(0, 0), RGB(0, 0, 0));
}

// A fill too large to store is dropped, and the held-back fill it would have covered stays.
TEST(HeldFillShared, FillBeyondTheStorageBudgetKeepsTheHeldFill)
{
    GuardedScreen screen(8, 8);
    CDC dc;
    dc.CreateCompatibleDC(&screen.dc);
    CBitmap bitmap;
    // 900 million pixels in all. Creating the image succeeds; it is the fill of the whole area
    // that is dropped.
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen.dc, 30000, 30000));
    dc.SelectObject(&bitmap);
    CBrush small(kB);
    const CRect inside(10, 10, 20, 20);
    dc.FillRect(&inside, &small);
    CBrush everything(kC);
    const CRect all(0, 0, 30000, 30000);
    dc.FillRect(&all, &everything);
    EXPECT_EQ(dc.GetPixel(15, 15), kB);
    // Inside the large fill but outside the small one. Black here shows that no part of the large
    // fill was stored.
    EXPECT_EQ(dc.GetPixel(5, 5), RGB(0, 0, 0));
}

} // namespace
