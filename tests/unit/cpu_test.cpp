// The interpreter: opcode tables, addressing modes, cycle rules and the
// operations, each group driven by a table of cases.
#include <array>
#include <cstring>
#include <set>
#include <vector>

#include "fixture.h"

namespace {

using Handler = CMachine::Handler;

constexpr Handler IMP = &CMachine::ModeNone;
constexpr Handler IMM = &CMachine::ModeImmediate;
constexpr Handler ZPG = &CMachine::ModeZeroPage;
constexpr Handler ZPX = &CMachine::ModeZeroPageX;
constexpr Handler ZPY = &CMachine::ModeZeroPageY;
constexpr Handler ABS = &CMachine::ModeAbsolute;
constexpr Handler ABX = &CMachine::ModeAbsoluteX;
constexpr Handler ABY = &CMachine::ModeAbsoluteY;
constexpr Handler IZX = &CMachine::ModeIndexedIndirect;
constexpr Handler IZY = &CMachine::ModeIndirectIndexed;
constexpr Handler IZP = &CMachine::ModeZeroPageIndirect;
constexpr Handler IND = &CMachine::ModeIndirect;
constexpr Handler IAX = &CMachine::ModeAbsoluteIndexedIndirect;
constexpr Handler REL = &CMachine::ModeRelative;

struct OpcodeForm {
    uint8_t opcode;
    Handler mode;
    uint32_t cycles;
};

struct OperationRow {
    Handler operation;
    std::vector<OpcodeForm> forms;
};

// The instruction set by operation, as the machine's documentation lists it.
const OperationRow OPERATIONS[] = {
    {&CMachine::OpADC,
     {{0x61, IZX, 6}, {0x65, ZPG, 3}, {0x69, IMM, 3}, {0x6D, ABS, 4}, {0x71, IZY, 5},
      {0x72, IZP, 3}, {0x75, ZPX, 4}, {0x79, ABY, 4}, {0x7D, ABX, 4}}},
    {&CMachine::OpAND,
     {{0x21, IZX, 6}, {0x25, ZPG, 3}, {0x29, IMM, 3}, {0x2D, ABS, 4}, {0x31, IZY, 5},
      {0x32, IZP, 3}, {0x35, ZPX, 4}, {0x39, ABY, 4}, {0x3D, ABX, 4}}},
    {&CMachine::OpASL, {{0x06, ZPG, 5}, {0x0E, ABS, 6}, {0x16, ZPX, 6}, {0x1E, ABX, 7}}},
    {&CMachine::OpASLA, {{0x0A, IMP, 2}}},
    {&CMachine::OpBCC, {{0x90, REL, 2}}},
    {&CMachine::OpBCS, {{0xB0, REL, 2}}},
    {&CMachine::OpBEQ, {{0xF0, REL, 2}}},
    {&CMachine::OpBIT, {{0x24, ZPG, 3}, {0x2C, ABS, 4}, {0x34, ZPX, 4}, {0x3C, ABX, 4}, {0x89, IMM, 2}}},
    {&CMachine::OpBMI, {{0x30, REL, 2}}},
    {&CMachine::OpBNE, {{0xD0, REL, 2}}},
    {&CMachine::OpBPL, {{0x10, REL, 2}}},
    {&CMachine::OpBRA, {{0x80, REL, 2}}},
    {&CMachine::OpBRK, {{0x00, IMP, 7}}},
    {&CMachine::OpBVC, {{0x50, REL, 2}}},
    {&CMachine::OpBVS, {{0x70, REL, 2}}},
    {&CMachine::OpCLC, {{0x18, IMP, 2}}},
    {&CMachine::OpCLD, {{0xD8, IMP, 2}}},
    {&CMachine::OpCLI, {{0x58, IMP, 2}}},
    {&CMachine::OpCLV, {{0xB8, IMP, 2}}},
    {&CMachine::OpCMP,
     {{0xC1, IZX, 6}, {0xC5, ZPG, 3}, {0xC9, IMM, 3}, {0xCD, ABS, 4}, {0xD1, IZY, 5},
      {0xD2, IZP, 3}, {0xD5, ZPX, 4}, {0xD9, ABY, 4}, {0xDD, ABX, 4}}},
    {&CMachine::OpCPX, {{0xE0, IMM, 3}, {0xE4, ZPG, 3}, {0xEC, ABS, 4}}},
    {&CMachine::OpCPY, {{0xC0, IMM, 3}, {0xC4, ZPG, 3}, {0xCC, ABS, 4}}},
    {&CMachine::OpDEA, {{0x3A, IMP, 2}}},
    {&CMachine::OpDEC, {{0xC6, ZPG, 5}, {0xCE, ABS, 6}, {0xD6, ZPX, 6}, {0xDE, ABX, 7}}},
    {&CMachine::OpDEX, {{0xCA, IMP, 2}}},
    {&CMachine::OpDEY, {{0x88, IMP, 2}}},
    {&CMachine::OpEOR,
     {{0x41, IZX, 6}, {0x45, ZPG, 3}, {0x49, IMM, 3}, {0x4D, ABS, 4}, {0x51, IZY, 5},
      {0x52, IZP, 3}, {0x55, ZPX, 4}, {0x59, ABY, 4}, {0x5D, ABX, 4}}},
    {&CMachine::OpINA, {{0x1A, IMP, 2}}},
    {&CMachine::OpINC, {{0xE6, ZPG, 5}, {0xEE, ABS, 6}, {0xF6, ZPX, 6}, {0xFE, ABX, 7}}},
    {&CMachine::OpINX, {{0xE8, IMP, 2}}},
    {&CMachine::OpINY, {{0xC8, IMP, 2}}},
    {&CMachine::OpJMP, {{0x4C, ABS, 3}, {0x6C, IND, 5}, {0x7C, IAX, 6}}},
    {&CMachine::OpJSR, {{0x20, ABS, 6}}},
    {&CMachine::OpLDA,
     {{0xA1, IZX, 6}, {0xA5, ZPG, 3}, {0xA9, IMM, 3}, {0xAD, ABS, 4}, {0xB1, IZY, 5},
      {0xB2, IZP, 3}, {0xB5, ZPX, 4}, {0xB9, ABY, 4}, {0xBD, ABX, 4}}},
    {&CMachine::OpLDX, {{0xA2, IMM, 3}, {0xA6, ZPG, 3}, {0xAE, ABS, 4}, {0xB6, ZPY, 4}, {0xBE, ABY, 4}}},
    {&CMachine::OpLDY, {{0xA0, IMM, 3}, {0xA4, ZPG, 3}, {0xAC, ABS, 4}, {0xB4, ZPX, 4}, {0xBC, ABX, 4}}},
    {&CMachine::OpLSR, {{0x46, ZPG, 5}, {0x4E, ABS, 6}, {0x56, ZPX, 6}, {0x5E, ABX, 7}}},
    {&CMachine::OpLSRA, {{0x4A, IMP, 2}}},
    {&CMachine::OpORA,
     {{0x01, IZX, 6}, {0x05, ZPG, 3}, {0x09, IMM, 3}, {0x0D, ABS, 4}, {0x11, IZY, 5},
      {0x12, IZP, 3}, {0x15, ZPX, 4}, {0x19, ABY, 4}, {0x1D, ABX, 4}}},
    {&CMachine::OpPHA, {{0x48, IMP, 3}}},
    {&CMachine::OpPHP, {{0x08, IMP, 3}}},
    {&CMachine::OpPHX, {{0xDA, IMP, 3}}},
    {&CMachine::OpPHY, {{0x5A, IMP, 3}}},
    {&CMachine::OpPLA, {{0x68, IMP, 4}}},
    {&CMachine::OpPLP, {{0x28, IMP, 4}}},
    {&CMachine::OpPLX, {{0xFA, IMP, 4}}},
    {&CMachine::OpPLY, {{0x7A, IMP, 4}}},
    {&CMachine::OpROL, {{0x26, ZPG, 5}, {0x2E, ABS, 6}, {0x36, ZPX, 6}, {0x3E, ABX, 7}}},
    {&CMachine::OpROLA, {{0x2A, IMP, 2}}},
    {&CMachine::OpROR, {{0x66, ZPG, 5}, {0x6E, ABS, 6}, {0x76, ZPX, 6}, {0x7E, ABX, 7}}},
    {&CMachine::OpRORA, {{0x6A, IMP, 2}}},
    {&CMachine::OpRTI, {{0x40, IMP, 6}}},
    {&CMachine::OpRTS, {{0x60, IMP, 6}}},
    {&CMachine::OpSBC,
     {{0xE1, IZX, 6}, {0xE5, ZPG, 3}, {0xE9, IMM, 3}, {0xED, ABS, 4}, {0xF1, IZY, 5},
      {0xF2, IZP, 3}, {0xF5, ZPX, 4}, {0xF9, ABY, 4}, {0xFD, ABX, 4}}},
    {&CMachine::OpSEC, {{0x38, IMP, 2}}},
    {&CMachine::OpSED, {{0xF8, IMP, 2}}},
    {&CMachine::OpSEI, {{0x78, IMP, 2}}},
    {&CMachine::OpSTA,
     {{0x81, IZX, 6}, {0x85, ZPG, 2}, {0x8D, ABS, 4}, {0x91, IZY, 6}, {0x92, IZP, 3},
      {0x95, ZPX, 4}, {0x99, ABY, 5}, {0x9D, ABX, 5}}},
    {&CMachine::OpSTX, {{0x86, ZPG, 2}, {0x8E, ABS, 4}, {0x96, ZPY, 4}}},
    {&CMachine::OpSTY, {{0x84, ZPG, 2}, {0x8C, ABS, 4}, {0x94, ZPX, 4}}},
    {&CMachine::OpSTZ, {{0x64, ZPG, 3}, {0x74, ZPX, 4}, {0x9C, ABS, 4}, {0x9E, ABX, 5}}},
    {&CMachine::OpTAX, {{0xAA, IMP, 2}}},
    {&CMachine::OpTAY, {{0xA8, IMP, 2}}},
    {&CMachine::OpTRB, {{0x14, ZPG, 3}, {0x1C, ABS, 4}}},
    {&CMachine::OpTSB, {{0x04, ZPG, 3}, {0x0C, ABS, 4}}},
    {&CMachine::OpTSX, {{0xBA, IMP, 2}}},
    {&CMachine::OpTXA, {{0x8A, IMP, 2}}},
    {&CMachine::OpTXS, {{0x9A, IMP, 2}}},
    {&CMachine::OpTYA, {{0x98, IMP, 2}}},
};

const uint8_t NO_OPS[] = {
    0x02, 0x03, 0x07, 0x0B, 0x0F, 0x13, 0x17, 0x1B, 0x1F, 0x22, 0x23, 0x27, 0x2B, 0x2F, 0x33, 0x37,
    0x3B, 0x3F, 0x42, 0x43, 0x44, 0x47, 0x4B, 0x4F, 0x53, 0x54, 0x57, 0x5B, 0x5C, 0x5F, 0x62, 0x63,
    0x67, 0x6B, 0x6F, 0x73, 0x77, 0x7B, 0x7F, 0x82, 0x83, 0x87, 0x8B, 0x8F, 0x93, 0x97, 0x9B, 0x9F,
    0xA3, 0xA7, 0xAB, 0xAF, 0xB3, 0xB7, 0xBB, 0xBF, 0xC2, 0xC3, 0xC7, 0xCB, 0xCF, 0xD3, 0xD4, 0xD7,
    0xDB, 0xDC, 0xDF, 0xE2, 0xE3, 0xE7, 0xEA, 0xEB, 0xEF, 0xF3, 0xF4, 0xF7, 0xFB, 0xFC, 0xFF,
};

class CpuTest : public ConsoleTest {
protected:
    void SetRegisters(uint8_t a, uint8_t x, uint8_t y, uint8_t s, uint8_t p)
    {
        g_regA = a;
        g_regX = x;
        g_regY = y;
        g_regS = s;
        g_regP = p;
    }
    // Runs one instruction from a fresh cycle count.
    void Step()
    {
        machine->cycleCount = 0;
        RunInstructions(1);
    }
};

struct Poke {
    uint16_t address;
    uint8_t value;
};

void Apply(const std::vector<Poke>& pokes)
{
    for (const Poke& p : pokes) g_cpuMemory[p.address] = p.value;
}

// --- opcode tables -------------------------------------------------------

TEST_F(CpuTest, TablesMatchTheDocumentedOpcodeTable)
{
    std::set<int> seen;
    for (const OperationRow& row : OPERATIONS) {
        for (const OpcodeForm& form : row.forms) {
            SCOPED_TRACE(testing::Message() << "opcode $" << std::hex << int(form.opcode));
            EXPECT_TRUE(seen.insert(form.opcode).second);
            EXPECT_TRUE(g_operationHandlers[form.opcode] == row.operation);
            EXPECT_TRUE(g_modeHandlers[form.opcode] == form.mode);
            EXPECT_EQ(g_cycleTable[form.opcode], form.cycles);
        }
    }
    for (uint8_t op : NO_OPS) {
        SCOPED_TRACE(testing::Message() << "no-op $" << std::hex << int(op));
        EXPECT_TRUE(seen.insert(op).second);
        EXPECT_TRUE(g_operationHandlers[op] == &CMachine::OpNOP);
        EXPECT_TRUE(g_modeHandlers[op] == IMP);
        EXPECT_EQ(g_cycleTable[op], 2u);
    }
    EXPECT_EQ(seen.size(), 256u);
}

TEST_F(CpuTest, NoOpOpcodesAdvanceOneByteAndChangeNothing)
{
    std::vector<uint8_t> before(CPU_MEMORY_SIZE);
    for (uint8_t op : NO_OPS) {
        SCOPED_TRACE(testing::Message() << "no-op $" << std::hex << int(op));
        // The byte after the no-op is $2002, whose read would clear bit 7.
        LoadProgram(0xC000, {op, 0x02, 0x20});
        g_cpuMemory[0x2002] = 0x80;
        SetRegisters(0x11, 0x22, 0x33, 0x44, 0xE5);
        std::memcpy(before.data(), g_cpuMemory, CPU_MEMORY_SIZE);
        Step();
        EXPECT_EQ(g_regPC, 0xC001);
        EXPECT_EQ(machine->cycleCount, 2u);
        EXPECT_EQ(g_regA, 0x11);
        EXPECT_EQ(g_regX, 0x22);
        EXPECT_EQ(g_regY, 0x33);
        EXPECT_EQ(g_regS, 0x44);
        EXPECT_EQ(g_regP, 0xE5);
        EXPECT_EQ(std::memcmp(before.data(), g_cpuMemory, CPU_MEMORY_SIZE), 0);
    }
}

// --- addressing modes ----------------------------------------------------

struct ModeCase {
    const char* name;
    std::array<uint8_t, 3> program;  // at $C000
    uint8_t x;
    uint8_t y;
    std::vector<Poke> memory;
    uint16_t effectiveAddress;
    uint16_t pc;
    uint32_t cycles;
    uint8_t* loaded;  // register that must end up holding $5A, or null
};

const ModeCase MODE_CASES[] = {
    {"LDA #imm", {0xA9, 0x5A}, 0, 0, {}, 0xC001, 0xC002, 3, &g_regA},
    {"LDA zp", {0xA5, 0x80}, 0, 0, {{0x0080, 0x5A}}, 0x0080, 0xC002, 3, &g_regA},
    {"LDA zp,X wraps in page 0", {0xB5, 0xF0}, 0x20, 0, {{0x0010, 0x5A}}, 0x0010, 0xC002, 4, &g_regA},
    {"LDX zp,Y wraps in page 0", {0xB6, 0xF0}, 0, 0x20, {{0x0010, 0x5A}}, 0x0010, 0xC002, 4, &g_regX},
    {"STX zp,Y", {0x96, 0x10}, 0x5A, 0x05, {}, 0x0015, 0xC002, 4, nullptr},
    {"LDA abs", {0xAD, 0x34, 0x12}, 0, 0, {{0x1234, 0x5A}}, 0x1234, 0xC003, 4, &g_regA},
    {"LDA abs,X same page", {0xBD, 0x00, 0x12}, 1, 0, {{0x1201, 0x5A}}, 0x1201, 0xC003, 4, &g_regA},
    {"LDA abs,X page crossed", {0xBD, 0xFF, 0x12}, 1, 0, {{0x1300, 0x5A}}, 0x1300, 0xC003, 5, &g_regA},
    {"LDA abs,X wraps past $FFFF", {0xBD, 0xFF, 0xFF}, 2, 0, {{0x0001, 0x5A}}, 0x0001, 0xC003, 5, &g_regA},
    {"LDA abs,Y page crossed", {0xB9, 0x80, 0x12}, 0, 0x80, {{0x1300, 0x5A}}, 0x1300, 0xC003, 5, &g_regA},
    {"LDY abs,X page crossed", {0xBC, 0xFF, 0x12}, 1, 0, {{0x1300, 0x5A}}, 0x1300, 0xC003, 5, &g_regY},
    {"LDX abs,Y page crossed", {0xBE, 0xFF, 0x12}, 0, 1, {{0x1300, 0x5A}}, 0x1300, 0xC003, 5, &g_regX},
    {"BIT abs,X page crossed", {0x3C, 0xFF, 0x12}, 1, 0, {}, 0x1300, 0xC003, 5, nullptr},
    {"STA abs,X page crossed", {0x9D, 0xFF, 0x12}, 1, 0, {}, 0x1300, 0xC003, 5, nullptr},
    {"STA abs,Y page crossed", {0x99, 0xFF, 0x12}, 0, 1, {}, 0x1300, 0xC003, 5, nullptr},
    {"STZ abs,X page crossed", {0x9E, 0xFF, 0x12}, 1, 0, {}, 0x1300, 0xC003, 5, nullptr},
    {"ASL abs,X page crossed", {0x1E, 0xFF, 0x12}, 1, 0, {}, 0x1300, 0xC003, 7, nullptr},
    {"LDA (zp,X)", {0xA1, 0x80}, 4, 0, {{0x84, 0x34}, {0x85, 0x12}, {0x1234, 0x5A}}, 0x1234, 0xC002, 6,
     &g_regA},
    {"LDA (zp,X) pointer index wraps", {0xA1, 0xF0}, 0x14, 0,
     {{0x04, 0x34}, {0x05, 0x12}, {0x1234, 0x5A}}, 0x1234, 0xC002, 6, &g_regA},
    {"LDA (zp,X) at $FF reads $0100", {0xA1, 0xFF}, 0, 0,
     {{0xFF, 0x34}, {0x00, 0x99}, {0x100, 0x12}, {0x1234, 0x5A}}, 0x1234, 0xC002, 6, &g_regA},
    {"LDA (zp),Y same page", {0xB1, 0x80}, 0, 1, {{0x80, 0x00}, {0x81, 0x12}, {0x1201, 0x5A}}, 0x1201,
     0xC002, 5, &g_regA},
    {"LDA (zp),Y page crossed", {0xB1, 0x80}, 0, 1, {{0x80, 0xFF}, {0x81, 0x12}, {0x1300, 0x5A}}, 0x1300,
     0xC002, 6, &g_regA},
    {"LDA (zp),Y at $FF reads $0100", {0xB1, 0xFF}, 0, 0,
     {{0xFF, 0x34}, {0x00, 0x99}, {0x100, 0x12}, {0x1234, 0x5A}}, 0x1234, 0xC002, 5, &g_regA},
    {"STA (zp),Y page crossed", {0x91, 0x80}, 0, 1, {{0x80, 0xFF}, {0x81, 0x12}}, 0x1300, 0xC002, 6,
     nullptr},
    {"LDA (zp)", {0xB2, 0x80}, 0, 0, {{0x80, 0x34}, {0x81, 0x12}, {0x1234, 0x5A}}, 0x1234, 0xC002, 3,
     &g_regA},
    {"LDA (zp) at $FF reads $0100", {0xB2, 0xFF}, 0, 0,
     {{0xFF, 0x34}, {0x00, 0x99}, {0x100, 0x12}, {0x1234, 0x5A}}, 0x1234, 0xC002, 3, &g_regA},
    {"JMP abs", {0x4C, 0x34, 0x12}, 0, 0, {}, 0x1234, 0x1234, 3, nullptr},
    {"JMP (abs) across a page", {0x6C, 0xFF, 0x10}, 0, 0, {{0x10FF, 0x34}, {0x1100, 0x12}, {0x1000, 0x99}},
     0x1234, 0x1234, 5, nullptr},
    {"JMP (abs,X)", {0x7C, 0x00, 0x10}, 4, 0, {{0x1004, 0x34}, {0x1005, 0x12}}, 0x1234, 0x1234, 6,
     nullptr},
};

TEST_F(CpuTest, AddressingModesResolveAddressPcAndCycles)
{
    for (const ModeCase& c : MODE_CASES) {
        SCOPED_TRACE(c.name);
        ClearMachineImages();
        LoadProgram(0xC000, {c.program[0], c.program[1], c.program[2]});
        SetRegisters(0, c.x, c.y, 0xFF, FLAG_ONE);
        Apply(c.memory);
        Step();
        EXPECT_EQ(machine->effectiveAddress, c.effectiveAddress);
        EXPECT_EQ(g_regPC, c.pc);
        EXPECT_EQ(machine->cycleCount, c.cycles);
        if (c.loaded) {
            EXPECT_EQ(*c.loaded, 0x5A);
        }
    }
}

TEST_F(CpuTest, PointerModesKeepTheirPointers)
{
    // (zp,X), (zp),Y and (zp) leave the zero-page pointer in `operand`.
    LoadProgram(0xC000, {0xA1, 0x80, 0xB1, 0x90, 0x12, 0xA0});
    g_regX = 4;
    Step();
    EXPECT_EQ(machine->operand, 0x84);
    Step();
    EXPECT_EQ(machine->operand, 0x90);
    Step();
    EXPECT_EQ(machine->operand, 0xA0);

    LoadProgram(0xC000, {0x6C, 0xFF, 0x10});
    Step();
    EXPECT_EQ(machine->pointerAddress, 0x10FF);
    LoadProgram(0xC000, {0x7C, 0xFF, 0x10});
    g_regX = 3;
    Step();
    EXPECT_EQ(machine->pointerAddress, 0x1102);
}

TEST_F(CpuTest, OperandWordWrapsAtTheTopOfMemory)
{
    // LDA abs at $FFFE: the high operand byte is at $0000.
    LoadProgram(0xFFFE, {0xAD, 0x34, 0x12});
    g_cpuMemory[0x1234] = 0x5A;
    Step();
    EXPECT_EQ(machine->effectiveAddress, 0x1234);
    EXPECT_EQ(g_regPC, 0x0001);
    EXPECT_EQ(g_regA, 0x5A);
}

// --- branches ------------------------------------------------------------

struct BranchCase {
    uint8_t opcode;
    uint8_t flags;
    bool taken;
};

const BranchCase BRANCH_CONDITIONS[] = {
    {0x90, 0, true},      {0x90, FLAG_C, false}, {0xB0, FLAG_C, true}, {0xB0, 0, false},
    {0xD0, 0, true},      {0xD0, FLAG_Z, false}, {0xF0, FLAG_Z, true}, {0xF0, 0, false},
    {0x10, 0, true},      {0x10, FLAG_N, false}, {0x30, FLAG_N, true}, {0x30, 0, false},
    {0x50, 0, true},      {0x50, FLAG_V, false}, {0x70, FLAG_V, true}, {0x70, 0, false},
    {0x80, 0, true},      {0x80, 0xFF, true},
};

TEST_F(CpuTest, BranchesFollowTheirConditions)
{
    for (const BranchCase& c : BRANCH_CONDITIONS) {
        SCOPED_TRACE(testing::Message() << "opcode $" << std::hex << int(c.opcode) << " P $" << int(c.flags));
        LoadProgram(0xC010, {c.opcode, 0x05});
        g_regP = c.flags;
        Step();
        EXPECT_EQ(g_regPC, c.taken ? 0xC017 : 0xC012);
        EXPECT_EQ(machine->cycleCount, c.taken ? 4u : 2u);
        EXPECT_EQ(g_regP, c.flags);
    }
}

struct BranchTimingCase {
    const char* name;
    uint16_t at;
    uint8_t displacement;
    uint16_t target;
    uint32_t cycles;
};

// A taken branch pays +1, and +1 more when the displacement's high byte
// differs from the next instruction's page.
const BranchTimingCase BRANCH_TIMING[] = {
    {"forward", 0xC010, 0x05, 0xC017, 4},
    {"backward", 0xC010, 0xF0, 0xC002, 4},
    {"forward across a page pays the same", 0xC0F0, 0x20, 0xC112, 4},
    {"forward in page 0", 0x0010, 0x05, 0x0017, 3},
    {"backward in page $FF", 0xFF10, 0xF0, 0xFF02, 3},
    {"backward from page 0 to the top", 0x0002, 0xF0, 0xFFF4, 4},
    {"forward from page $FF wraps to page 0", 0xFFF0, 0x20, 0x0012, 4},
};

TEST_F(CpuTest, TakenBranchCyclesAndTargets)
{
    for (const BranchTimingCase& c : BRANCH_TIMING) {
        SCOPED_TRACE(c.name);
        LoadProgram(c.at, {0x80, c.displacement});
        Step();
        EXPECT_EQ(g_regPC, c.target);
        EXPECT_EQ(machine->cycleCount, c.cycles);
    }
}

TEST_F(CpuTest, UntakenBranchReadsItsDisplacementThroughTheBus)
{
    // The displacement byte sits at $2002: the bus read clears its bit 7.
    LoadProgram(0x2001, {0xF0});
    g_cpuMemory[0x2002] = 0xC0;
    g_regP = 0;
    Step();
    EXPECT_EQ(g_regPC, 0x2003);
    EXPECT_EQ(machine->operand, 0xC0);
    EXPECT_EQ(g_cpuMemory[0x2002], 0x40);

    // Taken, the relative mode reads it plainly.
    LoadProgram(0x2001, {0xD0});
    g_cpuMemory[0x2002] = 0xC0;
    Step();
    EXPECT_EQ(g_regPC, static_cast<uint16_t>(0x2003 - 0x40));
    EXPECT_EQ(g_cpuMemory[0x2002], 0xC0);
}

// --- arithmetic ----------------------------------------------------------

struct ArithmeticCase {
    uint8_t opcode;  // ADC #imm or SBC #imm
    uint8_t decimal;
    uint8_t a;
    uint8_t m;
    uint8_t carry;
    uint8_t result;
    uint8_t flags;  // expected C, Z, V, N
    uint32_t cycles;
};

constexpr uint8_t ADC = 0x69;
constexpr uint8_t SBC = 0xE9;
constexpr uint8_t C = FLAG_C, Z = FLAG_Z, V = FLAG_V, N = FLAG_N;

const ArithmeticCase ARITHMETIC[] = {
    // Binary: one extra cycle.
    {ADC, 0, 0x7F, 0x01, 0, 0x80, V | N, 4},
    {ADC, 0, 0x01, 0x01, 1, 0x03, 0, 4},
    {ADC, 0, 0xFF, 0x01, 0, 0x00, C | Z, 4},
    {ADC, 0, 0x80, 0x80, 0, 0x00, C | Z | V, 4},
    {ADC, 0, 0x80, 0xFF, 1, 0x80, C | N, 4},
    {SBC, 0, 0x70, 0xF8, 1, 0x78, 0, 4},
    {SBC, 0, 0x80, 0x01, 1, 0x7F, C | V, 4},
    {SBC, 0, 0x05, 0x05, 1, 0x00, C | Z, 4},
    {SBC, 0, 0x05, 0x05, 0, 0xFF, N, 4},
    // Decimal: no extra cycle, the adjustment's own rules for C.
    {ADC, 1, 0x19, 0x01, 0, 0x20, 0, 3},
    {ADC, 1, 0x99, 0x01, 0, 0x00, C | Z, 3},
    {ADC, 1, 0x99, 0x99, 0, 0x32, V, 3},
    {ADC, 1, 0x09, 0x01, 1, 0x11, 0, 3},
    {ADC, 1, 0x50, 0x50, 0, 0x00, C | Z | V, 3},
    {ADC, 1, 0x45, 0x45, 0, 0x90, V | N, 3},
    {SBC, 1, 0x50, 0x01, 1, 0x49, C, 3},
    {SBC, 1, 0x00, 0x01, 1, 0x99, N, 3},
    {SBC, 1, 0x10, 0x01, 1, 0x09, C, 3},
    {SBC, 1, 0x50, 0x01, 0, 0x48, C, 3},
    {SBC, 1, 0x00, 0x00, 1, 0x00, C | Z, 3},
};

TEST_F(CpuTest, AddAndSubtractBinaryAndDecimal)
{
    for (const ArithmeticCase& c : ARITHMETIC) {
        SCOPED_TRACE(testing::Message() << (c.opcode == ADC ? "ADC" : "SBC") << " D=" << int(c.decimal)
                                        << std::hex << " A=$" << int(c.a) << " m=$" << int(c.m)
                                        << " C=" << int(c.carry));
        LoadProgram(0xC000, {c.opcode, c.m});
        SetRegisters(c.a, 0, 0, 0xFF,
                     static_cast<uint8_t>(FLAG_ONE | FLAG_I | (c.decimal ? FLAG_D : 0) | c.carry));
        Step();
        EXPECT_EQ(g_regA, c.result);
        EXPECT_EQ(g_regP & (C | Z | V | N), c.flags);
        EXPECT_EQ(g_regP & (FLAG_ONE | FLAG_I | FLAG_D), FLAG_ONE | FLAG_I | (c.decimal ? FLAG_D : 0));
        EXPECT_EQ(machine->cycleCount, c.cycles);
    }
}

TEST_F(CpuTest, ExtraCyclesOfModeAndOperationAddUp)
{
    // ADC $12FF,X with X = 1 and D clear: 4 base, +1 page, +1 binary.
    LoadProgram(0xC000, {0x7D, 0xFF, 0x12});
    g_regX = 1;
    g_cpuMemory[0x1300] = 0x22;
    Step();
    EXPECT_EQ(g_regA, 0x22);
    EXPECT_EQ(machine->cycleCount, 6u);
}

// --- logic and compare ---------------------------------------------------

struct LogicCase {
    std::array<uint8_t, 2> program;
    uint8_t a;
    uint8_t result;
    uint8_t flags;  // expected Z, N
};

const LogicCase LOGIC[] = {
    {{0x29, 0x0F}, 0xF3, 0x03, 0},      // AND
    {{0x29, 0x0F}, 0xF0, 0x00, Z},
    {{0x09, 0x80}, 0x01, 0x81, N},      // ORA
    {{0x09, 0x00}, 0x00, 0x00, Z},
    {{0x49, 0xFF}, 0x0F, 0xF0, N},      // EOR
    {{0x49, 0x5A}, 0x5A, 0x00, Z},
};

TEST_F(CpuTest, LogicOperationsSetZeroAndNegative)
{
    for (const LogicCase& c : LOGIC) {
        SCOPED_TRACE(testing::Message() << std::hex << "opcode $" << int(c.program[0]) << " A=$" << int(c.a));
        LoadProgram(0xC000, {c.program[0], c.program[1]});
        SetRegisters(c.a, 0, 0, 0xFF, FLAG_ONE | FLAG_C | FLAG_V);
        Step();
        EXPECT_EQ(g_regA, c.result);
        EXPECT_EQ(g_regP, FLAG_ONE | FLAG_C | FLAG_V | c.flags);
    }
}

struct CompareCase {
    std::array<uint8_t, 3> program;  // immediate operands are m itself
    uint8_t reg;
    uint8_t m;
    uint8_t flags;  // expected C, Z, N
};

const CompareCase COMPARES[] = {
    {{0xC9, 0x10}, 0x10, 0x10, C | Z},  // CMP #
    {{0xC9, 0x20}, 0x10, 0x20, N},
    {{0xC9, 0x01}, 0x80, 0x01, C},
    {{0xC9, 0xFF}, 0x00, 0xFF, 0},
    {{0xC5, 0x70}, 0x40, 0x30, C},      // CMP zp
    {{0xE0, 0xFF}, 0x00, 0xFF, 0},      // CPX #
    {{0xE0, 0x00}, 0xFF, 0x00, C | N},
    {{0xE4, 0x70}, 0x22, 0x22, C | Z},  // CPX zp
    {{0xC0, 0x06}, 0x05, 0x06, N},      // CPY #
    {{0xCC, 0x70, 0x02}, 0x90, 0x10, C | N},  // CPY abs
};

TEST_F(CpuTest, ComparesSetCarryZeroNegative)
{
    for (const CompareCase& c : COMPARES) {
        SCOPED_TRACE(testing::Message() << std::hex << "opcode $" << int(c.program[0]) << " reg=$" << int(c.reg)
                                        << " m=$" << int(c.m));
        LoadProgram(0xC000, {c.program[0], c.program[1], c.program[2]});
        g_cpuMemory[0x0070] = c.m;
        g_cpuMemory[0x0270] = c.m;
        SetRegisters(c.reg, c.reg, c.reg, 0xFF, FLAG_ONE | FLAG_V);
        Step();
        EXPECT_EQ(g_regP, FLAG_ONE | FLAG_V | c.flags);
        EXPECT_EQ(g_regA, c.reg);
        EXPECT_EQ(g_regX, c.reg);
        EXPECT_EQ(g_regY, c.reg);
    }
}

TEST_F(CpuTest, BitFormsSetZFromAndAndNVFromOperand)
{
    struct Form {
        std::array<uint8_t, 3> program;
        uint16_t at;
    };
    const Form forms[] = {
        {{0x89, 0x00, 0x00}, 0xC001},  // #imm: the operand byte itself
        {{0x24, 0x40, 0x00}, 0x0040},
        {{0x34, 0x40, 0x00}, 0x0042},
        {{0x2C, 0x40, 0x03}, 0x0340},
        {{0x3C, 0x40, 0x03}, 0x0342},
    };
    struct Value {
        uint8_t a;
        uint8_t m;
        uint8_t flags;
    };
    const Value values[] = {{0x00, 0xC0, N | V | Z}, {0x01, 0x3F, 0}, {0x40, 0x40, V}, {0x0F, 0x81, N}};
    for (const Form& f : forms) {
        for (const Value& v : values) {
            SCOPED_TRACE(testing::Message() << std::hex << "opcode $" << int(f.program[0]) << " A=$" << int(v.a)
                                            << " m=$" << int(v.m));
            LoadProgram(0xC000, {f.program[0], f.program[1], f.program[2]});
            g_cpuMemory[f.at] = v.m;
            SetRegisters(v.a, 2, 0, 0xFF, FLAG_ONE | FLAG_C);
            Step();
            EXPECT_EQ(g_regP, FLAG_ONE | FLAG_C | v.flags);
            EXPECT_EQ(g_regA, v.a);
        }
    }
}

// --- read-modify-write ---------------------------------------------------

struct MemoryCase {
    const char* name;
    std::array<uint8_t, 3> program;
    uint8_t x;
    uint16_t address;
    uint8_t before;
    uint8_t carry;
    uint8_t after;
    uint8_t flags;  // expected C, Z, N
};

const MemoryCase SHIFTS[] = {
    {"ASL zp", {0x06, 0x40}, 0, 0x0040, 0x81, 0, 0x02, C},
    {"ASL zp to zero", {0x06, 0x40}, 0, 0x0040, 0x80, 1, 0x00, C | Z},
    {"LSR zp", {0x46, 0x40}, 0, 0x0040, 0x03, 0, 0x01, C},
    {"LSR abs", {0x4E, 0x40, 0x03}, 0, 0x0340, 0x80, 1, 0x40, 0},
    {"ROL zp,X carry in", {0x36, 0x40}, 2, 0x0042, 0x40, 1, 0x81, N},
    {"ROL zp carry out", {0x26, 0x40}, 0, 0x0040, 0x80, 0, 0x00, C | Z},
    {"ROR abs,X carry in", {0x7E, 0xFF, 0x02}, 1, 0x0300, 0x02, 1, 0x81, N},
    {"ROR zp carry out", {0x66, 0x40}, 0, 0x0040, 0x01, 0, 0x00, C | Z},
    {"INC zp", {0xE6, 0x40}, 0, 0x0040, 0x7F, 1, 0x80, C | N},
    {"INC abs wraps", {0xEE, 0x40, 0x03}, 0, 0x0340, 0xFF, 0, 0x00, Z},
    {"DEC zp,X to $FF", {0xD6, 0x40}, 1, 0x0041, 0x00, 0, 0xFF, N},
    {"DEC abs,X", {0xDE, 0x40, 0x03}, 1, 0x0341, 0x01, 0, 0x00, Z},
};

TEST_F(CpuTest, ShiftsRotatesAndIncrementsInMemory)
{
    for (const MemoryCase& c : SHIFTS) {
        SCOPED_TRACE(c.name);
        ClearMachineImages();
        LoadProgram(0xC000, {c.program[0], c.program[1], c.program[2]});
        g_cpuMemory[c.address] = c.before;
        SetRegisters(0x5A, c.x, 0, 0xFF, static_cast<uint8_t>(FLAG_ONE | FLAG_V | c.carry));
        Step();
        EXPECT_EQ(g_cpuMemory[c.address], c.after);
        // Work RAM stores go to all four mirrors.
        EXPECT_EQ(g_cpuMemory[c.address + 0x1800], c.after);
        EXPECT_EQ(g_regP, FLAG_ONE | FLAG_V | c.flags);
        EXPECT_EQ(g_regA, 0x5A);
    }
}

TEST_F(CpuTest, IncrementTakesItsFlagsFromASecondBusRead)
{
    // INC $2002: the store puts $80 there, the second read returns it and
    // clears bit 7.
    LoadProgram(0xC000, {0xEE, 0x02, 0x20});
    g_cpuMemory[0x2002] = 0x7F;
    Step();
    EXPECT_EQ(g_regP & (FLAG_N | FLAG_Z), FLAG_N);
    EXPECT_EQ(g_cpuMemory[0x2002], 0x00);
}

const MemoryCase TEST_AND_SET[] = {
    {"TSB zp", {0x04, 0x10}, 0x0F, 0x0010, 0xF0, 0, 0xFF, 0},
    {"TSB zp nothing set", {0x04, 0x10}, 0x00, 0x0010, 0x00, 0, 0x00, Z},
    {"TSB abs", {0x0C, 0x40, 0x03}, 0x01, 0x0340, 0x80, 0, 0x81, 0},
    {"TRB zp", {0x14, 0x10}, 0x0F, 0x0010, 0xFF, 0, 0xF0, 0},
    {"TRB zp clears all", {0x14, 0x10}, 0xFF, 0x0010, 0x0F, 0, 0x00, Z},
    {"TRB abs", {0x1C, 0x40, 0x03}, 0x80, 0x0340, 0x81, 0, 0x01, 0},
    // ROM is not written; Z comes from the byte left there.
    {"TSB on ROM", {0x0C, 0x00, 0x90}, 0xFF, 0x9000, 0x00, 0, 0x00, Z},
};

// Here `x` is the accumulator.
TEST_F(CpuTest, TestAndSetTakeZFromTheStoredByte)
{
    for (const MemoryCase& c : TEST_AND_SET) {
        SCOPED_TRACE(c.name);
        LoadProgram(0xC000, {c.program[0], c.program[1], c.program[2]});
        g_cpuMemory[c.address] = c.before;
        SetRegisters(c.x, 0, 0, 0xFF, FLAG_ONE | FLAG_N | FLAG_C);
        Step();
        EXPECT_EQ(g_cpuMemory[c.address], c.after);
        EXPECT_EQ(g_regP, FLAG_ONE | FLAG_N | FLAG_C | c.flags);
        EXPECT_EQ(g_regA, c.x);
    }
}

// --- register-only instructions ------------------------------------------

struct Registers {
    uint8_t a, x, y, s, p;
};

struct ImpliedCase {
    uint8_t opcode;
    Registers in;
    Registers out;
};

const ImpliedCase IMPLIED[] = {
    {0xAA, {0x80, 0x01, 0x02, 0xFF, 0x22}, {0x80, 0x80, 0x02, 0xFF, 0xA0}},  // TAX
    {0xA8, {0x00, 0x01, 0x02, 0xFF, 0xA0}, {0x00, 0x01, 0x00, 0xFF, 0x22}},  // TAY
    {0x8A, {0x01, 0x7F, 0x02, 0xFF, 0x22}, {0x7F, 0x7F, 0x02, 0xFF, 0x20}},  // TXA
    {0x98, {0x01, 0x02, 0xFE, 0xFF, 0x20}, {0xFE, 0x02, 0xFE, 0xFF, 0xA0}},  // TYA
    {0xBA, {0x01, 0x02, 0x03, 0x00, 0xA0}, {0x01, 0x00, 0x03, 0x00, 0x22}},  // TSX
    {0x9A, {0x01, 0x00, 0x03, 0xFF, 0x20}, {0x01, 0x00, 0x03, 0x00, 0x20}},  // TXS: no flags
    {0xE8, {0x00, 0xFF, 0x00, 0xFF, 0xA0}, {0x00, 0x00, 0x00, 0xFF, 0x22}},  // INX wraps
    {0xCA, {0x00, 0x00, 0x00, 0xFF, 0x20}, {0x00, 0xFF, 0x00, 0xFF, 0xA0}},  // DEX wraps
    {0xC8, {0x00, 0x00, 0x7F, 0xFF, 0x20}, {0x00, 0x00, 0x80, 0xFF, 0xA0}},  // INY
    {0x88, {0x00, 0x00, 0x01, 0xFF, 0x20}, {0x00, 0x00, 0x00, 0xFF, 0x22}},  // DEY
    {0x1A, {0xFF, 0x00, 0x00, 0xFF, 0x20}, {0x00, 0x00, 0x00, 0xFF, 0x22}},  // INA
    {0x3A, {0x00, 0x00, 0x00, 0xFF, 0x20}, {0xFF, 0x00, 0x00, 0xFF, 0xA0}},  // DEA
    {0x0A, {0x81, 0x00, 0x00, 0xFF, 0x20}, {0x02, 0x00, 0x00, 0xFF, 0x21}},  // ASL A
    {0x4A, {0x01, 0x00, 0x00, 0xFF, 0xA0}, {0x00, 0x00, 0x00, 0xFF, 0x23}},  // LSR A
    {0x2A, {0x40, 0x00, 0x00, 0xFF, 0x21}, {0x81, 0x00, 0x00, 0xFF, 0xA0}},  // ROL A
    {0x6A, {0x01, 0x00, 0x00, 0xFF, 0x20}, {0x00, 0x00, 0x00, 0xFF, 0x23}},  // ROR A
    {0x6A, {0x02, 0x00, 0x00, 0xFF, 0x21}, {0x81, 0x00, 0x00, 0xFF, 0xA0}},  // ROR A carry in
    {0x18, {0x00, 0x00, 0x00, 0xFF, 0xFF}, {0x00, 0x00, 0x00, 0xFF, 0xFE}},  // CLC
    {0xD8, {0x00, 0x00, 0x00, 0xFF, 0xFF}, {0x00, 0x00, 0x00, 0xFF, 0xF7}},  // CLD
    {0x58, {0x00, 0x00, 0x00, 0xFF, 0xFF}, {0x00, 0x00, 0x00, 0xFF, 0xFB}},  // CLI
    {0xB8, {0x00, 0x00, 0x00, 0xFF, 0xFF}, {0x00, 0x00, 0x00, 0xFF, 0xBF}},  // CLV
    {0x38, {0x00, 0x00, 0x00, 0xFF, 0x20}, {0x00, 0x00, 0x00, 0xFF, 0x21}},  // SEC
    {0xF8, {0x00, 0x00, 0x00, 0xFF, 0x20}, {0x00, 0x00, 0x00, 0xFF, 0x28}},  // SED
    {0x78, {0x00, 0x00, 0x00, 0xFF, 0x20}, {0x00, 0x00, 0x00, 0xFF, 0x24}},  // SEI
};

TEST_F(CpuTest, RegisterOnlyInstructions)
{
    for (const ImpliedCase& c : IMPLIED) {
        SCOPED_TRACE(testing::Message() << std::hex << "opcode $" << int(c.opcode));
        // The byte after the opcode must not be consumed.
        LoadProgram(0xC000, {c.opcode, 0xA9});
        SetRegisters(c.in.a, c.in.x, c.in.y, c.in.s, c.in.p);
        Step();
        EXPECT_EQ(g_regPC, 0xC001);
        EXPECT_EQ(g_regA, c.out.a);
        EXPECT_EQ(g_regX, c.out.x);
        EXPECT_EQ(g_regY, c.out.y);
        EXPECT_EQ(g_regS, c.out.s);
        EXPECT_EQ(g_regP, c.out.p);
        EXPECT_EQ(machine->cycleCount, 2u);
    }
}

struct LoadCase {
    std::array<uint8_t, 2> program;
    uint8_t* reg;
    uint8_t value;
    uint8_t flags;
};

TEST_F(CpuTest, LoadsSetZeroAndNegativeStoresTouchNoFlags)
{
    const LoadCase loads[] = {
        {{0xA9, 0x00}, &g_regA, 0x00, Z}, {{0xA2, 0x80}, &g_regX, 0x80, N}, {{0xA0, 0x7F}, &g_regY, 0x7F, 0},
        {{0xA5, 0x40}, &g_regA, 0xFF, N}, {{0xA6, 0x40}, &g_regX, 0x00, Z}, {{0xA4, 0x40}, &g_regY, 0x01, 0},
    };
    for (const LoadCase& c : loads) {
        SCOPED_TRACE(testing::Message() << std::hex << "opcode $" << int(c.program[0]));
        LoadProgram(0xC000, {c.program[0], c.program[1]});
        g_cpuMemory[0x0040] = c.value;
        SetRegisters(0x11, 0x11, 0x11, 0xFF, FLAG_ONE | FLAG_C | FLAG_Z | FLAG_N);
        Step();
        EXPECT_EQ(*c.reg, c.value);
        EXPECT_EQ(g_regP, FLAG_ONE | FLAG_C | c.flags);
    }

    // STA/STX/STY/STZ zp: the stores of page 0 cost 2, STZ 3.
    const std::array<uint8_t, 4> stores = {0x85, 0x86, 0x84, 0x64};
    const uint8_t expected[] = {0xA1, 0xB2, 0xC3, 0x00};
    for (size_t i = 0; i < stores.size(); ++i) {
        SCOPED_TRACE(testing::Message() << std::hex << "opcode $" << int(stores[i]));
        LoadProgram(0xC000, {stores[i], 0x40});
        g_cpuMemory[0x0040] = 0x77;
        SetRegisters(0xA1, 0xB2, 0xC3, 0xFF, 0x20);
        Step();
        EXPECT_EQ(g_cpuMemory[0x0040], expected[i]);
        EXPECT_EQ(g_cpuMemory[0x0840], expected[i]);
        EXPECT_EQ(g_regP, 0x20);
        EXPECT_EQ(machine->cycleCount, stores[i] == 0x64 ? 3u : 2u);
    }
}

// --- stack ---------------------------------------------------------------

struct PushCase {
    uint8_t opcode;
    uint8_t s;
    uint16_t stored;  // where the byte lands
    uint8_t value;
    uint8_t sAfter;
};

TEST_F(CpuTest, PushesStoreAtTheStackPointerAndWrap)
{
    const PushCase pushes[] = {
        {0x48, 0xFF, 0x01FF, 0xA1, 0xFE},  // PHA
        {0x48, 0x00, 0x0100, 0xA1, 0xFF},  // PHA wraps
        {0xDA, 0x80, 0x0180, 0xB2, 0x7F},  // PHX
        {0x5A, 0x10, 0x0110, 0xC3, 0x0F},  // PHY
        {0x08, 0x20, 0x0120, 0x0D, 0x1F},  // PHP: P as stored, bit 5 not forced
    };
    for (const PushCase& c : pushes) {
        SCOPED_TRACE(testing::Message() << std::hex << "opcode $" << int(c.opcode) << " S=$" << int(c.s));
        ClearMachineImages();
        LoadProgram(0xC000, {c.opcode});
        SetRegisters(0xA1, 0xB2, 0xC3, c.s, 0x0D);
        Step();
        EXPECT_EQ(g_cpuMemory[c.stored], c.value);
        EXPECT_EQ(g_cpuMemory[c.stored + 0x0800], c.value);
        EXPECT_EQ(g_regS, c.sAfter);
        EXPECT_EQ(g_regP, 0x0D);
        EXPECT_EQ(machine->cycleCount, 3u);
    }
}

struct PullCase {
    uint8_t opcode;
    uint8_t s;
    uint16_t from;
    uint8_t value;
    Registers out;
};

TEST_F(CpuTest, PullsReadAboveTheStackPointerAndWrap)
{
    const PullCase pulls[] = {
        {0x68, 0xFE, 0x01FF, 0x80, {0x80, 0x11, 0x11, 0xFF, 0xA0}},  // PLA
        {0x68, 0xFF, 0x0100, 0x00, {0x00, 0x11, 0x11, 0x00, 0x22}},  // PLA wraps
        {0xFA, 0x10, 0x0111, 0x7F, {0x11, 0x7F, 0x11, 0x11, 0x20}},  // PLX
        {0x7A, 0x10, 0x0111, 0xFF, {0x11, 0x11, 0xFF, 0x11, 0xA0}},  // PLY
        {0x28, 0x10, 0x0111, 0x00, {0x11, 0x11, 0x11, 0x11, 0x20}},  // PLP forces bit 5
        {0x28, 0x10, 0x0111, 0xDF, {0x11, 0x11, 0x11, 0x11, 0xFF}},
    };
    for (const PullCase& c : pulls) {
        SCOPED_TRACE(testing::Message() << std::hex << "opcode $" << int(c.opcode) << " S=$" << int(c.s));
        LoadProgram(0xC000, {c.opcode});
        g_cpuMemory[c.from] = c.value;
        SetRegisters(0x11, 0x11, 0x11, c.s, 0x22);
        Step();
        EXPECT_EQ(g_regA, c.out.a);
        EXPECT_EQ(g_regX, c.out.x);
        EXPECT_EQ(g_regY, c.out.y);
        EXPECT_EQ(g_regS, c.out.s);
        EXPECT_EQ(g_regP, c.out.p);
        EXPECT_EQ(machine->cycleCount, 4u);
    }
}

// --- subroutines and BRK -------------------------------------------------

TEST_F(CpuTest, JsrPushesItsLastByteAndRtsReturnsPastIt)
{
    LoadProgram(0x8000, {0x20, 0x23, 0xC1});
    g_cpuMemory[0xC123] = 0x60;
    g_regS = 0xFF;
    Step();
    EXPECT_EQ(g_cpuMemory[0x01FF], 0x80);
    EXPECT_EQ(g_cpuMemory[0x01FE], 0x02);
    EXPECT_EQ(g_regS, 0xFD);
    EXPECT_EQ(g_regPC, 0xC123);
    EXPECT_EQ(machine->cycleCount, 6u);
    Step();
    EXPECT_EQ(g_regPC, 0x8003);
    EXPECT_EQ(g_regS, 0xFF);
    EXPECT_EQ(machine->cycleCount, 6u);
}

TEST_F(CpuTest, JsrAndRtsWrapTheStack)
{
    LoadProgram(0xC000, {0x20, 0x00, 0xD0});
    g_cpuMemory[0xD000] = 0x60;
    g_regS = 0x00;
    Step();
    EXPECT_EQ(g_cpuMemory[0x0100], 0xC0);
    EXPECT_EQ(g_cpuMemory[0x01FF], 0x02);
    EXPECT_EQ(g_regS, 0xFE);
    Step();
    EXPECT_EQ(g_regPC, 0xC003);
    EXPECT_EQ(g_regS, 0x00);
}

TEST_F(CpuTest, JsrReadsItsTargetAfterPushing)
{
    // JSR at $01FD: the pushes overwrite its own operand bytes at $01FE-$01FF
    // with $FF, $01, so the target becomes $01FF.
    LoadProgram(0x01FD, {0x20, 0x34, 0x12});
    g_regS = 0xFF;
    Step();
    EXPECT_EQ(g_regPC, 0x01FF);
}

TEST_F(CpuTest, BrkPushesPcPlusTwoAndPThenSetsBAndI)
{
    LoadProgram(0x8000, {0x00, 0xEA, 0xEA});
    g_cpuMemory[0xFFFE] = 0x00;
    g_cpuMemory[0xFFFF] = 0x90;
    g_cpuMemory[0x9000] = 0x40;  // RTI
    SetRegisters(0, 0, 0, 0xFF, 0xC1);
    Step();
    EXPECT_EQ(g_cpuMemory[0x01FF], 0x80);
    EXPECT_EQ(g_cpuMemory[0x01FE], 0x02);
    EXPECT_EQ(g_cpuMemory[0x01FD], 0xC1);  // bit 5 not forced
    EXPECT_EQ(g_regS, 0xFC);
    EXPECT_EQ(g_regP, 0xD5);
    EXPECT_EQ(g_regPC, 0x9000);
    EXPECT_EQ(machine->cycleCount, 7u);

    Step();
    EXPECT_EQ(g_regPC, 0x8002);
    EXPECT_EQ(g_regP, 0xE1);
    EXPECT_EQ(g_regS, 0xFF);
    EXPECT_EQ(machine->cycleCount, 6u);
}

TEST_F(CpuTest, RtiAndRtsPullWithPlainReadsAcrossTheWrap)
{
    // S = $FE: RTI pulls P at $01FF, then the address at $0100 and $0101.
    LoadProgram(0xC000, {0x40});
    g_cpuMemory[0x01FF] = 0x03;
    g_cpuMemory[0x0100] = 0x34;
    g_cpuMemory[0x0101] = 0x12;
    g_regS = 0xFE;
    Step();
    EXPECT_EQ(g_regPC, 0x1234);
    EXPECT_EQ(g_regP, 0x23);
    EXPECT_EQ(g_regS, 0x01);

    // RTS adds one and wraps at $FFFF.
    LoadProgram(0xC000, {0x60});
    g_cpuMemory[0x01FF] = 0xFF;
    g_cpuMemory[0x0100] = 0xFF;
    g_regS = 0xFE;
    Step();
    EXPECT_EQ(g_regPC, 0x0000);
    EXPECT_EQ(g_regS, 0x00);
}

}  // namespace
