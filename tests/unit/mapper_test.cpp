// Power-on layout, CPU reset and the bank switches of mappers 1-4.
#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

constexpr uint32_t KB = 1024;
constexpr uint8_t UNTOUCHED = 0xEE;

// Where a block of memory is expected to come from.
struct Block {
    bool ppu;
    uint16_t dest;
    int64_t offset;  // image offset, or -1: must still hold UNTOUCHED
    uint32_t size;
};

struct Op {
    uint16_t address;
    uint8_t value;
    bool serial = false;  // MMC1: send `value` as five serial bits
};

class MapperTest : public ConsoleTest {
protected:
    CCartridgeWindow cartridge;

    // A cartridge whose every 1 KB of image is distinct, with the CPU's
    // cartridge space and the pattern tables marked as not yet written.
    void MakeMarkedCartridge(int prg, int chr, int mapper)
    {
        MakeCartridge(prg, chr, mapper);
        for (uint32_t i = 0; i < g_romImageSize; ++i) {
            const uint32_t chunk = i / KB;
            const uint32_t within = i % KB;
            g_romImage[i] = within < 4 ? static_cast<uint8_t>(chunk >> (8 * within))
                                       : static_cast<uint8_t>(chunk * 7 + within);
        }
        std::memset(g_cpuMemory + 0x8000, UNTOUCHED, 0x8000);
        std::memset(g_ppuMemory, UNTOUCHED, 0x2000);
    }

    void Apply(const std::vector<Op>& ops)
    {
        for (const Op& op : ops) {
            if (!op.serial) {
                machine->WriteMemory(op.address, op.value);
                continue;
            }
            for (int bit = 0; bit < 5; ++bit) {
                machine->WriteMemory(op.address, static_cast<uint8_t>((op.value >> bit) & 1));
            }
        }
    }

    static void ExpectBlocks(const std::vector<Block>& blocks)
    {
        for (const Block& b : blocks) {
            const uint8_t* memory = (b.ppu ? g_ppuMemory : g_cpuMemory) + b.dest;
            SCOPED_TRACE((b.ppu ? "PPU $" : "CPU $") + std::to_string(b.dest));
            if (b.offset < 0) {
                for (uint32_t i = 0; i < b.size; ++i) ASSERT_EQ(memory[i], UNTOUCHED) << i;
            } else {
                ASSERT_LE(b.offset + b.size, g_romImageSize);
                EXPECT_EQ(std::memcmp(memory, g_romImage + b.offset, b.size), 0)
                    << "expected image offset " << b.offset;
            }
        }
    }
};

uint32_t Prg(int banks) { return uint32_t(banks) * 16 * KB; }

// --- power-on layout and reset ---

