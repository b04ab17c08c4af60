// The window stack: raising, the walk down the stack, and what the picture shows meanwhile.

#include <ostream>

#include "DesktopFixture.h"
#include "tests/support/CaseName.h"

namespace {

class Stack : public DesktopFixture {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        Create();
        NewWindow(); // (110, 110)
        NewWindow(); // (160, 160)
        NewWindow(); // (210, 210), on top
    }
    std::vector<int> Order() const
    {
        std::vector<int> xs;
        for (const CWindowController* c : m_desktop->Windows())
            xs.push_back(c->m_pWindow->m_x);
        return xs;
    }
};

TEST_F(Stack, NewWindowsStackOnTopAndOnlyTheTopIsActive)
{
    EXPECT_EQ(Order(), (std::vector<int> {210, 160, 110}));
    EXPECT_EQ(Window(0).m_state, WST_ACTIVE);
    EXPECT_EQ(Window(1).m_state, WST_INACTIVE);
    EXPECT_EQ(Window(2).m_state, WST_INACTIVE);
}

TEST_F(Stack, PressOnTheTopWindowKeepsTheOrder)
{
    EXPECT_EQ(Send(EV_LBUTTONDOWN, 300, 300), 1);
    EXPECT_EQ(Order(), (std::vector<int> {210, 160, 110}));
    EXPECT_EQ(Window(0).m_state, WST_ACTIVE);
}

TEST_F(Stack, PressOnALowerWindowRaisesTheFirstOneHit)
{
    // (165, 200) lies in the two lower windows; the upper of them gets it.
    EXPECT_EQ(Send(EV_LBUTTONDOWN, 165, 200), 2);
    EXPECT_EQ(Order(), (std::vector<int> {160, 210, 110}));
    EXPECT_EQ(Window(0).m_state, WST_ACTIVE);
    EXPECT_EQ(Window(1).m_state, WST_INACTIVE);
    EXPECT_EQ(Screen(250, 250), kSecondClient) << "the repaint shows the new order";
}

TEST_F(Stack, WalkToTheBottomWindow)
{
    EXPECT_EQ(Send(EV_LBUTTONDOWN, 115, 150), 2);
    EXPECT_EQ(Order(), (std::vector<int> {110, 210, 160}));
}

TEST_F(Stack, PressOutsideEveryWindowKeepsOrderAndOnlyDeactivatesTheTop)
{
    EXPECT_EQ(Send(EV_LBUTTONDOWN, 1000, 20), 0);
    EXPECT_EQ(Order(), (std::vector<int> {210, 160, 110}));
    EXPECT_EQ(Window(0).m_state, WST_INACTIVE);
    EXPECT_EQ(Controller(0)->m_state, CTL_IDLE) << "nothing was delivered";
}

TEST_F(Stack, AMoveOnALowerWindowShowsTheOldStackingUntilTheDrop)
{
    Send(EV_LBUTTONDOWN, 120, 115); // title bar of the bottom window
    EXPECT_EQ(Order(), (std::vector<int> {110, 210, 160}));
    EXPECT_EQ(Window(0).m_state, WST_MOVING);
    EXPECT_EQ(Screen(215, 215), kInactiveTitle) << "old top deactivated, still drawn on top";
    Send(EV_MOUSEMOVE, 130, 125);
    EXPECT_EQ(Screen(250, 250), kThirdClient);
    Send(EV_LBUTTONUP, 130, 125);
    EXPECT_EQ(Window(0).m_x, 120);
    EXPECT_EQ(Window(0).m_y, 120);
    EXPECT_EQ(Screen(250, 250), kFirstClient) << "the drop repaints with the new order";
}

// A collapsed window answers only over its title bar: a press below it walks on.
TEST_F(Stack, PressUnderACollapsedTitleBarReachesTheWindowBelow)
{
    Click(380, 215); // collapse button of the top window (210, 210)
    ASSERT_EQ(Window(0).m_state, WST_COLLAPSED_ACTIVE);
    Send(EV_LBUTTONDOWN, 300, 300);
    EXPECT_EQ(Order(), (std::vector<int> {160, 210, 110}));
    EXPECT_EQ(Window(1).m_state, WST_COLLAPSED_INACTIVE);
}

struct HitCase {
    int dx, dy;
    bool collapsed;
    bool hit;
};

void PrintTo(const HitCase& c, std::ostream* os)
{
    *os << (c.collapsed ? "collapsed" : "expanded") << " +" << c.dx << ",+" << c.dy;
}

class HitEdges : public DesktopFixture, public ::testing::WithParamInterface<HitCase> {};

// The hit area reaches one column and one row beyond the drawn window; a collapsed title bar's
// bottom limit is exclusive.
TEST_P(HitEdges, BottomWindowHitOrMissed)
{
    Create();
    NewWindow(); // (110, 110), alone
    const HitCase c = GetParam();
    if (c.collapsed)
        Click(110 + 200 - 30, 115);
    ASSERT_EQ(Window(0).m_state, c.collapsed ? WST_COLLAPSED_ACTIVE : WST_ACTIVE);
    Send(EV_LBUTTONDOWN, 900, 700); // deactivate: a hit then shows as activation
    Send(EV_LBUTTONUP, 900, 700);
    Send(EV_LBUTTONDOWN, 110 + c.dx, 110 + c.dy);
    EXPECT_EQ(Controller(0)->m_state == CTL_PRESSED, c.hit);
}

INSTANTIATE_TEST_SUITE_P(Edges, HitEdges,
                         ::testing::Values(HitCase {0, 0, false, true}, HitCase {-1, 50, false, false},
                                           HitCase {200, 172, false, true}, HitCase {201, 100, false, false},
                                           HitCase {100, 173, false, false}, HitCase {100, 21, true, true},
                                           HitCase {100, 22, true, false}, HitCase {200, 0, true, true}),
                         CaseName());

} // namespace
