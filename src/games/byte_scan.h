#pragma once

// Scanning large texts a block of bytes at a time (SSE2 where the machine has
// it, a plain loop elsewhere): the catalogue's loader and the game search
// spend most of their time here.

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
// Candidates are filtered on the needle's first and last bytes sixteen at a
// time and only those are compared whole.
std::size_t FindBytes(std::string_view haystack, std::string_view needle, std::size_t from = 0);

// Calls `visit(offset, byte)` for every byte of `text` that is one of up to
// three given values, in order; `visit` returns false to stop early.
template <typename Visit> void ForEachByteOf(std::string_view text, char a, char b, char c, Visit&& visit);

// Whether the processor runs the AVX2 versions (looked up once).
bool HasAvx2();

#if defined(VANTOR_AVX2_SCAN)
// ForEachByteOf thirty-two bytes a compare; only where HasAvx2(). The
// caller that wants `visit` inlined has the same target.
template <typename Visit>
__attribute__((target("avx2"))) void ForEachByteOfAvx2(std::string_view text, char a, char b, char c, Visit&& visit);
#endif

namespace detail {
// A mask of which of the sixteen bytes at `p` equal a, b or c.
inline std::uint32_t MatchMask16(const char* p, char a, char b, char c)
{
#if defined(__SSE2__)
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hits
        = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(a)), _mm_cmpeq_epi8(block, _mm_set1_epi8(b))),
            _mm_cmpeq_epi8(block, _mm_set1_epi8(c)));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(hits));
#else
    std::uint32_t mask = 0;
    for (int i = 0; i < 16; ++i)
        if (p[i] == a || p[i] == b || p[i] == c)
            mask |= 1U << i;
    return mask;
#endif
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
        while (mask != 0) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(mask));
            if (!visit(at, data[at]))
                return;
            mask &= mask - 1;
        }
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
        while (mask != 0) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(mask));
            if (!visit(at, data[at]))
                return;
            mask &= mask - 1;
        }
    }
    for (; i < size; ++i)
        if ((data[i] == a || data[i] == b || data[i] == c) && !visit(i, data[i]))
            return;
}
#endif

} // namespace vantor
