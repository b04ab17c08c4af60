// Keyboard focus, activation and capture.

#include "platform/user/Focus.h"

#include "platform/user/Frame.h"
#include "platform/user/MenuBar.h"
#include "platform/user/System.h"

namespace afx {

namespace {

struct FocusState {
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr; // the dialog controls only; the shell's windows never capture
};

FocusState g_focus;

} // namespace

void FocusReset() { g_focus = FocusState {}; }
HWND Focus() { return g_focus.focus; }
HWND Active() { return g_focus.active; }
HWND Capture() { return g_focus.capture; }
void SetCapture(HWND h) { g_focus.capture = h; }

// Clears the pointers without sending WM_KILLFOCUS. Capture and focus may sit on a descendant of h
// and are tested by subtree; the active window is a top-level and is compared directly.
void FocusForget(HWND h)
{
    FocusState& s = g_focus;
    if (s.capture && IsInSubtree(s.capture, h))
        s.capture = nullptr;
    if (s.focus && IsInSubtree(s.focus, h))
        s.focus = nullptr;
    if (s.active == h)
        s.active = nullptr;
}

static void Activate(HWND top)
{
    FocusState& s = g_focus;
    const HWND old = s.active;
    // Set before the painting, since PaintNonClient picks the caption colours by asking Active().
    s.active = top;
    if (IsWindow(old)) {
        MenuBarCancel(old);
        PaintNonClient(old);
    }
    PaintNonClient(top);
    Backend().FocusWindow(top->backendId);
}

// Null is allowed and leaves no window with the focus; a dead or disabled window is refused and
// the focus stays where it was.
void SetFocus(HWND h)
{
    FocusState& s = g_focus;
    if (h && (!IsWindow(h) || !IsEnabled(h)))
        return;
    if (h == s.focus)
        return;
    if (h && TopLevelOf(h) != s.active)
        Activate(TopLevelOf(h));
    const HWND old = s.focus;
    // Stored before the messages go out, so that a handler calling Focus() sees the new state.
    s.focus = h;
    if (IsWindow(old))
        Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
    // The WM_KILLFOCUS handler may have moved the focus or destroyed a window, so h is told only
    // if it still holds the focus, and old is checked again before it is passed on.
    if (h && s.focus == h)
        Send(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(IsWindow(old) ? old : nullptr), 0);
}

void SetActive(HWND top)
{
    top = TopLevelOf(top);
    if (!IsWindow(top) || !IsEnabled(top))
        return;
    if (g_focus.active != top)
        Activate(top);
    // Activation gives the focus to the top-level itself, which passes it on.
    if (g_focus.focus == top)
        g_focus.focus = nullptr;
    // With the focus cleared above, SetFocus does not return early when top already had it, and
    // WM_SETFOCUS is sent again.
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
    FocusState& s = g_focus;
    if (s.capture && IsInSubtree(s.capture, h))
        s.capture = nullptr;
    if (h->menuBar)
        MenuBarCancel(h);
}

void OnBackendFocus(HWND top, bool gained)
{
    FocusState& s = g_focus;
    if (!IsWindow(top))
        return;
    if (gained) {
        if (!IsEnabled(top)) {
            // A disabled owner hands the window system's focus to its open modal box.
            for (const auto& w : AllWindows())
                if (w->owner == top && !w->parent && (w->style & WS_VISIBLE) && IsEnabled(w.get())) {
                    Backend().FocusWindow(w->backendId);
                    break;
                }
            return;
        }
        // Activate itself asks the backend for the focus; when that is reported back, the window
        // is already active and nothing is repeated.
        if (s.active != top)
            SetActive(top);
        return;
    }
    FrameFocusLost(top);
    // A loss reported after another window was made active must not clear that window's state.
    if (s.active != top)
        return;
    MenuBarCancel(top);
    s.active = nullptr;
    PaintNonClient(top);
    // Cleared before the message is sent, so the handler already finds no focus window.
    const HWND old = s.focus;
    s.focus = nullptr;
    if (IsWindow(old))
        Send(old, WM_KILLFOCUS, 0, 0);
}

} // namespace afx
