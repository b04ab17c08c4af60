// Start-up, the two windows as they are created, the first paint, the icon data, teardown.

#include "AppFixture.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kGray = 0xC0C0C0;
constexpr std::uint32_t kShadow = 0x808080;

class StartupTest : public AppFixture {};

TEST_F(StartupTest, FrameIsABorderlessMaximizedPopupWithTheViewFocused)
{
    CMainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetStyle() & ~WS_VISIBLE, 0x81000000u);
    EXPECT_EQ(frame->GetExStyle() & WS_EX_CLIENTEDGE, 0u);
    EXPECT_TRUE(m_backend.IsVisible(m_frame));
    EXPECT_TRUE(m_backend.IsMaximized(m_frame));
    EXPECT_EQ(m_backend.Title(m_frame), "Kesta");
    EXPECT_EQ(m_backend.Focused(), m_frame);

    CWnd* view = CWnd::GetFocus();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDlgCtrlID(), static_cast<int>(AFX_IDW_PANE_FIRST));
    EXPECT_EQ(view->GetParentFrame(), frame);
    EXPECT_EQ(view->GetStyle(), WS_CHILD | WS_VISIBLE);
    EXPECT_NE(view->GetExStyle() & WS_EX_CLIENTEDGE, 0u);
    // The view fills the client area below the menu bar; its client area is inside the edge.
    RECT client;
    view->GetClientRect(&client);
    EXPECT_EQ(client.right, 1024 - 2 * kEdge);
    EXPECT_EQ(client.bottom, 768 - kMenuBar - 2 * kEdge);
}

TEST_F(StartupTest, FirstPaintShowsMenuBarAndWindowColouredViewInsideSunkenEdge)
{
    // The menu bar: grey, "Exit" in block glyphs from x = 8 with its x underlined.
    EXPECT_EQ(m_backend.ScreenPixel(m_frame, 600, 5), kGray);
    EXPECT_EQ(m_backend.ScreenPixel(m_frame, 9, 5), kBlack);   // 'E'
    EXPECT_EQ(m_backend.ScreenPixel(m_frame, 8, 5), kGray);    // left of the glyph
    EXPECT_EQ(m_backend.ScreenPixel(m_frame, 15, 14), kBlack); // underline under 'x'
    EXPECT_EQ(m_backend.ScreenPixel(m_frame, 14, 14), kGray);  // not under 'E'
    // The sunken edge: shadow and dark shadow at the top left, highlight and light at the
    // bottom right; inside it the window colour.
    EXPECT_EQ(Screen(0, 0), kShadow);
    EXPECT_EQ(Screen(1, 1), kBlack);
    EXPECT_EQ(Screen(1023, 748), kWhite);
    EXPECT_EQ(Screen(1022, 747), kGray);
    EXPECT_EQ(Screen(2, 2), kWhite);
    EXPECT_EQ(Screen(1021, 746), kWhite);
    EXPECT_EQ(Screen(500, 300), kWhite);
}

class WorkAreaTest : public AppFixture {
    void BeforeStart() override { m_backend.SetWorkArea({0, 30, 1024, 700}); }
};

TEST_F(WorkAreaTest, FrameCoversTheWorkAreaNotTheWholeDisplay)
{
    const kesta::BackendRect r = m_backend.GetWindowRect(m_frame);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 30);
    EXPECT_EQ(r.width, 1024);
    EXPECT_EQ(r.height, 700);
    EXPECT_EQ(Screen(1023, 700 - kMenuBar - 1), kWhite); // bottom-right corner of the edge
}

// The panel at the top goes away: the frame, maximized, takes the whole display (moved up and
// grown), its view follows, and a window dragged into the new part is drawn there.
TEST_F(WorkAreaTest, FrameFollowsTheWorkAreaWhenAPanelGoesAway)
{
    NewWindow();
    m_backend.SetWorkArea({0, 0, 1024, 768});
    Pump();
    const kesta::BackendRect r = m_backend.GetWindowRect(m_frame);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.height, 768);
    CRect frame;
    AfxGetMainWnd()->GetWindowRect(&frame);
    EXPECT_EQ(frame.top, 0);
    EXPECT_EQ(frame.bottom, 768);
    EXPECT_EQ(Screen(1021, 768 - kMenuBar - 3), kWhite); // the view's last pixel inside its edge
    const CEmulatedWindow& w = Window(0);
    // Dragged by its title bar until its bottom row lies in the 30 new rows.
    const int dy = 768 - kMenuBar - 8 - (w.m_y + w.m_titleHeight + w.m_height);
    const int x = w.m_x + 40;
    const int y = w.m_y + 10;
    Press(x, y);
    MoveTo(x, y + dy);
    Release(x, y + dy);
    Pump();
    const int bottom = w.m_y + w.m_titleHeight + w.m_height - 8;
    ASSERT_GE(bottom, 700 - kMenuBar);
    EXPECT_EQ(Screen(w.m_x + 10, bottom), PixelFromColor(w.m_clientColor));
}

// Every row of every icon image is as wide as the image says, so drawing it reads no further.
TEST_F(StartupTest, IconImagesAreWellFormed)
{
    const IconResource* icon = AfxFindIcon(128);
    ASSERT_NE(icon, nullptr);
    ASSERT_FALSE(icon->images.empty());
    for (const IconImage& image : icon->images) {
        ASSERT_EQ(image.rows.size(), static_cast<std::size_t>(image.height));
        for (const char* row : image.rows)
            EXPECT_EQ(std::string(row).size(), static_cast<std::size_t>(image.width));
    }
}

TEST_F(StartupTest, ExitBeforeAnyNewWindowEndsWithNothingToGiveBack)
{
    m_backend.Chord(kesta::MOD_ALT, 'X');
    EXPECT_FALSE(Pump());
    EXPECT_EQ(m_exitCode, 0);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_TRUE(m_backend.Windows().empty());
}

TEST_F(StartupTest, ExitWithWindowsOpenDeletesThemAllWithTheFrame)
{
    NewWindow();
    NewWindow();
    ASSERT_EQ(WindowCount(), 2u);
    m_backend.Chord(kesta::MOD_ALT, 'X');
    EXPECT_FALSE(Pump());
    EXPECT_EQ(m_exitCode, 0);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_TRUE(m_backend.Windows().empty());
    // The frame went after its window: the sanitizer build checks that the device context
    // was given back before the desktop deleted its wrapper, and that nothing leaked.
}

TEST(StartupFailureTest, FrameThatCannotBeCreatedEndsStartUp)
{
    ResetProcessState();
    kesta::HeadlessBackend backend;
    backend.FailNextCreateWindow();
    CEmulatorApp app;
    ASSERT_TRUE(AfxWinInit(&backend, &KestaResources()));
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_TRUE(backend.Windows().empty());
    int code = -1;
    EXPECT_FALSE(AfxPumpUntilIdle(&code)); // the loop was asked to end
    AfxWinTerm();
}

} // namespace
