// Stepping back: a state at the start of every frame (kept as differences by
// state::CStateHistory, with every controller read logged), and a replay of
// the frame loop from the nearest one up to the wanted instruction. The
// replay runs the very slice the machine ran, so the state it reaches equals,
// byte for byte, the state the machine had then.
//
// The history follows the frames that the debugger's hook saw: it starts when
// the timeline is attached, and a single step (CMachine::Step), a reset, a
// state loaded from elsewhere, an NMI or a vertical blank given by hand, or an
// edit of memory cut it (no replay could reach what they made). Everything here runs on the thread that owns the
// machine; the frame-start capture on the thread running the loop.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "inspect/debug_session.h"
#include "state/history.h"

class CDebugTimeline {
public:
    explicit CDebugTimeline(CDebugSession& session, size_t frames = 600);
    ~CDebugTimeline();

    // Starts recording at the next frame start (installs the session's
    // frameStarting and the controller log); Detach stops and forgets.
    void Attach();
    void Detach();
    bool Attached() const { return attached; }

    // Forgets everything before now: what the machine holds can no longer be
    // reached by a replay.
    void Cut();

    // One instruction back, or back to the start of this frame (the frame
    // before when standing at a frame start). False with a reason when the
    // history does not reach. The machine must be stopped.
    bool StepBackInstruction(std::string& error);
    bool StepBackFrame(std::string& error);

    size_t Frames() const { return frames.size(); }
    size_t MemoryBytes() const { return history.MemoryBytes(); }

private:
    struct FrameStart {
        uint64_t frame = 0;
        uint32_t instructions = 0;  // in that frame; known once the next began
        bool complete = false;
    };

    void OnFrameStart();
    // Restores the start of the frame `back` entries before the newest; the
    // machine then stands before that frame's first instruction.
    bool RestoreStart(size_t back, std::string& error);
    // Runs `count` instructions from where the machine stands.
    void Replay(uint32_t count);
    // Where the machine stands: the entry whose frame it is in (0 = newest)
    // and the instructions run in that frame.
    bool Position(size_t& back, uint32_t& instructions, std::string& error);

    CDebugSession& session;
    state::CStateHistory history;
    std::deque<FrameStart> frames;  // oldest first, one per history state
    bool attached = false;
    uint64_t breaksSeen = 0;
    // Restores seen: another's (a player's state, a slot) cuts the history.
    uint64_t restoresSeen = 0;
    bool Unbroken();
};

// The part of the state only the debugger makes: a CPU slice left part-way.
// Registered once, before the first capture that should hold it.
void RegisterDebuggerStateSection();
