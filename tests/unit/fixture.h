// A fresh console for each test: headless platform, zeroed images, the machine
// and the display object, as the program makes them at start-up.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/cartridge.h"
#include "core/machine.h"
#include "platform/headless.h"
#include "video/display.h"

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
