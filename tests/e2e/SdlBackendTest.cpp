// The SDL backend against a real X server (a private Xvfb), driven by xdotool: what reaches the
// screen, what input looks like when it arrives, and the habits of SDL it must keep or correct.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/Backend.h"
#include "platform/sdl/SdlBackend.h"
#include "tests/e2e/XSession.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using kesta::BackendEvent;
using kesta::BackendEventType;
using kesta::BackendPixels;
using kesta::BackendRect;

// Pixels written into a window's buffer must appear in a grab of the X screen after Present, and
// input sent by xdotool must come out of PollEvent. SetUp starts the server and points the
// environment at it before the backend is created. Screen and input are asynchronous, so tests
// wait for a colour or a closing event before they compare. The environment belongs to the whole
// process and outlives a test, so tests outside the fixture that create a backend set or clear it
// themselves.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

class SdlBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip or a fatal failure in SetUp still runs TearDown, which then resets an empty
        // pointer and does nothing.
        if (!HaveProgram("Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
        ASSERT_TRUE(HaveProgram("xdotool")) << "xdotool is not installed (scripts/deps.sh installs it)";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string folder = std::string(KESTA_E2E_OUT) + "/sdl-" + info->name();
        std::system(("mkdir -p '" + folder + "'").c_str());
        ASSERT_TRUE(m_x.Start(kWidth, kHeight, folder)) << m_x.Error();
        // These must be set before CreateSdlBackend, since SDL reads them when it starts. The last
        // argument, 1, replaces a value already there, so that windows don't open on the display
        // of whoever runs the tests.
        setenv("DISPLAY", m_x.DisplayName().c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        m_backend = kesta::CreateSdlBackend();
        ASSERT_TRUE(m_backend);
    }

    // The backend goes while its server still runs: m_x stops only later, when the fixture's
    // members are destroyed.
    void TearDown() override { m_backend.reset(); }

    // A shown window at (x, y), filled with one colour, on screen, with the keyboard.
    int ShowWindow(int x, int y, int w, int h, std::uint32_t color)
    {
        kesta::BackendWindowSpec spec;
        spec.title = "test";
        spec.rect = BackendRect {x, y, w, h};
        int id = m_backend->CreateWindow(spec);
        EXPECT_NE(id, 0);
        // The pixels are drawn before the window is shown, so the first present already carries
        // the final colour.
        Fill(id, BackendRect {0, 0, w, h}, color);
        m_backend->ShowWindow(id, true);
        m_backend->Present(id, nullptr, 0);
        m_backend->FocusWindow(id);
        // Once the colour is in a grab, the server has mapped the window and drawn the present,
        // and input sent from here on finds it in place. The comparison takes the whole word, so
        // the top byte of color must be 0. EXPECT is used because a fatal ASSERT can't return from
        // a method that yields an int.
        EXPECT_TRUE(m_x.WaitFor([&](const Shot& s) { return s.At(x + 1, y + 1) == color; }, 10s));
        return id;
    }

    void Fill(int id, const BackendRect& r, std::uint32_t color)
    {
        // The pitch counts pixels, not bytes. The loops clip at the right and bottom only, so r.x
        // and r.y must not be negative.
        BackendPixels px = m_backend->GetWindowPixels(id);
        for (int y = r.y; y < r.y + r.height && y < px.height; ++y)
            for (int x = r.x; x < r.x + r.width && x < px.width; ++x)
                px.pixels[y * px.pitch + x] = color;
    }

    // The events that arrive until `last` is seen (it included), or until the time is up.
    std::vector<BackendEvent> EventsUntil(const std::function<bool(const BackendEvent&)>& last,
                                          std::chrono::milliseconds timeout = 10s)
    {
        std::vector<BackendEvent> seen;
        auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            BackendEvent ev;
            // Reads everything queued before it sleeps, but stops right at the awaited event. What
            // comes after that one stays in the queue for the next call.
            while (m_backend->PollEvent(&ev)) {
                seen.push_back(ev);
                if (last(ev))
                    return seen;
            }
            std::this_thread::sleep_for(5ms);
        }
        // A timeout is a non-fatal failure, so the test fails even where the caller ignores the
        // returned events.
        ADD_FAILURE() << "the awaited event did not arrive";
        return seen;
    }

    static std::vector<BackendEvent> Only(const std::vector<BackendEvent>& events, BackendEventType type)
    {
        std::vector<BackendEvent> out;
        for (const BackendEvent& ev : events)
            if (ev.type == type)
                out.push_back(ev);
        return out;
    }

    XSession m_x;
    std::unique_ptr<kesta::IBackend> m_backend;
};

