// The message queue. Backend events wait in an input queue, where a pointer move replaces a move
// queued just before it, and become messages only when the loop takes them: posted messages
// first, then WM_QUIT, then input, and a paint when nothing else is left.

#include "platform/User.h"
#include "platform/WinApp.h"
#include "platform/Wnd.h"

namespace afx {

using kesta::BackendEvent;
using kesta::BackendEventType;

static void Enqueue(const BackendEvent& ev)
{
    auto& in = S().input;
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
    while (S().backend->PollEvent(&ev))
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
    *out = MSG{h, message, 0, ClientPoint(h, p), mods};
    return true;
}

static bool TranslateMouse(HWND top, const BackendEvent& ev, MSG* out)
{
    State& s = S();
    const CPoint p(ev.x, ev.y);
    if (ev.type == BackendEventType::MouseDown)
        s.altAlone = false;
    // A control that holds the pointer gets every mouse event, wherever it is.
    if (IsWindow(s.capture) && TopLevelOf(s.capture) == top) {
        UINT m = WM_MOUSEMOVE;
        if (ev.type == BackendEventType::MouseDown)
            m = WM_LBUTTONDOWN;
        else if (ev.type == BackendEventType::MouseUp)
            m = WM_LBUTTONUP;
        if (ev.type != BackendEventType::MouseMove && ev.button != kesta::BUTTON_LEFT)
            return false;
        return MakeMouse(s.capture, m, p, ev.mods, out);
    }
    if (top->menuBar && MenuBarMouse(top, ev, p))
        return false;
    if (s.closeTracking == top) {
        const bool over = Contains(CloseBoxRect(top), p);
        if (ev.type == BackendEventType::MouseUp && ev.button == kesta::BUTTON_LEFT) {
            s.closeTracking = nullptr;
            PaintCloseBoxPushed(top, false);
            if (over)
                Post(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        } else if (ev.type == BackendEventType::MouseMove) {
            PaintCloseBoxPushed(top, over);
        }
        return false;
    }
    if (ev.type == BackendEventType::MouseDown && ev.button == kesta::BUTTON_LEFT &&
        Contains(CloseBoxRect(top), p)) {
        s.closeTracking = top;
        PaintCloseBoxPushed(top, true);
        return false;
    }
    // A window with a caption follows the pointer from a press on it to the release. The new
    // place comes from the pointer's screen position, since events queued before a move still
    // carry coordinates from the old one.
    if (s.captionDrag == top) {
        if (ev.type == BackendEventType::MouseMove ||
            (ev.type == BackendEventType::MouseUp && ev.button == kesta::BUTTON_LEFT)) {
            int x = 0, y = 0;
            s.backend->GetPointerPosition(&x, &y);
            const int left = x - s.captionGrab.x, topY = y - s.captionGrab.y;
            Move(top, CRect(left, topY, left + top->rect.right - top->rect.left,
                            topY + top->rect.bottom - top->rect.top));
            if (ev.type == BackendEventType::MouseUp)
                s.captionDrag = nullptr;
        }
        return false;
    }
    if (ev.type == BackendEventType::MouseDown && ev.button == kesta::BUTTON_LEFT &&
        !(top->style & WS_MAXIMIZE) && Contains(CaptionRect(top), p)) {
        if (s.active != top)
            SetActive(top);
        s.captionDrag = top;
        s.captionGrab = p;
        return false;
    }
    if (ev.type == BackendEventType::MouseDown && s.active != top)
        SetActive(top);
    if (!IsWindow(top))
        return false;
    // No capture: the window under the pointer gets the message, and only over its client area.
    HWND h = HitWindow(top, p);
    if (!IsEnabled(h) || !InClient(h, p))
        return false;
    switch (ev.type) {
    case BackendEventType::MouseMove:
        return MakeMouse(h, WM_MOUSEMOVE, p, ev.mods, out);
    case BackendEventType::MouseDown:
        if (ev.button == kesta::BUTTON_LEFT) {
            const bool dbl = (h->cls->wc.style & CS_DBLCLKS) && ev.clicks >= 2 && ev.clicks % 2 == 0;
            return MakeMouse(h, dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, p, ev.mods, out);
        }
        return MakeMouse(h, ev.button == kesta::BUTTON_RIGHT ? WM_RBUTTONDOWN : WM_MBUTTONDOWN, p,
                         ev.mods, out);
    case BackendEventType::MouseUp:
        if (ev.button == kesta::BUTTON_LEFT)
            return MakeMouse(h, WM_LBUTTONUP, p, ev.mods, out);
        return MakeMouse(h, ev.button == kesta::BUTTON_RIGHT ? WM_RBUTTONUP : WM_MBUTTONUP, p,
                         ev.mods, out);
    default:
        return false;
    }
}

static bool TranslateKey(HWND eventTop, const BackendEvent& ev, MSG* out)
{
    State& s = S();
    // The keyboard goes to the focus window, whichever backend window reported the key.
    HWND target = IsWindow(s.focus) ? s.focus : (IsWindow(s.active) ? s.active : eventTop);
    if (!IsWindow(target) || !IsEnabled(target))
        return false;
    const HWND top = TopLevelOf(target);
    const bool down = ev.type == BackendEventType::KeyDown;
    if (down && !(ev.key == VK_MENU && ev.repeat))
        s.altAlone = ev.key == VK_MENU;
    if (top->menuBar && top->menuBar->keyboard && MenuBarKey(top, ev))
        return false;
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
    *out = MSG{target, message, static_cast<WPARAM>(ev.key), static_cast<LPARAM>(flags), ev.mods};
    return true;
}

static bool Translate(const BackendEvent& ev, MSG* out)
{
    HWND top = FromBackendId(ev.window);
    switch (ev.type) {
    case BackendEventType::Quit:
        // The session ends (or the program is interrupted): the main window closes even while a
        // modal box has it disabled; the box goes with it.
        if (CWnd* pMain = AfxGetMainWnd(); pMain && IsWindow(pMain->m_hWnd))
            Post(pMain->m_hWnd, WM_CLOSE, 0, 0);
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
    case BackendEventType::KeyUp:
        return TranslateKey(top, ev, out);
    default:
        return false;
    }
}

bool GetMessage(MSG* msg)
{
    State& s = S();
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
            *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(s.exitCode), 0, 0};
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
            *msg = MSG{h, WM_PAINT, 0, 0, 0};
            return true;
        }
        // Whatever the translation drew (the menu bar, a pushed close box) shows before waiting.
        PresentPending();
        BackendEvent ev;
        if (!s.backend->WaitEvent(&ev))
            return false;
        Enqueue(ev);
    }
}

} // namespace afx