TEST_F(MapperTest, LayoutCopiesThePowerOnBanksOfEachMapper)
{
    const struct {
        int prg, chr, mapper, mirroring;
        std::vector<Block> blocks;
    } cases[] = {
        // One bank: $C000 only; $8000 keeps what it held.
        {1, 1, 0, 0, {{false, 0x8000, -1, 16 * KB}, {false, 0xC000, 0, 16 * KB},
                      {true, 0, Prg(1), 8 * KB}}},
        {2, 1, 0, 1, {{false, 0x8000, 0, 32 * KB}, {true, 0, Prg(2), 8 * KB}}},
        {8, 2, 1, 0, {{false, 0x8000, 0, 16 * KB}, {false, 0xC000, Prg(7), 16 * KB},
                      {true, 0, Prg(8), 8 * KB}}},
        {1, 0, 1, 1, {{false, 0x8000, -1, 16 * KB}, {false, 0xC000, 0, 16 * KB},
                      {true, 0, -1, 8 * KB}}},
        {8, 0, 2, 0, {{false, 0x8000, 0, 16 * KB}, {false, 0xC000, Prg(7), 16 * KB},
                      {true, 0, -1, 8 * KB}}},
        {4, 4, 3, 0, {{false, 0x8000, 0, 32 * KB}, {true, 0, Prg(4), 8 * KB}}},
        // MMC3's fixed 8 KB banks: the second-last at $C000, the last at $E000.
        {8, 8, 4, 1, {{false, 0x8000, 0, 16 * KB}, {false, 0xC000, Prg(7), 16 * KB},
                      {true, 0, Prg(8), 8 * KB}}},
        {3, 1, 7, 0, {{false, 0x8000, 0, 32 * KB}, {true, 0, Prg(3), 8 * KB}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mapper " + std::to_string(c.mapper) + ", PRG " + std::to_string(c.prg));
        MakeMarkedCartridge(c.prg, c.chr, c.mapper);
        g_mirroring = c.mirroring;
        std::memset(g_cpuMemory, 0x77, 0x8000);
        std::memset(g_ppuMemory + 0x2000, 0x55, 0x2001);
        std::memset(g_spriteRam, 0x66, 256);
        uint8_t* m1 = machine->mmc1Registers;
        m1[0] = 1; m1[1] = 2; m1[2] = 3; m1[3] = 4;
        machine->mmc1ShiftCount = 3;
        machine->mmc1ShiftValue = 5;
        machine->mmc1RegisterIndex = 2;
        machine->mmc3BankSelect = 5;
        machine->mmc3PrgMode = 0x40;
        machine->mmc3ChrBase = 0x1000;
        machine->mmc3IrqCounter = 9;
        machine->mmc3IrqLatch = 8;
        machine->mmc3IrqEnabled = 1;

        cartridge.LayoutCartridge();

        ExpectBlocks(c.blocks);
        EXPECT_EQ(g_mirrorXor, c.mirroring ? 0x800 : 0x400);
        for (int a = 0; a < 0x8000; ++a) ASSERT_EQ(g_cpuMemory[a], 0) << a;
        for (int a = 0x2000; a <= 0x4000; ++a) ASSERT_EQ(g_ppuMemory[a], 0x55) << a;
        for (int i = 0; i < 256; ++i) ASSERT_EQ(g_spriteRam[i], 0x66);

        const bool mmc1 = c.mapper == 1;
        EXPECT_EQ(m1[0] | m1[1] | m1[2] | m1[3], mmc1 ? 0 : 7);
        EXPECT_EQ(machine->mmc1ShiftCount, mmc1 ? 0 : 3);
        EXPECT_EQ(machine->mmc1ShiftValue, mmc1 ? 0 : 5);
        const bool mmc3 = c.mapper == 4;
        EXPECT_EQ(machine->mmc3IrqCounter, mmc3 ? 0 : 9);
        EXPECT_EQ(machine->mmc3IrqLatch, mmc3 ? 0 : 8);
        EXPECT_EQ(machine->mmc3IrqEnabled, mmc3 ? 0 : 1);
        // These survive every layout.
        EXPECT_EQ(machine->mmc1RegisterIndex, 2);
        EXPECT_EQ(machine->mmc3BankSelect, 5);
        EXPECT_EQ(machine->mmc3PrgMode, 0x40);
        EXPECT_EQ(machine->mmc3ChrBase, 0x1000);
    }
}

TEST_F(MapperTest, LayoutWithoutAnImageOnlyClearsTheRam)
{
    g_prgBankCount = 2;
    g_chrBankCount = 1;
    g_mapperNumber = 2;
    std::memset(g_cpuMemory, 0x77, 0x10000);
    cartridge.LayoutCartridge();
    EXPECT_EQ(g_cpuMemory[0x7FFF], 0);
    EXPECT_EQ(g_cpuMemory[0x8000], 0x77);
    EXPECT_EQ(g_cpuMemory[0xFFFF], 0x77);
}

TEST_F(MapperTest, ResetSetsRegistersAndRegisterBytesAndNothingElse)
{
    MakeMarkedCartridge(1, 1, 0);
    g_romImage[0x3FFC] = 0x00;  // the reset vector comes from the bank's end
    g_romImage[0x3FFD] = 0xC0;
    cartridge.LayoutCartridge();

    g_regA = g_regX = g_regY = 0x12;
    g_regP = 0xDF;
    g_regS = 0x34;
    g_scanline = 200;
    g_renderWindow = 1;
    g_vramAddress = 0x2345;
    g_scrollX = 7;
    g_scrollY = -3;
    g_joypadBit1 = 8;
    machine->cycleCount = 99;
    machine->scrollToggle = 1;
    machine->mmc3IrqCounter = 4;
    const uint16_t cleared[] = {0x4017, 0x4016, 0x2006, 0x2004, 0x2002, 0x2001, 0x2000};
    const uint16_t kept[] = {0x2003, 0x2005, 0x2007, 0x4014, 0x4015, 0x0000, 0x07FF, 0x6000};
    for (uint16_t a : cleared) g_cpuMemory[a] = 0xA5;
    for (uint16_t a : kept) g_cpuMemory[a] = 0xA5;
    g_spriteRam[3] = 0x5A;

    machine->Reset();

    EXPECT_EQ(g_regPC, 0xC000);
    EXPECT_EQ(g_regS, 0xFF);
    EXPECT_EQ(g_regP, 0x20);
    EXPECT_EQ(g_regA | g_regX | g_regY, 0);
    EXPECT_EQ(g_scanline, 0);
    EXPECT_EQ(g_renderWindow, 0);
    EXPECT_EQ(machine->scrollToggle, 0);
    EXPECT_EQ(machine->dummyReadPending, 1);
    for (uint16_t a : cleared) EXPECT_EQ(g_cpuMemory[a], 0) << a;
    for (uint16_t a : kept) EXPECT_EQ(g_cpuMemory[a], 0xA5) << a;
    EXPECT_EQ(g_spriteRam[3], 0x5A);
    EXPECT_EQ(g_vramAddress, 0x2345);
    EXPECT_EQ(g_scrollX, 7);
    EXPECT_EQ(g_scrollY, -3);
    EXPECT_EQ(g_joypadBit1, 8u);
    EXPECT_EQ(machine->cycleCount, 99u);
    EXPECT_EQ(machine->mmc3IrqCounter, 4);

    // The first $2007 read after reset is the dummy; $2005 starts horizontal.
    EXPECT_EQ(machine->ReadMemory(0x2007), 0xFF);
    EXPECT_EQ(g_vramAddress, 0x2345);
    machine->WriteMemory(0x2005, 0x11);
    machine->WriteMemory(0x2005, 0x22);
    EXPECT_EQ(g_scrollX, 0x11);
    EXPECT_EQ(g_scrollY, 0x22);
}

// --- MMC1 ---

TEST_F(MapperTest, Mmc1RegistersSwitchBanks)
{
    const struct {
        const char* name;
        int prg, chr;
        std::vector<Op> ops;
        std::vector<Block> blocks;
    } cases[] = {
        {"16 KB mode, bit 2 set: PRG to $8000", 8, 1,
         {{0x8000, 0x80}, {0xE000, 1, true}},
         {{false, 0x8000, Prg(1), 16 * KB}, {false, 0xC000, -1, 16 * KB}}},
        {"16 KB mode, bit 2 clear: PRG to $C000", 8, 1,
         {{0x8000, 0x08, true}, {0xE000, 2, true}},
         {{false, 0x8000, 0, 16 * KB}, {false, 0xC000, Prg(2), 16 * KB}}},
        {"32 KB mode takes r / 2", 8, 1,
         {{0xE000, 3, true}},
         {{false, 0x8000, Prg(2), 32 * KB}}},
        {"16 KB bank beyond the image wraps", 8, 1,
         {{0x8000, 0x80}, {0xE000, 13, true}},
         {{false, 0x8000, Prg(5), 16 * KB}, {false, 0xC000, -1, 16 * KB}}},
        {"16 KB bank on a three-bank image wraps", 3, 1,
         {{0x8000, 0x80}, {0xE000, 31, true}},
         {{false, 0x8000, Prg(1), 16 * KB}}},
        {"32 KB bank beyond the image wraps", 4, 1,
         {{0xE000, 6, true}},
         {{false, 0x8000, Prg(2), 32 * KB}}},
        {"32 KB bank on a 16 KB image mirrors the one bank", 1, 1,
         {{0xE000, 2, true}},
         {{false, 0x8000, 0, 16 * KB}, {false, 0xC000, 0, 16 * KB}}},
        {"control with bit 2 set fixes the last bank at $C000", 8, 1,
         {{0x8000, 0x0C, true}},
         {{false, 0x8000, -1, 16 * KB}, {false, 0xC000, Prg(7), 16 * KB}}},
        {"control with bit 2 clear puts bank 0 at $8000", 8, 1,
         {{0x8000, 0x01, true}},
         {{false, 0x8000, 0, 16 * KB}, {false, 0xC000, -1, 16 * KB}}},
        {"8 KB CHR mode counts whole banks", 8, 4,
         {{0xA000, 1, true}},
         {{true, 0, Prg(8) + 8 * KB, 8 * KB}}},
        {"8 KB CHR bank beyond the image wraps", 2, 2,
         {{0xA000, 5, true}},
         {{true, 0, Prg(2) + 8 * KB, 8 * KB}}},
        {"4 KB CHR mode switches both halves", 2, 2,
         {{0x8000, 0x10, true}, {0xA000, 3, true}, {0xC000, 1, true}},
         {{true, 0x0000, Prg(2) + 12 * KB, 4 * KB}, {true, 0x1000, Prg(2) + 4 * KB, 4 * KB}}},
        {"4 KB CHR bank beyond the image wraps", 2, 1,
         {{0x8000, 0x10, true}, {0xA000, 7, true}, {0xC000, 30, true}},
         {{true, 0x0000, Prg(2) + 4 * KB, 4 * KB}, {true, 0x1000, Prg(2), 4 * KB}}},
        {"CHR bank 1 is ignored in 8 KB mode", 2, 2,
         {{0xC000, 1, true}},
         {{true, 0, -1, 8 * KB}}},
        {"no CHR banks: CHR switches do nothing", 2, 0,
         {{0xA000, 1, true}, {0x8000, 0x10, true}, {0xA000, 1, true}, {0xC000, 1, true}},
         {{true, 0, -1, 8 * KB}}},
        {"bit 7 discards the collected bits", 8, 1,
         {{0xE000, 1}, {0xE000, 1}, {0xA000, 0x80}, {0xE000, 1, true}},
         {{false, 0x8000, Prg(1), 16 * KB}, {false, 0xC000, -1, 16 * KB}}},
        {"the fifth write's address picks the register", 8, 1,
         {{0x8000, 0x80}, {0x8000, 0}, {0x8000, 1}, {0x8000, 0}, {0x8000, 0}, {0xFFFF, 0}},
         {{false, 0x8000, Prg(2), 16 * KB}, {false, 0xC000, -1, 16 * KB}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeMarkedCartridge(c.prg, c.chr, 1);
        std::memset(machine->mmc1Registers, 0, 4);
        machine->mmc1ShiftCount = machine->mmc1ShiftValue = 0;
        Apply(c.ops);
        ExpectBlocks(c.blocks);
        EXPECT_EQ(machine->mmc1ShiftCount, 0);
        EXPECT_EQ(machine->mmc1ShiftValue, 0);
    }
}

TEST_F(MapperTest, Mmc1SerialStateAndMirroring)
{
    MakeMarkedCartridge(8, 1, 1);
    g_mirrorXor = 0;
    machine->WriteMemory(0xC000, 1);
    machine->WriteMemory(0xC000, 1);
    EXPECT_EQ(machine->mmc1ShiftCount, 2);
    EXPECT_EQ(machine->mmc1ShiftValue, 3);
    EXPECT_EQ(machine->mmc1RegisterIndex, 2);
    machine->WriteMemory(0xBFFF, 0xFF);
    EXPECT_EQ(machine->mmc1Registers[0], 0x0C);
    EXPECT_EQ(machine->mmc1ShiftCount, 0);
    EXPECT_EQ(machine->mmc1ShiftValue, 0);
    EXPECT_EQ(machine->mmc1RegisterIndex, 1);
    EXPECT_EQ(g_mirrorXor, 0);  // the reset write leaves mirroring alone

    Apply({{0x9FFF, 0x1F, true}});
    EXPECT_EQ(machine->mmc1Registers[0], 0x1F);
    EXPECT_EQ(g_mirrorXor, 0x400);
    Apply({{0x8000, 0x1E, true}});
    EXPECT_EQ(g_mirrorXor, 0x800);

    // Registers 1-3 keep the last value written.
    Apply({{0xA000, 0x15, true}, {0xC000, 0x0A, true}, {0xE000, 0x03, true}});
    EXPECT_EQ(machine->mmc1Registers[1], 0x15);
    EXPECT_EQ(machine->mmc1Registers[2], 0x0A);
    EXPECT_EQ(machine->mmc1Registers[3], 0x03);
}

// --- UNROM and CNROM ---

TEST_F(MapperTest, UnromSwitchesTheLowBankOnly)
{
    const struct { int prg; uint16_t address; uint8_t value; int bank; } cases[] = {
        {8, 0xC123, 3, 3}, {8, 0x8000, 11, 3}, {3, 0xFFFF, 255, 0}, {16, 0x8000, 15, 15},
        {1, 0x9000, 7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        MakeMarkedCartridge(c.prg, 1, 2);
        machine->WriteMemory(c.address, c.value);
        ExpectBlocks({{false, 0x8000, Prg(c.bank), 16 * KB}, {false, 0xC000, -1, 16 * KB},
                      {true, 0, -1, 8 * KB}});
    }
}

TEST_F(MapperTest, CnromSwitchesTheWholePatternTable)
{
    const struct { int chr; uint8_t value; int bank; } cases[] = {
        {4, 6, 2}, {4, 3, 3}, {1, 200, 0}, {3, 7, 1}, {0, 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        MakeMarkedCartridge(2, c.chr, 3);
        machine->WriteMemory(0x8000, c.value);
        const int64_t offset = c.bank < 0 ? -1 : int64_t(Prg(2) + c.bank * 8 * KB);
        ExpectBlocks({{true, 0, offset, 8 * KB}, {false, 0x8000, -1, 32 * KB}});
    }
}

// --- MMC3 ---

TEST_F(MapperTest, Mmc3BankRegistersCopyTheirBanks)
{
    const uint32_t P8 = Prg(8);
    const struct {
        const char* name;
        int prg, chr;
        std::vector<Op> ops;
        std::vector<Block> blocks;
    } cases[] = {
        {"mode $40 moves the second-last bank to $8000, then R6 goes to $C000", 8, 8,
         {{0x8000, 0x46}, {0x8001, 5}},
         {{false, 0x8000, 14 * 8 * KB, 8 * KB}, {false, 0xA000, -1, 8 * KB},
          {false, 0xC000, 5 * 8 * KB, 8 * KB}, {false, 0xE000, -1, 8 * KB}}},
        {"mode back to 0 moves the second-last bank to $C000", 8, 8,
         {{0x8000, 0x40}, {0x8000, 0x00}},
         {{false, 0x8000, 14 * 8 * KB, 8 * KB}, {false, 0xC000, 14 * 8 * KB, 8 * KB}}},
        {"an unchanged mode copies nothing; R6 goes to $8000", 8, 8,
         {{0x8000, 0x06}, {0x8001, 3}},
         {{false, 0x8000, 3 * 8 * KB, 8 * KB}, {false, 0xA000, -1, 24 * KB}}},
        {"R7 goes to $A000", 8, 8,
         {{0x8000, 0x07}, {0x8001, 9}},
         {{false, 0x8000, -1, 8 * KB}, {false, 0xA000, 9 * 8 * KB, 8 * KB}}},
        {"PRG mask on a three-bank image", 3, 1,
         {{0x8000, 0x06}, {0x8001, 0xFF}},
         {{false, 0x8000, 5 * 8 * KB, 8 * KB}}},
        {"one-bank image: the second-last 8 KB bank is bank 0", 1, 1,
         {{0x8000, 0x40}},
         {{false, 0x8000, 0, 8 * KB}}},
        {"inverted CHR: R2 lands at $0000", 8, 8,
         {{0x8000, 0x82}, {0x8001, 9}},
         {{true, 0x0000, P8 + 9 * KB, KB}, {true, 0x0400, -1, 7 * KB}}},
        {"R0 and R1 take 2 KB from an even 1 KB bank", 8, 8,
         {{0x8000, 0x00}, {0x8001, 5}, {0x8000, 0x01}, {0x8001, 0x0B}},
         {{true, 0x0000, P8 + 4 * KB, 2 * KB}, {true, 0x0800, P8 + 10 * KB, 2 * KB},
          {true, 0x1000, -1, 4 * KB}}},
        {"R0 and R1 with inverted CHR", 8, 8,
         {{0x8000, 0x80}, {0x8001, 4}, {0x8000, 0x81}, {0x8001, 6}},
         {{true, 0x0000, -1, 4 * KB}, {true, 0x1000, P8 + 4 * KB, 2 * KB},
          {true, 0x1800, P8 + 6 * KB, 2 * KB}}},
        {"R2-R5 fill the upper pattern table", 8, 8,
         {{0x8000, 2}, {0x8001, 30}, {0x8000, 3}, {0x8001, 1},
          {0x8000, 4}, {0x8001, 2}, {0x8000, 5}, {0x8001, 63}},
         {{true, 0x0000, -1, 4 * KB}, {true, 0x1000, P8 + 30 * KB, KB},
          {true, 0x1400, P8 + 1 * KB, KB}, {true, 0x1800, P8 + 2 * KB, KB},
          {true, 0x1C00, P8 + 63 * KB, KB}}},
        {"CHR banks beyond the image wrap", 8, 1,
         {{0x8000, 2}, {0x8001, 13}, {0x8000, 0}, {0x8001, 0xFF}},
         {{true, 0x1000, P8 + 5 * KB, KB}, {true, 0x0000, P8 + 6 * KB, 2 * KB}}},
        {"no CHR banks: CHR switches do nothing", 8, 0,
         {{0x8000, 2}, {0x8001, 1}, {0x8000, 0}, {0x8001, 2}, {0x8000, 0x85}, {0x8001, 3}},
         {{true, 0, -1, 8 * KB}}},
        {"other addresses are ignored", 8, 8,
         {{0x8000, 0x06}, {0x8002, 1}, {0x9001, 2}, {0xA001, 3}, {0xFFFF, 4}},
         {{false, 0x8000, -1, 32 * KB}, {true, 0, -1, 8 * KB}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeMarkedCartridge(c.prg, c.chr, 4);
        machine->mmc3PrgMode = 0;
        machine->mmc3ChrBase = 0;
        machine->mmc3BankSelect = 0;
        Apply(c.ops);
        ExpectBlocks(c.blocks);
    }
}

TEST_F(MapperTest, Mmc3SelectMirroringAndIrqRegisters)
{
    MakeMarkedCartridge(8, 8, 4);
    machine->WriteMemory(0x8000, 0xC7);
    EXPECT_EQ(machine->mmc3BankSelect, 7);
    EXPECT_EQ(machine->mmc3PrgMode, 0x40);
    EXPECT_EQ(machine->mmc3ChrBase, 0x1000);
    machine->WriteMemory(0x8000, 0x3A);
    EXPECT_EQ(machine->mmc3BankSelect, 2);
    EXPECT_EQ(machine->mmc3PrgMode, 0x00);
    EXPECT_EQ(machine->mmc3ChrBase, 0x0000);

    machine->WriteMemory(0xA000, 0x01);
    EXPECT_EQ(g_mirrorXor, 0x400);
    machine->WriteMemory(0xA000, 0xFE);
    EXPECT_EQ(g_mirrorXor, 0x800);
    machine->WriteMemory(0xA001, 0x01);
    EXPECT_EQ(g_mirrorXor, 0x800);

    machine->WriteMemory(0xC000, 7);  // the counter itself, not the latch
    EXPECT_EQ(machine->mmc3IrqCounter, 7);
    EXPECT_EQ(machine->mmc3IrqLatch, 0);
    machine->WriteMemory(0xC001, 10);
    EXPECT_EQ(machine->mmc3IrqLatch, 10);
    EXPECT_EQ(machine->mmc3IrqCounter, 7);
    machine->WriteMemory(0xE001, 0);
    EXPECT_EQ(machine->mmc3IrqEnabled, 1);
    machine->WriteMemory(0xE000, 0);
    EXPECT_EQ(machine->mmc3IrqEnabled, 0);
    EXPECT_EQ(machine->mmc3IrqCounter, 10);
    machine->WriteMemory(0xE002, 0);
    EXPECT_EQ(machine->mmc3IrqEnabled, 0);
}

TEST_F(MapperTest, OtherMappersIgnoreCartridgeWrites)
{
    for (int32_t mapper : {0, 5, 34}) {
        SCOPED_TRACE(mapper);
        MakeMarkedCartridge(4, 2, mapper);
        for (uint32_t address = 0x8000; address <= 0xFFFF; address += 0x1FFF) {
            for (uint8_t v : {0x00, 0x01, 0x46, 0x80, 0xFF}) {
                machine->WriteMemory(static_cast<uint16_t>(address), v);
            }
        }
        ExpectBlocks({{false, 0x8000, -1, 32 * KB}, {true, 0, -1, 8 * KB}});
        EXPECT_EQ(machine->mmc1ShiftCount, 0);
        EXPECT_EQ(machine->mmc3BankSelect, 0);
        EXPECT_EQ(machine->mmc3IrqCounter, 0);
    }
}

TEST_F(MapperTest, SwitchesWithoutAnImageCopyNothing)
{
    // After FREE ROM IMAGE the counts and the mapper number stay behind.
    for (int32_t mapper : {1, 2, 3, 4}) {
        SCOPED_TRACE(mapper);
        MakeMarkedCartridge(8, 8, mapper);
        CCartridgeWindow::FreeRomImage();
        Apply({{0x8000, 0x10, true}, {0xA000, 3, true}, {0xE000, 3, true},
               {0x8000, 0x46}, {0x8001, 5}, {0x8000, 0x00}, {0x8001, 2}});
        ExpectBlocks({{false, 0x8000, -1, 32 * KB}, {true, 0, -1, 8 * KB}});
    }
}

}  // namespace
