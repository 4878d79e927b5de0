// Off-screen 16-bit pictures: the stand-in for the display's off-screen
// surfaces. Every access to the pixels goes under the surface's lock, since
// presents arrive from more than one thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

enum class PixelFormat { Rgb565, Rgb555 };

// Converts 8-bit red, green, blue to a raw pixel of the format.
uint16_t PackPixel(PixelFormat format, uint8_t r, uint8_t g, uint8_t b);
// The raw pixel back to 0xRRGGBB (low bits filled by replication).
uint32_t UnpackPixel(PixelFormat format, uint16_t pixel);

class Surface {
public:
    Surface(int width, int height);

    int Width() const { return width; }
    int Height() const { return height; }
    int Pitch() const { return width; }  // in pixels

    // Holds the surface's lock for as long as it lives.
    class Lock {
    public:
        explicit Lock(Surface& s) : surface(s), guard(s.mutex) {}
        uint16_t* Bits() { return surface.pixels.data(); }
        int Pitch() const { return surface.Pitch(); }
    private:
        Surface& surface;
        std::lock_guard<std::mutex> guard;
    };

    // Colour-fill of the whole surface.
    void Fill(uint16_t value);
    // Copies a rectangle of `source` to (x, y), clipped to this surface;
    // with `useKey`, pixels equal to the source's colour key are skipped.
    void BltFast(int x, int y, Surface& source, const Rect& sourceRect, bool useKey);

    void SetColorKey(uint16_t value);
    uint16_t ColorKey() const { return colorKey; }

    // A copy of the pixels, taken under the lock.
    std::vector<uint16_t> Snapshot();

private:
    friend class Lock;
    int width;
    int height;
    uint16_t colorKey = 0;
    std::mutex mutex;
    std::vector<uint16_t> pixels;
};

}  // namespace platform
