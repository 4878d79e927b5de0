// The scanline loop and the single step: event lines, flag clearing, NMI and
// the mapper-4 counter, the cycle budget.
#include <array>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

constexpr uint16_t MAIN_LOOP = 0x8000;
constexpr uint16_t NMI_LOOP = 0x9000;
constexpr uint16_t IRQ_LOOP = 0xA000;
constexpr uint16_t NOP_SLED = 0xC000;

class FrameLoopTest : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        // Each entry point is a JMP to itself, so the PC tells which one ran.
        for (uint16_t at : {MAIN_LOOP, NMI_LOOP, IRQ_LOOP}) Put(at, {0x4C, uint8_t(at), uint8_t(at >> 8)});
        for (int a = NOP_SLED; a < NOP_SLED + 0x1000; ++a) g_cpuMemory[a] = 0xEA;
        SetVector(0xFFFA, NMI_LOOP);
        SetVector(0xFFFC, MAIN_LOOP);
        SetVector(0xFFFE, IRQ_LOOP);
        g_regPC = MAIN_LOOP;
        g_regS = 0xFF;
        g_regP = 0x24;  // I set: neither entry looks at it
    }

    static void Put(uint16_t at, std::initializer_list<uint8_t> bytes)
    {
        for (uint8_t b : bytes) g_cpuMemory[at++] = b;
    }
    static void SetVector(uint16_t at, uint16_t target)
    {
        g_cpuMemory[at] = uint8_t(target);
        g_cpuMemory[at + 1] = uint8_t(target >> 8);
    }

    // The loop tests the run state after every scanline: stopped, it does one.
    void RunScanline()
    {
        g_running.store(0);
        machine->RunFrames();
    }

    int Shown() const { return platform->video.shown; }

    // Instructions a slice of NOPs runs under `budget`.
    static int NopsPerSlice(uint32_t budget)
    {
        const uint32_t cost = g_cycleTable[0xEA];
        int count = 0;
        for (uint32_t cycles = 0; count == 0 || cycles < budget; cycles += cost) ++count;
        return count;
    }
};

struct EventCase {
    int scanline;
    int windowBefore;
    int windowAfter;
    bool rowDrawn;     // row filled by the (blank) background
    bool linePointer;  // a drawn scanline
    bool presented;
    bool vblank;
    int next;
};

TEST_F(FrameLoopTest, EventsOfEachScanline)
{
    const EventCase cases[] = {
        {0, 0, 0, false, true, false, false, 1},
        {7, 0, 0, false, true, false, false, 8},
        {8, 0, 1, true, true, false, false, 9},
        {231, 1, 1, true, true, false, false, 232},
        {232, 1, 0, false, true, false, false, 233},
        {239, 0, 0, false, true, false, false, 240},
        {240, 0, 0, false, false, true, true, 241},
        {241, 0, 0, false, false, false, false, 242},
        {262, 0, 0, false, false, false, false, 0},
    };
    // Background off: a drawn row becomes the backdrop colour.
    g_cpuMemory[0x2001] = 0x00;
    g_backdropPixel = 0x1234;
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.scanline);
        display->FillSurface(display->backSurface.get(), 0);
        display->linePointer = nullptr;
        g_cpuMemory[0x2002] = 0;
        g_scanline = c.scanline;
        g_renderWindow = c.windowBefore;
        const int shownBefore = Shown();

        RunScanline();

        EXPECT_EQ(g_renderWindow, c.windowAfter);
        EXPECT_EQ(g_scanline, c.next);
        EXPECT_EQ(Shown() - shownBefore, c.presented ? 1 : 0);
        EXPECT_EQ((g_cpuMemory[0x2002] & 0x80) != 0, c.vblank);
        if (c.linePointer) {
            EXPECT_EQ(display->linePointer, display->surfaceBits + c.scanline * 272);
            EXPECT_EQ(display->linePointer[100], c.rowDrawn ? 0x1234 : 0);
        } else {
            EXPECT_EQ(display->linePointer, nullptr);
        }
    }
}

