// Window records: creation, destruction, geometry, showing, moving, and message sending.

#include "platform/user/Windows.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/Resources.h"
#include "platform/user/Controls.h"
#include "platform/user/Draw.h"
#include "platform/user/Focus.h"
#include "platform/user/Frame.h"
#include "platform/user/MenuBar.h"
#include "platform/user/Paint.h"
#include "platform/user/Queue.h"
#include "platform/user/System.h"

// Keeps the live windows and registered classes in one shared g_tree and carries a window through
// its life. Create builds the record, gives a top-level its backend window and sends the first
// messages; Move, Show and SetTopLevelSize change it; Destroy takes it down together with its
// owned windows and children. Messages go through Send, which picks the object's hook, the class's
// procedure or DefWindowProc. Handlers may destroy windows, so a handle is checked again with
// IsWindow where it may have died. A child's rectangle is relative to its parent's client area, a
// top-level's to the desktop.
WindowRecord::WindowRecord() = default;
WindowRecord::~WindowRecord() = default;

namespace afx {

namespace {

struct WindowTree {
    WindowList windows; // every live window, in creation order
    // A list, because windows keep pointers to their class record and these must survive later
    // registrations.
    std::list<ClassRecord> classes;
    ObjectHooks hooks;            // the framework's way to the windows' objects
    // Points at a local of the running Send, so it must not be kept after the handler returns.
    const MSG* current = nullptr; // the message being handled
    std::function<void(const MSG&)> spy;
};

WindowTree g_tree;

} // namespace

// Drops the hooks and the spy as well, so both have to be set after a reset. Records still listed
// are freed without any message.
void WindowsReset() { g_tree = WindowTree {}; }
const WindowList& AllWindows() { return g_tree.windows; }
void SetObjectHooks(const ObjectHooks& hooks) { g_tree.hooks = hooks; }
const MSG* CurrentMessage() { return g_tree.current; }
void SetMessageSpy(std::function<void(const MSG&)> spy) { g_tree.spy = std::move(spy); }

// Compares addresses without reading through h, so a handle whose window is already gone may be
// asked about.
bool IsWindow(HWND h)
{
    if (h == nullptr || !Ready())
        return false;
    for (const auto& w : g_tree.windows)
        if (w.get() == h)
            return true;
    return false;
}

HWND FromBackendId(int id)
{
    // Id 0 stands for no backend window and must not match a record that has none.
    if (id == 0)
        return nullptr;
    // A window on its way out is skipped, so backend input no longer finds it.
    for (const auto& w : g_tree.windows)
        if (w->backendId == id && !w->destroying)
            return w.get();
    return nullptr;
}

// Climbs parents only, not owners: an owned dialog is its own top-level. Null gives null.
HWND TopLevelOf(HWND h)
{
    while (h && h->parent)
        h = h->parent;
    return h;
}

bool IsTopLevel(HWND h) { return h && h->parent == nullptr; }

bool IsVisibleChain(HWND h)
{
    for (; h; h = h->parent)
        if (!(h->style & WS_VISIBLE))
            return false;
    return true;
}

// One disabled ancestor is enough to disable everything below it.
bool IsEnabled(HWND h)
{
    for (; h; h = h->parent)
        if (h->style & WS_DISABLED)
            return false;
    return true;
}

CRect ClientRect(HWND h)
{
    const CRect in = Insets(h);
    // A window smaller than its frame gets an empty client area, not a negative one.
    const int w = std::max(0, h->rect.right - h->rect.left - in.left - in.right);
    const int ht = std::max(0, h->rect.bottom - h->rect.top - in.top - in.bottom);
    return CRect(0, 0, w, ht);
}

// WindowOrigin and ClientOrigin call each other up the tree, and the result is relative to the
// top-level's corner, not the screen. A child at (10, 20) in a top-level with insets of 4 left and
// 30 top starts at (14, 50).
CPoint WindowOrigin(HWND h)
{
    if (h->parent == nullptr)
        return CPoint(0, 0);
    const CPoint p = ClientOrigin(h->parent);
    return CPoint(p.x + h->rect.left, p.y + h->rect.top);
}

CPoint ClientOrigin(HWND h)
{
    const CPoint p = WindowOrigin(h);
    const CRect in = Insets(h);
    return CPoint(p.x + in.left, p.y + in.top);
}

// Cut by the client area of every ancestor, in the top-level's coordinates. Siblings lying over
// the window are not taken out.
CRect VisibleClient(HWND h)
{
    const CPoint o = ClientOrigin(h);
    CRect r = Offset(ClientRect(h), o.x, o.y);
    for (HWND p = h->parent; p; p = p->parent) {
        const CPoint po = ClientOrigin(p);
        r = Intersect(r, Offset(ClientRect(p), po.x, po.y));
    }
    return r;
}

CRect WindowRectOnScreen(HWND h)
{
    const HWND top = TopLevelOf(h);
    const CPoint o = WindowOrigin(h);
    const int w = h->rect.right - h->rect.left;
    const int ht = h->rect.bottom - h->rect.top;
    return CRect(top->rect.left + o.x, top->rect.top + o.y, top->rect.left + o.x + w,
                 top->rect.top + o.y + ht);
}

const ClassRecord* FindClass(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const auto& c : g_tree.classes)
        if (c.name == name)
            return &c;
    return nullptr;
}

