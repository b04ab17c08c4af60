// The whole shell on a dense screen (headless): the same run at scale 1, 2 and 3 gives the same
// desktop geometry, the frame and the About box S times as large on the screen with every
// pixel of the unscaled picture an S x S block there (text aside: the block font's glyphs at S
// times the size are not exact blocks of the small ones), and pointer positions divided by S.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DesktopFixture.h"
#include "app/EmulatorApp.h"
#include "app/MainFrame.h"
#include "app/Resource.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

constexpr int kMenuBar = 19;
constexpr int kEdge = 2;

// One whole picture of a backend window.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

Picture Take(const kesta::HeadlessBackend& backend, int window)
{
    Picture p;
    const kesta::BackendRect r = const_cast<kesta::HeadlessBackend&>(backend).GetWindowRect(window);
    p.width = r.width;
    p.height = r.height;
    p.pixels.reserve(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height));
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            p.pixels.push_back(backend.ScreenPixel(window, x, y));
    return p;
}

// What one run shows and reports.
struct ShellRun {
    kesta::BackendRect frame;
    kesta::BackendRect box;
    Picture frameShot;
    Picture boxShot;
    std::vector<std::string> windows; // the emulated windows' places and sizes in desktop pixels
    int displayWidth = 0;
    int displayHeight = 0;
};

// The shell at `scale` on a screen `scale` times 1024 x 768: two new windows, the top one
// dragged by its title bar from (180, 170) to (230, 250) in desktop pixels (given to the
// backend in screen pixels, at the middle of the desktop pixel), then the About box.
ShellRun RunAt(int scale)
{
    ResetProcessState();
    kesta::HeadlessBackend backend(1024 * scale, 768 * scale);
    auto app = std::make_unique<CEmulatorApp>();
    AfxSetScale(scale);
    ShellRun run;
    EXPECT_TRUE(AfxWinInit(&backend, &KestaResources()));
    EXPECT_TRUE(app->InitInstance());
    const int frame = backend.Windows().front();
    AfxPumpUntilIdle();
    for (int i = 0; i < 2; ++i) {
        backend.Chord(kesta::MOD_ALT, 'N');
        AfxPumpUntilIdle();
    }
    const auto at = [&](int v, int offset) { return (v + offset) * scale + scale / 2; };
    backend.MouseDown(frame, at(180, kEdge), at(170, kMenuBar + kEdge));
    backend.MouseMove(frame, at(230, kEdge), at(250, kMenuBar + kEdge));
    backend.MouseUp(frame, at(230, kEdge), at(250, kMenuBar + kEdge));
    AfxPumpUntilIdle();
    if (const CDesktop* desktop = static_cast<CMainFrame*>(AfxGetMainWnd())->Desktop()) {
        // The back buffer has the screen's size as the program is told it.
        run.displayWidth = desktop->BackBuffer()->GetDeviceCaps(HORZRES);
        run.displayHeight = desktop->BackBuffer()->GetDeviceCaps(VERTRES);
        for (CWindowController* c : desktop->Windows())
            run.windows.push_back(
                std::to_string(c->m_pWindow->m_x) + "," + std::to_string(c->m_pWindow->m_y) + " " +
                std::to_string(c->m_pWindow->m_width) + "x" + std::to_string(c->m_pWindow->m_height));
    }
    backend.AtIdle([&] {
        const int box = backend.Windows().back();
        run.box = backend.GetWindowRect(box);
        run.boxShot = Take(backend, box);
        backend.Chord(0, VK_ESCAPE);
    });
    backend.Chord(kesta::MOD_ALT, 'A');
    AfxPumpUntilIdle();
    run.frame = backend.GetWindowRect(frame);
    run.frameShot = Take(backend, frame);
    AfxWinTerm();
    AfxSetScale(1);
    app.reset();
    return run;
}

