#pragma once
// What the window system should get as Kesta's icon: icon 128's 32 x 32 image as 0xAARRGGBB
// words, opaque palette colours where the icon is drawn and 0 (transparent) where its mask is set.

#include <cstdint>
#include <vector>

#include "app/Icon.h"
#include "platform/Resources.h"

inline std::vector<std::uint32_t> ExpectedWindowIcon()
{
    const IconResource& icon = MainIcons().front();
    for (const IconImage& image : icon.images) {
        if (image.width != 32 || image.height != 32)
            continue;
        std::vector<std::uint32_t> pixels;
        for (const char* row : image.rows)
            for (int x = 0; x < 32; ++x) {
                const char c = row[x];
                if (c == '.') {
                    pixels.push_back(0);
                    continue;
                }
                const int index = c <= '9' ? c - '0' : c - 'A' + 10;
                const COLORREF color = icon.palette[static_cast<std::size_t>(index)];
                pixels.push_back(0xFF000000u | (static_cast<std::uint32_t>(GetRValue(color)) << 16) |
                                 (static_cast<std::uint32_t>(GetGValue(color)) << 8) |
                                 static_cast<std::uint32_t>(GetBValue(color)));
            }
        return pixels;
    }
    return {};
}
