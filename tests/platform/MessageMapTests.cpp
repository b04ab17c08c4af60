// Message maps: entries searched in order, the base class's table behind; command routing.

#include "FrameworkFixture.h"

namespace {

// Each handler writes its own text into m_called, which shows the test which one ran.
class CBaseTarget : public CCmdTarget {
public:
    std::string m_called;

protected:
    afx_msg void OnOne() { m_called = "base one"; }
    afx_msg void OnTwo() { m_called = "base two"; }
    DECLARE_MESSAGE_MAP()
};

// The handler has a name of its own, so OnOne of the base class stays visible for the second entry
// in this class's table.
class CDerivedTarget : public CBaseTarget {
protected:
    afx_msg void OnOneAgain() { m_called = "derived one"; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseTarget, CCmdTarget)
    ON_COMMAND(1, OnOne)
    ON_COMMAND(2, OnTwo)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CDerivedTarget, CBaseTarget)
    ON_COMMAND(1, OnOneAgain)
    ON_COMMAND(1, OnOne) // never reached: the first entry for a command wins
END_MESSAGE_MAP()

TEST(MessageMapTest, FirstEntryAlongTheChainOfTablesWins)
{
    // Command 1 is in both tables, 2 only in the base class's, and 3 in neither.
    CDerivedTarget target;
    EXPECT_TRUE(target.OnCmdMsg(1, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(target.m_called, "derived one");
    EXPECT_TRUE(target.OnCmdMsg(2, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(target.m_called, "base two");
    // Without this, "base two" would still be there and the last check couldn't tell that nothing
    // ran.
    target.m_called.clear();
    EXPECT_FALSE(target.OnCmdMsg(3, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(target.m_called, "");
}

TEST(MessageMapTest, HandlerInfoReportsWithoutCalling)
{
    CDerivedTarget target;
    AFX_CMDHANDLERINFO info {};
    // With info passed, the search is the same, but the target found is written to info and the
    // handler isn't called.
    EXPECT_TRUE(target.OnCmdMsg(2, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &target);
    EXPECT_EQ(target.m_called, "");
}

class MessageRoutingTest : public FrameworkFixture {};

TEST_F(MessageRoutingTest, MessagesReachHandlersByTheirSignature)
{
    CLogWnd wnd(&m_log, "w");
    CreateTop(wnd, 0, 0, 0, 0, 200, 100);
    // Drops whatever creating the window logged.
    Take();
    // Each coordinate travels as 16 bits, so -3 is sent as 0xFFFD and has to come back with its
    // sign.
    wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-3, 7));
    // The low half is the repeat count 2, the high half the flags 0x4000; VK_F4 is 115.
    wnd.SendMessage(WM_KEYDOWN, VK_F4, MAKELPARAM(2, 0x4000));
    wnd.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(30, 40));
    wnd.SendMessage(WM_LBUTTONDBLCLK, 0, 0); // no entry: default processing
    EXPECT_EQ(Take(), (std::vector<std::string> {"w: down -3,7", "w: key 115 x2", "w: size 30x40"}));
    EXPECT_EQ(wnd.m_lastKeyFlags, 0x4000u);
}

TEST_F(MessageRoutingTest, FrameRoutesCommandsToItselfThenTheApplication)
{
    auto* frame = new CFrameWnd; // deletes itself with its window
    m_app.m_pMainWnd = frame;
    ASSERT_TRUE(frame->LoadFrame(1, WS_POPUP | WS_VISIBLE, nullptr, nullptr));
    ASSERT_EQ(m_backend.Windows().size(), 1u);
    // Neither the frame nor the application has an entry for this number, so the whole route is
    // searched in vain.
    EXPECT_FALSE(frame->OnCmdMsg(12345, CN_COMMAND, nullptr, nullptr));
    // ID_APP_EXIT is the application's: it closes the main window, which ends the loop.
    frame->SendMessage(WM_COMMAND, ID_APP_EXIT);
    // The frame has deleted itself by now, so its pointer must not be used from here on.
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_TRUE(m_backend.Windows().empty());
    EXPECT_FALSE(Pump());
}

} // namespace