// Every pixel of `small` whose neighbours up to two pixels away share its colour is an S x S
// block of that colour in `big`: fills, lines and edges land where the unscaled layout puts
// them, times S. (The block font's glyphs at S times the size start up to 4 screen pixels
// from S times their small places, so only text gets that margin.)
// Returns the number of blocks that differ, with the first few described.
int BlocksDiffering(const Picture& small, const Picture& big, int scale, std::string* first)
{
    int differ = 0;
    for (int y = 2; y + 2 < small.height; ++y)
        for (int x = 2; x + 2 < small.width; ++x) {
            const std::uint32_t c = small.At(x, y);
            bool uniform = true;
            for (int dy = -2; dy <= 2 && uniform; ++dy)
                for (int dx = -2; dx <= 2 && uniform; ++dx)
                    uniform = small.At(x + dx, y + dy) == c;
            if (!uniform)
                continue;
            for (int by = 0; by < scale; ++by)
                for (int bx = 0; bx < scale; ++bx)
                    if (big.At(x * scale + bx, y * scale + by) != c) {
                        if (++differ <= 3) {
                            char text[80];
                            std::snprintf(text, sizeof text, " (%d,%d) %06x not %06x", x, y,
                                          big.At(x * scale + bx, y * scale + by), c);
                            *first += text;
                        }
                        by = bx = scale;
                    }
        }
    return differ;
}

// Whether the pixel of `small` at (x, y) is an S x S block of its colour in `big`.
bool IsBlock(const Picture& small, const Picture& big, int scale, int x, int y)
{
    for (int by = 0; by < scale; ++by)
        for (int bx = 0; bx < scale; ++bx)
            if (big.At(x * scale + bx, y * scale + by) != small.At(x, y))
                return false;
    return true;
}

class ScaledShellTest : public ::testing::TestWithParam<int> {};

TEST_P(ScaledShellTest, TheUnscaledPictureInBlocksWithTheDesktopInItsOwnPixels)
{
    const int s = GetParam();
    const ShellRun one = RunAt(1);
    const ShellRun scaled = RunAt(s);
    // The program sees the same screen, the same windows and the same drag in desktop pixels.
    EXPECT_EQ(scaled.displayWidth, 1024);
    EXPECT_EQ(scaled.displayHeight, 768);
    ASSERT_EQ(scaled.windows.size(), 2u);
    ASSERT_EQ(one.windows.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(scaled.windows[i], one.windows[i]) << "window " << i;
    EXPECT_EQ(one.windows[0], "210,240 200x150") << "the drag moved the top window by (50, 80)";
    // The window system's windows are S times as large, at S times the place.
    EXPECT_EQ(scaled.frame.width, one.frame.width * s);
    EXPECT_EQ(scaled.frame.height, one.frame.height * s);
    EXPECT_EQ(scaled.box.x, one.box.x * s);
    EXPECT_EQ(scaled.box.y, one.box.y * s);
    EXPECT_EQ(scaled.box.width, one.box.width * s);
    EXPECT_EQ(scaled.box.height, one.box.height * s);
    std::string where;
    EXPECT_EQ(BlocksDiffering(one.frameShot, scaled.frameShot, s, &where), 0) << "frame at" << where;
    where.clear();
    EXPECT_EQ(BlocksDiffering(one.boxShot, scaled.boxShot, s, &where), 0) << "About box at" << where;
    // The box's 3-pixel frame, one-pixel lines each S pixels wide, all the way round.
    int frameBlocks = 0;
    for (int y = 0; y < one.boxShot.height; ++y)
        for (int x = 0; x < one.boxShot.width; ++x) {
            const bool edge = x < 3 || y < 3 || x >= one.boxShot.width - 3 || y >= one.boxShot.height - 3;
            if (edge && !IsBlock(one.boxShot, scaled.boxShot, s, x, y))
                ++frameBlocks;
        }
    EXPECT_EQ(frameBlocks, 0);
    // The menu bar is S times as high: its face down to row 19 S - 1, the frame's client below.
    EXPECT_EQ(scaled.frameShot.At(0, kMenuBar * s - 1), one.frameShot.At(0, kMenuBar - 1));
    EXPECT_EQ(scaled.frameShot.At(0, kMenuBar * s), one.frameShot.At(0, kMenuBar));
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledShellTest, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return "S" + std::to_string(param.param);
                         });

} // namespace
