// The message queue and the translation of backend events into messages.

#include "platform/user/Queue.h"

#include <deque>
#include <utility>

#include "platform/user/Controls.h"
#include "platform/user/Draw.h"
#include "platform/user/Focus.h"
#include "platform/user/Frame.h"
#include "platform/user/MenuBar.h"
#include "platform/user/Paint.h"
#include "platform/user/System.h"

namespace afx {

using kesta::BackendEvent;
using kesta::BackendEventType;

namespace {

struct QueueState {
    std::deque<BackendEvent> input; // backend events not yet translated
    std::deque<MSG> posted;
    bool quit = false;
    int exitCode = 0;
    HWND mainWindow = nullptr; // the framework's main window, which a session's end closes
};

QueueState g_queue;
// Not part of the queue's state: the program sets it once, before the framework starts.
std::function<void()> g_idleHook;

} // namespace

void SetIdleHook(std::function<void()> hook) { g_idleHook = std::move(hook); }

void QueueReset() { g_queue = QueueState {}; }

void Post(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IsWindow(h))
        g_queue.posted.push_back(MSG {h, message, wParam, lParam, 0});
}

void PostQuit(int exitCode)
{
    g_queue.quit = true;
    g_queue.exitCode = exitCode;
}

int ExitCode() { return g_queue.exitCode; }
void SetExitCode(int exitCode) { g_queue.exitCode = exitCode; }
void SetMainWindow(HWND h) { g_queue.mainWindow = h; }

void QueueForget(HWND h)
{
    std::erase_if(g_queue.posted, [h](const MSG& m) { return m.hwnd == h; });
    if (g_queue.mainWindow == h)
        g_queue.mainWindow = nullptr;
}

static bool Translate(const BackendEvent& ev, MSG* out);

static void Enqueue(const BackendEvent& ev)
{
    auto& in = g_queue.input;
    // An end of the program (the session, a signal) does not wait behind queued input: its close
    // is posted at once, and posted messages go first.
    if (ev.type == BackendEventType::Quit) {
        MSG unused;
        Translate(ev, &unused);
        return;
    }
    if (ev.type == BackendEventType::MouseMove && !in.empty() &&
        in.back().type == BackendEventType::MouseMove && in.back().window == ev.window) {
        in.back() = ev;
        return;
    }
    in.push_back(ev);
}

static void Drain()
{
    BackendEvent ev;
    while (Backend().PollEvent(&ev))
        Enqueue(ev);
}

// The deepest visible window of top under the point (top-level pixel coordinates).
static HWND HitWindow(HWND h, CPoint p)
{
    for (auto it = h->children.rbegin(); it != h->children.rend(); ++it) {
        HWND c = *it;
        if (!(c->style & WS_VISIBLE))
            continue;
        const CPoint o = WindowOrigin(c);
        const CRect r(o.x, o.y, o.x + c->rect.right - c->rect.left, o.y + c->rect.bottom - c->rect.top);
        if (Contains(Intersect(r, VisibleClient(h)), p))
            return HitWindow(c, p);
    }
    return h;
}

static LPARAM ClientPoint(HWND h, CPoint p)
{
    const CPoint o = ClientOrigin(h);
    return MAKELPARAM(p.x - o.x, p.y - o.y);
}

static bool InClient(HWND h, CPoint p) { return Contains(VisibleClient(h), p); }

static bool MakeMouse(HWND h, UINT message, CPoint p, unsigned mods, MSG* out)
{
    *out = MSG {h, message, 0, ClientPoint(h, p), mods};
    return true;
}

// A control that holds the pointer gets every left-button and move event, wherever it is.
static bool MouseToCapture(HWND capture, const BackendEvent& ev, MSG* out)
{
    UINT m = WM_MOUSEMOVE;
    if (ev.type == BackendEventType::MouseDown)
        m = WM_LBUTTONDOWN;
    else if (ev.type == BackendEventType::MouseUp)
        m = WM_LBUTTONUP;
    if (ev.type != BackendEventType::MouseMove && ev.button != kesta::BUTTON_LEFT)
        return false;
    return MakeMouse(capture, m, CPoint(ev.x, ev.y), ev.mods, out);
}

