#include "fuzz/ShellHarness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>

#include "app/EmulatorApp.h"
#include "app/MainFrame.h"
#include "app/Resource.h"
#include "desktop/Desktop.h"
#include "fuzz/DesktopChecks.h"
#include "platform/headless/HeadlessBackend.h"
#include "window/EmulatedWindow.h"
#include "window/Events.h"
#include "window/ProcessState.h"
#include "window/WindowController.h"

namespace kesta {

namespace {

// Every step may repaint the whole display, so big displays get fewer steps.
constexpr long long kPixelBudget = 1LL << 24;
constexpr std::size_t kMaxSteps = 400;
// Where the view's client area starts in the frame: below the menu bar, inside the edge.
constexpr int kViewX = 2;
constexpr int kViewY = 19 + 2;

class ShellRun {
public:
    explicit ShellRun(const ShellFuzzInput& input);
    void Run();

private:
    void Idle();
    void Perform(const ShellStep& s);
    void Check();
    int Target(bool other) const;
    bool InView(int window, int x, int y);
    void ExpectPointer(int window, int x, int y);
    void Press(int window, int x, int y, int button, int clicks);
    void Release(int window, int x, int y, int button);
    void AimDrag(int aim, int* x0, int* y0, int* x1, int* y1) const;
    [[noreturn]] void Fail(const std::string& what) const;

