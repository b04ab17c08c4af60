// The real kesta on its Wayland backend under real compositors: weston (with its panel, so that
// the work area is smaller than the output) and sway (tiling; headless). Checked on exact pixels
// of the compositor's output. The desktop draws in the frame's client coordinates, which start
// below the menu bar at the frame's top, which is the work area's top.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/KestaSession.h"
#include "tests/wayland/WaylandSession.h"

namespace e2e {
namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// weston's panel along the top of the output; the maximized frame starts below it.
constexpr int kWestonPanel = 32;
// The cascade places of the first two windows.
constexpr int kPlace1 = 110;
constexpr int kPlace2 = 160;
// The About box's caption.
constexpr Rgb kCaption = MakeRgb(0, 0, 128);
// The view's sunken edge, from the outside in: shadow and dark shadow on the left and top,
// highlight and light on the right and bottom.
constexpr Rgb kShadow = MakeRgb(128, 128, 128);
constexpr Rgb kDarkShadow = MakeRgb(0, 0, 0);
constexpr Rgb kLight = MakeRgb(192, 192, 192);
constexpr Rgb kHighlight = MakeRgb(255, 255, 255);

// Screen pixels, both ends included.
struct Area {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
};

// Where the About box's caption is on the screen; empty when it is not there.
Area CaptionArea(const Shot& s)
{
    Area a {s.width, s.height, -1, -1};
    for (int y = 0; y < s.height; y += 2)
        for (int x = 0; x < s.width; x += 2)
            if (s.At(x, y) == kCaption) {
                a.left = std::min(a.left, x);
                a.right = std::max(a.right, x);
                a.top = std::min(a.top, y);
                a.bottom = std::max(a.bottom, y);
            }
    return a;
}

std::string ParamName(const ::testing::TestParamInfo<Compositor>& param)
{
    return CompositorName(param.param);
}

class WaylandE2E : public ::testing::TestWithParam<Compositor> {
protected:
    void SetUp() override
    {
        std::string missing = WaylandSession::Missing(GetParam());
        if (!missing.empty())
            GTEST_SKIP() << "not installed: " << missing << " (scripts/deps.sh installs them)";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info->name();
        std::replace(name.begin(), name.end(), '/', '-');
        m_folder = std::string(KESTA_WAYLAND_OUT) + "/" + name;
        mkdir(m_folder.c_str(), 0755);
        // The test of an output of scale 2 has one.
        if (name.rfind("AnOutputOfScaleTwo", 0) == 0)
            m_session.SetScale(2);
        // And the test of a compositor without xdg-shell has weston's fullscreen shell, which
        // offers none.
        if (name.rfind("ACompositorWithoutXdgShell", 0) == 0)
            m_session.SetShell("fullscreen-shell.so");
        ASSERT_TRUE(m_session.Start(GetParam(), kWidth, kHeight, m_folder, Weston())) << m_session.Error();
    }

    void TearDown() override
    {
        if (HasFailure() && m_kesta.Running())
            Save(m_session.Grab(), "failure");
    }

    bool Weston() const { return GetParam() == Compositor::Weston; }
    // The top of the work area: where the maximized frame and its menu bar start.
    int FrameTop() const { return Weston() ? kWestonPanel : 0; }
    // Frame-client coordinates to the screen's.
    int ScreenY(int y) const { return FrameTop() + kMenuBarHeight + y; }

    void Save(const Shot& shot, const std::string& label) const
    {
        shot.SavePng(m_folder + "/" + label + ".png");
    }

    // Waits until the screen satisfies the predicate, or kesta ends, or the time is up; on
    // failure the last screenshot is saved as <label>.png and the message says where.
    ::testing::AssertionResult WaitScreen(const std::function<bool(const Shot&)>& pred,
                                          const std::string& label, Shot* last = nullptr)
    {
        bool ended = false;
        Shot shot;
        bool ok = m_session.WaitFor(
                      [&](const Shot& s) {
                          ended = !m_kesta.Running();
                          return ended || pred(s);
                      },
                      10s, &shot) &&
            pred(shot);
        if (last)
            *last = shot;
        if (ok)
            return ::testing::AssertionSuccess();
        Save(shot, label);
        return ::testing::AssertionFailure()
            << label << ": the screen did not show it within 10 s" << (ended ? "; kesta has ended" : "")
            << "; see " << m_folder << "/" << label << ".png and " << m_log;
    }

