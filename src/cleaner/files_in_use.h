#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>

namespace vantor {

// The files that running programs hold open, by device and inode: a file in
// use is not junk, however old it looks (a server's log or database in a
// temporary folder, a download in progress).
class FilesInUse {
public:
    // Every file held open by a process whose descriptors the user may read,
    // as the system lists them now; `processFolder` is the kernel's process
    // folder (ending with '/'), each process a folder named by its number
    // holding "fd/".
    static FilesInUse Read(const std::string& processFolder = "/proc/");

    bool Holds(std::uint64_t device, std::uint64_t inode) const { return m_open.count({device, inode}) > 0; }
    void Add(std::uint64_t device, std::uint64_t inode) { m_open.insert({device, inode}); }
    bool Empty() const { return m_open.empty(); }

private:
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_open;
};

} // namespace vantor
