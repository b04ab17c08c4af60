/*
 * Shows the framework's windows on a Wayland display and turns what the compositor sends into
 * queued BackendEvents. CreateWaylandBackend builds the object and Start must connect it before
 * windows can be made. The framework draws into a window's pixel array; Present copies the changed
 * parts into a shared-memory buffer and commits it. Listeners run inside Pump or a round trip,
 * find their object through the data pointer, and push input for PollEvent to hand out. After
 * creation a size change waits in that queue too: PollEvent resizes the pixels as it delivers the
 * event, and the configure is acknowledged once both sizes agree.
 */
#include "platform/wayland/WaylandBackend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/text/TtfText.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace kesta {

namespace {

// The application id of the desktop entry (packaging/), so that a task bar finds its icon.
constexpr const char* kAppId = "kesta";
// The limit per window, not counting obsolete buffers that still wait for their release. With all
// three held by the compositor, FreeBuffer blocks until one comes back.
constexpr int kMaxBuffers = 3;
// Beyond this many remembered rectangles a buffer is brought up to date whole.
constexpr std::size_t kMaxMissed = 64;

// --- Listeners: plain functions that hand each event to the backend ---

void RegistryGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                    std::uint32_t version)
{
    static_cast<WaylandBackend*>(data)->OnGlobal(registry, name, interface, version);
}

void RegistryGlobalRemove(void* data, wl_registry*, std::uint32_t name)
{
    static_cast<WaylandBackend*>(data)->OnGlobalRemove(name);
}

const wl_registry_listener kRegistryListener = {
    .global = RegistryGlobal,
    .global_remove = RegistryGlobalRemove,
};

// The pong goes out from inside the dispatch, so a program that stops pumping events stops
// answering and may be shown as not responding.
void WmBasePing(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }

const xdg_wm_base_listener kWmBaseListener = {
    .ping = WmBasePing,
};

// The list of formats can be ignored: the protocol obliges every compositor to take XRGB8888, the
// one format FreeBuffer uses. The handler must still exist, since libwayland aborts when an event
// arrives for a null listener entry.
void ShmFormat(void*, wl_shm*, std::uint32_t) {}

const wl_shm_listener kShmListener = {
    .format = ShmFormat,
};

// The data pointer is the Buffer itself, which stays at one address because the window holds it
// through a unique_ptr, even when the vector of buffers grows.
void BufferRelease(void* data, wl_buffer*)
{
    auto* b = static_cast<WaylandBackend::Buffer*>(data);
    b->owner->OnBufferRelease(*b);
}

const wl_buffer_listener kBufferListener = {
    .release = BufferRelease,
};

// Declared ahead for the two tables below, which need their addresses; the bodies stand with the
// window code.
void SurfaceConfigure(void* data, xdg_surface*, std::uint32_t serial);
void ToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*);
void ToplevelClose(void* data, xdg_toplevel*);
// This event and the next belong to later versions of xdg_wm_base than the 2 that OnGlobal binds
// at most, so neither is sent here.
void ToplevelConfigureBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void ToplevelWmCapabilities(void*, xdg_toplevel*, wl_array*) {}

const xdg_surface_listener kSurfaceListener = {
    .configure = SurfaceConfigure,
};

const xdg_toplevel_listener kToplevelListener = {
    .configure = ToplevelConfigure,
    .close = ToplevelClose,
    .configure_bounds = ToplevelConfigureBounds,
    .wm_capabilities = ToplevelWmCapabilities,
};

// The mode the compositor settles on is not used: the window's size comes from the toplevel's
// configure whichever way it decides.
void DecorationConfigure(void*, zxdg_toplevel_decoration_v1*, std::uint32_t) {}

const zxdg_toplevel_decoration_v1_listener kDecorationListener = {
    .configure = DecorationConfigure,
};

void SeatCapabilities(void* data, wl_seat*, std::uint32_t caps)
{
    static_cast<WaylandBackend*>(data)->OnSeatCapabilities(caps);
}

void SeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener = {
    .capabilities = SeatCapabilities,
    .name = SeatName,
};

void OutputGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    const char*, const char*, std::int32_t)
{
}

// An output may list several modes; the flag picks out the one in use.
void OutputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
                std::int32_t)
{
    if (flags & WL_OUTPUT_MODE_CURRENT)
        static_cast<WaylandBackend*>(data)->OnOutputMode(width, height);
}

void OutputDone(void*, wl_output*) {}

void OutputScale(void* data, wl_output*, std::int32_t factor)
{
    static_cast<WaylandBackend*>(data)->OnOutputScale(factor);
}

// The last two entries may be null because those events came with version 4 of wl_output, and
// OnGlobal binds version 2 at most.
const wl_output_listener kOutputListener = {
    .geometry = OutputGeometry,
    .mode = OutputMode,
    .done = OutputDone,
    .scale = OutputScale,
    .name = nullptr,
    .description = nullptr,
};

// Source and target share one pitch and one offset, so both must have the same layout. Nothing is
// clipped here: r must already lie within the picture. The factor 4 is the size of a pixel in
// bytes.
void CopyRect(const std::vector<std::uint32_t>& from, int pitch, std::uint32_t* to, const BackendRect& r)
{
    for (int y = r.y; y < r.y + r.height; ++y) {
        const std::size_t at =
            static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) + static_cast<std::size_t>(r.x);
        std::memcpy(to + at, from.data() + at, static_cast<std::size_t>(r.width) * 4);
    }
}

// Whether r lies inside c.
bool Inside(const BackendRect& r, const BackendRect& c)
{
    // Right and bottom edges are exclusive, so a rectangle counts as inside itself. Present relies
    // on that to skip a missed rectangle that it is about to copy anyway.
    return r.x >= c.x && r.y >= c.y && r.x + r.width <= c.x + c.width && r.y + r.height <= c.y + c.height;
}

