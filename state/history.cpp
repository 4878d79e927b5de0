#include "state/history.h"

#include <algorithm>

#include "state/delta.h"
#include "video/display.h"

namespace state {

namespace {

// The one history whose tape the controller reads go through.
CStateHistory* g_recorder = nullptr;

constexpr uint32_t PAD2_ON_TAPE = 0x80000000u;

}  // namespace

uint32_t CStateHistory::FilterPadRead(int pad, uint32_t held)
{
    CStateHistory* const self = g_recorder;
    if (!self) return held;
    const uint32_t padBit = pad == 2 ? PAD2_ON_TAPE : 0;
    const uint64_t end = self->tapeBase + self->tape.size();
    if (self->tapeCursor < end) {
        const uint32_t recorded = self->tape[size_t(self->tapeCursor - self->tapeBase)];
        if ((recorded & PAD2_ON_TAPE) == padBit) {
            ++self->tapeCursor;
            return recorded & ~PAD2_ON_TAPE;
        }
        // The run went another way than the recorded one: record afresh.
        self->StopReplay();
    }
    self->tape.push_back((held & ~PAD2_ON_TAPE) | padBit);
    ++self->tapeCursor;
    return held;
}

CStateHistory::CStateHistory() : CStateHistory(Limits{}) {}

namespace {

// Chunks of a 64th of the byte limit: large enough that a frame's difference
// seldom needs a new one, small enough that the last chunk's free room and
// the one kept empty stay a small part of what is held.
size_t ChunkSize(const CStateHistory::Limits& limits)
{
    return std::clamp(limits.bytes / 64, size_t(4096), size_t(1) << 20);
}

}  // namespace

CStateHistory::CStateHistory(const Limits& limits) : limits(limits), records(ChunkSize(limits)) {}

CStateHistory::~CStateHistory() { RecordInput(false); }

Result CStateHistory::Push()
{
    Result captured = CapturePieces(own, pieces);
    if (!captured) return captured;
    size_t size = 0;
    for (const Piece& piece : pieces) size += piece.size;
    if (!newest.empty() && newest.size() == size) {
        // The difference is taken against the machine's memory where it lies,
        // and only its changed bytes are copied into the newest state.
        CDifferenceCoder coder(code);
        size_t at = 0;
        for (const Piece& piece : pieces) {
            coder.Add(newest.data() + at, piece.data, piece.size, newest.data() + at);
            at += piece.size;
        }
        Keep(false, code.data(), coder.Finish());
    } else {
        // A section changed its size: keep this one whole.
        if (!newest.empty()) Keep(true, newest.data(), newest.size());
        newest.clear();
        for (const Piece& piece : pieces) newest.insert(newest.end(), piece.data, piece.data + piece.size);
    }
    newestTapeAt = tapeCursor;
    Trim();
    return {};
}

void CStateHistory::Keep(bool whole, const uint8_t* bytes, size_t size)
{
    Entry entry;
    entry.whole = whole;
    entry.bytes = records.PushBack(bytes, size);
    entry.size = size;
    entry.tapeAt = newestTapeAt;
    olderBytes += size;
    older.push_back(entry);
}

Result CStateHistory::Restore(size_t back, const RestoreOptions& options)
{
    if (back >= Count()) return Result{Status::Empty, "no state that far back"};
    // Rebuild the wanted state in `scratch`, newest first.
    scratch = newest;
    for (size_t k = 1; k <= back; ++k) {
        const Entry& entry = older[older.size() - k];
        if (entry.whole) {
            scratch.assign(entry.bytes, entry.bytes + entry.size);
        } else if (!ApplyDifference(entry.bytes, entry.size, scratch.data(), scratch.size())) {
            return Result{Status::Damaged, "the history is damaged"};
        }
    }
    RestoreOptions ours = options;
    ours.verifyChecksum = false;  // bytes this history captured itself
    Result restored = state::Restore(scratch, ours);
    if (!restored) return restored;

    newest.swap(scratch);
    if (back > 0) {
        newestTapeAt = older[older.size() - back].tapeAt;
        for (size_t k = 0; k < back; ++k) {
            olderBytes -= older.back().size;
            records.PopBack(older.back().size);
            older.pop_back();
        }
    }
    tapeCursor = newestTapeAt;
    return {};
}

void CStateHistory::RecordInput(bool on)
{
    if (on) {
        if (g_recorder && g_recorder != this) g_recorder->RecordInput(false);
        g_recorder = this;
        recording = true;
        g_padReadFilter = &FilterPadRead;
    } else if (g_recorder == this) {
        g_padReadFilter = nullptr;
        g_recorder = nullptr;
        recording = false;
    }
}

void CStateHistory::StopReplay()
{
    if (tapeCursor < tapeBase + tape.size()) tape.resize(size_t(tapeCursor - tapeBase));
}

bool CStateHistory::Replaying() const { return recording && tapeCursor < tapeBase + tape.size(); }

size_t CStateHistory::MemoryBytes() const
{
    return sizeof *this + newest.capacity() + scratch.capacity() + code.capacity() + own.capacity() +
           pieces.capacity() * sizeof(Piece) +
           tape.size() * sizeof(uint32_t) + older.size() * sizeof(Entry) + records.MemoryBytes();
}

void CStateHistory::Clear()
{
    newest.clear();
    older.clear();
    records.Clear();
    olderBytes = 0;
    tape.clear();
    tapeBase = tapeCursor;
    newestTapeAt = tapeCursor;
}

void CStateHistory::Trim()
{
    while (!older.empty() && (Count() > limits.states || olderBytes + tape.size() * sizeof(uint32_t) > limits.bytes)) {
        olderBytes -= older.front().size;
        records.PopFront();
        older.pop_front();
    }
    // Reads older than the oldest state can never be replayed.
    const uint64_t keepFrom = older.empty() ? newestTapeAt : older.front().tapeAt;
    while (tapeBase < keepFrom && !tape.empty()) {
        tape.pop_front();
        ++tapeBase;
    }
}

}  // namespace state