TEST_F(FrameLoopTest, FrameWrapClearsVblankHitAndToggleOnly)
{
    g_scanline = 262;
    g_cpuMemory[0x2002] = 0xFF;
    machine->scrollToggle = 1;
    RunScanline();
    EXPECT_EQ(g_scanline, 0);
    EXPECT_EQ(g_cpuMemory[0x2002], 0x3F);  // bit 5 survives
    EXPECT_EQ(machine->scrollToggle, 0);
}

TEST_F(FrameLoopTest, NmiOnlyAtScanline240WithBit7)
{
    struct Case {
        int scanline;
        uint8_t control;
        bool nmi;
    } cases[] = {{240, 0x80, true}, {240, 0x7F, false}, {239, 0x80, false}, {241, 0x80, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scanline);
        g_regPC = MAIN_LOOP;
        g_regS = 0xFF;
        g_scanline = c.scanline;
        g_cpuMemory[0x2000] = c.control;
        RunScanline();
        EXPECT_EQ(g_regPC, c.nmi ? NMI_LOOP : MAIN_LOOP);
        EXPECT_EQ(g_regS, c.nmi ? 0xFC : 0xFF);
    }
}

TEST_F(FrameLoopTest, NmiEnabledDuringTheSliceOfScanline240Counts)
{
    // LDA #$80; STA $2000; JMP to itself
    Put(MAIN_LOOP, {0xA9, 0x80, 0x8D, 0x00, 0x20, 0x4C, 0x05, 0x80});
    g_scanline = 240;
    RunScanline();
    EXPECT_EQ(g_regPC, NMI_LOOP);
}

TEST_F(FrameLoopTest, Mmc3CounterClockedOnDrawnScanlinesOnly)
{
    struct Case {
        int mapper;
        int enabled;
        int scanline;
        uint8_t before;
        uint8_t after;
        bool irq;
    } cases[] = {
        {4, 1, 100, 1, 0, true},   {4, 1, 100, 0, 255, false}, {4, 1, 100, 5, 4, false},
        {4, 1, 0, 1, 0, true},     {4, 1, 239, 1, 0, true},    {4, 1, 240, 1, 1, false},
        {4, 1, 262, 1, 1, false},  {4, 0, 100, 1, 1, false},   {1, 1, 100, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mapper " << c.mapper << " enabled " << c.enabled
                                        << " scanline " << c.scanline << " counter " << int(c.before));
        g_mapperNumber = c.mapper;
        machine->mmc3IrqEnabled = c.enabled;
        machine->mmc3IrqCounter = c.before;
        g_regPC = MAIN_LOOP;
        g_scanline = c.scanline;
        RunScanline();
        EXPECT_EQ(machine->mmc3IrqCounter, c.after);
        EXPECT_EQ(g_regPC, c.irq ? IRQ_LOOP : MAIN_LOOP);
    }
}

TEST_F(FrameLoopTest, EverySliceRunsItsOwnBudget)
{
    for (uint32_t budget : {1u, 5u, 137u, 200u}) {
        SCOPED_TRACE(budget);
        machine->cycleBudget = budget;
        g_scanline = 100;
        g_regPC = NOP_SLED;
        RunScanline();
        EXPECT_EQ(g_regPC - NOP_SLED, NopsPerSlice(budget));
        // Cycles beyond the budget are not carried into the next slice.
        const uint16_t start = g_regPC;
        RunScanline();
        EXPECT_EQ(g_regPC - start, NopsPerSlice(budget));
    }
}

namespace {
int g_jumpsSeen = 0;
void CountJump(void*) { ++g_jumpsSeen; }
}  // namespace