// The smallest rectangle around all of them; the list must not be empty. For (0, 0, 10, 10) and
// (20, 5, 10, 10) the far edges become 30 and 15, which gives (0, 0, 30, 15).
BackendRect Bounds(const std::vector<BackendRect>& rects)
{
    BackendRect b = rects.front();
    for (const BackendRect& r : rects) {
        // The far edges are taken before x and y move, because b's width and height still count
        // from the old corner.
        const int right = std::max(b.x + b.width, r.x + r.width);
        const int bottom = std::max(b.y + b.height, r.y + r.height);
        b.x = std::min(b.x, r.x);
        b.y = std::min(b.y, r.y);
        b.width = right - b.x;
        b.height = bottom - b.y;
    }
    return b;
}

} // namespace

// There are three outcomes: a started backend; null with *failed false when no display was
// reached, which leaves the caller free to try something else; null with *failed true, and a
// message on stderr, when a display answered but could not be used.
std::unique_ptr<IBackend> CreateWaylandBackend(bool* failed)
{
    *failed = false;
    auto backend = std::make_unique<WaylandBackend>();
    bool reached = false;
    std::string error;
    if (backend->Start(&reached, &error))
        return backend;
    if (reached) {
        std::fprintf(stderr, "kesta: %s\n", error.c_str());
        *failed = true;
    }
    // The half-started backend is destroyed on the way out, so its destructor has to cope with a
    // Start that stopped at any point.
    return nullptr;
}

WaylandBackend::WaylandBackend() : m_text(std::make_unique<TtfText>()) {}

// Connects, collects the globals, fixes the buffer scale and prepares the event sources and the
// cursor. *reached turns true once the connection stands; failures after that fill *error, those
// before it stay silent. What was acquired before a failure stays in the members for the
// destructor.
bool WaylandBackend::Start(bool* reached, std::string* error)
{
    *reached = false;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    // This name serves for messages; the connect call below gets a null pointer and reads the
    // environment itself.
    m_name = name && *name ? name : "wayland-0";
    // The library finds the socket in XDG_RUNTIME_DIR unless WAYLAND_DISPLAY is a path or
    // WAYLAND_SOCKET hands over a connection; without any of them there is no display to reach
    // (and the library would complain on stderr for a program that then runs on X11).
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* socket = std::getenv("WAYLAND_SOCKET");
    // With WAYLAND_DISPLAY set to wayland-1 and neither of the other two variables, this gives up;
    // with an absolute path in it, the connection is tried.
    if (!(runtime && *runtime) && !(socket && *socket) && !(name && name[0] == '/'))
        return false;
    m_display = wl_display_connect(nullptr);
    if (!m_display)
        return false;
    *reached = true;
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &kRegistryListener, this);
    // The globals, then what the first ones announce (the seat's capabilities, the output's mode).
    if (wl_display_roundtrip(m_display) < 0 || wl_display_roundtrip(m_display) < 0) {
        *error = "lost the connection to the display " + m_name;
        return false;
    }
    // These three are indispensable. Seat, output and decoration manager may be absent, and the
    // code that uses them checks for null.
    if (!m_compositor || !m_shm || !m_wmBase) {
        std::string missing;
        // Names each absent global, separated by commas: with only the compositor present the
        // message ends in "wl_shm, xdg_wm_base".
        for (const auto& [there, what] :
             {std::pair {m_compositor != nullptr, "wl_compositor"}, std::pair {m_shm != nullptr, "wl_shm"},
              std::pair {m_wmBase != nullptr, "xdg_wm_base"}})
            if (!there)
                missing += (missing.empty() ? "" : ", ") + std::string(what);
        *error = "the Wayland display " + m_name + " lacks what Kesta draws with: " + missing;
        return false;
    }
    // Buffers of the output's scale (a pixel of ours per pixel of the output), where the
    // compositor can take them (wl_surface.set_buffer_scale came with version 3); every size and
    // position this backend gives is in those buffer pixels.
    m_bufferScale = m_compositorVersion >= 3 ? std::clamp(m_outputScale, 1, 4) : 1;
    m_xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // Timer and eventfd are descriptors so that Pump can wait for them in the same poll as the
    // display. Both are non-blocking, so a read with nothing to fetch returns at once instead of
    // hanging the event loop.
    m_repeatTimer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (!m_xkb || m_repeatTimer < 0 || m_wake < 0) {
        *error = "cannot start: " + std::string(m_xkb ? std::strerror(errno) : "no xkbcommon context");
        return false;
    }
    // The theme's arrow; without a theme the compositor's own cursor stays.
    const char* size = std::getenv("XCURSOR_SIZE");
    // Text that is not a number makes atoi return 0, so it falls back to 24 just as an unset, zero
    // or negative size does.
    const int cursorSize = size && std::atoi(size) > 0 ? std::atoi(size) : 24;
    m_cursorTheme = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), cursorSize, m_shm);
    if (m_cursorTheme) {
        m_cursor = wl_cursor_theme_get_cursor(m_cursorTheme, "left_ptr");
        if (!m_cursor)
            m_cursor = wl_cursor_theme_get_cursor(m_cursorTheme, "default");
    }
    // Only the first image is used, so an animated cursor stands still.
    if (m_cursor && m_cursor->image_count > 0) {
        wl_cursor_image* image = m_cursor->images[0];
        // The buffer belongs to the cursor theme and must not be destroyed on its own; the theme
        // therefore has to live as long as the surface that shows it.
        if (wl_buffer* buffer = wl_cursor_image_get_buffer(image)) {
            m_cursorSurface = wl_compositor_create_surface(m_compositor);
            wl_surface_attach(m_cursorSurface, buffer, 0, 0);
            wl_surface_damage(m_cursorSurface, 0, 0, static_cast<std::int32_t>(image->width),
                              static_cast<std::int32_t>(image->height));
            wl_surface_commit(m_cursorSurface);
        }
    }
    return true;
}

