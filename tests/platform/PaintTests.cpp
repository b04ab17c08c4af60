// Paint: erase with the class background, the client edge, redraw on resize by class style,
// and what is drawn through a window's device context shows once the message is handled.

#include "FrameworkFixture.h"

#include "surface/DC.h"

namespace {

class PaintTest : public FrameworkFixture {
protected:
    std::uint32_t Screen(int x, int y) const
    {
        return m_backend.ScreenPixel(m_backend.Windows().front(), x, y);
    }
};

TEST_F(PaintTest, ClassBackgroundErasesAndAWindowWithoutOneStaysAsItWas)
{
    CLogWnd top(&m_log, "top");
    CreateTop(top, 0, 0, 0, 0, 200, 100);
    CLogWnd white(&m_log, "white");
    CreateChild(white, top, 0, COLOR_WINDOW + 1, 0, 10, 10, 50, 50, 1);
    CLogWnd grey(&m_log, "grey");
    CreateChild(grey, top, 0, COLOR_BTNFACE + 1, 0, 70, 10, 50, 50, 2);
    Pump();
    EXPECT_EQ(Screen(5, 5), 0x000000u); // the top has no background
    EXPECT_EQ(Screen(10, 10), 0xFFFFFFu);
    EXPECT_EQ(Screen(59, 59), 0xFFFFFFu);
    EXPECT_EQ(Screen(60, 60), 0x000000u);
    EXPECT_EQ(Screen(70, 10), 0xC0C0C0u);
    EXPECT_EQ(white.m_lastPaint.right, 50);
    EXPECT_EQ(white.m_lastPaint.bottom, 50);
}

TEST_F(PaintTest, ClientEdgeIsTwoSunkenPixels)
{
    CLogWnd top(&m_log, "top");
    CreateTop(top, 0, 0, 0, 0, 200, 100);
    CLogWnd view(&m_log, "view");
    CreateChild(view, top, 0, COLOR_WINDOW + 1, WS_EX_CLIENTEDGE, 10, 10, 100, 50, 1);
    Pump();
    struct Probe {
        int x, y;
        std::uint32_t colour;
    };
    const Probe probes[] = {
        {10, 10, 0x808080},  {50, 10, 0x808080},  {10, 40, 0x808080},  // outer top and left
        {11, 11, 0x000000},  {50, 11, 0x000000},  {11, 40, 0x000000},  // inner top and left
        {109, 59, 0xFFFFFF}, {50, 59, 0xFFFFFF},  {109, 30, 0xFFFFFF}, // outer bottom and right
        {108, 58, 0xC0C0C0}, {50, 58, 0xC0C0C0},  {108, 30, 0xC0C0C0}, // inner bottom and right
        {12, 12, 0xFFFFFF},  {107, 57, 0xFFFFFF},                      // the client area
        {9, 9, 0x000000},    {110, 60, 0x000000},                      // outside
    };
    for (const Probe& p : probes)
        EXPECT_EQ(Screen(p.x, p.y), p.colour) << p.x << "," << p.y;
    RECT client;
    view.GetClientRect(&client);
    EXPECT_EQ(client.right, 96);
    EXPECT_EQ(client.bottom, 46);
}

TEST_F(PaintTest, ResizeRedrawsAllWithClassStylesAndOnlyTheUncoveredPartWithout)
{
    CLogWnd top(&m_log, "top");
    CreateTop(top, 0, 0, 0, 0, 300, 200);
    CLogWnd redraw(&m_log, "redraw");
    CreateChild(redraw, top, CS_HREDRAW | CS_VREDRAW, COLOR_WINDOW + 1, 0, 0, 0, 100, 50, 1);
    CLogWnd plain(&m_log, "plain");
    CreateChild(plain, top, 0, COLOR_WINDOW + 1, 0, 150, 0, 100, 50, 2);
    Pump();
    redraw.MoveWindow(0, 0, 120, 50);
    plain.MoveWindow(150, 0, 120, 60);
    Pump();
    EXPECT_EQ(redraw.m_lastPaint.left, 0);
    EXPECT_EQ(redraw.m_lastPaint.right, 120);
    EXPECT_EQ(plain.m_lastPaint.left, 0); // the strips right of and below the old area
    EXPECT_EQ(plain.m_lastPaint.top, 0);
    EXPECT_EQ(plain.m_lastPaint.right, 120);
    EXPECT_EQ(plain.m_lastPaint.bottom, 60);
    plain.MoveWindow(150, 0, 130, 60);
    Pump();
    EXPECT_EQ(plain.m_lastPaint.left, 120);
    EXPECT_EQ(plain.m_lastPaint.bottom, 60);
}

TEST_F(PaintTest, DrawingThroughTheWindowDCShowsOnceTheMessageIsHandled)
{
    CLogWnd top(&m_log, "top");
    CreateTop(top, 0, 0, 0, 0, 100, 100);
    Pump();
    const int id = m_backend.Windows().front();
    const int presents = m_backend.PresentCount(id);
    CDC dc;
    dc.Attach(::GetDC(top.m_hWnd));
    EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 640);
    EXPECT_EQ(dc.GetDeviceCaps(VERTRES), 480);
    CBrush red(RGB(255, 0, 0));
    const CRect r(10, 10, 20, 20);
    dc.FillRect(&r, &red);
    EXPECT_EQ(Screen(15, 15), 0x000000u); // drawn, not yet shown
    m_backend.MouseMove(id, 1, 1);
    Pump();
    EXPECT_EQ(Screen(15, 15), 0xFF0000u);
    EXPECT_EQ(m_backend.PresentCount(id), presents + 1);
    // A message that draws nothing presents nothing.
    m_backend.MouseMove(id, 2, 2);
    Pump();
    EXPECT_EQ(m_backend.PresentCount(id), presents + 1);
    EXPECT_EQ(::ReleaseDC(top.m_hWnd, dc.Detach()), 1);
}

