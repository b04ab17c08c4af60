// The About box: a modal second top-level window over the frame.

#include "AppFixture.h"
#include "tests/support/CaseName.h"

namespace {

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kFace = 0xC0C0C0;
constexpr std::uint32_t kNavy = 0x000080;
constexpr std::uint32_t kWhite = 0xFFFFFF;

class AboutBoxTest : public AppFixture {
protected:
    // The box is the one window that is not the frame.
    int Box() const
    {
        for (int id : m_backend.Windows())
            if (id != m_frame)
                return id;
        return 0;
    }
    std::uint32_t BoxPixel(int x, int y) const { return m_backend.ScreenPixel(Box(), x, y); }

    // Opens the box; `whileOpen` runs inside its modal loop once it has been painted and must
    // give the input that ends it.
    void RunAbout(const std::function<void()>& whileOpen)
    {
        bool ran = false;
        m_backend.AtIdle([&] {
            ran = true;
            whileOpen();
        });
        m_backend.Chord(kesta::MOD_ALT, 'A');
        ASSERT_TRUE(Pump());
        ASSERT_TRUE(ran);
        EXPECT_EQ(Box(), 0) << "the box is still open";
    }

    std::size_t CommandsToBox(WPARAM id) const
    {
        std::size_t n = 0;
        for (const SpiedMessage& m : m_spy)
            if (m.message == WM_COMMAND && !m.toFrame && m.wParam == id)
                ++n;
        return n;
    }
};

TEST_F(AboutBoxTest, ModalCentredCaptionedWithItsFourControls)
{
    NewWindow();
    RunAbout([&] {
        const int box = Box();
        ASSERT_NE(box, 0);
        EXPECT_EQ(m_backend.Title(box), "About Orbelin ");
        EXPECT_EQ(m_backend.ModalOwner(box), m_frame);
        EXPECT_EQ(m_backend.Focused(), box);
        EXPECT_FALSE(Frame()->IsWindowEnabled());
        EXPECT_EQ(GetDlgCtrlID(::GetFocus()), IDOK);
        // 235 x 55 dialog units at 7 x 13 base units, plus a 3-pixel frame and an 18-pixel
        // caption, centred over the 1024 x 768 frame.
        const kesta::BackendRect r = m_backend.GetWindowRect(box);
        EXPECT_EQ(r.width, 411 + 6);
        EXPECT_EQ(r.height, 89 + 6 + 18);
        EXPECT_EQ(r.x, (1024 - r.width) / 2);
        EXPECT_EQ(r.y, (768 - r.height) / 2);
        // Caption: navy with the title in white.
        EXPECT_EQ(BoxPixel(5, 10), kNavy);
        EXPECT_EQ(BoxPixel(7, 7), kWhite);
        // The icon at (11, 17) dialog units: its black edge, blue title bar, yellow client, and
        // the dialog face through its mask.
        EXPECT_EQ(BoxPixel(22, 50), kBlack);
        EXPECT_EQ(BoxPixel(23, 51), kNavy);
        EXPECT_EQ(BoxPixel(23, 54), 0xFFFF00u);
        EXPECT_EQ(BoxPixel(22, 49), kFace);
        // "Orbelin Version 1.2" at (40, 10) and the copyright notice at (40, 25).
        EXPECT_EQ(BoxPixel(74, 39), kBlack);
        EXPECT_EQ(BoxPixel(73, 39), kFace);
        EXPECT_EQ(BoxPixel(74, 64), kBlack);
        // "OK", the default button at (178, 7): its black frame, its face and its text.
        EXPECT_EQ(BoxPixel(315, 32), kBlack);
        EXPECT_EQ(BoxPixel(320, 34), kFace);
        EXPECT_EQ(BoxPixel(353, 39), kBlack);
        m_backend.Chord(0, VK_ESCAPE);
    });
}

TEST_F(AboutBoxTest, FrameGetsNoInputButStillPaintsWhileTheBoxIsOpen)
{
    NewWindow();
    NewWindow();
    const CEmulatedWindow& top = Window(0);
    RunAbout([&] {
        // A press on a window of the desktop, Ctrl+F4, a click on "New window": nothing.
        m_backend.MouseDown(m_frame, top.m_x + 40, top.m_y + 30);
        m_backend.MouseUp(m_frame, top.m_x + 40, top.m_y + 30);
        m_backend.KeyDown(VK_CONTROL);
        m_backend.KeyDown(VK_F4);
        m_backend.Click(m_frame, 80, 9);
        // Paints still reach the view: the frame uncovered repaints the desktop.
        const std::size_t paints = ToView(WM_PAINT).size();
        m_backend.Inject({kesta::BackendEventType::WindowExposed, m_frame});
        m_backend.AtIdle([&, paints] {
            EXPECT_GT(ToView(WM_PAINT).size(), paints);
            EXPECT_EQ(WindowCount(), 2u);
            EXPECT_EQ(Window(0).m_state, WST_ACTIVE);
            EXPECT_TRUE(ToView(WM_LBUTTONDOWN).empty());
            m_backend.KeyUp(VK_F4);
            m_backend.KeyUp(VK_CONTROL);
            m_backend.Chord(0, VK_RETURN);
        });
    });
    EXPECT_EQ(WindowCount(), 2u);
}

enum class Ending { Enter, Escape, ClickOK, SpaceOnOK, CloseBox };

struct EndCase {
    const char* name;
    Ending how;
    WPARAM command;
};

class AboutEndingTest : public AboutBoxTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(AboutEndingTest, ClosesAndGivesTheFocusBackToTheView)
{
    NewWindow();
    const std::size_t paints = ToView(WM_PAINT).size();
    std::vector<std::uint32_t> before;
    for (int y = 300; y < 460; y += 3)
        for (int x = 290; x < 740; x += 3)
            before.push_back(Screen(x, y));

