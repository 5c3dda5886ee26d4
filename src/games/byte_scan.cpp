#include "games/byte_scan.h"

#include <cstring>

namespace vantor {

namespace {

template <typename Word> Word load(const char* p)
{
    Word word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Whether the `n` bytes at `a` and `b` are equal. Up to sixteen bytes are
// compared as two overlapping words each (no call, no loop): most candidates
// of a short needle fail here.
inline bool sameBytes(const char* a, const char* b, std::size_t n)
{
    if (n >= 8 && n <= 16)
        return load<std::uint64_t>(a) == load<std::uint64_t>(b)
            && load<std::uint64_t>(a + n - 8) == load<std::uint64_t>(b + n - 8);
    if (n >= 4 && n < 8)
        return load<std::uint32_t>(a) == load<std::uint32_t>(b)
            && load<std::uint32_t>(a + n - 4) == load<std::uint32_t>(b + n - 4);
    return std::memcmp(a, b, n) == 0;
}

// The first start of `mask` (bit k: the start at+k) where the whole needle lies.
inline std::size_t firstWhole(const char* data, std::string_view needle, std::uint64_t mask, std::size_t at)
{
    for (; mask != 0; mask &= mask - 1) {
        const std::size_t start = at + static_cast<std::size_t>(__builtin_ctzll(mask));
        if (sameBytes(data + start, needle.data(), needle.size()))
            return start;
    }
    return std::string_view::npos;
}

// How far ahead of the scan the text is asked for: the hits found on the way
// are checked while it arrives. (A prefetch past the text is harmless.)
constexpr std::size_t kAhead = 2048;

#if defined(__SSE2__)
// Starts i.. of blocks of sixteen, filtered on the needle's first two bytes
// and its last (a GBK needle's first character then matches whole). Stops
// when a block would read past the text; `i` tells where.
std::size_t findSse2(const char* data, std::string_view needle, std::size_t& i, std::size_t last)
{
    const std::size_t n = needle.size();
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i second = _mm_set1_epi8(needle[1]);
    const __m128i tail = _mm_set1_epi8(needle[n - 1]);
    const auto candidates = [&](std::size_t at) {
        const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 1));
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + n - 1));
        const __m128i hits = _mm_and_si128(
            _mm_and_si128(_mm_cmpeq_epi8(f, first), _mm_cmpeq_epi8(s, second)), _mm_cmpeq_epi8(t, tail));
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(hits)));
    };
    // Sixty-four starts a turn while they last (fewer branches per byte),
    // then sixteen. Block starts i..i+k-1 need bytes up to i+k-1+n-1 readable.
    for (; i + 63 <= last; i += 64) {
        _mm_prefetch(data + i + kAhead, _MM_HINT_T0);
        const std::uint64_t mask
            = candidates(i) | (candidates(i + 16) << 16) | (candidates(i + 32) << 32) | (candidates(i + 48) << 48);
        if (const std::size_t at = firstWhole(data, needle, mask, i); at != std::string_view::npos)
            return at;
    }
    for (; i + 15 <= last; i += 16)
        if (const std::size_t at = firstWhole(data, needle, candidates(i), i); at != std::string_view::npos)
            return at;
    return std::string_view::npos;
}
#endif

#if defined(VANTOR_AVX2_SCAN)
// The same with blocks of thirty-two, where the processor has AVX2; it leaves
// the last starts (fewer than sixty-four) to the plain version.
__attribute__((target("avx2"))) std::size_t findAvx2(
    const char* data, std::string_view needle, std::size_t& i, std::size_t last)
{
    const std::size_t n = needle.size();
    const __m256i first = _mm256_set1_epi8(needle[0]);
    const __m256i second = _mm256_set1_epi8(needle[1]);
    const __m256i tail = _mm256_set1_epi8(needle[n - 1]);
    const auto candidates = [&](std::size_t at) __attribute__((target("avx2")))
    {
        const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at));
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + 1));
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + n - 1));
        const __m256i hits = _mm256_and_si256(
            _mm256_and_si256(_mm256_cmpeq_epi8(f, first), _mm256_cmpeq_epi8(s, second)), _mm256_cmpeq_epi8(t, tail));
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(hits)));
    };
    for (; i + 63 <= last; i += 64) {
        _mm_prefetch(data + i + kAhead, _MM_HINT_T0);
        const std::uint64_t mask = candidates(i) | (candidates(i + 32) << 32);
        if (const std::size_t at = firstWhole(data, needle, mask, i); at != std::string_view::npos)
            return at;
    }
    return std::string_view::npos;
}

#endif

} // namespace

bool HasAvx2()
{
#if defined(VANTOR_AVX2_SCAN)
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}

namespace detail {

std::size_t FindBytes(std::string_view haystack, std::string_view needle, std::size_t from, bool wide)
{
    const std::size_t n = needle.size();
    if (from > haystack.size() || n > haystack.size() - from)
        return std::string_view::npos;
    if (n == 0)
        return from;
    const char* data = haystack.data();
    const std::size_t last = haystack.size() - n; // the last possible start
    std::size_t i = from;
    if (n >= 2) {
#if defined(VANTOR_AVX2_SCAN)
        if (wide && HasAvx2())
            if (const std::size_t at = findAvx2(data, needle, i, last); at != std::string_view::npos)
                return at;
#endif
#if defined(__SSE2__)
        if (const std::size_t at = findSse2(data, needle, i, last); at != std::string_view::npos)
            return at;
#endif
    }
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

} // namespace detail

std::size_t FindBytes(std::string_view haystack, std::string_view needle, std::size_t from)
{
    return detail::FindBytes(haystack, needle, from, true);
}

} // namespace vantor
