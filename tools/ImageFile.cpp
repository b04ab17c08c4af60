#include "tools/ImageFile.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kesta {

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

bool WritePng(std::FILE* file, int width, int height, const std::vector<unsigned char>& bytes, bool alpha,
              std::string* reason)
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

ImageFormat ImageFormatFromPath(const std::string& path)
{
    if (EndsWith(path, ".ppm"))
        return ImageFormat::Ppm;
    if (EndsWith(path, ".png"))
        return ImageFormat::Png;
    return ImageFormat::Unknown;
}

namespace {

// Where a complete image goes: beside the target (a symbolic link's target) under a name of its
// own, renamed over the target once written. Empty when the target is there but is not a plain
// file (a device, a pipe): such a target is written in place.
std::string TemporaryBeside(std::string* target)
{
    struct stat info {};
    if (lstat(target->c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* real = realpath(target->c_str(), nullptr)) {
            *target = real;
            std::free(real);
        }
    }
    if (stat(target->c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return {};
    static unsigned counter = 0;
    const std::size_t slash = target->rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : target->substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? *target : target->substr(slash + 1);
    return dir + "." + name + ".part-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// Lets `write` fill the file and closes it; a failure at any step is a failure. The image is
// written to a temporary file first, so a failure leaves an existing file as it was and no
// partial one beside it.
template <typename Write>
bool WriteFile(const std::string& path, std::string* reason, Write write)
{
    std::string target = path;
    const std::string temporary = TemporaryBeside(&target);
    const std::string& written = temporary.empty() ? target : temporary;
    std::FILE* file = nullptr;
    if (temporary.empty()) {
        file = std::fopen(written.c_str(), "wb");
    } else {
        const int fd = open(written.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        file = fd < 0 ? nullptr : fdopen(fd, "wb");
        if (fd >= 0 && file == nullptr)
            close(fd);
    }
    if (file == nullptr) {
        *reason = std::strerror(errno);
        if (!temporary.empty())
            unlink(temporary.c_str());
        return false;
    }
    errno = 0;
    bool ok = write(file);
    if (std::fflush(file) != 0)
        ok = false;
    int error = errno;
    // A file system may report that it is full only when the data reaches it.
    if (ok && !temporary.empty() && fsync(fileno(file)) != 0) {
        ok = false;
        error = errno;
    }
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && !temporary.empty() && std::rename(temporary.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok && !temporary.empty())
        unlink(temporary.c_str());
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

bool WriteImageFile(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels,
                    std::string* reason)
{
    reason->clear();
    const ImageFormat format = ImageFormatFromPath(path);
    if (format == ImageFormat::Unknown || !SizeMatches(width, height, pixels)) {
        *reason = "not a .ppm or .png image of the given size";
        return false;
    }
    std::vector<unsigned char> rgb;
    try {
        rgb = ToBytes(pixels, false);
    } catch (const std::bad_alloc&) {
        *reason = std::strerror(ENOMEM);
        return false;
    }
    return WriteFile(path, reason, [&](std::FILE* file) {
        return format == ImageFormat::Ppm ? WritePpm(file, width, height, rgb)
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
    std::vector<unsigned char> rgba;
    try {
        rgba = ToBytes(pixels, true);
    } catch (const std::bad_alloc&) {
        *reason = std::strerror(ENOMEM);
        return false;
    }
    return WriteFile(path, reason,
                     [&](std::FILE* file) { return WritePng(file, width, height, rgba, true, reason); });
}

bool WriteBytesFile(const std::string& path, const void* data, std::size_t size, std::string* reason)
{
    reason->clear();
    return WriteFile(path, reason,
                     [&](std::FILE* file) { return size == 0 || std::fwrite(data, 1, size, file) == size; });
}

} // namespace kesta