    // Frame-client probes, as the Xvfb group has them.
    ::testing::AssertionResult WaitProbes(const std::vector<Probe>& probes, const std::string& label)
    {
        Shot last;
        auto result = WaitScreen(
            [&](const Shot& s) {
                for (const Probe& p : probes)
                    if (s.At(p.x, ScreenY(p.y)) != p.color)
                        return false;
                return true;
            },
            label, &last);
        if (result)
            return result;
        std::ostringstream why;
        for (const Probe& p : probes)
            if (last.At(p.x, ScreenY(p.y)) != p.color)
                why << " (" << p.x << ", " << p.y << ") is " << RgbText(last.At(p.x, ScreenY(p.y))) << " not "
                    << RgbText(p.color) << ";";
        return result << "; differing pixels (frame-client x, y):" << why.str();
    }

    // The maximized frame: its menu bar along the work area's top, the view's sunken edge along
    // the output's left and bottom edges, its background inside.
    std::vector<Probe> FrameProbes() const
    {
        const int bottom = kHeight - FrameTop() - kMenuBarHeight; // frame-client height
        return {
            {kWidth - 10, -kMenuBarHeight / 2, kMenuBarFace},
            {kWidth / 2, -kMenuBarHeight, kMenuBarFace},
            {0, bottom / 2, kShadow},
            {1, bottom / 2, kDarkShadow},
            {kWidth / 2, bottom / 2, kViewBackground},
            {kWidth / 2, bottom - 3, kViewBackground},
            {kWidth / 2, bottom - 2, kLight},
            {kWidth / 2, bottom - 1, kHighlight},
            {kWidth - 2, bottom / 2, kLight},
            {kWidth - 1, bottom / 2, kHighlight},
        };
    }

    // Starts kesta and waits for its maximized frame.
    void StartKesta(int run = 0)
    {
        m_log = m_folder + "/kesta-" + std::to_string(run) + ".log";
        unlink(m_log.c_str());
        ASSERT_TRUE(m_session.Launch(m_kesta, {KESTA_EXE}, m_log));
        ASSERT_TRUE(WaitProbes(FrameProbes(), "start"));
    }

    // Alt+A, and the About box floating over the frame; the picture before it is *before.
    void OpenAbout(Shot* before, Area* caption)
    {
        *before = m_session.Grab();
        if (Weston()) {
            ASSERT_TRUE(m_session.Key("alt+a"));
        } else {
            // sway takes the keyboard focus away with a virtual keyboard when it goes, and the
            // box would then show inactive; this one stays while the box is open.
            m_typing.Kill();
            ASSERT_TRUE(m_session.KeysThenStay(m_typing, "alt+a", 60s));
        }
        Shot open;
        // The whole caption: the box paints in more than one present, and a picture may come
        // between them.
        ASSERT_TRUE(WaitScreen(
            [](const Shot& s) {
                const Area a = CaptionArea(s);
                return !a.Empty() && a.right - a.left > 200;
            },
            "about-open", &open));
        *caption = CaptionArea(open);
    }

    // Esc, and the frame's picture back where the box was.
    void CloseAboutByEsc(const Shot& before, const Area& caption)
    {
        ASSERT_TRUE(m_session.Key("Escape"));
        ASSERT_TRUE(WaitScreen(
            [&](const Shot& s) {
                for (int y = caption.top; y <= caption.bottom + 60; y += 5)
                    for (int x = caption.left; x <= caption.right; x += 5)
                        if (s.At(x, y) != before.At(x, y))
                            return false;
                return true;
            },
            "about-closed"));
    }

    // Alt+X, and kesta's end with status 0.
    void ExitByAltX()
    {
        ASSERT_TRUE(m_session.Key("alt+x"));
        std::optional<int> status = m_kesta.Wait(10s);
        ASSERT_TRUE(status.has_value()) << "kesta did not end within 10 s after Alt+X; see " << m_log;
        EXPECT_EQ(*status, 0) << "see " << m_log;
    }

