#include "fuzz/DesktopHarness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "desktop/Desktop.h"
#include "fuzz/DesktopChecks.h"
#include "fuzz/DesktopModel.h"
#include "surface/DC.h"
#include "surface/PixelTarget.h"
#include "tools/offscreen/GuardedScreen.h"
#include "tools/offscreen/OffscreenDesktop.h"
#include "window/EmulatedWindow.h"
#include "window/Events.h"
#include "window/ProcessState.h"
#include "window/WindowController.h"

namespace kesta {

namespace {

// Commands cost up to two screen-sized copies each, and the check after each presentation as
// much again, so big screens get fewer of them: an input stays within about 2^22 pixels of
// clearing and presenting; long sequences run on small screens, which behave alike but for the
// cascade places.
constexpr long long kPixelBudget = 1LL << 22;
constexpr std::size_t kMaxCommands = 1000;

class DesktopRun {
public:
    explicit DesktopRun(const DesktopFuzzInput& input)
        : m_input(input),
          m_screen(input.width, input.height),
          m_offscreen(&m_screen.target),
          m_fullScreen(input.width, input.height),
          m_full(&m_fullScreen.target)
    {
    }
    DesktopRun(const DesktopRun&) = delete;
    DesktopRun& operator=(const DesktopRun&) = delete;

    void Command(std::size_t index);
    void Finish();

private:
    void Aim(int aim, int x, int y);
    void Send(int event);
    void CheckNewWindow();
    void CheckInvariants(int event, int expectedPresents, int presents);
    void CheckPresented();
    void CheckFullPresented();
    int SendToFull(int event);
    [[noreturn]] void Fail(int event, const std::string& what) const;

