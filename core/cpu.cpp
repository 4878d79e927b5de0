// The CPU interpreter: the three opcode tables, the addressing modes and the
// operations. Handlers pass their values through the CMachine fields.
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "core/machine.h"
#include "core/waiting_loops.h"

namespace {

using M = CMachine;

// Word at a: the high byte comes from a + 1 in the full 64 KB space. (One
// load on a little-endian host, but at $FFFF.)
inline uint16_t WordAt(uint16_t a)
{
    if constexpr (std::endian::native == std::endian::little) {
        if (a != 0xFFFF) [[likely]] {
            uint16_t word;
            std::memcpy(&word, g_cpuMemory + a, sizeof word);
            return word;
        }
    }
    return static_cast<uint16_t>(g_cpuMemory[a] | (g_cpuMemory[static_cast<uint16_t>(a + 1)] << 8));
}

// Z and N of every byte value.
constexpr auto ZN_FLAGS = [] {
    std::array<uint8_t, 256> flags{};
    for (int v = 0; v < 256; ++v) flags[v] = static_cast<uint8_t>((v ? 0 : FLAG_Z) | (v & FLAG_N));
    return flags;
}();

inline void SetZN(uint8_t v)
{
    g_regP = static_cast<uint8_t>((g_regP & ~(FLAG_Z | FLAG_N)) | ZN_FLAGS[v]);
}

inline void SetFlag(uint8_t mask, bool on)
{
    g_regP = static_cast<uint8_t>(on ? (g_regP | mask) : (g_regP & ~mask));
}

constexpr M::Handler IMP = &M::ModeNone;
constexpr M::Handler IMM = &M::ModeImmediate;
constexpr M::Handler ZPG = &M::ModeZeroPage;
constexpr M::Handler ZPX = &M::ModeZeroPageX;
constexpr M::Handler ZPY = &M::ModeZeroPageY;
constexpr M::Handler ABS = &M::ModeAbsolute;
constexpr M::Handler ABX = &M::ModeAbsoluteX;
constexpr M::Handler ABY = &M::ModeAbsoluteY;
constexpr M::Handler IZX = &M::ModeIndexedIndirect;
constexpr M::Handler IZY = &M::ModeIndirectIndexed;
constexpr M::Handler IZP = &M::ModeZeroPageIndirect;
constexpr M::Handler IND = &M::ModeIndirect;
constexpr M::Handler IAX = &M::ModeAbsoluteIndexedIndirect;
constexpr M::Handler REL = &M::ModeRelative;

}  // namespace

// By opcode. Implied, accumulator and no-op opcodes get the empty mode.
constexpr CMachine::Handler g_modeHandlers[256] = {
    IMP, IZX, IMP, IMP, ZPG, ZPG, ZPG, IMP, IMP, IMM, IMP, IMP, ABS, ABS, ABS, IMP,  // $0x
    REL, IZY, IZP, IMP, ZPG, ZPX, ZPX, IMP, IMP, ABY, IMP, IMP, ABS, ABX, ABX, IMP,  // $1x
    ABS, IZX, IMP, IMP, ZPG, ZPG, ZPG, IMP, IMP, IMM, IMP, IMP, ABS, ABS, ABS, IMP,  // $2x
    REL, IZY, IZP, IMP, ZPX, ZPX, ZPX, IMP, IMP, ABY, IMP, IMP, ABX, ABX, ABX, IMP,  // $3x
    IMP, IZX, IMP, IMP, IMP, ZPG, ZPG, IMP, IMP, IMM, IMP, IMP, ABS, ABS, ABS, IMP,  // $4x
    REL, IZY, IZP, IMP, IMP, ZPX, ZPX, IMP, IMP, ABY, IMP, IMP, IMP, ABX, ABX, IMP,  // $5x
    IMP, IZX, IMP, IMP, ZPG, ZPG, ZPG, IMP, IMP, IMM, IMP, IMP, IND, ABS, ABS, IMP,  // $6x
    REL, IZY, IZP, IMP, ZPX, ZPX, ZPX, IMP, IMP, ABY, IMP, IMP, IAX, ABX, ABX, IMP,  // $7x
    REL, IZX, IMP, IMP, ZPG, ZPG, ZPG, IMP, IMP, IMM, IMP, IMP, ABS, ABS, ABS, IMP,  // $8x
    REL, IZY, IZP, IMP, ZPX, ZPX, ZPY, IMP, IMP, ABY, IMP, IMP, ABS, ABX, ABX, IMP,  // $9x
    IMM, IZX, IMM, IMP, ZPG, ZPG, ZPG, IMP, IMP, IMM, IMP, IMP, ABS, ABS, ABS, IMP,  // $Ax
    REL, IZY, IZP, IMP, ZPX, ZPX, ZPY, IMP, IMP, ABY, IMP, IMP, ABX, ABX, ABY, IMP,  // $Bx
    IMM, IZX, IMP, IMP, ZPG, ZPG, ZPG, IMP, IMP, IMM, IMP, IMP, ABS, ABS, ABS, IMP,  // $Cx
    REL, IZY, IZP, IMP, IMP, ZPX, ZPX, IMP, IMP, ABY, IMP, IMP, IMP, ABX, ABX, IMP,  // $Dx
    IMM, IZX, IMP, IMP, ZPG, ZPG, ZPG, IMP, IMP, IMM, IMP, IMP, ABS, ABS, ABS, IMP,  // $Ex
    REL, IZY, IZP, IMP, IMP, ZPX, ZPX, IMP, IMP, ABY, IMP, IMP, IMP, ABX, ABX, IMP,  // $Fx
};

