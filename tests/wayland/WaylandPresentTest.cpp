// The shell on the Wayland backend in this process, a client of weston (X11 backend in a
// private Xvfb, no panel: the maximized frame covers the output from its origin). A drag step
// hands the compositor only the rectangles it changed, and the screen then shows exactly the
// frame's pixels.

#include <gtest/gtest.h>
#include <sys/stat.h>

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
#include "platform/wayland/WaylandBackend.h"
#include "tests/wayland/WaylandSession.h"
#include "window/EmulatedWindow.h"
#include "window/ProcessState.h"
#include "window/WindowController.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using kesta::BackendEvent;
using kesta::BackendRect;

// Size given to weston for its output. The test needs the maximized frame to have exactly this
// size, so that a pixel has the same coordinates in the frame and in a screenshot.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kMenuBar = 19; // the desktop's origin in the frame's pixels

// The Wayland backend whose WaitEvent does not block: with nothing to read it reports that
// nothing can come, so that AfxPumpUntilIdle returns once the queue is dry.
class PumpingBackend final : public kesta::IBackend {
public:
    // The cast has to read m_inner, because the parameter is already empty once it has been moved
    // from. This works only while m_inner is declared before m_wayland, since members are
    // initialised in declaration order.
    explicit PumpingBackend(std::unique_ptr<kesta::IBackend> inner)
        : m_inner(std::move(inner)), m_wayland(dynamic_cast<kesta::WaylandBackend*>(m_inner.get()))
    {
    }
    // Gives the tests the damage log and the buffer count of the concrete backend. The wrapped
    // backend must really be a WaylandBackend: for another type the cast gives null and this
    // dereferences it.
    kesta::WaylandBackend& Wayland() { return *m_wayland; }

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
    // Points into the object m_inner owns, so it is never deleted here.
    kesta::WaylandBackend* m_wayland;
};

