// CPU bus reads and writes: RAM mirrors, PPU registers, sprite DMA, pads.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fixture.h"

namespace {

class BusTest : public ConsoleTest {
protected:
    void Write(uint16_t address, uint8_t value) { machine->WriteMemory(address, value); }
    uint8_t Read(uint16_t address) { return machine->ReadMemory(address); }
    void SetVram(uint16_t address)
    {
        Write(0x2006, static_cast<uint8_t>(address >> 8));
        Write(0x2006, static_cast<uint8_t>(address));
    }
};

TEST_F(BusTest, RamWritesReachAllFourMirrors)
{
    const struct { uint16_t address; uint8_t value; } cases[] = {
        {0x0801, 0x5A}, {0x1234, 0xAB}, {0x0000, 0x01}, {0x1FFF, 0xFE}, {0x07FF, 0x77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        Write(c.address, c.value);
        const uint16_t base = c.address & 0x07FF;
        for (uint16_t mirror = 0; mirror < 0x2000; mirror += 0x800) {
            EXPECT_EQ(g_cpuMemory[base + mirror], c.value);
            EXPECT_EQ(Read(static_cast<uint16_t>(base + mirror)), c.value);
        }
    }
}

TEST_F(BusTest, RegisterMirrorsAndOtherBytesArePlainMemory)
{
    // None of these may touch the PPU, sprite or pad state.
    const uint16_t plain[] = {0x2008, 0x200C, 0x200D, 0x200E, 0x200F, 0x3FF5, 0x4000,
                              0x4015, 0x5000, 0x6000, 0x7FFF, 0x2001, 0x2003};
    for (uint16_t address : plain) {
        SCOPED_TRACE(address);
        Write(address, 0x3C);
        EXPECT_EQ(g_cpuMemory[address], 0x3C);
        EXPECT_EQ(Read(address), 0x3C);
    }
    EXPECT_EQ(g_vramAddress, 0);
    EXPECT_EQ(g_scrollX, 0);
    EXPECT_EQ(machine->scrollToggle, 0);
    EXPECT_EQ(machine->dummyReadPending, 0);
    EXPECT_EQ(g_joypadBit1, 0u);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(g_spriteRam[i], 0);
    // $4017 has no write side; its read side is the second pad.
    Write(0x4017, 0x3C);
    EXPECT_EQ(g_cpuMemory[0x4017], 0x3C);
    // A write to $2002 replaces the whole status byte.
    Write(0x2002, 0xE1);
    EXPECT_EQ(g_cpuMemory[0x2002], 0xE1);
    // Read-side mirrors have no side effects either.
    g_cpuMemory[0x200A] = 0x80;
    EXPECT_EQ(Read(0x200A), 0x80);
    EXPECT_EQ(g_cpuMemory[0x200A], 0x80);
}

TEST_F(BusTest, StatusReadClearsBit7AndTheScrollToggle)
{
    g_cpuMemory[0x2002] = 0xC0;
    EXPECT_EQ(Read(0x2002), 0xC0);
    EXPECT_EQ(g_cpuMemory[0x2002], 0x40);
    EXPECT_EQ(Read(0x2002), 0x40);

    Write(0x2005, 0x20);
    Read(0x2002);
    Write(0x2005, 0x30);
    EXPECT_EQ(g_scrollX, 0x30);
    EXPECT_EQ(g_scrollY, 0);
}

TEST_F(BusTest, ScrollWritesAlternateAndFoldTheLastSixteenRows)
{
    const struct { uint8_t x, y; int32_t scrollY; } cases[] = {
        {0x10, 0xF8, -8}, {0x10, 0xEF, 239}, {0x10, 0xF0, -16}, {0xFF, 0xFF, -1}, {0x00, 0x00, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        Write(0x2005, c.x);
        Write(0x2005, c.y);
        EXPECT_EQ(g_scrollX, c.x);
        EXPECT_EQ(g_scrollY, c.scrollY);
        EXPECT_EQ(g_cpuMemory[0x2005], c.y);
        EXPECT_EQ(machine->scrollToggle, 0);
    }
}

TEST_F(BusTest, SpriteDataWriteAndReadAdvanceTheSpriteAddress)
{
    g_cpuMemory[0x2003] = 0xFE;
    Write(0x2004, 0x11);
    Write(0x2004, 0x22);
    EXPECT_EQ(g_spriteRam[0xFE], 0x11);
    EXPECT_EQ(g_spriteRam[0xFF], 0x22);
    EXPECT_EQ(g_cpuMemory[0x2003], 0x00);
    EXPECT_EQ(g_cpuMemory[0x2004], 0x00);  // the data byte is never stored

    g_cpuMemory[0x2003] = 0xFF;
    EXPECT_EQ(Read(0x2004), 0x22);
    EXPECT_EQ(g_cpuMemory[0x2003], 0x00);
}

TEST_F(BusTest, VramAddressShiftsTheLowByteUpOnEveryWrite)
{
    const struct { std::vector<uint8_t> writes; uint16_t address; } cases[] = {
        {{0x21, 0x08}, 0x2108},
        {{0x7F, 0xFF}, 0x3FFF},
        {{0x12, 0x34, 0x56}, 0x3456},
        {{0xC0}, 0x00C0},
    };
    for (const auto& c : cases) {
        g_vramAddress = 0;
        machine->dummyReadPending = 0;
        for (uint8_t v : c.writes) Write(0x2006, v);
        EXPECT_EQ(g_vramAddress, c.address);
        EXPECT_EQ(machine->dummyReadPending, 1);
        EXPECT_EQ(g_cpuMemory[0x2006], 0);
    }
}

TEST_F(BusTest, DataReadsStartWithADummyAndThenAdvance)
{
    g_ppuMemory[0x2108] = 0xA1;
    g_ppuMemory[0x2109] = 0xA2;
    g_ppuMemory[0x2128] = 0xA3;
    const struct { uint8_t control; uint8_t third; } cases[] = {{0x00, 0xA2}, {0x04, 0xA3}};
    for (const auto& c : cases) {
        g_cpuMemory[0x2000] = c.control;
        SetVram(0x2108);
        EXPECT_EQ(Read(0x2007), 0xFF);
        EXPECT_EQ(g_vramAddress, 0x2108);
        EXPECT_EQ(Read(0x2007), 0xA1);
        EXPECT_EQ(Read(0x2007), c.third);
    }

    g_cpuMemory[0x2000] = 0;
    SetVram(0x3FFF);
    Read(0x2007);
    Read(0x2007);
    EXPECT_EQ(g_vramAddress, 0x0000);
}

TEST_F(BusTest, NameTableWritesStoreTheMirrorUnlessMmc1IsOneScreen)
{
    const struct {
        uint16_t mirrorXor;
        int32_t mapper;
        uint8_t mmc1Control;
        uint16_t address;
        int mirror;  // -1: no second store
    } cases[] = {
        {0x800, 0, 0x00, 0x2005, 0x2805},
        {0x400, 0, 0x00, 0x2005, 0x2405},
        {0x400, 0, 0x00, 0x2FFF, 0x2BFF},
        {0x800, 4, 0x00, 0x2C10, 0x2410},
        {0x800, 1, 0x00, 0x2005, -1},
        {0x800, 1, 0x0C, 0x2005, -1},
        {0x800, 1, 0x02, 0x2005, 0x2805},
        {0x400, 1, 0x03, 0x2405, 0x2005},
        {0x800, 0, 0x00, 0x3005, -1},  // $3000-$3EFF: plain store only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        std::memset(g_ppuMemory + 0x2000, 0, 0x1F00);
        g_mirrorXor = c.mirrorXor;
        g_mapperNumber = c.mapper;
        machine->mmc1Registers[0] = c.mmc1Control;
        SetVram(c.address);
        Write(0x2007, 0x5D);
        EXPECT_EQ(g_ppuMemory[c.address], 0x5D);
        int stored = 0;
        for (int a = 0x2000; a < 0x3F00; ++a) stored += g_ppuMemory[a] == 0x5D;
        EXPECT_EQ(stored, c.mirror < 0 ? 1 : 2);
        if (c.mirror >= 0) {
            EXPECT_EQ(g_ppuMemory[c.mirror], 0x5D);
        }
        EXPECT_EQ(g_vramAddress, c.address + 1);
    }
}

TEST_F(BusTest, PaletteWritesMirrorAndRecomputeTheBackdrop)
{
    const std::vector<uint16_t> backdrops = {0x3F00, 0x3F04, 0x3F08, 0x3F0C,
                                             0x3F10, 0x3F14, 0x3F18, 0x3F1C};
    const struct { uint16_t address; std::vector<uint16_t> changed; } cases[] = {
        {0x3F10, backdrops},
        {0x3F00, {0x3F00, 0x3F04, 0x3F08, 0x3F0C, 0x3F14, 0x3F18, 0x3F1C}},
        {0x3F04, {0x3F04}},
        {0x3F14, {0x3F14}},
        {0x3F24, {0x3F24}},
        {0x3F25, {0x3F25, 0x3F05}},
        {0x3F13, {0x3F13}},
        {0x3FE6, {0x3FE6, 0x3F06}},
        {0x3F20, {0x3F20, 0x3F00, 0x3F04, 0x3F08, 0x3F0C, 0x3F14, 0x3F18, 0x3F1C}},
    };
    for (int i = 0; i < 64; ++i) g_nesPalette[i] = static_cast<uint16_t>(0x1000 + i);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        std::memset(g_ppuMemory + 0x3F00, 0x3E, 0x100);
        g_backdropPixel = 0;
        SetVram(c.address);
        Write(0x2007, 0x4F);  // the backdrop colour uses the low six bits
        for (int a = 0x3F00; a < 0x4000; ++a) {
            const bool expected = std::find(c.changed.begin(), c.changed.end(), a) != c.changed.end();
            EXPECT_EQ(g_ppuMemory[a], expected ? 0x4F : 0x3E) << std::hex << a;
        }
        // Recomputed from $3F00 in every palette case.
        EXPECT_EQ(g_backdropPixel, g_nesPalette[g_ppuMemory[0x3F00] & 0x3F]);
        EXPECT_EQ(g_vramAddress, (c.address + 1) & 0x3FFF);
    }
}

TEST_F(BusTest, PaletteWriteOfTheBackdropUsesTheDisplayColour)
{
    g_nesPalette[0x0F] = 0xBEEF;
    SetVram(0x3F10);
    Write(0x2007, 0x0F);
    EXPECT_EQ(g_backdropPixel, 0xBEEF);
    EXPECT_EQ(g_vramAddress, 0x3F11);
}

TEST_F(BusTest, DataWritesFollowTheIncrementAndTheLock)
{
    g_cpuMemory[0x2000] = 0x04;
    SetVram(0x2000);
    Write(0x2007, 0x01);
    EXPECT_EQ(g_vramAddress, 0x2020);
    SetVram(0x3FF0);
    Write(0x2007, 0x01);
    EXPECT_EQ(g_vramAddress, 0x0010);

    // Bit 4 of the status byte: no store, no address change.
    g_cpuMemory[0x2000] = 0;
    g_cpuMemory[0x2002] = 0x10;
    SetVram(0x2100);
    Write(0x2007, 0x99);
    EXPECT_EQ(g_ppuMemory[0x2100], 0);
    EXPECT_EQ(g_ppuMemory[0x2500], 0);
    EXPECT_EQ(g_vramAddress, 0x2100);
    EXPECT_EQ(g_cpuMemory[0x2007], 0);
}

TEST_F(BusTest, SpriteDmaCopiesAPageWhateverTheSpriteAddress)
{
    for (int i = 0; i < 256; ++i) g_cpuMemory[0x0200 + i] = static_cast<uint8_t>(255 - i);
    g_cpuMemory[0x2003] = 0x80;
    Write(0x4014, 0x02);
    EXPECT_EQ(std::memcmp(g_spriteRam, g_cpuMemory + 0x0200, 256), 0);
    EXPECT_EQ(g_cpuMemory[0x4014], 0x02);
    EXPECT_EQ(g_cpuMemory[0x2003], 0x80);

    // The last page ends exactly at the top of the address space.
    for (int i = 0; i < 256; ++i) g_cpuMemory[0xFF00 + i] = static_cast<uint8_t>(i);
    Write(0x4014, 0xFF);
    EXPECT_EQ(std::memcmp(g_spriteRam, g_cpuMemory + 0xFF00, 256), 0);
}

TEST_F(BusTest, StrobeNeedsBit0LeftSetThenAZero)
{
    struct Access { bool write; uint8_t value; };
    const struct { const char* name; std::vector<Access> accesses; bool strobed; } cases[] = {
        {"1 then 0", {{true, 1}, {true, 0}}, true},
        {"3 then 0", {{true, 3}, {true, 0}}, true},
        {"1 then 2", {{true, 1}, {true, 2}}, false},
        {"0 then 0", {{true, 0}, {true, 0}}, false},
        {"2 then 0", {{true, 2}, {true, 0}}, false},
        // A read in between rewrites the byte ($00: nothing pressed).
        {"1, read, 0", {{true, 1}, {false, 0}, {true, 0}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_cpuMemory[0x4016] = 0;
        g_joypadBit1 = g_joypadBit2 = 0;
        for (const Access& a : c.accesses) {
            if (a.write) Write(0x4016, a.value); else Read(0x4016);
        }
        EXPECT_EQ(g_joypadBit1, c.strobed ? 1u : 0u);
        EXPECT_EQ(g_joypadBit2, c.strobed ? 1u : 0u);
        EXPECT_EQ(g_cpuMemory[0x4016], c.accesses.back().write ? c.accesses.back().value : 0);
    }
}

TEST_F(BusTest, PadReadsWalkTwentyFourBitsAndWrap)
{
    const uint32_t pattern1 = 0x00A5C3 | PAD1_MARKER;
    const uint32_t pattern2 = 0x5A3C00 | PAD2_MARKER;
    display->padState1 = pattern1;
    display->padState2 = pattern2;

    // Before any strobe the masks are 0 and every read is $00.
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(Read(0x4016), 0);
        EXPECT_EQ(Read(0x4017), 0);
    }

    Write(0x4016, 1);
    Write(0x4016, 0);
    for (int i = 0; i < 25; ++i) {
        const int bit = i % 24;
        SCOPED_TRACE(i);
        const uint8_t expected1 = (pattern1 >> bit) & 1 ? 0x41 : 0x00;
        const uint8_t expected2 = (pattern2 >> bit) & 1 ? 0x41 : 0x00;
        EXPECT_EQ(Read(0x4016), expected1);
        EXPECT_EQ(g_cpuMemory[0x4016], expected1);
        EXPECT_EQ(Read(0x4017), expected2);
        EXPECT_EQ(g_cpuMemory[0x4017], expected2);
    }
    EXPECT_EQ(g_joypadBit1, 2u);

    // A pressed bit leaves $41 at $4016, so a following 0 is a strobe.
    display->padState1 = PAD_B;
    Read(0x4016);
    EXPECT_EQ(g_cpuMemory[0x4016], 0x41);
    Write(0x4016, 0);
    EXPECT_EQ(g_joypadBit1, 1u);
}

TEST_F(BusTest, CartridgeSpaceWritesNeverChangeTheImage)
{
    for (int32_t mapper : {0, 1, 2, 3, 4, 7}) {
        SCOPED_TRACE(mapper);
        MakeCartridge(2, 1, mapper);
        std::memset(g_cpuMemory + 0x8000, 0x5E, 0x8000);
        for (uint32_t address = 0x8000; address <= 0xFFFF; address += 0x0FFF) {
            Write(static_cast<uint16_t>(address), 0x33);
            // The mapper may copy banks in, but never the value itself.
            EXPECT_NE(g_cpuMemory[address], 0x33);
        }
    }
}

}  // namespace
