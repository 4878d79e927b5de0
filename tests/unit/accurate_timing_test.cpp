// The accurate console against the hardware's timing rules, on the
// project's own probe cartridges (cartridges/accurate/): instruction cycles,
// the vertical-blank flag's dot and its read suppression, sprite-0 hit's dot
// and the MMC3 interrupt line's scanline and dot.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "accurate/console.h"
#include "accurate_image.h"

namespace {

std::string CartridgePath(const std::string& name) { return std::string(TARVEL_CARTRIDGE_DIR) + "/" + name; }

// An iNES file as the accurate console takes it.
// The linker's label file beside the cartridge: "al 00C127 .cycles".
uint16_t Label(const std::string& cartridge, const std::string& name)
{
    std::ifstream f(CartridgePath(cartridge + ".labels"));
    std::string al, address, label;
    while (f >> al >> address >> label)
        if (label == "." + name) return static_cast<uint16_t>(std::stoul(address, nullptr, 16));
    ADD_FAILURE() << "no label " << name << " in " << cartridge;
    return 0;
}

class AccurateTiming : public ::testing::Test {
protected:
    void Start(const std::string& cartridge, int frames)
    {
        name = cartridge;
        console = std::make_unique<accurate::Console>(LoadAccurateImage(cartridge));
        ASSERT_NE(console->board(), nullptr);
        console->Power();
        for (int i = 0; i < frames; ++i) console->RunFrame();
    }
    // Steps until the CPU sits in the idle loop (between two instructions).
    void GoIdle()
    {
        const uint16_t idle = Label(name, "idle");
        for (int i = 0; i < 100000 && console->cpu.pc != idle; ++i) console->StepInstruction();
        ASSERT_EQ(console->cpu.pc, idle);
    }
    int Position() const { return console->ppu.scanline * 341 + console->ppu.dot; }