// Protocol objects go from the dependent ones to those they were made from, and the connection
// goes after them all, since destroying a proxy needs its display. Each step tests its member,
// because Start may have failed before setting it.
WaylandBackend::~WaylandBackend()
{
    m_text.reset();
    // Windows go before m_wmBase: destroying an xdg_wm_base while surfaces made from it are alive
    // is a protocol error.
    for (auto& entry : m_windows)
        DestroyWindowObjects(entry.second);
    m_windows.clear();
    if (m_cursorSurface)
        wl_surface_destroy(m_cursorSurface);
    if (m_cursorTheme)
        wl_cursor_theme_destroy(m_cursorTheme);
    if (m_pointer) {
        // A release request tells the compositor that the object is gone, but it exists only from
        // a certain version on; with an older seat just the local proxy can be dropped. Pointer
        // and keyboard take their version from the seat.
        if (m_seatVersion >= WL_POINTER_RELEASE_SINCE_VERSION)
            wl_pointer_release(m_pointer);
        else
            wl_pointer_destroy(m_pointer);
    }
    if (m_keyboard) {
        if (m_seatVersion >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
            wl_keyboard_release(m_keyboard);
        else
            wl_keyboard_destroy(m_keyboard);
    }
    if (m_seat) {
        if (m_seatVersion >= WL_SEAT_RELEASE_SINCE_VERSION)
            wl_seat_release(m_seat);
        else
            wl_seat_destroy(m_seat);
    }
    if (m_output)
        wl_output_destroy(m_output);
    if (m_decorations)
        zxdg_decoration_manager_v1_destroy(m_decorations);
    if (m_wmBase)
        xdg_wm_base_destroy(m_wmBase);
    if (m_shm)
        wl_shm_destroy(m_shm);
    if (m_compositor)
        wl_compositor_destroy(m_compositor);
    if (m_registry)
        wl_registry_destroy(m_registry);
    if (m_display) {
        // The destroy requests are still in the client's buffer and would be lost with the
        // disconnect.
        wl_display_flush(m_display);
        wl_display_disconnect(m_display);
    }
    if (m_xkbState)
        xkb_state_unref(m_xkbState);
    if (m_keymap)
        xkb_keymap_unref(m_keymap);
    if (m_xkb)
        xkb_context_unref(m_xkb);
    if (m_repeatTimer >= 0)
        close(m_repeatTimer);
    if (m_wake >= 0)
        close(m_wake);
}

// Called for each global the compositor announces, at start and later. The first of each kind is
// bound and further ones are passed over, so with several monitors the first output announced
// supplies the size and scale.
void WaylandBackend::OnGlobal(wl_registry* registry, std::uint32_t name, const char* interface,
                              std::uint32_t version)
{
    // Made a string so that the comparisons below compare text rather than pointers.
    const std::string what = interface;
    if (what == wl_compositor_interface.name && !m_compositor) {
        // damage_buffer came with version 4.
        m_compositorVersion = std::min<std::uint32_t>(version, 4);
        m_compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, m_compositorVersion));
    } else if (what == wl_shm_interface.name && !m_shm) {
        m_shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        wl_shm_add_listener(m_shm, &kShmListener, this);
    } else if (what == xdg_wm_base_interface.name && !m_wmBase) {
        m_wmBase = static_cast<xdg_wm_base*>(
            wl_registry_bind(registry, name, &xdg_wm_base_interface, std::min<std::uint32_t>(version, 2)));
        xdg_wm_base_add_listener(m_wmBase, &kWmBaseListener, this);
    } else if (what == zxdg_decoration_manager_v1_interface.name && !m_decorations) {
        m_decorations = static_cast<zxdg_decoration_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_decoration_manager_v1_interface, 1));
    } else if (what == wl_seat_interface.name && !m_seat) {
        // The lower of what is offered and what this code handles: binding above the offered
        // version is a protocol error, and a newer version could send events that the listener has
        // no entry for.
        m_seatVersion = std::min<std::uint32_t>(version, 5);
        m_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, m_seatVersion));
        wl_seat_add_listener(m_seat, &kSeatListener, this);
    } else if (what == wl_output_interface.name && !m_output) {
        m_outputName = name;
        m_output = static_cast<wl_output*>(
            wl_registry_bind(registry, name, &wl_output_interface, std::min<std::uint32_t>(version, 2)));
        wl_output_add_listener(m_output, &kOutputListener, this);
    }
}

// Only the output's removal is followed. With m_output null again, OnGlobal can bind an output
// announced later; until then the last known size and scale stay in force.
void WaylandBackend::OnGlobalRemove(std::uint32_t name)
{
    if (m_output && name == m_outputName) {
        wl_output_destroy(m_output);
        m_output = nullptr;
    }
}

void WaylandBackend::OnOutputMode(int width, int height)
{
    m_outputWidth = width;
    m_outputHeight = height;
}

// Kept at 1 or more because GetDisplaySize divides by it. A change after Start reaches the scale
// hint and the display size but leaves m_bufferScale alone, so sizes already handed out keep their
// unit.
void WaylandBackend::OnOutputScale(int scale) { m_outputScale = std::max(1, scale); }

// --- The display ---

void WaylandBackend::GetDisplaySize(int* width, int* height)
{
    // The output in buffer pixels; never smaller than a window, since the desktop's back buffer
    // has this size.
    int w = m_outputWidth / m_outputScale * m_bufferScale;
    // A mode 2160 pixels high at output scale 2 counts as 1080 with buffers of scale 1, and as
    // 2160 with buffers of scale 2.
    int h = m_outputHeight / m_outputScale * m_bufferScale;
    for (const auto& entry : m_windows) {
        w = std::max(w, entry.second.rect.width);
        h = std::max(h, entry.second.rect.height);
    }
    *width = w > 0 ? w : 1024;
    *height = h > 0 ? h : 768;
}

