// kesta in the browser: the one application object on the web backend. The page (index.html)
// starts it once the fonts are loaded, and learns from kesta_js_exited that it has ended.

#include <cstdio>

#include "app/EmulatorApp.h"
#include "app/Resource.h"
#include "platform/Backend.h"

extern "C" void kesta_js_exited(int status);

CEmulatorApp theApp;

int main()
{
    int status = 1;
    {
        std::unique_ptr<kesta::IBackend> backend = kesta::CreateWebBackend();
        if (!backend) {
            std::fprintf(stderr, "kesta: the page cannot host the program\n");
        } else {
            // The page's scale is the device pixel ratio, followed as it changes.
            AfxSetScale(0);
            status = AfxWinMain(backend.get(), &KestaResources());
        }
    }
    kesta_js_exited(status);
    return status;
}
