// A screen that grows under the desktop (a larger monitor, a page zoomed out): the back buffer
// grows to cover it at the next presentation, keeping its picture, and a window dragged into the
// new part is drawn there.

#include <vector>

#include "DesktopFixture.h"

namespace {

class GrowTest : public DesktopFixture {
protected:
    // The screen becomes width x height, its old pixels gone (as a new window surface is).
    void GrowScreen(int width, int height)
    {
        m_screen->pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        CPixelTarget& t = m_screen->target;
        t.pixels = m_screen->pixels.data();
        t.width = t.screenWidth = t.pitch = width;
        t.height = t.screenHeight = height;
        ++t.changes;
    }

    void BufferSize(int* width, int* height) const
    {
        std::vector<std::uint32_t> pixels;
        ASSERT_TRUE(ReadSurfacePixels(m_desktop->BackBuffer()->GetSafeHdc(), width, height, &pixels));
    }
};

TEST_F(GrowTest, BackBufferFollowsALargerScreenKeepingItsPicture)
{
    Create(320, 240);
    NewWindow();
    const CEmulatedWindow& w = Window(0);
    const int cx = w.m_x + 5;
    const int cy = w.m_y + 30;
    ASSERT_EQ(Buffer(cx, cy), kFirstClient);

    GrowScreen(800, 600);
    int width = 0;
    int height = 0;
    BufferSize(&width, &height);
    EXPECT_EQ(width, 320) << "grown before a presentation asked the screen";
    // A presentation of its own (a pointer move over nothing) asks the screen's size.
    Send(EV_MOUSEMOVE, 700, 500);
    BufferSize(&width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    // The picture is where it was, the new part the background, and the screen shows it all.
    EXPECT_EQ(Buffer(cx, cy), kFirstClient);
    EXPECT_EQ(Buffer(799, 599), kWhite);
    EXPECT_EQ(Buffer(400, 100), kWhite);
    EXPECT_EQ(Screen(cx, cy), kFirstClient);
    EXPECT_EQ(Screen(799, 599), kWhite);

    // Dragged by its title bar far into the new part, the window is drawn there.
    const int tx = w.m_x + 20;
    const int ty = w.m_y + 5;
    Drag(tx, ty, tx + 450, ty + 330);
    ASSERT_GE(w.m_x + 5, 320);
    ASSERT_GE(w.m_y + 30, 240);
    EXPECT_EQ(Buffer(w.m_x + 5, w.m_y + 30), kFirstClient);
    EXPECT_EQ(Screen(w.m_x + 5, w.m_y + 30), kFirstClient);
    EXPECT_EQ(Buffer(cx, cy), kWhite);
    EXPECT_EQ(Screen(cx, cy), kWhite);
}

TEST_F(GrowTest, ASmallerScreenKeepsTheBackBuffer)
{
    Create(640, 480);
    NewWindow();
    GrowScreen(320, 240);
    Command(EV_PAINT);
    int width = 0;
    int height = 0;
    BufferSize(&width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(Screen(319, 239), Buffer(319, 239));
}

// A back buffer grown beyond 10000 pixels on one axis is cleared to its far edge: a window
// dragged past 10000 and closed leaves the background there, whether the repaint after the close
// clears only the window's old place or the whole buffer.
TEST_F(GrowTest, AClearReachesTheFarEdgeOfAVeryLargeBackBuffer)
{
    struct Case {
        const char* name;
        int width, height; // the grown screen
        int dx, dy;        // how far the window is dragged
        bool regionRepaints;
    };
    const Case cases[] = {
        {"wide, region repaint", 10400, 240, 10050, 0, true},
        {"wide, full repaint", 10400, 240, 10050, 0, false},
        {"tall, region repaint", 320, 10400, 0, 10050, true},
        {"tall, full repaint", 320, 10400, 0, 10050, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        Create(320, 240);
        m_desktop->SetRegionRepaints(c.regionRepaints);
        NewWindow();
        GrowScreen(c.width, c.height);
        Send(EV_MOUSEMOVE, 1, 1);
        const CEmulatedWindow& w = Window(0);
        const int tx = w.m_x + 20;
        const int ty = w.m_y + 5;
        Drag(tx, ty, tx + c.dx, ty + c.dy);
        const int cx = w.m_x + 5;
        const int cy = w.m_y + 30;
        ASSERT_GT(c.dx == 0 ? cy : cx, 10000);
        ASSERT_EQ(Buffer(cx, cy), kFirstClient);

        Command(EV_CLOSE);
        ASSERT_EQ(Count(), 0U);
        EXPECT_EQ(Buffer(cx, cy), kWhite);
        EXPECT_EQ(Screen(cx, cy), kWhite);
        EXPECT_EQ(Buffer(c.width - 1, c.height - 1), kWhite);
        Destroy();
    }
}

} // namespace