// By opcode, eight to a line. Unassigned opcodes are one-byte no-ops.
constexpr CMachine::Handler g_operationHandlers[256] = {
    &M::OpBRK, &M::OpORA, &M::OpNOP, &M::OpNOP, &M::OpTSB, &M::OpORA, &M::OpASL, &M::OpNOP,  // $00
    &M::OpPHP, &M::OpORA, &M::OpASLA, &M::OpNOP, &M::OpTSB, &M::OpORA, &M::OpASL, &M::OpNOP,  // $08
    &M::OpBPL, &M::OpORA, &M::OpORA, &M::OpNOP, &M::OpTRB, &M::OpORA, &M::OpASL, &M::OpNOP,  // $10
    &M::OpCLC, &M::OpORA, &M::OpINA, &M::OpNOP, &M::OpTRB, &M::OpORA, &M::OpASL, &M::OpNOP,  // $18
    &M::OpJSR, &M::OpAND, &M::OpNOP, &M::OpNOP, &M::OpBIT, &M::OpAND, &M::OpROL, &M::OpNOP,  // $20
    &M::OpPLP, &M::OpAND, &M::OpROLA, &M::OpNOP, &M::OpBIT, &M::OpAND, &M::OpROL, &M::OpNOP,  // $28
    &M::OpBMI, &M::OpAND, &M::OpAND, &M::OpNOP, &M::OpBIT, &M::OpAND, &M::OpROL, &M::OpNOP,  // $30
    &M::OpSEC, &M::OpAND, &M::OpDEA, &M::OpNOP, &M::OpBIT, &M::OpAND, &M::OpROL, &M::OpNOP,  // $38
    &M::OpRTI, &M::OpEOR, &M::OpNOP, &M::OpNOP, &M::OpNOP, &M::OpEOR, &M::OpLSR, &M::OpNOP,  // $40
    &M::OpPHA, &M::OpEOR, &M::OpLSRA, &M::OpNOP, &M::OpJMP, &M::OpEOR, &M::OpLSR, &M::OpNOP,  // $48
    &M::OpBVC, &M::OpEOR, &M::OpEOR, &M::OpNOP, &M::OpNOP, &M::OpEOR, &M::OpLSR, &M::OpNOP,  // $50
    &M::OpCLI, &M::OpEOR, &M::OpPHY, &M::OpNOP, &M::OpNOP, &M::OpEOR, &M::OpLSR, &M::OpNOP,  // $58
    &M::OpRTS, &M::OpADC, &M::OpNOP, &M::OpNOP, &M::OpSTZ, &M::OpADC, &M::OpROR, &M::OpNOP,  // $60
    &M::OpPLA, &M::OpADC, &M::OpRORA, &M::OpNOP, &M::OpJMP, &M::OpADC, &M::OpROR, &M::OpNOP,  // $68
    &M::OpBVS, &M::OpADC, &M::OpADC, &M::OpNOP, &M::OpSTZ, &M::OpADC, &M::OpROR, &M::OpNOP,  // $70
    &M::OpSEI, &M::OpADC, &M::OpPLY, &M::OpNOP, &M::OpJMP, &M::OpADC, &M::OpROR, &M::OpNOP,  // $78
    &M::OpBRA, &M::OpSTA, &M::OpNOP, &M::OpNOP, &M::OpSTY, &M::OpSTA, &M::OpSTX, &M::OpNOP,  // $80
    &M::OpDEY, &M::OpBIT, &M::OpTXA, &M::OpNOP, &M::OpSTY, &M::OpSTA, &M::OpSTX, &M::OpNOP,  // $88
    &M::OpBCC, &M::OpSTA, &M::OpSTA, &M::OpNOP, &M::OpSTY, &M::OpSTA, &M::OpSTX, &M::OpNOP,  // $90
    &M::OpTYA, &M::OpSTA, &M::OpTXS, &M::OpNOP, &M::OpSTZ, &M::OpSTA, &M::OpSTZ, &M::OpNOP,  // $98
    &M::OpLDY, &M::OpLDA, &M::OpLDX, &M::OpNOP, &M::OpLDY, &M::OpLDA, &M::OpLDX, &M::OpNOP,  // $A0
    &M::OpTAY, &M::OpLDA, &M::OpTAX, &M::OpNOP, &M::OpLDY, &M::OpLDA, &M::OpLDX, &M::OpNOP,  // $A8
    &M::OpBCS, &M::OpLDA, &M::OpLDA, &M::OpNOP, &M::OpLDY, &M::OpLDA, &M::OpLDX, &M::OpNOP,  // $B0
    &M::OpCLV, &M::OpLDA, &M::OpTSX, &M::OpNOP, &M::OpLDY, &M::OpLDA, &M::OpLDX, &M::OpNOP,  // $B8
    &M::OpCPY, &M::OpCMP, &M::OpNOP, &M::OpNOP, &M::OpCPY, &M::OpCMP, &M::OpDEC, &M::OpNOP,  // $C0
    &M::OpINY, &M::OpCMP, &M::OpDEX, &M::OpNOP, &M::OpCPY, &M::OpCMP, &M::OpDEC, &M::OpNOP,  // $C8
    &M::OpBNE, &M::OpCMP, &M::OpCMP, &M::OpNOP, &M::OpNOP, &M::OpCMP, &M::OpDEC, &M::OpNOP,  // $D0
    &M::OpCLD, &M::OpCMP, &M::OpPHX, &M::OpNOP, &M::OpNOP, &M::OpCMP, &M::OpDEC, &M::OpNOP,  // $D8
    &M::OpCPX, &M::OpSBC, &M::OpNOP, &M::OpNOP, &M::OpCPX, &M::OpSBC, &M::OpINC, &M::OpNOP,  // $E0
    &M::OpINX, &M::OpSBC, &M::OpNOP, &M::OpNOP, &M::OpCPX, &M::OpSBC, &M::OpINC, &M::OpNOP,  // $E8
    &M::OpBEQ, &M::OpSBC, &M::OpSBC, &M::OpNOP, &M::OpNOP, &M::OpSBC, &M::OpINC, &M::OpNOP,  // $F0
    &M::OpSED, &M::OpSBC, &M::OpPLX, &M::OpNOP, &M::OpNOP, &M::OpSBC, &M::OpINC, &M::OpNOP,  // $F8
};