BackendScaleHint WaylandBackend::GetScaleHint() { return BackendScaleHint {m_outputScale, 0}; }

// Wayland does not tell a client the work area, so it is learned from the size given to a
// maximized window. Until one has been configured the whole display stands in. The origin is (0,
// 0), as clients are not told where their windows lie.
BackendRect WaylandBackend::GetWorkArea()
{
    if (m_workArea.width > 0 && m_workArea.height > 0)
        return m_workArea;
    int w = 0, h = 0;
    GetDisplaySize(&w, &h);
    return BackendRect {0, 0, w, h};
}

// --- Windows ---

WaylandBackend::Window* WaylandBackend::Find(int window)
{
    auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : &it->second;
}

// Returns 0 for a surface that is not one of the windows, such as the cursor's, and for null,
// which libwayland passes when an event names a surface already destroyed on this side.
int WaylandBackend::IdOf(wl_surface* surface) const
{
    if (!surface)
        return 0;
    for (const auto& entry : m_windows)
        if (entry.second.surface == surface)
            return entry.first;
    return 0;
}

// A window's objects carry the window itself (a node of the map, which never moves); they go
// with the window, and no event comes for an object once it is destroyed.
namespace {

void SurfaceConfigure(void* data, xdg_surface*, std::uint32_t serial)
{
    auto* w = static_cast<WaylandBackend::Window*>(data);
    w->backend->OnSurfaceConfigure(*w, serial);
}

void ToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*)
{
    auto* w = static_cast<WaylandBackend::Window*>(data);
    w->backend->OnToplevelConfigure(*w, width, height);
}

void ToplevelClose(void* data, xdg_toplevel*)
{
    auto* w = static_cast<WaylandBackend::Window*>(data);
    w->backend->OnToplevelClose(*w);
}

} // namespace

// Builds the window's protocol objects, waits for the first configure and allocates the pixels in
// the size it brings. Returns the new id, or 0 on failure with nothing left in m_windows. Nothing
// appears on screen before the first Present with a buffer.
int WaylandBackend::CreateWindow(const BackendWindowSpec& spec)
{
    wl_surface* surface = wl_compositor_create_surface(m_compositor);
    if (!surface) {
        std::fprintf(stderr, "kesta: cannot create a window on the display %s\n", m_name.c_str());
        return 0;
    }
    const int id = m_nextWindow++;
    Window& w = m_windows[id];
    w.backend = this;
    w.id = id;
    // A buffer's size must be a whole number of surface pixels.
    const int b = m_bufferScale;
    // Rounds up to a multiple of the scale: at scale 2 a width of 1001 becomes 1002, and a width
    // of 0 is first raised to 1 and then becomes 2.
    w.rect = BackendRect {spec.rect.x, spec.rect.y, (std::max(1, spec.rect.width) + b - 1) / b * b,
                          (std::max(1, spec.rect.height) + b - 1) / b * b};
    if (b > 1)
        wl_surface_set_buffer_scale(surface, b);
    w.maximized = spec.maximized;
    w.surface = surface;
    // The listeners are attached before Configure makes the first commit, since that commit is
    // what brings the configure events.
    w.xdg = xdg_wm_base_get_xdg_surface(m_wmBase, w.surface);
    xdg_surface_add_listener(w.xdg, &kSurfaceListener, &w);
    w.toplevel = xdg_surface_get_toplevel(w.xdg);
    xdg_toplevel_add_listener(w.toplevel, &kToplevelListener, &w);
    xdg_toplevel_set_title(w.toplevel, spec.title ? spec.title : "");
    xdg_toplevel_set_app_id(w.toplevel, kAppId);
    // Borderless: where the compositor would decorate, ask it to leave that to us (we draw none).
    if (m_decorations) {
        // The decoration object has to be made before the surface has a buffer; the protocol
        // treats the other order as an error.
        w.decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(m_decorations, w.toplevel);
        zxdg_toplevel_decoration_v1_add_listener(w.decoration, &kDecorationListener, &w);
        zxdg_toplevel_decoration_v1_set_mode(w.decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
    }
    if (spec.maximized)
        xdg_toplevel_set_maximized(w.toplevel);
    // The owner is stored as an id rather than a pointer, and an id that is not found simply
    // leaves the window without a parent.
    if (Window* o = Find(spec.owner)) {
        w.owner = spec.owner;
        xdg_toplevel_set_parent(w.toplevel, o->toplevel);
    }
    // The size comes with the first configure (the work area for a maximized frame); the
    // framework asks for it right after this call.
    if (!Configure(w)) {
        std::fprintf(stderr, "kesta: the display %s never configured a window\n", m_name.c_str());
        DestroyWindowObjects(w);
        m_windows.erase(id);
        return 0;
    }
    // A zero from the compositor leaves that dimension to the client, so the size asked for is
    // used.
    const int width = w.configWidth > 0 ? w.configWidth : w.rect.width;
    const int height = w.configHeight > 0 ? w.configHeight : w.rect.height;
    // The queued resize of the first configure is the creation's; the framework reads the size.
    std::erase_if(m_queue, [id](const BackendEvent& e) {
        return e.window == id && e.type == BackendEventType::WindowResized;
    });
    // Without this reset the dropped event would still count as outstanding, and Present and
    // AckIfReady would hold back for a resize that PollEvent never delivers.
    w.resizeWidth = w.resizeHeight = 0;
    // If 800x600 was asked for and 1280x720 configured, the window starts with 1280x720 pixels and
    // the framework gets no resize event for it.
    Resize(w, width, height);
    if (w.maximized)
        m_workArea = BackendRect {0, 0, width, height};
    return id;
}

// Commits the surface without a new buffer, which asks for a configure, and makes round trips
// until OnSurfaceConfigure sets the flag. The ten-second limit is checked between round trips.
// Events for other windows are dispatched meanwhile and end up in the queue.
bool WaylandBackend::Configure(Window& w)
{
    w.configured = false;
    wl_surface_commit(w.surface);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!w.configured) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        if (wl_display_roundtrip(m_display) < 0)
            Lost();
    }
    return true;
}

