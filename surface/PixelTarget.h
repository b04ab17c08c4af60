#pragma once
// Pixels owned by somebody else that a surface draws into: a real window's client area, or the
// screen of a test or of kesta-replay. The owner keeps the target alive as long as any surface
// made on it, and may change pixels, size and pitch between operations (a window resized).

#include <cstdint>
#include <vector>

#include "surface/Damage.h"
#include "surface/Gdi.h"

struct CPixelTarget {
    std::uint32_t* pixels = nullptr; // 0x00RRGGBB, row after row
    int width = 0;                   // visible pixels per row
    int height = 0;                  // rows
    int pitch = 0;                   // pixels from one row to the next (>= width)
    int screenWidth = 0;             // what GetDeviceCaps(HORZRES) reports on the surface
    int screenHeight = 0;            // what GetDeviceCaps(VERTRES) reports
    std::uint64_t blits = 0;         // block copies made into the target (presentations)
    std::uint64_t writes = 0;        // every drawing operation that reached the target
    // The owner counts here every change to the pixels that no surface on this target made:
    // another target on the same pixels drew, the window was resized, the pixels were replaced.
    // A picture kept on the target is then copied whole again (see CDC::GetStamp).
    std::uint64_t changes = 0;
    CDamage damage; // what surfaces on the target wrote since the owner last cleared it
};

// A surface that draws into `target` (the caller owns both; DeleteDC releases the surface).
HDC CreateTargetDC(CPixelTarget* target);

// Copies every pixel of the surface (0x00RRGGBB, row after row, no padding; black where an
// image was never written) and its size. FALSE for a null or empty surface.
BOOL ReadSurfacePixels(HDC hDC, int* width, int* height, std::vector<std::uint32_t>* pixels);

// Images get their pixel storage when first drawn into. When it cannot be had (no memory, or
// beyond the size an image may have), that drawing is missing from the image: the program's
// picture is wrong from then on. `count` says how often that happened in this process, and
// width x height is the size of the last image it happened to.
struct CStorageFailures {
    std::uint64_t count = 0;
    int width = 0;
    int height = 0;
};
CStorageFailures GetStorageFailures();
