// The four appearances, pixel by pixel, for the first window of a run at (110, 110), 200 x 150.

#include "DesktopFixture.h"

namespace {

// Opens one window before each test and reads the buffer relative to it, so the offsets hold
// wherever the window has moved. At is public because the free function ExpectPixels calls it.
class Paint : public DesktopFixture {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        Create();
        NewWindow();
    }

public:
    // Relative to the window's corner.
    COLORREF At(int dx, int dy) const { return Buffer(Window(0).m_x + dx, Window(0).m_y + dy); }
};

struct Pixel {
    int dx, dy;
    COLORREF colour;
    const char* what;
};

// Both placeholders must differ from each other and from black and white, since ExpectPixels
// recognises them by value and would otherwise replace the wrong entries.
constexpr COLORREF kTitle = RGB(1, 2, 3); // stands for the routine's title colour in the table
constexpr COLORREF kClient = RGB(4, 5, 6);

// With w = 200, h = 150, relative to (x, y).
const Pixel kExpanded[] = {
    {0, 0, kBlack, "title frame corner"},
    {199, 21, kBlack, "title frame far corner"},
    {200, 0, kWhite, "right of the window"},
    {-1, 0, kWhite, "left of the window"},
    {1, 1, kBlack, "title frame inner ring"},
    {2, 2, kTitle, "title fill corner"},
    {197, 19, kTitle, "title fill far corner, below the close button"},
    {150, 19, kTitle, "title fill last row"},
    {150, 20, kBlack, "frame rows 20..23"},
    {150, 23, kBlack, "frame rows 20..23"},
    {150, 24, kClient, "client fill first row"},
    {182, 3, kBlack, "close button left column"},
    {181, 3, kTitle, "title between the buttons"},
    {197, 3, kBlack, "close button right column"},
    {198, 3, kBlack, "close button reaches the title frame"},
    {182, 2, kTitle, "row above the close button"},
    {190, 18, kBlack, "close button last row"},
    {190, 19, kTitle, "row below the close button"},
    {183, 17, kWhite, "rising stroke start"},
    {194, 6, kWhite, "rising stroke k = 11"},
    {195, 5, kBlack, "rising stroke end point undrawn"},
    {183, 5, kWhite, "falling stroke start"},
    {194, 16, kWhite, "falling stroke k = 11"},
    {195, 17, kBlack, "falling stroke end point undrawn"},
    {189, 11, kWhite, "strokes meet"},
    {184, 17, kBlack, "beside the rising stroke"},
    {163, 3, kBlack, "collapse button left column"},
    {178, 18, kBlack, "collapse button far corner"},
    {179, 10, kTitle, "gap between the buttons"},
    {162, 10, kTitle, "left of the collapse button"},
    {164, 17, kWhite, "underscore start"},
    {175, 17, kWhite, "underscore end, column w-25"},
    {176, 17, kBlack, "after the underscore"},
    {170, 16, kBlack, "above the underscore"},
    {0, 22, kBlack, "client frame"},
    {199, 171, kBlack, "client frame far corner"},
    {100, 172, kWhite, "below the window"},
    {2, 24, kClient, "client fill corner"},
    {197, 169, kBlack, "grip far corner"},
    {182, 154, kBlack, "grip near corner"},
    {181, 154, kClient, "left of the grip"},
    {182, 153, kClient, "above the grip"},
    {183, 167, kWhite, "long grip stroke start"},
    {194, 156, kWhite, "long grip stroke k = 11"},
    {195, 155, kBlack, "long grip stroke end point undrawn"},
    {189, 167, kWhite, "short grip stroke start"},
    {194, 162, kWhite, "short grip stroke k = 5"},
    {195, 161, kBlack, "short grip stroke end point undrawn"},
    {190, 167, kBlack, "between the strokes"},
};

// Swaps the placeholders for the colours given, so one table serves active and inactive windows:
// {2, 2, kTitle} wants kInactiveTitle when that is passed as title. belowTitle is read only when
// expanded is false, so callers with an expanded window can pass 0.
void ExpectPixels(const Paint& p, COLORREF title, COLORREF client, bool expanded, COLORREF belowTitle)
{
    for (const Pixel& px : kExpanded) {
        COLORREF want = px.colour == kTitle ? title : px.colour == kClient ? client : px.colour;
        // The title bar takes rows 0 to 21, so for a collapsed window the entries from row 22 down
        // show what lies behind: {0, 22} wants belowTitle instead of black, while {150, 20} stays
        // black.
        if (!expanded && px.dy >= 22)
            want = belowTitle;
        EXPECT_EQ(p.At(px.dx, px.dy), want) << px.what << " at (" << px.dx << ", " << px.dy << ")";
    }
}

