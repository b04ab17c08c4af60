/*
 * Measures and paints text as solid boxes, with sizes worked out from the point size in integer
 * arithmetic. Measuring and drawing share one advance and both skip UTF-8 continuation bytes, so a
 * measured width equals the distance the drawing pen moves. Nothing is kept between calls.
 */
#include "platform/BlockFont.h"

#include <algorithm>
#include <cstddef>

namespace kesta {

namespace {
// Adding 4 before dividing by 8 rounds to the nearest pixel: 12 points give 88 / 8 = 11.
int Advance(int pointSize) { return (7 * pointSize + 4) / 8; }
} // namespace

BackendFontMetrics BlockFontMetrics(int pointSize)
{
    return {(13 * pointSize + 4) / 8, (10 * pointSize + 4) / 8};
}

int BlockFontMeasure(int pointSize, const char* text)
{
    if (text == nullptr)
        return 0;
    int n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if ((*p & 0xC0) != 0x80) // one advance per UTF-8 character
            ++n;
    return n * Advance(pointSize);
}

void BlockFontDraw(int pointSize, const char* text, int x, int y, std::uint32_t color,
                   const BackendPixels& target, const BackendRect& clip)
{
    if (text == nullptr || target.pixels == nullptr)
        return;
    const int advance = Advance(pointSize);
    const int ascent = BlockFontMetrics(pointSize).ascent;
    const int cx0 = std::max({0, clip.x});
    const int cy0 = std::max({0, clip.y});
    const int cx1 = std::min(target.width, clip.x + clip.width);
    const int cy1 = std::min(target.height, clip.y + clip.height);
    int pen = x;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if ((*p & 0xC0) == 0x80)
            continue;
        if (*p != ' ') {
            // The ranges are half-open, so a box wholly outside the clip comes out empty and
            // writes nothing.
            const int gx0 = std::max(cx0, pen + 1);
            const int gx1 = std::min(cx1, pen + advance - 1);
            const int gy0 = std::max(cy0, y + 2);
            const int gy1 = std::min(cy1, y + ascent);
            for (int gy = gy0; gy < gy1; ++gy)
                for (int gx = gx0; gx < gx1; ++gx)
                    target.pixels[static_cast<std::ptrdiff_t>(gy) * target.pitch + gx] = color & 0x00FFFFFFu;
        }
        // Spaces and clipped characters move the pen too, which keeps later boxes in place.
        pen += advance;
    }
}

} // namespace kesta
