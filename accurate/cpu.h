// The console's 6502 (no decimal mode), one bus access per cycle: an access
// with nothing due in it is a page-table lookup; every other goes through
// the console, which advances the PPU and the sound unit before it and
// samples the interrupt lines after it.
#pragma once

#include <cstdint>

namespace accurate {

class Console;

class Cpu {
public:
    explicit Cpu(Console& console) : bus(console) {}

    void Power();
    // The RESET sequence: three stack reads, I set, PC from $FFFC.
    void Reset();
    // One instruction, then the interrupt sequence if one was polled.
    void Step();
    // Steps until the picture unit begins a new line (a frame ends on one).
    void RunLine();

    // Called by the console at the end of every cycle.
    void SampleInterrupts(bool nmiLine, bool irqLine)
    {
        prevNeedNmi = needNmi;
        if (nmiLine && !nmiLinePrev) needNmi = true;
        nmiLinePrev = nmiLine;
        prevRunIrq = runIrq;
        runIrq = irqLine && !(p & 0x04);
    }

    uint16_t pc = 0;
    uint8_t a = 0, x = 0, y = 0, s = 0xFD, p = 0x24;
    bool jammed = false;

    // Interrupt detection: an edge or level seen in one cycle is acted on
    // after the next, so an instruction polls what the penultimate cycle saw.
    bool needNmi = false, prevNeedNmi = false, nmiLinePrev = false;
    bool runIrq = false, prevRunIrq = false;

private:
    // One instruction's work, with the registers, the cycle count and the
    // data bus in locals (cpu.cpp).
    struct Core;

    Console& bus;
};

}  // namespace accurate
