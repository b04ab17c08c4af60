// Keys: the menu mnemonics, the ten accelerators, Ctrl+F4 and its variants, the menu bar under
// keyboard control.

#include "AppFixture.h"
#include "tests/support/CaseName.h"

namespace {

// Drives the shell by keyboard alone and judges the result by the number of emulated windows,
// pixels on the screen and the messages the spy recorded. Input given to the backend waits until
// Pump handles it, so the tests choose what is queued together and what is already done before the
// next key. That order matters most for Ctrl+F4, which is decided by the Ctrl state at the moment
// of handling. The parameterised suites run one body over a table of chords.
class KeyboardTest : public AppFixture {};

TEST_F(KeyboardTest, AltNCreatesAWindowLikeTheMenuItem)
{
    NewWindow();
    EXPECT_EQ(WindowCount(), 1u);
    // Other key-downs may reach the view; only a last one of 'N' would show that the mnemonic
    // leaked through.
    EXPECT_TRUE(ToView(WM_KEYDOWN).empty() || ToView(WM_KEYDOWN).back().wParam != 'N');
}

TEST_F(KeyboardTest, AltXEndsTheProgram)
{
    NewWindow();
    m_backend.Chord(kesta::MOD_ALT, 'X');
    EXPECT_FALSE(Pump());
    // m_exitCode starts at -1, so 0 shows that the ending wrote it.
    EXPECT_EQ(m_exitCode, 0);
}

struct Accel {
    const char* name;
    unsigned mods;
    int key;
    // Chords may share a command: Ctrl+C and Ctrl+Insert both give ID_EDIT_COPY.
    UINT command;
};

class AcceleratorTest : public AppFixture, public ::testing::WithParamInterface<Accel> {};

TEST_P(AcceleratorTest, ConsumedAsACommandThatNothingHandles)
{
    NewWindow();
    NewWindow();
    MoveTo(400, 300);
    // The pointer move is handled before the snapshot, so that nothing it changes is blamed on the
    // accelerator.
    Pump();
    std::vector<std::uint32_t> before;
    for (int x = 0; x < 1024; x += 7)
        for (int y = 0; y < 749; y += 5)
            before.push_back(Screen(x, y));
    // Drops the messages from the set-up, including those of the two Alt+N chords, so that the
    // loop below judges the accelerator alone.
    m_spy.clear();

    const Accel a = GetParam();
    m_backend.Chord(a.mods, a.key);
    ASSERT_TRUE(Pump());

    bool commandSent = false;
    for (const SpiedMessage& m : m_spy) {
        EXPECT_FALSE((m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) &&
                     m.wParam == static_cast<WPARAM>(a.key))
            << a.name << " reached a window as a key-down";
        // The low word of wParam holds the command id; the high word tells where the command came
        // from, so it is left out of the comparison.
        if (m.message == WM_COMMAND && m.toFrame && LOWORD(static_cast<LPARAM>(m.wParam)) == a.command)
            commandSent = true;
    }
    EXPECT_TRUE(commandSent) << a.name;
    EXPECT_EQ(WindowCount(), 2u);
    // The loops must run in the same order and steps as the snapshot, since i pairs the pixels by
    // position.
    std::size_t i = 0;
    for (int x = 0; x < 1024; x += 7)
        for (int y = 0; y < 749; y += 5)
            ASSERT_EQ(Screen(x, y), before[i++]) << a.name << " changed the screen at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(TenEntries, AcceleratorTest,
                         ::testing::Values(Accel {"CtrlC", kesta::MOD_CTRL, 'C', ID_EDIT_COPY},
                                           Accel {"CtrlV", kesta::MOD_CTRL, 'V', ID_EDIT_PASTE},
                                           Accel {"AltBackspace", kesta::MOD_ALT, VK_BACK, ID_EDIT_UNDO},
                                           Accel {"ShiftDelete", kesta::MOD_SHIFT, VK_DELETE, ID_EDIT_CUT},
                                           Accel {"F6", 0, VK_F6, ID_NEXT_PANE},
                                           Accel {"ShiftF6", kesta::MOD_SHIFT, VK_F6, ID_PREV_PANE},
                                           Accel {"CtrlInsert", kesta::MOD_CTRL, VK_INSERT, ID_EDIT_COPY},
                                           Accel {"ShiftInsert", kesta::MOD_SHIFT, VK_INSERT, ID_EDIT_PASTE},
                                           Accel {"CtrlX", kesta::MOD_CTRL, 'X', ID_EDIT_CUT},
                                           Accel {"CtrlZ", kesta::MOD_CTRL, 'Z', ID_EDIT_UNDO}),
                         CaseName());

TEST_F(KeyboardTest, AcceleratorNeedsExactlyItsModifiers)
{
    // Ctrl+Shift+C is not Ctrl+C: it reaches the view as a key-down.
    m_backend.Chord(kesta::MOD_CTRL | kesta::MOD_SHIFT, 'C');
    Pump();
    ASSERT_FALSE(ToView(WM_KEYDOWN).empty());
    EXPECT_EQ(ToView(WM_KEYDOWN).back().wParam, static_cast<WPARAM>('C'));
}

struct F4Case {
    const char* name;
    unsigned mods;
    // How many of the two windows go; it is subtracted from an unsigned 2, so it must not exceed
    // 2.
    std::size_t closed;
};

class CtrlF4Test : public AppFixture, public ::testing::WithParamInterface<F4Case> {};

TEST_P(CtrlF4Test, ClosesTheTopWindowOnlyWithCtrlHeld)
{
    NewWindow();
    NewWindow();
    HeldF4(GetParam().mods);
    EXPECT_EQ(WindowCount(), 2u - GetParam().closed);
}

INSTANTIATE_TEST_SUITE_P(Variants, CtrlF4Test,
                         ::testing::Values(F4Case {"CtrlF4", kesta::MOD_CTRL, 1},
                                           F4Case {"CtrlShiftF4", kesta::MOD_CTRL | kesta::MOD_SHIFT, 1},
                                           F4Case {"F4", 0, 0}, F4Case {"ShiftF4", kesta::MOD_SHIFT, 0}),
                         CaseName());

TEST_F(KeyboardTest, CtrlReleasedBeforeTheKeyDownIsHandledClosesNothing)
{
    NewWindow();
    m_backend.KeyDown(VK_CONTROL);
    m_backend.KeyDown(VK_F4); // the event still carries Ctrl
    // Changes the live state while F4 is still queued, so the two disagree when Pump handles the
    // key.
    m_backend.SetKeyState(VK_CONTROL, false);
    Pump();
    EXPECT_EQ(WindowCount(), 1u);
    EXPECT_FALSE(ToView(WM_KEYDOWN).empty());
}

// The reverse case: the F4 event was queued without Ctrl, yet the live state at handling decides.
TEST_F(KeyboardTest, CtrlHeldWhenHandledClosesEvenIfPressedAfterF4)
{
    NewWindow();
    m_backend.KeyDown(VK_F4);
    m_backend.SetKeyState(VK_CONTROL, true);
    Pump();
    EXPECT_EQ(WindowCount(), 0u);
}

TEST_F(KeyboardTest, AutoRepeatClosesOneWindowPerRepeat)
{
    for (int i = 0; i < 4; ++i)
        NewWindow();
    m_backend.KeyDown(VK_CONTROL);
    m_backend.KeyDown(VK_F4);
    m_backend.KeyDown(VK_F4, true);
    m_backend.KeyDown(VK_F4, true);
    // Ctrl is still down here, so the press and its two repeats each close a window: 4 - 3 = 1.
    Pump();
    EXPECT_EQ(WindowCount(), 1u);
    m_backend.KeyUp(VK_F4);
    m_backend.KeyUp(VK_CONTROL);
    Pump();
    EXPECT_EQ(WindowCount(), 1u);
}

TEST_F(KeyboardTest, CtrlF4WithoutWindowsDoesNothing)
{
    NewWindow();
    CtrlF4();
    // The first call emptied the stack, so this one finds no window to close.
    CtrlF4();
    EXPECT_EQ(WindowCount(), 0u);
    EXPECT_NE(Desktop(), nullptr); // the desktop stays
}

TEST_F(KeyboardTest, F10PutsTheMenuBarUnderKeyboardControl)
{
    m_backend.KeyDown(VK_F10);
    m_backend.KeyUp(VK_F10);
    Pump();
    // Read with ScreenPixel in the frame's own coordinates, because Screen would add 19 to y and
    // land below the bar.
    EXPECT_EQ(m_backend.ScreenPixel(m_frame, 1, 2), 0x000080u); // "Exit" highlighted
    m_backend.KeyDown(VK_RIGHT);
    m_backend.KeyUp(VK_RIGHT);
    Pump();
    EXPECT_EQ(m_backend.ScreenPixel(m_frame, 1, 2), 0xC0C0C0u);
    EXPECT_EQ(m_backend.ScreenPixel(m_frame, 45, 2), 0x000080u); // "New window"
    m_backend.KeyDown(VK_RETURN);
    m_backend.KeyUp(VK_RETURN);
    Pump();
    EXPECT_EQ(WindowCount(), 1u);
    EXPECT_EQ(m_backend.ScreenPixel(m_frame, 45, 2), 0xC0C0C0u);
    EXPECT_TRUE(ToView(WM_KEYDOWN).empty()); // the menu had the keys
}

TEST_F(KeyboardTest, LoneAltThenEscLeavesTheMenuBar)
{
    m_backend.KeyDown(VK_MENU);
    m_backend.KeyUp(VK_MENU);
    Pump();
    EXPECT_EQ(m_backend.ScreenPixel(m_frame, 1, 2), 0x000080u);
    m_backend.KeyDown(VK_ESCAPE);
    m_backend.KeyUp(VK_ESCAPE);
    Pump();
    EXPECT_EQ(m_backend.ScreenPixel(m_frame, 1, 2), 0xC0C0C0u);
    // Keys reach the view again.
    m_backend.Chord(0, VK_F4);
    // F4 without Ctrl closes nothing, which makes it a plain key to show where input goes.
    Pump();
    ASSERT_FALSE(ToView(WM_KEYDOWN).empty());
    EXPECT_EQ(ToView(WM_KEYDOWN).back().wParam, static_cast<WPARAM>(VK_F4));
}

TEST_F(KeyboardTest, MnemonicChosenUnderKeyboardControlWithoutAlt)
{
    m_backend.KeyDown(VK_F10);
    m_backend.KeyUp(VK_F10);
    // Queued behind F10 without a Pump between: events are handled in order, so the bar has the
    // keyboard by the time 'N' arrives.
    m_backend.Chord(0, 'N');
    Pump();
    EXPECT_EQ(WindowCount(), 1u);
}

} // namespace