    const DesktopFuzzInput& m_input;
    kesta::GuardedScreen m_screen;
    kesta::OffscreenDesktop m_offscreen;
    CDesktop* m_pDesktop = nullptr; // m_offscreen's, once the first "new" has made it
    // A twin desktop that gets every event too and clears and paints everything at every repaint:
    // after each presentation both back buffers must be equal.
    kesta::GuardedScreen m_fullScreen;
    kesta::OffscreenDesktop m_full;
    std::vector<std::vector<std::uint32_t>> m_presented; // the back buffer at each presentation
    std::size_t m_fullPresents = 0;                      // of the twin, during the event
    ProcessState m_before {};                            // as the event found it
    DesktopModel m_model;
    std::vector<std::uint32_t> m_backBuffer;
    std::size_t m_index = 0;
    int m_event = 0;      // the event being handled
    bool m_final = false; // the paint after the last command
};

// A last paint, after which the whole screen must show the whole back buffer.
void DesktopRun::Finish()
{
    if (m_pDesktop == nullptr)
        return;
    m_final = true;
    g_mouseX = g_mouseY = 0;
    Send(EV_PAINT);
    int w = 0, h = 0;
    if (!ReadSurfacePixels(m_pDesktop->BackBuffer()->GetSafeHdc(), &w, &h, &m_backBuffer) ||
        w != m_input.width || h != m_input.height)
        Fail(EV_PAINT, "the back buffer cannot be read or has the wrong size");
    if (!m_screen.Shows(m_backBuffer))
        Fail(EV_PAINT, "the screen does not show the back buffer after the last paint");
}

void DesktopRun::Command(std::size_t index)
{
    m_index = index;
    const ReplayCommand& c = m_input.commands[index].command;
    if (c.op == ReplayOp::New) {
        if (m_model.Windows().size() >= kFuzzMaxWindows)
            return;
        if (m_pDesktop == nullptr) {
            m_offscreen.Create();
            m_pDesktop = m_offscreen.Desktop();
            m_pDesktop->ObservePresents([this] { CheckPresented(); });
            m_full.Create();
            m_full.Desktop()->SetRegionRepaints(false);
            m_full.Desktop()->ObservePresents([this] { CheckFullPresented(); });
        }
        Send(EV_NEWWINDOW);
        Send(EV_PAINT);
        return;
    }
    if (m_pDesktop == nullptr)
        return; // before the first "new" there is no desktop to send anything to
    switch (c.op) {
    case ReplayOp::Close:
        Send(EV_CLOSE);
        Send(EV_PAINT);
        break;
    case ReplayOp::Paint:
        g_mouseX = g_mouseY = 0;
        Send(EV_PAINT);
        break;
    case ReplayOp::Down:
    case ReplayOp::Move:
    case ReplayOp::Up:
        Aim(m_input.commands[index].aim, c.a, c.b);
        Send(c.op == ReplayOp::Down ? EV_LBUTTONDOWN : c.op == ReplayOp::Move ? EV_MOUSEMOVE : EV_LBUTTONUP);
        break;
    case ReplayOp::Event:
        if (c.a == EV_NEWWINDOW && m_model.Windows().size() >= kFuzzMaxWindows)
            break;
        Send(c.a);
        break;
    case ReplayOp::New: break;
    }
}

// The pointer at (x, y), or that far from a corner of a window's full extent.
void DesktopRun::Aim(int aim, int x, int y)
{
    long long px = x, py = y;
    const auto& stack = m_pDesktop->Windows();
    if (aim >= 0 && !stack.empty()) {
        auto it = stack.begin();
        std::advance(it, static_cast<std::ptrdiff_t>(static_cast<std::size_t>(aim / 4) % stack.size()));
        const CEmulatedWindow& w = *(*it)->m_pWindow;
        const int corner = aim % 4;
        px += w.m_x + ((corner & 1) != 0 ? static_cast<long long>(w.m_width) : 0);
        py += w.m_y + ((corner & 2) != 0 ? static_cast<long long>(w.m_titleHeight) + w.m_height : 0);
    }
    g_mouseX = static_cast<int>(std::clamp<long long>(px, -kReplayNumberLimit, kReplayNumberLimit));
    g_mouseY = static_cast<int>(std::clamp<long long>(py, -kReplayNumberLimit, kReplayNumberLimit));
}

void DesktopRun::Send(int event)
{
    const int expected = m_model.Apply(event, g_mouseX, g_mouseY);
    m_before = ProcessState::Now();
    m_event = event;
    m_presented.clear();
    const int presents = m_offscreen.Command(event);
    if (SendToFull(event) != presents)
        Fail(event, "the desktop that repaints everything presented another number of times");
    if (event == EV_NEWWINDOW)
        CheckNewWindow();
    CheckInvariants(event, expected, presents);
}

// A new window takes the next cascade place, inside the display on every axis with room.
void DesktopRun::CheckNewWindow()
{
    if (m_pDesktop->Windows().empty())
        Fail(EV_NEWWINDOW, "no window after EV_NEWWINDOW");
    const CWindowController* front = m_pDesktop->Windows().front();
    ModelWindow& w = m_model.Windows().front();
    w.id = front;
    w.x = front->m_pWindow->m_x;
    w.y = front->m_pWindow->m_y;
    const auto placed = [](int v, int display, int margin) {
        return display - margin <= 0 ? v == 50 : v >= 50 && v <= display - margin + 49;
    };
    if (!placed(w.x, m_input.width, 300) || !placed(w.y, m_input.height, 250))
        Fail(EV_NEWWINDOW,
             "new window at (" + std::to_string(w.x) + ", " + std::to_string(w.y) +
                 ") is outside its cascade range on a " + std::to_string(m_input.width) + "x" +
                 std::to_string(m_input.height) + " display");
}

std::string Describe(const ModelWindow& w)
{
    return "{ctl " + std::to_string(w.ctl) + ", state " + std::to_string(w.state) + ", " +
        std::to_string(w.x) + "," + std::to_string(w.y) + " " + std::to_string(w.width) + "x" +
        std::to_string(w.height) + "}";
}

void DesktopRun::CheckInvariants(int event, int expectedPresents, int presents)
{
    if (const std::string fault = DesktopFault(*m_pDesktop); !fault.empty())
        Fail(event, fault);
    if (presents != expectedPresents)
        Fail(event,
             "presented " + std::to_string(presents) + " times, the road makes " +
                 std::to_string(expectedPresents));
    if (!m_screen.GuardIntact())
        Fail(event, "a pixel beside the screen was written");
    const auto& stack = m_pDesktop->Windows();
    const auto& model = m_model.Windows();
    if (stack.size() != model.size())
        Fail(event,
             "stack holds " + std::to_string(stack.size()) + " windows, expected " +
                 std::to_string(model.size()));
    std::size_t i = 0;
    for (const CWindowController* c : stack) {
        const std::string where = "window " + std::to_string(i) + " from the top: ";
        const CEmulatedWindow& w = *c->m_pWindow;
        const ModelWindow real {c,         c->m_state, w.m_state,        w.m_x,           w.m_y,
                                w.m_width, w.m_height, model[i].anchorX, model[i].anchorY};
        if (!(real == model[i]))
            Fail(event,
                 where + "is " + Describe(real) + (real.id == model[i].id ? "" : " (another window)") +
                     ", expected " + Describe(model[i]));
        ++i;
    }
}

// After every presentation, however little it copied, the whole screen shows the back buffer.
void DesktopRun::CheckPresented()
{
    int w = 0, h = 0;
    if (!ReadSurfacePixels(m_pDesktop->BackBuffer()->GetSafeHdc(), &w, &h, &m_backBuffer) ||
        w != m_input.width || h != m_input.height)
        Fail(m_event, "the back buffer cannot be read or has the wrong size");
    if (!m_screen.Shows(m_backBuffer))
        Fail(m_event, "the screen does not show the back buffer after a presentation");
    m_presented.push_back(m_backBuffer);
}

// The twin starts from the process-wide state the event found and leaves it as the desktop
// under test did (the two make the same windows in the same order, so the state agrees).
int DesktopRun::SendToFull(int event)
{
    const ProcessState after = ProcessState::Now();
    m_before.Load();
    m_fullPresents = 0;
    const int presents = m_full.Command(event);
    if (!(ProcessState::Now() == after))
        Fail(event, "the desktop that repaints everything left other process-wide state");
    after.Load();
    return presents;
}

// Each presentation of the twin shows what the desktop under test showed at the same one.
void DesktopRun::CheckFullPresented()
{
    const std::size_t index = m_fullPresents++;
    int w = 0, h = 0;
    if (!ReadSurfacePixels(m_full.Desktop()->BackBuffer()->GetSafeHdc(), &w, &h, &m_backBuffer) ||
        w != m_input.width || h != m_input.height)
        Fail(m_event, "the full repaint's back buffer cannot be read or has the wrong size");
    if (index >= m_presented.size() || m_presented[index] != m_backBuffer)
        Fail(m_event,
             "presentation " + std::to_string(index + 1) +
                 ": the back buffer differs from what clearing and painting everything gives");
    if (!m_fullScreen.Shows(m_backBuffer))
        Fail(m_event, "the full repaint's screen does not show its back buffer");
}

void DesktopRun::Fail(int event, const std::string& what) const
{
    const std::string command = m_final ? "the last paint" : DesktopCommandText(m_input.commands[m_index]);
    std::fprintf(stderr, "kesta-fuzz: command %zu (%s), event %d, pointer (%d, %d): %s\n",
                 m_index + 1 + m_final, command.c_str(), event, g_mouseX, g_mouseY, what.c_str());
    std::abort();
}

} // namespace

void RunDesktopInput(const DesktopFuzzInput& input)
{
    g_mouseX = 0;
    g_mouseY = 0;
    g_cascadeX = g_cascadeY = input.seeded ? input.cascade : 10;
    g_randState = input.seeded ? input.randState : 1;

    const long long area = static_cast<long long>(input.width) * input.height;
    const std::size_t budget = static_cast<std::size_t>(std::max(1LL, kPixelBudget / std::max(1LL, area)));
    const std::size_t count = std::min({input.commands.size(), kMaxCommands, budget});
    DesktopRun run(input);
    for (std::size_t i = 0; i < count; ++i)
        run.Command(i);
    run.Finish();
}

} // namespace kesta
