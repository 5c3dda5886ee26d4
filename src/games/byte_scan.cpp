/*
 * Finds a needle by ruling out starts in bulk before comparing any in full. With SSE2 and a needle
 * of at least two bytes, blocks of 64 and then 16 starts are tested for the needle's first and
 * last bytes; a memchr loop takes the starts left over, or all of them otherwise. Starts are tried
 * in rising order throughout, so the first match is the earliest.
 */
#include "games/byte_scan.h"

#include <cstring>

namespace vantor {

std::size_t FindBytes(std::string_view haystack, std::string_view needle, std::size_t from)
{
    const std::size_t n = needle.size();
    // Testing from first keeps the subtraction from wrapping below zero.
    if (from > haystack.size() || n > haystack.size() - from)
        return std::string_view::npos;
    // An empty needle matches at once, even at the very end; the code below needs a first byte.
    if (n == 0)
        return from;
    const char* data = haystack.data();
    const std::size_t last = haystack.size() - n; // the last possible start
    std::size_t i = from;
#if defined(__SSE2__)
    if (n >= 2) {
        const __m128i first = _mm_set1_epi8(needle.front());
        const __m128i tail = _mm_set1_epi8(needle.back());
        const auto candidates = [&](std::size_t at) {
            const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
            // Loaded n - 1 bytes further on, so bit k of both comparisons concerns the same start.
            const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + n - 1));
            return static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(f, first), _mm_cmpeq_epi8(t, tail)))));
        };
        // The first start of `mask` (bit k: the start at+k) where the whole needle lies.
        const auto whole = [&](std::uint64_t mask, std::size_t at) {
            // Clearing the lowest set bit moves on to the next higher start.
            for (; mask != 0; mask &= mask - 1) {
                const std::size_t start = at + static_cast<std::size_t>(__builtin_ctzll(mask));
                if (std::memcmp(data + start + 1, needle.data() + 1, n - 2) == 0)
                    return start;
            }
            return std::string_view::npos;
        };
        // Sixty-four starts a turn while they last (fewer branches per byte),
        // then sixteen. Block starts i..i+k-1 need bytes up to i+k-1+n-1 readable.
        for (; i + 63 <= last; i += 64) {
            const std::uint64_t mask
                = candidates(i) | (candidates(i + 16) << 16) | (candidates(i + 32) << 32) | (candidates(i + 48) << 48);
            if (const std::size_t at = whole(mask, i); at != std::string_view::npos)
                return at;
        }
        for (; i + 15 <= last; i += 16)
            if (const std::size_t at = whole(candidates(i), i); at != std::string_view::npos)
                return at;
    }
#endif
    for (; i <= last; ++i) {
        const void* hit = std::memchr(data + i, needle.front(), last - i + 1);
        if (hit == nullptr)
            return std::string_view::npos;
        i = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        if (std::memcmp(data + i, needle.data(), n) == 0)
            return i;
    }
    return std::string_view::npos;
}

} // namespace vantor
