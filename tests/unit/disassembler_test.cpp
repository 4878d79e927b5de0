// CPU register panel: value texts, bit rows and the one-line disassembly.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "debugger/logic/cpu_panel.h"
#include "fixture.h"

namespace {

using DisassemblerTest = ConsoleTest;

const std::string TAIL(21, ' ');

struct DisasmCase {
    const char* what;
    uint16_t pc;
    std::vector<uint8_t> code;                          // at pc, wrapping at $FFFF
    std::vector<std::pair<uint16_t, uint8_t>> memory;   // other bytes
    uint8_t x, y;
    std::string line;                                   // without the 21 spaces
};

TEST_F(DisassemblerTest, EachModeFormatsItsOperand)
{
    const DisasmCase cases[] = {
        {"accumulator, named SLA", 0xC000, {0x0A}, {}, 0, 0, "SLA "},
        {"accumulator", 0xC000, {0x2A}, {}, 0, 0, "ROL "},
        {"immediate, no #", 0xC000, {0xA9, 0x10}, {}, 0, 0, "LDA $10"},
        {"BIT immediate", 0xC000, {0x89, 0x7F}, {}, 0, 0, "BIT $7F"},
        {"absolute", 0xC000, {0xAD, 0x34, 0x12}, {}, 0, 0, "LDA $1234"},
        {"JSR absolute", 0xC000, {0x20, 0x00, 0x80}, {}, 0, 0, "JSR $8000"},
        {"zero page", 0xC000, {0xA5, 0x44}, {}, 0, 0, "LDA $44"},
        {"zero page,X", 0xC000, {0xB5, 0x44}, {}, 0, 0, "LDA $44,X"},
        {"zero page,Y", 0xC000, {0xB6, 0x44}, {}, 0, 0, "LDX $44,Y"},
        {"absolute,X has no suffix", 0xC000, {0xBD, 0x34, 0x12}, {}, 3, 0, "LDA $1234"},
        {"absolute,Y has no suffix", 0xC000, {0xBE, 0x34, 0x12}, {}, 0, 3, "LDX $1234"},
        {"implied", 0xC000, {0xE8}, {}, 0, 0, "INX "},
        {"NOP", 0xC000, {0xEA, 0x12, 0x34}, {}, 0, 0, "NOP "},
        {"unassigned", 0xC000, {0xFF}, {}, 0, 0, "NOP "},
        {"BRK", 0xC000, {0x00, 0x55}, {}, 0, 0, "BRK "},
        {"branch back to itself", 0xC000, {0xD0, 0xFE}, {}, 0, 0, "BNE $C000 {-02}"},
        {"branch forward", 0xC000, {0x10, 0x7F}, {}, 0, 0, "BPL $C081 {+7F}"},
        {"branch of zero", 0xC000, {0xF0, 0x00}, {}, 0, 0, "BEQ $C002 {+00}"},
        {"branch -128", 0xC000, {0x30, 0x80}, {}, 0, 0, "BMI $BF82 {-80}"},
        {"branch past $FFFF", 0xFFF0, {0xB0, 0x20}, {}, 0, 0, "BCS $0012 {+20}"},
        {"(zp,X)", 0xC000, {0xA1, 0x10}, {{0x0015, 0xCD}, {0x0016, 0xAB}}, 5, 0, "LDA $ABCD"},
        {"(zp,X) index wraps in page 0", 0xC000, {0x81, 0x80}, {{0x0010, 0x34}, {0x0011, 0x12}}, 0x90, 0,
         "STA $1234"},
        {"(zp,X) pointer $FF takes $0100", 0xC000, {0xA1, 0xF0},
         {{0x00FF, 0x78}, {0x0100, 0x56}, {0x0000, 0x11}}, 0x0F, 0, "LDA $5678"},
        {"(zp),Y", 0xC000, {0xB1, 0x10}, {{0x0010, 0x00}, {0x0011, 0x03}}, 0, 5, "LDA $0305"},
        {"(zp),Y pointer $FF takes $0100", 0xC000, {0xB1, 0xFF},
         {{0x00FF, 0x34}, {0x0100, 0x12}, {0x0000, 0x99}}, 0, 1, "LDA $1235"},
        {"(zp),Y sum wraps at 16 bits", 0xC000, {0x91, 0x20}, {{0x0020, 0xFF}, {0x0021, 0xFF}}, 0, 2,
         "STA $0001"},
        {"indirect word", 0xC000, {0x6C, 0xFC, 0xFF}, {{0xFFFC, 0x00}, {0xFFFD, 0x80}}, 0, 0, "JMP $(8000)"},
        // 65C02 additions: shown without operand text.
        {"STZ absolute", 0xC000, {0x9C, 0x00, 0x02}, {}, 0, 0, "STZ "},
        {"ORA (zp)", 0xC000, {0x12, 0x40}, {}, 0, 0, "ORA "},
        {"JMP (abs,X)", 0xC000, {0x7C, 0x00, 0x90}, {}, 0, 0, "JMP "},
        {"BRA", 0xC000, {0x80, 0x10}, {}, 0, 0, "BRA "},
        // Operand bytes past $FFFF come from $0000 on.
        {"opcode at $FFFF", 0xFFFF, {0xAD, 0x34, 0x12}, {}, 0, 0, "LDA $1234"},
        {"opcode at $FFFE", 0xFFFE, {0xAD, 0x34, 0x12}, {}, 0, 0, "LDA $1234"},
        {"branch at $FFFF", 0xFFFF, {0xD0, 0x05}, {}, 0, 0, "BNE $0006 {+05}"},
        {"indirect pointer $FFFF", 0xC000, {0x6C, 0xFF, 0xFF}, {{0xFFFF, 0x80}, {0x0000, 0xC0}}, 0, 0,
         "JMP $(C080)"},
    };
    for (const DisasmCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::fill(g_cpuMemory, g_cpuMemory + CPU_MEMORY_SIZE, 0);
        uint16_t address = c.pc;
        for (uint8_t byte : c.code) g_cpuMemory[address++] = byte;
        for (const auto& [at, value] : c.memory) g_cpuMemory[at] = value;
        g_regPC = c.pc;
        g_regX = c.x;
        g_regY = c.y;
        EXPECT_EQ(FormatDisassembly(g_regPC), c.line + TAIL);
    }
}

TEST_F(DisassemblerTest, OpcodeTableFollowsTheDisplayNotTheCpu)
{
    // The additions the CPU runs with an operand, shown bare.
    const uint8_t bare[] = {0x04, 0x0C, 0x12, 0x14, 0x1C, 0x32, 0x34, 0x3C, 0x52, 0x64,
                            0x72, 0x74, 0x7C, 0x80, 0x92, 0x9C, 0x9E, 0xB2, 0xD2, 0xF2};
    for (uint8_t opcode : bare) {
        EXPECT_EQ(g_disasmModes[opcode], DISASM_IMPLIED) << int(opcode);
        EXPECT_NE(std::string(g_disasmMnemonics[opcode]), "NOP") << int(opcode);
    }
    EXPECT_STREQ(g_disasmMnemonics[0x0A], "SLA");
    EXPECT_EQ(g_disasmModes[0x0A], DISASM_ACCUMULATOR);
    EXPECT_EQ(g_disasmModes[0x6C], DISASM_INDIRECT);

    const std::set<std::string> names = {
        "ADC", "AND", "ASL", "BCC", "BCS", "BEQ", "BIT", "BMI", "BNE", "BPL", "BRA", "BRK", "BVC", "BVS",
        "CLC", "CLD", "CLI", "CLV", "CMP", "CPX", "CPY", "DEA", "DEC", "DEX", "DEY", "EOR", "INA", "INC",
        "INX", "INY", "JMP", "JSR", "LDA", "LDX", "LDY", "LSR", "NOP", "ORA", "PHA", "PHP", "PHX", "PHY",
        "PLA", "PLP", "PLX", "PLY", "ROL", "ROR", "RTI", "RTS", "SBC", "SEC", "SED", "SEI", "SLA", "STA",
        "STX", "STY", "STZ", "TAX", "TAY", "TRB", "TSB", "TSX", "TXA", "TXS", "TYA"};
    std::set<std::string> used;
    for (int opcode = 0; opcode < 256; ++opcode) {
        used.insert(g_disasmMnemonics[opcode]);
        if (std::string(g_disasmMnemonics[opcode]) == "NOP") {
            EXPECT_EQ(g_disasmModes[opcode], DISASM_IMPLIED) << opcode;
        }
    }
    EXPECT_EQ(used, names);
}

TEST_F(DisassemblerTest, PanelShowsValuesAndBitsHighestFirst)
{
    g_regPC = 0xC0DE;
    g_regA = 0x05;
    g_regY = 0x80;
    g_regX = 0xFF;
    g_regS = 0xFD;
    g_regP = 0x24;
    const struct {
        const char* value;
        std::string bits;     // left to right
        int32_t leftX, y;     // the highest bit's digit
    } expected[CPU_PANEL_FIELD_COUNT] = {
        {"0xC0DE", "1100000011011110", 3, 13},
        {"0x05", "00000101", 3, 44},
        {"0x80", "10000000", 3, 77},
        {"0xFF", "11111111", 3, 110},
        {"0xFD", "11111101", 3, 141},
        {"0x24", "00100100", 269, 13},
    };
    const int32_t valueX[CPU_PANEL_FIELD_COUNT] = {95, 49, 49, 49, 49, 315};
    const int32_t valueY[CPU_PANEL_FIELD_COUNT] = {-2, 29, 62, 95, 126, -2};
    for (int i = 0; i < CPU_PANEL_FIELD_COUNT; ++i) {
        SCOPED_TRACE(i);
        const PanelField& field = g_cpuPanelFields[i];
        EXPECT_EQ(PanelValueText(field), expected[i].value);
        EXPECT_EQ(field.valueX, valueX[i]);
        EXPECT_EQ(field.valueY, valueY[i]);

        std::vector<PanelBitDigit> digits = PanelBitDigits(field);
        ASSERT_EQ(digits.size(), expected[i].bits.size());
        std::sort(digits.begin(), digits.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
        std::string row;
        for (size_t k = 0; k < digits.size(); ++k) {
            row += digits[k].digit;
            EXPECT_EQ(digits[k].x, expected[i].leftX + 12 * static_cast<int32_t>(k));
            EXPECT_EQ(digits[k].y, expected[i].y);
        }
        EXPECT_EQ(row, expected[i].bits);
    }

    // The fields follow the registers, not a copy taken earlier.
    g_regP = 0x81;
    EXPECT_EQ(PanelValueText(g_cpuPanelFields[5]), "0x81");
}

}  // namespace