// Runs one whole application per test: SetUp builds session, environment, backend and app in that
// order, and TearDown takes app and backend down again before the session member is destroyed.
class WaylandPresentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string missing = WaylandSession::Missing(Compositor::Weston);
        // A skip returns from SetUp and the test body is not run, but gtest still calls TearDown,
        // which therefore has to cope with a half-built fixture.
        if (!missing.empty())
            GTEST_SKIP() << "not installed: " << missing << " (scripts/deps.sh installs them)";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = std::string(KESTA_WAYLAND_OUT) + "/present-" + info->name();
        // The result is ignored, so a folder left by an earlier run is simply used again. Only the
        // last path component is created; KESTA_WAYLAND_OUT itself has to exist.
        mkdir(m_folder.c_str(), 0755);
        ASSERT_TRUE(m_session.Start(Compositor::Weston, kWidth, kHeight, m_folder)) << m_session.Error();
        // Must come before the backend is created, which connects using this process's
        // environment. Each entry is split at its first equals sign, so A=b=c sets A to b=c.
        for (const std::string& entry : m_session.ClientEnvironment()) {
            const size_t eq = entry.find('=');
            setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
        }
        bool failed = false;
        std::unique_ptr<kesta::IBackend> wayland = kesta::CreateWaylandBackend(&failed);
        ASSERT_TRUE(wayland) << "no Wayland backend on weston";
        m_backend = std::make_unique<PumpingBackend>(std::move(wayland));
        ResetProcessState();
        m_app = std::make_unique<CEmulatorApp>();
        ASSERT_TRUE(AfxWinInit(m_backend.get(), &KestaResources()));
        // Set before InitInstance is tried, so that TearDown calls AfxWinTerm even if that step
        // fails.
        m_started = true;
        ASSERT_TRUE(m_app->InitInstance());
        m_frame = 1; // the backend's first window
        ASSERT_TRUE(PumpUntil([&] { return !m_backend->Wayland().TakeDamageLog(m_frame).empty(); }))
            << "the frame was never presented";
    }

    void TearDown() override
    {
        // AfxWinInit was handed a raw pointer to the backend, so the termination runs while app
        // and backend still exist, and the backend goes last.
        if (m_started)
            AfxWinTerm();
        m_app.reset();
        m_backend.reset();
    }

    // Handles the queued events first and tests the condition afterwards, so done sees their
    // effect. done runs once per round and may collect data as it goes; after 10 seconds without
    // success the result is false.
    bool PumpUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end) {
            AfxPumpUntilIdle();
            if (done())
                return true;
            // WaitEvent does not block here, so without this pause the loop would spin while
            // weston prepares its next events.
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    // Null while there is no main window, no desktop or no emulated window, which lets the tests
    // poll it from the start.
    const CEmulatedWindow* Top() const
    {
        const auto* frame = static_cast<const CMainFrame*>(AfxGetMainWnd());
        const CDesktop* desktop = frame != nullptr ? frame->Desktop() : nullptr;
        return desktop != nullptr && !desktop->Windows().empty() ? desktop->Windows().front()->m_pWindow
                                                                 : nullptr;
    }
    // -1 stands for no window, so a wait for a state goes on instead of dereferencing null.
    int TopState() const
    {
        const CEmulatedWindow* top = Top();
        return top != nullptr ? top->m_state : -1;
    }

    // Moves weston's pointer, which it draws into its output, and remembers where.
    bool MoveTo(int x, int y)
    {
        m_pointerX = x;
        m_pointerY = y;
        return m_session.MoveTo(x, y);
    }

    // Every pixel of the frame on weston's output is the frame's own pixel, but for the cursor's
    // box under the pointer.
    bool ScreenShowsFrame(std::string* where)
    {
        const kesta::BackendPixels px = m_backend->GetWindowPixels(m_frame);
        // The cursor is on the screen but not in the frame's pixels. The box left out is 48 pixels
        // square: with the pointer at x 100 it spans x 92 to 139.
        const auto cursor = [&](int x, int y) {
            return x >= m_pointerX - 8 && x < m_pointerX + 40 && y >= m_pointerY - 8 && y < m_pointerY + 40;
        };
        Shot shot;
        // The output can lag behind a present, so the comparison gets up to 5 seconds to succeed.
        const bool same = m_session.WaitFor(
            [&](const Shot& s) {
                // The pitch counts pixels, not bytes. The mask drops the top byte, leaving the 24
                // colour bits to compare.
                for (int y = 0; y < px.height; ++y)
                    for (int x = 0; x < px.width; ++x)
                        if (!cursor(x, y) && s.At(x, y) != (px.pixels[y * px.pitch + x] & 0xFFFFFFu))
                            return false;
                return true;
            },
            5s, &shot);
        if (!same) {
            shot.SavePng(m_folder + "/mismatch.png");
            *where = "the screen differs from the frame's pixels (" + m_folder + "/mismatch.png)";
        }
        return same;
    }

    WaylandSession m_session;
    std::string m_folder;
    std::unique_ptr<PumpingBackend> m_backend;
    std::unique_ptr<CEmulatorApp> m_app;
    bool m_started = false;
    int m_frame = 0;
    // Until the first MoveTo the cursor box ends at -61 in both directions, outside the frame, so
    // no pixel is left out.
    int m_pointerX = -100;
    int m_pointerY = -100;
};

// Right and bottom edges are exclusive: x 10 with width 5 covers 10 to 14. An empty list covers
// nothing.
bool Covers(const std::vector<BackendRect>& rects, int x, int y)
{
    for (const BackendRect& r : rects)
        if (r.x <= x && x < r.x + r.width && r.y <= y && y < r.y + r.height)
            return true;
    return false;
}