// A name that is already registered returns its old record, and the new wc and proc are ignored.
const ClassRecord* RegisterClass(const WNDCLASS& wc, const char* name, WndProc proc)
{
    if (const ClassRecord* c = FindClass(name))
        return c;
    ClassRecord& c = g_tree.classes.emplace_back();
    c.wc = wc;
    c.name = name;
    c.proc = proc;
    // Points at the record's own copy of the name, so the caller's string need not last.
    c.wc.lpszClassName = c.name.c_str();
    return &c;
}

// What the window system shows for a top-level window: its class's icon, or else, as for any
// program whose window carries none, the program's own icon (the first among its resources).
static HICON WindowSystemIcon(const ClassRecord* cls)
{
    return cls->wc.hIcon != nullptr ? cls->wc.hIcon : AfxFirstIcon();
}

// Returns null when the class is unknown, a child's parent is not live, the backend makes no
// window, WM_CREATE answers -1, or a handler has destroyed the window by the end. Only the -1 case
// sets pNcDestroyed, which tells the caller that the window was torn down through Destroy.
HWND Create(const CREATESTRUCT& cs, CWnd* pWnd, bool* pNcDestroyed)
{
    *pNcDestroyed = false;
    const ClassRecord* cls = FindClass(cs.lpszClass);
    const bool child = (cs.style & WS_CHILD) != 0;
    if (cls == nullptr || (child && !IsWindow(cs.hwndParent)))
        return nullptr;

    auto rec = std::make_unique<WindowRecord>();
    HWND h = rec.get();
    h->pWnd = pWnd;
    h->cls = cls;
    // Visibility is held back until the end: Show does nothing for a window that already has the
    // bit, so the backend window would stay hidden.
    h->style = cs.style & ~WS_VISIBLE;
    h->exStyle = cs.dwExStyle;
    h->id = child ? cs.nID : 0;
    h->title = cs.lpszName ? cs.lpszName : "";
    const int cx = std::max(0, cs.cx);
    const int cy = std::max(0, cs.cy);
    h->rect = CRect(cs.x, cs.y, cs.x + cx, cs.y + cy);
    if (child) {
        h->parent = cs.hwndParent;
    } else {
        // For a window that is not a child, hwndParent names the owner. It is raised to its
        // top-level, which has the backend id the spec needs.
        h->owner = IsWindow(cs.hwndParent) ? TopLevelOf(cs.hwndParent) : nullptr;
        if (cs.hMenu) {
            h->menuBar = std::make_unique<MenuBarState>();
            h->menuBar->menu = cs.hMenu;
        }
        kesta::BackendWindowSpec spec;
        spec.title = h->title.c_str();
        spec.maximized = (cs.style & WS_MAXIMIZE) != 0;
        if (spec.maximized) {
            const kesta::BackendRect work = Backend().GetWorkArea();
            h->rect = CRect(work.x, work.y, work.x + work.width, work.y + work.height);
        }
        // The backend is asked for at least 1 x 1, even when the record's rectangle is empty.
        spec.rect = {h->rect.left, h->rect.top, std::max(1, h->rect.right - h->rect.left),
                     std::max(1, h->rect.bottom - h->rect.top)};
        spec.owner = h->owner ? h->owner->backendId : 0;
        // The window system's icon at 32 pixels, and at 64 and 128 for dense screens.
        constexpr int kWindowIconSize = 32;
        constexpr int kLargerIconSizes[] = {64, 128};
        const IconResource* windowIcon = WindowSystemIcon(cls);
        const std::vector<std::uint32_t> icon = IconPixels(windowIcon, kWindowIconSize);
        // The spec takes only pointers, so these vectors must live until CreateWindow has
        // returned.
        std::vector<std::uint32_t> larger[2];
        const std::uint32_t* largerPixels[2] = {};
        if (!icon.empty()) {
            spec.icon = icon.data();
            spec.iconSize = kWindowIconSize;
            for (int i = 0; i < 2; ++i) {
                larger[i] = IconPixelsAtSize(windowIcon, kLargerIconSizes[i]);
                largerPixels[i] = larger[i].data();
            }
            spec.moreIcons = largerPixels;
            spec.moreIconSizes = kLargerIconSizes;
            spec.moreIconCount = 2;
        }
        h->backendId = Backend().CreateWindow(spec);
        // The record is not listed or attached yet, so leaving here frees it without any message.
        if (h->backendId == 0)
            return nullptr;
        h->pixels = Backend().GetWindowPixels(h->backendId);
        // The backend may place or size the window differently from what was asked, so the record
        // takes over the actual rectangle.
        const kesta::BackendRect actual = Backend().GetWindowRect(h->backendId);
        h->rect = CRect(actual.x, actual.y, actual.x + actual.width, actual.y + actual.height);
    }
    // Must come before the first Send, which ignores windows missing from the list. The list owns
    // the record from here on, and h stays valid.
    g_tree.windows.push_back(std::move(rec));
    if (h->parent)
        h->parent->children.push_back(h);
    if (pWnd && g_tree.hooks.attach)
        g_tree.hooks.attach(pWnd, h);
    if (h->menuBar)
        MenuBarLayout(h);

    CREATESTRUCT created = cs;
    created.style = h->style;
    // As in Win32, -1 from WM_CREATE refuses the window. It is listed and attached by now, so it
    // has to go through Destroy.
    if (Send(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&created)) == -1) {
        *pNcDestroyed = true;
        Destroy(h);
        return nullptr;
    }
    const CRect client = ClientRect(h);
    Send(h, WM_SIZE, (h->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED,
         MAKELPARAM(client.right, client.bottom));
    if (IsWindow(h) && (cs.style & WS_VISIBLE))
        Show(h, true);
    return IsWindow(h) ? h : nullptr;
}