    const ShellFuzzInput& m_input;
    kesta::HeadlessBackend m_backend;
    std::unique_ptr<CEmulatorApp> m_app;
    int m_frame = 0;
    const CDesktop* m_desktop = nullptr;
    std::size_t m_count = 0;
    std::size_t m_next = 0;
    bool m_releaseCtrlF4 = false; // Ctrl (and Shift) go up once the F4 has been handled
    bool m_shift = false;
    unsigned m_buttons = 0;       // held mouse buttons, one bit each
    unsigned m_outside = 0;       // those of them that went down outside the view
    bool m_expectPointer = false; // the step ended over the view: the desktop got that point
    int m_pointerX = 0, m_pointerY = 0;
};

ShellRun::ShellRun(const ShellFuzzInput& input) : m_input(input), m_backend(input.width, input.height)
{
    const long long area = static_cast<long long>(input.width) * input.height;
    m_count = std::min(
        {input.steps.size(), kMaxSteps, static_cast<std::size_t>(std::max(8LL, kPixelBudget / area))});
}

void ShellRun::Run()
{
    ResetProcessState();
    m_app = std::make_unique<CEmulatorApp>();
    if (!AfxWinInit(&m_backend, &KestaResources()) || !m_app->InitInstance())
        Fail("the program did not start");
    m_frame = m_backend.Windows().front();
    m_backend.AtIdle([this] { Idle(); });
    int exitCode = 0;
    if (AfxPumpUntilIdle(&exitCode)) {
        Check();
        for (int vk : {VK_CONTROL, VK_SHIFT, VK_MENU})
            if (m_backend.IsKeyDown(vk))
                m_backend.KeyUp(vk);
        m_backend.Chord(kesta::MOD_ALT, 'X');
        if (AfxPumpUntilIdle(&exitCode))
            Fail("E&xit did not end the program");
    }
    if (AfxGetMainWnd() != nullptr)
        Fail("the main frame outlived the end of the program");
    AfxWinTerm();
    m_app.reset();
}

// One step each time the program waits for input, inside the About box's loop too.
void ShellRun::Idle()
{
    Check();
    if (m_releaseCtrlF4) {
        m_releaseCtrlF4 = false;
        if (m_shift)
            m_backend.KeyUp(VK_SHIFT);
        m_backend.KeyUp(VK_CONTROL);
    } else if (m_next < m_count) {
        Perform(m_input.steps[m_next++]);
    } else {
        return; // no more input: the loops run dry and end
    }
    m_backend.AtIdle([this] { Idle(); });
}

int ShellRun::Target(bool other) const
{
    if (other)
        for (int id : m_backend.Windows())
            if (id != m_frame)
                return id;
    return m_frame;
}

bool ShellRun::InView(int window, int x, int y)
{
    const kesta::BackendRect frame = m_backend.GetWindowRect(m_frame);
    const int vx = x - kViewX, vy = y - kViewY;
    return window == m_frame && vx >= 0 && vy >= 0 && vx < frame.width - 2 * kViewX &&
        vy < frame.height - kViewY - kViewX;
}

// A pointer event over the view reaches the desktop with the view's coordinates, when there
// is a desktop, no About box holds the input, and no button went down outside the view (the
// menu bar keeps the pointer from such a press to its release).
void ShellRun::ExpectPointer(int window, int x, int y)
{
    const auto* mainFrame = static_cast<const CMainFrame*>(AfxGetMainWnd());
    m_expectPointer = mainFrame != nullptr && mainFrame->Desktop() != nullptr &&
        m_backend.Windows().size() == 1 && m_outside == 0 && InView(window, x, y);
    m_pointerX = x - kViewX;
    m_pointerY = y - kViewY;
}

// A mouse cannot press a button that is already down: the release comes first.
void ShellRun::Press(int window, int x, int y, int button, int clicks)
{
    if ((m_buttons & (1u << button)) != 0)
        Release(window, x, y, button);
    m_backend.MouseDown(window, x, y, button, clicks);
    m_buttons |= 1u << button;
    if (!InView(window, x, y))
        m_outside |= 1u << button;
}

void ShellRun::Release(int window, int x, int y, int button)
{
    m_backend.MouseUp(window, x, y, button);
    if (button == kesta::BUTTON_LEFT)
        ExpectPointer(window, x, y);
    m_buttons &= ~(1u << button);
    m_outside &= ~(1u << button);
}

// An aimed drag's points, from a corner of an emulated window (the view's origin while there
// is none), kept within the range of a backend coordinate.
void ShellRun::AimDrag(int aim, int* x0, int* y0, int* x1, int* y1) const
{
    long long cx = 0, cy = 0;
    const auto* frame = static_cast<const CMainFrame*>(AfxGetMainWnd());
    if (frame != nullptr && frame->Desktop() != nullptr && !frame->Desktop()->Windows().empty()) {
        const auto& stack = frame->Desktop()->Windows();
        auto it = stack.begin();
        std::advance(it, static_cast<std::ptrdiff_t>(static_cast<std::size_t>(aim / 4) % stack.size()));
        const CEmulatedWindow& w = *(*it)->m_pWindow;
        cx = w.m_x + ((aim & 1) != 0 ? static_cast<long long>(w.m_width) : 0);
        cy = w.m_y + ((aim & 2) != 0 ? static_cast<long long>(w.m_titleHeight) + w.m_height : 0);
    }
    const auto clamp = [](long long v) { return static_cast<int>(std::clamp<long long>(v, -30000, 30000)); };
    *x1 = clamp(cx + 8LL * *x1);
    *y1 = clamp(cy + 8LL * *y1);
    *x0 = clamp(cx + *x0);
    *y0 = clamp(cy + *y0);
}

void ShellRun::Perform(const ShellStep& s)
{
    switch (s.op) {
    case ShellOp::New: m_backend.Chord(kesta::MOD_ALT, 'N'); break;
    case ShellOp::About: m_backend.Chord(kesta::MOD_ALT, 'A'); break;
    case ShellOp::Exit: m_backend.Chord(kesta::MOD_ALT, 'X'); break;
    case ShellOp::CtrlF4:
        m_backend.KeyDown(VK_CONTROL);
        if (s.variant)
            m_backend.KeyDown(VK_SHIFT);
        m_backend.KeyDown(VK_F4);
        m_backend.KeyUp(VK_F4);
        m_releaseCtrlF4 = true;
        m_shift = s.variant;
        break;
    case ShellOp::Chord: m_backend.Chord(static_cast<unsigned>(s.v[1]), s.v[0]); break;
    case ShellOp::KeyDown: m_backend.KeyDown(s.v[0]); break;
    case ShellOp::KeyUp: m_backend.KeyUp(s.v[0]); break;
    case ShellOp::KeyState: m_backend.SetKeyState(s.v[0], s.variant); break;
    case ShellOp::Move:
        m_backend.MouseMove(Target(s.variant), s.v[0], s.v[1]);
        ExpectPointer(Target(s.variant), s.v[0], s.v[1]);
        break;
    case ShellOp::Down: Press(Target(s.variant), s.v[0], s.v[1], s.v[2], s.v[3]); break;
    case ShellOp::Up: Release(Target(s.variant), s.v[0], s.v[1], s.v[2]); break;
    case ShellOp::Display: m_backend.SetDisplaySize(s.v[0], s.v[1]); break;
    case ShellOp::Drag: {
        int x0 = s.v[0], y0 = s.v[1], x1 = s.v[2], y1 = s.v[3];
        if (s.variant)
            AimDrag(s.aim, &x0, &y0, &x1, &y1);
        Press(m_frame, x0 + kViewX, y0 + kViewY, kesta::BUTTON_LEFT, 1);
        m_backend.MouseMove(m_frame, x1 + kViewX, y1 + kViewY);
        Release(m_frame, x1 + kViewX, y1 + kViewY, kesta::BUTTON_LEFT);
        break;
    }
    }
}

void ShellRun::Check()
{
    const auto* frame = static_cast<const CMainFrame*>(AfxGetMainWnd());
    if (frame == nullptr || !m_backend.Exists(m_frame))
        Fail("the main frame is gone while the program runs");
    if (m_backend.Windows().size() > 2)
        Fail(std::to_string(m_backend.Windows().size()) +
             " top-level windows: more than the frame and one About box");
    const CDesktop* desktop = frame->Desktop();
    if (m_desktop != nullptr && desktop != m_desktop)
        Fail("the desktop was replaced or lost");
    m_desktop = desktop;
    if (m_expectPointer && (g_mouseX != m_pointerX || g_mouseY != m_pointerY))
        Fail("the desktop saw the pointer at (" + std::to_string(g_mouseX) + ", " + std::to_string(g_mouseY) +
             "), the view's point is (" + std::to_string(m_pointerX) + ", " + std::to_string(m_pointerY) +
             ")");
    m_expectPointer = false;
    // The program waits for input only once everything it drew is on screen, however few
    // rectangles each present handed over.
    if (!m_backend.ScreenShowsDrawn(m_frame))
        Fail("the frame's screen does not show what was drawn into it");
    if (desktop != nullptr)
        if (const std::string fault = DesktopFault(*desktop); !fault.empty())
            Fail(fault);
}

void ShellRun::Fail(const std::string& what) const
{
    const std::string step = m_next == 0 ? "start" : ShellStepText(m_input.steps[m_next - 1]);
    std::fprintf(stderr, "kesta-fuzz: after step %zu (%s): %s\n", m_next, step.c_str(), what.c_str());
    std::abort();
}

} // namespace

void RunShellInput(const ShellFuzzInput& input)
{
    ShellRun run(input);
    run.Run();
}

} // namespace kesta
