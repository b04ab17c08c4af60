// Keyboard focus and activation. The active window is the top-level the user works in; the
// focus window, inside it, receives the keyboard. Activating a top-level gives it the focus,
// which a frame hands on to its view and a dialog to its first control.

#include "platform/User.h"

namespace afx {

static bool IsInSubtree(HWND w, HWND root)
{
    for (; w; w = w->parent)
        if (w == root)
            return true;
    return false;
}

static void Activate(HWND top)
{
    State& s = S();
    const HWND old = s.active;
    s.active = top;
    if (IsWindow(old)) {
        MenuBarCancel(old);
        PaintNonClient(old);
    }
    PaintNonClient(top);
    s.backend->FocusWindow(top->backendId);
}

void SetFocus(HWND h)
{
    State& s = S();
    if (h && (!IsWindow(h) || !IsEnabled(h)))
        return;
    if (h == s.focus)
        return;
    if (h && TopLevelOf(h) != s.active)
        Activate(TopLevelOf(h));
    const HWND old = s.focus;
    s.focus = h;
    if (IsWindow(old))
        Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
    if (h && s.focus == h)
        Send(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(IsWindow(old) ? old : nullptr), 0);
}

void SetActive(HWND top)
{
    top = TopLevelOf(top);
    if (!IsWindow(top) || !IsEnabled(top))
        return;
    if (S().active != top)
        Activate(top);
    // Activation gives the focus to the top-level itself, which passes it on.
    if (S().focus == top)
        S().focus = nullptr;
    SetFocus(top);
}

void Enable(HWND h, bool enable)
{
    if (!IsWindow(h))
        return;
    if (enable) {
        h->style &= ~WS_DISABLED;
        return;
    }
    h->style |= WS_DISABLED;
    State& s = S();
    if (s.capture && IsInSubtree(s.capture, h))
        s.capture = nullptr;
    if (h->menuBar)
        MenuBarCancel(h);
}

void OnBackendFocus(HWND top, bool gained)
{
    State& s = S();
    if (!IsWindow(top))
        return;
    if (gained) {
        if (!IsEnabled(top)) {
            // A disabled owner hands the window system's focus to its open modal box.
            for (const auto& w : s.windows)
                if (w->owner == top && !w->parent && (w->style & WS_VISIBLE) && IsEnabled(w.get())) {
                    s.backend->FocusWindow(w->backendId);
                    break;
                }
            return;
        }
        if (s.active != top)
            SetActive(top);
        return;
    }
    if (s.captionDrag == top)
        s.captionDrag = nullptr; // the release may go to whatever took the focus
    if (s.active != top)
        return;
    MenuBarCancel(top);
    s.active = nullptr;
    PaintNonClient(top);
    const HWND old = s.focus;
    s.focus = nullptr;
    if (IsWindow(old))
        Send(old, WM_KILLFOCUS, 0, 0);
}

} // namespace afx
