#pragma once
// Writes pixel images to files: 0x00RRGGBB as binary PPM (P6) or PNG, chosen by the file
// name's ending, and 0xAARRGGBB as a PNG with alpha. Used by kesta-replay, the icon export and
// the end-to-end tests' screenshots.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kesta {

enum class ImageFormat { Unknown, Ppm, Png };

// ".ppm" or ".png" at the end of the name, in either case.
ImageFormat ImageFormatFromPath(const std::string& path);

// Returns false with a reason (the system's error text) when the file cannot be written. The
// image goes to a temporary file beside the target that replaces it only once complete, so a
// failure (a full disk) leaves an existing file untouched and nothing partial behind.
bool WriteImageFile(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels,
                    std::string* reason);

// 0xAARRGGBB pixels as an RGBA PNG; false with a reason as above.
bool WritePngWithAlpha(const std::string& path, int width, int height,
                       const std::vector<std::uint32_t>& pixels, std::string* reason);

// Any bytes, written the same way (temporary file, then renamed); false with a reason as above.
bool WriteBytesFile(const std::string& path, const void* data, std::size_t size, std::string* reason);

} // namespace kesta