// A press activates the window; the window under the pointer gets the message, and only over
// its client area.
static bool MouseToClient(HWND top, const BackendEvent& ev, MSG* out)
{
    const CPoint p(ev.x, ev.y);
    if (ev.type == BackendEventType::MouseDown && Active() != top)
        SetActive(top);
    if (!IsWindow(top))
        return false;
    HWND h = HitWindow(top, p);
    if (!IsEnabled(h) || !InClient(h, p))
        return false;
    switch (ev.type) {
    case BackendEventType::MouseMove: return MakeMouse(h, WM_MOUSEMOVE, p, ev.mods, out);
    case BackendEventType::MouseDown:
        if (ev.button == kesta::BUTTON_LEFT) {
            const bool dbl = (h->cls->wc.style & CS_DBLCLKS) && ev.clicks >= 2 && ev.clicks % 2 == 0;
            return MakeMouse(h, dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, p, ev.mods, out);
        }
        return MakeMouse(h, ev.button == kesta::BUTTON_RIGHT ? WM_RBUTTONDOWN : WM_MBUTTONDOWN, p, ev.mods,
                         out);
    case BackendEventType::MouseUp:
        if (ev.button == kesta::BUTTON_LEFT)
            return MakeMouse(h, WM_LBUTTONUP, p, ev.mods, out);
        return MakeMouse(h, ev.button == kesta::BUTTON_RIGHT ? WM_RBUTTONUP : WM_MBUTTONUP, p, ev.mods, out);
    default: return false;
    }
}

// A mouse event passes the stages in turn until one takes it: the capture, the menu bar, the
// frame (close box and caption), the client area.
static bool TranslateMouse(HWND top, const BackendEvent& ev, MSG* out)
{
    const CPoint p(ev.x, ev.y);
    if (ev.type == BackendEventType::MouseDown)
        SetAltAlone(false);
    if (const HWND capture = Capture(); IsWindow(capture) && TopLevelOf(capture) == top)
        return MouseToCapture(capture, ev, out);
    if (top->menuBar && MenuBarMouse(top, ev, p))
        return false;
    if (FrameMouse(top, ev, p))
        return false;
    return MouseToClient(top, ev, out);
}

// The window a key goes to: the focus window, whichever backend window reported the key; null
// when nothing would take it.
static HWND KeyTarget(HWND eventTop)
{
    const HWND focus = Focus();
    const HWND active = Active();
    HWND target = IsWindow(focus) ? focus : (IsWindow(active) ? active : eventTop);
    if (!IsWindow(target) || !IsEnabled(target))
        return nullptr;
    return target;
}

// The key message of a key event for its target.
static MSG KeyMessage(HWND target, const BackendEvent& ev)
{
    const bool down = ev.type == BackendEventType::KeyDown;
    const bool alt = (ev.mods & kesta::MOD_ALT) != 0 && (ev.mods & kesta::MOD_CTRL) == 0;
    const bool sys = alt || ev.key == VK_MENU || ev.key == VK_F10;
    UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    std::uint32_t flags = 1; // repeat count
    if (ev.mods & kesta::MOD_ALT)
        flags |= 1u << 29;
    if (!down || ev.repeat)
        flags |= 1u << 30; // the key was down before
    if (!down)
        flags |= 1u << 31;
    return MSG {target, message, static_cast<WPARAM>(ev.key), static_cast<LPARAM>(flags), ev.mods};
}

static bool TranslateKey(HWND eventTop, const BackendEvent& ev, MSG* out)
{
    const HWND target = KeyTarget(eventTop);
    if (!target)
        return false;
    const HWND top = TopLevelOf(target);
    const bool down = ev.type == BackendEventType::KeyDown;
    if (down && !(ev.key == VK_MENU && ev.repeat))
        SetAltAlone(ev.key == VK_MENU);
    if (top->menuBar && top->menuBar->keyboard && MenuBarKey(top, ev))
        return false;
    *out = KeyMessage(target, ev);
    return true;
}

