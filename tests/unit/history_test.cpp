// The history of states: the differences give back every state exactly, the
// limits hold, and recorded controller reads make a repeated run exact.
#include <algorithm>
#include <cstring>
#include <deque>
#include <random>

#include "state/delta.h"
#include "state/history.h"
#include "state/record_chunks.h"
#include "state_support.h"

using state::CStateHistory;
using state::Status;

namespace {

// --- the difference code ---

struct DifferenceCase {
    const char* name;
    size_t size;
    std::vector<size_t> changed;  // bytes that differ
};

TEST(Difference, TurnsEitherBlockIntoTheOther)
{
    const DifferenceCase cases[] = {
        {"empty", 0, {}},
        {"equal", 1000, {}},
        {"first byte", 1000, {0}},
        {"last byte", 1000, {999}},
        {"short gaps inside a stretch", 1000, {100, 102, 104, 107}},
        {"gap of exactly the run length", 1000, {100, 105}},
        {"every byte", 257, {}},
        {"one byte block", 1, {0}},
    };
    std::mt19937 random(7);
    for (const DifferenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> a(c.size), b;
        for (uint8_t& x : a) x = uint8_t(random());
        b = a;
        if (std::string(c.name) == "every byte") {
            for (uint8_t& x : b) x = uint8_t(~x);
        }
        for (size_t at : c.changed) b[at] ^= 0x5A;

        std::vector<uint8_t> code;
        state::EncodeDifference(a.data(), b.data(), c.size, code);
        std::vector<uint8_t> x = a;
        ASSERT_TRUE(state::ApplyDifference(code.data(), code.size(), x.data(), x.size()));
        EXPECT_EQ(x, b);
        ASSERT_TRUE(state::ApplyDifference(code.data(), code.size(), x.data(), x.size()));
        EXPECT_EQ(x, a);
        if (std::string(c.name) == "equal") {
            EXPECT_LE(code.size(), 4u);
        }
    }
}

TEST(Difference, RoundTripsRandomSparseChanges)
{
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        const size_t size = random() % 200;
        std::vector<uint8_t> a(size), b;
        for (uint8_t& x : a) x = uint8_t(random());
        b = a;
        const size_t changes = size ? random() % (size / 4 + 2) : 0;
        for (size_t k = 0; k < changes; ++k) b[random() % size] ^= uint8_t(1 + random() % 255);
        std::vector<uint8_t> code;
        state::EncodeDifference(a.data(), b.data(), size, code);
        ASSERT_TRUE(state::ApplyDifference(code.data(), code.size(), a.data(), size)) << "round " << round;
        ASSERT_EQ(a, b) << "round " << round;
    }
}

TEST(Difference, RefusesCodeForAnotherSize)
{
    std::vector<uint8_t> a(64, 1), b(64, 1);
    b[10] = 2;
    std::vector<uint8_t> code;
    state::EncodeDifference(a.data(), b.data(), a.size(), code);
    std::vector<uint8_t> target(63);
    EXPECT_FALSE(state::ApplyDifference(code.data(), code.size(), target.data(), target.size()));
    target.resize(65);
    EXPECT_FALSE(state::ApplyDifference(code.data(), code.size(), target.data(), target.size()));
    target.resize(64);
    EXPECT_FALSE(state::ApplyDifference(code.data(), code.size() - 1, target.data(), target.size()));
    const uint8_t endless[] = {0x80, 0x80, 0x80};
    EXPECT_FALSE(state::ApplyDifference(endless, sizeof endless, target.data(), target.size()));
}