// Base cycles by opcode. Immediate loads, logic, arithmetic and compares
// count 3, the zero-page stores 2: this machine's own figures.
constexpr uint32_t g_cycleTable[256] = {
    7, 6, 2, 2, 3, 3, 5, 2, 3, 3, 2, 2, 4, 4, 6, 2,  // $0x
    2, 5, 3, 2, 3, 4, 6, 2, 2, 4, 2, 2, 4, 4, 7, 2,  // $1x
    6, 6, 2, 2, 3, 3, 5, 2, 4, 3, 2, 2, 4, 4, 6, 2,  // $2x
    2, 5, 3, 2, 4, 4, 6, 2, 2, 4, 2, 2, 4, 4, 7, 2,  // $3x
    6, 6, 2, 2, 2, 3, 5, 2, 3, 3, 2, 2, 3, 4, 6, 2,  // $4x
    2, 5, 3, 2, 2, 4, 6, 2, 2, 4, 3, 2, 2, 4, 7, 2,  // $5x
    6, 6, 2, 2, 3, 3, 5, 2, 4, 3, 2, 2, 5, 4, 6, 2,  // $6x
    2, 5, 3, 2, 4, 4, 6, 2, 2, 4, 4, 2, 6, 4, 7, 2,  // $7x
    2, 6, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4, 4, 4, 2,  // $8x
    2, 6, 3, 2, 4, 4, 4, 2, 2, 5, 2, 2, 4, 5, 5, 2,  // $9x
    3, 6, 3, 2, 3, 3, 3, 2, 2, 3, 2, 2, 4, 4, 4, 2,  // $Ax
    2, 5, 3, 2, 4, 4, 4, 2, 2, 4, 2, 2, 4, 4, 4, 2,  // $Bx
    3, 6, 2, 2, 3, 3, 5, 2, 2, 3, 2, 2, 4, 4, 6, 2,  // $Cx
    2, 5, 3, 2, 2, 4, 6, 2, 2, 4, 3, 2, 2, 4, 7, 2,  // $Dx
    3, 6, 2, 2, 3, 3, 5, 2, 2, 3, 2, 2, 4, 4, 6, 2,  // $Ex
    2, 5, 3, 2, 2, 4, 6, 2, 2, 4, 4, 2, 2, 4, 7, 2,  // $Fx
};

