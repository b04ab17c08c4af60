#pragma once
// The guarded screen with a surface drawing into it, on a grey that no test draws with.

#include "surface/DC.h"
#include "tools/offscreen/GuardedScreen.h"

struct GuardedScreen : kesta::GuardedScreen {
    GuardedScreen(int w, int h, COLORREF fill = RGB(128, 128, 128))
        : kesta::GuardedScreen(w, h, PixelFromColor(fill))
    {
        dc.Attach(CreateTargetDC(&target));
    }
    CDC dc;
};