// A difference coded piece by piece, the older block brought up to date on the
// way (as the history does with its newest state), must still turn either
// block into the other, and leave the older block equal to the newer.
TEST(Difference, PiecesCodedInPlaceRoundTrip)
{
    struct Case {
        const char* name;
        size_t size;
        std::vector<size_t> changed;
        std::vector<size_t> cuts;  // where one piece ends and the next begins
    };
    const Case cases[] = {
        {"one piece", 300, {3, 4, 40, 299}, {}},
        {"cut inside an equal run", 300, {10, 200}, {100}},
        {"cut inside a stretch", 300, {98, 99, 100, 101, 102}, {100}},
        {"stretch ending in a word's first half", 64, {8, 9, 10, 11, 12}, {}},
        {"stretch next to a changed word", 64, {8, 9, 10, 11, 20, 21}, {}},
        {"short pieces with changes at their ends", 40, {0, 6, 7, 12, 19, 39}, {7, 13, 20, 33}},
        {"empty pieces", 50, {25}, {0, 0, 25, 25, 50}},
        {"long equal run across pieces", 2000, {1999}, {128, 129, 1000}},
        {"long stretch", 700, {}, {350}},  // every byte differs
    };
    std::mt19937 random(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> a(c.size), b;
        for (uint8_t& x : a) x = uint8_t(random());
        b = a;
        if (c.changed.empty()) {
            for (uint8_t& x : b) x = uint8_t(~x);
        }
        for (size_t at : c.changed) b[at] ^= 0xA5;

        std::vector<uint8_t> updated = a;
        std::vector<uint8_t> code;
        state::CDifferenceCoder coder(code);
        size_t from = 0;
        std::vector<size_t> ends = c.cuts;
        ends.push_back(c.size);
        for (size_t end : ends) {
            coder.Add(updated.data() + from, b.data() + from, end - from, updated.data() + from);
            from = end;
        }
        const size_t length = coder.Finish();
        EXPECT_EQ(updated, b);
        std::vector<uint8_t> x = b;
        ASSERT_TRUE(state::ApplyDifference(code.data(), length, x.data(), x.size()));
        EXPECT_EQ(x, a);
        ASSERT_TRUE(state::ApplyDifference(code.data(), length, x.data(), x.size()));
        EXPECT_EQ(x, b);
    }
}

TEST(Difference, PiecesCodedInPlaceRoundTripRandomChanges)
{
    std::mt19937 random(13);
    for (int round = 0; round < 300; ++round) {
        const size_t size = random() % 600;
        std::vector<uint8_t> a(size), b;
        for (uint8_t& x : a) x = uint8_t(random() % 4);  // many equal bytes by chance
        b = a;
        const size_t changes = size ? random() % (size / 3 + 2) : 0;
        for (size_t k = 0; k < changes; ++k) b[random() % size] ^= uint8_t(1 + random() % 255);
        std::vector<uint8_t> updated = a;
        std::vector<uint8_t> code;
        state::CDifferenceCoder coder(code);
        for (size_t from = 0; from < size;) {
            const size_t end = std::min(size, from + 1 + random() % 90);
            coder.Add(updated.data() + from, b.data() + from, end - from, updated.data() + from);
            from = end;
        }
        const size_t length = coder.Finish();
        ASSERT_EQ(updated, b) << "round " << round;
        ASSERT_TRUE(state::ApplyDifference(code.data(), length, updated.data(), size)) << "round " << round;
        ASSERT_EQ(updated, a) << "round " << round;
    }
}

// --- the chunks the differences are kept in ---

