// The background of one scanline in one pass: 33 tiles, so that a fine
// horizontal scroll still fills the 256 visible pixels.
#include <algorithm>
#include <cstring>

#include "core/machine.h"
#include "video/display.h"

namespace {

// Four display pixels for every pair of 4-bit plane halves, per sub-palette:
// one look-up and one 8-byte copy draw half a tile. Rebuilt only for a
// sub-palette whose colours changed. Only the thread that owns the machine
// draws, so one set serves the one console.
struct PixelQuads {
    bool built[4] = {false, false, false, false};
    uint16_t colours[4][4] = {};
    uint16_t quads[4][256][4] = {};  // [sub-palette][low half | high half << 4][pixel]

    const uint16_t (*For(int palette, const uint16_t* wanted))[4]
    {
        if (!built[palette] || std::memcmp(colours[palette], wanted, sizeof colours[palette]) != 0) {
            std::memcpy(colours[palette], wanted, sizeof colours[palette]);
            for (int index = 0; index < 256; ++index) {
                for (int k = 0; k < 4; ++k) {
                    const int bit = 3 - k;
                    const int colour = (((index >> (4 + bit)) & 1) << 1) | ((index >> bit) & 1);
                    quads[palette][index][k] = wanted[colour];
                }
            }
            built[palette] = true;
        }
        return quads[palette];
    }
};

PixelQuads g_pixelQuads;

}  // namespace

void CDisplayWindow::RenderBackgroundLine()
{
    uint16_t* const line = linePointer;
    const uint8_t control = g_cpuMemory[0x2000];
    const uint8_t mask = g_cpuMemory[0x2001];

    if (!(mask & 0x08)) {
        std::fill_n(line, pitchPixels, g_backdropPixel);
        return;
    }

    const int32_t y = g_scanline + g_scrollY;
    int32_t row = y >> 3;  // floor: a negative y gives row -1
    const uint16_t patternBase = static_cast<uint16_t>(((control & 0x10) ? 0x1000 : 0) + (y & 7));

    // The first tile starts up to 7 pixels left of the row.
    uint16_t* cursor = line - (g_scrollX & 7);
    int32_t column = g_scrollX >> 3;

    uint16_t tableAddress = static_cast<uint16_t>(0x2000 + 0x400 * (control & 3));
    if (row >= 30) {
        row -= 30;
        tableAddress ^= 0x800;
    }
    const uint8_t* table = g_ppuMemory + tableAddress;

    const int32_t tileRow = row * 32;
    const int32_t attributeRow = 0x3C0 + (row & ~3) * 2;
    const int32_t attributeShift = 2 * (row & 2);

    // The palette cannot change within a scanline: convert it once.
    uint16_t colours[16];
    for (int i = 0; i < 16; ++i) colours[i] = g_nesPalette[g_imagePalette[i] & 0x3F];
    const uint16_t (*quads[4])[4];
    for (int p = 0; p < 4; ++p) quads[p] = g_pixelQuads.For(p, colours + 4 * p);

    for (int tileCount = 0; tileCount < 33; ++tileCount) {
        const uint8_t tile = table[tileRow + column];
        const uint8_t attribute = table[attributeRow + (column >> 2)];
        const uint16_t (*palette)[4] = quads[(attribute >> ((column & 2) + attributeShift)) & 3];

        const uint16_t address = static_cast<uint16_t>(tile * 16 + patternBase);
        const uint8_t lo = g_ppuMemory[address];
        const uint8_t hi = g_ppuMemory[address + 8];
        // Pixels 0-3 from the planes' high halves, 4-7 from the low halves.
        std::memcpy(cursor, palette[(lo >> 4) | (hi & 0xF0)], 4 * sizeof(uint16_t));
        std::memcpy(cursor + 4, palette[(lo & 0x0F) | ((hi << 4) & 0xF0)], 4 * sizeof(uint16_t));

        if (++column == 32) {
            // On into the name table to the right, with its own attributes.
            column = 0;
            tableAddress ^= 0x400;
            table = g_ppuMemory + tableAddress;
        }
        cursor += 8;
    }

    if (!(mask & 0x02)) std::fill_n(line, 8, g_backdropPixel);
}