KeyClaim ClaimKey(const BackendEvent& ev, MSG* out)
{
    const HWND target = KeyTarget(FromBackendId(ev.window));
    if (!target)
        return KeyClaim::Left;
    const HWND top = TopLevelOf(target);
    if (top->menuBar && top->menuBar->keyboard)
        return MenuBarKey(top, ev, false) ? KeyClaim::Taken : KeyClaim::Left;
    *out = KeyMessage(target, ev);
    switch (out->message) {
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // What the default handling does with a system key: Alt+F4 closes, the rest is the bar's.
        if (out->message == WM_SYSKEYDOWN && ev.key == VK_F4)
            return KeyClaim::Taken;
        if (MenuBarSysKey(top, out->message, out->wParam, false))
            return KeyClaim::Taken;
        break;
    default:
        if (ButtonTakesKey(target, out->message, out->wParam))
            return KeyClaim::Taken;
        break;
    }
    return KeyClaim::AskWindows;
}

static bool Translate(const BackendEvent& ev, MSG* out)
{
    HWND top = FromBackendId(ev.window);
    switch (ev.type) {
    case BackendEventType::Quit:
        // The session ends (or the program is interrupted): the main window closes even while a
        // modal box has it disabled; the box goes with it.
        if (IsWindow(g_queue.mainWindow))
            Post(g_queue.mainWindow, WM_CLOSE, 0, 0);
        return false;
    case BackendEventType::WindowClose:
        if (top && IsEnabled(top))
            Post(top, WM_CLOSE, 0, 0);
        return false;
    case BackendEventType::WindowExposed:
        if (top) {
            // The window system lost what it showed: everything is shown again.
            MarkAllDrawn(top);
            InvalidateFrame(top);
            PresentPending();
        }
        return false;
    case BackendEventType::WindowResized:
        if (top)
            SetTopLevelSize(top, ev.width, ev.height);
        return false;
    case BackendEventType::WindowFocusGained:
    case BackendEventType::WindowFocusLost:
        OnBackendFocus(top, ev.type == BackendEventType::WindowFocusGained);
        return false;
    case BackendEventType::MouseMove:
    case BackendEventType::MouseDown:
    case BackendEventType::MouseUp:
        // A disabled window (the frame while its modal box is open) gets no input at all.
        if (!top || !IsEnabled(top))
            return false;
        return TranslateMouse(top, ev, out);
    case BackendEventType::MouseLeave:
        if (top && top->menuBar)
            MenuBarPointerLeft(top);
        return false;
    case BackendEventType::KeyDown:
    case BackendEventType::KeyUp: return TranslateKey(top, ev, out);
    default: return false;
    }
}

bool GetMessage(MSG* msg)
{
    QueueState& s = g_queue;
    for (;;) {
        Drain();
        if (!s.posted.empty()) {
            *msg = s.posted.front();
            s.posted.pop_front();
            if (msg->hwnd == nullptr || IsWindow(msg->hwnd))
                return true;
            continue;
        }
        if (s.quit) {
            s.quit = false;
            *msg = MSG {nullptr, WM_QUIT, static_cast<WPARAM>(s.exitCode), 0, 0};
            return true;
        }
        bool produced = false;
        while (!s.input.empty() && s.posted.empty() && !s.quit) {
            const BackendEvent ev = s.input.front();
            s.input.pop_front();
            if (Translate(ev, msg)) {
                produced = true;
                break;
            }
        }
        if (produced)
            return true;
        if (!s.posted.empty() || s.quit || !s.input.empty())
            continue;
        if (HWND h = FindPaintWindow()) {
            *msg = MSG {h, WM_PAINT, 0, 0, 0};
            return true;
        }
        // Whatever the translation drew (the menu bar, a pushed close box) shows before waiting.
        PresentPending();
        if (g_idleHook)
            g_idleHook();
        BackendEvent ev;
        if (!Backend().WaitEvent(&ev))
            return false;
        Enqueue(ev);
    }
}

} // namespace afx

SHORT GetAsyncKeyState(int vKey)
{
    if (!afx::Ready())
        return 0;
    return afx::Backend().IsKeyDown(vKey) ? static_cast<SHORT>(-32768) : static_cast<SHORT>(0);
}
