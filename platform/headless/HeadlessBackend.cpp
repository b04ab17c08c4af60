// The headless backend: windows in memory, input injected by tests.
#include "platform/headless/HeadlessBackend.h"
#include "platform/BlockFont.h"

#include <algorithm>
#include <memory>

namespace kesta {

// A size below 1 is raised to 1. The work area is built from the two size members, so they have to
// be declared before it in the class.
HeadlessBackend::HeadlessBackend(int displayWidth, int displayHeight)
    : m_displayWidth(std::max(1, displayWidth)),
      m_displayHeight(std::max(1, displayHeight)),
      m_workArea {0, 0, m_displayWidth, m_displayHeight}
{
}

void HeadlessBackend::GetDisplaySize(int* width, int* height)
{
    *width = m_displayWidth;
    *height = m_displayHeight;
}

BackendRect HeadlessBackend::GetWorkArea() { return m_workArea; }

int HeadlessBackend::CreateWindow(const BackendWindowSpec& spec)
{
    // The failure is used up by one call, and the next creation succeeds again. 0 stands for no
    // window here, as it does for focus and owner.
    if (m_failNextCreate) {
        m_failNextCreate = false;
        return 0;
    }
    const int id = m_nextId++;
    Window& w = m_windows[id];
    w.spec = spec;
    w.title = spec.title ? spec.title : "";
    // The stored spec outlives this call while its pointers belong to the caller. The title and
    // images are therefore copied into the window, and the pointers in the stored spec are
    // cleared.
    w.spec.title = nullptr;
    // Icons are square: a size of 16 copies 256 pixels.
    if (spec.icon != nullptr && spec.iconSize > 0)
        w.icon.assign(spec.icon,
                      spec.icon +
                          static_cast<std::size_t>(spec.iconSize) * static_cast<std::size_t>(spec.iconSize));
    w.spec.icon = nullptr;
    // Images that are null or have no positive size are skipped. If a size occurs twice, the later
    // image replaces the earlier one.
    for (int i = 0; i < spec.moreIconCount && spec.moreIcons && spec.moreIconSizes; ++i) {
        const int size = spec.moreIconSizes[i];
        if (spec.moreIcons[i] == nullptr || size <= 0)
            continue;
        w.moreIcons[size].assign(spec.moreIcons[i],
                                 spec.moreIcons[i] +
                                     static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    }
    w.spec.moreIcons = nullptr;
    w.spec.moreIconSizes = nullptr;
    w.maximized = spec.maximized;
    w.owner = spec.owner;
    // A maximized window ignores the requested rect and starts on the work area.
    w.rect = spec.maximized ? m_workArea : spec.rect;
    Resize(w, w.rect.width, w.rect.height);
    m_order.push_back(id);
    return id;
}

void HeadlessBackend::Resize(Window& w, int width, int height)
{
    // Both buffers are allocated anew and zeroed, even when the size stays the same, so earlier
    // drawing is lost and pointers from GetWindowPixels must be fetched again. The size is at
    // least 1 by 1, so the buffers are never empty.
    w.rect.width = std::max(1, width);
    w.rect.height = std::max(1, height);
    const std::size_t n = static_cast<std::size_t>(w.rect.width) * static_cast<std::size_t>(w.rect.height);
    w.pixels.assign(n, 0);
    w.screen.assign(n, 0);
}

void HeadlessBackend::DestroyWindow(int window)
{
    if (!m_windows.erase(window))
        return;
    m_order.erase(std::remove(m_order.begin(), m_order.end(), window), m_order.end());
    // Queued events for the window go with it, so PollEvent does not deliver one for an id that no
    // longer exists.
    std::erase_if(m_events, [window](const BackendEvent& e) { return e.window == window; });
    // The focus is dropped without a WindowFocusLost event, as its receiver is gone.
    if (m_focused == window)
        m_focused = 0;
}

void HeadlessBackend::ShowWindow(int window, bool show)
{
    if (auto it = m_windows.find(window); it != m_windows.end())
        it->second.visible = show;
}

BackendRect HeadlessBackend::GetWindowRect(int window)
{
    auto it = m_windows.find(window);
    return it == m_windows.end() ? BackendRect {} : it->second.rect;
}

void HeadlessBackend::MoveWindow(int window, int x, int y)
{
    // Changes the position only: the pixels stay and no event is queued. A maximized window goes
    // back to the work area at the next SetWorkArea.
    if (auto it = m_windows.find(window); it != m_windows.end()) {
        it->second.rect.x = x;
        it->second.rect.y = y;
    }
}

BackendPixels HeadlessBackend::GetWindowPixels(int window)
{
    auto it = m_windows.find(window);
    if (it == m_windows.end())
        return {};
    Window& w = it->second;
    // Rows are packed without padding, so pixel (x, y) lies at y * width + x. The pointer leads
    // into the window's own buffer and holds until the window is resized or destroyed.
    return {w.pixels.data(), w.rect.width, w.rect.height, w.rect.width};
}

void HeadlessBackend::Present(int window, const BackendRect* rects, int count)
{
    auto it = m_windows.find(window);
    if (it == m_windows.end())
        return;
    // Drawing goes to pixels, and screen holds what has been presented. Keeping them apart lets a
    // test notice drawing that was never presented.
    Window& w = it->second;
    ++w.presents;
    // Without rects the whole window is presented, and the log records this as an empty list.
    if (count <= 0 || rects == nullptr) {
        w.presentLog.emplace_back();
        w.screen = w.pixels;
        return;
    }
    // The log keeps the rects as passed, before they are clipped.
    w.presentLog.emplace_back(rects, rects + count);
    for (int i = 0; i < count; ++i) {
        // Clips to the window: x = -5 with width 20 gives x0 = 0 and x1 = 15, so 15 pixels are
        // copied in each row.
        const int x0 = std::max(0, rects[i].x);
        const int y0 = std::max(0, rects[i].y);
        const int x1 = std::min(w.rect.width, rects[i].x + rects[i].width);
        const int y1 = std::min(w.rect.height, rects[i].y + rects[i].height);
        // The test of x0 against x1 keeps a rect that lies wholly beside the window from giving
        // the copy a negative length.
        for (int y = y0; y < y1 && x0 < x1; ++y) {
            const std::size_t k = static_cast<std::size_t>(y) * static_cast<std::size_t>(w.rect.width) +
                static_cast<std::size_t>(x0);
            std::copy(w.pixels.begin() + static_cast<std::ptrdiff_t>(k),
                      w.pixels.begin() + static_cast<std::ptrdiff_t>(k) + (x1 - x0),
                      w.screen.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }
}

void HeadlessBackend::FocusWindow(int window)
{
    // Focusing the focused window again queues nothing, so gained and lost events stay paired.
    if (!m_windows.count(window) || m_focused == window)
        return;
    // As a window manager would: the old window hears that it lost the focus, the new one that
    // it got it.
    if (m_focused)
        Push({BackendEventType::WindowFocusLost, m_focused});
    // The focus changes at once, while its events wait in the queue. Keys injected after this call
    // already go to the new window.
    m_focused = window;
    Push({BackendEventType::WindowFocusGained, window});
}

void HeadlessBackend::SetModalFor(int window, int owner)
{
    // Only recorded for ModalOwner to report; input injected for the owner is still queued.
    if (auto it = m_windows.find(window); it != m_windows.end())
        it->second.modalOwner = owner;
}

// Sets a flag instead of queueing an event, so several calls before the next poll yield a single
// Quit.
void HeadlessBackend::PostQuit() { m_quitPosted.store(true); }

bool HeadlessBackend::PollEvent(BackendEvent* event)
{
    // Quit overtakes the events already queued, which stay for later polls. The exchange reads and
    // clears the flag in one step.
    if (m_quitPosted.exchange(false)) {
        *event = BackendEvent {};
        event->type = BackendEventType::Quit;
        return true;
    }
    if (m_events.empty())
        return false;
    *event = m_events.front();
    m_events.pop_front();
    const bool pointer = event->type == BackendEventType::MouseMove ||
        event->type == BackendEventType::MouseDown || event->type == BackendEventType::MouseUp;
    // The pointer moves when an event is delivered, not when it is injected. Event coordinates are
    // relative to the window: (10, 5) in a window at (100, 50) puts the pointer at (110, 55).
    if (auto it = m_windows.find(event->window); pointer && it != m_windows.end()) {
        m_pointerX = it->second.rect.x + event->x;
        m_pointerY = it->second.rect.y + event->y;
    }
    return true;
}

bool HeadlessBackend::WaitEvent(BackendEvent* event)
{
    // Never blocks waiting for input. Idle steps run one by one until one of them produces an
    // event or a quit; when none are left, the poll returns false.
    while (m_events.empty() && !m_quitPosted.load() && !m_steps.empty()) {
        const std::function<void()> step = std::move(m_steps.front());
        // The step is taken off the queue before it runs, so it may itself add steps with AtIdle.
        m_steps.pop_front();
        step();
    }
    return PollEvent(event);
}

// Key state changes at injection, so it can be ahead of key events still in the queue.
bool HeadlessBackend::IsKeyDown(int key) { return m_keysDown.count(key) != 0; }

void HeadlessBackend::GetPointerPosition(int* x, int* y)
{
    *x = m_pointerX;
    *y = m_pointerY;
}

int HeadlessBackend::OpenFont(const BackendFontSpec& spec)
{
    if (spec.pointSize <= 0)
        return 0;
    // A font is identified by size and weight alone, and opening the same pair again returns the
    // same handle. Handles are the index plus one: the first font is 1, which leaves 0 for
    // failure.
    for (std::size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i].pointSize == spec.pointSize && m_fonts[i].bold == spec.bold)
            return static_cast<int>(i) + 1;
    m_fonts.push_back({spec.pointSize, spec.bold});
    return static_cast<int>(m_fonts.size());
}

BackendFontMetrics HeadlessBackend::GetFontMetrics(int font)
{
    // Valid handles run from 1 to the number of fonts; others give empty metrics.
    if (font <= 0 || font > static_cast<int>(m_fonts.size()))
        return {};
    return BlockFontMetrics(m_fonts[static_cast<std::size_t>(font - 1)].pointSize);
}

int HeadlessBackend::MeasureText(int font, const char* text)
{
    if (font <= 0 || font > static_cast<int>(m_fonts.size()) || text == nullptr)
        return 0;
    // Only the point size is passed on, so bold text measures the same as regular text.
    return BlockFontMeasure(m_fonts[static_cast<std::size_t>(font - 1)].pointSize, text);
}

void HeadlessBackend::DrawText(int font, const char* text, int x, int y, std::uint32_t color,
                               const BackendPixels& target, const BackendRect& clip)
{
    if (font <= 0 || font > static_cast<int>(m_fonts.size()))
        return;
    BlockFontDraw(m_fonts[static_cast<std::size_t>(font - 1)].pointSize, text, x, y, color, target, clip);
}

void HeadlessBackend::SetDisplaySize(int width, int height)
{
    m_displayWidth = std::max(1, width);
    m_displayHeight = std::max(1, height);
    // The work area becomes the whole display again, replacing one set earlier.
    SetWorkArea({0, 0, m_displayWidth, m_displayHeight});
}

// As a window manager keeps maximized windows on the work area: moved and resized to it.
void HeadlessBackend::SetWorkArea(const BackendRect& area)
{
    m_workArea = area;
    for (auto& [id, w] : m_windows) {
        if (!w.maximized)
            continue;
        w.rect.x = m_workArea.x;
        w.rect.y = m_workArea.y;
        Resize(w, m_workArea.width, m_workArea.height);
        // Built after Resize so that it carries the size in effect: an area of width 0 is reported
        // as 1. The event is queued even when the size did not change, since the pixels were
        // cleared.
        BackendEvent e {BackendEventType::WindowResized, id};
        e.width = w.rect.width;
        e.height = w.rect.height;
        Push(e);
    }
}

void HeadlessBackend::SetKeyState(int key, bool down)
{
    if (down)
        m_keysDown.insert(key);
    else
        m_keysDown.erase(key);
}

unsigned HeadlessBackend::LiveMods() const
{
    // Derived from the keys held now, so mouse events injected between KeyDown and KeyUp of a
    // modifier carry it too.
    unsigned mods = 0;
    if (m_keysDown.count(VK_SHIFT))
        mods |= MOD_SHIFT;
    if (m_keysDown.count(VK_CONTROL))
        mods |= MOD_CTRL;
    if (m_keysDown.count(VK_MENU))
        mods |= MOD_ALT;
    return mods;
}

void HeadlessBackend::KeyDown(int key, bool repeat)
{
    // The state is updated before the modifiers are read, so pressing Shift already reports
    // MOD_SHIFT. The event goes to the focused window, or to window 0 if there is none.
    SetKeyState(key, true);
    BackendEvent e {BackendEventType::KeyDown, m_focused};
    e.key = key;
    e.repeat = repeat;
    e.mods = LiveMods();
    Push(e);
}

void HeadlessBackend::KeyUp(int key)
{
    // Released before the modifiers are read, so the KeyUp of Shift no longer reports MOD_SHIFT.
    SetKeyState(key, false);
    BackendEvent e {BackendEventType::KeyUp, m_focused};
    e.key = key;
    e.mods = LiveMods();
    Push(e);
}

void HeadlessBackend::Chord(unsigned mods, int key)
{
    // The two arrays are paired by index. MOD_CTRL | MOD_SHIFT with a key queues six events: Ctrl
    // down, Shift down, key down, key up, Shift up, Ctrl up.
    const int modifiers[] = {VK_CONTROL, VK_SHIFT, VK_MENU};
    const unsigned bits[] = {MOD_CTRL, MOD_SHIFT, MOD_ALT};
    for (int i = 0; i < 3; ++i)
        if (mods & bits[i])
            KeyDown(modifiers[i]);
    KeyDown(key);
    KeyUp(key);
    // Modifiers are released in reverse order, as fingers would. One that was already held before
    // the chord is up afterwards.
    for (int i = 2; i >= 0; --i)
        if (mods & bits[i])
            KeyUp(modifiers[i]);
}

void HeadlessBackend::MouseMove(int window, int x, int y)
{
    // The coordinates are relative to the window, and the id is not checked here.
    // GetPointerPosition follows once the event has been polled.
    BackendEvent e {BackendEventType::MouseMove, window};
    e.x = x;
    e.y = y;
    e.mods = LiveMods();
    Push(e);
}

void HeadlessBackend::MouseDown(int window, int x, int y, int button, int clicks)
{
    BackendEvent e {BackendEventType::MouseDown, window};
    e.x = x;
    e.y = y;
    e.button = button;
    e.clicks = clicks;
    e.mods = LiveMods();
    Push(e);
}

void HeadlessBackend::MouseUp(int window, int x, int y, int button)
{
    BackendEvent e {BackendEventType::MouseUp, window};
    e.x = x;
    e.y = y;
    e.button = button;
    e.mods = LiveMods();
    Push(e);
}

void HeadlessBackend::Click(int window, int x, int y)
{
    // The move comes first, so the pointer is already at the spot when the press is delivered.
    MouseMove(window, x, y);
    MouseDown(window, x, y);
    MouseUp(window, x, y);
}

// Queued exactly as given: neither the held keys nor the modifiers in the event are adjusted.
void HeadlessBackend::Inject(const BackendEvent& event) { Push(event); }

void HeadlessBackend::Push(const BackendEvent& event) { m_events.push_back(event); }

// Each step runs once, in the order added, and only from WaitEvent when nothing else is pending.
void HeadlessBackend::AtIdle(std::function<void()> step) { m_steps.push_back(std::move(step)); }

// Window ids in order of creation, as a copy that later creations and destructions do not affect.
std::vector<int> HeadlessBackend::Windows() const { return m_order; }

std::string HeadlessBackend::Title(int window) const
{
    auto it = m_windows.find(window);
    return it == m_windows.end() ? std::string() : it->second.title;
}

bool HeadlessBackend::IsVisible(int window) const
{
    auto it = m_windows.find(window);
    return it != m_windows.end() && it->second.visible;
}

bool HeadlessBackend::IsMaximized(int window) const
{
    auto it = m_windows.find(window);
    return it != m_windows.end() && it->second.maximized;
}

int HeadlessBackend::Owner(int window) const
{
    auto it = m_windows.find(window);
    return it == m_windows.end() ? 0 : it->second.owner;
}

int HeadlessBackend::ModalOwner(int window) const
{
    auto it = m_windows.find(window);
    return it == m_windows.end() ? 0 : it->second.modalOwner;
}

std::vector<std::uint32_t> HeadlessBackend::Icon(int window) const
{
    auto it = m_windows.find(window);
    return it == m_windows.end() ? std::vector<std::uint32_t>() : it->second.icon;
}

std::vector<std::uint32_t> HeadlessBackend::Icon(int window, int size) const
{
    auto it = m_windows.find(window);
    if (it == m_windows.end())
        return {};
    // The main icon wins over a further image of the same size.
    if (size == it->second.spec.iconSize)
        return it->second.icon;
    auto image = it->second.moreIcons.find(size);
    return image == it->second.moreIcons.end() ? std::vector<std::uint32_t>() : image->second;
}

int HeadlessBackend::IconSize(int window) const
{
    auto it = m_windows.find(window);
    // The size given at creation, even if no image came with it.
    return it == m_windows.end() ? 0 : it->second.spec.iconSize;
}

int HeadlessBackend::PresentCount(int window) const
{
    auto it = m_windows.find(window);
    return it == m_windows.end() ? 0 : it->second.presents;
}

std::uint32_t HeadlessBackend::ScreenPixel(int window, int x, int y) const
{
    auto it = m_windows.find(window);
    // Outside the window, or for an unknown id, the result is 0xFFFFFFFF, which a test cannot tell
    // from a pixel of that value.
    if (it == m_windows.end() || x < 0 || y < 0 || x >= it->second.rect.width || y >= it->second.rect.height)
        return 0xFFFFFFFFu;
    return it->second.screen[static_cast<std::size_t>(y) * static_cast<std::size_t>(it->second.rect.width) +
                             static_cast<std::size_t>(x)];
}

std::vector<std::vector<BackendRect>> HeadlessBackend::TakePresents(int window)
{
    // Swapping empties the log, so each call returns the presents since the one before.
    // PresentCount keeps counting regardless.
    auto it = m_windows.find(window);
    std::vector<std::vector<BackendRect>> out;
    if (it != m_windows.end())
        out.swap(it->second.presentLog);
    return out;
}

bool HeadlessBackend::ScreenShowsDrawn(int window) const
{
    auto it = m_windows.find(window);
    // Compares the full buffers, so one pixel drawn but not presented makes it false. A new
    // window, zero in both, counts as shown.
    return it != m_windows.end() && it->second.screen == it->second.pixels;
}

std::uint32_t HeadlessBackend::DrawnPixel(int window, int x, int y) const
{
    auto it = m_windows.find(window);
    // Same bounds and marker as ScreenPixel, but this reads what has been drawn, whether or not it
    // was presented.
    if (it == m_windows.end() || x < 0 || y < 0 || x >= it->second.rect.width || y >= it->second.rect.height)
        return 0xFFFFFFFFu;
    return it->second.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(it->second.rect.width) +
                             static_cast<std::size_t>(x)];
}

} // namespace kesta