// A JMP to itself is counted up to the budget at once: the slice must end
// with the cycle count (and the state) of running it jump by jump, whether
// the loop is reached straight or through another jump, at any budget.
TEST_F(FrameLoopTest, WaitingOnAJumpToItselfEndsTheSliceAsJumpByJump)
{
    constexpr uint16_t ENTRY = 0xB000;  // NOP, NOP, then JMP MAIN_LOOP
    Put(ENTRY, {0xEA, 0xEA, 0x4C, uint8_t(MAIN_LOOP), uint8_t(MAIN_LOOP >> 8)});
    for (uint32_t budget : {5u, 6u, 7u, 8u, 137u, 1000u}) {
        for (uint16_t start : {MAIN_LOOP, ENTRY}) {
            SCOPED_TRACE(std::to_string(budget) + (start == ENTRY ? ", entered" : ", straight"));
            machine->cycleBudget = budget;
            uint32_t counted[2] = {};
            for (int watched = 0; watched < 2; ++watched) {
                // Watched, the loop runs instruction by instruction.
                machine->instructionObserver = watched ? &CountJump : nullptr;
                g_scanline = 100;
                g_regPC = start;
                RunScanline();
                counted[watched] = machine->cycleCount;
                EXPECT_EQ(g_regPC, MAIN_LOOP);
                EXPECT_EQ(machine->opcode, 0x4C);
                EXPECT_EQ(machine->effectiveAddress, MAIN_LOOP);
            }
            machine->instructionObserver = nullptr;
            EXPECT_EQ(counted[0], counted[1]);
            EXPECT_GE(counted[0], budget);
            EXPECT_LT(counted[0], budget + g_cycleTable[0x4C]);
        }
    }
}

// A read of zero page and a branch back to it, polling RAM, is counted in
// whole rounds at once; the slice must still end where running it instruction
// by instruction ends it (mid-round too), with the same state, for every read
// and branch, also across a page (the branch's extra cycle).
TEST_F(FrameLoopTest, PollingRamEndsTheSliceAsInstructionByInstruction)
{
    struct Loop {
        uint16_t head;
        uint8_t read;
        uint8_t branch;
    } loops[] = {
        {0xB000, 0xC5, 0xF0},  // CMP zp, BEQ: A equals the byte
        {0xB000, 0xA5, 0xD0},  // LDA zp, BNE: the byte is not 0
        {0xB0FC, 0x24, 0x10},  // BIT zp, BPL, the branch's next instruction on the next page
        {0xB000, 0xE4, 0xB0},  // CPX zp, BCS
    };
    for (const Loop& loop : loops) {
        Put(loop.head, {loop.read, 0x40, loop.branch, 0xFC});
        for (uint32_t budget : {5u, 6u, 7u, 9u, 137u, 1000u}) {
            SCOPED_TRACE(std::to_string(budget) + " at " + std::to_string(loop.head));
            machine->cycleBudget = budget;
            uint32_t counted[2] = {};
            uint16_t pcs[2] = {};
            uint8_t opcodes[2] = {};
            for (int watched = 0; watched < 2; ++watched) {
                machine->instructionObserver = watched ? &CountJump : nullptr;
                g_cpuMemory[0x40] = 0x05;
                g_regA = 0x05;
                g_regX = 0x07;
                g_regP = 0x24;
                g_scanline = 100;
                g_regPC = loop.head;
                RunScanline();
                counted[watched] = machine->cycleCount;
                pcs[watched] = g_regPC;
                opcodes[watched] = machine->opcode;
            }
            machine->instructionObserver = nullptr;
            EXPECT_EQ(counted[0], counted[1]);
            EXPECT_EQ(pcs[0], pcs[1]);
            EXPECT_EQ(opcodes[0], opcodes[1]);
            EXPECT_GE(counted[0], budget);
        }
    }
}

// Everything a slice can change, to tell a slice run instruction by
// instruction from one whose waiting rounds were counted at once.
struct SliceOutcome {
    std::vector<std::pair<std::string, int>> values;
    std::vector<uint8_t> memory;
    std::vector<uint8_t> sprites;