// Only notes the size; the surface's configure event that follows completes the set and acts on
// it. A zero stays zero and keeps its meaning of "you choose".
void WaylandBackend::OnToplevelConfigure(Window& w, int width, int height)
{
    // The compositor speaks in surface pixels, the buffer scale times fewer than ours.
    w.configWidth = width * m_bufferScale;
    w.configHeight = height * m_bufferScale;
}

// Notes the serial to acknowledge and queues a resize when the size is news. The pixels are left
// alone, because the framework may be drawing into them and learns of the new size only through
// PollEvent.
void WaylandBackend::OnSurfaceConfigure(Window& w, std::uint32_t serial)
{
    w.configured = true;
    w.serial = serial;
    w.ackPending = true;
    const int width = w.configWidth > 0 ? w.configWidth : w.rect.width;
    const int height = w.configHeight > 0 ? w.configHeight : w.rect.height;
    // Compared with the last size queued, if one is still outstanding, not with the current
    // pixels. At 800x600, two configures of 1000x700 queue one event; a third that goes back to
    // 800x600 queues another, so the last event always carries the latest size.
    const int expectW = w.resizeWidth > 0 ? w.resizeWidth : w.rect.width;
    const int expectH = w.resizeHeight > 0 ? w.resizeHeight : w.rect.height;
    if (width != expectW || height != expectH) {
        BackendEvent ev;
        ev.type = BackendEventType::WindowResized;
        ev.window = w.id;
        ev.width = width;
        ev.height = height;
        w.resizeWidth = width;
        w.resizeHeight = height;
        Push(ev);
    }
    if (w.maximized)
        m_workArea = BackendRect {0, 0, width, height};
    AckIfReady(w);
}

void WaylandBackend::AckIfReady(Window& w)
{
    // Only with pixels of the configured size: the next commit must match the state acked.
    const int width = w.configWidth > 0 ? w.configWidth : w.rect.width;
    const int height = w.configHeight > 0 ? w.configHeight : w.rect.height;
    // The serial is the latest one, and acknowledging it covers the earlier configures too. An
    // outstanding resize blocks this even when the sizes happen to match, since PollEvent is still
    // going to change the pixels.
    if (w.ackPending && width == w.rect.width && height == w.rect.height && w.resizeWidth == 0) {
        xdg_surface_ack_configure(w.xdg, w.serial);
        w.ackPending = false;
    }
}

// The window stays as it is; whether it closes is up to whoever takes the event.
void WaylandBackend::OnToplevelClose(Window& w)
{
    BackendEvent ev;
    ev.type = BackendEventType::WindowClose;
    ev.window = w.id;
    Push(ev);
}

// Replaces the pixel array, so pointers from an earlier GetWindowPixels are dead afterwards. Area
// that the old picture does not cover starts as zero. On a window's first call there is no old
// picture and nothing is copied.
void WaylandBackend::Resize(Window& w, int width, int height)
{
    width = std::max(1, width);
    height = std::max(1, height);
    // The new pixels keep the old picture where they overlap.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    const int keepW = std::min(width, w.rect.width);
    for (int y = 0; y < std::min(height, w.rect.height) && !w.pixels.empty(); ++y)
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                    w.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w.rect.width),
                    static_cast<std::size_t>(keepW) * 4);
    w.pixels = std::move(pixels);
    w.rect.width = width;
    w.rect.height = height;
    // Buffers of the old size go: now where the compositor has given them back, else on release.
    for (auto it = w.buffers.begin(); it != w.buffers.end();) {
        Buffer& b = **it;
        if (b.width == width && b.height == height) {
            ++it;
        } else if (b.busy) {
            b.obsolete = true;
            ++it;
        } else {
            DestroyBuffer(&b);
            it = w.buffers.erase(it);
        }
    }
}

// Frees the protocol object and the mapping and nulls both, so a second call does nothing. Taking
// the Buffer out of its window's list is left to the caller.
void WaylandBackend::DestroyBuffer(Buffer* b)
{
    if (b->buffer)
        wl_buffer_destroy(b->buffer);
    if (b->data)
        munmap(b->data, b->bytes);
    b->buffer = nullptr;
    b->data = nullptr;
}

// From here on the buffer may be written again. One that Resize marked obsolete has waited for
// this moment to be freed, as the compositor could still have been reading it.
void WaylandBackend::OnBufferRelease(Buffer& b)
{
    b.busy = false;
    if (!b.obsolete)
        return;
    Window* w = Find(b.window);
    DestroyBuffer(&b);
    // This erase deletes the object that b refers to, so nothing may use b after it; the
    // comparison needs only its address.
    if (w)
        std::erase_if(w->buffers, [&b](const std::unique_ptr<Buffer>& p) { return p.get() == &b; });
}

// The role objects go from the inside out, decoration, toplevel, xdg_surface and then wl_surface,
// because the protocol forbids destroying one that another still depends on.
void WaylandBackend::DestroyWindowObjects(Window& w)
{
    for (auto& b : w.buffers)
        DestroyBuffer(b.get());
    w.buffers.clear();
    if (w.decoration)
        zxdg_toplevel_decoration_v1_destroy(w.decoration);
    if (w.toplevel)
        xdg_toplevel_destroy(w.toplevel);
    if (w.xdg)
        xdg_surface_destroy(w.xdg);
    if (w.surface)
        wl_surface_destroy(w.surface);
    w.decoration = nullptr;
    w.toplevel = nullptr;
    w.xdg = nullptr;
    w.surface = nullptr;
}