bool IsInSubtree(HWND w, HWND root)
{
    for (; w; w = w->parent)
        if (w == root)
            return true;
    return false;
}

// Owned windows go first, then h gets WM_DESTROY, its children go, the backend window closes and
// WM_NCDESTROY follows as the last message. A parent thus hears WM_DESTROY before its children and
// WM_NCDESTROY after them.
void Destroy(HWND h)
{
    if (!IsWindow(h) || h->destroying)
        return;
    // Set before anything else, so that a handler calling Destroy on this window again returns at
    // once.
    h->destroying = true;
    // Collected first because each Destroy removes records from the list being walked. One that
    // disappears in the meantime is caught by the IsWindow check in Destroy.
    std::vector<HWND> owned;
    for (const auto& w : g_tree.windows)
        if (w->owner == h && !w->destroying)
            owned.push_back(w.get());
    for (HWND w : owned)
        Destroy(w);

    FocusForget(h);
    FrameForget(h);
    // Done while the window still counts as visible and is linked to its parent, so that the area
    // it covered is drawn again.
    if (h->parent && IsVisibleChain(h))
        Invalidate(h->parent, &h->rect, true);

    Send(h, WM_DESTROY, 0, 0);
    // A copy, since each child erases itself from h->children as it goes.
    const std::vector<HWND> children = h->children;
    for (HWND c : children)
        Destroy(c);
    DcsForget(h);
    if (h->backendId) {
        Backend().DestroyWindow(h->backendId);
        h->pixels = {};
    }
    Send(h, WM_NCDESTROY, 0, 0);

    if (h->parent) {
        auto& sib = h->parent->children;
        sib.erase(std::remove(sib.begin(), sib.end(), h), sib.end());
    }
    QueueForget(h);
    // Frees the record: h dangles from here on, and IsWindow answers false for it.
    g_tree.windows.remove_if([h](const std::unique_ptr<WindowRecord>& w) { return w.get() == h; });
}