    std::string name;
    std::unique_ptr<accurate::Console> console;
};

TEST_F(AccurateTiming, InstructionsTakeTheirCycles)
{
    struct Step {
        const char* what;
        uint64_t cycles;
        uint64_t alternative;  // a second count the hardware may show (DMA alignment), else 0
    };
    // In the order of `cycles` in timing.s.
    const Step steps[] = {
        {"LDX #", 2, 0}, {"LDY #", 2, 0}, {"LDA zp", 3, 0}, {"LDA zp,X", 4, 0}, {"LDA abs", 4, 0},
        {"LDA abs,X same page", 4, 0}, {"LDA abs,X across a page", 5, 0}, {"STA abs,X", 5, 0},
        {"LDA (zp),Y across a page", 6, 0}, {"LDA (zp,X)", 6, 0}, {"INC abs", 6, 0}, {"INC abs,X", 7, 0},
        {"ASL A", 2, 0}, {"PHA", 3, 0}, {"PLA", 4, 0}, {"PHP", 3, 0}, {"PLP", 4, 0}, {"JSR", 6, 0},
        {"RTS", 6, 0}, {"CLC", 2, 0}, {"BCC taken", 3, 0}, {"BCS not taken", 2, 0}, {"NOP zp ($04)", 3, 0},
        {"NOP abs,X across a page ($1C)", 5, 0}, {"SLO abs,X ($1F)", 7, 0}, {"LAX zp ($A7)", 3, 0},
        {"JMP (abs)", 5, 0}, {"BRK", 7, 0}, {"RTI", 6, 0}, {"LDA #", 2, 0}, {"STA $4014", 4, 0},
        {"NOP after OAM DMA", 2 + 513, 2 + 514}, {"JMP abs", 3, 0}, {"BCC taken across a page", 4, 0},
        {"JMP abs", 3, 0},
    };
    Start("timing", 3);
    GoIdle();
    console->cpu.pc = Label("timing", "cycles");
    console->cpu.p = 0x24;
    for (const Step& step : steps) {
        const uint64_t before = console->cycles;
        console->StepInstruction();
        const uint64_t took = console->cycles - before;
        if (step.alternative) {
            EXPECT_TRUE(took == step.cycles || took == step.alternative) << step.what << " took " << took;
        } else {
            EXPECT_EQ(took, step.cycles) << step.what;
        }
    }
    EXPECT_EQ(console->cpu.pc, Label("timing", "idle")) << "the sequence ran out of step";
}

TEST_F(AccurateTiming, VblankFlagRisesOnItsDotAndAReadNearItSuppressesTheNmi)
{
    struct Case {
        int dot;  // of line 241 on which $2002 is read (the flag rises on dot 1)
        bool flagRead;
        bool nmi;
    };
    const Case cases[] = {
        {-1, false, true},  // well before: reads clear, the NMI comes as usual
        {0, false, false},  // one dot before: reads clear and the flag never rises
        {1, true, false},   // on the dot, and one after: reads set, no NMI
        {2, true, false},
        {3, true, true},    // later: reads set, and the NMI has been seen
        {4, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("read on dot " + std::to_string(c.dot));
        Start("timing", 3);
        GoIdle();
        accurate::Ppu& ppu = console->ppu;
        // LDA $2002 reads in its fourth cycle, after that cycle's second dot.
        const int start = 241 * 341 + c.dot - 11;
        ppu.scanline = start / 341;
        ppu.dot = start % 341;
        ppu.status &= 0x7F;
        ppu.ctrl = 0x80;
        console->ram[0x11] = 0;
        console->cpu.pc = Label("timing", "read_status");
        for (int i = 0; i < 40; ++i) console->StepInstruction();
        EXPECT_EQ((console->ram[0x10] & 0x80) != 0, c.flagRead);
        EXPECT_EQ(console->ram[0x11] != 0, c.nmi);
    }
}

TEST_F(AccurateTiming, SpriteZeroHitsOnTheDotOfItsFirstOpaquePixel)
{
    struct Case {
        uint8_t y, x, mask;
        int line, dot;  // -1: no hit this frame
    };
    const Case cases[] = {
        {50, 40, 0x1E, 51, 41},   // the line after its Y, the dot after its X
        {0, 0, 0x1E, 1, 1},       // left column shown
        {0, 4, 0x18, 1, 9},       // left column clipped: first at X 8
        {50, 250, 0x1E, 51, 251},
        {50, 255, 0x1E, -1, -1},  // X 255 never hits
        {239, 40, 0x1E, -1, -1},  // below the picture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("sprite at " + std::to_string(c.x) + "," + std::to_string(c.y));
        Start("timing", 3);
        GoIdle();
        accurate::Ppu& ppu = console->ppu;
        ppu.oam[0] = c.y;
        ppu.oam[3] = c.x;
        ppu.mask = c.mask;
        // From the pre-render line, the picture unit alone (the CPU only loops).
        while (!(ppu.scanline == 261 && ppu.dot == 2)) ppu.Tick();
        int line = -1, dot = -1;
        while (!(ppu.scanline == 241)) {
            ppu.Tick();
            if (ppu.status & 0x40) {
                line = ppu.scanline;
                dot = ppu.dot;
                break;
            }
        }
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(dot, c.dot);
    }
}

TEST_F(AccurateTiming, Mmc3InterruptComesOnTheCountedLineWhereA12Rises)
{
    struct Case {
        uint8_t ctrl;  // background and sprite tables
        uint8_t latch;
        int line, dot;  // where A12 first rises on that line
    };
    const Case cases[] = {
        {0x08, 20, 19, 260},  // sprites at $1000: their pattern fetches from dot 260
        {0x08, 5, 4, 260},
        // Background at $1000: the next line's first tile fetch, and the
        // pre-render line counts twice (its own first fetch follows vblank).
        {0x10, 20, 18, 324},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("PPUCTRL " + std::to_string(c.ctrl) + " latch " + std::to_string(c.latch));
        Start("mmc3_irq", 2);
        GoIdle();
        console->ram[0x12] = c.ctrl;
        console->ram[0x13] = c.latch;
        console->RunFrame();
        console->RunFrame();
        const uint16_t irq = Label("mmc3_irq", "irq");
        // The line's count starts with the frame: step to the pre-render line first.
        while (console->ppu.scanline != 261) console->StepInstruction();
        int at = -1;
        for (int i = 0; i < 20000; ++i) {
            console->StepInstruction();
            if (console->cpu.pc == irq) {
                at = Position();
                break;
            }
        }
        const int rise = c.line * 341 + c.dot;
        // Taken within the instruction running then plus the 7-cycle entry.
        EXPECT_GE(at, rise);
        EXPECT_LE(at, rise + 3 * (7 + 7) + 3);
    }
}

}  // namespace
