// kesta-icon-export: writes one image of the application icon as an RGBA PNG, for the icon
// theme that `cmake --install` fills. Usage: kesta-icon-export SIZE OUT.png
// Transparent pixels (the icon's mask) get alpha 0, all others alpha 255.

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

bool WritePng(const IconResource& icon, const IconImage& image, const char* path)
{
    std::string reason;
    if (WritePngWithAlpha(path, image.width, image.height, IconPixels(&icon, image.width), &reason))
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
        if (image.width != size || image.height != size)
            continue;
        if (image.rows.size() != static_cast<size_t>(image.height)) {
            std::fprintf(stderr, "kesta-icon-export: the %ldx%ld image has %zu rows\n", size, size,
                         image.rows.size());
            return 1;
        }
        return WritePng(*icon, image, argv[2]) ? 0 : 1;
    }
    std::fprintf(stderr, "kesta-icon-export: the icon has no %ldx%ld image\n", size, size);
    return 1;
}