    static SliceOutcome Of(const CMachine& m)
    {
        return {{{"PC", g_regPC}, {"A", g_regA}, {"X", g_regX}, {"Y", g_regY}, {"P", g_regP}, {"S", g_regS},
                 {"cycles", int(m.cycleCount)}, {"opcode", m.opcode}, {"effectiveAddress", m.effectiveAddress},
                 {"operand", m.operand}, {"pointerAddress", m.pointerAddress}, {"sum", m.sum},
                 {"carryIn", m.carryIn}, {"readScratch", m.readScratch}, {"scrollToggle", m.scrollToggle},
                 {"dummyReadPending", m.dummyReadPending}, {"vram", g_vramAddress},
                 {"joypadBit1", int(g_joypadBit1)}},
                std::vector<uint8_t>(g_cpuMemory, g_cpuMemory + CPU_MEMORY_SIZE),
                std::vector<uint8_t>(g_spriteRam, g_spriteRam + SPRITE_RAM_SIZE)};
    }
};

// Loops that wait on the status register, on RAM through any address, with
// stack traffic in the round, or count a register down (or up) to 0: each
// slice must end in the whole state of running it instruction by instruction,
// at every budget, mid-round too. The last rows look like waiting loops but
// change something every round (a walking register, a growing stack), so
// they must run as they are.
TEST_F(FrameLoopTest, WaitingLoopsEndTheSliceInTheStateOfRunningThem)
{
    constexpr uint16_t LOOP = 0xB000;
    constexpr uint8_t AFTER[] = {0x4C, 0x40, 0xB0};  // the code after a loop: JMP $B040 to itself
    struct Loop {
        const char* name;
        uint16_t head;
        std::vector<uint8_t> code;
        uint8_t status;  // $2002
        uint8_t a, x, y;
        uint8_t p = 0x24;
        uint16_t entry = 0;  // where PC starts, from the head
    } loops[] = {
        {"BIT $2002, BVC, vertical blank set", LOOP, {0x2C, 0x02, 0x20, 0x50, 0xFB}, 0x80, 0x80, 0, 0},
        {"LDA $2002, BPL", LOOP, {0xAD, 0x02, 0x20, 0x10, 0xFB}, 0x20, 0, 0, 0},
        {"CPX zp, BNE out, BIT $2002, BVC back", LOOP, {0xE4, 0x40, 0xD0, 0x3A, 0x2C, 0x02, 0x20, 0x50, 0xF7}, 0x80, 0, 5, 0},
        {"two status reads and stack traffic", LOOP,
         {0xEA, 0xAD, 0x02, 0x20, 0xAD, 0x02, 0x20, 0x48, 0x68, 0x48, 0x68, 0x10, 0xF3}, 0x80, 0, 0, 0},
        {"PLA, PHA, BNE", LOOP, {0x68, 0x48, 0xD0, 0xFC}, 0, 0, 0, 0},
        {"CMP abs of RAM, BEQ", LOOP, {0xCD, 0x40, 0x03, 0xF0, 0xFB}, 0, 5, 0, 0},
        {"LDA abs,X, BNE, across a page", 0xB0FB, {0xBD, 0x3B, 0x03, 0xD0, 0xFB}, 0, 0, 5, 0},
        {"TAX, CPY zp, BCS out, JMP back", LOOP, {0xAA, 0xC4, 0x40, 0xB0, 0x03, 0x4C, 0x00, 0xB0}, 0, 1, 0, 1},
        // Entered at the branch with A and the flags the round leaves: only
        // the stack byte PHX changed tells that the next round differs.
        {"NOP, PLA, PHX, BNE, entered at the branch", LOOP, {0xEA, 0x68, 0xDA, 0xD0, 0xFB}, 0, 0x98, 0x33, 0, 0xA4, 3},
        // Entered at the branch in vertical blank: the first round reads
        // bit 7 set, the next ones clear.
        {"NOP, BIT $2002, BVC, entered at the branch", LOOP, {0xEA, 0x2C, 0x02, 0x20, 0x50, 0xFA}, 0x80, 0x80, 0, 0, 0x24, 4},
        {"DEX, BNE from 200", LOOP, {0xCA, 0xD0, 0xFD}, 0, 0, 200, 0},
        {"DEX, BNE from 3", LOOP, {0xCA, 0xD0, 0xFD}, 0, 0, 3, 0},
        {"DEY, BNE from 1: 256 rounds", LOOP, {0x88, 0xD0, 0xFD}, 0, 0, 0, 1},
        {"INX, BNE from $F0", LOOP, {0xE8, 0xD0, 0xFD}, 0, 0, 0xF0, 0},
        {"INY, BNE from $20, ending a page", 0xB0FD, {0xC8, 0xD0, 0xFD}, 0, 0, 0, 0x20},
        {"LDA $2004, BNE: the sprite address walks", LOOP, {0xAD, 0x04, 0x20, 0xD0, 0xFB}, 0, 0, 0, 0},
        {"LDA $2007, BEQ: the VRAM address walks", LOOP, {0xAD, 0x07, 0x20, 0xF0, 0xFB}, 0, 0, 0, 0},
        {"LDA $4016, BEQ: the controller mask walks", LOOP, {0xAD, 0x16, 0x40, 0xF0, 0xFB}, 0, 0, 0, 0},
        {"LDA abs,X reaching $4016", LOOP, {0xBD, 0x10, 0x40, 0xF0, 0xFB}, 0, 0, 6, 0},
        {"PHA, BNE: the stack grows", LOOP, {0x48, 0xD0, 0xFD}, 0, 1, 0, 0},
        {"INC zp, BNE: RAM counts", LOOP, {0xE6, 0x41, 0xD0, 0xFC}, 0, 0, 0, 0},
    };
    // Every budget up to 40 ends the slice at every place of these rounds.
    std::vector<uint32_t> budgets = {137, 200, 1000};
    for (uint32_t b = MIN_CYCLE_BUDGET; b <= 40; ++b) budgets.push_back(b);
    for (const Loop& loop : loops) {
        for (uint32_t budget : budgets) {
            SCOPED_TRACE(std::string(loop.name) + ", budget " + std::to_string(budget));
            machine->cycleBudget = budget;
            // After the first slice and after the second, which starts inside
            // the loop where the first left it.
            SliceOutcome outcomes[2][2];
            for (int watched = 0; watched < 2; ++watched) {
                machine->instructionObserver = watched ? &CountJump : nullptr;
                for (int a = 0; a < 0x2000; ++a) g_cpuMemory[a] = uint8_t(a * 7 + 1);
                for (int a = 0; a < SPRITE_RAM_SIZE; ++a) g_spriteRam[a] = uint8_t(a + 1);
                for (int a = 0xB000; a < 0xB200; ++a) g_cpuMemory[a] = 0xEA;
                Put(0xB040, {AFTER[0], AFTER[1], AFTER[2]});
                uint16_t at = loop.head;
                for (uint8_t b : loop.code) g_cpuMemory[at++] = b;
                Put(at, {AFTER[0], AFTER[1], AFTER[2]});
                g_cpuMemory[0x40] = 5;     // what CPX and CPY compare with
                g_cpuMemory[0x41] = 0x10;  // INC counts it
                g_cpuMemory[0x340] = 5;    // CMP abs
                g_cpuMemory[0x340 + 5] = 7;
                g_cpuMemory[0x2002] = loop.status;
                g_cpuMemory[0x2003] = 0x10;
                g_cpuMemory[0x2000] = 0;
                g_vramAddress = 0x2000;
                machine->dummyReadPending = 0;
                machine->scrollToggle = 1;
                machine->readScratch = 0x11;
                machine->opcode = 0xEA;
                machine->operand = 0x22;
                machine->effectiveAddress = 0x3333;
                machine->pointerAddress = 0x4444;
                machine->sum = 0x55;
                machine->carryIn = 0;
                g_joypadBit1 = 1;
                display->padState1 = 0x800000;  // read as pressed at the 24th read
                g_regA = loop.a;
                g_regX = loop.x;
                g_regY = loop.y;
                g_regP = loop.p;
                g_regS = 0xF0;
                g_scanline = 100;
                g_regPC = uint16_t(loop.head + loop.entry);
                for (int slice = 0; slice < 2; ++slice) {
                    RunScanline();
                    outcomes[slice][watched] = SliceOutcome::Of(*machine);
                }
            }
            machine->instructionObserver = nullptr;
            for (const auto& outcome : outcomes) {
                EXPECT_EQ(outcome[0].values, outcome[1].values);
                EXPECT_TRUE(outcome[0].memory == outcome[1].memory);
                EXPECT_TRUE(outcome[0].sprites == outcome[1].sprites);
            }
        }
    }
}

