// What a press hits, and what the window does with presses, drags and releases.

#include <climits>
#include <ostream>

#include "DesktopFixture.h"
#include "tests/support/CaseName.h"

namespace {

// Drives a desktop through synthetic mouse events and commands, then checks window geometry,
// window and controller states, present counts and pixels. SetUp runs first for each test, so the
// coordinates below assume a window at (110, 110) whose title bar is 22 rows high, above a client
// area of 150 rows. A press picks a zone and sets a state, and the release commits the move or
// resize and frees the controller. Index 0 is the topmost window, so raising a window changes
// which one Window(0) returns.
class FirstWindow : public DesktopFixture {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        Create();
        NewWindow(); // (110, 110), 200 x 150, active
    }
};

// The order matters: the press test casts the value to an index into its table of expected states.
enum class Outcome { Closed, Move, Toggle, Resize, Activate, Nothing };

struct PressCase {
    int x, y;
    Outcome outcome;
};

void PrintTo(const PressCase& c, std::ostream* os) { *os << "press at " << c.x << "," << c.y; }

class PressOnFirstWindow : public FirstWindow, public ::testing::WithParamInterface<PressCase> {};

// A close leaves no window or controller to inspect, so that case checks the count and returns
// before the state checks.
TEST_P(PressOnFirstWindow, HitsTheZone)
{
    const PressCase c = GetParam();
    const int presents = Send(EV_LBUTTONDOWN, c.x, c.y);
    if (c.outcome == Outcome::Closed) {
        EXPECT_EQ(Count(), 0u);
        EXPECT_EQ(presents, 2);
        return;
    }
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(Controller(0)->m_state, CTL_PRESSED) << "a press always holds the controller";
    const int expected[] = {WST_CLOSED,   WST_MOVING, WST_COLLAPSED_ACTIVE,
                            WST_RESIZING, WST_ACTIVE, WST_ACTIVE};
    EXPECT_EQ(Window(0).m_state, expected[static_cast<int>(c.outcome)]);
    // A toggle presents twice, while the other surviving outcomes present once.
    EXPECT_EQ(presents, c.outcome == Outcome::Toggle ? 2 : 1);
}

// The points sit on the zone edges. The close button spans x 291 to 307 and y 113 to 129, the
// toggle button x 272 to 288 on the same rows, and the grip x 291 to 307 and y 263 to 279. Row 131
// is the last of the title bar and 132 the first of the client area. The far corner (310, 282)
// still hits the window, as 110 + 200 and 110 + 22 + 150 are inclusive.
INSTANTIATE_TEST_SUITE_P(
    Zones, PressOnFirstWindow,
    ::testing::Values(PressCase {307, 129, Outcome::Closed}, PressCase {291, 113, Outcome::Closed},
                      PressCase {308, 129, Outcome::Move}, PressCase {289, 120, Outcome::Move},
                      PressCase {290, 120, Outcome::Move}, PressCase {300, 112, Outcome::Move},
                      PressCase {288, 113, Outcome::Toggle}, PressCase {272, 129, Outcome::Toggle},
                      PressCase {110, 110, Outcome::Move}, PressCase {200, 131, Outcome::Move},
                      PressCase {300, 270, Outcome::Resize}, PressCase {291, 263, Outcome::Resize},
                      PressCase {307, 279, Outcome::Resize}, PressCase {290, 270, Outcome::Activate},
                      PressCase {310, 282, Outcome::Activate}, PressCase {200, 132, Outcome::Activate}),
    CaseName());

TEST_F(FirstWindow, ClientPressOnTheActiveWindowChangesNothing)
{
    const auto before = BufferPixels();
    EXPECT_EQ(Send(EV_LBUTTONDOWN, 200, 200), 1);
    EXPECT_EQ(Send(EV_MOUSEMOVE, 250, 250), 1);
    EXPECT_EQ(Send(EV_LBUTTONUP, 250, 250), 1);
    EXPECT_EQ(Window(0).m_x, 110);
    EXPECT_EQ(BufferPixels(), before);
}

