#pragma once
// The block font: text without any font file. Every character advances 7 pixels (at 8 points,
// scaled with the size); a visible character is a solid box from column 1 to 5 and from row 2 to
// the baseline (row 10) of its cell; lines are 13 pixels high. The headless backend draws all its
// text with it, and the SDL backend falls back on it when the system has no font at all.

#include <cstdint>

#include "platform/Backend.h"

namespace kesta {

BackendFontMetrics BlockFontMetrics(int pointSize);
// One advance per UTF-8 character.
int BlockFontMeasure(int pointSize, const char* text);
// Writes `color` over the boxes, inside `clip` and the target only.
void BlockFontDraw(int pointSize, const char* text, int x, int y, std::uint32_t color,
                   const BackendPixels& target, const BackendRect& clip);

} // namespace kesta
