// The NMI and IRQ entries: stack layout, flags, vectors, and the return
// through RTI.
#include "fixture.h"

namespace {

using Entry = void (CMachine::*)();

struct Stored {
    uint16_t address;
    uint8_t value;
};

struct InterruptCase {
    const char* name;
    Entry entry;
    uint16_t pc;
    uint8_t s;
    uint8_t p;
    Stored pushed[3];  // high byte of PC, low byte, P
    uint8_t sAfter;
    uint8_t pAfter;
    uint16_t target;
};

constexpr uint16_t NMI_TARGET = 0x9000;
constexpr uint16_t IRQ_TARGET = 0xA000;

const InterruptCase CASES[] = {
    {"NMI", &CMachine::Nmi, 0xC123, 0xFF, 0x24, {{0x01FF, 0xC1}, {0x01FE, 0x23}, {0x01FD, 0x24}}, 0xFC, 0x24,
     NMI_TARGET},
    {"NMI pushes P unforced", &CMachine::Nmi, 0x8000, 0xFF, 0x00, {{0x01FF, 0x80}, {0x01FE, 0x00}, {0x01FD, 0x00}},
     0xFC, 0x04, NMI_TARGET},
    {"NMI wraps the stack", &CMachine::Nmi, 0xC123, 0x01, 0x20, {{0x0101, 0xC1}, {0x0100, 0x23}, {0x01FF, 0x20}},
     0xFE, 0x24, NMI_TARGET},
    {"IRQ with I clear", &CMachine::Irq, 0xD456, 0xFF, 0x20, {{0x01FF, 0xD4}, {0x01FE, 0x56}, {0x01FD, 0x20}}, 0xFC,
     0x24, IRQ_TARGET},
    {"IRQ with I set", &CMachine::Irq, 0xD456, 0xFF, 0x24, {{0x01FF, 0xD4}, {0x01FE, 0x56}, {0x01FD, 0x24}}, 0xFC,
     0x24, IRQ_TARGET},
    {"IRQ keeps B as stored", &CMachine::Irq, 0xD456, 0x80, 0xB1, {{0x0180, 0xD4}, {0x017F, 0x56}, {0x017E, 0xB1}},
     0x7D, 0xB5, IRQ_TARGET},
};

class InterruptTest : public ConsoleTest {
protected:
    void SetVectors()
    {
        g_cpuMemory[0xFFFA] = NMI_TARGET & 0xFF;
        g_cpuMemory[0xFFFB] = NMI_TARGET >> 8;
        g_cpuMemory[0xFFFE] = IRQ_TARGET & 0xFF;
        g_cpuMemory[0xFFFF] = IRQ_TARGET >> 8;
    }
};

TEST_F(InterruptTest, EntriesPushPcAndPThenSetIAndJump)
{
    for (const InterruptCase& c : CASES) {
        SCOPED_TRACE(c.name);
        ClearMachineImages();
        SetVectors();
        g_regPC = c.pc;
        g_regS = c.s;
        g_regP = c.p;
        g_regA = 0x11;
        machine->cycleCount = 17;
        (machine.get()->*c.entry)();
        for (const Stored& s : c.pushed) {
            EXPECT_EQ(g_cpuMemory[s.address], s.value) << "at $" << std::hex << s.address;
            // Pushes are bus writes: the RAM mirrors follow.
            EXPECT_EQ(g_cpuMemory[s.address + 0x1000], s.value) << "mirror of $" << std::hex << s.address;
        }
        EXPECT_EQ(g_regS, c.sAfter);
        EXPECT_EQ(g_regP, c.pAfter);
        EXPECT_EQ(g_regPC, c.target);
        EXPECT_EQ(g_regA, 0x11);
        EXPECT_EQ(machine->cycleCount, 17u);
    }
}

TEST_F(InterruptTest, RtiResumesAtTheInterruptedInstruction)
{
    SetVectors();
    g_cpuMemory[NMI_TARGET] = 0x40;  // RTI
    g_cpuMemory[IRQ_TARGET] = 0x40;
    for (Entry entry : {&CMachine::Nmi, &CMachine::Irq}) {
        g_regPC = 0xC123;
        g_regS = 0xFF;
        g_regP = 0x24;
        (machine.get()->*entry)();
        RunInstructions(1);
        EXPECT_EQ(g_regPC, 0xC123);
        EXPECT_EQ(g_regP, 0x24);
        EXPECT_EQ(g_regS, 0xFF);
    }
}

TEST_F(InterruptTest, NmiInsideABrkHandlerPushesB)
{
    SetVectors();
    LoadProgram(0xC000, {0x00, 0x00});
    g_regS = 0xFF;
    g_regP = 0x20;
    RunInstructions(1);
    ASSERT_EQ(g_regPC, IRQ_TARGET);
    machine->Nmi();
    EXPECT_EQ(g_cpuMemory[0x01FA], 0x34);
    EXPECT_EQ(g_cpuMemory[0x01FC], 0xA0);
    EXPECT_EQ(g_cpuMemory[0x01FB], 0x00);
    EXPECT_EQ(g_regPC, NMI_TARGET);
    EXPECT_EQ(g_regS, 0xF9);
}

}  // namespace
