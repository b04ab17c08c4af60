// The dashed move and resize outlines, and the saved background that takes each one away again.

#include "DesktopFixture.h"

namespace {

struct Border {
    int left, top, right, bottom; // inclusive corners of the outlined rectangle
    bool openCorner;              // the resize outline leaves (right, bottom) undrawn
};

class Outline : public DesktopFixture {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        Create();
        NewWindow(); // (110, 110), 200 x 150
    }

    // Every pixel off the border is as in `before`; every pixel on it is pen-black or gap-white,
    // starting with a dash at (left, top), and the gaps are there.
    void ExpectOutlineOnly(const std::vector<std::uint32_t>& before, Border b)
    {
        const auto now = BufferPixels();
        int black = 0, white = 0;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * 1024 + static_cast<std::size_t>(x);
                const bool inside = x >= b.left && x <= b.right && y >= b.top && y <= b.bottom;
                const bool onBorder = inside &&
                    (x == b.left || x == b.right || y == b.top || y == b.bottom) &&
                    !(b.openCorner && x == b.right && y == b.bottom);
                if (!onBorder) {
                    ASSERT_EQ(now[i], before[i]) << "changed off the outline at " << x << "," << y;
                    continue;
                }
                const COLORREF c = ColorFromPixel(now[i]);
                ASSERT_TRUE(c == kBlack || c == kWhite) << "outline pixel " << x << "," << y;
                (c == kBlack ? black : white)++;
            }
        if (b.left >= 0 && b.top >= 0) {
            EXPECT_EQ(Buffer(b.left, b.top), kBlack);
        }
        EXPECT_GT(black, white);
        EXPECT_GT(white, 0);
    }
};

TEST_F(Outline, MoveOutlineFollowsThePointerAndTakesTheLastOneAway)
{
    const auto before = BufferPixels();
    Send(EV_LBUTTONDOWN, 150, 115);
    EXPECT_EQ(BufferPixels(), before) << "the press draws no outline";
    Send(EV_MOUSEMOVE, 160, 130);
    ExpectOutlineOnly(before, {120, 125, 320, 297, false});
    Send(EV_MOUSEMOVE, 170, 140);
    ExpectOutlineOnly(before, {130, 135, 330, 307, false});
    EXPECT_EQ(Screen(130, 135), kBlack) << "each track is presented";
}

TEST_F(Outline, WithoutTravelTheOutlineReachesOnePixelBeyondTheWindow)
{
    const auto before = BufferPixels();
    Send(EV_LBUTTONDOWN, 150, 115);
    Send(EV_MOUSEMOVE, 150, 115);
    ExpectOutlineOnly(before, {110, 110, 310, 282, false});
}

TEST_F(Outline, CollapsedWindowShowsItsFullSize)
{
    Click(280, 115);
    const auto before = BufferPixels();
    Send(EV_LBUTTONDOWN, 150, 115);
    Send(EV_MOUSEMOVE, 250, 415);
    EXPECT_EQ(Window(0).m_state, WST_MOVING_COLLAPSED);
    ExpectOutlineOnly(before, {210, 410, 410, 582, false});
}

TEST_F(Outline, OutlineIsDrawnOverWindowsThatCoverTheDraggedOne)
{
    NewWindow(); // (160, 160) covers part of the first
    Send(EV_LBUTTONDOWN, 120, 115);
    const auto before = BufferPixels();
    Send(EV_MOUSEMOVE, 170, 165);
    ExpectOutlineOnly(before, {160, 160, 360, 332, false});
}

TEST_F(Outline, SaveAndRestoreAreClippedAtTheEdges)
{
    const auto before = BufferPixels();
    Send(EV_LBUTTONDOWN, 150, 115);
    Send(EV_MOUSEMOVE, 0, 0);      // outline at (-40, -115)
    Send(EV_MOUSEMOVE, 1100, 900); // outline at (1060, 895): wholly outside
    EXPECT_EQ(BufferPixels(), before);
    Send(EV_MOUSEMOVE, 1000, 700); // (960, 695), past the bottom right
    ExpectOutlineOnly(before, {960, 695, 1160, 867, false});
    Send(EV_MOUSEMOVE, 150, 115);
    ExpectOutlineOnly(before, {110, 110, 310, 282, false});
}

// The steps of a move reuse one save image; a part of it saved off the buffer's edge, and so
// left as an earlier step had it, never comes back into the picture.
TEST_F(Outline, AMoveKeepsItsSaveImageAcrossSteps)
{
    const auto before = BufferPixels();
    Send(EV_LBUTTONDOWN, 150, 115);
    Send(EV_MOUSEMOVE, 160, 130);
    const CSurfaceStamp first = Window(0).m_saveDC.GetImageStamp();
    ASSERT_NE(first.where, nullptr);
    EXPECT_EQ(first.width, 215);
    EXPECT_EQ(first.height, 187);
    for (const auto& [x, y] : {std::pair {1000, 700}, {0, 0}, {500, 400}, {-300, 900}, {170, 140}}) {
        Send(EV_MOUSEMOVE, x, y);
        EXPECT_TRUE(Window(0).m_saveDC.GetImageStamp() == first) << "after the step to " << x << "," << y;
    }
    ExpectOutlineOnly(before, {130, 135, 330, 307, false});
    Send(EV_MOUSEMOVE, 150, 115);
    ExpectOutlineOnly(before, {110, 110, 310, 282, false});
}

TEST_F(Outline, ResizeOutlineRunsToThePointerAndLeavesItUndrawn)
{
    const auto before = BufferPixels();
    Send(EV_LBUTTONDOWN, 300, 270);
    EXPECT_EQ(BufferPixels(), before);
    Send(EV_MOUSEMOVE, 400, 350);
    ExpectOutlineOnly(before, {110, 110, 400, 350, true});
    EXPECT_EQ(Buffer(400, 350), kWhite);
}

// An outline needs the pointer at least a button right of and a title bar below the corner.
TEST_F(Outline, ResizeOutlineThreshold)
{
    const auto before = BufferPixels();
    Send(EV_LBUTTONDOWN, 300, 270);
    Send(EV_MOUSEMOVE, 126, 132);
    ExpectOutlineOnly(before, {110, 110, 126, 132, true});
    Send(EV_MOUSEMOVE, 125, 132);
    EXPECT_EQ(BufferPixels(), before) << "one pixel less: none, and the last one is gone";
    Send(EV_MOUSEMOVE, 126, 131);
    EXPECT_EQ(BufferPixels(), before);
    Send(EV_LBUTTONUP, 126, 131);
    EXPECT_EQ(Window(0).m_width, 48) << "the window takes the minimum, larger than the outline";
    EXPECT_EQ(Window(0).m_height, 24);
}

TEST_F(Outline, TheDropRepaintsWithoutTheOutline)
{
    Send(EV_LBUTTONDOWN, 150, 115);
    Send(EV_MOUSEMOVE, 400, 300);
    Send(EV_LBUTTONUP, 400, 300);
    EXPECT_EQ(Screen(360, 295), kBlack) << "window frame at its new place";
    EXPECT_EQ(Screen(360, 294), kWhite);
    EXPECT_EQ(Screen(150, 200), kWhite) << "old place cleared";
    EXPECT_EQ(Screen(560, 296), kWhite) << "nothing left of the outline one pixel right of the window";
}

} // namespace
