// The shell on the SDL backend and a private Xvfb: what each step hands the backend to present.
// A drag step presents a few rectangles around what it changed, never the whole window, and
// the X server then shows exactly the frame's pixels; an expose and a resize present the whole
// window.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/EmulatorApp.h"
#include "app/MainFrame.h"
#include "app/Resource.h"
#include "desktop/Desktop.h"
#include "platform/Backend.h"
#include "tests/e2e/XSession.h"
#include "window/EmulatedWindow.h"
#include "window/ProcessState.h"
#include "window/WindowController.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using kesta::BackendEvent;
using kesta::BackendEventType;
using kesta::BackendRect;

// The application runs in the test's own process on a backend that notes every Present and passes
// it on. A test sends input with xdotool, pumps messages until the expected state is reached, and
// then reads the presents added since an index it took beforehand. Those rectangles must cover
// what changed and stay small, or be the whole window where that is expected. ScreenShowsFrame
// compares the X screen with the frame's buffer, so a change that was drawn but never presented
// shows up as a difference.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kMenuBar = 19; // the desktop's origin in the frame's pixels

struct PresentRecord {
    int window = 0;
    bool whole = false; // count 0: the whole window
    // Stays empty when whole is set.
    std::vector<BackendRect> rects;
};

// The SDL backend, with every present written down. WaitEvent does not block: with nothing to
// read it reports that nothing can come, so that AfxPumpUntilIdle returns once the queue is dry.
class CRecordingBackend final : public kesta::IBackend {
public:
    explicit CRecordingBackend(std::unique_ptr<kesta::IBackend> inner) : m_inner(std::move(inner)) {}

    // In call order and only ever appended to, so a size taken before a step is the index of the
    // first present after it.
    std::vector<PresentRecord> presents;

    void GetDisplaySize(int* width, int* height) override { m_inner->GetDisplaySize(width, height); }
    BackendRect GetWorkArea() override { return m_inner->GetWorkArea(); }
    int CreateWindow(const kesta::BackendWindowSpec& spec) override { return m_inner->CreateWindow(spec); }
    void DestroyWindow(int window) override { m_inner->DestroyWindow(window); }
    void ShowWindow(int window, bool show) override { m_inner->ShowWindow(window, show); }
    BackendRect GetWindowRect(int window) override { return m_inner->GetWindowRect(window); }
    void MoveWindow(int window, int x, int y) override { m_inner->MoveWindow(window, x, y); }
    kesta::BackendPixels GetWindowPixels(int window) override { return m_inner->GetWindowPixels(window); }
    void Present(int window, const BackendRect* rects, int count) override
    {
        // The rectangles are copied because the record is read long after the caller's array may
        // be gone. A null pointer or a count of 0 or less is noted as a whole present, and the
        // arguments go on unchanged.
        PresentRecord record;
        record.window = window;
        record.whole = count <= 0 || rects == nullptr;
        if (!record.whole)
            record.rects.assign(rects, rects + count);
        presents.push_back(record);
        m_inner->Present(window, rects, count);
    }
    void FocusWindow(int window) override { m_inner->FocusWindow(window); }
    void SetModalFor(int window, int owner) override { m_inner->SetModalFor(window, owner); }
    bool PollEvent(BackendEvent* event) override { return m_inner->PollEvent(event); }
    bool WaitEvent(BackendEvent* event) override { return PollEvent(event); }
    void PostQuit() override { m_inner->PostQuit(); }
    bool IsKeyDown(int key) override { return m_inner->IsKeyDown(key); }
    void GetPointerPosition(int* x, int* y) override { m_inner->GetPointerPosition(x, y); }
    int OpenFont(const kesta::BackendFontSpec& spec) override { return m_inner->OpenFont(spec); }
    kesta::BackendFontMetrics GetFontMetrics(int font) override { return m_inner->GetFontMetrics(font); }
    int MeasureText(int font, const char* text) override { return m_inner->MeasureText(font, text); }
    void DrawText(int font, const char* text, int x, int y, std::uint32_t color,
                  const kesta::BackendPixels& target, const BackendRect& clip) override
    {
        m_inner->DrawText(font, text, x, y, color, target, clip);
    }

private:
    std::unique_ptr<kesta::IBackend> m_inner;
};

class SdlPresentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveProgram("Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
        ASSERT_TRUE(HaveProgram("xdotool")) << "xdotool is not installed (scripts/deps.sh installs it)";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = std::string(KESTA_E2E_OUT) + "/present-" + info->name();
        std::system(("mkdir -p '" + m_folder + "'").c_str());
        ASSERT_TRUE(m_x.Start(m_displayWidth, m_displayHeight, m_folder)) << m_x.Error();
        setenv("DISPLAY", m_x.DisplayName().c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        std::unique_ptr<kesta::IBackend> sdl = kesta::CreateSdlBackend();
        ASSERT_TRUE(sdl);
        m_backend = std::make_unique<CRecordingBackend>(std::move(sdl));
        // Runs before the app object is built, as one process can run several of these tests one
        // after another.
        ResetProcessState();
        m_app = std::make_unique<CEmulatorApp>();
        // The framework gets a plain pointer, so m_backend keeps ownership and must live until
        // AfxWinTerm has run.
        ASSERT_TRUE(AfxWinInit(m_backend.get(), &KestaResources()));
        // Set between the two calls, so TearDown ends the framework even if InitInstance fails,
        // but not after a skip or a failed AfxWinInit.
        m_started = true;
        ASSERT_TRUE(m_app->InitInstance());
        ASSERT_TRUE(PumpUntil([&] { return !m_backend->presents.empty(); }))
            << "the frame was never presented";
        // The first window presented is taken to be the main frame, and its id picks the frame's
        // presents out of the record from then on.
        m_frame = m_backend->presents.front().window;
    }

    void TearDown() override
    {
        // The framework ends while the app and the backend still exist, then the app goes, then
        // the backend. The X server, held by m_x, outlives them all.
        if (m_started)
            AfxWinTerm();
        m_app.reset();
        m_backend.reset();
    }

    // Handles what arrives until the condition holds, or ten seconds have gone by.
    bool PumpUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end) {
            // Returns once nothing more is queued, so the condition is tested between batches of
            // events. The short sleep lets the server deliver more.
            AfxPumpUntilIdle();
            if (done())
                return true;
            std::this_thread::sleep_for(2ms);
        }
        // Running out of time is reported only by the result, so callers wrap the call in an
        // ASSERT.
        return false;
    }

    // This and the helpers below look the state up anew at each call, since pumping can add or
    // reorder windows between two calls. They also give an answer when there is no main window or
    // no emulated window: null, -1 or 0.
    const CDesktop* Desktop() const
    {
        const auto* frame = static_cast<const CMainFrame*>(AfxGetMainWnd());
        return frame != nullptr ? frame->Desktop() : nullptr;
    }
    const CEmulatedWindow* Top() const
    {
        const CDesktop* desktop = Desktop();
        // The front of the list is the topmost window.
        return desktop != nullptr && !desktop->Windows().empty() ? desktop->Windows().front()->m_pWindow
                                                                 : nullptr;
    }
    int TopState() const
    {
        const CEmulatedWindow* top = Top();
        return top != nullptr ? top->m_state : -1;
    }
    std::size_t WindowCount() const
    {
        const CDesktop* desktop = Desktop();
        return desktop != nullptr ? desktop->Windows().size() : 0;
    }

    // Every pixel of the frame on the X server is the frame's own pixel, as the framework drew it.
    bool ScreenShowsFrame(std::string* where)
    {
        // No messages are pumped in this method, so the frame's pixels stay as they are while
        // grabs are repeated until the server has caught up.
        const kesta::BackendPixels px = m_backend->GetWindowPixels(m_frame);
        const BackendRect at = m_backend->GetWindowRect(m_frame);
        Shot shot;
        const bool same = m_x.WaitFor(
            [&](const Shot& s) {
                // The frame's position turns its pixels into screen pixels, and the mask drops the
                // top byte, which a grab's colour lacks.
                for (int y = 0; y < px.height; ++y)
                    for (int x = 0; x < px.width; ++x)
                        if (s.At(at.x + x, at.y + y) != (px.pixels[y * px.pitch + x] & 0xFFFFFFu))
                            return false;
                return true;
            },
            5s, &shot);
        // On failure the last grab is saved and where is filled in; on success where is left
        // untouched.
        if (!same) {
            shot.SavePng(m_folder + "/mismatch.png");
            *where = "the screen differs from the frame's pixels (" + m_folder + "/mismatch.png)";
        }
        return same;
    }

    // Presents of other windows, such as the cover in the expose test, are left out.
    std::vector<PresentRecord> FramePresentsSince(std::size_t first) const
    {
        std::vector<PresentRecord> out;
        for (std::size_t i = first; i < m_backend->presents.size(); ++i)
            if (m_backend->presents[i].window == m_frame)
                out.push_back(m_backend->presents[i]);
        return out;
    }

    bool WholePresentSince(std::size_t first) const
    {
        for (const PresentRecord& p : FramePresentsSince(first))
            if (p.whole)
                return true;
        return false;
    }

    // A new emulated window through the menu command's key.
    void NewWindow()
    {
        // Counted before the key is sent, so the wait ends at exactly one window more. A failed
        // assertion here leaves only this method; the calling test goes on.
        const std::size_t before = WindowCount();
        ASSERT_TRUE(m_x.Xdotool({"key", "alt+n"}));
        ASSERT_TRUE(PumpUntil([&] { return WindowCount() == before + 1; }));
    }

    // SetUp passes these to the X server, so a derived fixture has to change them in its
    // constructor.
    int m_displayWidth = kWidth; // the display Xvfb makes
    int m_displayHeight = kHeight;
    XSession m_x;
    std::string m_folder;
    std::unique_ptr<CRecordingBackend> m_backend;
    std::unique_ptr<CEmulatorApp> m_app;
    bool m_started = false;
    int m_frame = 0;
};

