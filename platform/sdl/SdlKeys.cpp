// SDL keys to virtual-key codes and back, and the live keyboard state.

#include "platform/sdl/SdlBackend.h"

namespace kesta {

namespace {

struct KeyPair {
    SDL_Scancode scancode;
    int key;
};

// Keys that are the same wherever a keyboard layout puts them; letters and digits go by the
// layout's key code instead, so that Alt+N is the key that shows N.
constexpr KeyPair kFixedKeys[] = {
    {SDL_SCANCODE_BACKSPACE, VK_BACK},  {SDL_SCANCODE_TAB, VK_TAB},       {SDL_SCANCODE_RETURN, VK_RETURN},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN}, {SDL_SCANCODE_LSHIFT, VK_SHIFT},  {SDL_SCANCODE_RSHIFT, VK_SHIFT},
    {SDL_SCANCODE_LCTRL, VK_CONTROL},   {SDL_SCANCODE_RCTRL, VK_CONTROL}, {SDL_SCANCODE_LALT, VK_MENU},
    {SDL_SCANCODE_RALT, VK_MENU},       {SDL_SCANCODE_ESCAPE, VK_ESCAPE}, {SDL_SCANCODE_SPACE, VK_SPACE},
    {SDL_SCANCODE_END, VK_END},         {SDL_SCANCODE_HOME, VK_HOME},     {SDL_SCANCODE_LEFT, VK_LEFT},
    {SDL_SCANCODE_UP, VK_UP},           {SDL_SCANCODE_RIGHT, VK_RIGHT},   {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_INSERT, VK_INSERT},   {SDL_SCANCODE_DELETE, VK_DELETE}, {SDL_SCANCODE_F1, VK_F1},
    {SDL_SCANCODE_F2, VK_F2},           {SDL_SCANCODE_F3, VK_F3},         {SDL_SCANCODE_F4, VK_F4},
    {SDL_SCANCODE_F5, VK_F5},           {SDL_SCANCODE_F6, VK_F6},         {SDL_SCANCODE_F7, VK_F7},
    {SDL_SCANCODE_F8, VK_F8},           {SDL_SCANCODE_F9, VK_F9},         {SDL_SCANCODE_F10, VK_F10},
    {SDL_SCANCODE_F11, VK_F11},         {SDL_SCANCODE_F12, VK_F12},
};

bool ScancodeDown(const Uint8* state, int count, SDL_Scancode code)
{
    return code > SDL_SCANCODE_UNKNOWN && code < count && state[code] != 0;
}

} // namespace

int VirtualKeyFromSdl(const SDL_Keysym& key)
{
    if (key.sym >= SDLK_a && key.sym <= SDLK_z)
        return 'A' + (key.sym - SDLK_a);
    if (key.sym >= SDLK_0 && key.sym <= SDLK_9)
        return '0' + (key.sym - SDLK_0);
    for (const KeyPair& pair : kFixedKeys)
        if (pair.scancode == key.scancode)
            return pair.key;
    return 0;
}

bool IsVirtualKeyDown(int key)
{
    // SDL's state as of its last pump of the window system's events, not a snapshot of the
    // event being handled.
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    if (!state)
        return false;
    bool down = false;
    for (const KeyPair& pair : kFixedKeys)
        if (pair.key == key && ScancodeDown(state, count, pair.scancode))
            down = true;
    if (down)
        return true;
    SDL_Keycode code = SDLK_UNKNOWN;
    if (key >= 'A' && key <= 'Z')
        code = SDLK_a + (key - 'A');
    if (key >= '0' && key <= '9')
        code = SDLK_0 + (key - '0');
    return code != SDLK_UNKNOWN && ScancodeDown(state, count, SDL_GetScancodeFromKey(code));
}

unsigned ModsFromSdl(Uint16 mod)
{
    unsigned mods = 0;
    if (mod & KMOD_SHIFT)
        mods |= MOD_SHIFT;
    if (mod & KMOD_CTRL)
        mods |= MOD_CTRL;
    if (mod & KMOD_ALT)
        mods |= MOD_ALT;
    return mods;
}

} // namespace kesta
