// Dialog boxes: layout in dialog units, centring over the owner, the modal run and its ends.

#include "FrameworkFixture.h"
#include "tests/support/CaseName.h"

namespace {

// At 7 x 13 base units a button of 40 x 14 units is about 70 x 22 pixels. With the corners given
// further down, OK covers about x 20 to 90 and Cancel 99 to 169, so clicks at 30 and 110 land
// inside them.
constexpr DialogControl kControls[] = {
    {DialogControlKind::Button, IDOK, "OK", 0, 10, 10, 40, 14,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {DialogControlKind::Button, IDCANCEL, "Cancel", 0, 55, 10, 40, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP},
};
constexpr DialogTemplate kDialogs[] = {{
    7,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    0,
    0,
    0,
    100,
    40,
    "Box",
    "MS Sans Serif",
    8,
    400,
    false,
    0,
    kControls,
}};

class DialogTest : public FrameworkFixture {
protected:
    // The dialogs are in place before SetUp hands m_resources to the framework.
    DialogTest() { m_resources.dialogs = kDialogs; }

    void SetUp() override
    {
        // Goes first, as the framework has to be running before the owner can be created.
        FrameworkFixture::SetUp();
        // The position and size come back as the numbers in the centring test below.
        m_owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, 100, 50, 400, 300,
                         nullptr, 0);
        m_owner.SetActiveWindow();
        Pump();
    }

    // Runs the box; `act` gives the input that ends it once it is shown.
    INT_PTR Run(const std::function<void(int box)>& act, CWnd* owner = nullptr)
    {
        // Queued before DoModal, which doesn't return until the box has ended. Windows() is read
        // when the callback runs; by then the box is the newest window and so the last.
        m_backend.AtIdle([&] { act(m_backend.Windows().back()); });
        CDialog box(7, owner ? owner : &m_owner);
        return box.DoModal();
    }

    // The log belongs to the base class, so it exists before this window and outlives it.
    CLogWnd m_owner {&m_log, "owner"};
};

TEST_F(DialogTest, LaidOutInDialogUnitsAndCentredOverItsOwner)
{
    kesta::BackendRect r {};
    bool ownerEnabled = true;
    Run([&](int box) {
        r = m_backend.GetWindowRect(box);
        // Has to be read while the box is open. The variable starts as true, so a callback that
        // never ran would fail the check.
        ownerEnabled = m_owner.IsWindowEnabled() != FALSE;
        m_backend.Chord(0, VK_ESCAPE);
    });
    // 100 x 40 units at 7 x 13 base units: 175 x 65, plus the frame and caption.
    EXPECT_EQ(r.width, 175 + 6);
    EXPECT_EQ(r.height, 65 + 6 + 18);
    // The box is 181 x 89, which puts it at 100 + 109 = 209 and 50 + 105 = 155 after whole-number
    // division.
    EXPECT_EQ(r.x, 100 + (400 - 181) / 2);
    EXPECT_EQ(r.y, 50 + (300 - 89) / 2);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(m_owner.IsWindowEnabled());
}

TEST_F(DialogTest, CentredBoxIsKeptInsideTheWorkArea)
{
    CLogWnd corner(&m_log, "corner");
    // Plain centring would put the box at x 510 and y 416, with its edges at 691 and 505, outside
    // the 640 x 480 screen. It has to move back to 459 and 391.
    corner.CreateEx(0, AfxRegisterWndClass(0), "corner", WS_POPUP | WS_VISIBLE, 560, 440, 80, 40, nullptr, 0);
    kesta::BackendRect r {};
    Run(
        [&](int box) {
            r = m_backend.GetWindowRect(box);
            m_backend.Chord(0, VK_ESCAPE);
        },
        &corner);
    EXPECT_EQ(r.x, 640 - 181);
    EXPECT_EQ(r.y, 480 - 89);
}

// One way to end the box: act gets the backend and the box's window id, and result is what DoModal
// has to return.
struct EndCase {
    const char* name;
    std::function<void(kesta::HeadlessBackend&, int)> act;
    INT_PTR result;
};

class DialogEndTest : public DialogTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(DialogEndTest, EndsWithItsResult)
{
    EXPECT_EQ(Run([&](int box) { GetParam().act(m_backend, box); }), GetParam().result);
    // Only the owner is left. The focus is checked twice, as the framework sees it and as the
    // backend does.
    EXPECT_EQ(m_backend.Windows().size(), 1u);
    EXPECT_TRUE(m_owner.IsWindowEnabled());
    EXPECT_EQ(CWnd::GetFocus(), &m_owner);
    EXPECT_EQ(m_backend.Focused(), m_backend.Windows().front());
}

// The OK button sits at (3 + 17, 3 + 18 + 16) of the box, the Cancel button 79 pixels right.
INSTANTIATE_TEST_SUITE_P(
    Ends, DialogEndTest,
    ::testing::Values(
        EndCase {"Enter", [](kesta::HeadlessBackend& b, int) { b.Chord(0, VK_RETURN); }, IDOK},
        EndCase {"Escape", [](kesta::HeadlessBackend& b, int) { b.Chord(0, VK_ESCAPE); }, IDCANCEL},
        EndCase {"TabThenEnter",
                 [](kesta::HeadlessBackend& b, int) {
                     // Moves the focus from OK to Cancel, so Enter presses the focused button and
                     // not the default one.
                     b.Chord(0, VK_TAB);
                     b.Chord(0, VK_RETURN);
                 },
                 IDCANCEL},
        EndCase {"ClickOK", [](kesta::HeadlessBackend& b, int box) { b.Click(box, 30, 45); }, IDOK},
        EndCase {"ClickCancel", [](kesta::HeadlessBackend& b, int box) { b.Click(box, 110, 45); }, IDCANCEL},
        EndCase {"CloseBox", [](kesta::HeadlessBackend& b, int box) { b.Click(box, 181 - 13, 12); },
                 IDCANCEL},
        EndCase {"WindowManagerClose",
                 [](kesta::HeadlessBackend& b, int box) {
                     // The request comes as an event from the window system, without a click or a
                     // key.
                     b.Inject({kesta::BackendEventType::WindowClose, box});
                 },
                 IDCANCEL},
        EndCase {"AltF4", [](kesta::HeadlessBackend& b, int) { b.Chord(kesta::MOD_ALT, VK_F4); }, IDCANCEL}),
    CaseName());

TEST_F(DialogTest, QuitDuringTheModalLoopEndsItAndTheOuterLoop)
{
    const INT_PTR result = Run([&](int) { AfxPostQuitMessage(3); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(m_backend.Windows().size(), 1u);
    // The modal loop saw the quit first but must not swallow it: the outer pump still returns
    // FALSE and delivers the code 3.
    int code = 0;
    EXPECT_FALSE(AfxPumpUntilIdle(&code));
    EXPECT_EQ(code, 3);
}

TEST_F(DialogTest, OwnerInputIsDroppedWhileTheBoxIsOpen)
{
    // Taken before the box opens, while the owner is the only window.
    const int owner = m_backend.Windows().front();
    Take();
    Run([&](int) {
        m_backend.MouseDown(owner, 10, 10);
        m_backend.MouseUp(owner, 10, 10);
        // Escape waits for the next idle moment, so the two mouse events are handled while the box
        // is still open.
        m_backend.AtIdle([&] { m_backend.Chord(0, VK_ESCAPE); });
    });
    // Other lines, such as a returning focus, are allowed; only button presses and releases are
    // not.
    for (const std::string& line : Take())
        EXPECT_TRUE(line.find("down") == std::string::npos && line.find("up") == std::string::npos) << line;
}

} // namespace
