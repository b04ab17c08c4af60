// The dispatcher: what each event does from rest, and how many presentations it makes.

#include "DesktopFixture.h"

namespace {

// Each test starts with an empty window stack. Send() and Command() return how many presentations
// the event made, so 0 means the screen was left as it was.
class Dispatch : public DesktopFixture {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        Create();
    }
};

TEST_F(Dispatch, EmptyStackPaintClearsToWhiteAndPresentsOnce)
{
    EXPECT_EQ(Command(EV_PAINT), 1);
    EXPECT_EQ(Screen(0, 0), kWhite);
    // The last pixel of a 1024 x 768 screen; with (0, 0) it shows that the clear spans the picture
    // from corner to corner.
    EXPECT_EQ(Screen(1023, 767), kWhite);
}

TEST_F(Dispatch, EventsThatNeedAWindowDoNothingOnAnEmptyStack)
{
    for (int event : {EV_CLOSE, EV_LBUTTONDOWN, EV_MOUSEMOVE, EV_LBUTTONUP, 6, EV_DEACTIVATE, -1, 99})
        EXPECT_EQ(Send(event, 150, 150), 0) << "event " << event;
    EXPECT_EQ(Count(), 0u);
    // An empty desktop presents white, so a pixel that is still black tells that the screen was
    // not written at all.
    EXPECT_EQ(Screen(0, 0), kBlack) << "nothing was presented";
}

TEST_F(Dispatch, UnknownCodesChangeNothingWithWindows)
{
    NewWindow();
    // The return value alone would miss drawing that stays in the back buffer, so its pixels are
    // compared as well.
    const auto before = BufferPixels();
    for (int event : {6, EV_DEACTIVATE, -7, 8, 1000000})
        EXPECT_EQ(Send(event, 150, 150), 0) << "event " << event;
    EXPECT_EQ(BufferPixels(), before);
    EXPECT_EQ(Window(0).m_state, WST_ACTIVE);
    EXPECT_EQ(Controller(0)->m_state, CTL_IDLE);
}

// The road of each event from rest, with the presentations counted on the screen.
TEST_F(Dispatch, PresentationsPerRoad)
{
    // The steps build on one another and can't be reordered: the press outside leaves the window
    // inactive, which is why the next press, on its client area, costs two presentations.
    EXPECT_EQ(Command(EV_NEWWINDOW), 1) << "the new window's own repaint request";
    EXPECT_EQ(Command(EV_PAINT), 1);
    EXPECT_EQ(Send(EV_MOUSEMOVE, 5, 5), 1) << "every move is delivered and presented";
    EXPECT_EQ(Send(EV_LBUTTONUP, 5, 5), 1) << "release with no press held";
    EXPECT_EQ(Send(EV_LBUTTONDOWN, 900, 700), 0) << "press outside every window";
    EXPECT_EQ(Send(EV_LBUTTONDOWN, 150, 200), 2) << "press on the inactive window's client area";
    EXPECT_EQ(Send(EV_LBUTTONUP, 150, 200), 1);
    EXPECT_EQ(Send(EV_LBUTTONDOWN, 150, 115), 1) << "press on the title bar starts a move";
    EXPECT_EQ(Send(EV_LBUTTONUP, 150, 115), 2) << "the drop activates and repaints";
    EXPECT_EQ(Command(EV_CLOSE), 2) << "delivery, then the close path";
    EXPECT_EQ(Count(), 0u);
}

TEST_F(Dispatch, CloseButtonPressPresentsTwiceAndRemovesTheWindow)
{
    NewWindow();
    NewWindow();
    // The second window stands at (160, 160) and is 200 wide, so its close button is centred at
    // (349, 171) and this press falls on it.
    EXPECT_EQ(Send(EV_LBUTTONDOWN, 350, 175), 2);
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(Window(0).m_x, 110);
    EXPECT_EQ(Window(0).m_state, WST_INACTIVE) << "closing activates no other window";
    // The release that follows reaches the new top, which holds no press.
    EXPECT_EQ(Send(EV_LBUTTONUP, 350, 175), 1);
    EXPECT_EQ(Controller(0)->m_state, CTL_IDLE);
}

