#pragma once

// Scanning large texts a block of bytes at a time (SSE2 where the machine has
// it, a plain loop elsewhere; AVX2 versions where the processor has it): the
// catalogue's loader and the game search spend most of their time here.

#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VANTOR_AVX2_SCAN 1
#endif

namespace vantor {

// The first occurrence of `needle` in `haystack` at or after `from`, or npos.
// Candidates are filtered on the needle's first two bytes and its last, a
// block at a time, and only those are compared whole.
std::size_t FindBytes(std::string_view haystack, std::string_view needle, std::size_t from = 0);
namespace detail {
// The same with the 32-byte compares where the processor has them (`wide`)
// or with the 16-byte ones alone (what a processor without AVX2 runs).
std::size_t FindBytes(std::string_view haystack, std::string_view needle, std::size_t from, bool wide);
} // namespace detail

// Calls `visit(offset, byte)` for every byte of `text` that is one of up to
// three given values, in order; `visit` returns false to stop early.
template <typename Visit> void ForEachByteOf(std::string_view text, char a, char b, char c, Visit&& visit);

// ForEachByteOf over a text that is unscrambled on the way: each block is
// XORed with the key, written back and then scanned, while it is at hand.
// `pattern` is the key repeated (keySize bytes each) to at least keySize + 64
// bytes; the text's first byte goes with key byte `turn`. The text ends at its
// first NUL: returns where (`size` without one), and `visit`, whose result is
// not asked for, sees nothing from there on. Bytes after the NUL's block may
// stay scrambled.
template <typename Visit>
std::size_t ForEachByteOfUnscrambled(char* text, std::size_t size, const char* pattern, std::size_t keySize,
    std::size_t turn, char a, char b, char c, Visit&& visit);

// Whether the processor runs the AVX2 versions (looked up once).
bool HasAvx2();

#if defined(VANTOR_AVX2_SCAN)
// ForEachByteOf thirty-two bytes a compare; only where HasAvx2(). The
// caller that wants `visit` inlined has the same target.
template <typename Visit>
__attribute__((target("avx2"))) void ForEachByteOfAvx2(std::string_view text, char a, char b, char c, Visit&& visit);
// ForEachByteOfUnscrambled thirty-two bytes a compare; only where HasAvx2().
template <typename Visit>
__attribute__((target("avx2"))) std::size_t ForEachByteOfUnscrambledAvx2(char* text, std::size_t size,
    const char* pattern, std::size_t keySize, std::size_t turn, char a, char b, char c, Visit&& visit);
#endif

namespace detail {
#if defined(__SSE2__)
// A mask of which of the sixteen bytes of `block` equal a, b or c.
inline std::uint32_t MatchMask16(__m128i block, char a, char b, char c)
{
    const __m128i hits
        = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(a)), _mm_cmpeq_epi8(block, _mm_set1_epi8(b))),
            _mm_cmpeq_epi8(block, _mm_set1_epi8(c)));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(hits));
}
#endif

// A mask of which of the sixteen bytes at `p` equal a, b or c.
inline std::uint32_t MatchMask16(const char* p, char a, char b, char c)
{
#if defined(__SSE2__)
    return MatchMask16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), a, b, c);
#else
    std::uint32_t mask = 0;
    for (int i = 0; i < 16; ++i)
        if (p[i] == a || p[i] == b || p[i] == c)
            mask |= 1U << i;
    return mask;
#endif
}

// What a block of unscrambled text holds: bit k for its byte k.
struct BlockMasks {
    std::uint64_t hits = 0; // a, b or c
    std::uint64_t isA = 0;
    std::uint64_t isB = 0;
    std::uint64_t zeros = 0; // NUL
};