class StoppingPacer : public IFramePacer {
public:
    explicit StoppingPacer(const platform::HeadlessVideo& video) : video(video) {}
    void FrameShown() override
    {
        shownAtCall.push_back(video.shown);
        scanlineAtCall = g_scanline;
        g_running.store(0);
    }
    const platform::HeadlessVideo& video;
    std::vector<int> shownAtCall;
    int scanlineAtCall = -1;
};

TEST_F(FrameLoopTest, RunsWhileRunningAndPacesAfterThePresent)
{
    StoppingPacer pacer(platform->video);
    machine->framePacer = &pacer;
    g_scanline = 0;
    g_running.store(1);
    machine->RunFrames();
    machine->framePacer = nullptr;

    ASSERT_EQ(pacer.shownAtCall.size(), 1u);
    EXPECT_EQ(pacer.shownAtCall[0], 1);
    EXPECT_EQ(pacer.scanlineAtCall, 240);
    // The stop takes effect at the end of the scanline it arrived in.
    EXPECT_EQ(g_scanline, 241);
    EXPECT_NE(g_cpuMemory[0x2002] & 0x80, 0);
}

// Hears the sound registers: what was written, and when.
class SoundWrites : public ISoundListener {
public:
    void OnSoundWrite(uint16_t address, uint8_t value) override
    {
        writes.push_back({address, value, g_scanline, int(g_machine->cycleCount)});
    }
    void OnFrameEnd() override {}
    void OnReset() override {}
    std::vector<std::array<int, 4>> writes;
};

