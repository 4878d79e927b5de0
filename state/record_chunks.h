// Byte records kept oldest first in large chunks, so that a record costs no
// allocation of its own (the rewind ring adds one every frame): dropping the
// oldest records frees a chunk once all of its records are gone, keeping one
// emptied chunk for the next, and the newest records can be taken back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

namespace state {

class CRecordChunks {
public:
    // Records longer than `chunkSize` get a chunk of their own.
    explicit CRecordChunks(size_t chunkSize) : chunkSize(chunkSize) {}

    // Copies `size` bytes in as the newest record; returns where they lie,
    // which stays valid until the record is dropped.
    const uint8_t* PushBack(const uint8_t* data, size_t size);
    // Drops the oldest record, or the newest (of `size` bytes).
    void PopFront();
    void PopBack(size_t size);
    void Clear();
    // Bytes allocated, the kept empty chunk included.
    size_t MemoryBytes() const { return memory; }

private:
    struct Chunk {
        std::unique_ptr<uint8_t[]> bytes;
        size_t capacity = 0;
        size_t used = 0;
        size_t records = 0;
    };
    Chunk Take(size_t atLeast);
    void Release(Chunk& chunk);

    size_t chunkSize;
    // Every chunk holds a record, but the only one may be empty.
    std::deque<Chunk> chunks;
    Chunk spare;
    size_t memory = 0;
};

}  // namespace state
