// libFuzzer entry: bytes -> a display size and a sequence of user input to the whole program.

#include <cstddef>
#include <cstdint>

#include "fuzz/ShellHarness.h"

using namespace kesta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RunShellInput(DecodeShellInput(data, size));
    return 0;
}
