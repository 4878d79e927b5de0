// The difference of two blocks of the same length: runs of equal bytes as a
// count, the differing bytes as their XOR, so the same code turns either block
// into the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace state {

// Writes the code of a ^ b (`size` bytes each) into `code` from its start and
// returns the code's length. `code` only grows, to whatever the longest code
// needed, so a caller that keeps it encodes without allocating.
size_t EncodeDifferenceInto(const uint8_t* a, const uint8_t* b, size_t size, std::vector<uint8_t>& code);

// Codes the difference of two blocks given piece by piece, as one call of
// EncodeDifferenceInto would code them joined, into `code` (which only grows).
class CDifferenceCoder {
public:
    explicit CDifferenceCoder(std::vector<uint8_t>& code) : code(code) {}
    // The next `size` bytes: `before` and `after`. With `update`, the bytes of
    // `after` that differ are copied there too (`update` may be `before`).
    void Add(const uint8_t* before, const uint8_t* after, size_t size, uint8_t* update = nullptr);
    // The code's length; the coder is done.
    size_t Finish();

private:
    std::vector<uint8_t>& code;
    size_t length = 0;
    size_t equal = 0;  // equal bytes not yet coded
};

// Appends the code of a ^ b (`size` bytes each) to `out`.
void EncodeDifference(const uint8_t* a, const uint8_t* b, size_t size, std::vector<uint8_t>& out);

// XORs the coded difference into `target`; false (target partly changed) when
// the code does not describe a block of `size` bytes.
bool ApplyDifference(const uint8_t* code, size_t codeSize, uint8_t* target, size_t size);

}  // namespace state
