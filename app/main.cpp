// The kesta program: the one application object, and the SDL backend it runs on.

#include <cstdio>

#include "app/EmulatorApp.h"
#include "app/Resource.h"
#include "platform/Backend.h"

CEmulatorApp theApp;

int main()
{
    std::unique_ptr<kesta::IBackend> backend = kesta::CreateSdlBackend();
    if (!backend) {
        std::fprintf(stderr, "kesta: no display to show the window on\n");
        return 1;
    }
    return AfxWinMain(backend.get(), &KestaResources());
}
