#pragma once

#include "filework/folder_walk.h"

#include <string>
#include <vector>

namespace vantor::test {

// An existing entry as a walk of its folder would list it.
inline ListedEntry Listed(const NativePath& path)
{
    const std::string& bytes = path.Bytes();
    const std::size_t slash = bytes.rfind('/');
    const NativePath folder(bytes.substr(0, slash + 1));
    const fs::Folder parent = fs::Folder::Open(folder);
    return {path, static_cast<std::uint32_t>(folder.size()), parent.StatusOf(bytes.substr(slash + 1))};
}
inline ListedEntry Listed(const std::string& nativePath) { return Listed(NativePath(nativePath)); }

// The paths of listed entries, in order (their bytes).
inline std::vector<std::string> PathsOf(const std::vector<ListedEntry>& rows)
{
    std::vector<std::string> out;
    for (const ListedEntry& r : rows)
        out.push_back(r.path.Bytes());
    return out;
}

} // namespace vantor::test
