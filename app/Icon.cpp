// Icon 128: four overlapping windows cascading from the top left to the bottom right, each
// edged in black with a blue title bar, their client areas yellow, cyan, red and green from the
// back to the front. 16 colours (palette indices as hex digits), '.' transparent (masked).

#include "app/Icon.h"

#include "app/Resource.h"
#include "platform/Resources.h"

namespace {

// The 16 standard colours, in their usual order.
// The palette in rows of four and the images one row of pixels a line, as they are drawn.
// clang-format off
constexpr COLORREF kPalette[16] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};

constexpr const char* kRows32[32] = {
    "................................",
    "00000000000000000...............",
    "04444444444444440...............",
    "04444444444444440...............",
    "04444444444444440...............",
    "0BBBBBBBBBBBBBBB0...............",
    "0BBBB00000000000000000..........",
    "0BBBB04444444444444440..........",
    "0BBBB04444444444444440..........",
    "0BBBB04444444444444440..........",
    "0BBBB0EEEEEEEEEEEEEEE0..........",
    "0BBBB0EEEE00000000000000000.....",
    "0BBBB0EEEE04444444444444440.....",
    "0BBBB0EEEE04444444444444440.....",
    "0BBBB0EEEE04444444444444440.....",
    "000000EEEE09999999999999990.....",
    ".....0EEEE0999900000000000000000",
    ".....0EEEE0999904444444444444440",
    ".....0EEEE0999904444444444444440",
    ".....0EEEE0999904444444444444440",
    ".....00000099990AAAAAAAAAAAAAAA0",
    "..........099990AAAAAAAAAAAAAAA0",
    "..........099990AAAAAAAAAAAAAAA0",
    "..........099990AAAAAAAAAAAAAAA0",
    "..........099990AAAAAAAAAAAAAAA0",
    "..........000000AAAAAAAAAAAAAAA0",
    "...............0AAAAAAAAAAAAAAA0",
    "...............0AAAAAAAAAAAAAAA0",
    "...............0AAAAAAAAAAAAAAA0",
    "...............0AAAAAAAAAAAAAAA0",
    "...............00000000000000000",
    "................................",
};

constexpr const char* kRows16[16] = {
    "0000000000......",
    "0444444440......",
    "0B0000000000....",
    "0B0444444440....",
    "0B0E0000000000..",
    "0B0E0444444440..",
    "0B0E090000000000",
    "0B0E090444444440",
    "000E090AAAAAAAA0",
    "..0E090AAAAAAAA0",
    "..00090AAAAAAAA0",
    "....090AAAAAAAA0",
    "....000AAAAAAAA0",
    "......0AAAAAAAA0",
    "......0000000000",
    "................",
};

// clang-format on
constexpr IconImage kImages[] = {
    {32, 32, kRows32},
    {16, 16, kRows16},
};

constexpr IconResource kIcons[] = {{IDR_MAINFRAME, kPalette, kImages}};

} // namespace

std::span<const IconResource> MainIcons() { return kIcons; }