// Records pushed and dropped at either end keep their bytes where they were
// put, and a ring that drops as much as it adds holds a bounded memory.
TEST(RecordChunks, RecordsStayIntactAsOthersComeAndGo)
{
    constexpr size_t CHUNK = 4096;
    struct Step {
        char op;  // 'p' push a record of `size` bytes, 'f' drop the oldest, 'b' the newest
        size_t size;
        int times;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"a ring of small records", {{'p', 100, 50}, {'f', 0, 10}, {'p', 300, 100}, {'f', 0, 120}}},
        {"records larger than a chunk", {{'p', 10, 3}, {'p', 3 * CHUNK, 2}, {'p', 10, 3}, {'f', 0, 4}}},
        {"the newest taken back", {{'p', 700, 20}, {'b', 0, 15}, {'p', 900, 10}, {'b', 0, 15}}},
        {"emptied, then filled again", {{'p', 2000, 5}, {'f', 0, 5}, {'p', 5000, 2}, {'p', 1, 1}, {'b', 0, 3}, {'p', 8, 4}}},
        {"empty records", {{'p', 0, 3}, {'p', 5, 2}, {'f', 0, 4}, {'b', 0, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state::CRecordChunks chunks(CHUNK);
        std::deque<std::pair<const uint8_t*, std::vector<uint8_t>>> held;
        uint8_t next = 1;
        for (const Step& step : c.steps) {
            for (int t = 0; t < step.times; ++t) {
                if (step.op == 'p') {
                    std::vector<uint8_t> bytes(step.size);
                    for (uint8_t& b : bytes) b = next++;
                    held.emplace_back(chunks.PushBack(bytes.data(), bytes.size()), bytes);
                } else if (step.op == 'f') {
                    chunks.PopFront();
                    held.pop_front();
                } else {
                    chunks.PopBack(held.back().second.size());
                    held.pop_back();
                }
                for (const auto& [at, bytes] : held)
                    ASSERT_TRUE(bytes.empty() || std::memcmp(at, bytes.data(), bytes.size()) == 0);
            }
        }
    }

    // Steady state: one record in, one out, for a long time.
    state::CRecordChunks ring(CHUNK);
    std::vector<uint8_t> record(1000, 7);
    for (int i = 0; i < 10; ++i) ring.PushBack(record.data(), record.size());
    for (int i = 0; i < 5000; ++i) {
        ring.PushBack(record.data(), record.size());
        ring.PopFront();
    }
    EXPECT_LE(ring.MemoryBytes(), 5 * CHUNK);
    ring.Clear();
    EXPECT_EQ(ring.MemoryBytes(), 0u);
}

// --- the history ---

class HistoryTest : public StateTest {
protected:
    void SetUp() override
    {
        StateTest::SetUp();
        counter.pads = {0x0000, 0x0081, 0x0081, 0x4200, 0x0010, 0x0000, 0x8008};
    }

    // Runs `frames` frames, pushing at each frame boundary and keeping what
    // was pushed in `pushed`.
    void RunAndPush(CStateHistory& history, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            ASSERT_TRUE(history.Push());
            pushed.push_back(Capture());
            RunFrames(1);
        }
    }
    std::vector<std::vector<uint8_t>> pushed;
};

TEST_F(HistoryTest, GivesBackEveryStateItHolds)
{
    CStateHistory history;
    RunAndPush(history, 40);
    ASSERT_EQ(history.Count(), 40u);
    state::RestoreOptions all;
    all.pads = true;

    // Back one at a time, as rewinding goes: 39, 38, ...
    ASSERT_TRUE(history.Restore(1, all));
    EXPECT_EQ(Capture(), pushed[38]);
    EXPECT_EQ(history.Count(), 39u);
    // Several at once.
    ASSERT_TRUE(history.Restore(10, all));
    EXPECT_EQ(Capture(), pushed[28]);
    EXPECT_EQ(history.Count(), 29u);
    // The newest again, as often as asked.
    RunFrames(3);
    ASSERT_TRUE(history.Restore(0, all));
    EXPECT_EQ(Capture(), pushed[28]);
    ASSERT_TRUE(history.Restore(0, all));
    EXPECT_EQ(Capture(), pushed[28]);
    // The oldest.
    ASSERT_TRUE(history.Restore(28, all));
    EXPECT_EQ(Capture(), pushed[0]);
    EXPECT_EQ(history.Count(), 1u);
}

TEST_F(HistoryTest, PushAfterRestoreContinuesFromThere)
{
    CStateHistory history;
    RunAndPush(history, 10);
    state::RestoreOptions all;
    all.pads = true;
    ASSERT_TRUE(history.Restore(5, all));  // pushed[4]
    RunFrames(2);
    ASSERT_TRUE(history.Push());
    const std::vector<uint8_t> branch = Capture();
    ASSERT_EQ(history.Count(), 6u);
    ASSERT_TRUE(history.Restore(1, all));
    EXPECT_EQ(Capture(), pushed[4]);
    ASSERT_TRUE(history.Push());
    ASSERT_TRUE(history.Restore(0, all));
    EXPECT_EQ(Capture(), pushed[4]);
    EXPECT_NE(branch, pushed[4]);
}

TEST_F(HistoryTest, NoSuchStateChangesNothing)
{
    CStateHistory history;
    EXPECT_EQ(history.Restore(0).status, Status::Empty);
    RunAndPush(history, 3);
    RunFrames(2);
    const std::vector<uint8_t> now = Capture();
    EXPECT_EQ(history.Restore(3).status, Status::Empty);
    EXPECT_EQ(history.Count(), 3u);
    EXPECT_EQ(Capture(), now);
}

TEST_F(HistoryTest, StateOfAnotherCartridgeIsNotRestored)
{
    CStateHistory history;
    RunAndPush(history, 3);
    LoadCartridge("nmi_count");
    const std::vector<uint8_t> now = Capture();
    EXPECT_EQ(history.Restore(1).status, Status::OtherCartridge);
    EXPECT_EQ(history.Count(), 3u);
    EXPECT_EQ(Capture(), now);
}

TEST_F(HistoryTest, LimitOnStatesDropsTheOldest)
{
    CStateHistory::Limits limits;
    limits.states = 8;
    CStateHistory history(limits);
    RunAndPush(history, 20);
    EXPECT_EQ(history.Count(), 8u);
    state::RestoreOptions all;
    all.pads = true;
    ASSERT_TRUE(history.Restore(7, all));
    EXPECT_EQ(Capture(), pushed[12]);
}

TEST_F(HistoryTest, LimitOnBytesBoundsTheMemory)
{
    CStateHistory::Limits limits;
    limits.bytes = 16384;
    CStateHistory history(limits);
    RunAndPush(history, 30);  // from power-on: the first frames change much
    const size_t count = history.Count();
    const size_t memory = history.MemoryBytes();
    EXPECT_LT(count, 30u);
    RunAndPush(history, 30);
    EXPECT_LE(history.MemoryBytes(), memory + limits.bytes);
    state::RestoreOptions all;
    all.pads = true;
    const size_t n = history.Count();
    ASSERT_TRUE(history.Restore(n - 1, all));
    EXPECT_EQ(Capture(), pushed[pushed.size() - n]);
    EXPECT_EQ(history.Count(), 1u);
}

TEST_F(HistoryTest, DifferencesAreFarSmallerThanStates)
{
    RunFrames(60);
    CStateHistory history;
    RunAndPush(history, 120);
    const size_t whole = pushed.back().size();
    // 120 whole states would be 120 times this; the buttons change every
    // frame here, and with them a few rows of the picture.
    EXPECT_LT(history.MemoryBytes(), 12 * whole);
}

// The CPU image of a state (the controller words held are not compared:
// replayed reads do not change them).
std::vector<uint8_t> CpuImage(const std::vector<uint8_t>& bytes)
{
    const SectionSpan mem = FindSection(bytes, state::Tag("CMEM"));
    return {bytes.begin() + long(mem.at), bytes.begin() + long(mem.at + mem.size)};
}

TEST_F(HistoryTest, RecordedInputIsReplayedAfterARestore)
{
    CStateHistory history;
    history.RecordInput(true);
    RunAndPush(history, 12);
    // One more frame, not pushed, with the buttons changed by hand.
    counter.pads.clear();
    display->padState1.store(PAD1_MARKER | PAD_START);
    RunFrames(1);
    const std::vector<uint8_t> expected = Capture();
    EXPECT_FALSE(history.Replaying());

    // Back to the start of frame 7 with other buttons held: six frames later
    // the reads have seen what they saw the first time.
    ASSERT_TRUE(history.Restore(4));
    EXPECT_TRUE(history.Replaying());
    display->padState1.store(PAD1_MARKER | PAD_LEFT | PAD_SELECT);
    display->padState2.store(PAD2_MARKER | PAD_UP);
    RunFrames(3);
    ASSERT_TRUE(history.Push());  // pushes on the way change nothing
    RunFrames(3);
    EXPECT_EQ(CpuImage(Capture()), CpuImage(expected));
    EXPECT_FALSE(history.Replaying());

    // Past the tape the reads are live again.
    RunFrames(2);
    EXPECT_EQ(g_cpuMemory[0x10], PAD_LEFT | PAD_SELECT);
    EXPECT_EQ(g_cpuMemory[0x11], PAD_UP);
    history.RecordInput(false);
    EXPECT_EQ(g_padReadFilter, nullptr);
}

TEST_F(HistoryTest, StopReplayMakesTheReadsLive)
{
    CStateHistory history;
    history.RecordInput(true);
    RunAndPush(history, 10);
    ASSERT_TRUE(history.Restore(3));
    history.StopReplay();
    EXPECT_FALSE(history.Replaying());
    counter.pads.clear();
    display->padState1.store(PAD1_MARKER | PAD_B);
    RunFrames(2);
    EXPECT_EQ(g_cpuMemory[0x10], PAD_B);
}

TEST_F(HistoryTest, WithoutRecordingTheReadsSeeTheButtonsHeldNow)
{
    CStateHistory history;
    RunAndPush(history, 10);
    ASSERT_TRUE(history.Restore(2));
    counter.pads.clear();
    display->padState1.store(PAD1_MARKER | PAD_RIGHT);
    RunFrames(2);
    EXPECT_EQ(g_cpuMemory[0x10], PAD_RIGHT);
}

TEST_F(HistoryTest, OnlyOneHistoryRecordsAtATime)
{
    CStateHistory first, second;
    first.RecordInput(true);
    second.RecordInput(true);
    EXPECT_FALSE(first.RecordingInput());
    EXPECT_TRUE(second.RecordingInput());
    first.RecordInput(false);  // not the recorder: changes nothing
    EXPECT_NE(g_padReadFilter, nullptr);
    second.RecordInput(false);
    EXPECT_EQ(g_padReadFilter, nullptr);
}

// A unit whose state is a two-byte count and then its memory as it lies, of
// a length that can change.
struct BlockUnit {
    static inline std::vector<uint8_t> memory;
    static void Save(std::vector<uint8_t>& out)
    {
        out.push_back(uint8_t(memory.size()));
        out.push_back(uint8_t(memory.size() >> 8));
    }
    static const uint8_t* Block(size_t& size)
    {
        size = memory.size();
        return memory.empty() ? nullptr : memory.data();
    }
    static bool Check(const uint8_t* data, size_t size, std::string& error)
    {
        if (size >= 2 && size - 2 == size_t(data[0] | data[1] << 8)) return true;
        error = "wrong size";
        return false;
    }
    static void Load(const uint8_t* data, size_t size, const state::RestoreOptions&)
    {
        memory.assign(data + 2, data + size);
    }
};

class BlockHistoryTest : public HistoryTest {
protected:
    void SetUp() override
    {
        HistoryTest::SetUp();
        state::Section section;
        section.tag = state::Tag("BLOK");
        section.save = BlockUnit::Save;
        section.block = BlockUnit::Block;
        section.check = BlockUnit::Check;
        section.load = BlockUnit::Load;
        state::RegisterSection(section);
    }
    void TearDown() override
    {
        state::UnregisterSection(state::Tag("BLOK"));
        HistoryTest::TearDown();
    }
};

TEST_F(BlockHistoryTest, BlocksOfEveryLengthComeBackExactly)
{
    // The same length is coded as a difference where the block lies; another
    // length (the state grew or shrank) keeps the state before it whole.
    const size_t lengths[] = {300, 300, 301, 0, 0, 5000, 300};
    std::vector<std::vector<uint8_t>> blocks;
    CStateHistory history;
    for (size_t length : lengths) {
        BlockUnit::memory.resize(length);
        for (size_t i = 0; i < length; i += 7) BlockUnit::memory[i] = uint8_t(blocks.size() + i);
        blocks.push_back(BlockUnit::memory);
        RunAndPush(history, 1);
    }
    ASSERT_EQ(history.Count(), std::size(lengths));
    state::RestoreOptions all;
    all.pads = true;
    for (size_t k = std::size(lengths) - 1; k-- > 0;) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(history.Restore(1, all));
        EXPECT_EQ(BlockUnit::memory, blocks[k]);
        EXPECT_EQ(Capture(), pushed[k]);
    }
}

}  // namespace