void WaylandBackend::DestroyWindow(int window)
{
    Window* w = Find(window);
    if (!w)
        return;
    DestroyWindowObjects(*w);
    m_windows.erase(window);
    // Events still queued would otherwise name a window that no longer exists.
    std::erase_if(m_queue, [window](const BackendEvent& e) { return e.window == window; });
    if (m_pointerWindow == window)
        m_pointerWindow = 0;
    // A held key would go on repeating for the vanished window if the repeat were not stopped.
    if (m_keyboardWindow == window) {
        m_keyboardWindow = 0;
        StopRepeat();
    }
    Flush();
}

// Hiding detaches the buffer at once, while showing only makes the window ready: it appears with
// the next Present. Asking for the state it already has does nothing.
void WaylandBackend::ShowWindow(int window, bool show)
{
    Window* w = Find(window);
    if (!w || w->shown == show)
        return;
    w->shown = show;
    if (show) {
        // Mapped by its first present; a window hidden before takes its role's first commit again.
        if (!w->configured && !Configure(*w))
            std::fprintf(stderr, "kesta: the display %s never configured a window\n", m_name.c_str());
        return;
    }
    // A null buffer unmaps; the compositor then wants the role's first commit again.
    wl_surface_attach(w->surface, nullptr, 0, 0);
    wl_surface_commit(w->surface);
    w->mapped = false;
    w->configured = false;
    // The old contents count as stale: presents made while hidden are not recorded as missed
    // rectangles, so each buffer needs a full copy when it is next used.
    for (auto& b : w->buffers)
        b->whole = true;
    Flush();
}

BackendRect WaylandBackend::GetWindowRect(int window)
{
    Window* w = Find(window);
    return w ? w->rect : BackendRect {};
}

void WaylandBackend::MoveWindow(int window, int, int)
{
    // The compositor places windows; a client can only ask it to move one with the pointer, while
    // a button is held on it.
    Window* w = Find(window);
    // The move request needs a button press to refer to, so a call without one held on this very
    // window is dropped, as it is for a maximized or unmapped window. The position passed in is
    // not used in any case.
    if (!w || !w->mapped || w->maximized || m_buttonsHeld == 0 || m_pointerWindow != window || !m_seat)
        return;
    xdg_toplevel_move(w->toplevel, m_seat, m_pressSerial);
    Flush();
    // The compositor keeps the pointer till the release, which it does not send: the framework's
    // drag ends here, with the button let go where the pointer was.
    m_buttonsHeld = 0;
    BackendEvent ev;
    ev.type = BackendEventType::MouseUp;
    ev.window = window;
    ev.button = m_lastButton;
    ev.x = m_lastMotionX;
    ev.y = m_lastMotionY;
    ev.mods = Mods();
    Push(ev);
}

// The pointer is good until the window is resized or destroyed; as resizes happen in PollEvent, it
// should be fetched again after a WindowResized. The last member is the pitch in pixels, equal to
// the width because rows have no padding.
BackendPixels WaylandBackend::GetWindowPixels(int window)
{
    Window* w = Find(window);
    if (!w || w->pixels.empty())
        return BackendPixels {};
    return BackendPixels {w->pixels.data(), w->rect.width, w->rect.height, w->rect.width};
}

// Returns a buffer of the window's current size that the compositor does not hold, making one
// while fewer than three exist. Null means that the window went away during the wait or that
// shared memory could not be had; Present then shows nothing.
WaylandBackend::Buffer* WaylandBackend::FreeBuffer(Window& w)
{
    for (;;) {
        for (auto& b : w.buffers)
            if (!b->busy && !b->obsolete)
                return b.get();
        // Obsolete buffers are left out of the count, since they can never be reused and would
        // otherwise block new ones after a resize.
        if (std::count_if(w.buffers.begin(), w.buffers.end(),
                          [](const std::unique_ptr<Buffer>& b) { return !b->obsolete; }) < kMaxBuffers)
            break;
        // Every buffer is the compositor's: the one wait a present may make.
        Pump(true);
        if (Find(w.id) != &w)
            return nullptr;
    }
    auto b = std::make_unique<Buffer>();
    b->owner = this;
    b->window = w.id;
    b->width = w.rect.width;
    b->height = w.rect.height;
    // Sizes are checked before they are multiplied: the stride must fit the protocol's int.
    const long long stride = static_cast<long long>(b->width) * 4;
    const long long bytes = stride * b->height;
    // A 23170x23170 window needs 2147395600 bytes and just fits; 23171x23171 needs 2147580964 and
    // is refused.
    if (stride > INT_MAX || bytes > INT_MAX) {
        std::fprintf(stderr, "kesta: a %dx%d window is too large for a shared-memory buffer\n", b->width,
                     b->height);
        return nullptr;
    }
    const int fd = memfd_create("kesta-buffer", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
        std::fprintf(stderr, "kesta: no shared memory for a %dx%d buffer: %s\n", b->width, b->height,
                     std::strerror(errno));
        if (fd >= 0)
            close(fd);
        return nullptr;
    }
    void* data = mmap(nullptr, static_cast<std::size_t>(bytes), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        std::fprintf(stderr, "kesta: cannot map a %dx%d buffer: %s\n", b->width, b->height,
                     std::strerror(errno));
        close(fd);
        return nullptr;
    }
    b->data = static_cast<std::uint32_t*>(data);
    b->bytes = static_cast<std::size_t>(bytes);
    wl_shm_pool* pool = wl_shm_create_pool(m_shm, fd, static_cast<std::int32_t>(bytes));
    // In this format the top byte of a pixel is ignored, so the window is opaque whatever the
    // drawing code leaves there.
    b->buffer = wl_shm_pool_create_buffer(pool, 0, b->width, b->height, static_cast<std::int32_t>(stride),
                                          WL_SHM_FORMAT_XRGB8888);
    // Pool and descriptor can go at once: the buffer keeps the pool's memory alive on the
    // compositor's side, and the mapping keeps it alive on this one.
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(b->buffer, &kBufferListener, b.get());
    w.buffers.push_back(std::move(b));
    return w.buffers.back().get();
}

