#include "state/record_chunks.h"

#include <algorithm>
#include <cstring>

namespace state {

const uint8_t* CRecordChunks::PushBack(const uint8_t* data, size_t size)
{
    if (!chunks.empty() && chunks.back().capacity - chunks.back().used < size) {
        if (chunks.back().records == 0) {
            Release(chunks.back());
            chunks.pop_back();
        }
        chunks.push_back(Take(size));
    } else if (chunks.empty()) {
        chunks.push_back(Take(size));
    }
    Chunk& chunk = chunks.back();
    uint8_t* const at = chunk.bytes.get() + chunk.used;
    if (size) std::memcpy(at, data, size);
    chunk.used += size;
    ++chunk.records;
    return at;
}

void CRecordChunks::PopFront()
{
    Chunk& chunk = chunks.front();
    if (--chunk.records > 0) return;
    if (chunks.size() == 1) {
        chunk.used = 0;
        return;
    }
    Release(chunk);
    chunks.pop_front();
}

void CRecordChunks::PopBack(size_t size)
{
    Chunk& chunk = chunks.back();
    chunk.used -= size;
    if (--chunk.records > 0 || chunks.size() == 1) return;
    Release(chunk);
    chunks.pop_back();
}

void CRecordChunks::Clear()
{
    chunks.clear();
    spare = Chunk{};
    memory = 0;
}

CRecordChunks::Chunk CRecordChunks::Take(size_t atLeast)
{
    Chunk chunk;
    if (spare.capacity >= atLeast) {
        chunk = std::move(spare);
        spare = Chunk{};
    } else {
        chunk.capacity = std::max(chunkSize, atLeast);
        // Not value-initialised: only what records copy in is ever read.
        chunk.bytes.reset(new uint8_t[chunk.capacity]);
        memory += chunk.capacity;
    }
    chunk.used = 0;
    chunk.records = 0;
    return chunk;
}

void CRecordChunks::Release(Chunk& chunk)
{
    if (!spare.bytes && chunk.capacity == chunkSize) {
        spare = std::move(chunk);
        return;
    }
    memory -= chunk.capacity;
    chunk = Chunk{};
}

}  // namespace state