// ---------------------------------------------------------------------------
// Addressing modes. Operand bytes are plain reads; only the operation touches
// the bus at the effective address.

void CMachine::ModeNone() {}

void CMachine::ModeImmediate()
{
    effectiveAddress = g_regPC;
    g_regPC = static_cast<uint16_t>(g_regPC + 1);
}

void CMachine::ModeZeroPage()
{
    effectiveAddress = g_cpuMemory[g_regPC];
    g_regPC = static_cast<uint16_t>(g_regPC + 1);
}

void CMachine::ModeZeroPageX()
{
    effectiveAddress = static_cast<uint8_t>(g_cpuMemory[g_regPC] + g_regX);
    g_regPC = static_cast<uint16_t>(g_regPC + 1);
}

void CMachine::ModeZeroPageY()
{
    effectiveAddress = static_cast<uint8_t>(g_cpuMemory[g_regPC] + g_regY);
    g_regPC = static_cast<uint16_t>(g_regPC + 1);
}

void CMachine::ModeAbsolute()
{
    effectiveAddress = WordAt(g_regPC);
    g_regPC = static_cast<uint16_t>(g_regPC + 2);
}

// Only the reading forms (base count 4) pay for a page crossing.
void CMachine::ModeAbsoluteX()
{
    const uint16_t base = WordAt(g_regPC);
    effectiveAddress = static_cast<uint16_t>(base + g_regX);
    g_regPC = static_cast<uint16_t>(g_regPC + 2);
    if (g_cycleTable[opcode] == 4 && ((base ^ effectiveAddress) & 0xFF00)) ++cycleCount;
}

void CMachine::ModeAbsoluteY()
{
    const uint16_t base = WordAt(g_regPC);
    effectiveAddress = static_cast<uint16_t>(base + g_regY);
    g_regPC = static_cast<uint16_t>(g_regPC + 2);
    if (g_cycleTable[opcode] == 4 && ((base ^ effectiveAddress) & 0xFF00)) ++cycleCount;
}

// The pointer's high byte comes from p + 1 unwrapped: p = $FF reads $0100.
void CMachine::ModeIndexedIndirect()
{
    operand = static_cast<uint8_t>(g_cpuMemory[g_regPC] + g_regX);
    effectiveAddress = WordAt(operand);
    g_regPC = static_cast<uint16_t>(g_regPC + 1);
}

void CMachine::ModeIndirectIndexed()
{
    operand = g_cpuMemory[g_regPC];
    const uint16_t base = WordAt(operand);
    effectiveAddress = static_cast<uint16_t>(base + g_regY);
    g_regPC = static_cast<uint16_t>(g_regPC + 1);
    if (g_cycleTable[opcode] == 5 && ((base ^ effectiveAddress) & 0xFF00)) ++cycleCount;
}

void CMachine::ModeZeroPageIndirect()
{
    operand = g_cpuMemory[g_regPC];
    effectiveAddress = WordAt(operand);
    g_regPC = static_cast<uint16_t>(g_regPC + 1);
}

void CMachine::ModeIndirect()
{
    pointerAddress = WordAt(g_regPC);
    effectiveAddress = WordAt(pointerAddress);
    g_regPC = static_cast<uint16_t>(g_regPC + 2);
}

// PC is left alone: JMP replaces it.
void CMachine::ModeAbsoluteIndexedIndirect()
{
    pointerAddress = static_cast<uint16_t>(WordAt(g_regPC) + g_regX);
    effectiveAddress = WordAt(pointerAddress);
}

// The page test compares the displacement itself with the next instruction's
// page, not the branch target.
void CMachine::ModeRelative()
{
    effectiveAddress = static_cast<uint16_t>(static_cast<int8_t>(g_cpuMemory[g_regPC]));
    g_regPC = static_cast<uint16_t>(g_regPC + 1);
    if ((effectiveAddress ^ g_regPC) & 0xFF00) ++cycleCount;
}

// ---------------------------------------------------------------------------
// Operations.

