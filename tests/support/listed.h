#pragma once

#include "filework/folder_walk.h"

#include <string>

namespace vantor::test {

// An existing entry as a walk of its folder would list it.
inline ListedEntry Listed(const std::string& nativePath)
{
    const std::size_t slash = nativePath.rfind('/');
    const std::string folder = nativePath.substr(0, slash + 1);
    const fs::Folder parent = fs::Folder::Open(folder);
    return {NativePath(nativePath), static_cast<std::uint32_t>(folder.size()),
        parent.StatusOf(nativePath.substr(slash + 1))};
}

} // namespace vantor::test
