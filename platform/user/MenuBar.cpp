// The menu bar of a frame: layout, painting, and the mouse and keyboard on it.

#include "platform/user/MenuBar.h"

#include <cctype>

#include "platform/Resources.h"
#include "platform/user/Draw.h"
#include "platform/user/Focus.h"
#include "platform/user/Frame.h"
#include "platform/user/Queue.h"

namespace afx {

using kesta::BackendEvent;
using kesta::BackendEventType;

namespace {

// What the menu bars share: the keyboard's way in.
struct MenuState {
    bool altAlone = false; // Alt went down and nothing else happened since
};

MenuState g_menu;

} // namespace

void MenuReset() { g_menu = MenuState {}; }
void SetAltAlone(bool alone) { g_menu.altAlone = alone; }

static constexpr int kItemPadding = 8; // left and right of an item's text

// Asks for the insets without a menu, since the bar begins where the client area would begin
// without one. With a caption and a width of 300 that is (3,21,297,40).
static CRect BarRect(HWND top)
{
    const CRect in = InsetsFor(top->style, top->exStyle, false);
    const int w = top->rect.right - top->rect.left;
    return CRect(in.left, in.top, w - in.right, in.top + kMenuBarHeight);
}

// Builds one rectangle for each menu entry, in the same order, so that an index into one list is
// valid in the other. Painting, hit tests and the arrow keys work on these rectangles and find
// nothing until the layout has run.
void MenuBarLayout(HWND top)
{
    MenuBarState& m = *top->menuBar;
    const CRect bar = BarRect(top);
    m.items.clear();
    int x = bar.left;
    for (const MenuItem& item : m.menu->items) {
        // Measured without the '&' markers, as the text is drawn: a text 30 wide takes 46 with its
        // padding.
        const int w = TextWidth(SystemFont(), StripPrefix(item.text).c_str()) + 2 * kItemPadding;
        m.items.emplace_back(x, bar.top, x + w, bar.bottom);
        x += w;
    }
}

// Repaints the whole bar; the fill removes the highlight of the item that was lit before.
void MenuBarPaint(HWND top)
{
    MenuBarState& m = *top->menuBar;
    const CRect bar = BarRect(top);
    const CRect clip(0, 0, top->pixels.width, top->pixels.height);
    Fill(top, bar, GetSysColor(COLOR_MENU), clip);
    const int font = SystemFont();
    const int ty = bar.top + (kMenuBarHeight - FontHeight(font)) / 2;
    // Runs over the laid-out rectangles and reads the text at the same index from the menu, so the
    // layout must match the current menu.
    for (std::size_t i = 0; i < m.items.size(); ++i) {
        const CRect& r = m.items[i];
        const bool hot = static_cast<int>(i) == m.hot;
        if (hot)
            Fill(top, CRect(r.left, r.top + 1, r.right, r.bottom - 1), GetSysColor(COLOR_HIGHLIGHT), clip);
        const COLORREF ink = GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
        PrefixText(top, font, m.menu->items[i].text, r.left + kItemPadding, ty, ink, Intersect(r, clip));
    }
}

static void SetHot(HWND top, int hot)
{
    MenuBarState& m = *top->menuBar;
    // Pointer moves call this again and again with the same item, and the early return saves a
    // repaint each time.
    if (m.hot == hot)
        return;
    m.hot = hot;
    MenuBarPaint(top);
}

int MenuBarHit(HWND top, CPoint p)
{
    const MenuBarState& m = *top->menuBar;
    for (std::size_t i = 0; i < m.items.size(); ++i)
        if (Contains(m.items[i], p))
            return static_cast<int>(i);
    return -1;
}

// Ends both ways of tracking before the command is posted, so the bar is at rest when the command
// is handled. An index out of range, such as -1 when nothing is lit, just closes the bar.
static void Choose(HWND top, int index)
{
    MenuBarState& m = *top->menuBar;
    m.keyboard = false;
    m.tracking = false;
    SetHot(top, -1);
    if (index >= 0 && index < static_cast<int>(m.menu->items.size()))
        Post(top, WM_COMMAND, m.menu->items[static_cast<std::size_t>(index)].nID, 0);
}

// Follows the same rule as PrefixText: the first single '&' marks the mnemonic and "&&" is
// skipped, so the key that works is the letter underlined. For "&File" the key must be 'F'; a
// lower-case key code would not match.
static int FindMnemonic(HWND top, int key)
{
    const MenuBarState& m = *top->menuBar;
    for (std::size_t i = 0; i < m.menu->items.size(); ++i) {
        const char* t = m.menu->items[i].text;
        for (const char* p = t; *p; ++p) {
            if (*p == '&' && p[1] == '&') {
                ++p;
                continue;
            }
            if (*p == '&' && p[1] != '\0') {
                // The cast is needed because toupper is undefined for negative values, which a
                // plain char can hold.
                if (std::toupper(static_cast<unsigned char>(p[1])) == key)
                    return static_cast<int>(i);
                break;
            }
        }
    }
    return -1;
}

// Returns true when the bar takes the event. After a left press on an item, tracking holds until
// the left release, and the moves in between belong to the bar even when the pointer is off it.
bool MenuBarMouse(HWND top, const BackendEvent& ev, CPoint p)
{
    MenuBarState& m = *top->menuBar;
    const int hit = MenuBarHit(top, p);
    switch (ev.type) {
    case BackendEventType::MouseMove:
        if (m.tracking) {
            SetHot(top, hit);
            return true;
        }
        // An item chosen by keyboard stays lit while the pointer moves outside the items; moving
        // onto an item takes the highlight over.
        if (!m.keyboard || hit >= 0)
            SetHot(top, hit);
        return hit >= 0;
    case BackendEventType::MouseDown:
        if (ev.button != kesta::BUTTON_LEFT)
            return hit >= 0;
        if (hit >= 0) {
            m.keyboard = false;
            m.tracking = true;
            SetHot(top, hit);
            MenuBarPaint(top);
            return true;
        }
        // A press outside the items ends keyboard use, but returns false so that the press still
        // reaches what lies under it.
        if (m.keyboard)
            MenuBarCancel(top);
        return false;
    case BackendEventType::MouseUp:
        if (ev.button != kesta::BUTTON_LEFT)
            return hit >= 0;
        // The item under the release is chosen, which need not be the one pressed; a release off
        // the items chooses nothing.
        if (m.tracking) {
            m.tracking = false;
            if (hit >= 0)
                Choose(top, hit);
            else
                SetHot(top, -1);
            return true;
        }
        return hit >= 0;
    default: return false;
    }
}

void MenuBarPointerLeft(HWND top)
{
    const MenuBarState& m = *top->menuBar;
    // A press on an item keeps it lit until the release; the keyboard's choice stays too.
    if (!m.tracking && !m.keyboard)
        SetHot(top, -1);
}

// With act false this only answers whether the bar would take the key and changes nothing; with
// act true it also does the work. The two answers must agree for the keys handled here.
bool MenuBarKey(HWND top, const BackendEvent& ev, bool act)
{
    MenuBarState& m = *top->menuBar;
    if (ev.type != BackendEventType::KeyDown)
        return act; // releases belong to the menu as well while it has the keyboard
    const int n = static_cast<int>(m.items.size());
    switch (ev.key) {
    case VK_LEFT:
        // Adding n before the modulo keeps the value from going negative: with 5 items, left from
        // 0 gives (0 - 1 + 5) % 5 = 4. An empty bar gives -1, which also avoids a modulo by zero.
        if (act)
            SetHot(top, n ? (m.hot - 1 + n) % n : -1);
        return true;
    case VK_RIGHT:
        if (act)
            SetHot(top, n ? (m.hot + 1) % n : -1);
        return true;
    case VK_RETURN:
        if (act)
            Choose(top, m.hot);
        return true;
    case VK_ESCAPE:
    case VK_MENU:
    case VK_F10:
        if (act) {
            // Otherwise the release of the Alt that closed the bar would count as Alt alone in
            // MenuBarSysKey and open it again.
            g_menu.altAlone = false;
            MenuBarCancel(top);
        }
        return true;
    default: {
        const int i = FindMnemonic(top, ev.key);
        if (act && i >= 0)
            Choose(top, i);
        // Any other key is swallowed while the bar has the keyboard, with nothing done.
        return act || i >= 0;
    }
    }
}

// The way in while the bar does not have the keyboard: F10, Alt with a mnemonic, or Alt alone. As
// in MenuBarKey, act false only asks.
bool MenuBarSysKey(HWND top, UINT message, WPARAM key, bool act)
{
    if (!top || !top->menuBar || !IsEnabled(top))
        return false;
    MenuBarState& m = *top->menuBar;
    if (message == WM_SYSKEYDOWN) {
        if (key == static_cast<WPARAM>(VK_F10)) {
            if (act) {
                m.keyboard = true;
                SetHot(top, 0);
            }
            return true;
        }
        if (const int i = FindMnemonic(top, static_cast<int>(key)); i >= 0) {
            if (act)
                Choose(top, i);
            return true;
        }
        // Alt itself: released alone, it puts the bar under the keyboard.
        return !act && key == static_cast<WPARAM>(VK_MENU);
    }
    // The bar opens on the release, since on the press it is not yet known whether a letter will
    // follow. Opening lights the first item.
    if (message == WM_SYSKEYUP && key == static_cast<WPARAM>(VK_MENU) && g_menu.altAlone) {
        if (act) {
            g_menu.altAlone = false;
            m.keyboard = true;
            SetHot(top, 0);
        }
        return true;
    }
    return false;
}

// Accepts null and windows without a menu bar, so the focus code can call it for whichever
// top-level loses activation.
void MenuBarCancel(HWND top)
{
    if (!top || !top->menuBar)
        return;
    MenuBarState& m = *top->menuBar;
    m.keyboard = false;
    m.tracking = false;
    SetHot(top, -1);
}

} // namespace afx