TEST_F(SdlBackendTest, MaximizedWindowCoversTheWorkAreaAndPresentShowsWhatWasDrawn)
{
    BackendRect area = m_backend->GetWorkArea();
    int width = 0, height = 0;
    m_backend->GetDisplaySize(&width, &height);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    // Without a panel the work area is the whole display.
    EXPECT_EQ(area.width, kWidth);
    EXPECT_EQ(area.height, kHeight);

    kesta::BackendWindowSpec spec;
    spec.rect = area;
    spec.maximized = true;
    int id = m_backend->CreateWindow(spec);
    ASSERT_NE(id, 0);
    BackendPixels px = m_backend->GetWindowPixels(id);
    ASSERT_NE(px.pixels, nullptr);
    EXPECT_EQ(px.width, kWidth);
    EXPECT_EQ(px.height, kHeight);
    EXPECT_GE(px.pitch, px.width);

    Fill(id, BackendRect {0, 0, kWidth, kHeight}, 0x00204080u);
    m_backend->ShowWindow(id, true);
    // No rectangles and a count of 0 mean the whole window.
    m_backend->Present(id, nullptr, 0);
    ASSERT_TRUE(m_x.WaitFor(
        [](const Shot& s) { return s.At(0, 0) == 0x204080u && s.At(799, 599) == 0x204080u; }, 10s));

    // A present of one rectangle shows that rectangle and nothing else drawn since.
    Fill(id, BackendRect {0, 0, kWidth, kHeight}, 0x00FF0000u);
    // Covers columns 100 to 109 and rows 50 to 69. The buffer is red everywhere by now, so (110,
    // 69) and (109, 70), the first pixels past the edges, stay blue only if the present kept to
    // its rectangle.
    BackendRect part {100, 50, 10, 20};
    m_backend->Present(id, &part, 1);
    Shot shot;
    // The grab that met the condition is kept in shot, so the checks below all look at the same
    // moment.
    ASSERT_TRUE(m_x.WaitFor([](const Shot& s) { return s.At(100, 50) == 0xFF0000u; }, 10s, &shot));
    EXPECT_EQ(shot.At(109, 69), 0xFF0000u);
    EXPECT_EQ(shot.At(110, 69), 0x204080u);
    EXPECT_EQ(shot.At(109, 70), 0x204080u);
    EXPECT_EQ(shot.At(99, 50), 0x204080u);
}

