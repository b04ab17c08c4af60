// The seat: the pointer (with click counting and the theme's arrow), the keyboard through the
// compositor's keymap, and the client's key repeat.

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/wayland/WaylandBackend.h"

namespace kesta {

namespace {

// The limits within which a press counts as the next click of a double (or triple) click.
constexpr std::uint32_t kDoubleClickMs = 500;
// Buffer pixels on each axis separately, so a following click may land anywhere in a 9 by 9 square
// around the first one.
constexpr int kDoubleClickRadius = 4;

// The data pointer is the backend itself, given as `this` when OnSeatCapabilities adds the
// listeners.
WaylandBackend* Of(void* data) { return static_cast<WaylandBackend*>(data); }

// A surface position in the backend's buffer pixels: the buffer pixel under the pointer.
int Pixel(void* data, wl_fixed_t v)
{
    // Floor, not a cast, because a held button brings positions left of or above the window: at
    // scale 1, -0.25 must become -1, where a cast would give 0, inside the window. At scale 2,
    // 10.75 becomes 21.5 and then pixel 21.
    return static_cast<int>(std::floor(wl_fixed_to_double(v) * Of(data)->BufferScale()));
}

void PointerEnter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
                  wl_fixed_t y)
{
    Of(data)->OnPointerEnter(serial, surface, Pixel(data, x), Pixel(data, y));
}

void PointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface* surface)
{
    Of(data)->OnPointerLeave(surface);
}

void PointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y)
{
    Of(data)->OnPointerMotion(Pixel(data, x), Pixel(data, y));
}

void PointerButton(void* data, wl_pointer*, std::uint32_t serial, std::uint32_t time, std::uint32_t button,
                   std::uint32_t state)
{
    Of(data)->OnPointerButton(serial, time, button, state == WL_POINTER_BUTTON_STATE_PRESSED);
}

// The events ignored here still need a function: libwayland aborts the program when an event
// arrives whose listener entry is null.
void PointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void PointerFrame(void*, wl_pointer*) {}
void PointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void PointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

const wl_pointer_listener kPointerListener = {
    .enter = PointerEnter,
    .leave = PointerLeave,
    .motion = PointerMotion,
    .button = PointerButton,
    .axis = PointerAxis,
    .frame = PointerFrame,
    .axis_source = PointerAxisSource,
    .axis_stop = PointerAxisStop,
    .axis_discrete = PointerAxisDiscrete,
    .axis_value120 = nullptr, // version 8; the seat is bound at 5
};

// The descriptor belongs to the client once received, so it is closed here for every format, and
// OnKeymap must not close it or keep it.
void KeyboardKeymap(void* data, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size)
{
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1)
        Of(data)->OnKeymap(fd, size);
    close(fd);
}

void KeyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array* keys)
{
    std::vector<std::uint32_t> down;
    const auto* codes = static_cast<const std::uint32_t*>(keys->data);
    // The array's size is in bytes: 12 bytes hold three key codes. They are copied because the
    // array lasts only as long as this call.
    for (std::size_t i = 0; i < keys->size / sizeof(std::uint32_t); ++i)
        down.push_back(codes[i]);
    Of(data)->OnKeyboardEnter(surface, down);
}

void KeyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) { Of(data)->OnKeyboardLeave(); }

void KeyboardKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                 std::uint32_t state)
{
    Of(data)->OnKey(key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
}

void KeyboardModifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                       std::uint32_t latched, std::uint32_t locked, std::uint32_t group)
{
    Of(data)->OnModifiers(depressed, latched, locked, group);
}

void KeyboardRepeatInfo(void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay)
{
    Of(data)->OnRepeatInfo(rate, delay);
}

const wl_keyboard_listener kKeyboardListener = {
    .keymap = KeyboardKeymap,
    .enter = KeyboardEnter,
    .leave = KeyboardLeave,
    .key = KeyboardKey,
    .modifiers = KeyboardModifiers,
    .repeat_info = KeyboardRepeatInfo,
};

// Pairs the symbol a key gives without modifiers with the virtual key reported for it. Several
// symbols may share one virtual key, as both Shift keys do.
struct KeyPair {
    xkb_keysym_t sym;
    int key;
};

