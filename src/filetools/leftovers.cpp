/*
 * Guards a folder while files in it are being replaced, and clears what killed runs left behind.
 * Both sides meet on a flock of the folder: a FolderWriteHold takes it shared for its lifetime,
 * and ClearLeftovers tries for it exclusively and gives up at once if it can't have it. With the
 * lock held, the clearing first collects candidate names, then checks each entry's state on disk
 * before unlinking it. A backup goes only when its original is found to hold the same content.
 */
#include "filetools/leftovers.h"

#include "filetools/content_scanner.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vantor {

namespace {

int openFolderAgain(int folderHandle)
{
    // Opening "." makes a new open file description. A flock belongs to that description, so the
    // lock is separate from the caller's handle and ends when the new descriptor is closed; a dup
    // would share the caller's.
    return folderHandle < 0 ? -1 : ::openat(folderHandle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The original a backup name was made for ("a.txt" of "a.txt.20140308123137_1.bak").
std::string originalOf(const std::string& backup)
{
    const std::size_t underscore = backup.rfind('_');
    // The 15 characters cut off before the last underscore are a dot and 14 digits: in the example
    // the underscore is at index 20, and 20 - 15 = 5 leaves "a.txt". An underscore before index 15
    // would wrap the unsigned subtraction, hence the empty result.
    return underscore == std::string::npos || underscore < 15 ? std::string() : backup.substr(0, underscore - 15);
}

bool readAll(int fd, char* buffer, std::size_t size)
{
    std::size_t have = 0;
    while (have < size) {
        const ssize_t got = ::read(fd, buffer + have, size - have);
        // End of file counts as failure, so a file that shrank after its fstat is taken as
        // different and the backup stays.
        if (got <= 0)
            return false;
        have += static_cast<std::size_t>(got);
    }
    return true;
}

// Whether two regular files of the folder hold the same `size` bytes; opened
// without following a link and without waiting on a pipe.
bool sameBytes(int folder, const std::string& a, const std::string& b, std::int64_t size)
{
    constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    const int fa = ::openat(folder, a.c_str(), kFlags);
    const int fb = fa < 0 ? -1 : ::openat(folder, b.c_str(), kFlags);
    bool same = fa >= 0 && fb >= 0;
    struct stat sa {
    }, sb {};
    same = same && ::fstat(fa, &sa) == 0 && ::fstat(fb, &sb) == 0 && S_ISREG(sa.st_mode) && S_ISREG(sb.st_mode)
        && sa.st_size == size && sb.st_size == size;
    std::vector<char> ba(64 * 1024), bb(64 * 1024);
    // For 150000 bytes the rounds compare 65536, 65536 and 18928. A size of 0 needs no round: two
    // empty regular files are the same.
    for (std::int64_t left = size; same && left > 0;) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(ba.size())));
        same = readAll(fa, ba.data(), n) && readAll(fb, bb.data(), n) && std::memcmp(ba.data(), bb.data(), n) == 0;
        left -= static_cast<std::int64_t>(n);
    }
    if (fa >= 0)
        ::close(fa);
    if (fb >= 0)
        ::close(fb);
    return same;
}

} // namespace

FolderWriteHold::FolderWriteHold(int folderHandle) : m_fd(openFolderAgain(folderHandle))
{
    // Waits only while another run clears its leftovers.
    if (m_fd >= 0)
        while (::flock(m_fd, LOCK_SH) != 0 && errno == EINTR) {}
}

FolderWriteHold::~FolderWriteHold()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int ClearLeftovers(int folderHandle)
{
    const int folder = openFolderAgain(folderHandle);
    if (folder < 0)
        return 0;
    if (::flock(folder, LOCK_EX | LOCK_NB) != 0) {
        ::close(folder); // another run writes there now
        return 0;
    }
    std::vector<std::string> scratch;
    std::vector<std::string> backups;
    // The dup shares the open file description, so closedir closes only the copy and the lock
    // lasts until `folder` itself is closed.
    if (DIR* list = ::fdopendir(::dup(folder)); list != nullptr) {
        while (const dirent* e = ::readdir(list)) {
            const std::string name = e->d_name;
            if (IsScratchName(name))
                scratch.push_back(name);
            else if (IsBackupName(name))
                backups.push_back(name);
        }
        ::closedir(list);
    }
    const uid_t me = ::geteuid();
    int removed = 0;
    struct stat st {};
    for (const std::string& name : scratch)
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1
            && (me == 0 || st.st_uid == me) && ::unlinkat(folder, name.c_str(), 0) == 0)
            ++removed;
    for (const std::string& name : backups) {
        const std::string original = originalOf(name);
        struct stat orig {};
        if (original.empty() || ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0
            || ::fstatat(folder, original.c_str(), &orig, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
            || !S_ISREG(orig.st_mode) || st.st_uid != orig.st_uid)
            continue;
        // The same device and inode mean one file with two names: no bytes need comparing, and
        // unlinking this name leaves the original's in place.
        const bool secondName = st.st_dev == orig.st_dev && st.st_ino == orig.st_ino;
        if ((secondName
                || (st.st_size == orig.st_size && st.st_size <= CContentScanner::kMaxFileSize
                    && sameBytes(folder, name, original, st.st_size)))
            && ::unlinkat(folder, name.c_str(), 0) == 0)
            ++removed;
    }
    ::close(folder);
    return removed;
}

} // namespace vantor
