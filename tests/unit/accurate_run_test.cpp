// Running the accurate console a frame at once (a line of instructions per
// call, waiting loops counted up to the next event in one go) must leave
// every frame exactly where stepping one instruction at a time leaves it.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "accurate/console.h"
#include "accurate_image.h"

namespace {

void StepFrame(accurate::Console& console)
{
    console.ppu.frameDone = false;
    while (!console.ppu.frameDone) console.StepInstruction();
}

TEST(AccurateRun, FramesRunAtOnceEndWhereSteppedFramesEnd)
{
    // waiting: every form of waiting loop, left by the NMI, and look-alikes
    // that change something each round; demo: a compare loop and sprite-0
    // waits; tone: JMP to itself; mmc3_irq and sound_timers: board and
    // sound-unit interrupts.
    for (const char* name : {"waiting", "demo", "tone", "mmc3_irq", "sound_timers", "timing"}) {
        SCOPED_TRACE(name);
        accurate::Console run(LoadAccurateImage(name)), stepped(LoadAccurateImage(name));
        ASSERT_NE(run.board(), nullptr);
        run.Power();
        stepped.Power();
        for (int frame = 0; frame < 40; ++frame) {
            run.RunFrame();
            StepFrame(stepped);
            SCOPED_TRACE(frame);
            ASSERT_EQ(run.cycles, stepped.cycles);
            ASSERT_EQ(run.cpu.pc, stepped.cpu.pc);
            EXPECT_EQ(run.cpu.a, stepped.cpu.a);
            EXPECT_EQ(run.cpu.x, stepped.cpu.x);
            EXPECT_EQ(run.cpu.y, stepped.cpu.y);
            EXPECT_EQ(run.cpu.s, stepped.cpu.s);
            EXPECT_EQ(run.cpu.p, stepped.cpu.p);
            EXPECT_EQ(run.openBus, stepped.openBus);
            EXPECT_EQ(run.ppu.scanline * 341 + run.ppu.dot, stepped.ppu.scanline * 341 + stepped.ppu.dot);
            EXPECT_EQ(std::memcmp(run.ram, stepped.ram, sizeof run.ram), 0);
            EXPECT_EQ(std::memcmp(run.ppu.frame, stepped.ppu.frame, sizeof run.ppu.frame), 0);
        }
    }
}

}  // namespace