TEST_F(WaylandPresentTest, ADragStepDamagesWhatChangedAndTheScreenShowsTheFrame)
{
    const kesta::BackendPixels px = m_backend->GetWindowPixels(m_frame);
    ASSERT_EQ(px.width, kWidth);
    ASSERT_EQ(px.height, kHeight) << "the maximized frame is not the output's size";
    ASSERT_TRUE(m_session.Key("alt+n"));
    ASSERT_TRUE(PumpUntil([&] { return Top() != nullptr; }));
    const CEmulatedWindow* top = Top();
    ASSERT_NE(top, nullptr);
    // m_height leaves out the title bar, so it is added to get the height of the whole window.
    const int x0 = top->m_x, y0 = top->m_y, width = top->m_width, height = top->m_titleHeight + top->m_height;
    const int grabX = x0 + 40, grabY = y0 + 8; // the title bar, in desktop coordinates
    // The same 2 pixels are added again for the step below, so the pointer travels exactly dx and
    // dy.
    ASSERT_TRUE(MoveTo(grabX + 2, kMenuBar + grabY + 2));
    ASSERT_TRUE(m_session.Press());
    ASSERT_TRUE(PumpUntil([&] { return TopState() == WST_MOVING; }));
    std::string where;
    ASSERT_TRUE(ScreenShowsFrame(&where)) << where;
    AfxPumpUntilIdle();
    // Throws away the commits made up to here, so that the log then holds the step's damage alone.
    m_backend->Wayland().TakeDamageLog(m_frame);

    const int dx = 37, dy = 23;
    ASSERT_TRUE(MoveTo(grabX + 2 + dx, kMenuBar + grabY + 2 + dy));
    std::vector<std::vector<BackendRect>> commits;
    ASSERT_TRUE(PumpUntil([&] {
        for (auto& c : m_backend->Wayland().TakeDamageLog(m_frame))
            commits.push_back(c);
        return !commits.empty();
    })) << "the step was never presented";
    ASSERT_TRUE(ScreenShowsFrame(&where)) << where << " after the step";
    AfxPumpUntilIdle();
    // The wait above ends at the first commit; this gathers those that followed while the screen
    // was being compared.
    for (auto& c : m_backend->Wayland().TakeDamageLog(m_frame))
        commits.push_back(c);

    // Overlapping rectangles count twice, so the sum can exceed the area really touched but never
    // falls below it.
    long long area = 0;
    std::vector<BackendRect> all;
    for (const auto& commit : commits)
        for (const BackendRect& r : commit) {
            EXPECT_FALSE(r.width == kWidth && r.height == kHeight) << "a drag step damaged the whole window";
            area += static_cast<long long>(r.width) * r.height;
            all.push_back(r);
        }
    // The background put back at the old place and the outline at the new one: about two
    // blocks of the window's size, far less than the frame.
    EXPECT_LE(area, 3LL * (width + dx + 15) * (height + dy + 15));
    // A limit that does not grow with the window: 1024 x 768 / 8 is 98304 pixels.
    EXPECT_LT(area, static_cast<long long>(kWidth) * kHeight / 8);
    // The points lie just outside the old top left corner, at the new one, and just past the new
    // bottom right corner. Damage clipped to the window's own rectangle would fail.
    for (const auto& [x, y] : std::vector<std::pair<int, int>> {
             {x0 - 2, y0 - 2}, {x0 + dx, y0 + dy}, {x0 + dx + width, y0 + dy + height}})
        EXPECT_TRUE(Covers(all, x, y + kMenuBar)) << "the damage misses desktop point " << x << ", " << y;
    // Also catches a rectangle slightly smaller than the frame, which the exact size check above
    // lets through.
    EXPECT_FALSE(Covers(all, kWidth - 1, kHeight - 1)) << "far from the drag";
    // Two buffers serve while the compositor keeps up; never more than three.
    EXPECT_LE(m_backend->Wayland().BufferCount(m_frame), 3);

    // Ends the drag; the state has to be back to active before the comparison, so that the dropped
    // window is what gets compared.
    ASSERT_TRUE(m_session.Release());
    ASSERT_TRUE(PumpUntil([&] { return TopState() == WST_ACTIVE; }));
    ASSERT_TRUE(ScreenShowsFrame(&where)) << where << " after the drop";
}

} // namespace
} // namespace e2e