    // What kesta wrote on stderr and stdout.
    std::string Log() const
    {
        std::ifstream in(m_log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The compositor killed: kesta says it lost the display, by name, and ends with status 1,
    // never the 0 of a quit.
    void KillCompositorAndExpectTheLoss()
    {
        ASSERT_TRUE(m_kesta.Running());
        m_session.KillCompositor();
        std::optional<int> status = m_kesta.Wait(5s);
        ASSERT_TRUE(status.has_value()) << "kesta runs on without its compositor; see " << m_log;
        EXPECT_EQ(*status, 1) << Log();
        EXPECT_NE(Log().find("kesta: lost the connection to the display " + m_session.Socket() + "\n"),
                  std::string::npos)
            << Log();
    }

    std::string m_folder;
    std::string m_log;
    WaylandSession m_session;
    Child m_kesta;
    Child m_typing; // sway: the virtual keyboard that opened the About box
};

constexpr int kPlace3 = 210;

TEST_P(WaylandE2E, StartsMaximizedToTheWorkAreaWithTheMenuBar)
{
    StartKesta();
    Shot shot = m_session.Grab();
    if (Weston()) {
        // The panel stays free: the frame's first row is the work area's.
        EXPECT_NE(RgbText(shot.At(kWidth / 2, FrameTop() - 1)), RgbText(kMenuBarFace));
    }
    // Nothing of a desktop yet: the view's background from edge to edge.
    for (int x : {2, kWidth / 2, kWidth - 3})
        EXPECT_EQ(RgbText(shot.At(x, ScreenY(kEdge))), RgbText(kViewBackground)) << "at x " << x;
    ExitByAltX();
}

TEST_P(WaylandE2E, AltNCascadesTheNewWindows)
{
    StartKesta();
    ASSERT_TRUE(m_session.Key("alt+n"));
    ASSERT_TRUE(WaitProbes(WindowProbes(kPlace1, kPlace1, kActiveTitle, kClient1), "first-window"));
    ASSERT_TRUE(m_session.Key("alt+n"));
    std::vector<Probe> both = WindowProbes(kPlace2, kPlace2, kActiveTitle, kClient2);
    both.push_back({kPlace1 + 2, kPlace1 + 2, kInactiveTitle});
    both.push_back({kPlace1 + 2, kPlace1 + 24, kClient1});
    ASSERT_TRUE(WaitProbes(both, "second-window"));
    ExitByAltX();
}

// The box floats over the frame, which stays maximized (a tiling compositor does not make room
// for it); Esc closes it and the keyboard is the frame's again: Alt+X ends kesta.
TEST_P(WaylandE2E, AboutBoxFloatsOverTheFrameAndEscGivesTheKeysBack)
{
    StartKesta();
    Shot before;
    Area caption;
    ASSERT_NO_FATAL_FAILURE(OpenAbout(&before, &caption));
    Shot open = m_session.Grab();
    Save(open, "about");
    // weston places it at random inside the work area, sway in the middle of the output.
    EXPECT_GE(caption.top, FrameTop()) << "the box's caption is not over the frame";
    EXPECT_GT(caption.right - caption.left, 200) << "the box's caption is too narrow: not the About box";
    // The frame around the box is as it was: nothing was tiled beside it.
    for (const Probe& p : FrameProbes()) {
        const int y = ScreenY(p.y);
        const bool underBox = p.x >= caption.left - 10 && p.x <= caption.right + 10 &&
            y >= caption.top - 10 && y <= caption.bottom + 120;
        if (underBox)
            continue;
        EXPECT_EQ(RgbText(open.At(p.x, y)), RgbText(p.color)) << "at screen (" << p.x << ", " << y << ")";
    }
    if (!Weston()) {
        // A dialog of the frame: sway floats a toplevel that has a parent, and tiles one that
        // has none beside the frame. The box's node in sway's tree is a floating one.
        const std::string tree = m_session.SwayTree();
        const size_t name = tree.find("\"name\": \"About");
        ASSERT_NE(name, std::string::npos) << "no About box in sway's tree: " << tree;
        const size_t type = tree.rfind("\"type\": \"", name);
        ASSERT_NE(type, std::string::npos);
        EXPECT_EQ(tree.substr(type + 9, 14), "floating_con\",") << tree.substr(type, name - type + 40);
    }
    if (Weston()) {
        // Modal: a click on the frame leaves the box open, over it, and the keys with it.
        const int x = caption.right + 40 < kWidth ? caption.right + 40 : caption.left - 40;
        ASSERT_TRUE(m_session.MoveTo(x, kHeight - 40));
        ASSERT_TRUE(m_session.Press());
        ASSERT_TRUE(m_session.Release());
        ASSERT_TRUE(m_session.MoveTo(kWidth - 1, kHeight - 1));
        Shot clicked = m_session.Grab();
        EXPECT_EQ(RgbText(clicked.At(caption.left + 20, caption.top)), RgbText(kCaption));
    }
    ASSERT_NO_FATAL_FAILURE(CloseAboutByEsc(before, caption));
    ExitByAltX();
}

// The crash and the abort at exit came in some runs only: ten in a row, each through a window,
// the About box, Esc, a click on the frame (weston) and Alt+X, all end with status 0.
TEST_P(WaylandE2E, TenRunsInARowEndWithStatusZero)
{
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        ASSERT_NO_FATAL_FAILURE(StartKesta(run));
        ASSERT_TRUE(m_session.Key("alt+n"));
        ASSERT_TRUE(WaitProbes(WindowProbes(kPlace1, kPlace1, kActiveTitle, kClient1), "window"));
        Shot before;
        Area caption;
        ASSERT_NO_FATAL_FAILURE(OpenAbout(&before, &caption));
        ASSERT_NO_FATAL_FAILURE(CloseAboutByEsc(before, caption));
        if (Weston()) {
            ASSERT_TRUE(m_session.MoveTo(kWidth - 100, ScreenY(400)));
            ASSERT_TRUE(m_session.Press());
            ASSERT_TRUE(m_session.Release());
        }
        ASSERT_NO_FATAL_FAILURE(ExitByAltX());
    }
}

// Whatever the compositor's renderer, the shared-memory buffers need no OpenGL: no library of
// it (libGL, libEGL, libGLES, libglapi, a Mesa driver) is mapped into the running program.
TEST_P(WaylandE2E, NoOpenGLLibraryIsLoaded)
{
    StartKesta();
    ASSERT_TRUE(m_session.Key("alt+n"));
    ASSERT_TRUE(WaitProbes(WindowProbes(kPlace1, kPlace1, kActiveTitle, kClient1), "window"));
    std::ifstream maps("/proc/" + std::to_string(m_kesta.Pid()) + "/maps");
    ASSERT_TRUE(maps.good());
    std::string line;
    int lines = 0;
    for (; std::getline(maps, line); ++lines)
        for (const char* lib : {"/libGL", "/libEGL", "/libGLES", "/libglapi", "/libOpenGL", "_dri.so"})
            EXPECT_EQ(line.find(lib), std::string::npos) << line;
    EXPECT_GT(lines, 10);
    ExitByAltX();
}

// Ctrl+F4 held: the client's key repeat, at the compositor's rate and delay, closes one window
// per repeat until none is left; the frame stays.
TEST_P(WaylandE2E, CtrlF4HeldClosesOneWindowPerRepeat)
{
    StartKesta();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(m_session.Key("alt+n"));
    ASSERT_TRUE(WaitProbes(WindowProbes(kPlace3, kPlace3, kActiveTitle, kClient3), "three-windows"));
    const std::vector<Probe> bare {{kPlace1 + 2, kPlace1 + 2, kViewBackground},
                                   {kPlace2 + 2, kPlace2 + 2, kViewBackground},
                                   {kPlace3 + 2, kPlace3 + 2, kViewBackground},
                                   {kPlace3 + 100, kPlace3 + 100, kViewBackground}};
    if (Weston()) {
        ASSERT_TRUE(m_session.KeyDown("ctrl+F4"));
        const auto closed = WaitProbes(bare, "all-closed");
        ASSERT_TRUE(m_session.KeyUp("ctrl+F4"));
        ASSERT_TRUE(closed);
    } else {
        // One press held for two seconds: 600 ms of delay, then 25 repeats a second.
        ASSERT_TRUE(m_session.HoldKeys("ctrl+F4", 2000ms));
        ASSERT_TRUE(WaitProbes(bare, "all-closed"));
    }
    // The frame and its menu bar stay.
    ASSERT_TRUE(WaitProbes({{kWidth - 10, -kMenuBarHeight / 2, kMenuBarFace}}, "frame-stays"));
    ExitByAltX();
}

// SIGTERM, as on X11: the loop is asked to end (the backend's PostQuit wakes its wait), the
// frame closes in its order, and the signal ends the program once all is torn down.
TEST_P(WaylandE2E, SigtermEndsKestaThroughItsTeardown)
{
    StartKesta();
    ASSERT_TRUE(m_session.Key("alt+n"));
    ASSERT_TRUE(WaitProbes(WindowProbes(kPlace1, kPlace1, kActiveTitle, kClient1), "window"));
    ASSERT_EQ(kill(m_kesta.Pid(), SIGTERM), 0);
    std::optional<int> status = m_kesta.Wait(5s);
    ASSERT_TRUE(status.has_value()) << "kesta runs on after SIGTERM; see " << m_log;
    EXPECT_EQ(*status, -1) << "not ended by the signal; see " << m_log;
    EXPECT_EQ(Log().find("kesta:"), std::string::npos) << Log();
}

// The compositor killed in each state the program can wait in.
TEST_P(WaylandE2E, TheCompositorKilledWhileIdleEndsWithStatusOne)
{
    StartKesta();
    ASSERT_TRUE(m_session.Key("alt+n"));
    ASSERT_TRUE(WaitProbes(WindowProbes(kPlace1, kPlace1, kActiveTitle, kClient1), "window"));
    KillCompositorAndExpectTheLoss();
}

TEST_P(WaylandE2E, TheCompositorKilledWithTheAboutBoxOpenEndsWithStatusOne)
{
    StartKesta();
    Shot before;
    Area caption;
    ASSERT_NO_FATAL_FAILURE(OpenAbout(&before, &caption));
    KillCompositorAndExpectTheLoss();
}

TEST_P(WaylandE2E, TheCompositorKilledWithTheMenuBarInKeyboardModeEndsWithStatusOne)
{
    StartKesta();
    // sway's virtual keyboard takes the focus with it when it goes: it stays till the end here.
    Child typing;
    if (Weston())
        ASSERT_TRUE(m_session.Key("F10"));
    else
        ASSERT_TRUE(m_session.KeysThenStay(typing, "F10", 30s));
    ASSERT_TRUE(WaitProbes({{1, -kMenuBarHeight / 2, kCaption}}, "menu-keyboard-mode"));
    KillCompositorAndExpectTheLoss();
}

INSTANTIATE_TEST_SUITE_P(Compositors, WaylandE2E, ::testing::Values(Compositor::Weston, Compositor::Sway),
                         ParamName);

// Under weston only: the pointer (the headless sway has no pointer device), and a start that
// cannot present (one compositor shows it as well as two).
class WestonE2E : public WaylandE2E {};

TEST_P(WestonE2E, TitleBarDragMovesTheWindow)
{
    StartKesta();
    ASSERT_TRUE(m_session.Key("alt+n"));
    ASSERT_TRUE(WaitProbes(WindowProbes(kPlace1, kPlace1, kActiveTitle, kClient1), "window"));
    // Press on the title bar (2 pixels right of and below the aim, as the view reports the pointer
    // inside its edge), move in steps, release 120 right and 80 down.
    const int x = kPlace1 + 60 + kEdge;
    const int y = kPlace1 + 10 + kEdge;
    ASSERT_TRUE(m_session.MoveTo(x, ScreenY(y)));
    ASSERT_TRUE(m_session.Press());
    for (int step = 1; step <= 4; ++step)
        ASSERT_TRUE(m_session.MoveTo(x + 30 * step, ScreenY(y + 20 * step)));
    ASSERT_TRUE(m_session.Release());
    std::vector<Probe> moved = WindowProbes(kPlace1 + 120, kPlace1 + 80, kActiveTitle, kClient1);
    moved.push_back({kPlace1 + 2, kPlace1 + 2, kViewBackground}); // the old place is bare
    ASSERT_TRUE(WaitProbes(moved, "dragged"));
    ExitByAltX();
}

// weston's X11 output at scale 2: its panel, the frame and the desktop doubled, kesta at scale 2
// by the output's scale with buffers of scale 2. The checks of the unscaled tests, each at its
// place times 2: the menu bar twice as high, the new window 400x344 screen pixels in 2x2 blocks,
// a drag of 200 screen pixels moving it 100 desktop pixels, and its close button where it is
// drawn times 2 with the 2-pixel offset doubled.
TEST_P(WestonE2E, AnOutputOfScaleTwoShowsTheDesktopInTwoByTwoBlocks)
{
    constexpr int s = 2;
    m_log = m_folder + "/kesta-0.log";
    unlink(m_log.c_str());
    ASSERT_TRUE(m_session.Launch(m_kesta, {KESTA_EXE}, m_log, {"WAYLAND_DEBUG=1"}));
    // Frame-client probes in desktop pixels, each a 2x2 block of the screen's.
    const auto blocks = [&](const std::vector<Probe>& probes) {
        return [&, probes](const Shot& shot) {
            for (const Probe& p : probes)
                for (int b = 0; b < s * s; ++b)
                    if (shot.At(p.x * s + b % s, (kWestonPanel + kMenuBarHeight + p.y) * s + b / s) !=
                        p.color)
                        return false;
            return true;
        };
    };
    ASSERT_TRUE(WaitScreen(blocks({{kWidth - 10, -kMenuBarHeight, kMenuBarFace},
                                   {kWidth - 10, -1, kMenuBarFace},
                                   {kWidth / 2, 200, kViewBackground}}),
                           "start"));
    EXPECT_NE(Log().find(".set_buffer_scale(2)"), std::string::npos) << "no buffer scale 2; see " << m_log;
    Shot shot = m_session.Grab();
    EXPECT_NE(shot.At(kWidth * s - 20, (kWestonPanel + kMenuBarHeight) * s), kMenuBarFace)
        << "the menu bar ends at twice its height";
    ASSERT_TRUE(m_session.Key("alt+n"));
    ASSERT_TRUE(WaitScreen(blocks(WindowProbes(kPlace1, kPlace1, kActiveTitle, kClient1)), "window"));
    // A drag of 200 screen pixels on the title bar, aimed 2 desktop pixels inside.
    const int x = (kPlace1 + 60 + kEdge) * s;
    const int y = (kWestonPanel + kMenuBarHeight + kPlace1 + 10 + kEdge) * s;
    ASSERT_TRUE(m_session.MoveTo(x, y) && m_session.Press());
    for (int step = 1; step <= 4; ++step)
        ASSERT_TRUE(m_session.MoveTo(x + 50 * step, y));
    ASSERT_TRUE(m_session.Release());
    std::vector<Probe> moved = WindowProbes(kPlace1 + 100, kPlace1, kActiveTitle, kClient1);
    moved.push_back({kPlace1 + 2, kPlace1 + 30, kViewBackground});
    ASSERT_TRUE(WaitScreen(blocks(moved), "dragged"));
    // The close button: drawn at x + 189, answering 2 desktop pixels right and below.
    const int cx = (kPlace1 + 100 + 189 + kEdge) * s;
    const int cy = (kWestonPanel + kMenuBarHeight + kPlace1 + 10 + kEdge) * s;
    ASSERT_TRUE(m_session.MoveTo(cx, cy) && m_session.Press() && m_session.Release());
    ASSERT_TRUE(WaitScreen(blocks({{kPlace1 + 100 + 50, kPlace1 + 50, kViewBackground}}), "closed"));
    ExitByAltX();
}

// A title-bar drag released over weston's panel, outside the frame: the compositor still sends
// the moves and the release, and the drag goes on until the next press and release in the view.
TEST_P(WestonE2E, ADragReleasedOutsideTheFrameStaysADragUntilTheNextClick)
{
    StartKesta();
    ASSERT_TRUE(m_session.Key("alt+n"));
    ASSERT_TRUE(WaitProbes(WindowProbes(kPlace1, kPlace1, kActiveTitle, kClient1), "window"));
    const int x = kPlace1 + 60 + kEdge;
    const int y = kPlace1 + 10 + kEdge;
    ASSERT_TRUE(m_session.MoveTo(x, ScreenY(y)));
    ASSERT_TRUE(m_session.Press());
    ASSERT_TRUE(m_session.MoveTo(x + 40, ScreenY(y + 40)));
    ASSERT_TRUE(m_session.MoveTo(x + 80, kWestonPanel / 2)); // over the panel
    ASSERT_TRUE(m_session.Release());
    // Back in the view without a button: the window follows the pointer still.
    ASSERT_TRUE(m_session.MoveTo(x + 100, ScreenY(y + 150)));
    ASSERT_TRUE(m_session.MoveTo(x + 100, ScreenY(y + 160)));
    ASSERT_TRUE(m_session.Press());
    ASSERT_TRUE(m_session.Release());
    std::vector<Probe> dropped = WindowProbes(kPlace1 + 100, kPlace1 + 160, kActiveTitle, kClient1);
    dropped.push_back({kPlace1 + 2, kPlace1 + 2, kViewBackground});
    ASSERT_TRUE(WaitProbes(dropped, "dropped"));
    // The click ended it: the pointer moves on alone.
    ASSERT_TRUE(m_session.MoveTo(x + 300, ScreenY(y + 300)));
    ASSERT_TRUE(m_session.MoveTo(x + 310, ScreenY(y + 310)));
    ASSERT_TRUE(WaitProbes(dropped, "stays"));
    ExitByAltX();
}

// The About box's caption dragged: the compositor moves the box (an interactive move), and the
// box still takes its keys afterwards.
TEST_P(WestonE2E, TheAboutBoxMovesByItsCaption)
{
    StartKesta();
    Shot before;
    Area caption;
    ASSERT_NO_FATAL_FAILURE(OpenAbout(&before, &caption));
    const int x = caption.left + 30, y = caption.top + 4;
    ASSERT_TRUE(m_session.MoveTo(x, y));
    ASSERT_TRUE(m_session.Press());
    for (int step = 1; step <= 4; ++step)
        ASSERT_TRUE(m_session.MoveTo(x - 20 * step, y + 15 * step));
    ASSERT_TRUE(m_session.Release());
    Shot moved;
    ASSERT_TRUE(WaitScreen(
        [&](const Shot& s) {
            const Area now = CaptionArea(s);
            return !now.Empty() && now.left == caption.left - 80 && now.top == caption.top + 60;
        },
        "about-moved", &moved));
    ASSERT_TRUE(m_session.Key("Escape"));
    ASSERT_TRUE(WaitScreen([](const Shot& s) { return CaptionArea(s).Empty(); }, "about-closed"));
    ExitByAltX();
}

// Click counting as on X11: the second press of a double click on the collapse button is lost
// (the box toggles once), and a third press counts again (twice).
TEST_P(WestonE2E, TheSecondPressOfADoubleClickIsLostAndAThirdPressCountsAgain)
{
    StartKesta();
    ASSERT_TRUE(m_session.Key("alt+n"));
    ASSERT_TRUE(WaitProbes(WindowProbes(kPlace1, kPlace1, kActiveTitle, kClient1), "window-1"));
    // Below window 1's title bar: its client colour while expanded, the desktop once collapsed.
    const Probe collapsed {kPlace1 + 40, kPlace1 + 90, kViewBackground};
    ASSERT_TRUE(m_session.MoveTo(kPlace1 + 168 + kEdge, ScreenY(kPlace1 + 10 + kEdge)));
    ASSERT_TRUE(m_session.Clicks(2));
    // Events are handled in order: once window 2 shows, the double click is done with.
    ASSERT_TRUE(m_session.Key("alt+n"));
    ASSERT_TRUE(WaitProbes(WindowProbes(kPlace2, kPlace2, kActiveTitle, kClient2), "window-2"));
    ASSERT_TRUE(WaitProbes({collapsed, {kPlace1 + 2, kPlace1 + 2, kInactiveTitle}}, "double-click"));
    // A triple click, far enough from the last one to start afresh, toggles twice.
    ASSERT_TRUE(m_session.MoveTo(kPlace1 + 180 - kEdge, ScreenY(kPlace1 + 10 + kEdge)));
    ASSERT_TRUE(m_session.Clicks(3));
    ASSERT_TRUE(m_session.Key("alt+n"));
    ASSERT_TRUE(WaitProbes(WindowProbes(kPlace3, kPlace3, kActiveTitle, kClient3), "window-3"));
    ASSERT_TRUE(WaitProbes({collapsed}, "triple-click"));
    ExitByAltX();
}

TEST_P(WestonE2E, TheCompositorKilledMidDragEndsWithStatusOne)
{
    StartKesta();
    ASSERT_TRUE(m_session.Key("alt+n"));
    ASSERT_TRUE(WaitProbes(WindowProbes(kPlace1, kPlace1, kActiveTitle, kClient1), "window"));
    const int x = kPlace1 + 60 + kEdge;
    const int y = kPlace1 + 10 + kEdge;
    ASSERT_TRUE(m_session.MoveTo(x, ScreenY(y)));
    ASSERT_TRUE(m_session.Press());
    ASSERT_TRUE(m_session.MoveTo(x + 30, ScreenY(y + 20)));
    ASSERT_TRUE(m_session.MoveTo(x + 60, ScreenY(y + 40)));
    // The outline drawn at the new place, 60 right and 40 down, shows the drag under way.
    ASSERT_TRUE(WaitScreen(
        [&](const Shot& s) {
            for (int at = kPlace1 + 70; at < kPlace1 + 250; ++at)
                if (s.At(at, ScreenY(kPlace1 + 40)) != kClient1)
                    return true;
            return false;
        },
        "mid-drag"));
    KillCompositorAndExpectTheLoss();
}

// sway's close for the frame (its `kill` command, xdg_toplevel's close) is an Exit: status 0.
class SwayE2E : public WaylandE2E {};

TEST_P(SwayE2E, TheCompositorsCloseForTheFrameEndsWithStatusZero)
{
    StartKesta();
    ASSERT_TRUE(m_session.Key("alt+n"));
    ASSERT_TRUE(WaitProbes(WindowProbes(kPlace1, kPlace1, kActiveTitle, kClient1), "window"));
    ASSERT_TRUE(m_session.Swaymsg({"[title=\"^Kesta$\"]", "kill"}));
    std::optional<int> status = m_kesta.Wait(10s);
    ASSERT_TRUE(status.has_value()) << "kesta runs on after sway closed its frame; see " << m_log;
    EXPECT_EQ(*status, 0) << Log();
}

INSTANTIATE_TEST_SUITE_P(SwayOnly, SwayE2E, ::testing::Values(Compositor::Sway), ParamName);

INSTANTIATE_TEST_SUITE_P(WestonOnly, WestonE2E, ::testing::Values(Compositor::Weston), ParamName);

// The backend chosen at start: KESTA_BACKEND=wayland with no Wayland display to reach, and a
// value that names no backend, each say so and end with status 1 without a window.
TEST(WaylandStart, AnUnreachableOrUnknownBackendSaysSoAndEndsWithStatusOne)
{
    char dir[] = "/tmp/kesta-wayland-start-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string runtime = dir;
    const struct {
        const char* name;
        std::vector<std::string> env;
        std::string message;
    } cases[] = {
        {"no-socket",
         {"XDG_RUNTIME_DIR=" + runtime, "WAYLAND_DISPLAY=nothing-here", "KESTA_BACKEND=wayland"},
         "kesta: cannot connect to the Wayland display nothing-here\n"},
        {"unknown",
         {"XDG_RUNTIME_DIR=" + runtime, "KESTA_BACKEND=gdi"},
         "kesta: KESTA_BACKEND is 'gdi'; it may be wayland or x11 (or unset: either)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string log = runtime + "/" + c.name + ".log";
        Child kesta;
        ASSERT_TRUE(kesta.Start({KESTA_EXE}, c.env, log));
        std::optional<int> status = kesta.Wait(10s);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 1);
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str().rfind(c.message, 0), 0u) << text.str();
    }
    std::error_code ignored;
    std::filesystem::remove_all(runtime, ignored);
}

// On weston's headless backend, where there is no input: the frame covers the whole output,
// maps no OpenGL library, and ends on SIGTERM or when weston goes. weston-screenshooter's
// pictures there lose every pixel whose top byte is 0 (the 0x00RRGGBB of our buffers), so these
// tests read the client's own protocol log (WAYLAND_DEBUG) instead: the buffers it makes, and
// the commits that show them.
class HeadlessE2E : public WaylandE2E {
protected:
    // Starts kesta and waits until it has committed a buffer of width x height to its frame.
    void StartAndWaitForTheFrame(int width, int height)
    {
        m_log = m_folder + "/kesta-0.log";
        unlink(m_log.c_str());
        ASSERT_TRUE(m_session.Launch(m_kesta, {KESTA_EXE}, m_log, {"WAYLAND_DEBUG=1"}));
        const std::string buffer = ", 0, " + std::to_string(width) + ", " + std::to_string(height) + ", " +
            std::to_string(width * 4) + ", 1)";
        const auto end = std::chrono::steady_clock::now() + 10s;
        bool shown = false;
        while (!shown && std::chrono::steady_clock::now() < end && m_kesta.Running()) {
            const std::string log = Log();
            const size_t made = log.find(buffer);
            shown = made != std::string::npos && log.find(".commit()", made) != std::string::npos;
            if (!shown)
                std::this_thread::sleep_for(20ms);
        }
        ASSERT_TRUE(shown) << "no " << width << "x" << height << " buffer committed; see " << m_log;
    }

