// libFuzzer entry: bytes -> a screen size and a sequence of desktop calls, checked after each.

#include <cstddef>
#include <cstdint>

#include "fuzz/DesktopHarness.h"

using namespace kesta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RunDesktopInput(DecodeDesktopInput(data, size));
    return 0;
}
