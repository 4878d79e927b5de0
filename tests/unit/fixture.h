// A fresh console for each test: headless platform, zeroed images, the machine
// and the display object, as the program makes them at start-up.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/cartridge.h"
#include "core/machine.h"
#include "platform/headless.h"
#include "video/display.h"

// Stores one pattern row of eight colour numbers (0-3, leftmost first) at
// `address` of PPU memory: the low plane there, the high plane 8 bytes on.
inline void WritePatternRow(int address, const int (&colours)[8])
{
    uint8_t lo = 0, hi = 0;
    for (int k = 0; k < 8; ++k) {
        lo = uint8_t(lo | ((colours[k] & 1) << (7 - k)));
        hi = uint8_t(hi | ((colours[k] >> 1) << (7 - k)));
    }
    g_ppuMemory[address] = lo;
    g_ppuMemory[address + 8] = hi;
}

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes a cartridge record in memory (no file): `prg` 16 KB banks and
    // `chr` 8 KB banks, each bank's bytes filled with its own number.
    void MakeCartridge(int prg, int chr, int mapper, int mirroring = 0);
    // Puts a program at `address` of CPU memory and points the reset vector,
    // the PC and (for NMI/IRQ) nothing else at it.
    void LoadProgram(uint16_t address, std::initializer_list<uint8_t> bytes);
    // Runs instructions until `count` have executed (no scanline events).
    void RunInstructions(int count);

    std::unique_ptr<platform::HeadlessPlatform> platform;
    std::unique_ptr<CMachine> machine;
    std::unique_ptr<CDisplayWindow> display;
};
