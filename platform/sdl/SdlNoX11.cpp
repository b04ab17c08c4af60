// Builds without X11: there is no X error to filter and no X connection to wait on.

#include "platform/sdl/SdlBackend.h"

namespace kesta {

void InstallX11ErrorFilter() {}
void RemoveX11ErrorFilter() {}
double ReadX11Dpi() { return 0; }
bool SetIconsX11(SDL_Window*, const BackendWindowSpec&) { return false; }
bool X11DisplayOpens() { return false; }
bool PutPixelsX11(SDL_Window*, const BackendPixels&, const SDL_Rect*, int) { return false; }
bool ScreenSizeX11(SDL_Window*, int*, int*) { return false; }
bool WorkAreaX11(SDL_Window*, BackendRect*) { return false; }
void* X11DisplayOf(SDL_Window*) { return nullptr; }
int X11Descriptor(void*) { return -1; }
bool X11EventsQueued(void*) { return false; }

} // namespace kesta
