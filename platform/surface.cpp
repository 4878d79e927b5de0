#include "platform/surface.h"

#include <algorithm>

namespace platform {

uint16_t PackPixel(PixelFormat format, uint8_t r, uint8_t g, uint8_t b)
{
    if (format == PixelFormat::Rgb565)
        return static_cast<uint16_t>(((r & 0xF8) << 8) + ((g & 0xFC) << 3) + (b >> 3));
    return static_cast<uint16_t>(((r & 0xF8) << 7) + ((g & 0xF8) << 2) + (b >> 3));
}

uint32_t UnpackPixel(PixelFormat format, uint16_t pixel)
{
    uint32_t r, g, b;
    if (format == PixelFormat::Rgb565) {
        r = (pixel >> 11) & 0x1F;
        g = (pixel >> 5) & 0x3F;
        b = pixel & 0x1F;
        g = (g << 2) | (g >> 4);
    } else {
        r = (pixel >> 10) & 0x1F;
        g = (pixel >> 5) & 0x1F;
        b = pixel & 0x1F;
        g = (g << 3) | (g >> 2);
    }
    r = (r << 3) | (r >> 2);
    b = (b << 3) | (b >> 2);
    return (r << 16) | (g << 8) | b;
}

Surface::Surface(int width, int height)
    : width(std::max(width, 0)),
      height(std::max(height, 0)),
      pixels(static_cast<size_t>(this->width) * static_cast<size_t>(this->height), 0)
{
}

void Surface::Fill(uint16_t value)
{
    std::lock_guard<std::mutex> guard(mutex);
    std::fill(pixels.begin(), pixels.end(), value);
}

void Surface::BltFast(int x, int y, Surface& source, const Rect& sourceRect, bool useKey)
{
    // A copy within one surface goes through a snapshot: one lock, no overlap.
    std::vector<uint16_t> own;
    std::unique_lock<std::mutex> sourceGuard;
    std::unique_lock<std::mutex> targetGuard;
    const uint16_t* from;
    if (&source == this) {
        targetGuard = std::unique_lock<std::mutex>(mutex);
        own = pixels;
        from = own.data();
    } else {
        std::lock(source.mutex, mutex);
        sourceGuard = std::unique_lock<std::mutex>(source.mutex, std::adopt_lock);
        targetGuard = std::unique_lock<std::mutex>(mutex, std::adopt_lock);
        from = source.pixels.data();
    }

    // Clip the rectangle to the source, then the placed copy to this surface.
    int left = std::max(sourceRect.left, 0);
    int top = std::max(sourceRect.top, 0);
    int right = std::min(sourceRect.right, source.width);
    int bottom = std::min(sourceRect.bottom, source.height);
    x += left - sourceRect.left;
    y += top - sourceRect.top;
    if (x < 0) { left -= x; x = 0; }
    if (y < 0) { top -= y; y = 0; }
    right = std::min(right, left + (width - x));
    bottom = std::min(bottom, top + (height - y));
    if (right <= left || bottom <= top) return;

    const uint16_t key = source.colorKey;
    const int count = right - left;
    for (int row = top; row < bottom; ++row) {
        const uint16_t* in = from + static_cast<size_t>(row) * source.width + left;
        uint16_t* out = pixels.data() + static_cast<size_t>(y + row - top) * width + x;
        if (!useKey) {
            std::copy(in, in + count, out);
            continue;
        }
        for (int i = 0; i < count; ++i)
            if (in[i] != key) out[i] = in[i];
    }
}

void Surface::SetColorKey(uint16_t value)
{
    std::lock_guard<std::mutex> guard(mutex);
    colorKey = value;
}

std::vector<uint16_t> Surface::Snapshot()
{
    std::lock_guard<std::mutex> guard(mutex);
    return pixels;
}

}  // namespace platform