namespace {

// The mode table again, as one small number per opcode, so the operations
// can reach their mode through a switch the compiler inlines instead of a
// second indirect call per instruction.
enum ModeKind : uint8_t { K_IMP, K_IMM, K_ZPG, K_ZPX, K_ZPY, K_ABS, K_ABX, K_ABY, K_IZX, K_IZY, K_IZP, K_IND, K_IAX, K_REL };

constexpr uint8_t KindOf(CMachine::Handler mode)
{
    constexpr CMachine::Handler kinds[] = {IMP, IMM, ZPG, ZPX, ZPY, ABS, ABX, ABY, IZX, IZY, IZP, IND, IAX, REL};
    for (uint8_t k = 0; k < sizeof kinds / sizeof kinds[0]; ++k)
        if (kinds[k] == mode) return k;
    return K_IMP;
}

constexpr auto MODE_KINDS = [] {
    std::array<uint8_t, 256> kinds{};
    for (int op = 0; op < 256; ++op) kinds[op] = KindOf(g_modeHandlers[op]);
    return kinds;
}();

inline void ResolveOperand(CMachine* m)
{
    switch (MODE_KINDS[m->opcode]) {
    case K_IMM: m->ModeImmediate(); break;
    case K_ZPG: m->ModeZeroPage(); break;
    case K_ZPX: m->ModeZeroPageX(); break;
    case K_ZPY: m->ModeZeroPageY(); break;
    case K_ABS: m->ModeAbsolute(); break;
    case K_ABX: m->ModeAbsoluteX(); break;
    case K_ABY: m->ModeAbsoluteY(); break;
    case K_IZX: m->ModeIndexedIndirect(); break;
    case K_IZY: m->ModeIndirectIndexed(); break;
    case K_IZP: m->ModeZeroPageIndirect(); break;
    case K_IND: m->ModeIndirect(); break;
    case K_IAX: m->ModeAbsoluteIndexedIndirect(); break;
    case K_REL: m->ModeRelative(); break;
    default: m->ModeNone(); break;
    }
}

inline uint8_t ReadOperand(CMachine* m)
{
    ResolveOperand(m);
    return m->ReadMemory(m->effectiveAddress);
}

inline void Branch(CMachine* m, bool taken)
{
    if (taken) {
        ResolveOperand(m);
        g_regPC = static_cast<uint16_t>(g_regPC + m->effectiveAddress);
        ++m->cycleCount;
    } else {
        m->operand = m->ReadMemory(g_regPC);
        g_regPC = static_cast<uint16_t>(g_regPC + 1);
    }
}

inline void Compare(CMachine* m, uint8_t reg)
{
    const uint8_t value = ReadOperand(m);
    SetFlag(FLAG_C, reg >= value);
    SetZN(static_cast<uint8_t>(reg - value));
}

// Steps 2-6 of ADC and SBC; SBC has already complemented the operand and
// pre-adjusts by $9A in decimal mode.
inline void AddWithCarry(CMachine* m, uint8_t value, uint8_t decimalBias)
{
    m->operand = value;
    m->carryIn = g_regP & FLAG_C;
    m->sum = m->carryIn + static_cast<int8_t>(g_regA) + static_cast<int8_t>(value);
    const bool overflow = m->sum > 127 || m->sum < -128;
    m->sum = m->carryIn + g_regA + value;
    uint8_t a = static_cast<uint8_t>(m->sum);
    uint8_t p = static_cast<uint8_t>(g_regP & ~(FLAG_C | FLAG_V | FLAG_Z | FLAG_N));
    if (overflow) p |= FLAG_V;
    if (g_regP & FLAG_D) {
        // The plain sum's carry is dropped; only the high-digit fix sets C.
        a = static_cast<uint8_t>(a + decimalBias);
        if ((a & 0x0F) > 0x09) a = static_cast<uint8_t>(a + 0x06);
        if ((a & 0xF0) > 0x90) {
            a = static_cast<uint8_t>(a + 0x60);
            p |= FLAG_C;
        }
    } else {
        if (m->sum > 0xFF) p |= FLAG_C;
        ++m->cycleCount;
    }
    g_regA = a;
    g_regP = static_cast<uint8_t>(p | (a ? 0 : FLAG_Z) | (a & FLAG_N));
}

}  // namespace

void CMachine::OpLDA() { g_regA = ReadOperand(this); SetZN(g_regA); }
void CMachine::OpLDX() { g_regX = ReadOperand(this); SetZN(g_regX); }
void CMachine::OpLDY() { g_regY = ReadOperand(this); SetZN(g_regY); }

void CMachine::OpSTA() { ResolveOperand(this); WriteMemory(effectiveAddress, g_regA); }
void CMachine::OpSTX() { ResolveOperand(this); WriteMemory(effectiveAddress, g_regX); }
void CMachine::OpSTY() { ResolveOperand(this); WriteMemory(effectiveAddress, g_regY); }
void CMachine::OpSTZ() { ResolveOperand(this); WriteMemory(effectiveAddress, 0); }

