#pragma once
// The byte form of a desktop fuzz input, and its translation to and from replay scripts.
//
// Layout: one flags byte, the screen size, optionally the process-wide state, then commands
// until the bytes run out. A truncated command at the end is dropped, so every byte string is
// a valid input.
//
//   flags        bits 0-1 size form: 0 small (two u16: 1 + v % 360, 1 + v % 310, around and
//                below the cascade's limits), 1 any (two u16: 1 + v^3 / 2^36 each, 1..4096,
//                small sizes more often, since a big screen costs a lot per command),
//                2 1024 x 768, 3 800 x 600 (no size bytes); bit 2: the process-wide state follows
//   state        the cascade counter (i32, bit 0 cleared: both counters start at 10 and grow
//                by 50 together, so only even values, equal on both axes, ever occur) and the
//                random state (u32), little-endian
//   command      one byte: (b & 0x3F) % 7 is new, close, paint, down, move, up, event;
//                bit 7 chooses wide operands. down / move / up take X and Y, as i16 each, or
//                wide as i32 each taken modulo 1000001 (so -1000000..1000000); with bit 6 they
//                are aimed: a byte first names a window (bits 0-5: its place from the top of
//                the stack, modulo the stack's size) and a corner of its full extent (bits
//                6-7: top left, top right, bottom left, bottom right), and X and Y are offsets
//                from that corner, i8 each or wide i16, so that edges, buttons and grips are
//                hit often. event takes its code as one i8, or wide as any i32.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/replay/Script.h"

namespace kesta {

inline constexpr int kFuzzMaxScreen = 4096;

// A command, with an aim for a pointer command whose X and Y are offsets from a window corner.
struct DesktopFuzzCommand {
    ReplayCommand command;
    int aim = -1; // -1, or the window's place from the top * 4 + the corner
};

struct DesktopFuzzInput {
    int width = 1024;
    int height = 768;
    bool seeded = false; // the process-wide state below replaces the start values
    int cascade = 10;    // g_cascadeX and g_cascadeY
    std::uint32_t randState = 1;
    std::vector<DesktopFuzzCommand> commands;
};

// A screen side of 1..4096 from a u16, small sides more often; and the smallest u16 that
// gives `size` (-1 for none).
int FuzzAnySize(std::uint32_t v);
long FuzzAnySizeCode(int size);

DesktopFuzzInput DecodeDesktopInput(const std::uint8_t* data, std::size_t size);

// Bytes that decode to `input`; false when a size or an operand has no byte form.
bool EncodeDesktopInput(const DesktopFuzzInput& input, std::vector<std::uint8_t>* bytes);

// One command as a script line, without the line end: an aimed one as "down @PLACE.CORNER DX DY".
std::string DesktopCommandText(const DesktopFuzzCommand& command);

// A script of the input: "#size WxH" and "#state ..." comment lines, then one command a line.
// Without aimed commands and codes beyond the replay tool's number limit it is a replay script.
std::string DesktopInputScript(const DesktopFuzzInput& input);

// Reads a script as DesktopInputScript writes it (the comment lines are optional: 1024 x 768
// and the start state otherwise). False with a message in *error for a bad script.
bool ParseDesktopInputScript(const std::string& text, DesktopFuzzInput* input, std::string* error);

} // namespace kesta