// A display whose pixels are not 0x00RRGGBB words: the backend draws into an image of its own and
// converts on each present.
TEST(SdlBackendOnSixteenBits, PresentConvertsThePixels)
{
    if (!HaveProgram("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
    std::string folder = std::string(KESTA_E2E_OUT) + "/sdl-sixteen-bits";
    std::system(("mkdir -p '" + folder + "'").c_str());
    XSession x;
    // The last argument is the colour depth. The fixture starts its server without one, which is
    // why this test sets up its own.
    ASSERT_TRUE(x.Start(320, 240, folder, 16)) << x.Error();
    setenv("DISPLAY", x.DisplayName().c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // Declared after x, so it is destroyed first, while the server is still up.
    std::unique_ptr<kesta::IBackend> backend = kesta::CreateSdlBackend();
    ASSERT_TRUE(backend);
    kesta::BackendWindowSpec spec;
    spec.rect = BackendRect {0, 0, 320, 240};
    int id = backend->CreateWindow(spec);
    BackendPixels px = backend->GetWindowPixels(id);
    ASSERT_NE(px.pixels, nullptr);
    ASSERT_EQ(px.width, 320);
    // Colours that 5-6-5 bits hold exactly.
    for (int y = 0; y < px.height; ++y)
        for (int x0 = 0; x0 < px.width; ++x0)
            px.pixels[y * px.pitch + x0] = x0 < 160 ? 0x00FF0000u : 0x000000FFu;
    backend->ShowWindow(id, true);
    backend->Present(id, nullptr, 0);
    Shot shot;
    ASSERT_TRUE(x.WaitFor(
        [](const Shot& s) { return s.At(10, 10) == 0xFF0000u && s.At(300, 230) == 0x0000FFu; }, 10s, &shot))
        << RgbText(shot.At(10, 10)) << " " << RgbText(shot.At(300, 230));
    // A rectangle only changes its own pixels.
    for (int y = 0; y < px.height; ++y)
        for (int x0 = 0; x0 < px.width; ++x0)
            px.pixels[y * px.pitch + x0] = 0x00FFFFFFu;
    // Columns and rows 10 to 29. (29, 29) is the last pixel inside; (30, 30) and (9, 9) touch its
    // corners from outside and lie in the left half, so they must still be red.
    BackendRect part {10, 10, 20, 20};
    backend->Present(id, &part, 1);
    ASSERT_TRUE(x.WaitFor([](const Shot& s) { return s.At(29, 29) == 0xFFFFFFu; }, 10s, &shot));
    EXPECT_EQ(shot.At(30, 30), 0xFF0000u);
    EXPECT_EQ(shot.At(9, 9), 0xFF0000u);
}

TEST_F(SdlBackendTest, PresentAndDrawTextStayInsideTheirPixelsWhateverTheCoordinates)
{
    int id = ShowWindow(0, 0, 200, 100, 0x00FFFFFFu);
    // The second and third entries have far edges beyond INT_MAX, so x + width or y + height in an
    // int would overflow. The fourth ends at INT_MIN + INT_MAX = -1, wholly before the window, and
    // the last has a negative width.
    const BackendRect wild[] = {
        {-100, -100, 50, 50},
        {INT_MAX - 5, 0, 100, 100},
        {0, INT_MAX - 5, INT_MAX, INT_MAX},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {10, 10, -5, 20},
    };
    m_backend->Present(id, wild, static_cast<int>(std::size(wild)));

    int font = m_backend->OpenFont(kesta::BackendFontSpec {});
    ASSERT_NE(font, 0);
    // Text into a small image inside a guard band: only the clip, within the image, changes.
    const int w = 40, h = 20, guard = 8, stride = w + 2 * guard;
    // The stride is 40 + 2 * 8 = 56 pixels and there are 20 + 2 * 8 = 36 rows, all white at the
    // start.
    std::vector<std::uint32_t> buffer(static_cast<size_t>(stride) * (h + 2 * guard), 0x00FFFFFFu);
    // Pixel (0, 0) of the image is element 8 * 56 + 8 = 456 of the buffer. DrawText learns only
    // the image's size and stride, so a write just outside the image lands in the guard band,
    // where the scan below finds it.
    BackendPixels target {buffer.data() + guard * stride + guard, w, h, stride};
    const int left = 2, top = 1, right = 30, bottom = 12;
    m_backend->DrawText(font, "Orbelin Version 1.2", -3, -2, 0x000000u, target,
                        BackendRect {left, top, right - left, bottom - top});
    // Both the position and the clip sit at the limits of an int, where adding a glyph's offset or
    // a width could overflow.
    m_backend->DrawText(font, "Orbelin", INT_MAX - 3, INT_MIN + 2, 0, target,
                        BackendRect {INT_MIN, INT_MIN, INT_MAX, INT_MAX});
    // This clip is larger than the image on all sides, so the image's own bounds have to stop the
    // text.
    m_backend->DrawText(font, "Orbelin", 0, 0, 0, target, BackendRect {-50, -50, 1000, 1000});
    int inked = 0;
    for (int y = -guard; y < h + guard; ++y)
        for (int x = -guard; x < w + guard; ++x) {
            std::uint32_t p = buffer[static_cast<size_t>(y + guard) * static_cast<size_t>(stride) +
                                     static_cast<size_t>(x + guard)];
            bool inside = x >= 0 && y >= 0 && x < w && y < h;
            if (!inside)
                ASSERT_EQ(p, 0x00FFFFFFu) << "outside the image at " << x << ", " << y;
            else if (p != 0x00FFFFFFu)
                ++inked;
        }
    // Without this, a DrawText that drew nothing at all would pass.
    EXPECT_GT(inked, 20);
}

TEST_F(SdlBackendTest, DialogFontHasTheBaseUnitsOfDejaVuSansAtEightPoints)
{
    int font = m_backend->OpenFont(kesta::BackendFontSpec {});
    ASSERT_NE(font, 0);
    // The same spec gives the same id again.
    EXPECT_EQ(m_backend->OpenFont(kesta::BackendFontSpec {}), font);
    kesta::BackendFontMetrics metrics = m_backend->GetFontMetrics(font);
    EXPECT_EQ(metrics.height, 13);
    EXPECT_GT(metrics.ascent, 0);
    EXPECT_LT(metrics.ascent, metrics.height);
    int alphabet = m_backend->MeasureText(font, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The string has 52 letters, so alphabet / 26 is twice the average width, and adding 1 before
    // halving rounds it. A result of 7 needs a quotient of 13 or 14, which is a total width from
    // 338 to 389 pixels.
    EXPECT_EQ((alphabet / 26 + 1) / 2, 7);
    EXPECT_EQ(m_backend->MeasureText(font, ""), 0);
    // 0 is the id OpenFont gives when it opens nothing, as in the last check; measuring with it
    // yields 0.
    EXPECT_EQ(m_backend->MeasureText(0, "x"), 0);
    EXPECT_EQ(m_backend->OpenFont(kesta::BackendFontSpec {"MS Sans Serif", 0, false}), 0);
}

TEST_F(SdlBackendTest, ClicksCountWithinFourPixelsAndAThirdClickCountsThree)
{
    int id = ShowWindow(0, 0, 400, 300, 0x00FFFFFFu);
    ASSERT_TRUE(m_x.Xdotool({"mousemove", "100", "100", "click", "--repeat", "3", "--delay", "60", "1"}));
    // Ten pixels off is too far for a double click.
    ASSERT_TRUE(m_x.Xdotool({"mousemove", "110", "100", "click", "1"}));
    // The release at x 110 ends the fourth click, so all four presses have been read by then. The
    // window is at (0, 0), so its coordinates are the screen's.
    auto downs = Only(
        EventsUntil([](const BackendEvent& e) { return e.type == BackendEventType::MouseUp && e.x == 110; }),
        BackendEventType::MouseDown);
    ASSERT_EQ(downs.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(downs[i].window, id);
        EXPECT_EQ(downs[i].button, kesta::BUTTON_LEFT);
        EXPECT_EQ(downs[i].clicks, static_cast<int>(i) + 1);
    }
    // The count starts again at 1 instead of going on to 4.
    EXPECT_EQ(downs[3].clicks, 1);
}

TEST_F(SdlBackendTest, EveryMoveArrivesAndAReleaseOutsideTheWindowStillComes)
{
    int id = ShowWindow(100, 100, 200, 200, 0x00FFFFFFu);
    ASSERT_TRUE(m_x.Xdotool({"mousemove", "150", "150", "mousedown", "1"}));
    // Each move is a separate xdotool run, at screen x 160 to 200, which is 60 to 100 in the
    // window.
    for (int i = 1; i <= 5; ++i)
        ASSERT_TRUE(m_x.Xdotool({"mousemove", std::to_string(150 + 10 * i), "150"}));
    ASSERT_TRUE(m_x.Xdotool({"mousemove", "500", "450", "mouseup", "1"}));
    auto events = EventsUntil([](const BackendEvent& e) { return e.type == BackendEventType::MouseUp; });
    // The framework coalesces moves, so the backend hands on all of them.
    int moves = 0;
    // The bounds leave out the first move, at x 50, and the last one, at y 350, so only the five
    // steps between them count.
    for (const BackendEvent& e : Only(events, BackendEventType::MouseMove))
        if (e.y == 50 && e.x > 50 && e.x <= 100)
            ++moves;
    EXPECT_EQ(moves, 5);
    // EventsUntil stops at the release, so that is the last element.
    const BackendEvent& up = events.back();
    EXPECT_EQ(up.window, id);
    // In the window's coordinates, beyond its size.
    EXPECT_EQ(up.x, 400);
    // The window's origin is (100, 100): 500 - 100 = 400 and 450 - 100 = 350, both past its 200
    // pixels.
    EXPECT_EQ(up.y, 350);
}

TEST_F(SdlBackendTest, KeyStateIsLiveWhileEventsCarryTheirOwnModifiers)
{
    int id = ShowWindow(0, 0, 400, 300, 0x00FFFFFFu);
    ASSERT_TRUE(m_x.Xdotool({"mousemove", "50", "50"}));
    ASSERT_TRUE(m_x.Xdotool({"keydown", "ctrl"}));
    // Called for its effect: IsKeyDown can only know of Ctrl once its event has been read.
    EventsUntil(
        [](const BackendEvent& e) { return e.type == BackendEventType::KeyDown && e.key == VK_CONTROL; });
    EXPECT_TRUE(m_backend->IsKeyDown(VK_CONTROL));
    EXPECT_FALSE(m_backend->IsKeyDown(VK_SHIFT));
    // Everything is read in one go: when the F4 is looked at, Ctrl is already up again.
    ASSERT_TRUE(m_x.Xdotool({"key", "F4", "keyup", "ctrl"}));
    // Gives all the key events time to arrive before the first poll, so that the release of Ctrl
    // is already waiting when F4 is handed out.
    std::this_thread::sleep_for(200ms);
    bool sawF4 = false;
    // The live state is checked inside the condition, at the moment F4 is seen. After the loop
    // Ctrl is up in either case, and the check would prove nothing.
    auto events = EventsUntil([&](const BackendEvent& e) {
        if (e.type == BackendEventType::KeyDown && e.key == VK_F4) {
            sawF4 = true;
            EXPECT_EQ(e.window, id);
            EXPECT_TRUE(e.mods & kesta::MOD_CTRL);
            EXPECT_FALSE(m_backend->IsKeyDown(VK_CONTROL));
        }
        return e.type == BackendEventType::KeyUp && e.key == VK_CONTROL;
    });
    EXPECT_TRUE(sawF4);

    // Letters come as their upper-case codes, with Alt as a modifier.
    ASSERT_TRUE(m_x.Xdotool({"key", "alt+n"}));
    auto alt =
        EventsUntil([](const BackendEvent& e) { return e.type == BackendEventType::KeyUp && e.key == 'N'; });
    auto downs = Only(alt, BackendEventType::KeyDown);
    // Reading stops at the release of N, so these are the presses of Alt and N alone.
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].key, VK_MENU);
    EXPECT_EQ(downs[1].key, 'N');
    EXPECT_TRUE(downs[1].mods & kesta::MOD_ALT);
}

TEST_F(SdlBackendTest, KeyboardFollowsFocusAndAGoneWindowLeavesNoEvents)
{
    int frame = ShowWindow(0, 0, 400, 300, 0x00FFFFFFu);
    int box = ShowWindow(100, 100, 200, 100, 0x00C0C0C0u);
    // The pointer rests on the frame, outside the box, so the key reaches the box by focus and not
    // by position.
    ASSERT_TRUE(m_x.Xdotool({"mousemove", "10", "10", "key", "Escape"}));
    auto first = Only(EventsUntil([](const BackendEvent& e) { return e.type == BackendEventType::KeyUp; }),
                      BackendEventType::KeyDown);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].window, box);

    // Queued input of a destroyed window is dropped; the focus goes back where it is given.
    ASSERT_TRUE(m_x.Xdotool({"mousemove", "150", "150", "click", "1", "key", "Return"}));
    // The click and the key must have arrived before the window is destroyed, or nothing would be
    // queued for it.
    std::this_thread::sleep_for(200ms);
    m_backend->DestroyWindow(box);
    m_backend->FocusWindow(frame);
    BackendEvent ev;
    // This also empties the queue, so the count of presses below starts clean.
    while (m_backend->PollEvent(&ev))
        EXPECT_NE(ev.window, box);
    EXPECT_EQ(m_backend->GetWindowPixels(box).pixels, nullptr);
    ASSERT_TRUE(m_x.Xdotool({"key", "Escape"}));
    auto second = Only(EventsUntil([](const BackendEvent& e) { return e.type == BackendEventType::KeyUp; }),
                       BackendEventType::KeyDown);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].window, frame);
    EXPECT_EQ(second[0].key, VK_ESCAPE);
}

