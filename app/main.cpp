// The kesta program: the one application object, and the backend it runs on: Wayland where a
// Wayland display can be reached, else X11 through SDL; KESTA_BACKEND=wayland|x11 chooses.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/EmulatorApp.h"
#include "app/Resource.h"
#include "app/Signals.h"
#include "platform/Backend.h"
#include "platform/Resources.h"

CEmulatorApp theApp;

namespace {

constexpr const char* kUsage = "usage: kesta [--help | --version]\n";

constexpr const char* kHelp =
    "usage: kesta [--help | --version]\n"
    "\n"
    "Kesta emulates a windowing desktop inside one full-screen window. Without arguments it\n"
    "starts on the display (X11 or Wayland) and shows the menu bar Exit, New window, About;\n"
    "each New window adds an emulated window below it.\n"
    "\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Keys: Alt+N new window, Alt+A about, Alt+X exit, Ctrl+F4 closes the topmost window,\n"
    "F10 or a lone Alt puts the menu bar under keyboard control. The mouse (left button)\n"
    "raises, moves, resizes, collapses and closes windows. See kesta(1).\n";

// The version as the version resource states it: its fixed part's file version.
void PrintVersion()
{
    const ResourceSet& resources = KestaResources();
    if (resources.versions.empty()) {
        std::puts("kesta");
        return;
    }
    const WORD* v = resources.versions.front().fileVersion;
    std::printf("kesta %u.%u.%u.%u\n", static_cast<unsigned>(v[0]), static_cast<unsigned>(v[1]),
                static_cast<unsigned>(v[2]), static_cast<unsigned>(v[3]));
}

// The command line: nothing (start), --help or --version (print, exit 0), anything else
// (usage on stderr, exit 2). Returns -1 to start the program, or the exit status.
int HandleArguments(int argc, char** argv)
{
    if (argc <= 1)
        return -1;
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kHelp, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        PrintVersion();
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // Name the first argument that is not one of the two options, or the surplus option.
    const char* bad = nullptr;
    for (int i = 1; i < argc && bad == nullptr; ++i)
        if (std::strcmp(argv[i], "--help") != 0 && std::strcmp(argv[i], "--version") != 0)
            bad = argv[i];
    if (bad == nullptr)
        std::fprintf(stderr, "kesta: unexpected argument '%s'\n%s", argv[2], kUsage);
    else if (bad[0] == '-')
        std::fprintf(stderr, "kesta: unknown option '%s'\n%s", bad, kUsage);
    else
        std::fprintf(stderr, "kesta: unexpected argument '%s'\n%s", bad, kUsage);
    return 2;
}

// The backend chosen at start; null (with the reason on stderr) when there is none to run on.
std::unique_ptr<kesta::IBackend> ChooseBackend()
{
    const char* asked = std::getenv("KESTA_BACKEND");
    const bool any = asked == nullptr || *asked == '\0';
    if (!any && std::strcmp(asked, "wayland") != 0 && std::strcmp(asked, "x11") != 0) {
        std::fprintf(stderr, "kesta: KESTA_BACKEND is '%s'; it may be wayland or x11 (or unset: either)\n",
                     asked);
        return nullptr;
    }
    if (any || std::strcmp(asked, "wayland") == 0) {
        bool failed = false;
        std::unique_ptr<kesta::IBackend> wayland = kesta::CreateWaylandBackend(&failed);
        if (wayland || failed)
            return wayland;
        if (!any) {
            const char* name = std::getenv("WAYLAND_DISPLAY");
            std::fprintf(stderr, "kesta: cannot connect to the Wayland display %s\n",
                         name && *name ? name : "wayland-0");
            return nullptr;
        }
    }
    return kesta::CreateSdlBackend();
}

} // namespace

int main(int argc, char** argv)
{
    if (const int status = HandleArguments(argc, argv); status >= 0)
        return status;
    kesta::InstallEndSignals();
    std::unique_ptr<kesta::IBackend> backend = ChooseBackend();
    if (!backend) {
        std::fprintf(stderr, "kesta: no display to show the window on\n");
        return 1;
    }
    kesta::EndSignalsAskTheLoop(backend.get());
    AfxSetDrawingLostHandler([](int width, int height) {
        const char* display = std::getenv("WAYLAND_DISPLAY");
        if (display == nullptr)
            display = std::getenv("DISPLAY");
        std::fprintf(stderr,
                     "kesta: cannot draw on display %s: no memory for a %dx%d back buffer (%lld MB)\n",
                     display ? display : "(default)", width, height,
                     static_cast<long long>(width) * height * 4 / (1024 * 1024));
    });
    const int code = AfxWinMain(backend.get(), &KestaResources());
    kesta::EndSignalsStopAsking();
    backend.reset();
    kesta::RaiseEndSignalIfAny();
    return code;
}
