// Builds without X11: there is no X error to filter.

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

} // namespace kesta
