#pragma once
// Reads back the files kesta-replay writes: images into 0x00RRGGBB pixels.

#include <cstdint>
#include <string>
#include <vector>

struct CDecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// The whole file; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

// Binary PPM with maxval 255, as the tool writes it. False for anything else.
bool ReadPpm(const std::string& path, CDecodedImage* image);
// Any PNG, through libpng, converted to 8-bit RGB.
bool ReadPng(const std::string& path, CDecodedImage* image);
