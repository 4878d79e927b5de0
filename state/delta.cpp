#include "state/delta.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace state {

namespace {

// Equal stretches are skipped this many bytes at a time through the library's
// compare, which runs as wide as the processor allows.
constexpr size_t BLOCK = 128;

uint8_t* PutCount(uint8_t* out, size_t value)
{
    while (value >= 0x80) {
        *out++ = static_cast<uint8_t>(value | 0x80);
        value >>= 7;
    }
    *out++ = static_cast<uint8_t>(value);
    return out;
}

bool GetCount(const uint8_t*& code, const uint8_t* end, size_t& value)
{
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (code == end) return false;
        const uint8_t byte = *code++;
        value |= size_t(byte & 0x7F) << shift;
        if (!(byte & 0x80)) return true;
    }
    return false;
}

inline uint64_t Word(const uint8_t* p)
{
    uint64_t x;
    std::memcpy(&x, p, 8);
    return x;
}

// The byte a word's first differing byte lies at, counted from the word's
// first byte (`x` the XOR of the two words, not 0).
inline size_t FirstSetByte(uint64_t x)
{
    if constexpr (std::endian::native == std::endian::little) return size_t(std::countr_zero(x)) / 8;
    return size_t(std::countl_zero(x)) / 8;
}

// Where a and b first differ from `i` on, or `size`. Long equal runs are the
// rule (code, quiet RAM, a still picture); inside the block that differs the
// search goes word by word.
size_t FirstDifference(const uint8_t* a, const uint8_t* b, size_t i, size_t size)
{
    // Inside a changed stretch of memory the gaps are short: a few words first.
    for (int k = 0; k < 4 && size - i >= 8; ++k, i += 8) {
        const uint64_t x = Word(a + i) ^ Word(b + i);
        if (x) return i + FirstSetByte(x);
    }
    while (size - i >= BLOCK && std::memcmp(a + i, b + i, BLOCK) == 0) i += BLOCK;
    for (; size - i >= 8; i += 8) {
        const uint64_t x = Word(a + i) ^ Word(b + i);
        if (x) return i + FirstSetByte(x);
    }
    while (i < size && a[i] == b[i]) ++i;
    return i;
}

// The halves of a word's XOR by address: the first four bytes, the next four.
inline uint32_t FirstHalf(uint64_t x)
{
    return std::endian::native == std::endian::little ? uint32_t(x) : uint32_t(x >> 32);
}
inline uint32_t SecondHalf(uint64_t x)
{
    return std::endian::native == std::endian::little ? uint32_t(x >> 32) : uint32_t(x);
}

size_t CountLength(size_t value)
{
    size_t length = 1;
    for (; value >= 0x80; value >>= 7) ++length;
    return length;
}

}  // namespace

void CDifferenceCoder::Add(const uint8_t* before, const uint8_t* after, size_t size, uint8_t* update)
{
    size_t i = 0;
    while (i < size) {
        const size_t start = FirstDifference(before, after, i, size);
        equal += start - i;
        if (start == size) return;
        // Room for two counts, the rest of this block and a word of slack.
        const size_t room = 20 + (size - start) + 8;
        if (code.size() - length < room) code.resize(std::max(2 * code.size(), length + room));
        uint8_t* const countAt = PutCount(code.data() + length, equal);
        // The stretch's XOR follows its length, written as one byte until it
        // is known to need more.
        uint8_t* const out = countAt + 1;
        // A differing stretch runs word by word up to four equal bytes in
        // either half of a word: shorter equal gaps cost less inside it than
        // another pair of counts. A word whose second half is equal is still
        // written whole (code past the stretch is slack, and `update` gets
        // bytes it already holds); the last few bytes go into it one by one.
        size_t k = start;
        bool ended = false;
        for (; size - k >= 8; k += 8) {
            const uint64_t now = Word(after + k);
            const uint64_t x = Word(before + k) ^ now;
            if (FirstHalf(x) == 0) {  // never the stretch's first word
                ended = true;
                break;
            }
            std::memcpy(out + (k - start), &x, 8);
            if (update) std::memcpy(update + k, &now, 8);
            if (SecondHalf(x) == 0) {
                k += 4;
                ended = true;
                break;
            }
        }
        if (!ended) {
            for (; k < size; ++k) {
                out[k - start] = static_cast<uint8_t>(before[k] ^ after[k]);
                if (update) update[k] = after[k];
            }
        }
        const size_t differ = k - start;
        const size_t countLength = CountLength(differ);
        if (countLength > 1) std::memmove(out + countLength - 1, out, differ);
        PutCount(countAt, differ);
        length = size_t(countAt + countLength + differ - code.data());
        equal = 0;
        i = k;
    }
}

size_t CDifferenceCoder::Finish()
{
    if (equal) {
        if (code.size() - length < 20) code.resize(std::max(2 * code.size(), length + 20));
        uint8_t* out = PutCount(code.data() + length, equal);
        out = PutCount(out, 0);
        length = size_t(out - code.data());
        equal = 0;
    }
    return length;
}

size_t EncodeDifferenceInto(const uint8_t* a, const uint8_t* b, size_t size, std::vector<uint8_t>& code)
{
    CDifferenceCoder coder(code);
    coder.Add(a, b, size);
    return coder.Finish();
}

void EncodeDifference(const uint8_t* a, const uint8_t* b, size_t size, std::vector<uint8_t>& out)
{
    std::vector<uint8_t> code;
    const size_t length = EncodeDifferenceInto(a, b, size, code);
    out.insert(out.end(), code.begin(), code.begin() + long(length));
}

bool ApplyDifference(const uint8_t* code, size_t codeSize, uint8_t* target, size_t size)
{
    const uint8_t* const end = code + codeSize;
    size_t position = 0;
    while (code != end) {
        size_t equal = 0, differ = 0;
        if (!GetCount(code, end, equal) || !GetCount(code, end, differ)) return false;
        if (equal > size - position) return false;
        position += equal;
        if (differ > size - position || differ > size_t(end - code)) return false;
        for (size_t k = 0; k < differ; ++k) target[position + k] ^= code[k];
        code += differ;
        position += differ;
    }
    return position == size;
}

}  // namespace state