// Shows a button held from the first frame shown on; stops at the second.
class PressingPacer : public IFramePacer {
public:
    explicit PressingPacer(CDisplayWindow& display) : display(display) {}
    void FrameShown() override
    {
        if (++shown == 1) display.padState1 = 0x800001;  // A
        else g_running.store(0);
    }
    CDisplayWindow& display;
    int shown = 0;
};

// Rounds longer than a slice that poll the controller through a subroutine
// and an inner loop of reads: one that leaves everything as it found it may
// be replayed slice after slice; the others change something each round (a
// sound register written, the controller mask left walking, RAM counted) and
// must run as they are. Each runs from scanline 230 to the second vertical
// blank, with A pressed from the first, and must end as running it
// instruction by instruction ends, the sound writes and their times too.
TEST_F(FrameLoopTest, LongPollingRoundsEndEverySliceInTheStateOfRunningThem)
{
    constexpr uint8_t STROBE[] = {0xA9, 0x01, 0x8D, 0x16, 0x40, 0xA9, 0x00, 0x8D, 0x16, 0x40};
    const auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> code;
        for (const auto& part : parts) code.insert(code.end(), part.begin(), part.end());
        return code;
    };
    // JSR $B00C; LDA $40; BEQ back; then counts in $43 from the moment A is
    // read (INC $43; JMP to the INC), so that a late exit shows; at $B00C
    // the subroutine.
    const std::vector<uint8_t> caller = {0x20, 0x0C, 0xB0, 0xA5, 0x40, 0xF0, 0xF9, 0xE6, 0x43, 0x4C, 0x07, 0xB0};
    // LDX #8; LDA $4016; LSR A; ROL $40; DEX; BNE back; RTS
    const std::vector<uint8_t> reads = {0xA2, 0x08, 0xAD, 0x16, 0x40, 0x4A, 0x26, 0x40, 0xCA, 0xD0, 0xF7, 0x60};
    const struct {
        const char* name;
        std::vector<uint8_t> code;
        uint32_t pad = 0x800000;  // the first controller until A is pressed
    } rounds[] = {
        {"strobe and eight reads: the same each round", join({caller, {STROBE, STROBE + 10}, reads})},
        {"a sound register written each round",
         join({caller, {STROBE, STROBE + 10}, {0xA2, 0x08, 0x8D, 0x00, 0x40, 0xAD, 0x16, 0x40, 0x4A, 0x26, 0x40, 0xCA, 0xD0, 0xF7, 0x60}})},
        {"no strobe: the controller mask walks on", join({caller, reads})},
        // JSR $B00C; INC $42; LDA $40; BEQ back; JMP to itself.
        {"RAM counted each round",
         join({{0x20, 0x0C, 0xB0, 0xE6, 0x42, 0xA5, 0x40, 0xF0, 0xF7, 0x4C, 0x09, 0xB0}, {STROBE, STROBE + 10}, reads})},
        // BMI back: A held throughout, the ring byte walks through eight
        // values in a round and comes back to $80.
        {"A held: RAM changes within the round, not across it",
         join({{0x20, 0x0C, 0xB0, 0xA5, 0x40, 0x30, 0xF9, 0xE6, 0x43, 0x4C, 0x07, 0xB0}, {STROBE, STROBE + 10}, reads}),
         0x800001},
    };
    std::vector<uint32_t> budgets = {137, 200, 400, 1000};
    for (uint32_t b = MIN_CYCLE_BUDGET; b <= 40; b += 5) budgets.push_back(b);
    for (const auto& round : rounds) {
        for (uint32_t budget : budgets) {
            SCOPED_TRACE(std::string(round.name) + ", budget " + std::to_string(budget));
            machine->cycleBudget = budget;
            SliceOutcome outcomes[2];
            std::vector<std::array<int, 4>> writes[2];
            for (int watched = 0; watched < 2; ++watched) {
                machine->instructionObserver = watched ? &CountJump : nullptr;
                for (int a = 0; a < 0x2000; ++a) g_cpuMemory[a] = uint8_t(a * 7 + 1);
                for (int a = 0xB000; a < 0xB200; ++a) g_cpuMemory[a] = 0xEA;
                uint16_t at = 0xB000;
                for (uint8_t b : round.code) g_cpuMemory[at++] = b;
                g_cpuMemory[0x2000] = 0;  // no NMI
                // Vertical blank already set: the controller changes alone.
                g_cpuMemory[0x2002] = 0x80;
                g_joypadBit1 = 1;
                display->padState1 = round.pad;
                g_regA = g_regX = g_regY = 0;
                g_regP = 0x24;
                g_regS = 0xF0;
                g_regPC = 0xB000;
                g_scanline = 230;
                SoundWrites sound;
                PressingPacer pacer(*display);
                machine->soundListener = &sound;
                machine->framePacer = &pacer;
                g_running.store(1);
                machine->RunFrames();
                machine->soundListener = nullptr;
                machine->framePacer = nullptr;
                ASSERT_EQ(pacer.shown, 2);
                outcomes[watched] = SliceOutcome::Of(*machine);
                writes[watched] = sound.writes;
            }
            machine->instructionObserver = nullptr;
            EXPECT_EQ(outcomes[0].values, outcomes[1].values);
            EXPECT_TRUE(outcomes[0].memory == outcomes[1].memory);
            EXPECT_EQ(writes[0], writes[1]);
        }
    }
}

