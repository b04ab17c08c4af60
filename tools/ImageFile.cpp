#include "tools/ImageFile.h"

#include <png.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool EndsWith(const std::string& path, const char* ending)
{
    const std::size_t n = std::strlen(ending);
    if (path.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != ending[i])
            return false;
    return true;
}

// Bytes in the order R, G, B (and A from the top byte when alpha is kept).
std::vector<unsigned char> ToBytes(const std::vector<std::uint32_t>& pixels, bool alpha)
{
    const std::size_t n = alpha ? 4 : 3;
    std::vector<unsigned char> bytes(pixels.size() * n);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        bytes[n * i] = static_cast<unsigned char>(pixels[i] >> 16);
        bytes[n * i + 1] = static_cast<unsigned char>(pixels[i] >> 8);
        bytes[n * i + 2] = static_cast<unsigned char>(pixels[i]);
        if (alpha)
            bytes[n * i + 3] = static_cast<unsigned char>(pixels[i] >> 24);
    }
    return bytes;
}

bool WritePpm(std::FILE* file, int width, int height, const std::vector<unsigned char>& rgb)
{
    return std::fprintf(file, "P6\n%d %d\n255\n", width, height) > 0 &&
           std::fwrite(rgb.data(), 1, rgb.size(), file) == rgb.size();
}

bool WritePng(std::FILE* file, int width, int height, const std::vector<unsigned char>& bytes,
              bool alpha, std::string* reason)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    const int ok = png_image_write_to_stdio(&image, file, 0, bytes.data(), 0, nullptr);
    // A failed write leaves errno, which says more than libpng's message.
    if (!ok && errno == 0 && image.message[0] != '\0')
        *reason = image.message;
    png_image_free(&image);
    return ok != 0;
}

} // namespace

EImageFormat ImageFormatFromPath(const std::string& path)
{
    if (EndsWith(path, ".ppm"))
        return EImageFormat::Ppm;
    if (EndsWith(path, ".png"))
        return EImageFormat::Png;
    return EImageFormat::Unknown;
}

namespace {

// Opens the file, lets `write` fill it, and closes it; a failure at any step is a failure.
template <typename Write>
bool WriteFile(const std::string& path, std::string* reason, Write write)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        *reason = std::strerror(errno);
        return false;
    }
    errno = 0;
    bool ok = write(file);
    if (std::fflush(file) != 0)
        ok = false;
    int error = errno;
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok && reason->empty())
        *reason = std::strerror(error != 0 ? error : EIO);
    return ok;
}

bool SizeMatches(int width, int height, const std::vector<std::uint32_t>& pixels)
{
    return width > 0 && height > 0 &&
           pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

} // namespace

bool WriteImageFile(const std::string& path, int width, int height,
                    const std::vector<std::uint32_t>& pixels, std::string* reason)
{
    reason->clear();
    const EImageFormat format = ImageFormatFromPath(path);
    if (format == EImageFormat::Unknown || !SizeMatches(width, height, pixels)) {
        *reason = "not a .ppm or .png image of the given size";
        return false;
    }
    const std::vector<unsigned char> rgb = ToBytes(pixels, false);
    return WriteFile(path, reason, [&](std::FILE* file) {
        return format == EImageFormat::Ppm ? WritePpm(file, width, height, rgb)
                                           : WritePng(file, width, height, rgb, false, reason);
    });
}

bool WritePngWithAlpha(const std::string& path, int width, int height,
                       const std::vector<std::uint32_t>& pixels, std::string* reason)
{
    reason->clear();
    if (!SizeMatches(width, height, pixels)) {
        *reason = "not an image of the given size";
        return false;
    }
    const std::vector<unsigned char> rgba = ToBytes(pixels, true);
    return WriteFile(path, reason,
                     [&](std::FILE* file) { return WritePng(file, width, height, rgba, true, reason); });
}
