#include "resources/resources.h"

#include <map>

#include "resources/resource_table.h"

namespace resources {

namespace {

uint32_t Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// File header and BITMAPINFOHEADER of an uncompressed bottom-up BMP.
void PutHeaders(std::vector<uint8_t>& out, int width, int height, int bits, uint32_t paletteSize,
                uint32_t imageSize)
{
    const uint32_t offset = 14 + 40 + paletteSize * 4;
    out.push_back('B');
    out.push_back('M');
    Put32(out, offset + imageSize);
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(bits));
    Put32(out, 0);  // no compression
    Put32(out, imageSize);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, paletteSize);
    Put32(out, 0);
}

}  // namespace

Blob Find(Kind kind, int id)
{
    for (const TableEntry* e = g_resourceTable; e->begin; ++e) {
        if (e->kind == kind && e->id == id) {
            Blob blob;
            blob.data = e->begin;
            blob.size = static_cast<size_t>(e->end - e->begin);
            blob.frames = e->frames;
            return blob;
        }
    }
    return {};
}

bool DecodeBmp(const uint8_t* data, size_t size, Image& image)
{
    if (!data || size < 54 || data[0] != 'B' || data[1] != 'M') return false;
    const uint32_t offset = Le32(data + 10);
    const uint32_t headerSize = Le32(data + 14);
    if (headerSize < 40 || 14 + static_cast<size_t>(headerSize) > size) return false;
    const int32_t width = static_cast<int32_t>(Le32(data + 18));
    int32_t height = static_cast<int32_t>(Le32(data + 22));
    const uint32_t bits = Le16(data + 28);
    const uint32_t compression = Le32(data + 30);
    uint32_t colours = Le32(data + 46);
    if (compression != 0 || (bits != 8 && bits != 24)) return false;
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    if (offset > size || stride * static_cast<size_t>(height) > size - offset) return false;

    std::vector<uint32_t> palette;
    if (bits == 8) {
        if (colours == 0) colours = 256;
        const size_t paletteAt = 14 + headerSize;
        if (colours > 256 || paletteAt + colours * 4 > offset) return false;
        for (uint32_t i = 0; i < colours; ++i) {
            const uint8_t* q = data + paletteAt + i * 4;
            palette.push_back((q[2] << 16) | (q[1] << 8) | q[0]);
        }
        palette.resize(256, 0);
    }

    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        const int fileRow = topDown ? y : height - 1 - y;
        const uint8_t* row = data + offset + stride * fileRow;
        for (int x = 0; x < width; ++x) {
            uint32_t rgb;
            if (bits == 8) {
                rgb = palette[row[x]];
            } else {
                const uint8_t* q = row + x * 3;
                rgb = (q[2] << 16) | (q[1] << 8) | q[0];
            }
            image.pixels[static_cast<size_t>(y) * width + x] = rgb;
        }
    }
    return true;
}

Image LoadImage(Kind kind, int id)
{
    Image image;
    const Blob blob = Find(kind, id);
    if (!blob || !DecodeBmp(blob.data, blob.size, image)) return {};
    return image;
}

std::vector<uint8_t> EncodeBmp24(const Image& image)
{
    const size_t stride = ((static_cast<size_t>(image.width) * 24 + 31) / 32) * 4;
    std::vector<uint8_t> out;
    PutHeaders(out, image.width, image.height, 24, 0, static_cast<uint32_t>(stride * image.height));
    for (int y = image.height - 1; y >= 0; --y) {
        size_t written = 0;
        for (int x = 0; x < image.width; ++x) {
            const uint32_t rgb = image.At(x, y);
            out.push_back(static_cast<uint8_t>(rgb));
            out.push_back(static_cast<uint8_t>(rgb >> 8));
            out.push_back(static_cast<uint8_t>(rgb >> 16));
            written += 3;
        }
        for (; written < stride; ++written) out.push_back(0);
    }
    return out;
}

bool EncodeBmp8(const Image& image, std::vector<uint8_t>& out)
{
    std::map<uint32_t, uint8_t> index;
    std::vector<uint32_t> palette;
    for (uint32_t rgb : image.pixels) {
        if (index.count(rgb)) continue;
        if (palette.size() == 256) return false;
        index[rgb] = static_cast<uint8_t>(palette.size());
        palette.push_back(rgb);
    }
    const size_t stride = ((static_cast<size_t>(image.width) * 8 + 31) / 32) * 4;
    out.clear();
    PutHeaders(out, image.width, image.height, 8, static_cast<uint32_t>(palette.size()),
               static_cast<uint32_t>(stride * image.height));
    for (uint32_t rgb : palette) Put32(out, rgb & 0xFFFFFF);
    for (int y = image.height - 1; y >= 0; --y) {
        size_t written = 0;
        for (int x = 0; x < image.width; ++x, ++written) out.push_back(index[image.At(x, y)]);
        for (; written < stride; ++written) out.push_back(0);
    }
    return true;
}

}  // namespace resources
