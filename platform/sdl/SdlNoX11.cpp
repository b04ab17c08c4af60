// Builds without X11: there is no X error to filter.

#include "platform/sdl/SdlBackend.h"

namespace kesta {

void InstallX11ErrorFilter() {}
void RemoveX11ErrorFilter() {}
double ReadX11Dpi() { return 0; }

} // namespace kesta
