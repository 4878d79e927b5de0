#include "fixture.h"

#include <cstring>

void ConsoleTest::SetUp()
{
    platform = std::make_unique<platform::HeadlessPlatform>();
    AllocateMachineImages();
    machine = std::make_unique<CMachine>();
    g_machine = machine.get();
    display = std::make_unique<CDisplayWindow>();
    g_displayWindow = display.get();
    ASSERT_EQ(display->InitDirectX(), 1);
    g_regPC = 0; g_regS = 0; g_regP = 0; g_regA = g_regX = g_regY = 0;
    g_vramAddress = 0; g_scrollX = g_scrollY = 0; g_mirrorXor = 0x400; g_backdropPixel = 0;
    g_joypadBit1 = g_joypadBit2 = 0; g_scanline = 0; g_renderWindow = 0;
    g_running.store(0);
    g_romLoaded = 0; g_mapperNumber = 0; g_prgBankCount = 0; g_chrBankCount = 0; g_mirroring = 0;
}

void ConsoleTest::TearDown()
{
    CCartridgeWindow::FreeRomImage();
    g_displayWindow = nullptr;
    g_machine = nullptr;
    display.reset();
    machine.reset();
    FreeMachineImages();
    platform.reset();
}

void ConsoleTest::MakeCartridge(int prg, int chr, int mapper, int mirroring)
{
    CCartridgeWindow::FreeRomImage();
    g_prgBankCount = prg;
    g_chrBankCount = chr;
    g_mapperNumber = mapper;
    g_mirroring = mirroring;
    g_romImageSize = static_cast<uint32_t>(2 * prg + chr) * 8192;
    g_romImage = new uint8_t[g_romImageSize];
    for (int b = 0; b < prg; ++b) std::memset(g_romImage + b * 16384, b, 16384);
    for (int b = 0; b < chr; ++b) std::memset(g_romImage + prg * 16384 + b * 8192, 0x80 | b, 8192);
    g_romLoaded = 1;
}

void ConsoleTest::LoadProgram(uint16_t address, std::initializer_list<uint8_t> bytes)
{
    uint16_t a = address;
    for (uint8_t b : bytes) g_cpuMemory[a++] = b;
    g_cpuMemory[0xFFFC] = static_cast<uint8_t>(address);
    g_cpuMemory[0xFFFD] = static_cast<uint8_t>(address >> 8);
    g_regPC = address;
}

void ConsoleTest::RunInstructions(int count)
{
    for (int i = 0; i < count; ++i) {
        machine->ExecuteInstruction();
        machine->cycleCount += g_cycleTable[machine->opcode];
    }
}
