#pragma once
// How many screen pixels a desktop pixel takes in each direction on this screen: a whole number
// from 1 to 4, chosen once at start from, first to last, the command line (--scale N), the
// environment (KESTA_SCALE), the window system's output scale, GDK_SCALE and the X resource
// Xft.dpi (divided by 96, rounded to the nearest, halves up); else 1. A screen too small to
// hold the desktop at that scale gets the largest smaller one that fits.

namespace kesta {

inline constexpr int kMaxScale = 4;
// The smallest screen, in desktop pixels, that a scale is allowed to leave.
inline constexpr int kMinDesktopWidth = 640;
inline constexpr int kMinDesktopHeight = 480;

// The scale as a user writes it: "1" to "4" exactly. 0 for anything else (empty, "0", "9",
// "x", "2.0", " 2").
int ParseScale(const char* text);

// Where each candidate comes from; 0 or null where there is none.
struct ScaleSources {
    int option = 0;                 // --scale, already parsed (ParseScale)
    int environment = 0;            // KESTA_SCALE, already parsed
    int output = 0;                 // the window system's output scale (Wayland)
    const char* gdkScale = nullptr; // GDK_SCALE as set: taken when ParseScale accepts it
    double dpi = 0;                 // Xft.dpi
};

struct ScaleChoice {
    int scale = 1;
    const char* from = "default"; // "--scale", "KESTA_SCALE", "output", "GDK_SCALE", "Xft.dpi"
};

ScaleChoice ChooseScale(const ScaleSources& sources);

// The largest scale up to `scale` at which a display of width x height screen pixels still
// holds kMinDesktopWidth x kMinDesktopHeight desktop pixels; 1 when none does.
int FitScale(int scale, int width, int height);

} // namespace kesta
