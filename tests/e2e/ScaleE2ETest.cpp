// The real kesta on a dense screen: Xvfb at 3840x2160 with Xft.dpi 192, where kesta picks scale
// 2 by itself, and the same display with KESTA_SCALE=1 and 3. Probes and input are in desktop
// pixels (KestaSession multiplies them by the scale, and a probe checks its whole block), so the
// checks are those of the unscaled tests, each at its place times S.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "tests/e2e/KestaSession.h"

namespace e2e {
namespace {

constexpr int kDenseWidth = 3840;
constexpr int kDenseHeight = 2160;
constexpr const char* kDpi192 = "Xft.dpi:\t192\n";

struct ScaleCase {
    const char* name;
    std::vector<std::string> env;
    int scale;
};

class ScaledE2E : public ::testing::TestWithParam<ScaleCase> {
protected:
    void SetUp() override
    {
        if (!HaveProgram("Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
        ASSERT_TRUE(HaveProgram("xdotool")) << "xdotool is not installed (scripts/deps.sh installs it)";
        const std::string folder = std::string("Scaled_") + GetParam().name;
        KestaStart how;
        how.env = GetParam().env;
        how.xResources = kDpi192;
        how.scale = GetParam().scale;
        ASSERT_TRUE(m_kesta.StartWith(kDenseWidth, kDenseHeight, folder, how)) << m_kesta.Error();
    }
    void TearDown() override
    {
        if (HasFailure() && m_kesta.X().DisplayName().size())
            m_kesta.Save(m_kesta.Grab(), "failure");
    }
    KestaSession m_kesta;
};

// Aligned S x S blocks of the menu bar's text that hold more than one colour: none where the
// text were drawn small and magnified, many where it is drawn at the screen's resolution.
int MixedTextBlocks(const Shot& shot, int s)
{
    int mixed = 0;
    for (int by = 0; by + s <= kMenuBarHeight * s; by += s)
        for (int bx = 0; bx + s <= 200 * s; bx += s) {
            const Rgb first = shot.At(bx, by);
            bool differs = false;
            for (int y = by; y < by + s && !differs; ++y)
                for (int x = bx; x < bx + s && !differs; ++x)
                    differs = shot.At(x, y) != first;
            mixed += differs ? 1 : 0;
        }
    return mixed;
}

TEST_P(ScaledE2E, TheDesktopAtItsPlacesTimesTheScale)
{
    const int s = GetParam().scale;
    const int width = kDenseWidth / s; // the desktop's screen in desktop pixels
    const int height = kDenseHeight / s;
    const Shot start = m_kesta.Grab();
    // The menu bar is S times its unscaled height: face down to screen row 19 S - 1.
    for (int y = 0; y < kMenuBarHeight * s; ++y)
        ASSERT_EQ(start.At(kDenseWidth - 10 * s, y), kMenuBarFace) << "screen row " << y;
    EXPECT_NE(start.At(kDenseWidth - 10 * s, kMenuBarHeight * s), kMenuBarFace);
    if (s > 1) {
        EXPECT_GT(MixedTextBlocks(start, s), 20) << "the menu bar's text has edges finer than its blocks";
    }
    m_kesta.Save(start, "start");

    // Alt+N: the first window at (110, 110), 200 x 172 desktop pixels: 200 S x 172 S on the screen.
    ASSERT_TRUE(m_kesta.Key("alt+n"));
    ASSERT_TRUE(m_kesta.WaitProbes(WindowProbes(110, 110, kActiveTitle, kClient1), "new-window"))
        << m_kesta.Error();
    const Shot one = m_kesta.Grab();
    const int top = (kMenuBarHeight + 110) * s;
    const int rowInClient = (kMenuBarHeight + 110 + 60) * s;
    EXPECT_EQ(one.At(110 * s, rowInClient), kBlack) << "left edge";
    EXPECT_EQ(one.At(110 * s - 1, rowInClient), kWhite);
    EXPECT_EQ(one.At(310 * s - 1, rowInClient), kBlack) << "right edge: 200 S wide";
    EXPECT_EQ(one.At(310 * s, rowInClient), kWhite);
    EXPECT_EQ(one.At(200 * s, top), kBlack) << "top edge";
    EXPECT_EQ(one.At(200 * s, top - 1), kWhite);
    EXPECT_EQ(one.At(200 * s, top + 172 * s - 1), kBlack) << "bottom edge: 172 S high";
    EXPECT_EQ(one.At(200 * s, top + 172 * s), kWhite);

    // A title-bar drag of 100 S screen pixels moves the window 100 desktop pixels.
    ASSERT_TRUE(m_kesta.Press(110 + 52, 110 + 12));
    ASSERT_TRUE(m_kesta.MoveTo(110 + 52 + 100, 110 + 12));
    ASSERT_TRUE(m_kesta.Release());
    ASSERT_TRUE(m_kesta.WaitProbes(WindowProbes(210, 110, kActiveTitle, kClient1), "dragged"))
        << m_kesta.Error();
    ASSERT_TRUE(m_kesta.WaitProbes({{150, 150, kWhite}}, "old-place")) << m_kesta.Error();

    // The grip, aimed 2 desktop pixels right of and below its drawn place; the release puts the
    // right edge and the client area's bottom at the reported pointer, 2 up and left of it.
    ASSERT_TRUE(m_kesta.Press(210 + 190 + 2, 110 + 160 + 2));
    ASSERT_TRUE(m_kesta.MoveTo(210 + 150 + 2, 110 + 22 + 110 + 2));
    ASSERT_TRUE(m_kesta.Release());
    ASSERT_TRUE(m_kesta.WaitProbes(WindowProbes(210, 110, kActiveTitle, kClient1, 150, 110), "resized"))
        << m_kesta.Error();

    // The close button of the 150-wide window, aimed 2 pixels right of and below its middle.
    ASSERT_TRUE(m_kesta.Click(210 + 139 + 2, 110 + 10 + 2));
    ASSERT_TRUE(m_kesta.WaitProbes({{210 + 70, 110 + 10, kWhite}, {210 + 70, 110 + 80, kWhite}}, "closed"))
        << m_kesta.Error();

    // The About box: centred over the frame at S times its size.
    const Shot before = m_kesta.Grab();
    ASSERT_TRUE(m_kesta.Key("alt+a"));
    Shot open;
    const int cx = kDenseWidth / 2;
    const int cy = kDenseHeight / 2;
    ASSERT_TRUE(m_kesta.WaitScreen([&](const Shot& shot) { return shot.At(cx, cy) != before.At(cx, cy); },
                                   "about-open", 10s, &open))
        << m_kesta.Error();
    int left = kDenseWidth, right = -1, boxTop = kDenseHeight, bottom = -1;
    for (int y = 0; y < kDenseHeight; ++y)
        for (int x = 0; x < kDenseWidth; ++x)
            if (open.At(x, y) != before.At(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                boxTop = std::min(boxTop, y);
                bottom = std::max(bottom, y);
            }
    m_kesta.Save(open, "about");
    const int boxW = right - left + 1;
    const int boxH = bottom - boxTop + 1;
    EXPECT_EQ(left % s, 0);
    EXPECT_EQ(boxTop % s, 0);
    EXPECT_EQ(boxW % s, 0) << boxW;
    EXPECT_EQ(boxH % s, 0) << boxH;
    EXPECT_GT(boxW / s, 300) << "about 411 desktop pixels wide";
    EXPECT_LT(boxW / s, 520);
    // Centred in desktop pixels: the unscaled rule (w - box) / 2, times S.
    EXPECT_EQ(left, (width - boxW / s) / 2 * s);
    EXPECT_EQ(boxTop, (height - boxH / s) / 2 * s);
    // Its caption's navy starts 3 S below and right of its corner: the 3-pixel frame, S-pixel lines.
    EXPECT_EQ(open.At(left + 3 * s, boxTop + 3 * s), MakeRgb(0, 0, 128));
    EXPECT_NE(open.At(left + 3 * s - 1, boxTop + 3 * s), MakeRgb(0, 0, 128));
    // Dragged by its caption 50 desktop pixels right and 30 down, it moves 50 S and 30 S on the
    // screen (the caption follows the pointer's screen position, divided by S).
    const int grabX = left / s + 60;
    const int grabY = boxTop / s + 10 - kMenuBarHeight;
    ASSERT_TRUE(m_kesta.Press(grabX, grabY) && m_kesta.MoveTo(grabX + 25, grabY + 15) &&
                m_kesta.MoveTo(grabX + 50, grabY + 30) && m_kesta.Release());
    const Rgb navy = MakeRgb(0, 0, 128);
    const int movedX = left + 50 * s, movedY = boxTop + 30 * s;
    ASSERT_TRUE(m_kesta.WaitScreen(
        [&](const Shot& shot) {
            return shot.At(movedX + 3 * s, movedY + 3 * s) == navy &&
                shot.At(movedX + 3 * s - 1, movedY + 3 * s) != navy;
        },
        "about-moved"))
        << m_kesta.Error();
    ASSERT_TRUE(m_kesta.Key("Escape"));
    ASSERT_TRUE(m_kesta.WaitScreen([&](const Shot& shot) { return shot.At(cx, cy) == before.At(cx, cy); },
                                   "about-closed"))
        << m_kesta.Error();
}

// KESTA_SCALE=4 on a 1920x1080 screen would leave 480x270 desktop pixels: kesta runs at 2, the
// largest scale that leaves 640x480, and says so once.
TEST(ScaledFallback, ATooSmallScreenGetsTheLargestScaleThatFits)
{
    if (!HaveProgram("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
    KestaSession kesta;
    KestaStart how;
    how.env = {"KESTA_SCALE=4"};
    how.scale = 2;
    ASSERT_TRUE(kesta.StartWith(1920, 1080, "ATooSmallScreenGetsTheLargestScaleThatFits", how))
        << kesta.Error();
    ASSERT_TRUE(kesta.Key("alt+n"));
    ASSERT_TRUE(kesta.WaitProbes(WindowProbes(110, 110, kActiveTitle, kClient1), "new-window"))
        << kesta.Error();
    ASSERT_TRUE(kesta.Key("alt+x"));
    EXPECT_EQ(kesta.Program().Wait(10s), std::optional<int>(0));
    std::ifstream log(kesta.Folder() + "/kesta.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_EQ(text.str(),
              "kesta: a 1920x1080 screen is too small for scale 4 (from KESTA_SCALE): using scale 2\n");
}

// The README's picture at scale 2: the unscaled screenshot's five windows on a 2048x1536
// screen, every desktop pixel a 2 x 2 block and the menu bar's text at the screen's resolution.
TEST(ScaledScreenshot, FiveWindowsAtScaleTwo)
{
    if (!HaveProgram("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
    KestaSession kesta;
    KestaStart how;
    how.env = {"KESTA_SCALE=2"};
    how.scale = 2;
    ASSERT_TRUE(kesta.StartWith(2048, 1536, "FiveWindowsAtScaleTwo", how)) << kesta.Error();
    const Rgb clients[] = {kClient1, kClient2, kClient3, kClient4, kClient5};
    for (int i = 0; i < 5; ++i) {
        const int place = 110 + 50 * i;
        ASSERT_TRUE(kesta.Key("alt+n"));
        ASSERT_TRUE(kesta.WaitProbes(WindowProbes(place, place, kActiveTitle, clients[i]), "new-window"))
            << kesta.Error();
    }
    ASSERT_TRUE(kesta.Press(310 + 60, 310 + 12));
    ASSERT_TRUE(kesta.MoveTo(310 + 60 + 330, 310 + 12 - 200));
    ASSERT_TRUE(kesta.Release());
    ASSERT_TRUE(kesta.WaitProbes(WindowProbes(640, 110, kActiveTitle, kClient5), "moved")) << kesta.Error();
    ASSERT_TRUE(kesta.Click(260 + 170 + 2, 260 + 10 + 2));
    ASSERT_TRUE(kesta.WaitProbes(CollapsedProbes(260, 260, kActiveTitle), "collapsed")) << kesta.Error();
    ASSERT_TRUE(kesta.Press(640 + 190 + 2, 110 + 160 + 2));
    ASSERT_TRUE(kesta.MoveTo(640 + 282, 110 + 22 + 200 + 2));
    ASSERT_TRUE(kesta.Release());
    ASSERT_TRUE(kesta.WaitProbes(WindowProbes(640, 110, kActiveTitle, kClient5, 280, 200), "resized"))
        << kesta.Error();
    ASSERT_TRUE(kesta.WaitProbes(CollapsedProbes(260, 260, kInactiveTitle), "collapsed-inactive"))
        << kesta.Error();
    kesta.Save(kesta.Grab(), "screenshot");
}

INSTANTIATE_TEST_SUITE_P(Dense, ScaledE2E,
                         ::testing::Values(ScaleCase {"XftDpi192", {}, 2},
                                           ScaleCase {"KestaScale1", {"KESTA_SCALE=1"}, 1},
                                           ScaleCase {"KestaScale3", {"KESTA_SCALE=3"}, 3}),
                         [](const ::testing::TestParamInfo<ScaleCase>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
} // namespace e2e
