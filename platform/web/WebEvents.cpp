// The browser's mouse, key, focus and resize events, turned into the framework's and queued.
// Buttons beyond the third and keys the framework lacks are dropped here. A tap on a touch
// screen arrives as the browser's compatible mouse events, so it presses and releases.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/KeyClaim.h"
#include "platform/web/WebBackend.h"

extern "C" int kesta_js_device_scale();
extern "C" void kesta_js_set_scale(int scale);

namespace kesta {

namespace {

// Double clicks as the SDL backend counts them: the same button again within the time and a
// 4-pixel radius of the press before.
constexpr double kDoubleClickMs = 500.0;
constexpr int kDoubleClickRadius = 4;

int ButtonFromBrowser(unsigned short button)
{
    switch (button) {
    case 0: return BUTTON_LEFT;
    case 1: return BUTTON_MIDDLE;
    case 2: return BUTTON_RIGHT;
    default: return 0;
    }
}

unsigned ModsOf(bool shift, bool ctrl, bool alt)
{
    return (shift ? MOD_SHIFT : 0u) | (ctrl ? MOD_CTRL : 0u) | (alt ? MOD_ALT : 0u);
}

struct CodePair {
    const char* code; // KeyboardEvent.code
    int key;
};

// Keys that are the same wherever a keyboard layout puts them; letters and digits go by the
// layout's key instead, so that Alt+N is the key that shows N.
constexpr CodePair kFixedKeys[] = {
    {"Backspace", VK_BACK},
    {"Tab", VK_TAB},
    {"Enter", VK_RETURN},
    {"NumpadEnter", VK_RETURN},
    {"ShiftLeft", VK_SHIFT},
    {"ShiftRight", VK_SHIFT},
    {"ControlLeft", VK_CONTROL},
    {"ControlRight", VK_CONTROL},
    {"AltLeft", VK_MENU},
    {"AltRight", VK_MENU},
    {"Escape", VK_ESCAPE},
    {"Space", VK_SPACE},
    {"End", VK_END},
    {"Home", VK_HOME},
    {"ArrowLeft", VK_LEFT},
    {"ArrowUp", VK_UP},
    {"ArrowRight", VK_RIGHT},
    {"ArrowDown", VK_DOWN},
    {"Insert", VK_INSERT},
    {"Delete", VK_DELETE},
    {"F1", VK_F1},
    {"F2", VK_F2},
    {"F3", VK_F3},
    {"F4", VK_F4},
    {"F5", VK_F5},
    {"F6", VK_F6},
    {"F7", VK_F7},
    {"F8", VK_F8},
    {"F9", VK_F9},
    {"F10", VK_F10},
    {"F11", VK_F11},
    {"F12", VK_F12},
};

// A letter or digit key by its one character, upper-cased; 0 for anything else.
int LetterOrDigit(const char* text)
{
    if (!text || !text[0] || text[1])
        return 0;
    const char c = text[0];
    if (c >= 'a' && c <= 'z')
        return 'A' + (c - 'a');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return c;
    return 0;
}

} // namespace

int VirtualKeyFromBrowser(const char* key, const char* code)
{
    if (!code)
        return 0;
    for (const CodePair& pair : kFixedKeys)
        if (std::strcmp(pair.code, code) == 0)
            return pair.key;
    if (const int k = LetterOrDigit(key))
        return k;
    // Where the layout's character is not a plain letter (Alt+N on some systems gives a symbol),
    // the key's place stands in: "KeyN", "Digit1".
    if (std::strncmp(code, "Key", 3) == 0)
        return LetterOrDigit(code + 3);
    if (std::strncmp(code, "Digit", 5) == 0)
        return LetterOrDigit(code + 5);
    return 0;
}

bool CodeIsKey(const std::string& code, int key)
{
    for (const CodePair& pair : kFixedKeys)
        if (pair.key == key && code == pair.code)
            return true;
    if (code.size() == 4 && code.compare(0, 3, "Key") == 0)
        return code[3] == key;
    if (code.size() == 6 && code.compare(0, 5, "Digit") == 0)
        return code[5] == key;
    return false;
}

void WebBackend::OnMouseButton(bool down, const EmscriptenMouseEvent& e)
{
    m_pointerX = static_cast<int>(e.clientX) * m_scale;
    m_pointerY = static_cast<int>(e.clientY) * m_scale;
    const int button = ButtonFromBrowser(e.button);
    if (!button)
        return;
    const unsigned bit = 1u << (button - 1);
    BackendEvent ev;
    ev.button = button;
    ev.mods = ModsOf(e.shiftKey, e.ctrlKey, e.altKey);
    if (down) {
        if (m_buttons & bit)
            return; // a press of a button already held (the page missed its release)
        if (!m_buttons)
            m_capture = WindowAt(m_pointerX, m_pointerY);
        m_buttons |= bit;
        const bool again = button == m_lastButton && e.timestamp - m_lastPressTime <= kDoubleClickMs &&
            std::abs(m_pointerX - m_lastPressX) <= kDoubleClickRadius &&
            std::abs(m_pointerY - m_lastPressY) <= kDoubleClickRadius;
        m_lastClicks = again ? m_lastClicks + 1 : 1;
        m_lastButton = button;
        m_lastPressTime = e.timestamp;
        m_lastPressX = m_pointerX;
        m_lastPressY = m_pointerY;
        ev.type = BackendEventType::MouseDown;
        ev.clicks = m_lastClicks;
    } else {
        if (!(m_buttons & bit))
            return; // a release of a press the page never saw
        m_buttons &= ~bit;
        ev.type = BackendEventType::MouseUp;
    }
    ev.window = m_capture;
    if (!m_buttons) {
        m_hover = m_capture;
        m_capture = 0;
    }
    const Window* w = Find(ev.window);
    if (!w)
        return;
    ev.x = m_pointerX - w->rect.x;
    ev.y = m_pointerY - w->rect.y;
    Push(ev);
}

void WebBackend::OnMouseMove(const EmscriptenMouseEvent& e)
{
    m_pointerX = static_cast<int>(e.clientX) * m_scale;
    m_pointerY = static_cast<int>(e.clientY) * m_scale;
    int target = m_capture;
    if (!m_buttons) {
        target = WindowAt(m_pointerX, m_pointerY);
        if (target != m_hover) {
            if (m_hover) {
                BackendEvent leave;
                leave.type = BackendEventType::MouseLeave;
                leave.window = m_hover;
                Push(leave);
            }
            m_hover = target;
        }
    }
    const Window* w = Find(target);
    if (!w)
        return;
    BackendEvent ev;
    ev.type = BackendEventType::MouseMove;
    ev.window = target;
    ev.x = m_pointerX - w->rect.x;
    ev.y = m_pointerY - w->rect.y;
    ev.mods = ModsOf(e.shiftKey, e.ctrlKey, e.altKey);
    Push(ev);
}

void WebBackend::OnPointerLeftPage()
{
    // While a button is held the window keeps the pointer; it leaves at the release.
    if (m_buttons || !m_hover)
        return;
    BackendEvent leave;
    leave.type = BackendEventType::MouseLeave;
    leave.window = m_hover;
    m_hover = 0;
    Push(leave);
}

bool WebBackend::OnKey(bool down, const EmscriptenKeyboardEvent& e)
{
    const int key = VirtualKeyFromBrowser(e.key, e.code);
    if (down)
        m_keysDown.insert(e.code);
    else
        m_keysDown.erase(e.code);
    if (!key)
        return false;
    BackendEvent ev;
    ev.type = down ? BackendEventType::KeyDown : BackendEventType::KeyUp;
    ev.window = m_focus;
    ev.key = key;
    ev.repeat = down && e.repeat;
    ev.mods = ModsOf(e.shiftKey, e.ctrlKey, e.altKey);
    // The program keeps, from the browser, exactly the keys it acts on, as the state the key
    // finds says (asked before the key is queued: the events before it have all been handled);
    // a release goes where its press went. Every other key is the browser's: F5 reloads, F11
    // goes full screen, Ctrl+W closes the tab.
    bool taken = false;
    if (down) {
        taken = ev.window && ProgramTakesKey(ev);
        if (taken)
            m_keysTaken.insert(e.code);
        else
            m_keysTaken.erase(e.code);
    } else {
        taken = m_keysTaken.erase(e.code) > 0 || (ev.window && ProgramTakesKey(ev));
    }
    if (ev.window)
        Push(ev);
    return taken;
}

void WebBackend::OnFocus(bool gained)
{
    if (gained == m_pageFocused)
        return;
    m_pageFocused = gained;
    if (!gained) {
        // Whatever is held now is released somewhere else: the page hears nothing of it.
        m_keysDown.clear();
        m_keysTaken.clear();
        m_buttons = 0;
        m_capture = 0;
    }
    if (!m_focus)
        return;
    BackendEvent ev;
    ev.type = gained ? BackendEventType::WindowFocusGained : BackendEventType::WindowFocusLost;
    ev.window = m_focus;
    Push(ev);
}

void WebBackend::OnViewportResize(int cssWidth, int cssHeight)
{
    const int scale = kesta_js_device_scale();
    const int old = m_scale;
    const int width = std::max(1, cssWidth) * scale;
    const int height = std::max(1, cssHeight) * scale;
    if (width == m_viewportWidth && height == m_viewportHeight && scale == old)
        return;
    m_viewportWidth = width;
    m_viewportHeight = height;
    m_displayWidth = std::max(m_displayWidth / old * scale, width);
    m_displayHeight = std::max(m_displayHeight / old * scale, height);
    if (scale != old) {
        m_scale = scale;
        kesta_js_set_scale(scale);
        m_pointerX = m_pointerX / old * scale;
        m_pointerY = m_pointerY / old * scale;
    }
    // A maximized window covers the viewport, as a window manager keeps it on the work area;
    // at a new scale every window takes its size in the new device pixels.
    for (auto& entry : m_windows) {
        Window& w = entry.second;
        if (!w.maximized && scale == old)
            continue;
        BackendEvent ev;
        ev.type = BackendEventType::WindowResized;
        ev.window = entry.first;
        if (w.maximized) {
            ev.width = width;
            ev.height = height;
        } else {
            w.rect.x = w.rect.x / old * scale;
            w.rect.y = w.rect.y / old * scale;
            ev.width = w.rect.width / old * scale;
            ev.height = w.rect.height / old * scale;
        }
        Push(ev);
    }
}

bool WebBackend::IsKeyDown(int key)
{
    for (const std::string& code : m_keysDown)
        if (CodeIsKey(code, key))
            return true;
    return false;
}

} // namespace kesta
