#pragma once

#include "common/native_path.h"
#include <cstddef>
#include <cstdint>

#include <string>

namespace vantor {

// MD5 message digest (RFC 1321). Words are encoded little-endian.
class CMd5 {
public:
    CMd5() { Init(); }
    virtual ~CMd5() = default;
    CMd5(const CMd5&) = delete;
    CMd5& operator=(const CMd5&) = delete;

    void Init();
    void Update(const void* data, std::size_t length);
    // Writes the 16 digest bytes and leaves the context to be re-initialised.
    void Final(unsigned char digest[16]);
    // Final, appending the digest to `text` as 32 lowercase hex digits.
    void FinalHex(std::string& text);

    // Digest of a byte string as 32 lowercase hex digits.
    static std::string HexOf(const void* data, std::size_t length);

private:
    // Consumes `blocks` whole 64-byte blocks.
    void Transform(const unsigned char* block, std::size_t blocks);

    std::uint32_t m_state[4] {};
    std::uint32_t m_count[2] {}; // message length in bits, low word first
    unsigned char m_buffer[64] {};
    static const unsigned char s_padding[64];
};

// Appends the MD5 digest of the file at `path` (32 lowercase hex digits) to
// `buffer`. Returns 0, or -1 when the file cannot be opened (buffer untouched).
// A read error part-way ends the input like the end of the file.
[[nodiscard]] int FileDigest(const NativePath& path, std::string& buffer);

// Case-insensitive comparison of two digest texts.
bool DigestsEqual(const std::string& a, const std::string& b);

} // namespace vantor
