// The kesta program: the one application object, and the backend it runs on: Wayland where a
// Wayland display can be reached, else X11 through SDL; KESTA_BACKEND=wayland|x11 chooses.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/EmulatorApp.h"
#include "app/Recorder.h"
#include "app/Resource.h"
#include "app/Signals.h"
#include "platform/Backend.h"
#include "platform/Resources.h"

CEmulatorApp theApp;

namespace {

constexpr const char* kUsage = "usage: kesta [--record FILE | --help | --version]\n";

constexpr const char* kHelp =
    "usage: kesta [--record FILE | --help | --version]\n"
    "\n"
    "Kesta emulates a windowing desktop inside one full-screen window. Without arguments it\n"
    "starts on the display (X11 or Wayland) and shows the menu bar Exit, New window, About;\n"
    "each New window adds an emulated window below it.\n"
    "\n"
    "  --record FILE  write every event that reaches the desktop to FILE as a kesta-replay\n"
    "                 script, with its time; replay it with the --size its header names\n"
    "  -h, --help     print this text and exit\n"
    "  --version      print the version and exit\n"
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

bool IsHelp(const char* arg) { return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0; }
bool IsVersion(const char* arg) { return std::strcmp(arg, "--version") == 0; }

// The command line: nothing or --record FILE (start), --help or --version alone (print, exit 0),
// anything else (usage on stderr, exit 2). Returns -1 to start the program, or the exit status.
int HandleArguments(int argc, char** argv, const char** record)
{
    if (argc == 2 && IsHelp(argv[1])) {
        std::fputs(kHelp, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc == 2 && IsVersion(argv[1])) {
        PrintVersion();
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // Name the first argument that is none of the options, or else the surplus option.
    const char* bad = nullptr;
    const char* surplus = nullptr;
    for (int i = 1; i < argc && bad == nullptr; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--record") == 0 || std::strncmp(arg, "--record=", 9) == 0) {
            const char* file = arg[8] == '=' ? arg + 9 : (i + 1 < argc ? argv[++i] : nullptr);
            if (file == nullptr || *file == '\0') {
                std::fprintf(stderr, "kesta: option '--record' needs a file\n%s", kUsage);
                return 2;
            }
            if (*record != nullptr && surplus == nullptr)
                surplus = arg;
            *record = file;
        } else if (IsHelp(arg) || IsVersion(arg)) {
            if (surplus == nullptr && (i > 1 || argc > 2))
                surplus = i > 1 ? arg : argv[2];
        } else {
            bad = arg;
        }
    }
    if (bad == nullptr && surplus == nullptr)
        return -1;
    if (bad != nullptr && bad[0] == '-')
        std::fprintf(stderr, "kesta: unknown option '%s'\n%s", bad, kUsage);
    else
        std::fprintf(stderr, "kesta: unexpected argument '%s'\n%s", bad != nullptr ? bad : surplus, kUsage);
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
    const char* record = nullptr;
    if (const int status = HandleArguments(argc, argv, &record); status >= 0)
        return status;
    if (std::string reason; record != nullptr && !kesta::StartRecording(record, &reason)) {
        std::fprintf(stderr, "kesta: cannot record to '%s': %s\n", record, reason.c_str());
        return 1;
    }
    kesta::InstallEndSignals();
    std::unique_ptr<kesta::IBackend> backend = ChooseBackend();
    if (!backend) {
        std::fprintf(stderr, "kesta: no display to show the window on\n");
        return 1;
    }
    if (record != nullptr) {
        int width = 0;
        int height = 0;
        backend->GetDisplaySize(&width, &height);
        kesta::RecordScreenSize(width, height);
        AfxSetIdleHook(kesta::FlushRecording);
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
    kesta::StopRecording();
    kesta::EndSignalsStopAsking();
    backend.reset();
    kesta::RaiseEndSignalIfAny();
    return code;
}
