// The background of one scanline in one pass: 33 tiles, so that a fine
// horizontal scroll still fills the 256 visible pixels.
#include <algorithm>

#include "core/machine.h"
#include "video/display.h"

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

    for (int tileCount = 0; tileCount < 33; ++tileCount) {
        const uint8_t tile = table[tileRow + column];
        const uint8_t attribute = table[attributeRow + (column >> 2)];
        const uint8_t* palette =
            g_imagePalette + 4 * ((attribute >> ((column & 2) + attributeShift)) & 3);

        const uint16_t address = static_cast<uint16_t>(tile * 16 + patternBase);
        const uint8_t lo = g_ppuMemory[address];
        const uint8_t hi = g_ppuMemory[address + 8];
        // Each 2-bit field of these two bytes is one pixel's colour number.
        const uint8_t even = static_cast<uint8_t>((hi & 0xAA) | ((lo >> 1) & 0x55));
        const uint8_t odd = static_cast<uint8_t>(((hi << 1) & 0xAA) | (lo & 0x55));

        const uint16_t colours[4] = {
            g_nesPalette[palette[0] & 0x3F], g_nesPalette[palette[1] & 0x3F],
            g_nesPalette[palette[2] & 0x3F], g_nesPalette[palette[3] & 0x3F]};
        cursor[0] = colours[even >> 6];
        cursor[1] = colours[odd >> 6];
        cursor[2] = colours[(even >> 4) & 3];
        cursor[3] = colours[(odd >> 4) & 3];
        cursor[4] = colours[(even >> 2) & 3];
        cursor[5] = colours[(odd >> 2) & 3];
        cursor[6] = colours[even & 3];
        cursor[7] = colours[odd & 3];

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
