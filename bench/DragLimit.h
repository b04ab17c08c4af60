#pragma once
// The least a title-bar drag step can cost: memcpy of what it must move. The saved block goes
// back to the old place and the block at the new place is saved (two copies of the saved size),
// and the rectangles the step damaged go to the screen. On a dense screen of scale S the screen
// is S times the back buffer each way, and so is every damaged rectangle copied to it.

#include <algorithm>
#include <cstring>

#include "bench/Surfaces.h"
#include "surface/Damage.h"

namespace kesta::bench {

class DragLimit {
public:
    DragLimit(int width, int height, int saveWidth, int saveHeight, int scale = 1)
        : m_scale(scale),
          m_back(width, height),
          m_screen(width * scale, height * scale),
          m_source(scale == 1 ? 1 : width * scale, scale == 1 ? 1 : height * scale),
          m_saved(saveWidth, saveHeight)
    {
    }

    void Run(int oldX, int oldY, int newX, int newY, const CDamage& damage)
    {
        Copy(m_back, oldX, oldY, m_saved, 0, 0, m_saved.width, m_saved.height);
        Copy(m_saved, 0, 0, m_back, newX, newY, m_saved.width, m_saved.height);
        // Unscaled, the screen's rectangles come from the back buffer; scaled, from a buffer of
        // the screen's size, so that each is one plain copy of the magnified size.
        Pixels& source = m_scale == 1 ? m_back : m_source;
        const int s = m_scale;
        for (int i = 0; i < damage.Count(); ++i) {
            const CDamageRect& r = damage[i];
            const int x = static_cast<int>(r.x0) * s, y = static_cast<int>(r.y0) * s;
            Copy(m_screen, x, y, source, x, y, static_cast<int>(r.x1 - r.x0) * s,
                 static_cast<int>(r.y1 - r.y0) * s);
        }
    }

private:
    // A w x h block, clipped to both buffers the way the surface clips it.
    static void Copy(Pixels& to, int tx, int ty, Pixels& from, int fx, int fy, int w, int h)
    {
        const int x0 = std::max({0, tx, tx - fx}), y0 = std::max({0, ty, ty - fy});
        const int x1 = std::min({to.width, tx + w, tx - fx + from.width});
        const int y1 = std::min({to.height, ty + h, ty - fy + from.height});
        for (int y = y0; y < y1; ++y) {
            std::memcpy(to.Row(y) + x0, from.Row(y - ty + fy) + (x0 - tx + fx),
                        static_cast<std::size_t>(x1 - x0) * 4);
        }
    }

    int m_scale;
    Pixels m_back;
    Pixels m_screen;
    Pixels m_source; // the scaled screen's source; unused (1 x 1) at scale 1
    Pixels m_saved;
};

} // namespace kesta::bench
