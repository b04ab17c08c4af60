// The real kesta under Xvfb: real key presses and mouse drags through xdotool, checked on exact
// pixels of the screen. Coordinates are the frame's client coordinates (below the menu bar);
// the desktop draws in them, and the view reports the pointer 2 pixels up and left of them, so
// every press aims 2 pixels right of and below the part it means to hit.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/e2e/KestaSession.h"

namespace e2e {
namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

// The cascade places of the first three windows.
constexpr int kPlace1 = 110;
constexpr int kPlace2 = 160;
constexpr int kPlace3 = 210;

class KestaE2E : public ::testing::Test {
protected:
    explicit KestaE2E(int width = kScreenWidth, int height = kScreenHeight) : m_width(width), m_height(height)
    {
    }

    void SetUp() override
    {
        if (!HaveProgram("Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
        ASSERT_TRUE(HaveProgram("xdotool")) << "xdotool is not installed (scripts/deps.sh installs it)";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        ASSERT_TRUE(m_kesta.Start(m_width, m_height, info->name())) << m_kesta.Error();
    }

    void TearDown() override
    {
        if (HasFailure() && m_kesta.X().DisplayName().size())
            m_kesta.Save(m_kesta.Grab(), "failure");
    }

    // Alt+N and the window it makes, at its place, active, over the others.
    void NewWindow(int place, Rgb client)
    {
        ASSERT_TRUE(m_kesta.Key("alt+n"));
        ASSERT_TRUE(m_kesta.WaitProbes(WindowProbes(place, place, kActiveTitle, client), "new-window"))
            << m_kesta.Error();
    }

    void ThreeWindows()
    {
        NewWindow(kPlace1, kClient1);
        NewWindow(kPlace2, kClient2);
        NewWindow(kPlace3, kClient3);
    }

    // Screen pixels, both ends included.
    struct Area {
        int left, top, right, bottom;
    };

    // Waits for the About box over the picture `before` and gives the screen area it covers.
    void WaitAboutOpen(const Shot& before, Area* box)
    {
        const int cx = m_width / 2;
        const int cy = m_height / 2;
        Shot open;
        ASSERT_TRUE(m_kesta.WaitScreen([&](const Shot& s) { return s.At(cx, cy) != before.At(cx, cy); },
                                       "about-open", 10s, &open))
            << m_kesta.Error();
        *box = Area {m_width, m_height, -1, -1};
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                if (open.At(x, y) != before.At(x, y)) {
                    box->left = std::min(box->left, x);
                    box->right = std::max(box->right, x);
                    box->top = std::min(box->top, y);
                    box->bottom = std::max(box->bottom, y);
                }
        m_kesta.Save(open, "about");
    }

    // Waits until the picture `before` is back where the box was.
    void WaitAboutClosed(const Shot& before, const Area& box)
    {
        ASSERT_TRUE(m_kesta.WaitScreen(
            [&](const Shot& s) {
                for (int y = box.top; y <= box.bottom; y += 7)
                    for (int x = box.left; x <= box.right; x += 7)
                        if (s.At(x, y) != before.At(x, y))
                            return false;
                return true;
            },
            "about-closed"))
            << m_kesta.Error();
    }

    // A click at a screen position.
    bool ClickScreen(int x, int y) { return m_kesta.Click(x, y - m_kesta.MenuBarHeight()); }

    int m_width;
    int m_height;
    KestaSession m_kesta;
};

// The picture of the README: a smaller screen with five windows in their different looks.
class KestaScreenshot : public KestaE2E {
protected:
    KestaScreenshot() : KestaE2E(1024, 768) {}
};

TEST_F(KestaE2E, StartsWithTheMenuBarAndAnEmptyView)
{
    Shot shot = m_kesta.Grab();
    // Nothing of a desktop yet: the whole view is its background.
    int bottom = kScreenHeight - m_kesta.MenuBarHeight();
    for (int y : {kEdge, bottom / 2, bottom - kEdge - 1})
        for (int x : {kEdge, kScreenWidth / 2, kScreenWidth - kEdge - 1})
            EXPECT_EQ(RgbText(shot.At(x, y + m_kesta.MenuBarHeight())), RgbText(kViewBackground))
                << "at (" << x << ", " << y << ")";
}

TEST_F(KestaE2E, AltNThreeTimesCascadesThreeWindows)
{
    ThreeWindows();
    // The lower windows are inactive now, each under the next one.
    ASSERT_TRUE(m_kesta.WaitProbes(
        {
            {kPlace1 + 2, kPlace1 + 2, kInactiveTitle},
            {kPlace1 + 2, kPlace1 + 24, kClient1},
            {kPlace2 + 2, kPlace2 + 2, kInactiveTitle},
            {kPlace2 + 2, kPlace2 + 24, kClient2},
            {kPlace3 - 1, kPlace3 + 24, kClient2}, // window 2 shows left of window 3
            {kPlace1 - 1, kPlace1, kWhite},        // the desktop around them is white
            {kPlace3 + 200, kPlace3 + 100, kWhite},
        },
        "cascade"))
        << m_kesta.Error();
}

TEST_F(KestaE2E, TitleBarDragMovesTheWindowOnRelease)
{
    ThreeWindows();
    // Grab window 3's title bar; the pointer reaches the desktop 2 pixels up and left.
    const int grabX = kPlace3 + 52;
    const int grabY = kPlace3 + 12;
    ASSERT_TRUE(m_kesta.Press(grabX, grabY));
    ASSERT_TRUE(m_kesta.MoveTo(grabX + 100, grabY + 150));
    ASSERT_TRUE(m_kesta.MoveTo(grabX + 200, grabY + 250));
    // While the button is held only a dashed outline follows; the window stays where it was.
    ASSERT_TRUE(m_kesta.WaitProbes(
        {{kPlace3 + 200, kPlace3 + 250, kBlack}, {kPlace3 + 2, kPlace3 + 24, kClient3}}, "outline"))
        << m_kesta.Error();
    ASSERT_TRUE(m_kesta.Release());
    const int x = kPlace3 + 200;
    const int y = kPlace3 + 250;
    ASSERT_TRUE(m_kesta.WaitProbes(WindowProbes(x, y, kActiveTitle, kClient3), "dropped")) << m_kesta.Error();
    // Its old place shows window 2 and the white desktop again.
    ASSERT_TRUE(m_kesta.WaitProbes(
        {{kPlace3 + 2, kPlace3 + 24, kClient2}, {kPlace3 + 190, kPlace3 + 100, kWhite}}, "old-place"))
        << m_kesta.Error();
}

TEST_F(KestaE2E, SensitiveAreasLieTwoPixelsRightOfAndBelowTheDrawnOnes)
{
    ThreeWindows();
    // The second drawn column of window 3 is outside its sensitive area: the press lands on
    // window 2 below it, which comes to the top and covers window 3's left part.
    ASSERT_TRUE(m_kesta.Click(kPlace3 + 1, kPlace3 + 60));
    ASSERT_TRUE(m_kesta.WaitProbes(WindowProbes(kPlace2, kPlace2, kActiveTitle, kClient2), "window-2-on-top"))
        << m_kesta.Error();
    ASSERT_TRUE(m_kesta.WaitProbes(
        {{kPlace3 + 50, kPlace3 + 60, kClient2}, {kPlace3 + 160, kPlace3 + 2, kInactiveTitle}},
        "window-3-below"))
        << m_kesta.Error();
}

TEST_F(KestaE2E, TheSecondPressOfADoubleClickIsLostAndAThirdPressCountsAgain)
{
    NewWindow(kPlace1, kClient1);
    // Below window 1's title bar: its client colour while expanded, the desktop once collapsed.
    const Probe collapsed {kPlace1 + 40, kPlace1 + 90, kWhite};
    // A double click on the collapse button toggles once.
    ASSERT_TRUE(m_kesta.MoveTo(kPlace1 + 168 + 2, kPlace1 + 10 + 2));
    ASSERT_TRUE(m_kesta.X().Xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
    // Events are handled in order: once window 2 shows, the double click is done with.
    NewWindow(kPlace2, kClient2);
    ASSERT_TRUE(m_kesta.WaitProbes({collapsed, {kPlace1 + 2, kPlace1 + 2, kInactiveTitle}}, "double-click"))
        << m_kesta.Error();
    // A triple click, far enough from the last one to start afresh, toggles twice.
    ASSERT_TRUE(m_kesta.MoveTo(kPlace1 + 180 - 2, kPlace1 + 10 + 2));
    ASSERT_TRUE(m_kesta.X().Xdotool({"click", "--repeat", "3", "--delay", "80", "1"}));
    NewWindow(kPlace3, kClient3);
    ASSERT_TRUE(m_kesta.WaitProbes({collapsed}, "triple-click")) << m_kesta.Error();
}

TEST_F(KestaE2E, CloseButtonRemovesTheWindow)
{
    ThreeWindows();
    // The close button of window 3, aimed 2 pixels right of and below its middle.
    ASSERT_TRUE(m_kesta.Click(kPlace3 + 189 + 2, kPlace3 + 10 + 2));
    ASSERT_TRUE(m_kesta.WaitProbes({{kPlace3 + 190, kPlace3 + 100, kWhite},
                                    {kPlace3 + 100, kPlace3 + 200, kWhite},
                                    {kPlace3 + 2, kPlace3 + 24, kClient2}},
                                   "closed"))
        << m_kesta.Error();
    // Closing activates nobody: window 2 keeps its inactive title.
    ASSERT_TRUE(m_kesta.WaitProbes(WindowProbes(kPlace2, kPlace2, kInactiveTitle, kClient2), "window-2"))
        << m_kesta.Error();
}

TEST_F(KestaE2E, CtrlF4ClosesTheTopWindowAndF4AloneDoesNot)
{
    NewWindow(kPlace1, kClient1);
    NewWindow(kPlace2, kClient2);
    // Ctrl is read when the key-down is handled, so it stays down until the window is gone.
    ASSERT_TRUE(m_kesta.X().Xdotool({"keydown", "ctrl"}));
    ASSERT_TRUE(m_kesta.Key("F4"));
    ASSERT_TRUE(m_kesta.WaitProbes(
        {{kPlace2 + 190, kPlace2 + 100, kWhite}, {kPlace1 + 2, kPlace1 + 24, kClient1}}, "ctrl-f4"))
        << m_kesta.Error();
    ASSERT_TRUE(m_kesta.X().Xdotool({"keyup", "ctrl"}));
    // F4 alone closes nothing: a window made after it still finds window 1 below it.
    ASSERT_TRUE(m_kesta.Key("F4"));
    NewWindow(kPlace3, kClient3);
    ASSERT_TRUE(m_kesta.WaitProbes({{kPlace1 + 2, kPlace1 + 24, kClient1}}, "window-1-stays"))
        << m_kesta.Error();
}

TEST_F(KestaE2E, HoldingCtrlF4ClosesOneWindowPerRepeat)
{
    ThreeWindows();
    // The X server repeats a held key; every repeat is a key-down of its own.
    ASSERT_TRUE(m_kesta.X().Xdotool({"keydown", "ctrl", "keydown", "F4"}));
    bool allGone = m_kesta.WaitProbes({{kPlace1 + 100, kPlace1 + 100, kWhite},
                                       {kPlace2 + 100, kPlace2 + 100, kWhite},
                                       {kPlace3 + 100, kPlace3 + 100, kWhite}},
                                      "all-closed");
    ASSERT_TRUE(m_kesta.X().Xdotool({"keyup", "F4", "keyup", "ctrl"}));
    ASSERT_TRUE(allGone) << m_kesta.Error();
}

TEST_F(KestaE2E, AltAOpensTheAboutBoxCentredAndEscClosesIt)
{
    NewWindow(kPlace1, kClient1);
    Shot before = m_kesta.Grab();
    ASSERT_TRUE(m_kesta.Key("alt+a"));
    Area box;
    ASSERT_NO_FATAL_FAILURE(WaitAboutOpen(before, &box));
    // The box is centred over the frame, which covers the screen.
    const int centreX = m_width / 2;
    const int centreY = m_height / 2;
    EXPECT_NEAR((box.left + box.right + 1) / 2.0, centreX, 1.0)
        << "box from x " << box.left << " to " << box.right;
    EXPECT_NEAR((box.top + box.bottom + 1) / 2.0, centreY, 1.0)
        << "box from y " << box.top << " to " << box.bottom;
    EXPECT_GT(box.right - box.left, 300) << "the box is about 411 pixels wide";

    // While the box is open the desktop takes no input.
    ASSERT_TRUE(m_kesta.X().Xdotool({"keydown", "ctrl"}));
    ASSERT_TRUE(m_kesta.Key("F4"));
    ASSERT_TRUE(m_kesta.X().Xdotool({"keyup", "ctrl"}));
    ASSERT_TRUE(m_kesta.Click(kPlace1 + 189 + 2, kPlace1 + 10 + 2));

    ASSERT_TRUE(m_kesta.Key("Escape"));
    ASSERT_NO_FATAL_FAILURE(WaitAboutClosed(before, box));
    ASSERT_TRUE(m_kesta.WaitProbes(WindowProbes(kPlace1, kPlace1, kActiveTitle, kClient1), "after-about"))
        << m_kesta.Error();
    // The keyboard is back on the view: Alt+N works again.
    NewWindow(kPlace2, kClient2);
}

TEST_F(KestaE2E, AboutBoxMovesByItsCaption)
{
    NewWindow(kPlace1, kClient1);
    Shot before = m_kesta.Grab();
    ASSERT_TRUE(m_kesta.Key("alt+a"));
    Area box;
    ASSERT_NO_FATAL_FAILURE(WaitAboutOpen(before, &box));
    const int bar = m_kesta.MenuBarHeight();
    const int dx = -150, dy = 100;
    // Press on the caption, drag in a few steps, release.
    ASSERT_TRUE(m_kesta.Press(box.left + 40, box.top + 10 - bar));
    for (int step = 1; step <= 5; ++step)
        ASSERT_TRUE(m_kesta.MoveTo(box.left + 40 + dx * step / 5, box.top + 10 - bar + dy * step / 5));
    ASSERT_TRUE(m_kesta.Release());
    const Rgb navy = MakeRgb(0, 0, 128);
    // The caption is at its new place, and what the box uncovered at its old top right shows
    // the desktop again.
    ASSERT_TRUE(m_kesta.WaitScreen(
        [&](const Shot& s) {
            return s.At(box.left + dx + 5, box.top + dy + 10) == navy &&
                s.At(box.right - 10, box.top + 10) == before.At(box.right - 10, box.top + 10) &&
                s.At(box.left + 5, box.top + 10) != navy;
        },
        "moved"))
        << m_kesta.Error();
    ASSERT_TRUE(m_kesta.Key("Escape"));
    const int x = box.left + dx + 5, y = box.top + dy + 10;
    ASSERT_TRUE(m_kesta.WaitScreen([&](const Shot& s) { return s.At(x, y) == before.At(x, y); }, "closed"))
        << m_kesta.Error();
}

TEST_F(KestaE2E, AboutBoxClosesByItsOkButtonItsCloseBoxAndEnter)
{
    NewWindow(kPlace1, kClient1);
    Shot before = m_kesta.Grab();
    // A fresh box each time. The frame is 3 pixels wide and the caption 18 high; "OK" lies at
    // 312, 11 in the client area, 88 x 23 pixels; the close box 16 x 14, 5 pixels inside the
    // top-right corner.
    for (const char* way : {"ok", "close-box", "enter"}) {
        SCOPED_TRACE(way);
        ASSERT_TRUE(m_kesta.Key("alt+a"));
        Area box;
        ASSERT_NO_FATAL_FAILURE(WaitAboutOpen(before, &box));
        if (std::string(way) == "ok")
            ASSERT_TRUE(ClickScreen(box.left + 3 + 312 + 44, box.top + 21 + 11 + 11));
        else if (std::string(way) == "close-box")
            ASSERT_TRUE(ClickScreen(box.right - 4 - 8, box.top + 5 + 7));
        else
            ASSERT_TRUE(m_kesta.Key("Return"));
        ASSERT_NO_FATAL_FAILURE(WaitAboutClosed(before, box));
    }
    NewWindow(kPlace2, kClient2);
}

TEST_F(KestaE2E, DragReleasedOverTheMenuBarEndsOnlyAtTheNextRelease)
{
    NewWindow(kPlace1, kClient1);
    ASSERT_TRUE(m_kesta.Press(kPlace1 + 50, kPlace1 + 12));
    ASSERT_TRUE(m_kesta.MoveTo(kPlace1 + 150, kPlace1 + 62));
    ASSERT_TRUE(m_kesta.WaitProbes({{kPlace1 + 100, kPlace1 + 50, kBlack}}, "outline")) << m_kesta.Error();
    // Over the menu bar the view sees neither the move nor the release: the drag goes on.
    ASSERT_TRUE(m_kesta.MoveTo(kPlace1 + 150, -10));
    ASSERT_TRUE(m_kesta.Release());
    // The next press is taken by the drag, and its release drops the window by the whole travel
    // from the first press.
    ASSERT_TRUE(m_kesta.Click(kPlace1 + 50 + 300, kPlace1 + 12 + 200));
    ASSERT_TRUE(
        m_kesta.WaitProbes(WindowProbes(kPlace1 + 300, kPlace1 + 200, kActiveTitle, kClient1), "dropped"))
        << m_kesta.Error();
    ASSERT_TRUE(m_kesta.WaitProbes({{kPlace1 + 2, kPlace1 + 24, kWhite}}, "old-place")) << m_kesta.Error();
}

TEST_F(KestaE2E, MenuBarItemsWorkWithTheMouse)
{
    // Frame-client positions of the item texts "New window", "About" and "Exit" in the bar.
    const int menuY = -m_kesta.MenuBarHeight() / 2;
    ASSERT_TRUE(m_kesta.Click(80, menuY));
    ASSERT_TRUE(m_kesta.WaitProbes(WindowProbes(kPlace1, kPlace1, kActiveTitle, kClient1), "new-window"))
        << m_kesta.Error();
    const int cx = m_width / 2;
    const int cy = m_height / 2;
    Shot before = m_kesta.Grab();
    ASSERT_TRUE(m_kesta.Click(148, menuY));
    ASSERT_TRUE(
        m_kesta.WaitScreen([&](const Shot& s) { return s.At(cx, cy) != before.At(cx, cy); }, "about-open"))
        << m_kesta.Error();
    // Enter takes the box's default button.
    ASSERT_TRUE(m_kesta.Key("Return"));
    ASSERT_TRUE(
        m_kesta.WaitScreen([&](const Shot& s) { return s.At(cx, cy) == before.At(cx, cy); }, "about-closed"))
        << m_kesta.Error();
    ASSERT_TRUE(m_kesta.Click(15, menuY));
    std::optional<int> status = m_kesta.Program().Wait(10s);
    ASSERT_TRUE(status.has_value()) << "kesta is still running after a click on Exit";
    EXPECT_EQ(*status, 0) << "see " << m_kesta.Folder() << "/kesta.log";
}

TEST_F(KestaE2E, F10AndALoneAltPutTheMenuBarUnderKeyboardControl)
{
    const int menuY = -m_kesta.MenuBarHeight() / 2;
    const Rgb highlight = MakeRgb(0, 0, 128);
    ASSERT_TRUE(m_kesta.Key("F10"));
    // The first item, "Exit", is highlighted; Right moves to "New window" and Return chooses it.
    ASSERT_TRUE(m_kesta.WaitProbes({{1, menuY, highlight}}, "f10")) << m_kesta.Error();
    ASSERT_TRUE(m_kesta.Key("Right"));
    ASSERT_TRUE(m_kesta.Key("Return"));
    ASSERT_TRUE(m_kesta.WaitProbes(WindowProbes(kPlace1, kPlace1, kActiveTitle, kClient1), "new-window"))
        << m_kesta.Error();
    ASSERT_TRUE(m_kesta.WaitProbes({{1, menuY, kMenuBarFace}}, "bar-released")) << m_kesta.Error();
    // A lone Alt does the same; Left from the first item wraps to "About".
    ASSERT_TRUE(m_kesta.Key("alt"));
    ASSERT_TRUE(m_kesta.WaitProbes({{1, menuY, highlight}}, "alt")) << m_kesta.Error();
    const int cx = m_width / 2;
    const int cy = m_height / 2;
    Shot before = m_kesta.Grab();
    ASSERT_TRUE(m_kesta.Key("Left"));
    ASSERT_TRUE(m_kesta.Key("Return"));
    ASSERT_TRUE(
        m_kesta.WaitScreen([&](const Shot& s) { return s.At(cx, cy) != before.At(cx, cy); }, "about-open"))
        << m_kesta.Error();
    ASSERT_TRUE(m_kesta.Key("Escape"));
    ASSERT_TRUE(
        m_kesta.WaitScreen([&](const Shot& s) { return s.At(cx, cy) == before.At(cx, cy); }, "about-closed"))
        << m_kesta.Error();
}

TEST_F(KestaE2E, ResizedFrameGoesOnWithItsNewPixels)
{
    NewWindow(kPlace1, kClient1);
    // As a window manager would: the frame gets a new size from outside.
    ASSERT_TRUE(m_kesta.X().Xdotool({"search", "--name", "^Kesta$", "windowsize", "%@", "900", "700"}));
    const int bottom = 700 - m_kesta.MenuBarHeight();
    ASSERT_TRUE(m_kesta.WaitProbes({{950, 300, kBlack}, {899, bottom - 1, kWhite}, {899, -10, kMenuBarFace}},
                                   "resized"))
        << m_kesta.Error();
    NewWindow(kPlace2, kClient2);
    ASSERT_TRUE(m_kesta.WaitProbes({{kPlace1 + 2, kPlace1 + 24, kClient1}, {899, bottom - 1, kWhite}},
                                   "after-resize"))
        << m_kesta.Error();
}

TEST_F(KestaE2E, WhatAnotherWindowUncoversIsPaintedAgain)
{
    ASSERT_TRUE(HaveProgram("xlogo")) << "xlogo is not installed (x11-apps; scripts/deps.sh installs it)";
    NewWindow(kPlace1, kClient1);
    Child other;
    ASSERT_TRUE(m_kesta.X().Launch(other, {"xlogo", "-geometry", "200x200+100+150"},
                                   m_kesta.Folder() + "/xlogo.log"));
    const Probe covered {kPlace1 + 100, kPlace1 + 100, kClient1};
    ASSERT_TRUE(m_kesta.WaitScreen(
        [&](const Shot& s) { return s.At(covered.x, covered.y + m_kesta.MenuBarHeight()) != covered.color; },
        "covered"))
        << m_kesta.Error();
    other.Kill();
    ASSERT_TRUE(m_kesta.WaitProbes(WindowProbes(kPlace1, kPlace1, kActiveTitle, kClient1), "uncovered"))
        << m_kesta.Error();
}

TEST_F(KestaE2E, MenuItemUnlightsWhenAnotherWindowComesUnderThePointer)
{
    ASSERT_TRUE(HaveProgram("xlogo")) << "xlogo is not installed (x11-apps; scripts/deps.sh installs it)";
    const int menuY = -m_kesta.MenuBarHeight() / 2;
    const Rgb highlight = MakeRgb(0, 0, 128);
    ASSERT_TRUE(m_kesta.MoveTo(160, menuY)); // over "About", which starts at x = 130
    ASSERT_TRUE(m_kesta.WaitProbes({{131, menuY, highlight}}, "lit")) << m_kesta.Error();
    // A window mapped under the pointer takes it from Kesta, as a panel or a menu would.
    Child other;
    ASSERT_TRUE(
        m_kesta.X().Launch(other, {"xlogo", "-geometry", "60x60+140+0"}, m_kesta.Folder() + "/xlogo.log"));
    ASSERT_TRUE(m_kesta.WaitProbes({{131, menuY, kMenuBarFace}}, "unlit")) << m_kesta.Error();
}

TEST_F(KestaE2E, AltXEndsTheProgramWithStatusZero)
{
    NewWindow(kPlace1, kClient1);
    NewWindow(kPlace2, kClient2);
    ASSERT_TRUE(m_kesta.Key("alt+x"));
    std::optional<int> status = m_kesta.Program().Wait(10s);
    ASSERT_TRUE(status.has_value()) << "kesta is still running";
    EXPECT_EQ(*status, 0) << "see " << m_kesta.Folder() << "/kesta.log";
}

TEST_F(KestaScreenshot, FiveWindowsMovedCollapsedAndResized)
{
    ThreeWindows();
    NewWindow(260, kClient4);
    NewWindow(310, kClient5);
    // Window 5 by its title bar to the right.
    ASSERT_TRUE(m_kesta.Press(310 + 60, 310 + 12));
    ASSERT_TRUE(m_kesta.MoveTo(310 + 60 + 330, 310 + 12 - 200));
    ASSERT_TRUE(m_kesta.Release());
    ASSERT_TRUE(m_kesta.WaitProbes(WindowProbes(640, 110, kActiveTitle, kClient5), "moved"))
        << m_kesta.Error();
    // Window 4's collapse button folds it to its title bar and brings it to the top.
    ASSERT_TRUE(m_kesta.Click(260 + 170 + 2, 260 + 10 + 2));
    ASSERT_TRUE(m_kesta.WaitProbes(CollapsedProbes(260, 260, kActiveTitle), "collapsed")) << m_kesta.Error();
    ASSERT_TRUE(m_kesta.WaitProbes({{300, 300, kClient3}}, "under-collapsed")) << m_kesta.Error();
    // Window 5's grip: the release puts its right edge and its client area's bottom at the
    // reported pointer, 2 pixels up and left of the real one.
    ASSERT_TRUE(m_kesta.Press(640 + 190 + 2, 110 + 160 + 2));
    ASSERT_TRUE(m_kesta.MoveTo(640 + 282, 110 + 22 + 200 + 2));
    ASSERT_TRUE(m_kesta.Release());
    ASSERT_TRUE(m_kesta.WaitProbes(WindowProbes(640, 110, kActiveTitle, kClient5, 280, 200), "resized"))
        << m_kesta.Error();
    ASSERT_TRUE(m_kesta.WaitProbes(CollapsedProbes(260, 260, kInactiveTitle), "collapsed-inactive"))
        << m_kesta.Error();
    m_kesta.Save(m_kesta.Grab(), "screenshot");
}

} // namespace
} // namespace e2e
