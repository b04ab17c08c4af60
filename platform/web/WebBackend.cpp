#include "platform/web/WebBackend.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>

extern "C" {
int kesta_js_init();
int kesta_js_screen_width();
int kesta_js_screen_height();
int kesta_js_viewport_width();
int kesta_js_viewport_height();
int kesta_js_device_scale();
void kesta_js_set_scale(int scale);
void kesta_js_title(const char* title);
void kesta_js_create(int id, int x, int y, int width, int height);
void kesta_js_destroy(int id);
void kesta_js_show(int id, int show);
void kesta_js_place(int id, int x, int y, int width, int height);
void kesta_js_stack(int id, int z);
void kesta_js_put(int id, const std::uint32_t* pixels, int width, int height, int x, int y, int w, int h);
void kesta_js_presented(double cost);
}

namespace {

// Sleeps (the wasm stack put aside by Asyncify) until KestaWake is called, which every browser
// event the backend queues does.
// The bodies are JavaScript, which the C++ formatter would break.
// clang-format off
EM_ASYNC_JS(void, kesta_js_wait, (), {
    await new Promise((resolve) => { Module['kestaWake'] = resolve; });
});

EM_JS(void, kesta_js_wake, (), {
    const wake = Module['kestaWake'];
    if (wake) {
        Module['kestaWake'] = null;
        wake();
    }
});
// clang-format on

kesta::WebBackend* Self(void* user) { return static_cast<kesta::WebBackend*>(user); }

EM_BOOL OnMouseDown(int, const EmscriptenMouseEvent* e, void* user)
{
    Self(user)->OnMouseButton(true, *e);
    return EM_TRUE;
}

EM_BOOL OnMouseUp(int, const EmscriptenMouseEvent* e, void* user)
{
    Self(user)->OnMouseButton(false, *e);
    return EM_TRUE;
}

EM_BOOL OnMouseMove(int, const EmscriptenMouseEvent* e, void* user)
{
    Self(user)->OnMouseMove(*e);
    return EM_FALSE;
}

EM_BOOL OnMouseLeave(int, const EmscriptenMouseEvent*, void* user)
{
    Self(user)->OnPointerLeftPage();
    return EM_FALSE;
}

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void* user) { return Self(user)->OnKey(true, *e); }
EM_BOOL OnKeyUp(int, const EmscriptenKeyboardEvent* e, void* user) { return Self(user)->OnKey(false, *e); }

EM_BOOL OnFocusIn(int, const EmscriptenFocusEvent*, void* user)
{
    Self(user)->OnFocus(true);
    return EM_FALSE;
}

EM_BOOL OnFocusOut(int, const EmscriptenFocusEvent*, void* user)
{
    Self(user)->OnFocus(false);
    return EM_FALSE;
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* user)
{
    Self(user)->OnViewportResize(kesta_js_viewport_width(), kesta_js_viewport_height());
    return EM_FALSE;
}

const char* const kWindow = EMSCRIPTEN_EVENT_TARGET_WINDOW;
const char* const kDocument = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;

} // namespace

