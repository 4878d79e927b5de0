// A history of recent states: the rewind ring, and the per-frame history the
// debugger steps back through.
//
// The newest state is kept whole; every older one as its XOR difference to the
// next newer one, with the runs of unchanged bytes left out. Going back one
// state undoes one difference, so a step back costs one decode whatever the
// length of the history. The oldest states are dropped beyond the limits.
//
// With input recording on, the controller word every read of $4016/$4017
// sees is appended to a tape, and each state remembers where on the tape it
// was taken. Restoring a state replays the tape from there: the reads see
// exactly what they saw the first time, so running on repeats the recorded run
// exactly, across as many frames as were recorded. Once the tape runs out, or
// the run reads another controller than the tape says, reads are live and
// recorded again.
//
// Use:
//   rewind      Push() at every frame boundary (IFramePacer::FrameWrapped on
//               the emulation thread); while rewinding, once a frame:
//               Restore(1), the frame before (its picture is shown).
//   debugger    the same Push() per frame with RecordInput(true); to go back
//               one frame Restore(0) (the start of the frame in progress) or
//               Restore(1); to undo single steps, Push() before each step:
//               Restore(0) then takes back the last one.
// Every call follows the thread rules of state/state.h; one history belongs to
// one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "state/record_chunks.h"
#include "state/state.h"

namespace state {

class CStateHistory {
public:
    struct Limits {
        size_t states = 1800;           // 30 s at 60 frames per second
        size_t bytes = size_t(64) << 20;  // the differences and logs together
    };

    CStateHistory();
    explicit CStateHistory(const Limits& limits);
    ~CStateHistory();
    CStateHistory(const CStateHistory&) = delete;
    CStateHistory& operator=(const CStateHistory&) = delete;

    // Records the machine now as the newest state; drops the oldest ones
    // beyond the limits.
    Result Push();

    // Restores the state `back` states older than the newest (0: the newest)
    // and drops every state newer than it, so it becomes the newest and a
    // Push continues from there. Status::Empty (nothing changed) when there
    // are not that many.
    Result Restore(size_t back, const RestoreOptions& options = {});

    // Logs controller reads (see above). Only one history records at a time.
    void RecordInput(bool on);
    bool RecordingInput() const { return recording; }
    // Forgets the tape after the present read, so the reads are live from now.
    void StopReplay();
    // True while reads still come from the tape.
    bool Replaying() const;

    size_t Count() const { return older.size() + (newest.empty() ? 0 : 1); }
    // Bytes held: the newest state, the differences, the logs and the buffers.
    size_t MemoryBytes() const;
    void Clear();

private:
    struct Entry {
        bool whole = false;             // bytes are the state itself, not a difference
        const uint8_t* bytes = nullptr;  // difference to the next newer state, in `records`
        size_t size = 0;
        uint64_t tapeAt = 0;  // where on the tape the state was taken
    };

    static uint32_t FilterPadRead(int pad, uint32_t held);
    // Keeps `size` bytes as the state before the newest, the newest of the
    // older ones.
    void Keep(bool whole, const uint8_t* bytes, size_t size);
    void Trim();

    Limits limits;
    std::vector<uint8_t> newest;
    uint64_t newestTapeAt = 0;
    std::deque<Entry> older;  // oldest first
    CRecordChunks records;    // their bytes
    std::vector<uint8_t> scratch;  // a state being rebuilt
    std::vector<uint8_t> code;     // the difference being made; only grows
    std::vector<uint8_t> own;      // a capture's own bytes (CapturePieces)
    std::vector<Piece> pieces;
    size_t olderBytes = 0;         // the differences' lengths (the limit)
    bool recording = false;
    // Controller reads: pad word, bit 31 set for controller 2. tapeBase is the
    // number of reads dropped off the front, tapeCursor the next read's number.
    std::deque<uint32_t> tape;
    uint64_t tapeBase = 0;
    uint64_t tapeCursor = 0;
};

}  // namespace state
