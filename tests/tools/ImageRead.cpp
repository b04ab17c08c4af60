/*
 * Loads a PPM or a PNG file into the same CDecodedImage form, so images from both formats can be
 * compared pixel by pixel. ReadPpm checks the header and length itself, while ReadPng leaves
 * decoding to libpng. Each one sets width and height only after its checks have passed and then
 * has FromRgb fill the pixels, so a failed read leaves the caller's image as it was.
 */
#include "tests/tools/ImageRead.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace {

// Width and height must be set already, and rgb must hold 3 * width * height bytes from offset on;
// nothing is checked here.
void FromRgb(const std::string& rgb, std::size_t offset, CDecodedImage* image)
{
    image->pixels.resize(static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height));
    for (std::size_t i = 0; i < image->pixels.size(); ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(&rgb[offset + 3 * i]);
        // Bytes 11 22 33 become 0x112233, with the top byte zero.
        image->pixels[i] = (std::uint32_t {p[0]} << 16) | (std::uint32_t {p[1]} << 8) | p[2];
    }
}

} // namespace

std::string ReadFileBytes(const std::string& path)
{
    std::string bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    char chunk[65536];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, n);
    std::fclose(file);
    return bytes;
}

bool ReadPpm(const std::string& path, CDecodedImage* image)
{
    const std::string text = ReadFileBytes(path);
    int width = 0;
    int height = 0;
    int maxval = 0;
    // %n adds nothing to sscanf's result, hence the comparison with 3.
    int consumed = 0;
    // One whitespace byte ends the header; the pixel bytes follow at once.
    if (std::sscanf(text.c_str(), "P6 %d %d %d%n", &width, &height, &maxval, &consumed) != 3 ||
        static_cast<std::size_t>(consumed) >= text.size() || text[consumed] != '\n' || maxval != 255 ||
        width <= 0 || height <= 0)
        return false;
    const std::size_t offset = static_cast<std::size_t>(consumed) + 1;
    // The length must match exactly: a 1x2 image with an 11-byte header has 17 bytes, and a short
    // or a longer file is refused.
    if (text.size() != offset + 3 * static_cast<std::size_t>(width) * height)
        return false;
    image->width = width;
    image->height = height;
    FromRgb(text, offset, image);
    return true;
}

bool ReadPng(const std::string& path, CDecodedImage* image)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return false;
    png.format = PNG_FORMAT_RGB;
    // PNG_IMAGE_SIZE depends on the format, so that has to be set first.
    std::string rgb(PNG_IMAGE_SIZE(png), '\0');
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    image->width = static_cast<int>(png.width);
    image->height = static_cast<int>(png.height);
    FromRgb(rgb, 0, image);
    return true;
}