namespace kesta {

std::unique_ptr<IBackend> CreateWebBackend()
{
    auto backend = std::make_unique<WebBackend>();
    std::string error;
    if (!backend->Start(&error)) {
        std::fprintf(stderr, "kesta: cannot start in this page: %s\n", error.c_str());
        return nullptr;
    }
    return backend;
}

bool WebBackend::Start(std::string* error)
{
    if (!kesta_js_init()) {
        *error = "the page has no #kesta-screen element, or its canvases cannot draw";
        return false;
    }
    // The display is the screen, as large as the viewport can grow; the viewport is the work
    // area. A browser may report a screen smaller than the viewport (headless Chromium says
    // 800x600 for any window), so the display covers the viewport too, and grows when the
    // viewport outgrows it (OnViewportResize): the desktop's back buffer follows.
    // Every size and position here is in device pixels: CSS pixels times the scale.
    m_scale = kesta_js_device_scale();
    kesta_js_set_scale(m_scale);
    m_viewportWidth = std::max(1, kesta_js_viewport_width()) * m_scale;
    m_viewportHeight = std::max(1, kesta_js_viewport_height()) * m_scale;
    m_displayWidth = std::max({1, kesta_js_screen_width() * m_scale, m_viewportWidth});
    m_displayHeight = std::max({1, kesta_js_screen_height() * m_scale, m_viewportHeight});
    // Presses and releases on the document, so that the window a press lands in keeps getting
    // the pointer wherever it goes until the release, as with a captured mouse.
    emscripten_set_mousedown_callback(kDocument, this, EM_TRUE, ::OnMouseDown);
    emscripten_set_mouseup_callback(kDocument, this, EM_TRUE, ::OnMouseUp);
    emscripten_set_mousemove_callback(kDocument, this, EM_TRUE, ::OnMouseMove);
    emscripten_set_mouseleave_callback(kDocument, this, EM_TRUE, ::OnMouseLeave);
    emscripten_set_keydown_callback(kWindow, this, EM_TRUE, ::OnKeyDown);
    emscripten_set_keyup_callback(kWindow, this, EM_TRUE, ::OnKeyUp);
    // The page's own focus (not that of an element in it: focus events do not bubble).
    emscripten_set_focus_callback(kWindow, this, EM_FALSE, ::OnFocusIn);
    emscripten_set_blur_callback(kWindow, this, EM_FALSE, ::OnFocusOut);
    emscripten_set_resize_callback(kWindow, this, EM_FALSE, ::OnResize);
    m_started = true;
    return true;
}

WebBackend::~WebBackend()
{
    if (m_started)
        emscripten_html5_remove_all_event_listeners();
    for (const auto& entry : m_windows)
        kesta_js_destroy(entry.first);
}

void WebBackend::GetDisplaySize(int* width, int* height)
{
    *width = m_displayWidth;
    *height = m_displayHeight;
}

BackendRect WebBackend::GetWorkArea() { return BackendRect {0, 0, m_viewportWidth, m_viewportHeight}; }

BackendScaleHint WebBackend::GetScaleHint() { return BackendScaleHint {m_scale, 0}; }

WebBackend::Window* WebBackend::Find(int window)
{
    auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : &it->second;
}

void WebBackend::Resize(int id, Window& w, int width, int height)
{
    w.rect.width = std::max(1, width);
    w.rect.height = std::max(1, height);
    const size_t count = static_cast<size_t>(w.rect.width) * static_cast<size_t>(w.rect.height);
    w.pixels.assign(count, 0);
    w.rgba.assign(count, 0);
    w.view = BackendPixels {w.pixels.data(), w.rect.width, w.rect.height, w.rect.width};
    kesta_js_place(id, w.rect.x, w.rect.y, w.rect.width, w.rect.height);
}

int WebBackend::CreateWindow(const BackendWindowSpec& spec)
{
    const int id = m_nextWindow++;
    Window& w = m_windows[id];
    w.maximized = spec.maximized;
    w.owner = spec.owner;
    w.rect = spec.maximized ? GetWorkArea() : spec.rect;
    kesta_js_create(id, w.rect.x, w.rect.y, std::max(1, w.rect.width), std::max(1, w.rect.height));
    Resize(id, w, w.rect.width, w.rect.height);
    m_stack.push_back(id);
    kesta_js_stack(id, static_cast<int>(m_stack.size()));
    // The page is the program's one place on the screen: it carries the main window's title.
    if (!spec.owner && spec.title && *spec.title)
        kesta_js_title(spec.title);
    return id;
}

void WebBackend::DestroyWindow(int window)
{
    if (!Find(window))
        return;
    kesta_js_destroy(window);
    m_windows.erase(window);
    m_stack.erase(std::remove(m_stack.begin(), m_stack.end(), window), m_stack.end());
    // Queued events of the window go with it.
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                 [window](const BackendEvent& ev) { return ev.window == window; }),
                  m_queue.end());
    if (m_capture == window) {
        m_capture = 0;
        m_buttons = 0;
    }
    if (m_hover == window)
        m_hover = 0;
    if (m_focus == window)
        m_focus = 0;
}

void WebBackend::ShowWindow(int window, bool show)
{
    Window* w = Find(window);
    if (!w)
        return;
    w->visible = show;
    kesta_js_show(window, show ? 1 : 0);
}

BackendRect WebBackend::GetWindowRect(int window)
{
    Window* w = Find(window);
    return w ? w->rect : BackendRect {};
}