// --- single step ---

struct StepCase {
    int scanline;
    int windowAfter;
    bool vblankSet;
    bool vblankCleared;
    bool nmi;
    bool polled;
    int next;
};

TEST_F(FrameLoopTest, StepEventLines)
{
    const StepCase cases[] = {
        {0, 0, false, true, false, false, 1},     {8, 1, false, false, false, false, 9},
        {232, 0, false, false, false, false, 233}, {240, 0, false, false, false, false, 241},
        {243, 0, true, false, true, true, 244},   {262, 0, false, false, false, false, 0},
    };
    g_cpuMemory[0x2000] = 0x80;
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.scanline);
        g_regPC = MAIN_LOOP;
        g_scanline = c.scanline;
        g_renderWindow = c.scanline == 232 ? 1 : 0;
        g_cpuMemory[0x2002] = 0x60;
        machine->scrollToggle = 1;
        display->joystickMode = 1;
        display->padState1 = 0;
        const int shownBefore = Shown();

        machine->Step(0);

        EXPECT_EQ(g_scanline, c.next);
        EXPECT_EQ(g_renderWindow, c.windowAfter);
        EXPECT_EQ(g_cpuMemory[0x2002] & 0x80, c.vblankSet ? 0x80 : 0);
        EXPECT_EQ(g_cpuMemory[0x2002] & 0x60, c.vblankCleared ? 0x20 : 0x60);
        EXPECT_EQ(machine->scrollToggle, c.vblankCleared ? 0 : 1);
        EXPECT_EQ(g_regPC, c.nmi ? NMI_LOOP : MAIN_LOOP);
        EXPECT_EQ(display->padState1.load(), c.polled ? PAD1_MARKER : 0u);
        EXPECT_EQ(Shown() - shownBefore, 1);  // every step shows the picture
    }
}