// Keys by the symbol the layout gives them without modifiers; letters and digits follow.
constexpr KeyPair kFixedKeys[] = {
    {XKB_KEY_BackSpace, VK_BACK},
    {XKB_KEY_Tab, VK_TAB},
    {XKB_KEY_ISO_Left_Tab, VK_TAB},
    {XKB_KEY_Return, VK_RETURN},
    {XKB_KEY_KP_Enter, VK_RETURN},
    {XKB_KEY_Shift_L, VK_SHIFT},
    {XKB_KEY_Shift_R, VK_SHIFT},
    {XKB_KEY_Control_L, VK_CONTROL},
    {XKB_KEY_Control_R, VK_CONTROL},
    {XKB_KEY_Alt_L, VK_MENU},
    {XKB_KEY_Alt_R, VK_MENU},
    {XKB_KEY_Meta_L, VK_MENU},
    {XKB_KEY_Meta_R, VK_MENU},
    {XKB_KEY_Escape, VK_ESCAPE},
    {XKB_KEY_space, VK_SPACE},
    {XKB_KEY_End, VK_END},
    {XKB_KEY_Home, VK_HOME},
    {XKB_KEY_Left, VK_LEFT},
    {XKB_KEY_Up, VK_UP},
    {XKB_KEY_Right, VK_RIGHT},
    {XKB_KEY_Down, VK_DOWN},
    {XKB_KEY_Insert, VK_INSERT},
    {XKB_KEY_Delete, VK_DELETE},
    {XKB_KEY_F1, VK_F1},
    {XKB_KEY_F2, VK_F2},
    {XKB_KEY_F3, VK_F3},
    {XKB_KEY_F4, VK_F4},
    {XKB_KEY_F5, VK_F5},
    {XKB_KEY_F6, VK_F6},
    {XKB_KEY_F7, VK_F7},
    {XKB_KEY_F8, VK_F8},
    {XKB_KEY_F9, VK_F9},
    {XKB_KEY_F10, VK_F10},
    {XKB_KEY_F11, VK_F11},
    {XKB_KEY_F12, VK_F12},
};

} // namespace