    void ExpectNoOpenGL()
    {
        std::ifstream maps("/proc/" + std::to_string(m_kesta.Pid()) + "/maps");
        ASSERT_TRUE(maps.good());
        std::string line;
        while (std::getline(maps, line))
            for (const char* lib : {"/libGL", "/libEGL", "/libGLES", "/libglapi", "/libOpenGL", "_dri.so"})
                EXPECT_EQ(line.find(lib), std::string::npos) << line;
    }

    void EndBySigterm()
    {
        ASSERT_EQ(kill(m_kesta.Pid(), SIGTERM), 0);
        std::optional<int> status = m_kesta.Wait(5s);
        ASSERT_TRUE(status.has_value()) << "kesta runs on after SIGTERM; see " << m_log;
        EXPECT_EQ(*status, -1) << "not ended by the signal; see " << m_log;
        EXPECT_EQ(Log().find("kesta:"), std::string::npos) << Log();
    }
};

TEST_P(HeadlessE2E, TheFrameCoversTheOutputWithoutOpenGLAndEndsOnSigterm)
{
    StartAndWaitForTheFrame(kWidth, kHeight);
    ExpectNoOpenGL();
    EndBySigterm();
}

TEST_P(HeadlessE2E, TheCompositorKilledEndsWithStatusOne)
{
    StartAndWaitForTheFrame(kWidth, kHeight);
    KillCompositorAndExpectTheLoss();
}

// An output of scale 2 (a 2048x1536 mode, 1024x768 logical): the frame's buffers have the
// output's scale and pixels, 2048x1536 at buffer scale 2, and kesta takes the output's scale
// for its own, so that its desktop has the output's 1024x768 logical pixels.
TEST_P(HeadlessE2E, AnOutputOfScaleTwoGetsTheFrameAtBufferScaleTwo)
{
    StartAndWaitForTheFrame(2 * kWidth, 2 * kHeight);
    EXPECT_NE(Log().find("wl_output@"), std::string::npos);
    EXPECT_NE(Log().find(".scale(2)"), std::string::npos) << "the output is not of scale 2";
    EXPECT_NE(Log().find(".set_buffer_scale(2)"), std::string::npos) << "no buffer scale 2; see " << m_log;
    EndBySigterm();
}

TEST_P(HeadlessE2E, ACompositorWithoutXdgShellIsNamedAndEndsWithStatusOne)
{
    m_log = m_folder + "/kesta-0.log";
    unlink(m_log.c_str());
    ASSERT_TRUE(m_session.Launch(m_kesta, {KESTA_EXE}, m_log));
    std::optional<int> status = m_kesta.Wait(10s);
    ASSERT_TRUE(status.has_value()) << "kesta runs on a compositor it cannot draw on; see " << m_log;
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(Log().rfind("kesta: the Wayland display " + m_session.Socket() +
                              " lacks what Kesta draws with: xdg_wm_base\n",
                          0),
              0u)
        << Log();
}

INSTANTIATE_TEST_SUITE_P(WestonHeadless, HeadlessE2E, ::testing::Values(Compositor::WestonHeadless),
                         ParamName);

} // namespace
} // namespace e2e