void Show(HWND h, bool show)
{
    // Asking for the state the window already has does nothing, so nothing is redrawn without
    // need.
    if (!IsWindow(h) || ((h->style & WS_VISIBLE) != 0) == show)
        return;
    if (show) {
        h->style |= WS_VISIBLE;
        if (h->backendId)
            Backend().ShowWindow(h->backendId, true);
        InvalidateFrame(h);
    } else {
        // Under a hidden ancestor there is nothing on screen to uncover.
        if (h->parent && IsVisibleChain(h->parent))
            Invalidate(h->parent, &h->rect, true);
        h->style &= ~WS_VISIBLE;
        if (h->backendId)
            Backend().ShowWindow(h->backendId, false);
    }
}

void Move(HWND h, const CRect& rect)
{
    if (!IsWindow(h))
        return;
    const CRect old = h->rect;
    if (old.left == rect.left && old.top == rect.top && old.right == rect.right && old.bottom == rect.bottom)
        return;
    const CRect oldClient = ClientRect(h);
    h->rect = rect;
    if (!h->parent && h->backendId && (old.left != rect.left || old.top != rect.top))
        Backend().MoveWindow(h->backendId, rect.left, rect.top);
    const CRect client = ClientRect(h);
    const bool widthChanged = client.right != oldClient.right;
    const bool heightChanged = client.bottom != oldClient.bottom;
    if (h->parent && IsVisibleChain(h)) {
        // What the window no longer covers shows its parent and siblings again.
        if (!(rect.left <= old.left && rect.top <= old.top && rect.right >= old.right &&
              rect.bottom >= old.bottom))
            Invalidate(h->parent, &old, true, h);
        const UINT cs = h->cls->wc.style;
        const bool moved = old.left != rect.left || old.top != rect.top;
        // The old contents can stay only if the window kept its place and its class does not ask
        // for a full redraw on that change of size.
        if (moved || (widthChanged && (cs & CS_HREDRAW)) || (heightChanged && (cs & CS_VREDRAW))) {
            InvalidateFrame(h);
        } else {
            PaintNonClient(h);
            // Only what the new size uncovers: the strips right of and below the old client area.
            const CRect right(oldClient.right, 0, client.right, client.bottom);
            // Growing from 100 x 50 to 120 x 60 invalidates columns 100 to 120 over the full
            // height, and rows 50 to 60 over the full width.
            const CRect bottom(0, oldClient.bottom, client.right, client.bottom);
            Invalidate(h, &right, true);
            Invalidate(h, &bottom, true);
        }
    }
    // A pure move sends no WM_SIZE; the client size decides, not the outer rectangle.
    if (widthChanged || heightChanged)
        Send(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}

// Takes over a size the backend window already has, so unlike Move it asks the backend for no
// change.
void SetTopLevelSize(HWND h, int width, int height)
{
    if (!IsWindow(h) || !h->backendId)
        return;
    // Fetched again first, because a resize can replace the buffer and leave the old pointer dead.
    h->pixels = Backend().GetWindowPixels(h->backendId);
    // A window manager that resizes a window (maximising it on a new work area, tiling it) may
    // move it as well.
    const kesta::BackendRect actual = Backend().GetWindowRect(h->backendId);
    // An empty rectangle from the backend leaves the recorded position alone.
    if (actual.width > 0 && actual.height > 0) {
        h->rect.left = actual.x;
        h->rect.top = actual.y;
    }
    h->rect.right = h->rect.left + std::max(0, width);
    h->rect.bottom = h->rect.top + std::max(0, height);
    if (h->menuBar)
        MenuBarLayout(h);
    RefreshTargets(h);
    // The pixels may be new: everything is drawn again and shown whole.
    MarkAllDrawn(h);
    InvalidateFrame(h);
    const CRect client = ClientRect(h);
    // Sent last, so the handler finds the new pixels, rectangle and menu bar layout in place.
    Send(h, WM_SIZE, (h->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED,
         MAKELPARAM(client.right, client.bottom));
}

LRESULT Send(HWND h, UINT message, WPARAM wParam, LPARAM lParam, unsigned keyState)
{
    if (!IsWindow(h))
        return 0;
    WindowTree& s = g_tree;
    const MSG msg {h, message, wParam, lParam, keyState};
    // Sends nest: a handler that sends another message finds its own message current again
    // afterwards.
    const MSG* previous = s.current;
    s.current = &msg;
    if (s.spy)
        s.spy(msg);
    LRESULT result = 0;
    // The object's hook comes before the class's procedure. Neither falls through to DefWindowProc
    // here, so they must call it themselves for its behaviour.
    if (h->pWnd && s.hooks.windowProc)
        result = s.hooks.windowProc(h, message, wParam, lParam);
    else if (h->cls->proc)
        result = h->cls->proc(h, message, wParam, lParam);
    else
        result = DefWindowProc(h, message, wParam, lParam);
    // The handler may have destroyed h, so nothing reads through it after the call.
    s.current = previous;
    return result;
}

void Dispatch(const MSG& msg)
{
    // A message whose window died before its turn is dropped.
    if (IsWindow(msg.hwnd))
        Send(msg.hwnd, msg.message, msg.wParam, msg.lParam, msg.keyState);
}

LRESULT DefWindowProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    const HWND top = TopLevelOf(h);
    switch (message) {
    case WM_PAINT: BeginPaint(h); return 0;
    case WM_CLOSE:
        // Closing a dialog is turned into its Cancel command, so its own handler decides how it
        // ends.
        if (h->isDialog)
            Send(h, WM_COMMAND, IDCANCEL, 0);
        else
            Destroy(h);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are masked off as Win32 asks for WM_SYSCOMMAND: 0xF063 still counts as
        // SC_CLOSE, 0xF060.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            Send(top, WM_CLOSE, 0, 0);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == static_cast<WPARAM>(VK_F4)) {
            // Posted, not sent, so the key message is finished before the window closes. It goes
            // to the top-level even when a child has the focus.
            Post(top, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        }
        MenuBarSysKey(top, message, wParam);
        return 0;
    case WM_SYSKEYUP: MenuBarSysKey(top, message, wParam); return 0;
    case WM_SETFOCUS:
        // A dialog hands the focus on to its first control that takes it.
        if (h->isDialog)
            for (HWND c : h->children)
                if ((c->style & WS_TABSTOP) && (c->style & WS_VISIBLE) && IsEnabled(c)) {
                    // The loop ends right after this call, as focus handlers may change
                    // h->children.
                    SetFocus(c);
                    break;
                }
        return 0;
    // Messages not handled above answer 0, which for WM_CREATE lets the creation go on.
    default: return 0;
    }
}

} // namespace afx

HCURSOR LoadCursor(HINSTANCE hInstance, LPCTSTR lpCursorName)
{
    (void)hInstance;
    // Static, so the returned pointer stays valid and is the same on every call.
    static const SystemCursor arrow = SystemCursor::Arrow;
    // Compares the pointer, not text; any other name gives null.
    if (lpCursorName == IDC_ARROW)
        return &arrow;
    return nullptr;
}