// Runs whenever the seat's devices change, and may repeat a capability already known. Testing each
// capability against the object held means a device is created once and dropped once.
void WaylandBackend::OnSeatCapabilities(std::uint32_t caps)
{
    const bool pointer = (caps & WL_SEAT_CAPABILITY_POINTER) != 0;
    const bool keyboard = (caps & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (pointer && !m_pointer) {
        m_pointer = wl_seat_get_pointer(m_seat);
        wl_pointer_add_listener(m_pointer, &kPointerListener, this);
    } else if (!pointer && m_pointer) {
        // The release request tells the compositor that the object is finished with, but exists
        // only from a certain version of the interface. On an older seat only the client's side
        // can be destroyed.
        if (m_seatVersion >= WL_POINTER_RELEASE_SINCE_VERSION)
            wl_pointer_release(m_pointer);
        else
            wl_pointer_destroy(m_pointer);
        m_pointer = nullptr;
        m_pointerWindow = 0;
        m_buttonsHeld = 0;
    }
    if (keyboard && !m_keyboard) {
        m_keyboard = wl_seat_get_keyboard(m_seat);
        wl_keyboard_add_listener(m_keyboard, &kKeyboardListener, this);
    } else if (!keyboard && m_keyboard) {
        if (m_seatVersion >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
            wl_keyboard_release(m_keyboard);
        else
            wl_keyboard_destroy(m_keyboard);
        m_keyboard = nullptr;
        // A keyboard that has been dropped can send no leave of its own, so it is played here: the
        // repeat stops, the held keys are forgotten and the focused window hears that it lost the
        // focus.
        OnKeyboardLeave();
    }
}

// --- The pointer ---

void WaylandBackend::OnPointerEnter(std::uint32_t serial, wl_surface* surface, double x, double y)
{
    m_pointerWindow = IdOf(surface);
    if (m_cursorSurface && m_cursor && m_cursor->image_count > 0) {
        const wl_cursor_image* image = m_cursor->images[0];
        // The compositor takes a cursor only with the serial of the latest enter, and the image is
        // undefined after each enter, so it is set again every time.
        wl_pointer_set_cursor(m_pointer, serial, m_cursorSurface, static_cast<std::int32_t>(image->hotspot_x),
                              static_cast<std::int32_t>(image->hotspot_y));
    }
    // The enter carries a position and no motion need follow it. Treating it as a motion tells the
    // window where the pointer is and gives a press without movement its coordinates.
    if (m_pointerWindow)
        OnPointerMotion(x, y);
}

void WaylandBackend::OnPointerLeave(wl_surface* surface)
{
    const int window = IdOf(surface);
    // A leave with a button held is not reported as MouseLeave.
    if (window && m_buttonsHeld == 0) {
        BackendEvent ev;
        ev.type = BackendEventType::MouseLeave;
        ev.window = window;
        Push(ev);
    }
    if (window == m_pointerWindow)
        m_pointerWindow = 0;
    // A release after the leave may never arrive here, so the count starts afresh; otherwise a
    // button would seem held for good.
    m_buttonsHeld = 0;
}

void WaylandBackend::OnPointerMotion(double x, double y)
{
    if (!m_pointerWindow)
        return;
    BackendEvent ev;
    ev.type = BackendEventType::MouseMove;
    ev.window = m_pointerWindow;
    // Exact, since the listener has already floored the value to a whole pixel.
    ev.x = static_cast<int>(x);
    ev.y = static_cast<int>(y);
    ev.mods = Mods();
    m_lastMotionX = ev.x;
    m_lastMotionY = ev.y;
    Push(ev);
}

void WaylandBackend::OnPointerButton(std::uint32_t serial, std::uint32_t time, std::uint32_t button,
                                     bool pressed)
{
    int which = 0;
    switch (button) {
    case BTN_LEFT: which = BUTTON_LEFT; break;
    case BTN_MIDDLE: which = BUTTON_MIDDLE; break;
    case BTN_RIGHT: which = BUTTON_RIGHT; break;
    // Other buttons leave before the count below, so m_buttonsHeld covers just the three that are
    // reported.
    default: return;
    }
    // Held at zero because a release can come without a counted press, for instance after
    // OnPointerLeave has reset the count.
    m_buttonsHeld = std::max(0, m_buttonsHeld + (pressed ? 1 : -1));
    if (pressed)
        m_pressSerial = serial;
    if (!m_pointerWindow)
        return;
    BackendEvent ev;
    ev.type = pressed ? BackendEventType::MouseDown : BackendEventType::MouseUp;
    ev.window = m_pointerWindow;
    ev.button = which;
    // Button events carry no position of their own, so the last motion or enter supplies it.
    ev.x = m_lastMotionX;
    ev.y = m_lastMotionY;
    ev.mods = Mods();
    if (pressed) {
        // The time is measured from the previous press, the distance from the first click of the
        // series. Presses at x 100, 103 and 105 therefore count 1, 2, 1, as 105 is 5 away from
        // 100. The unsigned subtraction survives the wrap of the millisecond clock: 100 minus
        // 4294967196 gives 200.
        const bool next = m_clicks > 0 && which == m_lastButton && time - m_lastPressTime <= kDoubleClickMs &&
            std::abs(ev.x - m_clickX) <= kDoubleClickRadius &&
            std::abs(ev.y - m_clickY) <= kDoubleClickRadius;
        if (next) {
            ++m_clicks;
        } else {
            m_clicks = 1;
            // Set only when a series starts, so small steps cannot carry a double click across the
            // window.
            m_clickX = ev.x;
            m_clickY = ev.y;
        }
        m_lastButton = which;
        m_lastPressTime = time;
        // Only a press carries the click count. It has no upper limit: a fourth quick press gives
        // 4.
        ev.clicks = m_clicks;
    }
    Push(ev);
}

// --- The keyboard ---

void WaylandBackend::OnKeymap(int fd, std::uint32_t size)
{
    // A size of zero makes mmap fail, so the subtraction below never wraps around.
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED)
        return;
    // The size sent includes the terminating zero, which is not part of the keymap's text.
    xkb_keymap* keymap = xkb_keymap_new_from_buffer(m_xkb, static_cast<const char*>(map), size - 1,
                                                    XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(map, size);
    if (!keymap)
        return;
    // The new keymap and state are both made before the old ones are let go, so a failure leaves
    // the previous pair working and the two members always match.
    xkb_state* state = xkb_state_new(keymap);
    if (!state) {
        xkb_keymap_unref(keymap);
        return;
    }
    if (m_xkbState)
        xkb_state_unref(m_xkbState);
    if (m_keymap)
        xkb_keymap_unref(m_keymap);
    m_keymap = keymap;
    // A fresh state has no modifiers and the first layout until OnModifiers fills it.
    m_xkbState = state;
}

// Gives the virtual key for an evdev code from the symbol at level 0 of the active layout, so
// Shift does not change the result: Shift with the 1 key is still '1' on a US layout. Returns 0
// without a keymap or for a key that has no counterpart.
int WaylandBackend::VirtualKey(std::uint32_t key) const
{
    if (!m_keymap)
        return 0;
    // xkb key codes are the evdev codes plus 8. Code 16 becomes 24, which on a French layout
    // yields the symbol a, and so 'A'.
    const xkb_keycode_t code = key + 8;
    const xkb_keysym_t* syms = nullptr;
    const xkb_layout_index_t layout = m_xkbState ? xkb_state_key_get_layout(m_xkbState, code) : 0;
    const int n =
        xkb_keymap_key_get_syms_by_level(m_keymap, code, layout == XKB_LAYOUT_INVALID ? 0 : layout, 0, &syms);
    if (n <= 0)
        return 0;
    // Level 0 gives letters in lower case; raising them lets one range cover them. The table below
    // is searched with the symbol as it came.
    const xkb_keysym_t sym = xkb_keysym_to_upper(syms[0]);
    if (sym >= XKB_KEY_A && sym <= XKB_KEY_Z)
        return 'A' + static_cast<int>(sym - XKB_KEY_A);
    if (sym >= XKB_KEY_0 && sym <= XKB_KEY_9)
        return '0' + static_cast<int>(sym - XKB_KEY_0);
    for (const KeyPair& pair : kFixedKeys)
        if (pair.sym == syms[0])
            return pair.key;
    return 0;
}

unsigned WaylandBackend::Mods() const
{
    if (!m_xkbState)
        return 0;
    unsigned mods = 0;
    // Greater than zero, because the call gives -1 when the keymap has no such modifier. The
    // effective state also includes latched and locked modifiers.
    if (xkb_state_mod_name_is_active(m_xkbState, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0)
        mods |= MOD_SHIFT;
    if (xkb_state_mod_name_is_active(m_xkbState, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0)
        mods |= MOD_CTRL;
    if (xkb_state_mod_name_is_active(m_xkbState, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0)
        mods |= MOD_ALT;
    return mods;
}

void WaylandBackend::OnKeyboardEnter(wl_surface* surface, const std::vector<std::uint32_t>& keys)
{
    m_keyboardWindow = IdOf(surface);
    // Keys already down when the focus came: down for IsKeyDown, but no events of their own.
    m_keysDown.clear();
    // No repeat starts for these keys; only a press seen by OnKey does that.
    for (std::uint32_t key : keys)
        m_keysDown[key] = VirtualKey(key);
    if (!m_keyboardWindow)
        return;
    BackendEvent ev;
    ev.type = BackendEventType::WindowFocusGained;
    ev.window = m_keyboardWindow;
    Push(ev);
}

// Reached from the compositor's leave and from OnSeatCapabilities. Keys still held get no KeyUp;
// they just vanish from m_keysDown.
void WaylandBackend::OnKeyboardLeave()
{
    StopRepeat();
    m_keysDown.clear();
    if (!m_keyboardWindow)
        return;
    BackendEvent ev;
    ev.type = BackendEventType::WindowFocusLost;
    ev.window = m_keyboardWindow;
    // Cleared once the event has its window, so a second call, such as a leave followed by the
    // loss of the keyboard, reports nothing more.
    m_keyboardWindow = 0;
    Push(ev);
}

void WaylandBackend::OnKey(std::uint32_t key, bool pressed)
{
    const int vk = VirtualKey(key);
    // Kept by key code, not by virtual key: with both Shift keys down, releasing one leaves the
    // other's entry, and VK_SHIFT still counts as down.
    if (pressed)
        m_keysDown[key] = vk;
    else
        m_keysDown.erase(key);
    // Only the repeating key's own release stops the repeat. With A held and then B, B repeats,
    // and letting go of A changes nothing.
    if (!pressed && key == m_repeatKey)
        StopRepeat();
    // The held keys and the repeat are brought up to date before this test, so they stay right
    // even when no window of ours has the focus.
    if (!m_keyboardWindow)
        return;
    BackendEvent ev;
    ev.type = pressed ? BackendEventType::KeyDown : BackendEventType::KeyUp;
    ev.window = m_keyboardWindow;
    ev.key = vk;
    ev.mods = Mods();
    Push(ev);
    // The keymap decides which keys repeat. A key that does not, usually Shift, leaves a running
    // repeat alone, and the repeats that follow carry the new modifiers.
    if (pressed && m_keymap && xkb_keymap_key_repeats(m_keymap, key + 8))
        StartRepeat(key);
}

void WaylandBackend::OnModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                                 std::uint32_t group)
{
    // The compositor works out the modifiers and layout, and this copies its result; feeding key
    // presses into the state as well would count them twice. The group goes in as the locked
    // layout, which VirtualKey then reads.
    if (m_xkbState)
        xkb_state_update_mask(m_xkbState, depressed, latched, locked, 0, 0, group);
}

void WaylandBackend::OnRepeatInfo(int rate, int delay)
{
    // A new rate or delay takes effect at the next StartRepeat. A timer already running keeps its
    // interval, unless the rate is 0, which stops it.
    m_repeatRate = std::max(0, rate);
    m_repeatDelay = std::max(0, delay);
    if (m_repeatRate == 0)
        StopRepeat();
}

// Arming the timer replaces any repeat in progress, so only the last key pressed repeats.
void WaylandBackend::StartRepeat(std::uint32_t key)
{
    if (m_repeatRate <= 0 || m_repeatTimer < 0)
        return;
    m_repeatKey = key;
    m_repeating = true;
    itimerspec spec {};
    // At least 1 ms, since a first expiry of zero would disarm the timer. A delay of 1200 ms
    // splits into 1 s and 200000000 ns, as the nanosecond field must stay below one second.
    const long delayNs = static_cast<long>(std::max(1, m_repeatDelay)) * 1000000L;
    spec.it_value.tv_sec = delayNs / 1000000000L;
    spec.it_value.tv_nsec = delayNs % 1000000000L;
    const long intervalNs = 1000000000L / m_repeatRate;
    spec.it_interval.tv_sec = intervalNs / 1000000000L;
    // A rate of 25 gives 40000000 ns. A rate of 1 gives 1 s and 0 ns, raised to 1 ns. Both fields
    // at zero would make the timer fire just once.
    spec.it_interval.tv_nsec = std::max(1L, intervalNs % 1000000000L);
    timerfd_settime(m_repeatTimer, 0, &spec, nullptr);
}

void WaylandBackend::StopRepeat()
{
    m_repeating = false;
    m_repeatKey = 0;
    // The timer may not exist, in which case only the flags are reset. Disarming also discards
    // expirations not yet read.
    if (m_repeatTimer >= 0) {
        itimerspec off {};
        timerfd_settime(m_repeatTimer, 0, &off, nullptr);
    }
}

void WaylandBackend::OnRepeatTimer()
{
    std::uint64_t expirations = 0;
    // The read comes first because it also resets the timer's count; skipping it would leave the
    // descriptor readable and wake the wait again. It yields the number of expirations since the
    // last read: at 25 per second, a stall of 200 ms gives 5, of which 4 are delivered.
    if (read(m_repeatTimer, &expirations, sizeof expirations) != sizeof expirations || !m_repeating ||
        !m_keyboardWindow)
        return;
    // A late wakeup delivers the repeats it missed, but not a flood of them.
    const std::uint64_t count = std::min<std::uint64_t>(expirations, 4);
    for (std::uint64_t i = 0; i < count; ++i) {
        BackendEvent ev;
        ev.type = BackendEventType::KeyDown;
        ev.window = m_keyboardWindow;
        // Looked up for each repeat, so a change of layout while the key is held shows at once.
        ev.key = VirtualKey(m_repeatKey);
        ev.repeat = true;
        ev.mods = Mods();
        Push(ev);
    }
}

bool WaylandBackend::IsKeyDown(int key)
{
    // Live: what the compositor has sent up to now, not only what the framework has taken.
    Pump(false);
    // The map is kept by key code, so the virtual key is searched for among its values. The pump
    // has to come first, since the listeners it runs change this map.
    for (const auto& [code, vk] : m_keysDown)
        if (vk == key)
            return true;
    // A modifier may be down in the compositor's state without a key of ours (a virtual
    // keyboard's, a key pressed before the focus came): its state counts too.
    const char* name = key == VK_SHIFT ? XKB_MOD_NAME_SHIFT
        : key == VK_CONTROL            ? XKB_MOD_NAME_CTRL
        : key == VK_MENU               ? XKB_MOD_NAME_ALT
                                       : nullptr;
    // Only modifiers physically held count here, so a latched or locked one does not, unlike in
    // Mods. Without the keyboard focus the state may be stale and is not consulted; for keys other
    // than the three modifiers the name is null and the answer is false.
    return name && m_xkbState && m_keyboardWindow &&
        xkb_state_mod_name_is_active(m_xkbState, name, XKB_STATE_MODS_DEPRESSED) > 0;
}

} // namespace kesta
