// A whole run of the program on the headless backend, from start to "E&xit" with windows open
// (and moved, resized, collapsed, one closed, the About box shown), gives back all it took:
// LeakSanitizer finds nothing under AddressSanitizer, and the heap returns to where it was
// otherwise.

#include <gtest/gtest.h>

#include <string>

#include "HeapInUse.h"
#include "fuzz/ShellHarness.h"

using namespace kesta;

#ifdef KESTA_HEAP_ASAN
extern "C" int __lsan_do_recoverable_leak_check();
#endif

namespace {

constexpr const char* kSession = R"(#size 1024x768
new
new
new
drag 220 170 400 300
drag 391 363 600 560
drag 272 113 272 113
about
chord 13 0
new
ctrlf4
new
exit
)";

void RunSession()
{
    ShellFuzzInput input;
    std::string error;
    ASSERT_TRUE(ParseShellInputScript(kSession, &input, &error)) << error;
    RunShellInput(input);
}

TEST(Leaks, WholeRunToExitWithWindowsOpenGivesEverythingBack)
{
    RunSession(); // the first run may set up what lives as long as the process
    const std::size_t before = HeapInUse();
    RunSession();
#ifdef KESTA_HEAP_ASAN
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "LeakSanitizer reported leaks above";
#endif
    EXPECT_LE(HeapInUse(), before + 4096);
}

} // namespace
