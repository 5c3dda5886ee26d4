/*
 * Carries out file and folder work on Linux with direct system calls, by whole path or relative to
 * an open folder handle. Folder holds such a handle; the readers, writers and in-place rewriting
 * work from it, so a later change to the path above does not lead them elsewhere. Entry details go
 * through statusAt into EntryStatus, which SameEntry and RewriteInPlace use to tell whether an
 * entry is still the one listed. AtomicFileWriter gathers data in a temporary file, then prepares
 * it and renames it over the target, in that order. Failures come back as false, -1, a null
 * pointer or an empty result.
 */
#include "common/file_system.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utime.h>

namespace vantor::fs {

namespace {

// A name given to a call relative to a folder: a zero byte would end it
// early, so "..\0x" would reach "..".
bool isEntryName(const std::string& name) { return !name.empty() && name.find('\0') == std::string::npos; }

EntryKind kindFromMode(mode_t mode)
{
    if (S_ISREG(mode))
        return EntryKind::File;
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    if (S_ISLNK(mode))
        return EntryKind::Link;
    return EntryKind::Other;
}

// Keeps the low twelve mode bits, since the type already went into kind: 0100644 gives File and
// 0644. The birth time and mount are not in struct stat, so statusAt adds them afterwards.
EntryStatus statusFrom(const struct stat& st)
{
    EntryStatus s;
    s.kind = kindFromMode(st.st_mode);
    s.size = st.st_size;
    s.modified = st.st_mtim.tv_sec;
    s.owner = st.st_uid;
    s.changed = st.st_ctim.tv_sec;
    s.group = st.st_gid;
    s.mode = st.st_mode & 07777;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.links = st.st_nlink;
    return s;
}

// The mount an entry belongs to (Linux 5.8 and later say).
#ifdef STATX_MNT_ID
constexpr unsigned kMountId = STATX_MNT_ID;
#else
constexpr unsigned kMountId = 0x1000U;
#endif

// An entry's status by statx (for the birth time), relative to a folder
// handle; `flags` as for fstatat.
bool statusAt(int dirFd, const char* name, int flags, EntryStatus& out)
{
    struct statx sx {};
    if (::statx(dirFd, name, flags, STATX_BASIC_STATS | STATX_BTIME | kMountId, &sx) != 0)
        return false;
    struct stat st {};
    st.st_mode = sx.stx_mode;
    st.st_size = static_cast<off_t>(sx.stx_size);
    st.st_mtim.tv_sec = sx.stx_mtime.tv_sec;
    st.st_ctim.tv_sec = sx.stx_ctime.tv_sec;
    st.st_uid = sx.stx_uid;
    st.st_gid = sx.stx_gid;
    st.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    st.st_ino = sx.stx_ino;
    st.st_nlink = sx.stx_nlink;
    out = statusFrom(st);
    // Whole seconds and the remainder become one number: 2 s and 5 ns give 2000000005.
    out.changedNs = sx.stx_ctime.tv_sec * 1'000'000'000LL + sx.stx_ctime.tv_nsec;
    // stx_mask says what the file system really filled in. Without the bit, bornNs keeps its
    // starting value, and SameEntry takes 0 there as no birth time.
    if (sx.stx_mask & STATX_BTIME)
        out.bornNs = sx.stx_btime.tv_sec * 1'000'000'000LL + sx.stx_btime.tv_nsec;
    if (sx.stx_mask & kMountId)
        out.mount = sx.stx_mnt_id;
    return true;
}

// renameat that never replaces what is at the new name.
bool renameNoReplace(int fromFd, const char* from, int toFd, const char* to)
{
#ifdef SYS_renameat2
    constexpr unsigned kNoReplace = 1; // RENAME_NOREPLACE
    if (::syscall(SYS_renameat2, fromFd, from, toFd, to, kNoReplace) == 0)
        return true;
    // These two errors mean the kernel or file system lacks the flag. Another error, such as
    // EEXIST for a taken name, is the final answer and must not reach the plain rename below.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    // A file system without the flag: a hard link cannot replace anything either.
    struct stat st {};
    if (::fstatat(toFd, to, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return false;
    return ::renameat(fromFd, from, toFd, to) == 0;
}

// Writes every byte (a write may take fewer); false on an error.
bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0) {
            // A signal arrived before a byte was written, so the same range is tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

// Gives an open file an owner and group; where the user may not give the
// owner, the group may still go. -1 keeps either.
void giveOwner(int fd, int owner, int group)
{
    if (::fchown(fd, static_cast<uid_t>(owner), static_cast<gid_t>(group)) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(group));
}

} // namespace

// Six characters for a new name of our own.
std::string RandomNameSuffix()
{
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // One engine for each thread, seeded once, so calls from several threads need no lock.
    thread_local std::mt19937_64 engine {std::random_device {}()};
    std::string out(6, 'x');
    for (char& c : out)
        c = kChars[engine() % (sizeof kChars - 1)];
    return out;
}

namespace {

// A rename is sure to survive a crash only once the folder holding the name is synced. This is
// done as far as possible: a folder that cannot be opened is passed over in silence.
void syncFolderOf(const std::string& nativePath)
{
    const std::size_t slash = nativePath.rfind('/');
    // The slash is kept, so "/a" gives "/" and not an empty path; a bare name gives the current
    // folder.
    const std::string dir = slash == std::string::npos ? std::string(".") : nativePath.substr(0, slash + 1);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

// Looks at the entry itself, so a link gives Link. Missing stands for a failed lookup of whatever
// cause, a folder that may not be searched included.
EntryKind KindOfLink(const NativePath& nativePath)
{
    struct stat st {};
    return ::lstat(nativePath.c_str(), &st) == 0 ? kindFromMode(st.st_mode) : EntryKind::Missing;
}

// Follows links, so a link to a folder gives Folder and a link that leads nowhere gives Missing.
EntryKind KindOf(const NativePath& nativePath)
{
    struct stat st {};
    return ::stat(nativePath.c_str(), &st) == 0 ? kindFromMode(st.st_mode) : EntryKind::Missing;
}

int PermissionsOf(const NativePath& nativePath)
{
    struct stat st {};
    return ::stat(nativePath.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// Unlike PermissionsOf, does not follow links: a link gives -1 even when it leads to a regular
// file, and so does a folder.
int FilePermissionsOf(const NativePath& nativePath)
{
    struct stat st {};
    return ::lstat(nativePath.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<int>(st.st_mode & 07777) : -1;
}

bool SetPermissions(const NativePath& nativePath, unsigned mode)
{
    return ::chmod(nativePath.c_str(), static_cast<mode_t>(mode)) == 0;
}

bool SetModifiedTime(const NativePath& nativePath, std::int64_t secondsSinceEpoch)
{
    // utime sets both times at once, so the access time has to be given too and becomes the
    // present.
    const utimbuf times {std::time(nullptr), static_cast<std::time_t>(secondsSinceEpoch)};
    return ::utime(nativePath.c_str(), &times) == 0;
}

bool MakeFolder(const NativePath& nativePath, unsigned mode)
{
    return ::mkdir(nativePath.c_str(), static_cast<mode_t>(mode)) == 0;
}

NativePath MakeUniqueFolder(const NativePath& nativeParent, std::string_view prefix)
{
    // The prefix is joined straight onto the parent, so the parent must end in a slash for the new
    // folder to lie inside it.
    std::string path = nativeParent.Bytes() + std::string(prefix) + "XXXXXX";
    // mkdtemp replaces the six X characters in the string's own buffer and makes the folder with
    // mode 0700, so `path` holds the real name afterwards.
    if (::mkdtemp(path.data()) == nullptr)
        return {};
    return NativePath(path + "/");
}

// Puts `nativeFrom` at `nativeTo`. If something is there already, the two swap places and the old
// entry ends up under the `nativeFrom` name; if the place is free, it is a plain move that does
// not replace.
bool ExchangeOrMove(const NativePath& nativeFrom, const NativePath& nativeTo)
{
    std::string from = nativeFrom.Bytes();
    // Trailing slashes would put the ".old" added below inside the folder: "/a/b/" would give
    // "/a/b/.old" and not "/a/b.old". A lone "/" is kept.
    while (from.size() > 1 && from.back() == '/')
        from.pop_back();
    struct stat st {};
    // Only ENOENT counts as a free place; after another lookup error nothing is moved.
    if (::lstat(nativeTo.c_str(), &st) != 0)
        return errno == ENOENT && renameNoReplace(AT_FDCWD, from.c_str(), AT_FDCWD, nativeTo.c_str());
#ifdef SYS_renameat2
    constexpr unsigned kExchange = 2; // RENAME_EXCHANGE
    if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, nativeTo.c_str(), kExchange) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    // Without the exchange: the old one moved aside to the new one's name
    // (now free), then the new one into place; a window where neither is there.
    const std::string aside = from + ".old";
    if (!renameNoReplace(AT_FDCWD, nativeTo.c_str(), AT_FDCWD, aside.c_str()))
        return false;
    // If the new entry cannot take the place, the old one is put back from its aside name before
    // the failure is reported.
    if (::rename(from.c_str(), nativeTo.c_str()) != 0) {
        ::rename(aside.c_str(), nativeTo.c_str());
        return false;
    }
    return ::rename(aside.c_str(), from.c_str()) == 0;
}

bool RemoveTree(const NativePath& nativePath)
{
    // FTW_DP marks a folder whose contents have been visited, so rmdir meets it empty. What is not
    // such a folder, links among them, is unlinked. A nonzero return stops the walk, so a failure
    // can leave part of the tree behind.
    const auto removeOne = [](const char* path, const struct stat*, int kind, FTW*) {
        return (kind == FTW_DP ? ::rmdir(path) : ::unlink(path)) == 0 ? 0 : -1;
    };
    // Depth first, without following links, staying on one file system.
    return ::nftw(nativePath.c_str(), removeOne, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT) == 0;
}

// Compares device and inode after following links, so a link and its target, or two hard links,
// count as the same. False also when either path cannot be read.
bool IsSameFile(const NativePath& nativeA, const NativePath& nativeB)
{
    struct stat a {};
    struct stat b {};
    return ::stat(nativeA.c_str(), &a) == 0 && ::stat(nativeB.c_str(), &b) == 0 && a.st_dev == b.st_dev
        && a.st_ino == b.st_ino;
}

// Size, permissions and modified time are not compared while birth times are known, so an entry
// that was merely edited still counts as the same one.
bool SameEntry(const EntryStatus& listed, const EntryStatus& now)
{
    if (now.kind == EntryKind::Missing || listed.kind != now.kind || listed.device != now.device
        || listed.inode != now.inode || listed.owner != now.owner)
        return false;
    // An inode number freed and given to a new file (ext4 does so often) is
    // told apart by the birth time; where the file system keeps none, any
    // change of status since the listing counts as another entry.
    if (listed.bornNs != 0 || now.bornNs != 0)
        return listed.bornNs == now.bornNs;
    return listed.changedNs == now.changedNs;
}

Folder::~Folder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The source is set to -1 so that its destructor does not close the handle that now belongs here.
Folder::Folder(Folder&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }

Folder& Folder::operator=(Folder&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

// Failure shows as a Folder that is not open, since the -1 from open is stored as it is. A link at
// the end of the path is followed.
Folder Folder::Open(const NativePath& nativePath)
{
    return Folder(::open(nativePath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

Folder Folder::OpenNoLink(const NativePath& nativePath)
{
    std::string path = nativePath.Bytes();
    // With a trailing slash the system would follow a link at the end in spite of O_NOFOLLOW, so
    // "link/" is opened as "link" and refused.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return Folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Goes down exactly one level. Names with a slash, "." and ".." are refused, and O_NOFOLLOW
// refuses a link, so a walk made of these steps cannot leave the folder it began in.
Folder Folder::OpenChild(const std::string& name) const
{
    if (m_fd < 0 || !isEntryName(name) || name == "." || name == ".." || name.find('/') != std::string::npos)
        return Folder();
    return Folder(::openat(m_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

EntryStatus Folder::Status() const
{
    EntryStatus s;
    return m_fd >= 0 && statusAt(m_fd, "", AT_EMPTY_PATH, s) ? s : EntryStatus {};
}

EntryStatus Folder::StatusOf(const std::string& name) const
{
    EntryStatus s;
    return m_fd >= 0 && isEntryName(name) && statusAt(m_fd, name.c_str(), AT_SYMLINK_NOFOLLOW, s) ? s : EntryStatus {};
}

// Asks with the effective user and group, the ones a real write would be judged by; faccessat
// without AT_EACCESS uses the real ones.
bool Folder::MayWrite(const std::string& name) const
{
    return m_fd >= 0 && isEntryName(name)
        && ::faccessat(m_fd, name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
}

// With no flags unlinkat refuses folders; those go through RemoveEmptyFolder.
bool Folder::Remove(const std::string& name) const
{
    return m_fd >= 0 && isEntryName(name) && ::unlinkat(m_fd, name.c_str(), 0) == 0;
}

bool Folder::MoveTo(const std::string& name, const Folder& to, const std::string& newName) const
{
    return m_fd >= 0 && to.m_fd >= 0 && isEntryName(name) && isEntryName(newName)
        && renameNoReplace(m_fd, name.c_str(), to.m_fd, newName.c_str());
}

// With flags 0 linkat does not follow a link, so a symbolic link gets a second name itself. A
// taken `newName` makes the call fail.
bool Folder::Link(const std::string& name, const std::string& newName) const
{
    return m_fd >= 0 && isEntryName(name) && isEntryName(newName)
        && ::linkat(m_fd, name.c_str(), m_fd, newName.c_str(), 0) == 0;
}

bool Folder::MakeFolder(const std::string& name, unsigned mode) const
{
    return m_fd >= 0 && isEntryName(name) && ::mkdirat(m_fd, name.c_str(), static_cast<mode_t>(mode)) == 0;
}

bool Folder::RemoveEmptyFolder(const std::string& name) const
{
    return m_fd >= 0 && isEntryName(name) && ::unlinkat(m_fd, name.c_str(), AT_REMOVEDIR) == 0;
}

bool Folder::Sync() const { return m_fd >= 0 && ::fsync(m_fd) == 0; }

namespace {
// A static inside the function is built at its first use, so the hook can be set during start-up
// whatever the order in which other globals are built.
std::function<bool(int)>& syncFileSystemHook()
{
    static std::function<bool(int)> hook;
    return hook;
}
} // namespace

bool Folder::SyncFileSystem() const
{
    if (m_fd < 0)
        return false;
    // An empty function counts as no hook, so setting an empty one brings syncfs back.
    if (const auto& hook = syncFileSystemHook())
        return hook(m_fd);
    return ::syncfs(m_fd) == 0;
}

void Folder::SetSyncFileSystemHook(std::function<bool(int)> hook) { syncFileSystemHook() = std::move(hook); }

namespace {

// Writes from offset 0 whatever the file position, which lets RewriteInPlace call it a second time
// on the same handle to put the original back.
bool writeAllAt(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (put < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as a failure too; otherwise the loop could go on forever
        // without progress.
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    // Cuts off what remains of a longer earlier content: 60 bytes written over 100 leave a file of
    // 60.
    return ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
}

} // namespace

// Keeps the inode, and with it the file's other hard links, which a rename over the name would
// not. `original` must be the file's full present content: its size decides whether room is
// reserved, and it is what gets written back if the new content fails.
bool RewriteInPlace(const Folder& folder, const std::string& name, const EntryStatus& listed, std::string_view content,
    std::string_view original, unsigned mode)
{
    if (!folder.IsOpen() || !isEntryName(name))
        return false;
    // O_NONBLOCK keeps the open from waiting on a pipe that has no reader; the status check below
    // then turns away what is not a regular file.
    const int fd = ::openat(folder.Handle(), name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    EntryStatus opened;
    // The checks are made on the opened handle, so they hold for the very file written to, even if
    // the name has since been given to another.
    bool ok = statusAt(fd, "", AT_EMPTY_PATH, opened) && opened.kind == EntryKind::File
        && opened.device == listed.device && opened.inode == listed.inode;
    // The room first: a full disk fails here, with the file untouched.
    if (ok && content.size() > original.size()) {
        // posix_fallocate returns its error and does not set errno. EOPNOTSUPP and EINVAL are
        // taken to mean that room cannot be reserved here, and writing goes ahead without it.
        const int taken = ::posix_fallocate(fd, 0, static_cast<off_t>(content.size()));
        ok = taken == 0 || taken == EOPNOTSUPP || taken == EINVAL;
    }
    if (ok && !writeAllAt(fd, content)) {
        (void)writeAllAt(fd, original);
        ok = false;
    }
    ok = ok && ::fchmod(fd, static_cast<mode_t>(mode)) == 0 && ::fsync(fd) == 0;
    // Close comes first in the condition so that it runs after a failure as well, and its own
    // error still counts.
    ok = ::close(fd) == 0 && ok;
    return ok;
}

// Walks down to the folder holding the last part of `relative`. With "a//b/c.txt" it opens a,
// skips the empty part, opens b and gives the name "c.txt". Links on the way are refused by
// OpenChild. Whether the last entry exists is not checked, and the outputs are set only on
// success.
bool ReachEntry(const NativePath& nativeRoot, std::string_view relative, Folder& parent, std::string& name)
{
    Folder at = Folder::Open(nativeRoot);
    if (!at.IsOpen())
        return false;
    for (;;) {
        const std::size_t slash = relative.find('/');
        if (slash == std::string_view::npos) {
            // Nothing after the last slash, as in "a/b/" or an empty path, means there is no entry
            // to name.
            if (relative.empty())
                return false;
            name.assign(relative);
            parent = std::move(at);
            return true;
        }
        const std::string part(relative.substr(0, slash));
        relative.remove_prefix(slash + 1);
        if (part.empty())
            continue;
        // The child is opened through the old handle before the assignment closes that handle.
        at = at.OpenChild(part);
        if (!at.IsOpen())
            return false;
    }
}

// Makes each missing folder of `relative` in turn and enters it, so folders made before a failure
// stay. An empty path succeeds if the root opens. A ".." part is refused by OpenChild, which ends
// the walk with false.
bool MakeFoldersBelow(const NativePath& nativeRoot, std::string_view relative)
{
    Folder at = Folder::Open(nativeRoot);
    while (at.IsOpen()) {
        const std::size_t slash = relative.find('/');
        // Without a slash the count is npos, so substr takes all that is left.
        const std::string part(relative.substr(0, slash));
        relative.remove_prefix(slash == std::string_view::npos ? relative.size() : slash + 1);
        if (!part.empty()) {
            if (at.StatusOf(part).kind == EntryKind::Missing)
                (void)at.MakeFolder(part, 0777); // one there already is entered below; a missing one fails there
            at = at.OpenChild(part);
        }
        if (relative.empty())
            return at.IsOpen();
    }
    return false;
}

bool RemoveFile(const NativePath& nativePath) { return ::unlink(nativePath.c_str()) == 0; }

bool RemoveFolder(const NativePath& nativePath) { return ::rmdir(nativePath.c_str()) == 0; }

std::vector<std::string> ListFolder(const NativePath& nativePath)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(nativePath.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

unsigned CurrentUmask()
{
    // umask has no form that only reads, so the mask is set to 0 to learn the old one and then put
    // back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

NativePath RunningProgramPath()
{
    char buffer[PATH_MAX + 1];
    const ssize_t len = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    // readlink adds no closing zero byte, so the string is built from the returned length.
    return len > 0 ? NativePath(std::string(buffer, static_cast<std::size_t>(len))) : NativePath();
}

FolderReader::FolderReader(const NativePath& nativeFolder) : m_dir(::opendir(nativeFolder.c_str())) {}

FolderReader::FolderReader(const Folder& folder)
{
    if (!folder.IsOpen())
        return;
    // A handle of the reader's own, read from the start.
    const int fd = ::openat(folder.Handle(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // On success the DIR owns the descriptor and closedir closes it; only on failure is it still
    // ours to close.
    m_dir = ::fdopendir(fd);
    if (m_dir == nullptr)
        ::close(fd);
}

FolderReader::~FolderReader()
{
    if (m_dir != nullptr)
        ::closedir(static_cast<DIR*>(m_dir));
}

// The returned entry lies in memory of the DIR and holds only until the next read or close, so
// Next and NextName use it at once.
const void* FolderReader::nextEntry(std::string& name)
{
    if (m_dir == nullptr)
        return nullptr;
    for (;;) {
        const dirent* entry = ::readdir(static_cast<DIR*>(m_dir));
        if (entry == nullptr)
            return nullptr;
        const std::string_view n = entry->d_name;
        if (n == "." || n == "..")
            continue;
        name.assign(n);
        return entry;
    }
}

bool FolderReader::Next(std::string& name, EntryStatus& status)
{
    const auto* entry = static_cast<const dirent*>(nextEntry(name));
    if (entry == nullptr)
        return false;
    // An entry removed after it was listed still returns true, with an empty status: false is kept
    // for the end of the listing.
    if (!statusAt(::dirfd(static_cast<DIR*>(m_dir)), entry->d_name, AT_SYMLINK_NOFOLLOW, status))
        status = {};
    return true;
}

// Takes the kind from the listing itself and spares a status call for each entry. Missing here
// means that the file system did not tell the kind, not that the entry is gone.
bool FolderReader::NextName(std::string& name, EntryKind& listedKind)
{
    const auto* entry = static_cast<const dirent*>(nextEntry(name));
    if (entry == nullptr)
        return false;
    switch (entry->d_type) {
    case DT_REG: listedKind = EntryKind::File; break;
    case DT_DIR: listedKind = EntryKind::Folder; break;
    case DT_LNK: listedKind = EntryKind::Link; break;
    case DT_UNKNOWN: listedKind = EntryKind::Missing; break;
    default: listedKind = EntryKind::Other; break;
    }
    return true;
}

unsigned CurrentUser() { return ::geteuid(); }

NativePath AccountHome()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no limit, and 16384 bytes are used then. The strings in
    // `entry` point into this buffer, so it must outlive their use.
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr
        || found->pw_dir == nullptr)
        return {};
    return NativePath(found->pw_dir);
}

// Gives an absolute folder path ending in one slash, or an empty one for a relative or empty
// input. realpath resolves links but needs the whole path to exist; otherwise the path is tidied
// as text alone, without resolving links.
NativePath CanonicalFolder(const NativePath& path)
{
    const std::string& nativePath = path.Bytes();
    if (nativePath.empty() || nativePath.front() != '/')
        return {};
    if (char* real = ::realpath(nativePath.c_str(), nullptr)) {
        std::string out = real;
        ::free(real);
        if (out.back() != '/')
            out += '/';
        return NativePath(out);
    }
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at < nativePath.size()) {
        std::size_t end = nativePath.find('/', at);
        if (end == std::string::npos)
            end = nativePath.size();
        const std::string part = nativePath.substr(at, end - at);
        // "/a/./b/../c" gives a, then b, drops b again and adds c: "/a/c/". A ".." at the root has
        // nothing to drop and is ignored.
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string out = "/";
    for (const std::string& p : parts)
        out += p + "/";
    return NativePath(out);
}

// Follows links, so it is the folder led to that must belong to the effective user.
bool IsOwnFolder(const NativePath& nativePath)
{
    struct stat st {};
    return ::stat(nativePath.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

InputFile::~InputFile() { Close(); }

bool InputFile::Open(const NativePath& nativePath)
{
    Close();
    // Without blocking: opening a pipe would otherwise wait for a writer.
    return adopt(::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
}

bool InputFile::OpenIn(const Folder& folder, const std::string& name)
{
    Close();
    if (!folder.IsOpen() || !isEntryName(name))
        return false;
    // The entry is first only named (O_PATH opens no device and waits on no
    // pipe), and opened for reading only once it is known to be a regular
    // file: through the named descriptor itself, so nothing swapped in
    // between is opened.
    const int named = ::openat(folder.Handle(), name.c_str(), O_PATH | O_CLOEXEC | O_NOFOLLOW);
    if (named < 0)
        return false;
    EntryStatus status;
    int fd = -1;
    // O_PATH with O_NOFOLLOW opens a link as itself, so its kind is Link and it is refused here;
    // `fd` stays -1 and adopt reports the failure.
    if (statusAt(named, "", AT_EMPTY_PATH, status) && status.kind == EntryKind::File) {
        // The descriptor's own file, whatever its name leads to now. Without
        // /proc nothing is opened: a second open by name could open a pipe
        // or device swapped in meanwhile before it could be checked.
        char self[32];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", named);
        fd = ::open(self, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    }
    ::close(named);
    // The file opened is the one whose status was read.
    return adopt(fd, &status);
}

// Takes over `fd`, closing it again unless it is a regular file. A status the caller already read
// is used as it is; otherwise it is read from the handle.
bool InputFile::adopt(int fd, const EntryStatus* known)
{
    m_fd = fd;
    if (m_fd < 0)
        return false;
    if (known != nullptr)
        m_opened = *known;
    else if (!statusAt(m_fd, "", AT_EMPTY_PATH, m_opened))
        m_opened = {};
    if (m_opened.kind != EntryKind::File) {
        Close();
        return false;
    }
    // Opened as O_RDONLY | O_NONBLOCK: reads wait for their data again.
    ::fcntl(m_fd, F_SETFL, 0);
    m_size = m_opened.size;
    return true;
}

EntryStatus InputFile::Status() const
{
    EntryStatus s;
    return m_fd >= 0 && statusAt(m_fd, "", AT_EMPTY_PATH, s) ? s : EntryStatus {};
}

// May return fewer bytes than asked; 0 is the end of the file and -1 an error.
std::int64_t InputFile::Read(char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, size);
        if (got < 0 && errno == EINTR)
            continue;
        return got;
    }
}

// Reads as many bytes as the file had when it was opened, from the present position. It therefore
// belongs before other Read calls, as bytes already taken would be missing at the end. A file that
// shrank gives false and an empty string; bytes added later are not read.
bool InputFile::ReadAll(std::string& out)
{
    out.resize(static_cast<std::size_t>(m_size));
    for (std::size_t done = 0; done < out.size();) {
        const std::int64_t n = Read(out.data() + done, out.size() - done);
        if (n <= 0) {
            out.clear();
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Leaves the position used by Read alone. Asks again until the buffer is full or the file ends: 10
// bytes at offset 95 of a 100-byte file return 5.
std::int64_t InputFile::ReadAt(char* buffer, std::size_t size, std::int64_t offset) const
{
    std::size_t have = 0;
    while (have < size) {
        const ssize_t got
            = ::pread(m_fd, buffer + have, size - have, static_cast<off_t>(offset) + static_cast<off_t>(have));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        have += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(have);
}

void InputFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
    m_opened = {};
}

// The temporary file is made beside the target because a rename replaces atomically only within
// one file system. No folder handle is set, so the later steps work by path. If mkstemp fails,
// Write and the commits return false.
AtomicFileWriter::AtomicFileWriter(const NativePath& target, unsigned mode) : m_target(target.Bytes()), m_mode(mode)
{
    const std::size_t slash = m_target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : m_target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    m_temp = dir + "." + name + std::string(kTempMarker) + "XXXXXX";
    m_fd = ::mkstemp(m_temp.data());
}

AtomicFileWriter::AtomicFileWriter(const Folder& folder, std::string name, unsigned mode)
    : m_target(std::move(name)), m_mode(mode)
{
    if (!folder.IsOpen() || !isEntryName(m_target) || m_target.find('/') != std::string::npos)
        return;
    // The same open folder (a new descriptor of it, no lookup).
    m_folder = ::fcntl(folder.Handle(), F_DUPFD_CLOEXEC, 0);
    if (m_folder >= 0)
        makeFile();
}

AtomicFileWriter::AtomicFileWriter(const Folder& folder, std::string name, unsigned mode, BorrowedFolder)
    : m_target(std::move(name)), m_mode(mode)
{
    if (!folder.IsOpen() || !isEntryName(m_target) || m_target.find('/') != std::string::npos)
        return;
    // The handle stays the caller's, who must keep the folder open until this writer is destroyed,
    // as its destructor may still remove the temporary file through it.
    m_folder = folder.Handle();
    m_ownsFolder = false;
    makeFile();
}

void AtomicFileWriter::makeFile()
{
    // A file without a name until it is complete: a run killed meanwhile
    // leaves nothing behind. Where the file system cannot, a short hidden
    // name (a target of the longest name still has one).
    m_fd = ::openat(m_folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (m_fd >= 0) {
        m_unnamed = true;
        return;
    }
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_temp = ".vt-" + RandomNameSuffix();
        m_fd = ::openat(m_folder, m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Only a taken name is worth another try; other errors would come back each time.
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
}

// Recovers the target's name from a temporary name of the path constructor, or gives an empty
// view. ".a.txt", the marker and six random characters give at = 6, and the five characters from
// position 1 are "a.txt". The result points into `entryName`. The short ".vt-" names hold no
// target.
std::string_view AtomicFileWriter::LeftoverTarget(std::string_view entryName)
{
    constexpr std::size_t kRandom = 6; // mkstemp's XXXXXX
    // The least length is the dot, one character of the target, the marker and the random part; it
    // also keeps the subtraction below from wrapping round.
    if (entryName.size() < 2 + kTempMarker.size() + kRandom || entryName.front() != '.')
        return {};
    const std::size_t at = entryName.size() - kRandom - kTempMarker.size();
    if (entryName.substr(at, kTempMarker.size()) != kTempMarker)
        return {};
    return entryName.substr(1, at - 1);
}

AtomicFileWriter::~AtomicFileWriter()
{
    // Must come before the folder is closed, since removing the temporary file goes through that
    // handle.
    Discard();
    if (m_folder >= 0 && m_ownsFolder)
        ::close(m_folder);
}

// A failure sticks: later calls write nothing and prepare refuses the file, so a gap in the data
// cannot reach the target.
bool AtomicFileWriter::Write(const char* data, std::size_t size)
{
    if (!m_failed && m_fd >= 0)
        m_failed = !writeAll(m_fd, data, size);
    return !m_failed && m_fd >= 0;
}

bool AtomicFileWriter::Commit() { return commit(true); }

bool AtomicFileWriter::CommitKeepingFolder() { return commit(true, false); }

bool AtomicFileWriter::CommitUnsynced() { return commit(false); }

// The rename is reached only if prepare succeeded, so a failed write leaves the target as it was.
// With `sync` false the folder is not synced either, whatever `syncFolder` says.
bool AtomicFileWriter::commit(bool sync, bool syncFolder)
{
    return prepare(sync) && renameIntoPlace(sync && syncFolder);
}

// Splits a commit in two, so that a caller can prepare several files, sync them together if
// wanted, and then call CommitPrepared on each. Nothing is synced here.
bool AtomicFileWriter::Prepare() { return prepare(false); }

bool AtomicFileWriter::CommitPrepared() { return renameIntoPlace(false); }

// Finishes and closes the temporary file, and leaves it under the name in m_temp for
// renameIntoPlace. After it the descriptor is gone, so Write returns false. On failure a temporary
// name that exists is removed.
bool AtomicFileWriter::prepare(bool sync)
{
    if (m_fd < 0)
        return false;
    if (m_owner >= 0 || m_group >= 0)
        giveOwner(m_fd, m_owner, m_group);
    // Set after the owner, because a change of owner can clear the set-user-ID and set-group-ID
    // bits.
    bool ok = !m_failed && ::fchmod(m_fd, static_cast<mode_t>(m_mode)) == 0;
    if (ok && m_keepModified) {
        // Comes after the last write, which would set the modified time anew, and before fsync, so
        // that the time is synced as well.
        const timespec times[2] = {{0, UTIME_NOW}, {static_cast<time_t>(m_modified), 0}};
        ok = ::futimens(m_fd, times) == 0;
    }
    ok = ok && (!sync || ::fsync(m_fd) == 0);
    bool named = !m_unnamed;
    if (ok && m_unnamed) {
        // Named only now, to be renamed over the target.
        const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
        for (int attempt = 0; attempt < 100 && !named; ++attempt) {
            m_temp = ".vt-" + RandomNameSuffix();
            // AT_SYMLINK_FOLLOW makes linkat go through the /proc link to the open file. linkat
            // does not replace a taken name, so EEXIST leads to another random one.
            named = ::linkat(AT_FDCWD, self.c_str(), m_folder, m_temp.c_str(), AT_SYMLINK_FOLLOW) == 0;
            if (!named && errno != EEXIST)
                break;
        }
        ok = named;
    }
    ok = ::close(m_fd) == 0 && ok;
    m_fd = -1;
    if (!ok) {
        if (named)
            removeTemp();
        return false;
    }
    m_prepared = true;
    return true;
}

bool AtomicFileWriter::renameIntoPlace(bool syncFolder)
{
    if (!m_prepared)
        return false;
    // Cleared before the rename: from here on the temporary file is either moved or removed, and
    // Discard must not remove it a second time.
    m_prepared = false;
    if (m_folder >= 0) {
        if (::renameat(m_folder, m_temp.c_str(), m_folder, m_target.c_str()) == 0) {
            if (syncFolder)
                ::fsync(m_folder);
            return true;
        }
    } else if (::rename(m_temp.c_str(), m_target.c_str()) == 0) {
        if (syncFolder)
            syncFolderOf(m_target);
        return true;
    }
    removeTemp();
    return false;
}

void AtomicFileWriter::removeTemp()
{
    if (m_folder >= 0)
        ::unlinkat(m_folder, m_temp.c_str(), 0);
    else
        ::unlink(m_temp.c_str());
}

// Can be called in each state: a prepared file is closed but still has its temporary name, an open
// unnamed one vanishes with its descriptor, and after a commit there is nothing to do.
void AtomicFileWriter::Discard()
{
    if (m_prepared) {
        m_prepared = false;
        removeTemp();
        return;
    }
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    if (!m_unnamed)
        removeTemp();
}

// Closes without removing: a file given up halfway stays under its name for the caller to delete.
NewFile::~NewFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool NewFile::Create(const Folder& folder, const std::string& name, unsigned mode)
{
    if (!folder.IsOpen() || !isEntryName(name))
        return false;
    // O_EXCL makes the call fail if the name is taken, even by a link that leads nowhere. The
    // umask narrows `mode`; SetOwnerAndMode sets it exactly.
    m_fd = ::openat(
        folder.Handle(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    m_failed = m_fd < 0;
    return m_fd >= 0;
}

void NewFile::SetOwnerAndMode(unsigned owner, unsigned group, unsigned mode)
{
    if (m_fd < 0)
        return;
    // Owner first, as in the atomic writer, so that the mode bits set next are not cleared by the
    // change of owner.
    giveOwner(m_fd, static_cast<int>(owner), static_cast<int>(group));
    ::fchmod(m_fd, static_cast<mode_t>(mode));
}

bool NewFile::Write(const char* data, std::size_t size)
{
    if (!m_failed)
        m_failed = !writeAll(m_fd, data, size);
    return !m_failed;
}

// Returns false if an earlier Write failed, and closes the file in that case too. Close errors
// count, since some file systems report a failed write only there.
bool NewFile::Finish(bool sync)
{
    if (m_fd < 0)
        return false;
    bool ok = !m_failed && (!sync || ::fsync(m_fd) == 0);
    ok = ::close(m_fd) == 0 && ok;
    m_fd = -1;
    return ok;
}

// Waits until another holder lets go. A flock belongs to the opened file and not to the process,
// so two of these on one path exclude each other within a program as well. The lock file stays on
// disk afterwards.
FileLock::FileLock(const NativePath& nativeLockPath)
{
    m_fd = ::open(nativeLockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd >= 0)
        ::flock(m_fd, LOCK_EX);
}

FileLock::~FileLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

} // namespace vantor::fs
