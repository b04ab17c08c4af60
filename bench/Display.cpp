// The display of the benchmarks that present: DISPLAY when it is set, or else a private Xvfb of
// 3840 x 2160 started with the end-to-end tests' launcher and ended with the process.

#include "bench/Display.h"

#include <cstdlib>
#include <string>

#if KESTA_BENCH_XVFB
#include "tests/e2e/XSession.h"
#endif

namespace kesta::bench {

bool EnsureDisplay(std::string* why)
{
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0')
        return true;
#if KESTA_BENCH_XVFB
    static e2e::XSession server;
    static bool started = false;
    static std::string failure;
    if (!started && failure.empty()) {
        char dir[] = "/tmp/kesta-bench-XXXXXX";
        if (mkdtemp(dir) == nullptr) {
            failure = "no folder for Xvfb's log";
        } else if (server.Start(3840, 2160, dir)) {
            setenv("DISPLAY", server.DisplayName().c_str(), 1);
            started = true;
        } else {
            failure = server.Error() + " (is the xvfb package installed?)";
        }
    }
    if (!started)
        *why = failure;
    return started;
#else
    *why = "DISPLAY is not set, and this build has no Xvfb launcher (the tests are off)";
    return false;
#endif
}

} // namespace kesta::bench