void CMachine::OpTAX() { g_regX = g_regA; SetZN(g_regX); }
void CMachine::OpTAY() { g_regY = g_regA; SetZN(g_regY); }
void CMachine::OpTXA() { g_regA = g_regX; SetZN(g_regA); }
void CMachine::OpTYA() { g_regA = g_regY; SetZN(g_regA); }
void CMachine::OpTSX() { g_regX = g_regS; SetZN(g_regX); }
void CMachine::OpTXS() { g_regS = g_regX; }

void CMachine::OpAND() { g_regA &= ReadOperand(this); SetZN(g_regA); }
void CMachine::OpORA() { g_regA |= ReadOperand(this); SetZN(g_regA); }
void CMachine::OpEOR() { g_regA ^= ReadOperand(this); SetZN(g_regA); }

void CMachine::OpBIT()
{
    const uint8_t m = ReadOperand(this);
    g_regP = static_cast<uint8_t>((g_regP & ~(FLAG_Z | FLAG_V | FLAG_N)) | ((g_regA & m) ? 0 : FLAG_Z) |
                                  (m & (FLAG_V | FLAG_N)));
}

void CMachine::OpCMP() { Compare(this, g_regA); }
void CMachine::OpCPX() { Compare(this, g_regX); }
void CMachine::OpCPY() { Compare(this, g_regY); }

// Z comes from the byte that was stored, read back plainly.
void CMachine::OpTSB()
{
    const uint8_t m = ReadOperand(this);
    WriteMemory(effectiveAddress, static_cast<uint8_t>(g_regA | m));
    SetFlag(FLAG_Z, g_cpuMemory[effectiveAddress] == 0);
}

void CMachine::OpTRB()
{
    const uint8_t m = ReadOperand(this);
    WriteMemory(effectiveAddress, static_cast<uint8_t>(~g_regA & m));
    SetFlag(FLAG_Z, g_cpuMemory[effectiveAddress] == 0);
}

void CMachine::OpINX() { ++g_regX; SetZN(g_regX); }
void CMachine::OpINY() { ++g_regY; SetZN(g_regY); }
void CMachine::OpINA() { ++g_regA; SetZN(g_regA); }
void CMachine::OpDEX() { --g_regX; SetZN(g_regX); }
void CMachine::OpDEY() { --g_regY; SetZN(g_regY); }
void CMachine::OpDEA() { --g_regA; SetZN(g_regA); }

// The flags come from a second, full bus read of the address.
void CMachine::OpINC()
{
    const uint8_t m = ReadOperand(this);
    WriteMemory(effectiveAddress, static_cast<uint8_t>(m + 1));
    SetZN(ReadMemory(effectiveAddress));
}

void CMachine::OpDEC()
{
    const uint8_t m = ReadOperand(this);
    WriteMemory(effectiveAddress, static_cast<uint8_t>(m - 1));
    SetZN(ReadMemory(effectiveAddress));
}

void CMachine::OpASL()
{
    const uint8_t m = ReadOperand(this);
    const uint8_t r = static_cast<uint8_t>(m << 1);
    SetFlag(FLAG_C, m & 0x80);
    SetZN(r);
    WriteMemory(effectiveAddress, r);
}

void CMachine::OpLSR()
{
    const uint8_t m = ReadOperand(this);
    const uint8_t r = static_cast<uint8_t>(m >> 1);
    SetFlag(FLAG_C, m & 0x01);
    SetZN(r);
    WriteMemory(effectiveAddress, r);
}

void CMachine::OpROL()
{
    carryIn = g_regP & FLAG_C;
    const uint8_t m = ReadOperand(this);
    const uint8_t r = static_cast<uint8_t>((m << 1) | carryIn);
    SetFlag(FLAG_C, m & 0x80);
    SetZN(r);
    WriteMemory(effectiveAddress, r);
}

void CMachine::OpROR()
{
    carryIn = g_regP & FLAG_C;
    const uint8_t m = ReadOperand(this);
    const uint8_t r = static_cast<uint8_t>((m >> 1) | (carryIn << 7));
    SetFlag(FLAG_C, m & 0x01);
    SetZN(r);
    WriteMemory(effectiveAddress, r);
}

void CMachine::OpASLA()
{
    SetFlag(FLAG_C, g_regA & 0x80);
    g_regA = static_cast<uint8_t>(g_regA << 1);
    SetZN(g_regA);
}

void CMachine::OpLSRA()
{
    SetFlag(FLAG_C, g_regA & 0x01);
    g_regA = static_cast<uint8_t>(g_regA >> 1);
    SetZN(g_regA);
}