bool Covers(const std::vector<BackendRect>& rects, int x, int y)
{
    // The far edges are exclusive: x 10 with width 20 covers 10 to 29.
    for (const BackendRect& r : rects)
        if (r.x <= x && x < r.x + r.width && r.y <= y && y < r.y + r.height)
            return true;
    return false;
}

TEST_F(SdlPresentTest, ADragStepPresentsWhatChangedAndNotTheWholeWindow)
{
    NewWindow();
    ASSERT_NE(Top(), nullptr);
    const CEmulatedWindow& w = *Top();
    // Copied before the drag, which changes the window's own position. The height is that of the
    // title bar and the client area together.
    const int x0 = w.m_x, y0 = w.m_y, width = w.m_width, height = w.m_titleHeight + w.m_height;
    const BackendRect frame = m_backend->GetWindowRect(m_frame);
    const int grabX = x0 + 40, grabY = y0 + 8; // the title bar, in desktop coordinates
    // Screen position is the frame's origin, plus 19 rows of menu bar for y, plus the desktop
    // point. The extra 2 pixels are in the press and in the move below, so they cancel out and the
    // window travels exactly dx and dy.
    ASSERT_TRUE(m_x.Xdotool({"mousemove", std::to_string(frame.x + grabX + 2),
                             std::to_string(frame.y + kMenuBar + grabY + 2), "mousedown", "1"}));
    ASSERT_TRUE(PumpUntil([&] { return TopState() == WST_MOVING; }));
    std::string where;
    // Lets the press finish its own drawing, so that its presents come before the index taken
    // below.
    ASSERT_TRUE(ScreenShowsFrame(&where)) << where;

    const int dx = 37, dy = 23;
    const std::size_t first = m_backend->presents.size();
    ASSERT_TRUE(m_x.Xdotool({"mousemove", std::to_string(frame.x + grabX + 2 + dx),
                             std::to_string(frame.y + kMenuBar + grabY + 2 + dy)}));
    ASSERT_TRUE(PumpUntil([&] { return !FramePresentsSince(first).empty(); }))
        << "the step was never presented";
    ASSERT_TRUE(ScreenShowsFrame(&where)) << where << " after the step";

    const std::vector<PresentRecord> steps = FramePresentsSince(first);
    long long area = 0;
    std::vector<BackendRect> all;
    for (const PresentRecord& p : steps) {
        ASSERT_FALSE(p.whole) << "a drag step presented the whole window";
        for (const BackendRect& r : p.rects) {
            // Pixels in two overlapping rectangles count twice, so the sum is never less than the
            // area actually presented.
            area += static_cast<long long>(r.width) * r.height;
            all.push_back(r);
        }
    }
    // The saved background put back at the old place (from 2 pixels above and left of the
    // window to 12 beyond its far edges) and the dashed outline at the new one: two blocks of
    // about the window's size, give or take the merging, and far less than the frame.
    EXPECT_LE(area, 3LL * (width + dx + 15) * (height + dy + 15));
    EXPECT_LT(area, static_cast<long long>(frame.width) * frame.height / 8);
    // The first two points are opposite corners of the restored background, the last two those of
    // the new outline, whose far edges lie at x + width and y + height themselves. Adding kMenuBar
    // turns desktop rows into frame rows.
    for (const auto& [x, y] : std::vector<std::pair<int, int>> {{x0 - 2, y0 - 2},
                                                                {x0 + width + 12, y0 + height + 12},
                                                                {x0 + dx, y0 + dy},
                                                                {x0 + dx + width, y0 + dy + height}})
        EXPECT_TRUE(Covers(all, x, y + kMenuBar))
            << "the step's rectangles miss desktop point " << x << ", " << y;
    // The frame's last pixel must be untouched; one big rectangle around everything would fail
    // here.
    EXPECT_FALSE(Covers(all, frame.width - 1, frame.height - 1)) << "far from the drag";

    ASSERT_TRUE(m_x.Xdotool({"mouseup", "1"}));
    // The drop ends the moving state and draws the window in full, so the screen is compared once
    // more.
    ASSERT_TRUE(PumpUntil([&] { return TopState() == WST_ACTIVE; }));
    ASSERT_TRUE(ScreenShowsFrame(&where)) << where << " after the drop";
}

