// A waiting round too long for one slice (a program polling the controller
// until a button is down) that leaves the machine exactly as it found it:
// run once ahead, instruction by instruction, and put back; then every slice
// that falls in it ends at once in the state its instruction left. Only for
// the plain slice, like the waiting loops.
#pragma once

#include <cstdint>

#include "core/machine.h"

class CRoundReplay {
public:
    enum Outcome {
        RECORDED,  // and the slice ended
        CHANGED,   // a round of such instructions, but it changed the machine
        REFUSED,   // no such round
    };
    // At a branch or jump back from `at` to PC, in a slice ending at
    // `budget`: records the round and ends the slice when it qualifies.
    Outcome Record(CMachine& m, uint16_t at, uint32_t budget);
    // At the start of a slice (cycleCount 0): ends it when the machine stands
    // where the last replayed slice left it.
    bool ReplaySlice(CMachine& m, uint32_t budget);
    void Forget() { count = 0; }

    static constexpr int MAX_STEPS = 160;
    static constexpr int RAM = 0x800;

private:
    // The machine after one instruction of the round: what the round may
    // change apart from RAM, compared as bytes.
    struct State {
        uint16_t pc, effectiveAddress, pointerAddress;
        uint8_t a, x, y, p, s, opcode, operand, readScratch, status, pad1Byte, pad2Byte, unused[3];
        int32_t scrollToggle, dummyReadPending, sum, carryIn;
        uint32_t pad1Bit, pad2Bit;

        static State Of(const CMachine& m);
        void Put(CMachine& m) const;
        bool operator==(const State& o) const;
    };
    static_assert(sizeof(State) == 44, "compared as bytes: no padding");
    struct Step {
        State after;
        uint32_t cycles;  // from the round's start to the end of this step
        uint16_t written[2];  // RAM addresses it stores to; 0xFFFF: none
        uint8_t values[2];
    };
    // The RAM bytes a round stores to, at most this many.
    static constexpr int MAX_WRITTEN = 16;

    void Advance(CMachine& m, uint32_t budget);

    bool Prepare(int n, const uint8_t* ram);

    Step steps[MAX_STEPS];
    uint16_t written[MAX_WRITTEN];
    int writtenCount = 0;
    // The bytes at `written` after each step.
    uint8_t ramAfter[MAX_STEPS][MAX_WRITTEN];
    int count = 0;  // 0: none recorded
    int next = 0;   // the step the machine stands before
    uint32_t held1 = 0, held2 = 0;
};