TEST_F(PaintTest, DeviceContextOfADestroyedWindowDrawsNowhere)
{
    CLogWnd top(&m_log, "top");
    CreateTop(top, 0, 0, 0, 0, 100, 100);
    HWND h = top.m_hWnd;
    CDC dc;
    dc.Attach(::GetDC(h));
    top.DestroyWindow();
    CBrush red(RGB(255, 0, 0));
    const CRect r(-1000, -1000, 1000, 1000);
    dc.FillRect(&r, &red); // the sanitizer build checks that nothing is written
    EXPECT_EQ(::ReleaseDC(h, dc.Detach()), 1);
    EXPECT_EQ(::ReleaseDC(h, nullptr), 0);
    EXPECT_EQ(::GetDC(h), nullptr);
}

TEST_F(PaintTest, ExposedWindowIsPaintedAgainWhole)
{
    CLogWnd top(&m_log, "top");
    CreateTop(top, 0, COLOR_WINDOW + 1, 0, 0, 100, 80);
    top.m_drawOnPaint = true;
    Pump();
    Take();
    m_backend.Inject({kesta::BackendEventType::WindowExposed, m_backend.Windows().front()});
    Pump();
    EXPECT_EQ(Take(), (std::vector<std::string> {"top: paint"}));
    EXPECT_EQ(top.m_lastPaint.right, 100);
    EXPECT_EQ(top.m_lastPaint.bottom, 80);
    EXPECT_EQ(Screen(1, 1), 0xFF0000u); // drawn through the paint context, presented
    EXPECT_EQ(Screen(50, 50), 0xFFFFFFu);
}

