// kesta-icon-export: writes the application icon at one size as an RGBA PNG, for the icon
// theme that `cmake --install` fills. Usage: kesta-icon-export SIZE OUT.png
// Transparent pixels (the icon's mask) get alpha 0, all others alpha 255. A size the icon has
// no image of is made from one that it has, every pixel kept whole (IconPixelsAtSize).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Icon.h"
#include "app/Resource.h"
#include "platform/Resources.h"
#include "tools/ImageFile.h"

using namespace kesta;

namespace {

const IconResource* ApplicationIcon()
{
    for (const IconResource& icon : MainIcons())
        if (icon.nID == IDR_MAINFRAME)
            return &icon;
    return nullptr;
}

bool WritePng(const std::vector<std::uint32_t>& pixels, int size, const char* path)
{
    std::string reason;
    if (WritePngWithAlpha(path, size, size, pixels, &reason))
        return true;
    std::fprintf(stderr, "kesta-icon-export: cannot write %s: %s\n", path, reason.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kesta-icon-export SIZE OUT.png\n");
        return 2;
    }
    char* end = nullptr;
    long size = std::strtol(argv[1], &end, 10);
    if (!end || *end || size <= 0) {
        std::fprintf(stderr, "kesta-icon-export: bad size \"%s\"\n", argv[1]);
        return 2;
    }
    const IconResource* icon = ApplicationIcon();
    if (!icon) {
        std::fprintf(stderr, "kesta-icon-export: the program has no icon\n");
        return 1;
    }
    for (const IconImage& image : icon->images) {
        if (image.rows.size() != static_cast<size_t>(image.height)) {
            std::fprintf(stderr, "kesta-icon-export: the %dx%d image has %zu rows\n", image.width,
                         image.height, image.rows.size());
            return 1;
        }
    }
    if (size > 4096) {
        std::fprintf(stderr, "kesta-icon-export: %ld is larger than 4096\n", size);
        return 2;
    }
    const std::vector<std::uint32_t> pixels = IconPixelsAtSize(icon, static_cast<int>(size));
    if (pixels.empty()) {
        std::fprintf(stderr, "kesta-icon-export: the icon has no image\n");
        return 1;
    }
    return WritePng(pixels, static_cast<int>(size), argv[2]) ? 0 : 1;
}
