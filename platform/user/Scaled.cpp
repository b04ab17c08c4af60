// A dense screen: desktop pixels above, screen pixels below (see Scaled.h).

#include "platform/user/Scaled.h"

#include <algorithm>
#include <climits>
#include <new>

#include "surface/ScaleUp.h"

namespace afx {

using kesta::BackendEvent;
using kesta::BackendEventType;
using kesta::BackendPixels;
using kesta::BackendRect;

// Wraps a real backend so that callers work in desktop pixels while the real one works in screen
// pixels, m_scale times as many in each direction. Values going down pass through Up, those coming
// back through Down or a plain division. For windows created here Fit keeps a desktop pixel buffer
// of matching size; callers draw into it, ScaleUp copies it to the screen pixels, and Present, a
// separate call, shows them. Events pass through Translate, which also picks up a changed scale on
// a resize. At scale 1 the buffers are empty and callers get the real pixels.
ScaledBackend::ScaledBackend(kesta::IBackend& real, int scale, bool follow)
    : m_real(real), m_scale(std::clamp(scale, 1, 4)), m_follow(follow)
{
    if (m_follow)
        m_scale = std::clamp(m_real.GetScaleHint().output, 1, 4);
}

// One scale serves all windows, so a change refits each of them; m_scale is set first because Fit
// divides by it. A window whose screen size grew by the same factor as the scale keeps its buffer
// and what is drawn in it.
void ScaledBackend::Follow()
{
    if (!m_follow)
        return;
    const int scale = std::clamp(m_real.GetScaleHint().output, 1, 4);
    if (scale == m_scale)
        return;
    m_scale = scale;
    for (auto& entry : m_windows)
        Fit(entry.first);
}

int ScaledBackend::Up(int v) const
{
    // Multiplied in 64 bits because a large coordinate would overflow int: INT_MAX at scale 4
    // comes out as INT_MAX.
    const long long up = static_cast<long long>(v) * m_scale;
    return static_cast<int>(std::clamp<long long>(up, INT_MIN, INT_MAX));
}

// Plain division rounds toward zero and would fold the pixels on both sides of zero into one. At
// scale 2, -1 and -2 both give -1, and -3 gives -2.
int ScaledBackend::Down(int v) const { return v >= 0 ? v / m_scale : -((-v + m_scale - 1) / m_scale); }

void ScaledBackend::GetDisplaySize(int* width, int* height)
{
    int w = 0;
    int h = 0;
    m_real.GetDisplaySize(&w, &h);
    *width = w / m_scale;
    *height = h / m_scale;
}

// The part of the work area made of whole desktop pixels.
BackendRect ScaledBackend::GetWorkArea()
{
    const BackendRect r = m_real.GetWorkArea();
    // Negating before and after Down rounds up, so left and top move inward while right and bottom
    // round down. At scale 2, x 3 and width 10 give left 2 and right 6, a width of 4.
    const int left = -Down(-r.x);
    const int top = -Down(-r.y);
    const int right = Down(r.x + r.width);
    const int bottom = Down(r.y + r.height);
    // An area too narrow to hold a whole desktop pixel can put right before left; its size is then
    // 0.
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

int ScaledBackend::CreateWindow(const kesta::BackendWindowSpec& spec)
{
    kesta::BackendWindowSpec screen = spec;
    screen.rect = {Up(spec.rect.x), Up(spec.rect.y), Up(spec.rect.width), Up(spec.rect.height)};
    const int id = m_real.CreateWindow(screen);
    // Id 0 means that no window was made, so none is recorded. The entry must exist before Fit,
    // which only looks windows up.
    if (id != 0) {
        m_windows[id] = Window {};
        Fit(id);
    }
    return id;
}

// Runs after creation, on a resize and on a scale change. An unchanged desktop size keeps the
// buffer and its contents; another size brings a new one filled with zeros, to be drawn again.
void ScaledBackend::Fit(int window)
{
    auto it = m_windows.find(window);
    if (it == m_windows.end())
        return;
    const BackendPixels screen = m_real.GetWindowPixels(window);
    Window& w = it->second;
    if (m_scale == 1) {
        w = Window {}; // the screen's pixels are the desktop's
        return;
    }
    // Screen pixels that do not fill a whole block are left out: 801 across at scale 2 give 400
    // columns.
    const int width = screen.pixels ? screen.width / m_scale : 0;
    const int height = screen.pixels ? screen.height / m_scale : 0;
    if (width == w.width && height == w.height)
        return;
    w = Window {};
    try {
        // Width and height are set only once the allocation has succeeded, so they never describe
        // pixels that are not there.
        w.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        w.width = width;
        w.height = height;
    } catch (const std::bad_alloc&) {
        w = Window {}; // no pixels: the window system draws nothing into this window
    }
}

void ScaledBackend::DestroyWindow(int window)
{
    m_windows.erase(window);
    m_real.DestroyWindow(window);
}

void ScaledBackend::ShowWindow(int window, bool show) { m_real.ShowWindow(window, show); }

BackendRect ScaledBackend::GetWindowRect(int window)
{
    const BackendRect r = m_real.GetWindowRect(window);
    return {Down(r.x), Down(r.y), r.width / m_scale, r.height / m_scale};
}

void ScaledBackend::MoveWindow(int window, int x, int y) { m_real.MoveWindow(window, Up(x), Up(y)); }

BackendPixels ScaledBackend::GetWindowPixels(int window)
{
    if (m_scale == 1)
        return m_real.GetWindowPixels(window);
    auto it = m_windows.find(window);
    if (it == m_windows.end() || it->second.pixels.empty())
        return {};
    Window& w = it->second;
    // The rows lie without gaps, so the pitch is the width. The pointer holds until Fit replaces
    // the buffer or the window is destroyed.
    return {w.pixels.data(), w.width, w.height, w.width};
}

BackendPixels ScaledBackend::ScreenPixels(int window)
{
    if (m_windows.find(window) == m_windows.end())
        return {};
    return m_real.GetWindowPixels(window);
}

void ScaledBackend::ScaleUp(int window, const BackendRect& area)
{
    if (m_scale == 1)
        return;
    auto it = m_windows.find(window);
    if (it == m_windows.end() || it->second.pixels.empty())
        return;
    const Window& w = it->second;
    // Asked for on each call, and its size bounds the copy below, since the buffer follows the
    // screen's size only when Fit runs.
    const BackendPixels screen = m_real.GetWindowPixels(window);
    if (screen.pixels == nullptr)
        return;
    // 64-bit sums, so that no rectangle overflows on its way in.
    const long long right =
        std::min({static_cast<long long>(area.x) + area.width, static_cast<long long>(w.width),
                  static_cast<long long>(screen.width / m_scale)});
    const long long bottom =
        std::min({static_cast<long long>(area.y) + area.height, static_cast<long long>(w.height),
                  static_cast<long long>(screen.height / m_scale)});
    // Raising the left edge to 0 leaves the right edge in place: x -3 with width 10 copies columns
    // 0 to 6.
    const int left = std::max(0, area.x);
    const int top = std::max(0, area.y);
    if (right <= left || bottom <= top)
        return;
    const std::ptrdiff_t s = m_scale;
    // A desktop pixel's block starts at the scale times its position: at scale 3, column 2 of row
    // 1 starts at screen column 6 of row 3.
    kesta::gdi::ScaleUp(screen.pixels + top * s * screen.pitch + left * s, screen.pitch,
                        w.pixels.data() + static_cast<std::ptrdiff_t>(top) * w.width + left, w.width,
                        static_cast<int>(right - left), static_cast<int>(bottom - top), m_scale);
}

// Shows what the screen pixels already hold. Above scale 1, ScaleUp has to run first for whatever
// was drawn into the desktop pixels.
void ScaledBackend::Present(int window, const BackendRect* rects, int count)
{
    if (count <= 0 || rects == nullptr) {
        m_real.Present(window, nullptr, 0);
        return;
    }
    std::vector<BackendRect> screen(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        screen[static_cast<std::size_t>(i)] = {Up(rects[i].x), Up(rects[i].y), Up(rects[i].width),
                                               Up(rects[i].height)};
    m_real.Present(window, screen.data(), count);
}

void ScaledBackend::FocusWindow(int window) { m_real.FocusWindow(window); }
void ScaledBackend::SetModalFor(int window, int owner) { m_real.SetModalFor(window, owner); }

void ScaledBackend::Translate(BackendEvent* event)
{
    switch (event->type) {
    case BackendEventType::MouseMove:
    case BackendEventType::MouseDown:
    case BackendEventType::MouseUp:
        // The desktop pixel under the pointer's screen pixel.
        event->x = Down(event->x);
        event->y = Down(event->y);
        break;
    case BackendEventType::WindowResized:
        // Follow comes first, so that the fit and the divisions below use the new scale. Fit is
        // still needed for a resize that leaves the scale as it was.
        Follow();
        Fit(event->window);
        event->width /= m_scale;
        event->height /= m_scale;
        break;
    default: break;
    }
}

// Translating a resize can replace window buffers, so pixels taken from GetWindowPixels before
// this call must be fetched again after it. The same holds for WaitEvent.
bool ScaledBackend::PollEvent(BackendEvent* event)
{
    if (!m_real.PollEvent(event))
        return false;
    Translate(event);
    return true;
}

bool ScaledBackend::WaitEvent(BackendEvent* event)
{
    if (!m_real.WaitEvent(event))
        return false;
    Translate(event);
    return true;
}

void ScaledBackend::PostQuit() { m_real.PostQuit(); }

bool ScaledBackend::IsKeyDown(int key) { return m_real.IsKeyDown(key); }

void ScaledBackend::GetPointerPosition(int* x, int* y)
{
    int sx = 0;
    int sy = 0;
    m_real.GetPointerPosition(&sx, &sy);
    *x = Down(sx);
    *y = Down(sy);
}

// The font as asked, for layout and for drawing into desktop pixels, and beside it the same
// face the scale times the size for drawing on the screen.
int ScaledBackend::OpenFont(const kesta::BackendFontSpec& spec)
{
    const int font = m_real.OpenFont(spec);
    // An id that was handed out before keeps the spec recorded first.
    if (font != 0 && m_fontSpecs.find(font) == m_fontSpecs.end()) {
        kesta::BackendFontSpec kept = spec;
        kept.face = nullptr; // the caller's string need not outlive the call
        m_faces[font] = spec.face ? spec.face : "";
        m_fontSpecs[font] = kept;
    }
    return font;
}

kesta::BackendFontMetrics ScaledBackend::GetFontMetrics(int font) { return m_real.GetFontMetrics(font); }
int ScaledBackend::MeasureText(int font, const char* text) { return m_real.MeasureText(font, text); }

void ScaledBackend::DrawText(int font, const char* text, int x, int y, std::uint32_t color,
                             const BackendPixels& target, const BackendRect& clip)
{
    m_real.DrawText(font, text, x, y, color, target, clip);
}

void ScaledBackend::DrawScreenText(int font, const char* text, int x, int y, std::uint32_t color,
                                   const BackendPixels& target, const BackendRect& clip)
{
    // The same face the scale times the size, opened the first time it is drawn at this scale.
    const auto key = std::make_pair(font, m_scale);
    auto it = m_scaledFonts.find(key);
    if (it == m_scaledFonts.end()) {
        const auto spec = m_fontSpecs.find(font);
        if (spec == m_fontSpecs.end())
            return;
        kesta::BackendFontSpec scaled = spec->second;
        scaled.face = m_faces[font].c_str();
        scaled.pointSize = spec->second.pointSize * m_scale;
        // A font that fails to open is remembered as 0, so it is not tried again at this scale and
        // its text is not drawn. The key holds the scale, so fonts opened for an earlier scale
        // stay and serve again if it returns.
        it = m_scaledFonts.emplace(key, m_real.OpenFont(scaled)).first;
    }
    if (it->second != 0)
        m_real.DrawText(it->second, text, x, y, color, target, clip);
}

} // namespace afx
