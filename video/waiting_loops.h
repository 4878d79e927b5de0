// Loops of the frame loop's CPU slice that change nothing but the cycle count
// (or only count a register down) until the slice ends: a program waiting for
// an interrupt, for the status register or for time to pass. Their rounds are
// counted at once; the state at the end of the slice is the one running them
// instruction by instruction leaves. Only for the plain slice: tracing and the
// debugger watch every instruction.
#pragma once

#include <cstdint>

#include "core/machine.h"

class CWaitingLoops {
public:
    // After the instruction at `at` sent PC back to or before itself.
    void AfterBackwardJump(CMachine& m, uint16_t at)
    {
        if (at != refused) Skip(m, at);
    }

private:
    void Skip(CMachine& m, uint16_t at);
    bool CountDown(CMachine& m, uint16_t head, uint32_t budget);
    bool RepeatRounds(CMachine& m, uint16_t head, uint16_t at, uint32_t budget);

    // Made per slice: a loop found not to be one is not looked at again in it.
    int32_t refused = -1;
    // A loop whose round did not leave the state it began with (its first
    // round, entered from elsewhere, may not): refused when it happens twice.
    int32_t changedOnce = -1;
};