TEST_F(Dispatch, NewWindowRepaintShowsThePreviousTopInactiveAndNotTheNewWindow)
{
    NewWindow();
    EXPECT_EQ(Screen(112, 112), kActiveTitle);
    // Only the first half of NewWindow(): the EV_PAINT that normally follows is held back to show
    // the picture in between.
    Command(EV_NEWWINDOW);
    EXPECT_EQ(Screen(112, 112), kInactiveTitle);
    // Inside the second window (x 160 to 359, y 160 to 331) but right of the first, which ends at
    // x 309, so nothing else could colour this point.
    EXPECT_EQ(Screen(330, 300), kWhite) << "the second window is not drawn yet";
    EXPECT_EQ(Controller(0)->m_state, CTL_IDLE);
    Command(EV_PAINT);
    EXPECT_EQ(Screen(330, 300), kSecondClient);
    EXPECT_EQ(Screen(162, 162), kActiveTitle);
}

TEST_F(Dispatch, CloseDuringAPressClosesNothing)
{
    NewWindow();
    Send(EV_LBUTTONDOWN, 150, 115);
    // The single presentation is that of the delivery; the close path, which would add a second,
    // is not taken while the window is moving.
    EXPECT_EQ(Command(EV_CLOSE), 1);
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(Window(0).m_state, WST_MOVING);
}

TEST_F(Dispatch, CloseTakesTheTopWindowWhetherActiveOrNot)
{
    NewWindow();
    NewWindow();
    Send(EV_LBUTTONDOWN, 900, 700); // deactivates the top, hits nothing
    EXPECT_EQ(Window(0).m_state, WST_INACTIVE);
    EXPECT_EQ(Command(EV_CLOSE), 2);
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(Window(0).m_x, 110);
    EXPECT_EQ(Window(0).m_state, WST_INACTIVE) << "the new top is not activated";
}

TEST_F(Dispatch, ClosingTheLastWindowLeavesADesktopThatTakesNewWindows)
{
    NewWindow();
    EXPECT_EQ(Command(EV_CLOSE), 2);
    EXPECT_EQ(Screen(200, 200), kWhite);
    EXPECT_EQ(Command(EV_CLOSE), 0);
    NewWindow();
    ASSERT_EQ(Count(), 1u);
    // Closing does not rewind the cascade: the first window stood at 110, so the next one takes
    // 110 + 50 and the second client colour, though the stack was empty.
    EXPECT_EQ(Window(0).m_x, 160) << "the cascade goes on";
    EXPECT_EQ(Window(0).m_clientColor, kSecondClient);
}

TEST_F(Dispatch, PressOutsideDeactivatesTheTopInTheBufferOnly)
{
    NewWindow();
    EXPECT_EQ(Send(EV_LBUTTONDOWN, 900, 700), 0);
    EXPECT_EQ(Buffer(112, 112), kInactiveTitle);
    EXPECT_EQ(Screen(112, 112), kActiveTitle) << "reaches the screen with the next presentation";
    const auto before = BufferPixels();
    // With the top already inactive there is nothing left to deactivate, so a second press must
    // leave the buffer as it is.
    EXPECT_EQ(Send(EV_LBUTTONDOWN, 900, 700), 0);
    EXPECT_EQ(BufferPixels(), before);
    EXPECT_EQ(Send(EV_MOUSEMOVE, 900, 700), 1);
    EXPECT_EQ(Screen(112, 112), kInactiveTitle);
}

TEST_F(Dispatch, RepaintDuringADragLeavesTheDraggedWindowOut)
{
    NewWindow();
    Send(EV_LBUTTONDOWN, 150, 115);
    EXPECT_EQ(Send(EV_PAINT, 0, 0), 1);
    EXPECT_EQ(Screen(200, 200), kWhite);
    // The dispatcher records the coordinates of a paint too: the press had left 150 here. The next
    // move therefore gives its position again.
    EXPECT_EQ(g_mouseX, 0);
    // The next track puts back the background saved before the repaint: the old picture.
    Send(EV_MOUSEMOVE, 150, 115);
    EXPECT_EQ(Screen(200, 200), kFirstClient);
}

TEST_F(Dispatch, DispatcherIsIdleAfterEveryCall)
{
    NewWindow();
    NewWindow();
    Click(150, 200);
    Drag(170, 165, 400, 300);
    Command(EV_CLOSE);
    Send(EV_LBUTTONDOWN, 5, 5);
    // A new call from rest behaves as from rest: one presentation for a paint.
    EXPECT_EQ(Command(EV_PAINT), 1);
}

} // namespace
