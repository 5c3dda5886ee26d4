#pragma once

#include "common/native_path.h"

#include <string>
#include <vector>

namespace vantor::test {

struct ZipEntry {
    std::string name;
    std::string data;
    bool deflate = true;
    unsigned long externalAttributes = 0; // DOS attributes, or the Unix mode << 16 with madeByUnix
    bool madeByUnix = false;
    // Local time stored in the entry: 2011-03-04 05:06:08 unless changed.
    int year = 2011, month = 3, day = 4, hour = 5, minute = 6, second = 8;
};

// Writes a ZIP archive holding the entries in order. Returns false on failure.
bool MakeZip(const std::string& nativePath, const std::vector<ZipEntry>& entries);
inline bool MakeZip(const NativePath& path, const std::vector<ZipEntry>& entries)
{
    return MakeZip(path.Bytes(), entries);
}

} // namespace vantor::test
