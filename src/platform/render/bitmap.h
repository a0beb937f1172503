// An RGBA bitmap in memory (a screenshot, a texture) and writing it as a PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/color.h"

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // 4 bytes a pixel, top row first

    bool empty() const { return width <= 0 || height <= 0; }
    // The pixel at (x, y) from the top-left; black outside.
    Color At(int x, int y) const;
};

// Writes `image` to `path` (its folder is made when missing). False with a message naming the
// file on failure.
bool WritePng(const Bitmap& image, const std::string& path, std::string& error);
// Reads a PNG or JPEG into RGBA. False with a message naming the file on failure.
bool ReadImage(const std::string& path, Bitmap& out, std::string& error);