// Unscrambles the sixteen bytes at `p` with those at `key` in place and adds
// what they hold to `masks` from bit `shift` on.
inline void UnscrambleMask16(char* p, const char* key, char a, char b, char c, int shift, BlockMasks& masks)
{
#if defined(__SSE2__)
    const __m128i block = _mm_xor_si128(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_loadu_si128(reinterpret_cast<const __m128i*>(key)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), block);
    const __m128i isA = _mm_cmpeq_epi8(block, _mm_set1_epi8(a));
    const __m128i isB = _mm_cmpeq_epi8(block, _mm_set1_epi8(b));
    const __m128i hits = _mm_or_si128(_mm_or_si128(isA, isB), _mm_cmpeq_epi8(block, _mm_set1_epi8(c)));
    const auto bits
        = [shift](__m128i m) { return std::uint64_t(static_cast<std::uint32_t>(_mm_movemask_epi8(m))) << shift; };
    masks.hits |= bits(hits);
    masks.isA |= bits(isA);
    masks.isB |= bits(isB);
    masks.zeros |= bits(_mm_cmpeq_epi8(block, _mm_setzero_si128()));
#else
    for (int i = 0; i < 16; ++i) {
        p[i] = static_cast<char>(p[i] ^ key[i]);
        const std::uint64_t bit = std::uint64_t(1) << (shift + i);
        if (p[i] == a || p[i] == b || p[i] == c)
            masks.hits |= bit;
        if (p[i] == a)
            masks.isA |= bit;
        else if (p[i] == b)
            masks.isB |= bit;
        if (p[i] == '\0')
            masks.zeros |= bit;
    }
#endif
}

// Visits the hits of `mask` (bit k: the byte at+k), in order. Which byte each
// is comes from the masks of a and b (else c), not from the text just
// written: the visit does not wait for the store.
template <typename Visit>
inline void VisitUnscrambled(
    std::size_t at, std::uint64_t mask, std::uint64_t isA, std::uint64_t isB, char a, char b, char c, Visit& visit)
{
    for (; mask != 0; mask &= mask - 1) {
        const auto k = static_cast<unsigned>(__builtin_ctzll(mask));
        visit(at + k, (isA >> k) & 1 ? a : (isB >> k) & 1 ? b : c);
    }
}

// The bytes after the last whole block, one at a time (`key` at the block's place).
template <typename Visit>
std::size_t UnscrambleTail(
    char* text, std::size_t from, std::size_t size, const char* key, char a, char b, char c, Visit& visit)
{
    for (std::size_t i = from; i < size; ++i) {
        text[i] = static_cast<char>(text[i] ^ key[i - from]);
        if (text[i] == '\0')
            return i;
        if (text[i] == a || text[i] == b || text[i] == c)
            visit(i, text[i]);
    }
    return size;
}
// Visits the bytes of `data` at `base` plus each bit set in `mask`, in
// order; false when the visitor asked to stop.
template <typename Visit> inline bool VisitHits(const char* data, std::size_t base, std::uint64_t mask, Visit& visit)
{
    while (mask != 0) {
        const std::size_t at = base + static_cast<std::size_t>(__builtin_ctzll(mask));
        if (!visit(at, data[at]))
            return false;
        mask &= mask - 1;
    }
    return true;
}
} // namespace detail

template <typename Visit> void ForEachByteOf(std::string_view text, char a, char b, char c, Visit&& visit)
{
    const char* data = text.data();
    const std::size_t size = text.size();
    std::size_t i = 0;
    // Sixty-four bytes a turn: the loop over the hits of a turn ends in a
    // mispredicted branch, once per turn rather than once per sixteen bytes.
    for (; i + 64 <= size; i += 64) {
        std::uint64_t mask = detail::MatchMask16(data + i, a, b, c)
            | (std::uint64_t(detail::MatchMask16(data + i + 16, a, b, c)) << 16)
            | (std::uint64_t(detail::MatchMask16(data + i + 32, a, b, c)) << 32)
            | (std::uint64_t(detail::MatchMask16(data + i + 48, a, b, c)) << 48);
        if (!detail::VisitHits(data, i, mask, visit))
            return;
    }
    for (; i < size; ++i)
        if ((data[i] == a || data[i] == b || data[i] == c) && !visit(i, data[i]))
            return;
}

#if defined(VANTOR_AVX2_SCAN)
template <typename Visit>
__attribute__((target("avx2"))) void ForEachByteOfAvx2(std::string_view text, char a, char b, char c, Visit&& visit)
{
    const char* data = text.data();
    const std::size_t size = text.size();
    const __m256i va = _mm256_set1_epi8(a);
    const __m256i vb = _mm256_set1_epi8(b);
    const __m256i vc = _mm256_set1_epi8(c);
    std::size_t i = 0;
    for (; i + 64 <= size; i += 64) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + 32));
        const __m256i lowHits = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(low, va), _mm256_cmpeq_epi8(low, vb)), _mm256_cmpeq_epi8(low, vc));
        const __m256i highHits = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(high, va), _mm256_cmpeq_epi8(high, vb)), _mm256_cmpeq_epi8(high, vc));
        std::uint64_t mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(lowHits))
            | (std::uint64_t(static_cast<std::uint32_t>(_mm256_movemask_epi8(highHits))) << 32);
        if (!detail::VisitHits(data, i, mask, visit))
            return;
    }
    for (; i < size; ++i)
        if ((data[i] == a || data[i] == b || data[i] == c) && !visit(i, data[i]))
            return;
}
#endif