// Another thread's PostQuit wakes a WaitEvent that has nothing else to return.
TEST_F(SdlBackendTest, QuitPostedFromAnotherThreadWakesTheWait)
{
    ShowWindow(0, 0, 200, 100, 0x00FFFFFFu);
    BackendEvent ev;
    // Clears what showing the window queued. Anything that still trickles in later is passed over
    // by the loop below, which ends only at Quit.
    while (m_backend->PollEvent(&ev)) {}
    std::thread poster([this] {
        std::this_thread::sleep_for(100ms); // the main thread is waiting by then, or about to
        m_backend->PostQuit();
    });
    do {
        ASSERT_TRUE(m_backend->WaitEvent(&ev));
    } while (ev.type != BackendEventType::Quit);
    poster.join();
    EXPECT_EQ(ev.window, 0);
}

// SDL multiplies a surface's height by its pitch (4 bytes a pixel) in an int: the sizes where
// that would overflow are the ones the backend never asks a surface for.
TEST(SdlSurfaceSize, StopsWhereHeightTimesPitchLeavesAnInt)
{
    struct Size {
        int width;
        int height;
        bool fits;
    };
    // 23170 * 4 * 23170 is 2147395600, just under INT_MAX; one more each way gives 2147580964.
    // 65536 * 4 * 8192 is exactly 2^31, one too many. Zero and negative sizes are refused as well.
    for (const Size s : {Size {23170, 23170, true}, Size {23171, 23171, false}, Size {32767, 32767, false},
                         Size {65536, 8191, true}, Size {65536, 8192, false}, Size {INT_MAX / 4, 1, true},
                         Size {INT_MAX / 4 + 1, 1, false}, Size {INT_MAX, INT_MAX, false},
                         Size {0, 100, false}, Size {100, -1, false}})
        EXPECT_EQ(kesta::SurfaceCanHold(s.width, s.height), s.fits) << s.width << "x" << s.height;
}

// Without a display SDL would pick a driver that draws nowhere, and kesta would run unseen.
TEST(SdlBackendWithoutDisplay, IsRefusedUnlessTheInvisibleDriverIsAskedFor)
{
    if (access("/dev/dri", F_OK) == 0)
        GTEST_SKIP() << "a direct-rendering device could serve as a display here";
    // Earlier tests in the same process may have left these set.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(kesta::CreateSdlBackend(), nullptr);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The backend is a temporary and is gone at the end of this statement, before the variable is
    // cleared.
    EXPECT_NE(kesta::CreateSdlBackend(), nullptr);
    unsetenv("SDL_VIDEODRIVER");
}

} // namespace
} // namespace e2e
