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
#include "platform/Scale.h"

CEmulatorApp theApp;

namespace {

constexpr const char* kUsage = "usage: kesta [--scale N] [--record FILE] | --help | --version\n";

constexpr const char* kHelp =
    "usage: kesta [--scale N] [--record FILE] | --help | --version\n"
    "\n"
    "Kesta emulates a windowing desktop inside one full-screen window. Without arguments it\n"
    "starts on the display (X11 or Wayland) and shows the menu bar Exit, New window, About;\n"
    "each New window adds an emulated window below it.\n"
    "\n"
    "  --scale N      show every desktop pixel as N x N screen pixels (N from 1 to 4)\n"
    "  --record FILE  write every event that reaches the desktop to FILE as a kesta-replay\n"
    "                 script, with its time; replay it with the --size its header names\n"
    "  -h, --help     print this text and exit\n"
    "  --version      print the version and exit\n"
    "\n"
    "The scale is the first of: --scale, KESTA_SCALE, the Wayland output's scale, GDK_SCALE,\n"
    "the X resource Xft.dpi divided by 96 and rounded (144 dpi gives 2), else 1. A screen\n"
    "smaller than 640x480 desktop pixels at that scale gets the largest scale that fits.\n"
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

// The command line: nothing, --scale N or --record FILE (start), --help or --version alone
// (print, exit 0), anything else (usage on stderr, exit 2). Returns -1 to start the program, or
// the exit status; *scale gets the option's scale, 0 without one.
int HandleArguments(int argc, char** argv, const char** record, int* scale)
{
    *scale = 0;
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
        } else if (std::strcmp(arg, "--scale") == 0 || std::strncmp(arg, "--scale=", 8) == 0) {
            const char* value = arg[7] == '=' ? arg + 8 : (i + 1 < argc ? argv[++i] : nullptr);
            if (value == nullptr) {
                std::fprintf(stderr, "kesta: option '--scale' needs a whole number from 1 to %d\n%s",
                             kesta::kMaxScale, kUsage);
                return 2;
            }
            const int parsed = kesta::ParseScale(value);
            if (parsed == 0) {
                std::fprintf(stderr, "kesta: --scale takes a whole number from 1 to %d, not '%s'\n",
                             kesta::kMaxScale, value);
                return 2;
            }
            if (*scale != 0 && surplus == nullptr)
                surplus = arg;
            *scale = parsed;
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

// KESTA_SCALE, when set and not empty, must be a scale: 0 when unset, -1 (said on stderr) when
// it is not one.
int EnvironmentScale()
{
    const char* value = std::getenv("KESTA_SCALE");
    if (value == nullptr || *value == '\0')
        return 0;
    const int scale = kesta::ParseScale(value);
    if (scale == 0) {
        std::fprintf(stderr, "kesta: KESTA_SCALE takes a whole number from 1 to %d, not '%s'\n",
                     kesta::kMaxScale, value);
        return -1;
    }
    return scale;
}

// The scale for this display (Scale.h); a fall back to a smaller one because the screen is too
// small is said once on stderr.
int ChooseScale(kesta::IBackend& backend, int option, int environment)
{
    kesta::ScaleSources sources;
    sources.option = option;
    sources.environment = environment;
    if (option == 0 && environment == 0) {
        const kesta::BackendScaleHint hint = backend.GetScaleHint();
        sources.output = hint.output;
        sources.gdkScale = std::getenv("GDK_SCALE");
        sources.dpi = hint.dpi;
    }
    const kesta::ScaleChoice choice = kesta::ChooseScale(sources);
    int width = 0;
    int height = 0;
    backend.GetDisplaySize(&width, &height);
    const int fits = kesta::FitScale(choice.scale, width, height);
    if (fits != choice.scale)
        std::fprintf(stderr, "kesta: a %dx%d screen is too small for scale %d (from %s): using scale %d\n",
                     width, height, choice.scale, choice.from, fits);
    return fits;
}

// An environment variable that names something: set and not empty.
const char* Named(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The one line said when no display could be reached: which ones were tried, by name, or that
// the variable naming one is not set.
void SayNoDisplay(bool triedWayland, bool triedX11)
{
    const char* wayland = Named("WAYLAND_DISPLAY");
    const char* x11 = Named("DISPLAY");
    if (!triedX11)
        std::fprintf(stderr, "kesta: cannot connect to the Wayland display %s\n",
                     wayland ? wayland : "wayland-0");
    else if (!triedWayland && x11)
        std::fprintf(stderr, "kesta: cannot open the X11 display %s\n", x11);
    else if (!triedWayland)
        std::fprintf(stderr, "kesta: cannot open an X11 display: DISPLAY is not set\n");
    else if (wayland && x11)
        std::fprintf(stderr, "kesta: cannot connect to the Wayland display %s, nor open the X11 display %s\n",
                     wayland, x11);
    else if (wayland)
        std::fprintf(stderr, "kesta: cannot connect to the Wayland display %s, and DISPLAY is not set\n",
                     wayland);
    else if (x11)
        std::fprintf(stderr, "kesta: cannot open the X11 display %s, and WAYLAND_DISPLAY is not set\n", x11);
    else
        std::fprintf(stderr, "kesta: no display: neither WAYLAND_DISPLAY nor DISPLAY is set\n");
}

// The backend chosen at start; null (with the one line that says why on stderr) when there is
// none to run on.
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
            SayNoDisplay(true, false);
            return nullptr;
        }
    }
    bool failed = false;
    std::unique_ptr<kesta::IBackend> x11 = kesta::CreateSdlBackend(&failed);
    if (!x11 && !failed)
        SayNoDisplay(any, true);
    return x11;
}

} // namespace

int main(int argc, char** argv)
{
    const char* record = nullptr;
    int optionScale = 0;
    if (const int status = HandleArguments(argc, argv, &record, &optionScale); status >= 0)
        return status;
    const int environmentScale = optionScale ? 0 : EnvironmentScale();
    if (environmentScale < 0)
        return 2;
    if (std::string reason; record != nullptr && !kesta::StartRecording(record, &reason)) {
        std::fprintf(stderr, "kesta: cannot record to '%s': %s\n", record, reason.c_str());
        return 1;
    }
    kesta::InstallEndSignals();
    std::unique_ptr<kesta::IBackend> backend = ChooseBackend();
    if (!backend)
        return 1;
    const int scale = ChooseScale(*backend, optionScale, environmentScale);
    AfxSetScale(scale);
    if (record != nullptr) {
        // The recording is in the desktop's pixels, whatever the scale.
        int width = 0;
        int height = 0;
        backend->GetDisplaySize(&width, &height);
        kesta::RecordScreenSize(width / scale, height / scale);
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
