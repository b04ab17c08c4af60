#pragma once
// Writes a 0x00RRGGBB pixel image to a file: binary PPM (P6) or PNG (libpng), chosen by the
// file name's ending.

#include <cstdint>
#include <string>
#include <vector>

enum class EImageFormat { Unknown, Ppm, Png };

// ".ppm" or ".png" at the end of the name, in either case.
EImageFormat ImageFormatFromPath(const std::string& path);

// Returns false with a reason (the system's error text) when the file cannot be written.
bool WriteImageFile(const std::string& path, int width, int height,
                    const std::vector<std::uint32_t>& pixels, std::string* reason);