    RunAbout([&] {
        const int box = Box();
        switch (GetParam().how) {
        case Ending::Enter: m_backend.Chord(0, VK_RETURN); break;
        case Ending::Escape: m_backend.Chord(0, VK_ESCAPE); break;
        case Ending::ClickOK: m_backend.Click(box, 359, 43); break;
        case Ending::SpaceOnOK: m_backend.Chord(0, VK_SPACE); break;
        case Ending::CloseBox: m_backend.Click(box, 404, 12); break;
        }
    });
    EXPECT_EQ(CommandsToBox(GetParam().command), 1u);
    EXPECT_TRUE(Frame()->IsWindowEnabled());
    EXPECT_EQ(m_backend.Focused(), m_frame);
    ASSERT_NE(CWnd::GetFocus(), nullptr);
    EXPECT_EQ(CWnd::GetFocus()->GetDlgCtrlID(), static_cast<int>(AFX_IDW_PANE_FIRST));
    // The part of the view the box covered was repainted; the desktop is as it was.
    EXPECT_GT(ToView(WM_PAINT).size(), paints);
    std::size_t i = 0;
    for (int y = 300; y < 460; y += 3)
        for (int x = 290; x < 740; x += 3)
            ASSERT_EQ(Screen(x, y), before[i++]) << x << "," << y;
    // Keys reach the desktop again.
    CtrlF4();
    EXPECT_EQ(WindowCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Endings, AboutEndingTest,
                         ::testing::Values(EndCase {"Enter", Ending::Enter, IDOK},
                                           EndCase {"Escape", Ending::Escape, IDCANCEL},
                                           EndCase {"ClickOK", Ending::ClickOK, IDOK},
                                           EndCase {"SpaceOnOK", Ending::SpaceOnOK, IDOK},
                                           EndCase {"CloseBox", Ending::CloseBox, IDCANCEL}),
                         CaseName());

TEST_F(AboutBoxTest, PressOnOKReleasedElsewhereDoesNotClose)
{
    RunAbout([&] {
        const int box = Box();
        m_backend.MouseDown(box, 359, 43);
        m_backend.MouseMove(box, 200, 80);
        m_backend.MouseUp(box, 200, 80);
        m_backend.AtIdle([&] {
            EXPECT_NE(Box(), 0);
            EXPECT_EQ(CommandsToBox(IDOK), 0u);
            m_backend.Chord(0, VK_ESCAPE);
        });
    });
}

// The caption moves the box: it follows the pointer from the press to the release, each move
// taken where the window is by then, and the box goes on working at its new place.
TEST_F(AboutBoxTest, CaptionDragMovesTheBox)
{
    RunAbout([&] {
        const int box = Box();
        const kesta::BackendRect start = m_backend.GetWindowRect(box);
        m_backend.MouseDown(box, 40, 10);
        m_backend.MouseMove(box, 140, 60); // 100 right, 50 down
        m_backend.AtIdle([&, box, start] {
            kesta::BackendRect r = m_backend.GetWindowRect(box);
            EXPECT_EQ(r.x, start.x + 100);
            EXPECT_EQ(r.y, start.y + 50);
            m_backend.MouseMove(box, 40 - 300, 10 - 200); // from where it is now: 300 left, 200 up
            m_backend.MouseUp(box, 40 - 300, 10 - 200);
            m_backend.AtIdle([&, box] { m_backend.MouseMove(box, 60, 10); }); // released: no longer carried
            m_backend.AtIdle([&, box, start] {
                const kesta::BackendRect end = m_backend.GetWindowRect(box);
                EXPECT_EQ(end.x, start.x - 200);
                EXPECT_EQ(end.y, start.y - 150);
                EXPECT_EQ(end.width, start.width);
                EXPECT_EQ(end.height, start.height);
                EXPECT_EQ(BoxPixel(5, 10), kNavy); // still active and painted
                EXPECT_EQ(BoxPixel(315, 32), kBlack);
                m_backend.Click(box, 359, 43); // OK, at the same place in the box
            });
        });
    });
    EXPECT_GE(CommandsToBox(IDOK), 1u);
}

// Only the caption carries the box: a press on its face or its close box does not.
TEST_F(AboutBoxTest, PressOutsideTheCaptionDoesNotMoveTheBox)
{
    RunAbout([&] {
        const int box = Box();
        const kesta::BackendRect start = m_backend.GetWindowRect(box);
        m_backend.MouseDown(box, 200, 80);
        m_backend.MouseMove(box, 300, 120);
        m_backend.MouseUp(box, 300, 120);
        const int closeX = start.width - 3 - 2 - 8;
        m_backend.MouseDown(box, closeX, 10);
        m_backend.MouseMove(box, closeX - 100, 10);
        m_backend.MouseUp(box, closeX - 100, 10);
        m_backend.AtIdle([&, box, start] {
            const kesta::BackendRect r = m_backend.GetWindowRect(box);
            EXPECT_EQ(r.x, start.x);
            EXPECT_EQ(r.y, start.y);
            m_backend.Chord(0, VK_ESCAPE);
        });
    });
}

TEST_F(AboutBoxTest, EachOpeningShowsAFreshBox)
{
    int first = 0;
    RunAbout([&] {
        first = Box();
        m_backend.Chord(0, VK_ESCAPE);
    });
    RunAbout([&] {
        EXPECT_NE(Box(), first);
        EXPECT_EQ(GetDlgCtrlID(::GetFocus()), IDOK);
        EXPECT_EQ(BoxPixel(315, 32), kBlack);
        m_backend.Chord(0, VK_RETURN);
    });
}

TEST_F(AboutBoxTest, EndOfSessionWhileTheBoxIsOpenEndsTheProgram)
{
    NewWindow();
    m_backend.AtIdle([&] { m_backend.Inject({kesta::BackendEventType::Quit, 0}); });
    m_backend.Chord(kesta::MOD_ALT, 'A');
    EXPECT_FALSE(Pump());
    EXPECT_EQ(m_exitCode, 0);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_TRUE(m_backend.Windows().empty());
}

TEST_F(AboutBoxTest, MissingTemplateShowsNothing)
{
    CDialog missing(999);
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_EQ(m_backend.Windows().size(), 1u);
    EXPECT_TRUE(Frame()->IsWindowEnabled());
}

TEST_F(AboutBoxTest, MenuItemOpensTheBox)
{
    m_backend.AtIdle([&] {
        EXPECT_NE(Box(), 0);
        m_backend.Chord(0, VK_ESCAPE);
    });
    m_backend.Click(m_frame, 150, 9);
    ASSERT_TRUE(Pump());
    EXPECT_EQ(Box(), 0);
}

} // namespace
