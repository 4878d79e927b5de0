// Interpreter throughput on a loop of everyday instructions: loads and stores
// in several modes, arithmetic, a read-modify-write, a subroutine call and
// taken and untaken branches.
#include <benchmark/benchmark.h>

#include <cstring>
#include <initializer_list>

#include "core/machine.h"

namespace {

// About one frame of a typical program.
constexpr int INSTRUCTIONS_PER_FRAME = 12000;

void Put(uint16_t address, std::initializer_list<uint8_t> bytes)
{
    for (uint8_t b : bytes) g_cpuMemory[address++] = b;
}

void BM_CpuLoop(benchmark::State& state)
{
    AllocateMachineImages();
    CMachine machine;
    g_machine = &machine;

    Put(0xC000, {
        0xA2, 0x00,        // C000 LDX #$00
        0xA0, 0x00,        // C002 LDY #$00
        0xBD, 0x00, 0x03,  // C004 loop: LDA $0300,X
        0x18,              // C007 CLC
        0x69, 0x03,        // C008 ADC #$03
        0x9D, 0x00, 0x04,  // C00A STA $0400,X
        0xB1, 0x10,        // C00D LDA ($10),Y
        0x45, 0x20,        // C00F EOR $20
        0x85, 0x20,        // C011 STA $20
        0xE6, 0x21,        // C013 INC $21
        0x20, 0x30, 0xC0,  // C015 JSR $C030
        0xC9, 0x80,        // C018 CMP #$80
        0xB0, 0x01,        // C01A BCS +1 (mostly not taken)
        0xC8,              // C01C INY
        0xE8,              // C01D INX
        0xD0, 0xE4,        // C01E BNE loop
        0x4C, 0x00, 0xC0,  // C020 JMP $C000
    });
    Put(0xC030, {
        0x48,              // C030 PHA
        0x0A,              // C031 ASL A
        0x68,              // C032 PLA
        0x60,              // C033 RTS
    });
    Put(0x0010, {0x00, 0x05});  // ($10) -> $0500
    g_regPC = 0xC000;
    g_regS = 0xFF;
    g_regP = FLAG_ONE;

    for (auto _ : state) {
        machine.cycleCount = 0;
        for (int i = 0; i < INSTRUCTIONS_PER_FRAME; ++i) {
            machine.ExecuteInstruction();
            machine.cycleCount += g_cycleTable[machine.opcode];
        }
        benchmark::DoNotOptimize(machine.cycleCount);
    }
    const double instructions = static_cast<double>(state.iterations()) * INSTRUCTIONS_PER_FRAME;
    state.counters["instr/s"] = benchmark::Counter(instructions, benchmark::Counter::kIsRate);

    g_machine = nullptr;
    FreeMachineImages();
}

}  // namespace

BENCHMARK(BM_CpuLoop);
