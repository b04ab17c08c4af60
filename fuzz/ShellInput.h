#pragma once
// The byte form of a shell fuzz input: what a user does to the running program on a display
// of some size, and its translation to and from a small script.
//
// Layout: one flags byte (bits 0-1 display size form: 0 small, two u16: 1 + v % 640 and
// 1 + v % 480; 1 any, two u16: 1 + v^3 / 2^36; 2 1024 x 768; 3 800 x 600), then steps until the
// bytes run out; a truncated step at the end is dropped. A step is one byte, (b & 0x7F) % 13
// choosing the kind, bit 7 a variant, and the operands its kind takes:
//
//   new, about, exit         Alt+N, Alt+A, Alt+X
//   ctrlf4                   Ctrl+F4 (variant: with Shift as well)
//   chord KEY MODS           KEY pressed and released with the MOD_* bits held (u8, u8)
//   keydown KEY, keyup KEY   one key event (u8)
//   keystate KEY             the live state only, no event (u8; variant: down)
//   move, down, up           pointer over the frame or, variant, the other window (the About
//                            box), at X Y in that window's coordinates (i16, i16); down and up
//                            take BUTTON (u8: 1 + v % 3; down: bit 2 for a double click)
//   display W H              the display changes size (u16, u16 in the "any" form)
//   drag X0 Y0 X1 Y1         press, move and release in the view's coordinates (i16 each);
//                            variant, aimed: a byte names an emulated window and a corner of
//                            its full extent as for the desktop target, the press is at
//                            (X0, Y0) from that corner and the release at 8 x (X1, Y1) from
//                            it (i8 each)
//
// KEY is an index into a table of the keys that matter to the shell (ShellKey).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kesta {

enum class ShellOp {
    New,
    About,
    Exit,
    CtrlF4,
    Chord,
    KeyDown,
    KeyUp,
    KeyState,
    Move,
    Down,
    Up,
    Display,
    Drag
};

struct ShellStep {
    ShellOp op = ShellOp::New;
    bool variant = false; // Shift with Ctrl+F4, down for keystate, the other window for the mouse,
                          // aimed for a drag
    int v[4] = {0, 0, 0, 0};
    int aim = 0; // an aimed drag's window place from the top * 4 + corner
};

struct ShellFuzzInput {
    int width = 1024;
    int height = 768;
    std::vector<ShellStep> steps;
};

// The virtual-key code of a key index (taken modulo the table's size), and back (-1: none).
int ShellKey(int index);
int ShellKeyIndex(int vk);

ShellFuzzInput DecodeShellInput(const std::uint8_t* data, std::size_t size);
bool EncodeShellInput(const ShellFuzzInput& input, std::vector<std::uint8_t>* bytes);

// Script form: "#size WxH", then one step a line as in the table above, KEY as a virtual-key
// code, the variants as "ctrlshiftf4", "keystate KEY 0|1", "move|down|up box ..." and
// "drag @PLACE.CORNER ...".
std::string ShellStepText(const ShellStep& step);
std::string ShellInputScript(const ShellFuzzInput& input);
bool ParseShellInputScript(const std::string& text, ShellFuzzInput* input, std::string* error);

} // namespace kesta
