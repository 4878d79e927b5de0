// Artwork and strings by resource number, embedded in the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace resources {

enum class Kind { Bitmap, Clip, Icon };

struct Blob {
    const uint8_t* data = nullptr;
    size_t size = 0;
    int frames = 1;  // clips: frames stacked top to bottom
    explicit operator bool() const { return data != nullptr; }
};

// The embedded file (an uncompressed BMP) of a resource, or an empty blob.
Blob Find(Kind kind, int id);

// A decoded picture, 0xRRGGBB per pixel, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Decodes an uncompressed 8-bit (palette) or 24-bit BMP; false when malformed.
bool DecodeBmp(const uint8_t* data, size_t size, Image& image);
// Loads and decodes a resource; an empty image when missing.
Image LoadImage(Kind kind, int id);

// Encodes a 24-bit BMP (the artwork generator and the tests use it).
std::vector<uint8_t> EncodeBmp24(const Image& image);
// Encodes an 8-bit BMP with a palette of at most 256 colours; false when the
// image has more colours than that.
bool EncodeBmp8(const Image& image, std::vector<uint8_t>& out);

// String table by number; nullptr when missing.
const char* LoadString(int id);

}  // namespace resources
