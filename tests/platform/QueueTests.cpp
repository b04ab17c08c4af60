// The message queue: coalesced pointer moves, paints only when nothing else is queued, no
// capture, double clicks by class style, the keyboard to the focus window, the session's end.

#include "FrameworkFixture.h"

#include <thread>

namespace {

class QueueTest : public FrameworkFixture {
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        CreateTop(m_top, CS_DBLCLKS, COLOR_WINDOW + 1, 0, 0, 300, 200);
        m_id = m_backend.Windows().front();
        m_top.SetActiveWindow();
        Pump();
        Take();
    }

    CLogWnd m_top {&m_log, "top"};
    int m_id = 0;
};

TEST_F(QueueTest, MovesCoalesceToTheLatestButNotAcrossAPress)
{
    m_backend.MouseMove(m_id, 10, 10);
    m_backend.MouseMove(m_id, 20, 20);
    m_backend.MouseMove(m_id, 30, 30);
    m_backend.MouseDown(m_id, 30, 30);
    m_backend.MouseMove(m_id, 40, 40);
    m_backend.MouseMove(m_id, 50, 50);
    m_backend.MouseUp(m_id, 50, 50);
    Pump();
    EXPECT_EQ(Take(),
              (std::vector<std::string> {"top: move 30,30", "top: down 30,30", "top: move 50,50",
                                         "top: up 50,50"}));
}

TEST_F(QueueTest, FloodOfMovesIsOneDeliveryAtTheLastPosition)
{
    for (int i = 0; i < 10000; ++i)
        m_backend.MouseMove(m_id, i % 300, i % 200);
    m_backend.MouseMove(m_id, 123, 45);
    Pump();
    EXPECT_EQ(Take(), (std::vector<std::string> {"top: move 123,45"}));
}

TEST_F(QueueTest, PaintComesOnlyWhenNothingElseIsQueued)
{
    m_top.Invalidate();
    m_backend.MouseMove(m_id, 5, 5);
    m_backend.KeyDown('A');
    m_top.SetFocus();
    Take();
    Pump();
    EXPECT_EQ(Take(), (std::vector<std::string> {"top: move 5,5", "top: key 65 x1", "top: paint"}));
}

TEST_F(QueueTest, WithoutCaptureMovesAndReleaseGoToTheWindowUnderThePointer)
{
    CLogWnd child(&m_log, "child");
    CreateChild(child, m_top, 0, COLOR_WINDOW + 1, WS_EX_CLIENTEDGE, 20, 20, 100, 60, 7);
    Pump();
    Take();
    m_backend.MouseDown(m_id, 50, 50);   // inside the child's client area
    m_backend.MouseMove(m_id, 21, 21);   // on its edge: nobody's client area
    m_backend.MouseMove(m_id, 200, 150); // over the parent
    m_backend.MouseUp(m_id, 200, 150);
    Pump();
    EXPECT_EQ(Take(),
              (std::vector<std::string> {"child: down 28,28", "top: move 200,150", "top: up 200,150"}));
    // Beyond the window (the backend reports positions outside while a button is held).
    m_backend.MouseDown(m_id, 50, 50);
    m_backend.MouseMove(m_id, -40, 500);
    m_backend.MouseUp(m_id, -40, 500);
    Pump();
    EXPECT_EQ(Take(), (std::vector<std::string> {"child: down 28,28"}));
}

TEST_F(QueueTest, SecondPressOfADoubleClickIsADoubleClickOnlyWithTheClassStyle)
{
    CLogWnd plain(&m_log, "plain");
    CreateChild(plain, m_top, 0, 0, 0, 150, 0, 150, 100, 8);
    Pump();
    Take();
    m_backend.MouseDown(m_id, 10, 10, kesta::BUTTON_LEFT, 2); // the top's class has CS_DBLCLKS
    m_backend.MouseDown(m_id, 160, 10, kesta::BUTTON_LEFT, 2);
    m_backend.MouseDown(m_id, 10, 10, kesta::BUTTON_LEFT, 3);
    Pump();
    EXPECT_EQ(Take(), (std::vector<std::string> {"plain: down 10,10", "top: down 10,10"}));
}

TEST_F(QueueTest, KeysGoToTheFocusWindowWithRepeatFlags)
{
    CLogWnd a(&m_log, "a");
    CLogWnd b(&m_log, "b");
    CreateChild(a, m_top, 0, 0, 0, 0, 0, 50, 50, 1);
    CreateChild(b, m_top, 0, 0, 0, 60, 0, 50, 50, 2);
    b.SetFocus();
    Pump();
    Take();
    m_backend.KeyDown(VK_F4);
    m_backend.KeyDown(VK_F4, true);
    Pump();
    EXPECT_EQ(Take(), (std::vector<std::string> {"b: key 115 x1", "b: key 115 x1"}));
    EXPECT_NE(b.m_lastKeyFlags & 0x4000u, 0u); // the key was already down
}

TEST_F(QueueTest, DisabledWindowGetsNoInput)
{
    m_top.EnableWindow(FALSE);
    m_top.SetFocus();
    m_backend.MouseDown(m_id, 10, 10);
    m_backend.KeyDown('A');
    Pump();
    EXPECT_TRUE(Take().empty());
}

TEST_F(QueueTest, MessagesPostedToADestroyedWindowAreDropped)
{
    m_top.PostMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(1, 1));
    m_top.DestroyWindow();
    Take();
    Pump();
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(m_backend.Windows().empty());
}

TEST_F(QueueTest, EndOfSessionClosesTheMainWindowTheApplicationNamesThen)
{
    CLogWnd other {&m_log, "other"};
    CreateTop(other, 0, COLOR_WINDOW + 1, 320, 0, 100, 100);
    // No main window: the end of the session closes nothing.
    m_backend.Inject({kesta::BackendEventType::Quit, 0});
    EXPECT_TRUE(Pump());
    EXPECT_EQ(m_backend.Windows().size(), 2u);
    // Named after the loop ran: the next end closes that window alone, which ends the loop.
    m_app.m_pMainWnd = &other;
    m_backend.Inject({kesta::BackendEventType::Quit, 0});
    EXPECT_FALSE(Pump());
    EXPECT_EQ(other.m_hWnd, nullptr);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_EQ(m_backend.Windows(), std::vector<int> {m_id});
}

// PostQuit comes from another thread (the end-signal thread does it): the quit overtakes input
// queued before it, and the main window closes, which ends the loop.
TEST_F(QueueTest, QuitPostedFromAnotherThreadOvertakesQueuedInput)
{
    m_app.m_pMainWnd = &m_top;
    m_backend.Click(m_id, 10, 10);
    std::thread([this] { m_backend.PostQuit(); }).join();
    EXPECT_FALSE(Pump());
    EXPECT_EQ(m_top.m_hWnd, nullptr);
    for (const std::string& line : Take())
        EXPECT_NE(line.rfind("top: down", 0), 0u) << line;
}

} // namespace
