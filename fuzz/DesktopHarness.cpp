#include "fuzz/DesktopHarness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/Desktop.h"
#include "fuzz/DesktopChecks.h"
#include "fuzz/DesktopModel.h"
#include "fuzz/GuardedScreen.h"
#include "surface/DC.h"
#include "surface/PixelTarget.h"
#include "window/EmulatedWindow.h"
#include "window/Events.h"
#include "window/WindowController.h"

namespace {

// Commands cost up to two screen-sized copies each, so big screens get fewer of them: an
// input stays within about 2^24 pixels of clearing and presenting.
constexpr long long kPixelBudget = 1LL << 24;
constexpr std::size_t kMaxCommands = 1000;

class CRun {
public:
    explicit CRun(const CDesktopFuzzInput& input) : m_input(input), m_screen(input.width, input.height) {}
    ~CRun();
    CRun(const CRun&) = delete;
    CRun& operator=(const CRun&) = delete;

    void Command(std::size_t index);

private:
    void Send(int event);
    void CheckNewWindow();
    void CheckInvariants(int event, int expectedPresents, int presents);
    [[noreturn]] void Fail(int event, const std::string& what) const;

    const CDesktopFuzzInput& m_input;
    CGuardedScreen m_screen;
    CDC* m_pScreenDC = nullptr;
    CDesktop* m_pDesktop = nullptr;
    CDesktopModel m_model;
    std::vector<std::uint32_t> m_backBuffer;
    std::size_t m_index = 0;
};

CRun::~CRun()
{
    if (m_pDesktop == nullptr)
        return;
    CDC handleOwner; // the frame's teardown: the handle leaves the wrapper before the desktop goes
    handleOwner.Attach(m_pScreenDC->Detach());
    delete m_pDesktop;
}

void CRun::Command(std::size_t index)
{
    m_index = index;
    const CReplayCommand& c = m_input.commands[index];
    if (c.op == EReplayOp::New) {
        if (m_model.Windows().size() >= kFuzzMaxWindows)
            return;
        if (m_pDesktop == nullptr) {
            m_pScreenDC = new CDC;
            m_pScreenDC->Attach(CreateTargetDC(&m_screen.target));
            m_pDesktop = new CDesktop(m_pScreenDC);
        }
        Send(EV_NEWWINDOW);
        Send(EV_PAINT);
        return;
    }
    if (m_pDesktop == nullptr)
        return; // before the first "new" there is no desktop to send anything to
    switch (c.op) {
    case EReplayOp::Close:
        Send(EV_CLOSE);
        Send(EV_PAINT);
        break;
    case EReplayOp::Paint:
        g_mouseX = g_mouseY = 0;
        Send(EV_PAINT);
        break;
    case EReplayOp::Down:
    case EReplayOp::Move:
    case EReplayOp::Up:
        g_mouseX = c.a;
        g_mouseY = c.b;
        Send(c.op == EReplayOp::Down ? EV_LBUTTONDOWN : c.op == EReplayOp::Move ? EV_MOUSEMOVE : EV_LBUTTONUP);
        break;
    case EReplayOp::Event:
        if (c.a == EV_NEWWINDOW && m_model.Windows().size() >= kFuzzMaxWindows)
            break;
        Send(c.a);
        break;
    case EReplayOp::New:
        break;
    }
}

void CRun::Send(int event)
{
    const int expected = m_model.Apply(event, g_mouseX, g_mouseY);
    const std::uint64_t before = m_screen.target.blits;
    m_pDesktop->HandleEvent(event);
    const int presents = static_cast<int>(m_screen.target.blits - before);
    if (event == EV_NEWWINDOW)
        CheckNewWindow();
    CheckInvariants(event, expected, presents);
}

// A new window takes the next cascade place, inside the display on every axis with room.
void CRun::CheckNewWindow()
{
    if (m_pDesktop->Windows().empty())
        Fail(EV_NEWWINDOW, "no window after EV_NEWWINDOW");
    const CWindowController* front = m_pDesktop->Windows().front();
    CModelWindow& w = m_model.Windows().front();
    w.id = front;
    w.x = front->m_pWindow->m_x;
    w.y = front->m_pWindow->m_y;
    const auto placed = [](int v, int display, int margin) {
        return display - margin <= 0 ? v == 50 : v >= 50 && v <= display - margin + 49;
    };
    if (!placed(w.x, m_input.width, 300) || !placed(w.y, m_input.height, 250))
        Fail(EV_NEWWINDOW, "new window at (" + std::to_string(w.x) + ", " + std::to_string(w.y) +
                               ") is outside its cascade range on a " + std::to_string(m_input.width) + "x" +
                               std::to_string(m_input.height) + " display");
}

std::string Describe(const CModelWindow& w)
{
    return "{ctl " + std::to_string(w.ctl) + ", state " + std::to_string(w.state) + ", " + std::to_string(w.x) + "," +
           std::to_string(w.y) + " " + std::to_string(w.width) + "x" + std::to_string(w.height) + "}";
}

void CRun::CheckInvariants(int event, int expectedPresents, int presents)
{
    if (const std::string fault = DesktopFault(*m_pDesktop); !fault.empty())
        Fail(event, fault);
    if (presents != expectedPresents)
        Fail(event, "presented " + std::to_string(presents) + " times, the road makes " +
                        std::to_string(expectedPresents));
    if (!m_screen.GuardIntact())
        Fail(event, "a pixel beside the screen was written");
    // Every road that presents ends with its presentation, so the screen then shows the back
    // buffer as it is.
    if (presents > 0) {
        int w = 0, h = 0;
        if (!ReadSurfacePixels(m_pDesktop->BackBuffer()->GetSafeHdc(), &w, &h, &m_backBuffer) ||
            w != m_input.width || h != m_input.height)
            Fail(event, "the back buffer cannot be read or has the wrong size");
        if (!m_screen.Shows(m_backBuffer))
            Fail(event, "the screen does not show the back buffer after a presentation");
    }

    const auto& stack = m_pDesktop->Windows();
    const auto& model = m_model.Windows();
    if (stack.size() != model.size())
        Fail(event, "stack holds " + std::to_string(stack.size()) + " windows, expected " + std::to_string(model.size()));
    std::size_t i = 0;
    for (const CWindowController* c : stack) {
        const std::string where = "window " + std::to_string(i) + " from the top: ";
        const CEmulatedWindow& w = *c->m_pWindow;
        const CModelWindow real{c, c->m_state, w.m_state, w.m_x, w.m_y, w.m_width, w.m_height, model[i].anchorX,
                                model[i].anchorY};
        if (!(real == model[i]))
            Fail(event, where + "is " + Describe(real) + (real.id == model[i].id ? "" : " (another window)") +
                            ", expected " + Describe(model[i]));
        ++i;
    }
}

void CRun::Fail(int event, const std::string& what) const
{
    std::fprintf(stderr, "kesta-fuzz: command %zu (%s), event %d, pointer (%d, %d): %s\n", m_index + 1,
                 DesktopCommandText(m_input.commands[m_index]).c_str(), event, g_mouseX, g_mouseY, what.c_str());
    std::abort();
}

} // namespace

void RunDesktopInput(const CDesktopFuzzInput& input)
{
    g_mouseX = 0;
    g_mouseY = 0;
    g_cascadeX = g_cascadeY = input.seeded ? input.cascade : 10;
    g_randState = input.seeded ? input.randState : 1;

    const long long area = static_cast<long long>(input.width) * input.height;
    const std::size_t budget = static_cast<std::size_t>(std::max(1LL, kPixelBudget / std::max(1LL, area)));
    const std::size_t count = std::min({input.commands.size(), kMaxCommands, budget});
    CRun run(input);
    for (std::size_t i = 0; i < count; ++i)
        run.Command(i);
}
