// The kesta program: the one application object, and the SDL backend it runs on.

#include <cstdio>
#include <cstdlib>

#include "app/EmulatorApp.h"
#include "app/Resource.h"
#include "app/Signals.h"
#include "platform/Backend.h"

CEmulatorApp theApp;

int main()
{
    kesta::InstallEndSignals();
    std::unique_ptr<kesta::IBackend> backend = kesta::CreateSdlBackend();
    if (!backend) {
        std::fprintf(stderr, "kesta: no display to show the window on\n");
        return 1;
    }
    kesta::EndSignalsAskTheLoop();
    AfxSetDrawingLostHandler([](int width, int height) {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr)
            display = std::getenv("WAYLAND_DISPLAY");
        std::fprintf(stderr, "kesta: cannot draw on display %s: no memory for a %dx%d back buffer (%lld MB)\n",
            display ? display : "(default)", width, height,
            static_cast<long long>(width) * height * 4 / (1024 * 1024));
    });
    const int code = AfxWinMain(backend.get(), &KestaResources());
    kesta::EndSignalsStopAsking();
    backend.reset();
    kesta::RaiseEndSignalIfAny();
    return code;
}
