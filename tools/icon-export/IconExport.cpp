// kesta-icon-export: writes one image of the application icon as an RGBA PNG, for the icon
// theme that `cmake --install` fills. Usage: kesta-icon-export SIZE OUT.png
// Transparent pixels (the icon's mask) get alpha 0, all others alpha 255.

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/Icon.h"
#include "app/Resource.h"
#include "platform/Resources.h"

namespace {

const IconResource* ApplicationIcon()
{
    for (const IconResource& icon : MainIcons())
        if (icon.nID == IDR_MAINFRAME)
            return &icon;
    return nullptr;
}

// The palette index of one pixel, or -1 where the mask makes it transparent or the row is bad.
int PaletteIndex(const IconImage& image, int x, int y)
{
    const char* row = image.rows[static_cast<size_t>(y)];
    if (std::strlen(row) < static_cast<size_t>(image.width))
        return -1;
    char c = row[x];
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool WritePng(const IconResource& icon, const IconImage& image, const char* path)
{
    FILE* file = std::fopen(path, "wb");
    if (!file) {
        std::fprintf(stderr, "kesta-icon-export: cannot write %s\n", path);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::fprintf(stderr, "kesta-icon-export: libpng failed on %s\n", path);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
        PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(image.width) * 4);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            int index = PaletteIndex(image, x, y);
            png_byte* px = &row[static_cast<size_t>(x) * 4];
            if (index < 0 || static_cast<size_t>(index) >= icon.palette.size()) {
                px[0] = px[1] = px[2] = px[3] = 0;
                continue;
            }
            COLORREF c = icon.palette[static_cast<size_t>(index)];
            px[0] = static_cast<png_byte>(GetRValue(c));
            px[1] = static_cast<png_byte>(GetGValue(c));
            px[2] = static_cast<png_byte>(GetBValue(c));
            px[3] = 255;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(file) != 0) {
        std::fprintf(stderr, "kesta-icon-export: cannot write %s\n", path);
        return false;
    }
    return true;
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
            std::fprintf(
                stderr, "kesta-icon-export: the %ldx%ld image has %zu rows\n", size, size, image.rows.size());
            return 1;
        }
        return WritePng(*icon, image, argv[2]) ? 0 : 1;
    }
    std::fprintf(stderr, "kesta-icon-export: the icon has no %ldx%ld image\n", size, size);
    return 1;
}
