/*
 * Computes MD5 digests of memory and of files, and compares digest texts. Update cuts input of any
 * length into 64-byte blocks, holds the remainder in m_buffer and counts message bits in m_count;
 * Transform folds whole blocks into m_state. Final feeds the padding and the length through Update
 * itself, writes the state out and resets the object for the next message. HexOf and FileDigest
 * each run this sequence on a fresh object; an object used directly has to get its Update calls in
 * message order, with Final last.
 */
#include "common/md5.h"

#include "common/file_io.h"
#include "common/file_system.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace vantor {

// The other 63 bytes are zero. Final takes between 1 and 64 bytes from here, so the array covers
// its longest padding.
const unsigned char CMd5::s_padding[64] = {0x80};

namespace {

// n has to stay within 1 to 31: with 0 the right shift would be by 32, which is undefined for a
// 32-bit value. The steps use 4 to 23.
inline std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Built byte by byte, so p needs no alignment and the host's byte order doesn't matter: 78 56 34
// 12 gives 0x12345678. The casts precede the shifts because a byte promotes to signed int, where
// << 24 could reach the sign bit.
inline std::uint32_t loadLe32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

inline void storeLe32(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// The four auxiliary functions in forms that need the fewest operations.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
// A step changes only its first argument; the calls rotate the argument order instead of moving
// values between variables. Sums wrap modulo 2^32, as MD5 requires. The macro expands to separate
// statements, so it can't be the body of an unbraced if.
#define MD5_STEP(f, a, b, c, d, x, t, s)                                                                               \
    (a) += f((b), (c), (d)) + (x) + (t);                                                                               \
    (a) = rotl((a), (s)) + (b);
// G as two halves that need no common input ((b & d) and (c & ~d) share no
// bits): the message word and constant are added while they are computed,
// which shortens the chain each step waits on.
#define MD5_STEP_G(a, b, c, d, x, t, s)                                                                                \
    (a) += (x) + (t) + ((c) & ~(d));                                                                                   \
    (a) += (b) & (d);                                                                                                  \
    (a) = rotl((a), (s)) + (b);

} // namespace

void CMd5::Init()
{
    m_count[0] = m_count[1] = 0;
    m_state[0] = 0x67452301;
    m_state[1] = 0xefcdab89;
    m_state[2] = 0x98badcfe;
    m_state[3] = 0x10325476;
}

// A fresh object given 100 bytes digests 64 straight from the input and buffers 36; 100 more fill
// the buffer with 28, digest 64 directly and leave 8. A zero length touches neither data nor
// buffer.
void CMd5::Update(const void* data, std::size_t length)
{
    const auto* input = static_cast<const unsigned char*>(data);
    std::size_t index = (m_count[0] >> 3) & 0x3F;

    // Added in 64 bits so that the low word's carry reaches the high word: 0xFFFFFFF8 bits plus
    // one byte gives low 0, high 1.
    const std::uint64_t bits = (std::uint64_t(m_count[1]) << 32 | m_count[0]) + (std::uint64_t(length) << 3);
    m_count[0] = static_cast<std::uint32_t>(bits);
    m_count[1] = static_cast<std::uint32_t>(bits >> 32);

    const std::size_t partLen = 64 - index;
    std::size_t i = 0;
    if (length >= partLen) {
        if (index != 0) {
            std::memcpy(&m_buffer[index], input, partLen);
            Transform(m_buffer, 1);
            i = partLen;
        }
        const std::size_t blocks = (length - i) / 64;
        if (blocks > 0) {
            Transform(input + i, blocks);
            i += blocks * 64;
        }
        index = 0;
    }
    if (i < length)
        std::memcpy(&m_buffer[index], input + i, length - i);
}

void CMd5::Final(unsigned char digest[16])
{
    // The length is saved before padding, since both Update calls below raise m_count.
    unsigned char bits[8];
    storeLe32(bits, m_count[0]);
    storeLe32(bits + 4, m_count[1]);
    const std::size_t index = (m_count[0] >> 3) & 0x3F;
    // Padding ends 8 bytes short of a block boundary, leaving room for the length: index 3 takes
    // 53 bytes, 55 takes 1, and 56 takes 64, spilling into a second block.
    const std::size_t padLen = index < 56 ? 56 - index : 120 - index;
    Update(s_padding, padLen);
    Update(bits, 8);
    for (int i = 0; i < 4; ++i)
        storeLe32(digest + 4 * i, m_state[i]);
    std::memset(m_buffer, 0, sizeof m_buffer);
    Init();
}

void CMd5::FinalHex(std::string& text)
{
    static const char hex[] = "0123456789abcdef";
    unsigned char digest[16];
    Final(digest);
    for (unsigned char byte : digest) {
        text.push_back(hex[byte >> 4]);
        text.push_back(hex[byte & 0x0F]);
    }
}

void CMd5::Transform(const unsigned char* block, std::size_t blocks)
{
    std::uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (; blocks > 0; --blocks, block += 64) {
        std::uint32_t x[16];
        for (int i = 0; i < 16; ++i)
            x[i] = loadLe32(block + 4 * i);
        // A block's result is added to the state it started from, so that state is kept until the
        // 64 steps are done.
        const std::uint32_t aa = a, bb = b, cc = c, dd = d;

        // The four rounds read the words in different orders: i, then 5i+1, 3i+5 and 7i, modulo
        // 16. Order, constants and shifts together define the digest; altering one breaks
        // agreement with other MD5 programs.
        MD5_STEP(MD5_F, a, b, c, d, x[0], 0xd76aa478, 7)
        MD5_STEP(MD5_F, d, a, b, c, x[1], 0xe8c7b756, 12)
        MD5_STEP(MD5_F, c, d, a, b, x[2], 0x242070db, 17)
        MD5_STEP(MD5_F, b, c, d, a, x[3], 0xc1bdceee, 22)
        MD5_STEP(MD5_F, a, b, c, d, x[4], 0xf57c0faf, 7)
        MD5_STEP(MD5_F, d, a, b, c, x[5], 0x4787c62a, 12)
        MD5_STEP(MD5_F, c, d, a, b, x[6], 0xa8304613, 17)
        MD5_STEP(MD5_F, b, c, d, a, x[7], 0xfd469501, 22)
        MD5_STEP(MD5_F, a, b, c, d, x[8], 0x698098d8, 7)
        MD5_STEP(MD5_F, d, a, b, c, x[9], 0x8b44f7af, 12)
        MD5_STEP(MD5_F, c, d, a, b, x[10], 0xffff5bb1, 17)
        MD5_STEP(MD5_F, b, c, d, a, x[11], 0x895cd7be, 22)
        MD5_STEP(MD5_F, a, b, c, d, x[12], 0x6b901122, 7)
        MD5_STEP(MD5_F, d, a, b, c, x[13], 0xfd987193, 12)
        MD5_STEP(MD5_F, c, d, a, b, x[14], 0xa679438e, 17)
        MD5_STEP(MD5_F, b, c, d, a, x[15], 0x49b40821, 22)

        MD5_STEP_G(a, b, c, d, x[1], 0xf61e2562, 5)
        MD5_STEP_G(d, a, b, c, x[6], 0xc040b340, 9)
        MD5_STEP_G(c, d, a, b, x[11], 0x265e5a51, 14)
        MD5_STEP_G(b, c, d, a, x[0], 0xe9b6c7aa, 20)
        MD5_STEP_G(a, b, c, d, x[5], 0xd62f105d, 5)
        MD5_STEP_G(d, a, b, c, x[10], 0x02441453, 9)
        MD5_STEP_G(c, d, a, b, x[15], 0xd8a1e681, 14)
        MD5_STEP_G(b, c, d, a, x[4], 0xe7d3fbc8, 20)
        MD5_STEP_G(a, b, c, d, x[9], 0x21e1cde6, 5)
        MD5_STEP_G(d, a, b, c, x[14], 0xc33707d6, 9)
        MD5_STEP_G(c, d, a, b, x[3], 0xf4d50d87, 14)
        MD5_STEP_G(b, c, d, a, x[8], 0x455a14ed, 20)
        MD5_STEP_G(a, b, c, d, x[13], 0xa9e3e905, 5)
        MD5_STEP_G(d, a, b, c, x[2], 0xfcefa3f8, 9)
        MD5_STEP_G(c, d, a, b, x[7], 0x676f02d9, 14)
        MD5_STEP_G(b, c, d, a, x[12], 0x8d2a4c8a, 20)

        MD5_STEP(MD5_H, a, b, c, d, x[5], 0xfffa3942, 4)
        MD5_STEP(MD5_H, d, a, b, c, x[8], 0x8771f681, 11)
        MD5_STEP(MD5_H, c, d, a, b, x[11], 0x6d9d6122, 16)
        MD5_STEP(MD5_H, b, c, d, a, x[14], 0xfde5380c, 23)
        MD5_STEP(MD5_H, a, b, c, d, x[1], 0xa4beea44, 4)
        MD5_STEP(MD5_H, d, a, b, c, x[4], 0x4bdecfa9, 11)
        MD5_STEP(MD5_H, c, d, a, b, x[7], 0xf6bb4b60, 16)
        MD5_STEP(MD5_H, b, c, d, a, x[10], 0xbebfbc70, 23)
        MD5_STEP(MD5_H, a, b, c, d, x[13], 0x289b7ec6, 4)
        MD5_STEP(MD5_H, d, a, b, c, x[0], 0xeaa127fa, 11)
        MD5_STEP(MD5_H, c, d, a, b, x[3], 0xd4ef3085, 16)
        MD5_STEP(MD5_H, b, c, d, a, x[6], 0x04881d05, 23)
        MD5_STEP(MD5_H, a, b, c, d, x[9], 0xd9d4d039, 4)
        MD5_STEP(MD5_H, d, a, b, c, x[12], 0xe6db99e5, 11)
        MD5_STEP(MD5_H, c, d, a, b, x[15], 0x1fa27cf8, 16)
        MD5_STEP(MD5_H, b, c, d, a, x[2], 0xc4ac5665, 23)

        MD5_STEP(MD5_I, a, b, c, d, x[0], 0xf4292244, 6)
        MD5_STEP(MD5_I, d, a, b, c, x[7], 0x432aff97, 10)
        MD5_STEP(MD5_I, c, d, a, b, x[14], 0xab9423a7, 15)
        MD5_STEP(MD5_I, b, c, d, a, x[5], 0xfc93a039, 21)
        MD5_STEP(MD5_I, a, b, c, d, x[12], 0x655b59c3, 6)
        MD5_STEP(MD5_I, d, a, b, c, x[3], 0x8f0ccc92, 10)
        MD5_STEP(MD5_I, c, d, a, b, x[10], 0xffeff47d, 15)
        MD5_STEP(MD5_I, b, c, d, a, x[1], 0x85845dd1, 21)
        MD5_STEP(MD5_I, a, b, c, d, x[8], 0x6fa87e4f, 6)
        MD5_STEP(MD5_I, d, a, b, c, x[15], 0xfe2ce6e0, 10)
        MD5_STEP(MD5_I, c, d, a, b, x[6], 0xa3014314, 15)
        MD5_STEP(MD5_I, b, c, d, a, x[13], 0x4e0811a1, 21)
        MD5_STEP(MD5_I, a, b, c, d, x[4], 0xf7537e82, 6)
        MD5_STEP(MD5_I, d, a, b, c, x[11], 0xbd3af235, 10)
        MD5_STEP(MD5_I, c, d, a, b, x[2], 0x2ad7d2bb, 15)
        MD5_STEP(MD5_I, b, c, d, a, x[9], 0xeb86d391, 21)

        a += aa;
        b += bb;
        c += cc;
        d += dd;
    }
    m_state[0] = a;
    m_state[1] = b;
    m_state[2] = c;
    m_state[3] = d;
}

std::string CMd5::HexOf(const void* data, std::size_t length)
{
    CMd5 md5;
    md5.Update(data, length);
    std::string text;
    md5.FinalHex(text);
    return text;
}

int FileDigest(const NativePath& path, std::string& buffer)
{
    fs::InputFile file;
    if (!file.Open(path))
        return -1;
    // The file is streamed in chunks that stay in the processor's cache
    // between the copy out of the page cache and the digest reading them (a
    // 256 KiB chunk does not, and the copy then costs three times as much):
    // memory use does not depend on the file's size. One buffer per thread,
    // kept: an update digests thousands of small files, and a fresh buffer
    // each time costs a mapping and its page faults.
    constexpr std::size_t kChunk = 64 * 1024;
    // Made on a thread's first call that opens a file, then reused by that thread alone.
    thread_local const std::unique_ptr<char[]> chunk(new char[kChunk]);
    CMd5 md5;
    for (;;) {
        const std::int64_t got = file.Read(chunk.get(), kChunk);
        if (got <= 0)
            break; // end of file, or a read error that ends the input early
        // Short reads do no harm: Update carries a partial block over to the next call.
        md5.Update(chunk.get(), static_cast<std::size_t>(got));
    }
    md5.FinalHex(buffer);
    return 0;
}

// Folds only A-Z, whatever the locale. Lengths must match, so text that FileDigest appended to a
// non-empty buffer won't equal a lone 32-digit digest. Two empty texts compare equal.
bool DigestsEqual(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace vantor