template <typename Visit>
std::size_t ForEachByteOfUnscrambled(char* text, std::size_t size, const char* pattern, std::size_t keySize,
    std::size_t turn, char a, char b, char c, Visit&& visit)
{
    const std::size_t step = 64 % keySize; // how far the key's place moves a block
    std::size_t i = 0;
    for (; i + 64 <= size; i += 64) {
        const char* key = pattern + turn;
        detail::BlockMasks masks;
        for (int k = 0; k < 64; k += 16)
            detail::UnscrambleMask16(text + i + k, key + k, a, b, c, k, masks);
        if (masks.zeros != 0) {
            const auto end = static_cast<unsigned>(__builtin_ctzll(masks.zeros));
            const std::uint64_t before = (std::uint64_t(1) << end) - 1;
            detail::VisitUnscrambled(i, masks.hits & before, masks.isA, masks.isB, a, b, c, visit);
            return i + end;
        }
        detail::VisitUnscrambled(i, masks.hits, masks.isA, masks.isB, a, b, c, visit);
        turn += step;
        if (turn >= keySize)
            turn -= keySize;
    }
    return detail::UnscrambleTail(text, i, size, pattern + turn, a, b, c, visit);
}

#if defined(VANTOR_AVX2_SCAN)
template <typename Visit>
__attribute__((target("avx2"))) std::size_t ForEachByteOfUnscrambledAvx2(char* text, std::size_t size,
    const char* pattern, std::size_t keySize, std::size_t turn, char a, char b, char c, Visit&& visit)
{
    const __m256i va = _mm256_set1_epi8(a);
    const __m256i vb = _mm256_set1_epi8(b);
    const __m256i vc = _mm256_set1_epi8(c);
    const __m256i zero = _mm256_setzero_si256();
    const std::size_t step = 64 % keySize;
    std::size_t i = 0;
    for (; i + 64 <= size; i += 64) {
        const char* key = pattern + turn;
        const __m256i low = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(key)));
        const __m256i high = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i + 32)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(key + 32)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(text + i), low);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(text + i + 32), high);
        const auto bits = [](__m256i low32, __m256i high32) __attribute__((target("avx2")))
        {
            return std::uint64_t(static_cast<std::uint32_t>(_mm256_movemask_epi8(low32)))
                | (std::uint64_t(static_cast<std::uint32_t>(_mm256_movemask_epi8(high32))) << 32);
        };
        const __m256i lowA = _mm256_cmpeq_epi8(low, va);
        const __m256i lowB = _mm256_cmpeq_epi8(low, vb);
        const __m256i highA = _mm256_cmpeq_epi8(high, va);
        const __m256i highB = _mm256_cmpeq_epi8(high, vb);
        const std::uint64_t hits = bits(_mm256_or_si256(_mm256_or_si256(lowA, lowB), _mm256_cmpeq_epi8(low, vc)),
            _mm256_or_si256(_mm256_or_si256(highA, highB), _mm256_cmpeq_epi8(high, vc)));
        const std::uint64_t isA = bits(lowA, highA);
        const std::uint64_t isB = bits(lowB, highB);
        const std::uint64_t nul = bits(_mm256_cmpeq_epi8(low, zero), _mm256_cmpeq_epi8(high, zero));
        if (nul != 0) {
            const auto end = static_cast<unsigned>(__builtin_ctzll(nul));
            detail::VisitUnscrambled(i, hits & ((std::uint64_t(1) << end) - 1), isA, isB, a, b, c, visit);
            return i + end;
        }
        detail::VisitUnscrambled(i, hits, isA, isB, a, b, c, visit);
        turn += step;
        if (turn >= keySize)
            turn -= keySize;
    }
    return detail::UnscrambleTail(text, i, size, pattern + turn, a, b, c, visit);
}
#endif

} // namespace vantor