TEST_F(Paint, ActiveWindow) { ExpectPixels(*this, kActiveTitle, kFirstClient, true, 0); }

TEST_F(Paint, InactiveWindowDiffersOnlyInTheTitleFill)
{
    // The window ends at column 309 and row 281, so this press lands on empty desktop and takes
    // the active state away.
    Send(EV_LBUTTONDOWN, 900, 700);
    ExpectPixels(*this, kInactiveTitle, kFirstClient, true, 0);
    const auto deactivated = BufferPixels();
    Command(EV_PAINT); // repainted in full as inactive: the same picture
    EXPECT_EQ(BufferPixels(), deactivated);
}

TEST_F(Paint, CollapsedWindowsDrawTheTitleBarAlone)
{
    // With the corner at (110, 110) this is offset (170, 5), inside the collapse button's columns
    // 163 to 178 and rows 3 to 18.
    Click(280, 115);
    ExpectPixels(*this, kActiveTitle, kFirstClient, false, kWhite);
    Send(EV_LBUTTONDOWN, 900, 700);
    ExpectPixels(*this, kInactiveTitle, kFirstClient, false, kWhite);
}

TEST_F(Paint, DeactivationRepaintsOnlyTheTitleRows)
{
    const auto before = BufferPixels();
    Send(EV_LBUTTONDOWN, 900, 700);
    const auto after = BufferPixels();
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * 1024 + static_cast<std::size_t>(x);
            if (before[i] != after[i]) {
                ASSERT_TRUE(y >= 110 && y < 132 && x >= 110 && x < 310) << x << "," << y;
            }
        }
    // Without this the test would also pass if the press had changed nothing at all.
    EXPECT_NE(before, after);
}

TEST_F(Paint, SmallestWindowKeepsEveryElementInsideItsFrame)
{
    // The press at offset (190, 160) is inside the grip, and the release at offset (20, 30) asks
    // for less than the minimum on both axes.
    Send(EV_LBUTTONDOWN, 300, 270);
    Send(EV_LBUTTONUP, 130, 140);
    ASSERT_EQ(Window(0).m_width, 48);
    ASSERT_EQ(Window(0).m_height, 24);
    EXPECT_EQ(At(10, 10), kActiveTitle) << "left of the collapse button";
    // The elements keep their distance from the right and bottom edges: the collapse button starts
    // at column w - 37, which is 163 for 200 and 11 for 48, and the grip at row h + 4, which is
    // 154 for 150 and 28 for 24.
    EXPECT_EQ(At(11, 3), kBlack) << "collapse button covers columns 11..26";
    EXPECT_EQ(At(26, 18), kBlack);
    EXPECT_EQ(At(27, 10), kActiveTitle);
    EXPECT_EQ(At(40, 27), kFirstClient) << "above the grip";
    EXPECT_EQ(At(40, 28), kBlack) << "grip covers rows 28..43";
    EXPECT_EQ(At(40, 43), kBlack);
    EXPECT_EQ(At(40, 44), kBlack) << "client frame";
    EXPECT_EQ(At(40, 46), kWhite) << "below the window";
    EXPECT_EQ(At(48, 20), kWhite) << "right of the window";
}

TEST_F(Paint, WindowsPastTheEdgesAreClipped)
{
    Drag(150, 115, -60, -30);
    ASSERT_EQ(Window(0).m_x, -100);
    ASSERT_EQ(Window(0).m_y, -35);
    EXPECT_EQ(Buffer(97, 0), kFirstClient);
    EXPECT_EQ(Buffer(98, 0), kBlack) << "client frame";
    EXPECT_EQ(Buffer(100, 0), kWhite);
    EXPECT_EQ(Buffer(82, 125), kBlack) << "grip";
    EXPECT_EQ(Buffer(50, 136), kBlack) << "last frame row";
    EXPECT_EQ(Buffer(50, 137), kWhite);
    EXPECT_EQ(Buffer(1023, 767), kWhite) << "nothing wraps round";
    // The press at (-60, -30) is off the screen but at offset (40, 5), still in the title bar left
    // of the buttons.
    Drag(-60, -30, 1010, 750); // to (970, 745), mostly off the bottom right
    EXPECT_EQ(Buffer(1023, 760), kActiveTitle);
    // This is offset (53, 22), the client frame's first row: with the corner at row 745, only one
    // row below the title bar is still visible.
    EXPECT_EQ(Buffer(1023, 767), kBlack);
    EXPECT_EQ(Buffer(0, 0), kWhite);
}

} // namespace