void CMachine::OpROLA()
{
    carryIn = g_regP & FLAG_C;
    SetFlag(FLAG_C, g_regA & 0x80);
    g_regA = static_cast<uint8_t>((g_regA << 1) | carryIn);
    SetZN(g_regA);
}

void CMachine::OpRORA()
{
    carryIn = g_regP & FLAG_C;
    SetFlag(FLAG_C, g_regA & 0x01);
    g_regA = static_cast<uint8_t>((g_regA >> 1) | (carryIn << 7));
    SetZN(g_regA);
}

void CMachine::OpADC() { AddWithCarry(this, ReadOperand(this), 0x00); }
void CMachine::OpSBC() { AddWithCarry(this, static_cast<uint8_t>(~ReadOperand(this)), 0x9A); }

void CMachine::OpBCC() { Branch(this, !(g_regP & FLAG_C)); }
void CMachine::OpBCS() { Branch(this, g_regP & FLAG_C); }
void CMachine::OpBNE() { Branch(this, !(g_regP & FLAG_Z)); }
void CMachine::OpBEQ() { Branch(this, g_regP & FLAG_Z); }
void CMachine::OpBPL() { Branch(this, !(g_regP & FLAG_N)); }
void CMachine::OpBMI() { Branch(this, g_regP & FLAG_N); }
void CMachine::OpBVC() { Branch(this, !(g_regP & FLAG_V)); }
void CMachine::OpBVS() { Branch(this, g_regP & FLAG_V); }
void CMachine::OpBRA() { Branch(this, true); }

void CMachine::OpJMP()
{
    ResolveOperand(this);
    g_regPC = effectiveAddress;
}

// Pushes the address of its own last byte; the target is read afterwards.
void CMachine::OpJSR()
{
    const uint16_t r = static_cast<uint16_t>(g_regPC + 1);
    Push(static_cast<uint8_t>(r >> 8));
    Push(static_cast<uint8_t>(r));
    ResolveOperand(this);
    g_regPC = effectiveAddress;
}

void CMachine::OpRTS()
{
    g_regS = static_cast<uint8_t>(g_regS + 1);
    const uint8_t low = g_cpuMemory[0x0100 + g_regS];
    g_regS = static_cast<uint8_t>(g_regS + 1);
    const uint8_t high = g_cpuMemory[0x0100 + g_regS];
    g_regPC = static_cast<uint16_t>((low | (high << 8)) + 1);
}

// The byte after BRK is skipped; B and I are set only after P is pushed.
void CMachine::OpBRK()
{
    const uint16_t r = static_cast<uint16_t>(g_regPC + 1);
    Push(static_cast<uint8_t>(r >> 8));
    Push(static_cast<uint8_t>(r));
    Push(g_regP);
    g_regP |= FLAG_B | FLAG_I;
    g_regPC = WordAt(0xFFFE);
}

void CMachine::OpRTI()
{
    g_regS = static_cast<uint8_t>(g_regS + 1);
    g_regP = static_cast<uint8_t>(g_cpuMemory[0x0100 + g_regS] | FLAG_ONE);
    g_regS = static_cast<uint8_t>(g_regS + 1);
    const uint8_t low = g_cpuMemory[0x0100 + g_regS];
    g_regS = static_cast<uint8_t>(g_regS + 1);
    const uint8_t high = g_cpuMemory[0x0100 + g_regS];
    g_regPC = static_cast<uint16_t>(low | (high << 8));
}

void CMachine::OpPHA() { Push(g_regA); }
void CMachine::OpPHX() { Push(g_regX); }
void CMachine::OpPHY() { Push(g_regY); }
void CMachine::OpPHP() { Push(g_regP); }

namespace {

inline uint8_t Pull(CMachine* m)
{
    g_regS = static_cast<uint8_t>(g_regS + 1);
    return m->ReadMemory(static_cast<uint16_t>(0x0100 + g_regS));
}

}  // namespace

void CMachine::OpPLA() { g_regA = Pull(this); SetZN(g_regA); }
void CMachine::OpPLX() { g_regX = Pull(this); SetZN(g_regX); }
void CMachine::OpPLY() { g_regY = Pull(this); SetZN(g_regY); }
void CMachine::OpPLP() { g_regP = static_cast<uint8_t>(Pull(this) | FLAG_ONE); }

void CMachine::OpCLC() { g_regP &= static_cast<uint8_t>(~FLAG_C); }
void CMachine::OpCLD() { g_regP &= static_cast<uint8_t>(~FLAG_D); }
void CMachine::OpCLI() { g_regP &= static_cast<uint8_t>(~FLAG_I); }
void CMachine::OpCLV() { g_regP &= static_cast<uint8_t>(~FLAG_V); }
void CMachine::OpSEC() { g_regP |= FLAG_C; }
void CMachine::OpSED() { g_regP |= FLAG_D; }
void CMachine::OpSEI() { g_regP |= FLAG_I; }