// On a large display a new window hands the backend the new window and the old top's title bar,
// repainted as inactive: rectangles about their size, never the whole frame.
class SdlPresentLargeTest : public SdlPresentTest {
protected:
    // A constructor runs before SetUp, which starts the server with these sizes.
    SdlPresentLargeTest()
    {
        m_displayWidth = 3840;
        m_displayHeight = 2160;
    }
};

TEST_F(SdlPresentLargeTest, ANewWindowPresentsItselfAndTheOldTopsTitleBar)
{
    NewWindow();
    NewWindow();
    const CEmulatedWindow* old = Top();
    ASSERT_NE(old, nullptr);
    // Taken while this window is still on top. Only its title bar matters later, so the client
    // height isn't kept.
    const int oldX = old->m_x, oldY = old->m_y, width = old->m_width, title = old->m_titleHeight;
    // Flushes what the second window still has to present, so that none of it is counted for the
    // third.
    AfxPumpUntilIdle();
    const std::size_t first = m_backend->presents.size();
    NewWindow();
    ASSERT_TRUE(PumpUntil([&] { return TopState() == WST_ACTIVE && !FramePresentsSince(first).empty(); }));
    // The wait above can end at the first present, so this collects the rest of the step.
    AfxPumpUntilIdle();
    const CEmulatedWindow* top = Top();
    ASSERT_NE(top, nullptr);
    const CEmulatedWindow& w = *top;
    const int height = w.m_titleHeight + w.m_height;
    long long area = 0;
    std::vector<BackendRect> all;
    for (const PresentRecord& p : FramePresentsSince(first)) {
        ASSERT_FALSE(p.whole) << "a new window presented the whole frame";
        for (const BackendRect& r : p.rects) {
            area += static_cast<long long>(r.width) * r.height;
            all.push_back(r);
        }
    }
    // The four corner pixels of the new window, the far ones at size - 1, and a point inside it.
    for (const auto& [x, y] : std::vector<std::pair<int, int>> {{w.m_x, w.m_y},
                                                                {w.m_x + w.m_width - 1, w.m_y},
                                                                {w.m_x, w.m_y + height - 1},
                                                                {w.m_x + w.m_width - 1, w.m_y + height - 1},
                                                                {w.m_x + 100, w.m_y + 80}})
        EXPECT_TRUE(Covers(all, x, y + kMenuBar)) << "the new window's point " << x << ", " << y << " missed";
    // The corners of the old top's title bar, which has to be presented even where the new window
    // doesn't overlap it.
    for (const auto& [x, y] : std::vector<std::pair<int, int>> {{oldX, oldY},
                                                                {oldX + width - 1, oldY},
                                                                {oldX, oldY + title - 1},
                                                                {oldX + width - 1, oldY + title - 1}})
        EXPECT_TRUE(Covers(all, x, y + kMenuBar))
            << "the old top's title bar point " << x << ", " << y << " missed";
    // For a window of 200 x 172 the limit is 103200 pixels, against 8294400 on the whole display.
    EXPECT_LE(area, 3LL * w.m_width * height) << "about the new window and a title bar";
    std::string where;
    ASSERT_TRUE(ScreenShowsFrame(&where)) << where;
}