// What a message drew is presented as the rectangles it covered: a device context's fill, a
// paint context's erase and fill. After an expose or a resize the next present is of the whole
// window, even when the expose or the resize itself drew nothing.
TEST_F(PaintTest, PresentsHandOverWhatWasDrawnAndExposesAndResizesTheWholeWindow)
{
    CLogWnd top(&m_log, "top");
    CreateTop(top, 0, 0, 0, 0, 100, 100);
    CLogWnd child(&m_log, "child");
    CreateChild(child, top, 0, COLOR_WINDOW + 1, 0, 60, 50, 30, 20, 1);
    child.m_drawOnPaint = true;
    Pump();
    const int id = m_backend.Windows().front();
    // Each present since the last look, its rectangles as "x,y wxh"; "whole" for the window.
    const auto presents = [&] {
        std::vector<std::string> out;
        for (const auto& rects : m_backend.TakePresents(id)) {
            std::string text = rects.empty() ? "whole" : "";
            for (const kesta::BackendRect& r : rects)
                text += (text.empty() ? "" : " + ") + std::to_string(r.x) + "," + std::to_string(r.y) + " " +
                    std::to_string(r.width) + "x" + std::to_string(r.height);
            out.push_back(text);
        }
        return out;
    };
    presents();

    CDC dc;
    dc.Attach(::GetDC(top.m_hWnd));
    CBrush red(RGB(255, 0, 0));
    const CRect r(10, 10, 20, 25);
    dc.FillRect(&r, &red);
    m_backend.MouseMove(id, 1, 1);
    Pump();
    EXPECT_EQ(presents(), (std::vector<std::string> {"10,10 10x15"}));
    EXPECT_TRUE(m_backend.ScreenShowsDrawn(id));

    child.Invalidate(); // its erase and its 4 x 4 fill, in the top-level's coordinates
    Pump();
    EXPECT_EQ(presents(), (std::vector<std::string> {"60,50 30x20"}));
    EXPECT_TRUE(m_backend.ScreenShowsDrawn(id));

    m_backend.Inject({kesta::BackendEventType::WindowExposed, id});
    Pump();
    EXPECT_EQ(presents(), (std::vector<std::string> {"whole"})) << "the child's paint after the expose";
    EXPECT_TRUE(m_backend.ScreenShowsDrawn(id));

    // The window system resizes the window (to the size it had: the same pixels, all to be
    // shown again).
    kesta::BackendEvent resized;
    resized.type = kesta::BackendEventType::WindowResized;
    resized.window = id;
    resized.width = 100;
    resized.height = 100;
    m_backend.Inject(resized);
    Pump();
    EXPECT_EQ(presents(), (std::vector<std::string> {"whole"})) << "the child's paint after the resize";
    EXPECT_TRUE(m_backend.ScreenShowsDrawn(id));
    dc.FillRect(&r, &red);
    m_backend.MouseMove(id, 3, 3);
    Pump();
    EXPECT_EQ(presents(), (std::vector<std::string> {"10,10 10x15"}));
    EXPECT_EQ(::ReleaseDC(top.m_hWnd, dc.Detach()), 1);
}

TEST(HeadlessTextTest, BlockFontHasSevenByThirteenBaseUnits)
{
    kesta::HeadlessBackend backend;
    const int font = backend.OpenFont({"MS Sans Serif", 8, false});
    ASSERT_NE(font, 0);
    EXPECT_EQ(backend.OpenFont({"MS Sans Serif", 8, false}), font);
    EXPECT_EQ(backend.GetFontMetrics(font).height, 13);
    EXPECT_EQ(backend.GetFontMetrics(font).ascent, 10);
    EXPECT_EQ(backend.MeasureText(font, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"), 364);
    EXPECT_EQ(backend.OpenFont({"MS Sans Serif", 0, false}), 0);
    // Drawing is clipped to the clip rectangle and the target, whatever the position.
    std::vector<std::uint32_t> pixels(20 * 20, 0);
    const kesta::BackendPixels target {pixels.data(), 20, 20, 20};
    backend.DrawText(font, "WW", -3, 5, 0x123456, target, {0, 0, 10, 20});
    backend.DrawText(font, "W", 100000, -100000, 0x123456, target, {-50, -50, 500, 500});
    EXPECT_EQ(pixels[7 * 20 + 0], 0x123456u); // first glyph's columns -2..2, clipped at 0
    EXPECT_EQ(pixels[7 * 20 + 3], 0u);        // the gap between glyphs
    EXPECT_EQ(pixels[7 * 20 + 5], 0x123456u); // second glyph from column 5
    EXPECT_EQ(pixels[7 * 20 + 10], 0u);       // beyond the clip
    EXPECT_EQ(pixels[6 * 20 + 5], 0u);        // above the glyph box (rows 7..14)
}

} // namespace