void CMachine::OpNOP() {}

// ---------------------------------------------------------------------------
// Dispatch: each opcode's entry calls its operation from the table above with
// the opcode known at compile time, so the operation's mode switch and the
// base cycles fold to constants and the whole instruction is one call.

namespace {

template <int OP>
[[gnu::flatten]] uint32_t ExecuteOpcode(CMachine* m)
{
    // Done here rather than by the fetch: the switch in ResolveOperand then
    // sees a known opcode, and the step past it joins the operand's.
    m->opcode = OP;
    g_regPC = static_cast<uint16_t>(g_regPC + 1);
    constexpr CMachine::Handler operation = g_operationHandlers[OP];
    (m->*operation)();
    return g_cycleTable[OP];
}

template <int... OPS>
constexpr std::array<CMachine::Executor, 256> MakeExecutors(std::integer_sequence<int, OPS...>)
{
    return {&ExecuteOpcode<OPS>...};
}

}  // namespace

const std::array<CMachine::Executor, 256> g_opcodeExecutors = MakeExecutors(std::make_integer_sequence<int, 256>{});

// The frame loop's own slice, without observers or a hook: the same executors
// inlined here, reached through a table of labels (a GCC and Clang feature),
// so that an instruction costs one jump instead of a call. Only the jumps and
// branches look for waiting loops (calls and returns never close one).
namespace {

constexpr bool MayGoBack(int op)
{
    return (op & 0x1F) == 0x10 || op == 0x80 || op == 0x4C || op == 0x6C || op == 0x7C;
}

template <int OP>
[[gnu::always_inline]] inline void StepInSlice(CMachine* m, CWaitingLoops& waiting, uint16_t at, uint32_t budget)
{
    m->cycleCount += ExecuteOpcode<OP>(m);
    if constexpr (MayGoBack(OP)) {
        if (g_regPC <= at) waiting.AfterBackwardJump(*m, at, budget);
    }
}

}  // namespace

// Every opcode by its two hex digits, for the jump table below.
#define TARVEL_ROW(X, h) \
    X(h, 0) X(h, 1) X(h, 2) X(h, 3) X(h, 4) X(h, 5) X(h, 6) X(h, 7) \
    X(h, 8) X(h, 9) X(h, A) X(h, B) X(h, C) X(h, D) X(h, E) X(h, F)
#define TARVEL_OPCODES(X) \
    TARVEL_ROW(X, 0) TARVEL_ROW(X, 1) TARVEL_ROW(X, 2) TARVEL_ROW(X, 3) \
    TARVEL_ROW(X, 4) TARVEL_ROW(X, 5) TARVEL_ROW(X, 6) TARVEL_ROW(X, 7) \
    TARVEL_ROW(X, 8) TARVEL_ROW(X, 9) TARVEL_ROW(X, A) TARVEL_ROW(X, B) \
    TARVEL_ROW(X, C) TARVEL_ROW(X, D) TARVEL_ROW(X, E) TARVEL_ROW(X, F)
#define TARVEL_LABEL(h, l) &&op##h##l,
// Each instruction ends in its own jump to the next one's executor, so that
// the host's branch predictor learns which opcode tends to follow which. PC
// stays in `at` from the jump to the executor (nothing is stored between);
// promising that to the compiler spares it loading PC back from memory.
#define TARVEL_NEXT                   \
    if (cycleCount >= budget) return; \
    at = g_regPC;                     \
    goto* executors[g_cpuMemory[at]];
#define TARVEL_EXECUTOR(h, l)                                     \
    op##h##l : if (g_regPC != at) __builtin_unreachable();         \
    StepInSlice<0x##h##l>(this, waiting, at, budget);              \
    TARVEL_NEXT

[[gnu::flatten]] void CMachine::RunPlainSlice(CWaitingLoops& waiting)
{
    static void* const executors[256] = {TARVEL_OPCODES(TARVEL_LABEL)};
    // Read once: a change of the budget counts from the next slice.
    const uint32_t budget = cycleBudget.load(std::memory_order_relaxed);
    uint16_t at = g_regPC;
    goto* executors[g_cpuMemory[at]];
    TARVEL_OPCODES(TARVEL_EXECUTOR)
}

#undef TARVEL_ROW
#undef TARVEL_OPCODES
#undef TARVEL_LABEL
#undef TARVEL_NEXT
#undef TARVEL_EXECUTOR