TEST_F(SdlPresentTest, AnExposeAndAResizePresentTheWholeWindow)
{
    NewWindow();
    std::string where;
    ASSERT_TRUE(ScreenShowsFrame(&where)) << where;

    // Another window over the frame, then gone: what it covered is exposed.
    kesta::BackendWindowSpec spec;
    spec.title = "cover";
    spec.rect = BackendRect {300, 200, 200, 150};
    // Created through the same backend, so its presents are recorded too, but under an id of its
    // own.
    const int cover = m_backend->CreateWindow(spec);
    ASSERT_NE(cover, 0);
    const kesta::BackendPixels px = m_backend->GetWindowPixels(cover);
    for (int y = 0; y < px.height; ++y)
        for (int x = 0; x < px.width; ++x)
            px.pixels[y * px.pitch + x] = 0x00123456;
    m_backend->ShowWindow(cover, true);
    m_backend->Present(cover, nullptr, 0);
    // (350, 250) lies inside the cover. The cover must really be on the screen before it is
    // destroyed, or nothing would be exposed.
    ASSERT_TRUE(m_x.WaitFor([](const Shot& s) { return s.At(350, 250) == 0x00123456u; }, 10s));
    // Handles the events that showing the cover caused before the index is taken, so that only the
    // removal can satisfy the wait.
    AfxPumpUntilIdle();
    std::size_t first = m_backend->presents.size();
    m_backend->DestroyWindow(cover);
    ASSERT_TRUE(PumpUntil([&] { return WholePresentSince(first); }))
        << "the expose presented no whole window";
    ASSERT_TRUE(ScreenShowsFrame(&where)) << where << " after the expose";

    first = m_backend->presents.size();
    // The anchored pattern matches only a window titled exactly Kesta, and %@ hands the windows
    // found to windowsize.
    ASSERT_TRUE(m_x.Xdotool({"search", "--name", "^Kesta$", "windowsize", "%@", "900", "700"}));
    ASSERT_TRUE(PumpUntil([&] {
        const kesta::BackendPixels now = m_backend->GetWindowPixels(m_frame);
        // Both parts are needed: a whole present at the old size would not show that the resized
        // frame was drawn. The buffer is asked for anew each time because its size changes while
        // messages are pumped.
        return now.width == 900 && now.height == 700 && WholePresentSince(first);
    })) << "the resize presented no whole window";
    ASSERT_TRUE(ScreenShowsFrame(&where)) << where << " after the resize";
}

} // namespace
} // namespace e2e
