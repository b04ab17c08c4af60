// Which keys the program says it acts on (the browser leaves the others to itself): asked in
// each state of the keyboard, the answer follows the tables and handlers that act, and asking
// changes nothing.

#include "AppFixture.h"
#include "platform/KeyClaim.h"
#include "tests/support/CaseName.h"

namespace {

using kesta::MOD_ALT;
using kesta::MOD_CTRL;
using kesta::MOD_SHIFT;

enum class Where { Frame, MenuBar, AboutBox };

struct Claim {
    const char* name;
    Where where;
    unsigned mods;
    int key;
    bool taken;
};

class KeyClaimTest : public AppFixture, public ::testing::WithParamInterface<Claim> {
protected:
    // Whether the program would act on the key pressed now in `window`, with Ctrl held live
    // when the chord has it (as a key's own Ctrl is live when the browser asks).
    bool Taken(int window, unsigned mods, int key)
    {
        if (mods & MOD_CTRL)
            m_backend.KeyDown(VK_CONTROL);
        kesta::BackendEvent ev {kesta::BackendEventType::KeyDown, window};
        ev.key = key;
        ev.mods = mods;
        const bool taken = kesta::ProgramTakesKey(ev);
        if (mods & MOD_CTRL)
            m_backend.KeyUp(VK_CONTROL);
        return taken;
    }
};

TEST_P(KeyClaimTest, FollowsWhatActsOnTheKey)
{
    const Claim c = GetParam();
    NewWindow();
    switch (c.where) {
    case Where::Frame: EXPECT_EQ(Taken(m_frame, c.mods, c.key), c.taken); break;
    case Where::MenuBar:
        m_backend.KeyDown(VK_F10);
        m_backend.KeyUp(VK_F10);
        ASSERT_TRUE(Pump());
        EXPECT_EQ(Taken(m_frame, c.mods, c.key), c.taken);
        break;
    case Where::AboutBox: {
        bool asked = false;
        m_backend.AtIdle([&] {
            asked = true;
            const int box = m_backend.Windows().back();
            EXPECT_NE(box, m_frame);
            EXPECT_EQ(Taken(box, c.mods, c.key), c.taken);
            m_backend.KeyDown(VK_ESCAPE);
            m_backend.KeyUp(VK_ESCAPE);
        });
        m_backend.Chord(MOD_ALT, 'A');
        ASSERT_TRUE(Pump());
        EXPECT_TRUE(asked);
        break;
    }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Keys, KeyClaimTest, ::testing::Values(
    // The frame: the menu's mnemonics, F10 and Alt, Alt+F4, the ten accelerators, Ctrl+F4.
    Claim {"frame Alt+N", Where::Frame, MOD_ALT, 'N', true},
    Claim {"frame Alt+A", Where::Frame, MOD_ALT, 'A', true},
    Claim {"frame Alt+X", Where::Frame, MOD_ALT, 'X', true},
    Claim {"frame F10", Where::Frame, 0, VK_F10, true},
    Claim {"frame lone Alt", Where::Frame, MOD_ALT, VK_MENU, true},
    Claim {"frame Alt+F4", Where::Frame, MOD_ALT, VK_F4, true},
    Claim {"frame Ctrl+F4", Where::Frame, MOD_CTRL, VK_F4, true},
    Claim {"frame Ctrl+C", Where::Frame, MOD_CTRL, 'C', true},
    Claim {"frame Ctrl+V", Where::Frame, MOD_CTRL, 'V', true},
    Claim {"frame Ctrl+X", Where::Frame, MOD_CTRL, 'X', true},
    Claim {"frame Ctrl+Z", Where::Frame, MOD_CTRL, 'Z', true},
    Claim {"frame Alt+Backspace", Where::Frame, MOD_ALT, VK_BACK, true},
    Claim {"frame Shift+Delete", Where::Frame, MOD_SHIFT, VK_DELETE, true},
    Claim {"frame F6", Where::Frame, 0, VK_F6, true},
    Claim {"frame Shift+F6", Where::Frame, MOD_SHIFT, VK_F6, true},
    Claim {"frame Ctrl+Insert", Where::Frame, MOD_CTRL, VK_INSERT, true},
    Claim {"frame Shift+Insert", Where::Frame, MOD_SHIFT, VK_INSERT, true},
    Claim {"frame F5", Where::Frame, 0, VK_F5, false},
    Claim {"frame F11", Where::Frame, 0, VK_F11, false},
    Claim {"frame F4", Where::Frame, 0, VK_F4, false},
    Claim {"frame Shift+F4", Where::Frame, MOD_SHIFT, VK_F4, false},
    Claim {"frame Ctrl+W", Where::Frame, MOD_CTRL, 'W', false},
    Claim {"frame Ctrl+Shift+C", Where::Frame, MOD_CTRL | MOD_SHIFT, 'C', false},
    Claim {"frame Ctrl+F6", Where::Frame, MOD_CTRL, VK_F6, false},
    Claim {"frame Alt+Z", Where::Frame, MOD_ALT, 'Z', false},
    Claim {"frame Tab", Where::Frame, 0, VK_TAB, false},
    Claim {"frame Backspace", Where::Frame, 0, VK_BACK, false},
    Claim {"frame Enter", Where::Frame, 0, VK_RETURN, false},
    Claim {"frame Escape", Where::Frame, 0, VK_ESCAPE, false},
    Claim {"frame Left", Where::Frame, 0, VK_LEFT, false},
    Claim {"frame Space", Where::Frame, 0, VK_SPACE, false},
    Claim {"frame N", Where::Frame, 0, 'N', false},
    // The menu bar under the keyboard: its moves, Enter, the ways out and the mnemonics alone.
    Claim {"bar Left", Where::MenuBar, 0, VK_LEFT, true},
    Claim {"bar Right", Where::MenuBar, 0, VK_RIGHT, true},
    Claim {"bar Enter", Where::MenuBar, 0, VK_RETURN, true},
    Claim {"bar Escape", Where::MenuBar, 0, VK_ESCAPE, true},
    Claim {"bar F10", Where::MenuBar, 0, VK_F10, true},
    Claim {"bar Alt", Where::MenuBar, MOD_ALT, VK_MENU, true},
    Claim {"bar N", Where::MenuBar, 0, 'N', true},
    Claim {"bar Alt+N", Where::MenuBar, MOD_ALT, 'N', true},
    Claim {"bar Up", Where::MenuBar, 0, VK_UP, false},
    Claim {"bar F5", Where::MenuBar, 0, VK_F5, false},
    Claim {"bar Tab", Where::MenuBar, 0, VK_TAB, false},
    Claim {"bar Z", Where::MenuBar, 0, 'Z', false},
    // The About box: Enter, Esc, Tab, its button's Space and Alt+F4; not the frame's keys.
    Claim {"box Enter", Where::AboutBox, 0, VK_RETURN, true},
    Claim {"box Escape", Where::AboutBox, 0, VK_ESCAPE, true},
    Claim {"box Tab", Where::AboutBox, 0, VK_TAB, true},
    Claim {"box Shift+Tab", Where::AboutBox, MOD_SHIFT, VK_TAB, true},
    Claim {"box Space", Where::AboutBox, 0, VK_SPACE, true},
    Claim {"box Alt+F4", Where::AboutBox, MOD_ALT, VK_F4, true},
    Claim {"box F5", Where::AboutBox, 0, VK_F5, false},
    Claim {"box F10", Where::AboutBox, 0, VK_F10, false},
    Claim {"box lone Alt", Where::AboutBox, MOD_ALT, VK_MENU, false},
    Claim {"box Alt+N", Where::AboutBox, MOD_ALT, 'N', false},
    Claim {"box F6", Where::AboutBox, 0, VK_F6, false},
    Claim {"box Ctrl+C", Where::AboutBox, MOD_CTRL, 'C', false},
    Claim {"box Ctrl+F4", Where::AboutBox, MOD_CTRL, VK_F4, false},
    Claim {"box Left", Where::AboutBox, 0, VK_LEFT, false}),
    CaseName {});
// clang-format on

class KeyClaimAskingTest : public KeyClaimTest {};

TEST_F(KeyClaimAskingTest, ChangesNothing)
{
    // Asked about keys that would open a window, the About box and the menu bar, and end the
    // program: none of it happens, and a lone Alt pressed afterwards still works the bar.
    m_spy.clear();
    for (const auto& [mods, key] : {std::pair {MOD_ALT, 'N'},
                                    {MOD_ALT, 'A'},
                                    {MOD_ALT, 'X'},
                                    {MOD_ALT, VK_MENU},
                                    {0u, VK_F10},
                                    {MOD_ALT, VK_F4},
                                    {MOD_CTRL, 'C'}})
        EXPECT_TRUE(Taken(m_frame, mods, key));
    ASSERT_TRUE(Pump());
    EXPECT_EQ(WindowCount(), 0u);
    EXPECT_EQ(m_backend.Windows().size(), 1u);
    for (const SpiedMessage& m : m_spy)
        EXPECT_NE(m.message, WM_COMMAND);
    EXPECT_NE(Screen(1, -10), 0x000080u) << "the menu bar took the keyboard";
    m_backend.KeyDown(VK_MENU);
    m_backend.KeyUp(VK_MENU);
    ASSERT_TRUE(Pump());
    EXPECT_EQ(Screen(1, -10), 0x000080u) << "a lone Alt no longer works the bar";
}

TEST_F(KeyClaimAskingTest, NothingIsTakenOnceTheProgramHasEnded)
{
    m_backend.Chord(MOD_ALT, 'X');
    EXPECT_FALSE(Pump());
    AfxWinTerm();
    EXPECT_FALSE(Taken(m_frame, MOD_ALT, 'N'));
    EXPECT_FALSE(Taken(m_frame, 0, VK_F10));
}

} // namespace
