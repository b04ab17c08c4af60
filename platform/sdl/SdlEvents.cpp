// Translation of SDL's events into the framework's. Events of windows that are gone, and the
// kinds the framework has no use for (text input, wheel, joysticks, ...), are dropped here.

#include "platform/sdl/SdlBackend.h"

namespace kesta {

namespace {

int ButtonFromSdl(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return BUTTON_LEFT;
    case SDL_BUTTON_MIDDLE: return BUTTON_MIDDLE;
    case SDL_BUTTON_RIGHT: return BUTTON_RIGHT;
    default: return 0;
    }
}

} // namespace

bool SdlBackend::Translate(const SDL_Event& in, BackendEvent* out)
{
    BackendEvent ev;
    switch (in.type) {
    case SDL_QUIT:
        ev.type = BackendEventType::Quit;
        *out = ev;
        return true;

    case SDL_WINDOWEVENT:
        ev.window = IdOf(in.window.windowID);
        if (!ev.window)
            return false;
        switch (in.window.event) {
        case SDL_WINDOWEVENT_CLOSE: ev.type = BackendEventType::WindowClose; break;
        case SDL_WINDOWEVENT_EXPOSED: ev.type = BackendEventType::WindowExposed; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            ev.type = BackendEventType::WindowResized;
            ev.width = in.window.data1;
            ev.height = in.window.data2;
            // The framework asks for the pixels again; they come from SDL's new surface.
            m_windows[ev.window].valid = false;
            // A window manager follows a larger screen by resizing its maximised windows. SDL
            // keeps the display's size from its start, so a window larger than that asks the
            // X screen's own (the display is then at least that large).
            int displayWidth = 0;
            int displayHeight = 0;
            GetDisplaySize(&displayWidth, &displayHeight);
            if (ev.width > displayWidth || ev.height > displayHeight)
                ScreenSizeX11(m_windows[ev.window].sdl, &m_screenWidth, &m_screenHeight);
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED: ev.type = BackendEventType::WindowFocusGained; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: ev.type = BackendEventType::WindowFocusLost; break;
        case SDL_WINDOWEVENT_LEAVE: ev.type = BackendEventType::MouseLeave; break;
        default: return false;
        }
        *out = ev;
        return true;

    case SDL_MOUSEMOTION:
        if (in.motion.which == SDL_TOUCH_MOUSEID)
            return false;
        ev.type = BackendEventType::MouseMove;
        ev.window = IdOf(in.motion.windowID);
        ev.x = in.motion.x;
        ev.y = in.motion.y;
        ev.mods = ModsFromSdl(static_cast<Uint16>(SDL_GetModState()));
        break;

    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (in.button.which == SDL_TOUCH_MOUSEID)
            return false;
        ev.type = in.type == SDL_MOUSEBUTTONDOWN ? BackendEventType::MouseDown : BackendEventType::MouseUp;
        ev.window = IdOf(in.button.windowID);
        ev.button = ButtonFromSdl(in.button.button);
        if (!ev.button)
            return false;
        ev.x = in.button.x;
        ev.y = in.button.y;
        // SDL counts on past the second click, as the framework expects (3 = a plain press).
        ev.clicks = in.type == SDL_MOUSEBUTTONDOWN ? in.button.clicks : 0;
        ev.mods = ModsFromSdl(static_cast<Uint16>(SDL_GetModState()));
        break;

    case SDL_KEYDOWN:
    case SDL_KEYUP:
        ev.type = in.type == SDL_KEYDOWN ? BackendEventType::KeyDown : BackendEventType::KeyUp;
        ev.window = IdOf(in.key.windowID);
        ev.key = VirtualKeyFromSdl(in.key.keysym);
        ev.repeat = in.type == SDL_KEYDOWN && in.key.repeat != 0;
        ev.mods = ModsFromSdl(in.key.keysym.mod);
        break;

    default: return false;
    }
    if (!ev.window)
        return false;
    *out = ev;
    return true;
}

} // namespace kesta
