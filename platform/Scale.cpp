/*
 * Settles the scale: ChooseScale takes the first source with a usable value, and FitScale lowers a
 * scale to suit the screen.
 */
#include "platform/Scale.h"

#include <algorithm>
#include <cmath>

namespace kesta {

int ParseScale(const char* text)
{
    // An empty string fails the '1' test, so text[1] is not read past its end.
    if (text == nullptr || text[0] < '1' || text[0] > '0' + kMaxScale || text[1] != '\0')
        return 0;
    return text[0] - '0';
}

ScaleChoice ChooseScale(const ScaleSources& sources)
{
    if (sources.option > 0)
        return {std::min(sources.option, kMaxScale), "--scale"};
    if (sources.environment > 0)
        return {std::min(sources.environment, kMaxScale), "KESTA_SCALE"};
    if (sources.output > 0)
        return {std::min(sources.output, kMaxScale), "output"};
    if (const int gdk = ParseScale(sources.gdkScale); gdk > 0)
        return {gdk, "GDK_SCALE"};
    if (sources.dpi > 0 && std::isfinite(sources.dpi)) {
        // 144 dpi gives 2, 143 gives 1. Clamping before the cast keeps huge values within int.
        const double ratio = std::floor(sources.dpi / 96.0 + 0.5);
        return {static_cast<int>(std::clamp(ratio, 1.0, static_cast<double>(kMaxScale))), "Xft.dpi"};
    }
    return {};
}

int FitScale(int scale, int width, int height)
{
    int s = std::clamp(scale, 1, kMaxScale);
    // Scale 3 on 1920x1080 leaves 640x360, too low, so 2 is returned.
    while (s > 1 && (width / s < kMinDesktopWidth || height / s < kMinDesktopHeight))
        --s;
    return s;
}

} // namespace kesta