TEST_F(FrameLoopTest, TwoHundredSixtyThreeStepsMakeAFrame)
{
    g_scanline = 0;
    for (int step = 0; step < 263; ++step) {
        machine->Step(0);
        EXPECT_EQ((g_cpuMemory[0x2002] & 0x80) != 0, step >= 243) << "step " << step;
    }
    EXPECT_EQ(g_scanline, 0);
    machine->Step(0);  // the clearing belongs to the step at scanline 0
    EXPECT_EQ(g_cpuMemory[0x2002] & 0x80, 0);
}

int g_observed = 0;
void CountObserved() { ++g_observed; }

TEST_F(FrameLoopTest, StepRunsOneInstructionOrOneBudget)
{
    g_scanline = 100;
    g_regPC = NOP_SLED;
    machine->Step(0);
    EXPECT_EQ(g_regPC, NOP_SLED + 1);
    EXPECT_EQ(machine->cycleCount, 0u);

    g_observed = 0;
    machine->stepObserver = &CountObserved;
    g_regPC = NOP_SLED;
    machine->Step(1);
    machine->stepObserver = nullptr;
    EXPECT_EQ(g_regPC - NOP_SLED, NopsPerSlice(137));
    EXPECT_EQ(g_observed, NopsPerSlice(137));
    EXPECT_EQ(machine->cycleCount, 0u);
}

TEST_F(FrameLoopTest, WholeLineStepStartsWithAFreshCount)
{
    // What the frame loop leaves behind does not shorten the next step.
    machine->cycleCount = 1000;
    g_scanline = 100;
    g_regPC = NOP_SLED;
    machine->Step(1);
    EXPECT_EQ(g_regPC - NOP_SLED, NopsPerSlice(137));
}

TEST_F(FrameLoopTest, StepLeavesTheMmc3CounterAlone)
{
    g_mapperNumber = 4;
    machine->mmc3IrqEnabled = 1;
    machine->mmc3IrqCounter = 1;
    g_scanline = 100;
    machine->Step(1);
    EXPECT_EQ(machine->mmc3IrqCounter, 1);
    EXPECT_EQ(g_regPC, MAIN_LOOP);
}

}  // namespace