TEST_F(FirstWindow, CloseButtonOfAnInactiveWindowClosesWithoutActivating)
{
    NewWindow(); // (160, 160) on top
    // Row 120 lies above the second window's top at 160, so the press reaches the first window's
    // close button.
    EXPECT_EQ(Send(EV_LBUTTONDOWN, 300, 120), 2) << "delivery and the close path, no activation";
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(Window(0).m_x, 160);
}

TEST_F(FirstWindow, CollapseAndExpandActivateInOneStep)
{
    NewWindow(); // (160, 160) on top; the first is inactive below it
    Click(280, 115);
    // The toggle also raised the window: the first one, at x = 110, is now at index 0.
    EXPECT_EQ(Window(0).m_x, 110);
    EXPECT_EQ(Window(0).m_state, WST_COLLAPSED_ACTIVE);
    EXPECT_EQ(Window(1).m_state, WST_INACTIVE);
    // A press on the empty desktop deactivates the window but leaves it collapsed.
    Send(EV_LBUTTONDOWN, 900, 700);
    EXPECT_EQ(Window(0).m_state, WST_COLLAPSED_INACTIVE);
    Send(EV_LBUTTONUP, 900, 700);
    Click(280, 115);
    EXPECT_EQ(Window(0).m_state, WST_ACTIVE);
    EXPECT_EQ(Window(0).m_height, 150) << "collapsing keeps the geometry";
}

TEST_F(FirstWindow, MoveCommitsThePointerTravel)
{
    // The travel is added to the old origin: 110 + (400 - 150) = 360 and 110 + (300 - 115) = 295.
    Drag(150, 115, 400, 300);
    EXPECT_EQ(Window(0).m_x, 360);
    EXPECT_EQ(Window(0).m_y, 295);
    EXPECT_EQ(Window(0).m_state, WST_ACTIVE);
    Drag(370, 300, -1000, -2000); // no limits: partly or wholly off the display
    EXPECT_EQ(Window(0).m_x, -1010);
    EXPECT_EQ(Window(0).m_y, -2005);
}

TEST_F(FirstWindow, ReleaseWithoutMovementActivatesInPlace)
{
    NewWindow();
    Send(EV_LBUTTONDOWN, 150, 115);
    // The press alone already brings the window to the top, before any movement.
    EXPECT_EQ(Window(0).m_state, WST_MOVING);
    EXPECT_EQ(Send(EV_LBUTTONUP, 150, 115), 2);
    EXPECT_EQ(Window(0).m_x, 110);
    EXPECT_EQ(Window(0).m_state, WST_ACTIVE);
}

TEST_F(FirstWindow, CollapsedWindowLandsCollapsedAndActive)
{
    Click(280, 115);
    Drag(150, 115, 250, 215);
    EXPECT_EQ(Window(0).m_state, WST_COLLAPSED_ACTIVE);
    EXPECT_EQ(Window(0).m_x, 210);
    EXPECT_EQ(Window(0).m_height, 150);
    // The toggle button moved with the window by 100 in both directions, so 280 is now 380 and 115
    // is 215.
    Click(380, 215);
    EXPECT_EQ(Window(0).m_state, WST_ACTIVE);
}

struct ResizeCase {
    int releaseX, releaseY;
    int width, height;
};

void PrintTo(const ResizeCase& c, std::ostream* os)
{
    *os << "release at " << c.releaseX << "," << c.releaseY;
}

class ResizeFirstWindow : public FirstWindow, public ::testing::WithParamInterface<ResizeCase> {};

