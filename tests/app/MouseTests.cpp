// Pointer input through the view, paints, and the menu bar by mouse.

#include "AppFixture.h"

namespace {

class MouseTest : public AppFixture {};

// The view's client point on the middle of a window's title bar, as the desktop tests it.
CPoint TitleBar(const CEmulatedWindow& w) { return CPoint(w.m_x + 40, w.m_y + 10); }

TEST_F(MouseTest, InputBeforeTheFirstNewWindowIsDropped)
{
    MoveTo(300, 200);
    Press(300, 200);
    Release(300, 200);
    m_backend.Inject({kesta::BackendEventType::WindowExposed, m_frame});
    CtrlF4();
    EXPECT_EQ(g_mouseX, 0);
    EXPECT_EQ(g_mouseY, 0);
    EXPECT_EQ(Desktop(), nullptr);
    EXPECT_FALSE(ToView(WM_LBUTTONDOWN).empty()); // the view had them, the desktop did not
    EXPECT_EQ(Screen(302, 202), 0xFFFFFFu);
}

TEST_F(MouseTest, FirstNewWindowCreatesTheDesktopAndPaintsItsWindowAtOnce)
{
    NewWindow();
    ASSERT_EQ(WindowCount(), 1u);
    const CEmulatedWindow& w = Window(0);
    EXPECT_EQ(w.m_state, WST_ACTIVE);
    const int cx = w.m_x + 10;
    const int cy = w.m_y + w.m_titleHeight + 10;
    EXPECT_EQ(Screen(cx, cy), PixelFromColor(w.m_clientColor));
    // The desktop's picture covers the whole client area, the view's edge included.
    EXPECT_NE(Screen(0, 0), 0x808080u);
    const CDesktop* first = Desktop();
    NewWindow();
    EXPECT_EQ(Desktop(), first);
    EXPECT_EQ(WindowCount(), 2u);
}

TEST_F(MouseTest, PaintSetsThePointerToZeroWhileCommandsLeaveIt)
{
    NewWindow();
    MoveTo(500, 400);
    Pump();
    EXPECT_EQ(g_mouseX, 500);
    EXPECT_EQ(g_mouseY, 400);
    NewWindow(); // "&New window" leaves the pointer where the last move put it
    EXPECT_EQ(g_mouseX, 500);
    EXPECT_EQ(g_mouseY, 400);
    CtrlF4(); // so does Ctrl+F4
    EXPECT_EQ(WindowCount(), 1u);
    EXPECT_EQ(g_mouseX, 500);
    EXPECT_EQ(g_mouseY, 400);
    m_backend.Inject({kesta::BackendEventType::WindowExposed, m_frame});
    Pump();
    EXPECT_FALSE(ToView(WM_PAINT).empty());
    EXPECT_EQ(g_mouseX, 0);
    EXPECT_EQ(g_mouseY, 0);
}

TEST_F(MouseTest, PointerReachesTheDesktopInViewCoordinatesTwoPixelsOff)
{
    NewWindow();
    const CEmulatedWindow& w = Window(0);
    // The frame-window pixel over the window's top-left drawn pixel reaches the desktop as
    // (m_x - 2, m_y - 2): left of the window, so the press misses it and deactivates it.
    m_backend.MouseDown(m_frame, w.m_x, w.m_y + kMenuBar);
    m_backend.MouseUp(m_frame, w.m_x, w.m_y + kMenuBar);
    Pump();
    EXPECT_EQ(g_mouseX, w.m_x - 2);
    EXPECT_EQ(g_mouseY, w.m_y - 2);
    EXPECT_EQ(w.m_state, WST_INACTIVE);
}

TEST_F(MouseTest, DoubleClickReachesTheDesktopAsPressReleaseRelease)
{
    NewWindow();
    const CEmulatedWindow& w = Window(0);
    // On the collapse button each press that arrives toggles the window.
    const int x = w.m_x + w.m_width - 30;
    const int y = w.m_y + 11;
    Press(x, y, 1);
    Release(x, y);
    Press(x, y, 2);
    Release(x, y);
    Pump();
    EXPECT_EQ(ToView(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(ToView(WM_LBUTTONDBLCLK).size(), 1u);
    EXPECT_EQ(ToView(WM_LBUTTONUP).size(), 2u);
    EXPECT_EQ(w.m_state, WST_COLLAPSED_ACTIVE); // toggled once: the second press was lost

    // A third click of a triple click is a plain press again.
    Press(x, y, 3);
    Release(x, y);
    Pump();
    EXPECT_EQ(w.m_state, WST_ACTIVE);
}

TEST_F(MouseTest, DragThatLeavesTheViewDeliversNoRelease)
{
    NewWindow();
    const CEmulatedWindow& w = Window(0);
    const CPoint p = TitleBar(w);
    Press(p.x, p.y);
    MoveTo(p.x + 30, p.y + 30);
    Pump();
    ASSERT_EQ(w.m_state, WST_MOVING);
    // Onto the menu bar, released there.
    m_backend.MouseMove(m_frame, 300, 5);
    m_backend.MouseUp(m_frame, 300, 5);
    Pump();
    EXPECT_TRUE(ToView(WM_LBUTTONUP).empty());
    EXPECT_EQ(w.m_state, WST_MOVING);
    EXPECT_EQ(g_mouseX, p.x + 30); // the last move over the view
    // Over the view's edge the pointer is not over its client area either.
    m_backend.MouseMove(m_frame, 1, 300);
    Pump();
    EXPECT_EQ(g_mouseX, p.x + 30);
    // The drag ends with the next press and release over the view.
    Press(p.x + 50, p.y + 50);
    Release(p.x + 50, p.y + 50);
    Pump();
    EXPECT_EQ(w.m_state, WST_ACTIVE);
}

TEST_F(MouseTest, FloodOfPointerMovesReachesTheDesktopAsOneDeliveryAtTheLastPosition)
{
    NewWindow();
    const CEmulatedWindow& w = Window(0);
    const CPoint p = TitleBar(w);
    const int x0 = w.m_x;
    const int y0 = w.m_y;
    Press(p.x, p.y);
    for (int i = 1; i <= 500; ++i)
        MoveTo(p.x + i % 97, p.y + i % 61);
    MoveTo(p.x + 120, p.y + 70);
    Pump();
    EXPECT_EQ(ToView(WM_MOUSEMOVE).size(), 1u);
    EXPECT_EQ(g_mouseX, p.x + 120);
    EXPECT_EQ(g_mouseY, p.y + 70);
    Release(p.x + 120, p.y + 70);
    Pump();
    EXPECT_EQ(w.m_x, x0 + 120);
    EXPECT_EQ(w.m_y, y0 + 70);
}

TEST_F(MouseTest, MenuItemsChosenWithPressAndRelease)
{
    // "New window" spans x 44..130 of the bar; pressing there and releasing on it chooses it.
    m_backend.Click(m_frame, 80, 9);
    Pump();
    EXPECT_EQ(WindowCount(), 1u);
    // Pressed on "New window", released on "Exit": the item released on is chosen.
    m_backend.MouseDown(m_frame, 80, 9);
    m_backend.MouseMove(m_frame, 20, 9);
    m_backend.MouseUp(m_frame, 20, 9);
    EXPECT_FALSE(Pump());
    EXPECT_EQ(m_exitCode, 0);
}

TEST_F(MouseTest, MenuPressReleasedOutsideTheBarChoosesNothing)
{
    m_backend.MouseDown(m_frame, 80, 9);
    m_backend.MouseMove(m_frame, 80, 300);
    m_backend.MouseUp(m_frame, 80, 300);
    EXPECT_TRUE(Pump());
    EXPECT_EQ(Desktop(), nullptr);
    EXPECT_TRUE(ToView(WM_LBUTTONUP).empty());
    EXPECT_EQ(m_backend.ScreenPixel(m_frame, 80, 9), 0xC0C0C0u); // no item highlighted
}

TEST_F(MouseTest, ItemUnderThePointerIsHighlighted)
{
    m_backend.MouseMove(m_frame, 150, 9); // over "About" (130..181)
    Pump();
    EXPECT_EQ(m_backend.ScreenPixel(m_frame, 131, 2), 0x000080u);
    EXPECT_EQ(m_backend.ScreenPixel(m_frame, 139, 5), 0xFFFFFFu); // 'A' in highlight text
    EXPECT_EQ(m_backend.ScreenPixel(m_frame, 129, 2), 0xC0C0C0u);
    m_backend.MouseMove(m_frame, 150, 300);
    Pump();
    EXPECT_EQ(m_backend.ScreenPixel(m_frame, 131, 2), 0xC0C0C0u);
}

// Leaving the window over the menu bar (say, onto a panel at the top of the screen) unlights the
// item, unless it is pressed: then it stays lit until the release.
TEST_F(MouseTest, PointerLeavingTheWindowUnlightsTheItem)
{
    kesta::BackendEvent leave;
    leave.type = kesta::BackendEventType::MouseLeave;
    leave.window = m_frame;
    m_backend.MouseMove(m_frame, 150, 0);
    m_backend.Inject(leave);
    Pump();
    EXPECT_EQ(m_backend.ScreenPixel(m_frame, 131, 2), 0xC0C0C0u);

    m_backend.MouseDown(m_frame, 150, 9);
    m_backend.Inject(leave);
    Pump();
    EXPECT_EQ(m_backend.ScreenPixel(m_frame, 131, 2), 0x000080u);
    m_backend.MouseUp(m_frame, 150, -5);
    Pump();
    EXPECT_EQ(m_backend.ScreenPixel(m_frame, 131, 2), 0xC0C0C0u);
    EXPECT_EQ(m_backend.Windows().size(), 1u); // released outside: no About box
}

TEST_F(MouseTest, DisplayResizeLaysTheViewOutAgainAndRepaints)
{
    NewWindow();
    const std::size_t paints = ToView(WM_PAINT).size();
    m_backend.SetDisplaySize(800, 600);
    Pump();
    RECT client;
    CWnd::GetFocus()->GetClientRect(&client);
    EXPECT_EQ(client.right, 800 - 2 * kEdge);
    EXPECT_EQ(client.bottom, 600 - kMenuBar - 2 * kEdge);
    EXPECT_GT(ToView(WM_PAINT).size(), paints);
    const CEmulatedWindow& w = Window(0);
    EXPECT_EQ(Screen(w.m_x + 10, w.m_y + w.m_titleHeight + 10), PixelFromColor(w.m_clientColor));
}

} // namespace
