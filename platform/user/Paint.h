#pragma once
// Invalidation and paint: invalid areas, the paint message generated when nothing else is
// queued, the erase at the start of a paint, the device contexts of GetDC, and presenting.

#include <functional>

#include "platform/user/Windows.h"
#include "surface/PixelTarget.h"

namespace afx {

// client null: the whole client area. The children under it are invalid too, except `skip`.
void Invalidate(HWND h, const CRect* client, bool erase, HWND skip = nullptr);
void InvalidateFrame(HWND h); // non-client and client, the window and its children
void InvalidateScreenRect(HWND top, const CRect& screen); // every window of top under it
HWND FindPaintWindow();
CRect BeginPaint(HWND h); // erases and validates; returns the painted area
void UpdateNow(HWND h);
void PresentPending();
// `area` (top-level pixel coordinates) of the top-level was drawn on, by `by` or by the window
// system itself (null): it is presented with the next PresentPending, and the other device
// contexts on those pixels learn that their pixels changed under them.
void MarkDrawn(HWND top, const CRect& area, const CPixelTarget* by = nullptr);
// The same for what the program drew through a device context (`by`): on a dense screen that
// area is copied from the desktop pixels to the screen's (user/Scaled.h).
void MarkProgramDrawn(HWND top, const CRect& area, const CPixelTarget* by);
// What the program drew through the top-level's device contexts since it was last taken is
// marked drawn with MarkProgramDrawn. The present does it, and on a dense screen the window
// system's own drawing does it first, so that its pixels stay above the program's earlier ones.
void TakeDrawn(HWND top);
// The top-level's pixels may all be new (resized, exposed): its next present, whatever causes
// it, shows all of them.
void MarkAllDrawn(HWND top);
// True once drawing could not get its pixels (GetStorageFailures): the failure has been reported
// to the handler (or on stderr without one) and the loop asked to end with exit code 1.
bool DrawingLost();
void SetDrawingLostHandler(std::function<void(int width, int height)> handler);
void PaintReset();
void RefreshTargets(HWND top); // the top-level's pixels moved or resized
void DcsForget(HWND h);        // h and its subtree are being destroyed: their contexts go blank
void DcsTerm();                // deletes every context left

} // namespace afx