void WebBackend::MoveWindow(int window, int x, int y)
{
    Window* w = Find(window);
    if (!w)
        return;
    w->rect.x = x;
    w->rect.y = y;
    kesta_js_place(window, x, y, w->rect.width, w->rect.height);
}

BackendPixels WebBackend::GetWindowPixels(int window)
{
    Window* w = Find(window);
    return w ? w->view : BackendPixels {};
}

void WebBackend::Present(int window, const BackendRect* rects, int count)
{
    Window* w = Find(window);
    if (!w || w->pixels.empty())
        return;
    const double start = emscripten_get_now();
    const int width = w->rect.width;
    const int height = w->rect.height;
    BackendRect whole {0, 0, width, height};
    const bool all = count <= 0 || !rects;
    const int n = all ? 1 : count;
    bool any = false;
    for (int i = 0; i < n; ++i) {
        BackendRect r;
        if (!ClipToWindow(all ? whole : rects[i], width, height, &r))
            continue;
        // 0x00RRGGBB words to the canvas's bytes R, G, B and an opaque A, which on this
        // little-endian machine is the word 0xFFBBGGRR.
        for (int y = r.y; y < r.y + r.height; ++y) {
            const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
            const std::uint32_t* __restrict src = w->pixels.data() + row + r.x;
            std::uint32_t* __restrict dst = w->rgba.data() + row + r.x;
            for (int x = 0; x < r.width; ++x) {
                const std::uint32_t p = src[x];
                dst[x] = 0xFF000000u | (p & 0x0000FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
            }
        }
        kesta_js_put(window, w->rgba.data(), width, height, r.x, r.y, r.width, r.height);
        any = true;
    }
    if (any)
        kesta_js_presented(emscripten_get_now() - start);
}

void WebBackend::Raise(int window)
{
    auto it = std::find(m_stack.begin(), m_stack.end(), window);
    if (it == m_stack.end())
        return;
    m_stack.erase(it);
    m_stack.push_back(window);
    for (size_t i = 0; i < m_stack.size(); ++i)
        kesta_js_stack(m_stack[i], static_cast<int>(i) + 1);
}

void WebBackend::FocusWindow(int window)
{
    if (!Find(window))
        return;
    Raise(window);
    if (m_focus == window)
        return;
    // As a window system does when the keyboard moves: the old window hears that it lost it,
    // the new one that it has it.
    const int old = m_focus;
    m_focus = window;
    if (!m_pageFocused)
        return;
    if (old) {
        BackendEvent lost;
        lost.type = BackendEventType::WindowFocusLost;
        lost.window = old;
        Push(lost);
    }
    BackendEvent gained;
    gained.type = BackendEventType::WindowFocusGained;
    gained.window = window;
    Push(gained);
}

void WebBackend::SetModalFor(int window, int owner)
{
    Window* w = Find(window);
    if (!w)
        return;
    w->owner = owner;
    // A modal window sits above its owner.
    if (owner && Find(owner))
        Raise(window);
}

int WebBackend::WindowAt(int x, int y) const
{
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
        const Window& w = m_windows.at(*it);
        if (w.visible && x >= w.rect.x && y >= w.rect.y && x - w.rect.x < w.rect.width &&
            y - w.rect.y < w.rect.height)
            return *it;
    }
    return 0;
}

void WebBackend::Push(const BackendEvent& ev)
{
    m_queue.push_back(ev);
    kesta_js_wake();
}

bool WebBackend::Take(BackendEvent* event)
{
    while (!m_queue.empty()) {
        BackendEvent ev = m_queue.front();
        m_queue.pop_front();
        if (ev.window && !Find(ev.window))
            continue;
        if (ev.type == BackendEventType::WindowResized) {
            // The new pixels exist from the moment the framework learns of them.
            Window& w = m_windows[ev.window];
            Resize(ev.window, w, ev.width, ev.height);
        }
        *event = ev;
        return true;
    }
    return false;
}

bool WebBackend::PollEvent(BackendEvent* event) { return Take(event); }

void WebBackend::PostQuit()
{
    BackendEvent quit;
    quit.type = BackendEventType::Quit;
    Push(quit);
}

bool WebBackend::WaitEvent(BackendEvent* event)
{
    while (!Take(event))
        kesta_js_wait();
    return true;
}

void WebBackend::GetPointerPosition(int* x, int* y)
{
    *x = m_pointerX;
    *y = m_pointerY;
}

} // namespace kesta