// Brings one free buffer up to date, notes for the others what they now lack, and commits with
// damage. A null list or a count of zero or less means the whole window; a list lying entirely
// outside the window commits nothing.
void WaylandBackend::Present(int window, const BackendRect* rects, int count)
{
    Window* w = Find(window);
    if (!w || w->pixels.empty())
        return;
    std::vector<BackendRect> clipped;
    const BackendRect whole {0, 0, w->rect.width, w->rect.height};
    if (count <= 0 || !rects) {
        clipped.push_back(whole);
    } else {
        for (int i = 0; i < count; ++i) {
            BackendRect out;
            if (ClipToWindow(rects[i], w->rect.width, w->rect.height, &out))
                clipped.push_back(out);
        }
        if (clipped.empty())
            return;
    }
    if (!w->shown || !w->configured) {
        // Nothing to show it on yet; every buffer catches up whole at the first present.
        for (auto& b : w->buffers)
            b->whole = true;
        return;
    }
    // A resize the framework has not yet taken: it repaints the new pixels after it.
    if (w->resizeWidth > 0)
        return;
    Buffer* b = FreeBuffer(*w);
    if (!b)
        return;
    // Resize has freed or marked obsolete every buffer of another size, so this one has the same
    // layout as the pixels and a single copy will do.
    if (b->whole) {
        std::memcpy(b->data, w->pixels.data(), w->pixels.size() * 4);
    } else {
        // What it missed, but for the parts this present copies anyway.
        for (const BackendRect& r : b->missed)
            if (std::none_of(clipped.begin(), clipped.end(),
                             [&r](const BackendRect& c) { return Inside(r, c); }))
                CopyRect(w->pixels, w->rect.width, b->data, r);
        for (const BackendRect& r : clipped)
            CopyRect(w->pixels, w->rect.width, b->data, r);
    }
    b->whole = false;
    b->missed.clear();
    // If this frame changes a rectangle and goes out in buffer A, buffer B still shows the old
    // picture there. B records the rectangle and copies it on its next turn, from the pixels as
    // they are by then.
    for (auto& other : w->buffers) {
        if (other.get() == b || other->whole || other->obsolete)
            continue;
        other->missed.insert(other->missed.end(), clipped.begin(), clipped.end());
        // The 65th rectangle folds the list into one bounding rectangle. It may copy more than was
        // missed but never less, and extra copying does no harm because the pixels are current.
        if (other->missed.size() > kMaxMissed) {
            const BackendRect bounds = Bounds(other->missed);
            other->missed.assign(1, bounds);
        }
    }
    // The acknowledgement has to precede the commit below, which is what applies the configured
    // state.
    AckIfReady(*w);
    wl_surface_attach(w->surface, b->buffer, 0, 0);
    // A surface's first buffer shows whole, whatever it damages.
    const std::vector<BackendRect>& damage = w->mapped ? clipped : std::vector<BackendRect> {whole};
    for (const BackendRect& r : damage) {
        // Older compositors take damage in surface units, so the near edges round down and the far
        // edges up. At scale 2, x 3 with width 4 becomes x 1 with width 3, which covers buffer
        // pixels 2 to 8.
        if (m_compositorVersion >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION)
            wl_surface_damage_buffer(w->surface, r.x, r.y, r.width, r.height);
        else
            wl_surface_damage(w->surface, r.x / m_bufferScale, r.y / m_bufferScale,
                              (r.x + r.width + m_bufferScale - 1) / m_bufferScale - r.x / m_bufferScale,
                              (r.y + r.height + m_bufferScale - 1) / m_bufferScale - r.y / m_bufferScale);
    }
    // One entry per commit. The oldest is dropped beyond 4096, so a log that nobody takes stays
    // bounded.
    w->damageLog.push_back(damage);
    if (w->damageLog.size() > 4096)
        w->damageLog.erase(w->damageLog.begin());
    wl_surface_commit(w->surface);
    // Set until OnBufferRelease clears it; writing to the buffer before then could change a
    // picture the compositor is still reading.
    b->busy = true;
    w->mapped = true;
    Flush();
}

void WaylandBackend::FocusWindow(int)
{
    // Wayland gives the keyboard to the window the compositor chooses (a new toplevel, as a
    // rule); a client cannot take it.
}

// Sets the relation that the compositor uses for stacking, or clears it when the owner is not
// found. Nothing here keeps input away from the owner.
void WaylandBackend::SetModalFor(int window, int owner)
{
    Window* w = Find(window);
    if (!w)
        return;
    Window* o = Find(owner);
    w->owner = o ? owner : 0;
    xdg_toplevel_set_parent(w->toplevel, o ? o->toplevel : nullptr);
    Flush();
}

// Hands the log over and leaves it empty, so the next call reports only later presents.
std::vector<std::vector<BackendRect>> WaylandBackend::TakeDamageLog(int window)
{
    Window* w = Find(window);
    if (!w)
        return {};
    return std::exchange(w->damageLog, {});
}

// Includes obsolete buffers still waiting for their release, so the number can exceed the limit of
// three for a while after a resize.
int WaylandBackend::BufferCount(int window)
{
    Window* w = Find(window);
    return w ? static_cast<int>(w->buffers.size()) : 0;
}

// --- Events ---

void WaylandBackend::Push(const BackendEvent& event) { m_queue.push_back(event); }

