// The CPU's data read, kept inline: it sits on the interpreter's hottest path.
// Included by core/machine.h; do not include directly.
#pragma once

// Controller words live in the display object (video/); these read them.
uint32_t ReadPadState1();
uint32_t ReadPadState2();

inline uint8_t CMachine::ReadMemory(uint16_t address)
{
    // Exact addresses only: the register mirrors are plain memory.
    if (address == 0x2002) {
        readScratch = g_cpuMemory[0x2002];
        g_cpuMemory[0x2002] = static_cast<uint8_t>(readScratch & 0x7F);
        scrollToggle = 0;
        return readScratch;
    }
    if (address == 0x2004) {
        uint8_t index = g_cpuMemory[0x2003];
        g_cpuMemory[0x2003] = static_cast<uint8_t>(index + 1);
        return g_spriteRam[index];
    }
    if (address == 0x2007) {
        if (dummyReadPending) {
            dummyReadPending = 0;
            return 0xFF;
        }
        readScratch = g_ppuMemory[g_vramAddress];
        g_vramAddress = static_cast<uint16_t>(
            (g_vramAddress + ((g_cpuMemory[0x2000] & 0x04) ? 32 : 1)) & 0x3FFF);
        return readScratch;
    }
    if (address == 0x4016) {
        g_cpuMemory[0x4016] = (ReadPadState1() & g_joypadBit1) ? 0x41 : 0x00;
        g_joypadBit1 <<= 1;
        if (g_joypadBit1 & 0x1000000) g_joypadBit1 = 1;
        return g_cpuMemory[0x4016];
    }
    if (address == 0x4017) {
        g_cpuMemory[0x4017] = (ReadPadState2() & g_joypadBit2) ? 0x41 : 0x00;
        g_joypadBit2 <<= 1;
        if (g_joypadBit2 & 0x1000000) g_joypadBit2 = 1;
        return g_cpuMemory[0x4017];
    }
    return g_cpuMemory[address];
}

inline void CMachine::ExecuteInstruction()
{
    opcode = g_cpuMemory[g_regPC];
    g_regPC = static_cast<uint16_t>(g_regPC + 1);
    // Copied out first: GCC's bounds sanitizer mis-scales an indexed
    // member-function-pointer call.
    const Handler operation = g_operationHandlers[opcode];
    (this->*operation)();
}

inline void CMachine::Push(uint8_t value)
{
    WriteMemory(static_cast<uint16_t>(0x0100 + g_regS), value);
    g_regS = static_cast<uint8_t>(g_regS - 1);
}
