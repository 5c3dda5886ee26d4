// Well-formed archives around fuzzed entry names, sizes, methods and CRCs:
// extraction fails or writes one file inside its folder.
#include "fuzz_support.h"

#include <string>

namespace {

void put16(std::string& s, unsigned v)
{
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& s, std::uint32_t v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// Input: name length (1 byte), method (1), CRC (4), stated size (4), then the
// name and the entry's data.
std::string archiveFrom(std::string_view in)
{
    if (in.size() < 10)
        return {};
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(in[i]); };
    const std::size_t nameLength = byte(0) % 64;
    const unsigned method = byte(1) % 2 == 0 ? 0 : 8;
    const std::uint32_t crc = byte(2) | byte(3) << 8 | byte(4) << 16 | std::uint32_t(byte(5)) << 24;
    const std::uint32_t stated = byte(6) | byte(7) << 8 | byte(8) << 16 | std::uint32_t(byte(9)) << 24;
    const std::string_view rest = in.substr(10);
    const std::string_view name = rest.substr(0, std::min(nameLength, rest.size()));
    const std::string_view body = rest.substr(name.size());

    // What the local header and the central record both say of the entry:
    // version needed, flags, method, time, date, CRC, sizes, name length, extra length.
    const auto describe = [&](std::string& z) {
        put16(z, 20);
        put16(z, 0);
        put16(z, method);
        put16(z, 0);
        put16(z, 0x21);
        put32(z, crc);
        put32(z, static_cast<std::uint32_t>(body.size()));
        put32(z, stated);
        put16(z, static_cast<unsigned>(name.size()));
        put16(z, 0);
    };
    std::string zip;
    put32(zip, 0x04034b50);
    describe(zip);
    zip.append(name);
    zip.append(body);
    const auto central = static_cast<std::uint32_t>(zip.size());
    put32(zip, 0x02014b50);
    put16(zip, (3u << 8) | 20u);
    describe(zip);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, 0);
    put32(zip, 0100755u << 16);
    put32(zip, 0);
    zip.append(name);
    const auto centralSize = static_cast<std::uint32_t>(zip.size()) - central;
    put32(zip, 0x06054b50);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, 1);
    put16(zip, 1);
    put32(zip, centralSize);
    put32(zip, central);
    put16(zip, 0);
    return zip;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string zip = archiveFrom(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!zip.empty())
        vantor::fuzz::ExtractAndCheck(zip);
    return 0;
}