// Does not return, which is why callers carry on without a return of their own after it.
void WaylandBackend::Lost()
{
    // In any state (mid-drag, a modal box open): nothing can be shown any more, nothing is lost by
    // ending here, and no teardown may touch the dead connection.
    const int error = m_display ? wl_display_get_error(m_display) : 0;
    if (error != 0 && error != EPIPE && error != ECONNRESET) {
        std::fprintf(stderr, "kesta: lost the connection to the display %s (%s)\n", m_name.c_str(),
                     std::strerror(error));
    } else {
        std::fprintf(stderr, "kesta: lost the connection to the display %s\n", m_name.c_str());
    }
    // _exit runs no destructors or exit handlers and flushes no streams, so stderr is flushed by
    // hand.
    std::fflush(stderr);
    _exit(1);
}

// A full socket is no error: the rest stays in the library's buffer and goes out with a later
// flush, at the latest in the next Pump.
void WaylandBackend::Flush()
{
    if (wl_display_flush(m_display) < 0 && errno != EAGAIN)
        Lost();
}

// One turn of the event loop: sends what is waiting, reads what has come and runs the listeners.
// With block set it sleeps until the display, the repeat timer or a PostQuit has something. It may
// return without having queued anything, so callers loop.
void WaylandBackend::Pump(bool block)
{
    // A read can only be announced while the library's own queue is empty, so events already read
    // are dispatched first. Once announced, the read must be either carried out or cancelled, as
    // each path below does.
    while (wl_display_prepare_read(m_display) != 0)
        if (wl_display_dispatch_pending(m_display) < 0)
            Lost();
    bool writePending = false;
    if (wl_display_flush(m_display) < 0) {
        if (errno != EAGAIN) {
            wl_display_cancel_read(m_display);
            Lost();
        }
        // Polling for writability as well wakes the loop when the socket has room again; otherwise
        // the compositor might wait for requests while this side waits for events.
        writePending = true;
    }
    pollfd fds[3] = {
        {wl_display_get_fd(m_display), static_cast<short>(POLLIN | (writePending ? POLLOUT : 0)), 0},
        {m_repeatTimer, POLLIN, 0},
        {m_wake, POLLIN, 0},
    };
    const bool wait = block;
    int n = 0;
    // A signal cuts poll short without any descriptor being ready, so the wait starts over.
    do {
        n = poll(fds, 3, wait ? -1 : 0);
    } while (n < 0 && errno == EINTR);
    if (n > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
        if (wl_display_read_events(m_display) < 0)
            Lost();
    } else {
        wl_display_cancel_read(m_display);
    }
    // Reading only fills the library's queue; the listeners run here, and the pushes to m_queue
    // happen in them.
    if (wl_display_dispatch_pending(m_display) < 0)
        Lost();
    if (n > 0 && (fds[1].revents & POLLIN))
        OnRepeatTimer();
    if (n > 0 && (fds[2].revents & POLLIN)) {
        // Reading sets the eventfd's counter back to zero; left as it was, it would make every
        // later poll return at once.
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = read(m_wake, &count, sizeof count);
    }
}

// Hands out one event without waiting, or returns false. The display is read only when the queue
// is empty, so events come out in the order they arrived.
bool WaylandBackend::PollEvent(BackendEvent* event)
{
    if (m_queue.empty())
        Pump(false);
    // Checked after Pump and ahead of the queue, so a quit overtakes waiting input. Pump may
    // already have used up the wake-up, but the flag was set before it and still stands here.
    if (m_quitPosted.exchange(false)) {
        *event = BackendEvent {};
        event->type = BackendEventType::Quit;
        return true;
    }
    if (m_queue.empty())
        return false;
    *event = m_queue.front();
    m_queue.pop_front();
    if (event->type == BackendEventType::WindowResized) {
        // The new pixels exist from the moment the framework learns of them.
        if (Window* w = Find(event->window)) {
            Resize(*w, event->width, event->height);
            // Cleared only by the event with the latest size. If 1000x700 and then 1200x800 are
            // queued, the first leaves the resize outstanding, and Present keeps skipping until
            // the second has been taken.
            if (w->resizeWidth == event->width && w->resizeHeight == event->height)
                w->resizeWidth = w->resizeHeight = 0;
            AckIfReady(*w);
        }
    }
    // The pointer position moves as events are handed out, not as they arrive, so
    // GetPointerPosition agrees with the event the framework is handling.
    if (event->type == BackendEventType::MouseMove || event->type == BackendEventType::MouseDown ||
        event->type == BackendEventType::MouseUp) {
        if (Window* w = Find(event->window)) {
            m_pointerX = w->rect.x + event->x;
            m_pointerY = w->rect.y + event->y;
        }
    }
    return true;
}

bool WaylandBackend::WaitEvent(BackendEvent* event)
{
    for (;;) {
        if (PollEvent(event))
            return true;
        // A quit posted between the two calls is not slept through: its write leaves the eventfd
        // readable, and poll returns immediately.
        Pump(true);
    }
}

// The flag is set before the write, so whoever is woken by it finds the flag. The flag is atomic
// and the eventfd interrupts a blocked poll, so the call also works from another thread.
void WaylandBackend::PostQuit()
{
    m_quitPosted.store(true);
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(m_wake, &one, sizeof one);
}

void WaylandBackend::GetPointerPosition(int* x, int* y)
{
    *x = m_pointerX;
    *y = m_pointerY;
}

// --- Text ---

int WaylandBackend::OpenFont(const BackendFontSpec& spec) { return m_text->OpenFont(spec); }

BackendFontMetrics WaylandBackend::GetFontMetrics(int font) { return m_text->GetFontMetrics(font); }

int WaylandBackend::MeasureText(int font, const char* text) { return m_text->MeasureText(font, text); }

void WaylandBackend::DrawText(int font, const char* text, int x, int y, std::uint32_t color,
                              const BackendPixels& target, const BackendRect& clip)
{
    // The text goes into the target's pixels and appears on screen only with a later Present that
    // covers it.
    m_text->DrawText(font, text, x, y, color, target, clip);
}

} // namespace kesta