// The new size runs from the window's origin to the release point, not by the pointer's travel:
// width is releaseX - 110 and height is releaseY - 132. Releasing at the press point (300, 270)
// thus shrinks 200 x 150 to 190 x 138. Each dimension has its own minimum, 48 and 24, so (50, 400)
// gives 48 x 268.
TEST_P(ResizeFirstWindow, CommitsWithTheMinimum)
{
    const ResizeCase c = GetParam();
    Send(EV_LBUTTONDOWN, 300, 270);
    Send(EV_LBUTTONUP, c.releaseX, c.releaseY);
    EXPECT_EQ(Window(0).m_width, c.width);
    EXPECT_EQ(Window(0).m_height, c.height);
    EXPECT_EQ(Window(0).m_x, 110);
    EXPECT_EQ(Window(0).m_state, WST_ACTIVE);
}

INSTANTIATE_TEST_SUITE_P(Releases, ResizeFirstWindow,
                         ::testing::Values(ResizeCase {300, 270, 190, 138}, ResizeCase {130, 140, 48, 24},
                                           ResizeCase {50, 400, 48, 268}, ResizeCase {158, 156, 48, 24},
                                           ResizeCase {159, 157, 49, 25},
                                           ResizeCase {1000000, 1000000, 999890, 999868}),
                         CaseName());

TEST_F(FirstWindow, CloseAndDeactivateAreIgnoredWhileTheButtonIsHeld)
{
    Send(EV_LBUTTONDOWN, 300, 270);
    Command(EV_CLOSE);
    EXPECT_EQ(Window(0).m_state, WST_RESIZING);
    Send(EV_LBUTTONUP, 300, 270);
    EXPECT_EQ(Controller(0)->m_state, CTL_IDLE);
}

TEST_F(FirstWindow, PressOutsideItsBoundsStillHoldsTheController)
{
    // Only reachable when the desktop hands a miss to the controller; the controller itself
    // holds the press and ignores the release.
    CWindowController& c = *Controller(0);
    // The controller reads the pointer from these globals, so they must be set before it is called
    // directly, past the desktop's own hit test.
    g_mouseX = 5;
    g_mouseY = 5;
    c.HandleEvent(EV_LBUTTONDOWN);
    EXPECT_EQ(c.m_state, CTL_PRESSED);
    EXPECT_EQ(Window(0).m_state, WST_ACTIVE);
    c.HandleEvent(EV_LBUTTONUP);
    EXPECT_EQ(c.m_state, CTL_IDLE);
    c.HandleEvent(EV_NEWWINDOW);
    c.HandleEvent(6);
    EXPECT_EQ(c.m_state, CTL_IDLE);
}

// Pointer positions at the ends of the int range: sizes and positions saturate, the huge
// saved backgrounds of the rubber band cost no more than the part inside the back buffer.
TEST_F(FirstWindow, ExtremePointerPositionsStayDefined)
{
    Send(EV_LBUTTONDOWN, 300, 270);
    Send(EV_MOUSEMOVE, INT_MAX, INT_MAX);
    Send(EV_LBUTTONUP, INT_MAX, INT_MAX);
    EXPECT_EQ(Window(0).m_width, INT_MAX - 110);
    EXPECT_EQ(Screen(1000, 700), kFirstClient);

    // 110 + (INT_MIN - 150) would fall below the int range, so the position stops at INT_MIN.
    Drag(150, 115, INT_MIN, INT_MIN);
    EXPECT_EQ(Window(0).m_x, INT_MIN);
    EXPECT_EQ(Window(0).m_y, INT_MIN);
    // The right edge is now INT_MIN + (INT_MAX - 110) = -111, which puts the grip at x -130 to
    // -114.
    Send(EV_LBUTTONDOWN, -120, -120); // the grip, now just above and left of the display
    EXPECT_EQ(Window(0).m_state, WST_RESIZING);
    Send(EV_MOUSEMOVE, INT_MAX, INT_MAX);
    Send(EV_LBUTTONUP, INT_MAX, INT_MAX);
    // The distance from INT_MIN to INT_MAX does not fit an int, so both dimensions stop at
    // INT_MAX.
    EXPECT_EQ(Window(0).m_width, INT_MAX);
    EXPECT_EQ(Window(0).m_height, INT_MAX);
    EXPECT_EQ(Screen(500, 500), kWhite) << "the window ends at x = -1";
}

} // namespace
