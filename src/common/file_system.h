#pragma once

#include "common/native_path.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The operating system's file services that the logic layers use, behind one
// neutral header. Paths here are the file system's bytes (`NativePath`, '/'
// separating folders on POSIX). The POSIX
// implementation is file_system_posix.cpp; another system gets its own source
// chosen by the build.
namespace vantor::fs {

enum class EntryKind { Missing, File, Folder, Link, Other };

// What a path names, without following a final symbolic link.
EntryKind KindOfLink(const NativePath& path);
// What a path names, following symbolic links.
EntryKind KindOf(const NativePath& path);

// Permission bits of an existing file, or -1.
int PermissionsOf(const NativePath& path);
// The same for a file itself: -1 when the name is a link (or anything but a file).
int FilePermissionsOf(const NativePath& path);
[[nodiscard]] bool SetPermissions(const NativePath& path, unsigned mode);

// Sets the modification time (the access time becomes now).
[[nodiscard]] bool SetModifiedTime(const NativePath& path, std::int64_t secondsSinceEpoch);

[[nodiscard]] bool MakeFolder(const NativePath& path, unsigned mode);
// A new folder of this process's own in `parent` (ending with a separator),
// named prefix + six random characters; its path with a separator, or empty.
NativePath MakeUniqueFolder(const NativePath& parent, std::string_view prefix);
// Puts `nativeFrom` at `nativeTo` in one step: what was at `nativeTo` (if
// anything) is then at `nativeFrom` (the two are exchanged), so a reader of
// `nativeTo` sees either the old or the new whole. False when nothing moved.
[[nodiscard]] bool ExchangeOrMove(const NativePath& from, const NativePath& to);
// Removes a folder and everything in it; links are removed, never followed.
[[nodiscard]] bool RemoveTree(const NativePath& path);
// Whether two paths name the same existing file.
bool IsSameFile(const NativePath& a, const NativePath& b);
[[nodiscard]] bool RemoveFile(const NativePath& path);
[[nodiscard]] bool RemoveFolder(const NativePath& path);
// Names in a folder (without "." and ".."); empty when it cannot be read.
std::vector<std::string> ListFolder(const NativePath& path);

// The process's file-creation mask.
unsigned CurrentUmask();
// The running program file, native, or empty.
NativePath RunningProgramPath();

// What a folder entry is, read without following a symbolic link: enough to
// tell later whether a name still names the same entry.
struct EntryStatus {
    EntryKind kind = EntryKind::Missing;
    std::int64_t size = 0;
    std::int64_t modified = 0; // seconds since the epoch
    unsigned owner = 0; // user id
    std::int64_t changed = 0; // status change, seconds since the epoch
    unsigned group = 0;
    unsigned mode = 0; // permission bits
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t links = 0;
    // When the entry was made, in nanoseconds (0 where the file system does
    // not say), else its last status change: an inode number freed and given
    // to a new file is told apart by these.
    std::int64_t bornNs = 0;
    std::int64_t changedNs = 0;
    // The mount the entry belongs to (0 where the system does not say): a
    // bind mount of a folder of the same file system has another.
    std::uint64_t mount = 0;
};

// Whether a status read now names the entry listed before: the same
// device, inode, kind and owner, made at the same time (or, where the file
// system keeps no birth time, with no status change since).
bool SameEntry(const EntryStatus& listed, const EntryStatus& now);

// An open folder. Entries are reached relative to it, so a folder swapped
// for a link (or renamed away) after it was opened is never followed: the
// handle stays on the folder that was opened.
class Folder {
public:
    Folder() = default;
    ~Folder();
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // A folder named by a path, links on the way followed (a root the user
    // or the program named); not open when it is not a folder.
    static Folder Open(const NativePath& path);
    // The same, but never when the last name is a link.
    static Folder OpenNoLink(const NativePath& path);
    // An entry of this folder that is a folder itself, never through a link.
    Folder OpenChild(const std::string& name) const;

    bool IsOpen() const { return m_fd >= 0; }
    int Handle() const { return m_fd; }
    // The folder's own status.
    EntryStatus Status() const;
    // An entry's status without following a link (kind Missing when gone).
    EntryStatus StatusOf(const std::string& name) const;
    // Whether the running user may write the entry (access(2) rules).
    bool MayWrite(const std::string& name) const;

    // unlinkat: removes a file, a link or anything else that is not a folder.
    [[nodiscard]] bool Remove(const std::string& name) const;
    // renameat without replacing anything at the new name.
    [[nodiscard]] bool MoveTo(const std::string& name, const Folder& to, const std::string& newName) const;
    // linkat: a new name in this folder for the file `name` (never through a
    // link); nothing at the new name is replaced.
    [[nodiscard]] bool Link(const std::string& name, const std::string& newName) const;
    // mkdirat: a new folder in this one (false when it could not be made;
    // an existing one is left as it is and also gives false).
    [[nodiscard]] bool MakeFolder(const std::string& name, unsigned mode) const;
    // Removes an empty folder of this one (never through a link).
    [[nodiscard]] bool RemoveEmptyFolder(const std::string& name) const;
    // Makes the folder's entries durable (renames into it included).
    [[nodiscard]] bool Sync() const;
    // Makes everything written to the folder's file system durable (syncfs,
    // or the hook a test set).
    [[nodiscard]] bool SyncFileSystem() const;
    // For tests: called in place of syncfs with the folder's handle, so a
    // test sees when, in a run, everything is made durable (empty: syncfs).
    static void SetSyncFileSystemHook(std::function<bool(int handle)> hook);

private:
    explicit Folder(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

// Reaches `relative` below `root` (names separated by '/') one name at a
// time without following a link on the way: the folder that holds the last
// name, and that name. False when a folder on the way is missing, is a link
// or is not a folder.
[[nodiscard]] bool ReachEntry(const NativePath& root, std::string_view relative, Folder& parent, std::string& name);
// Makes every folder of `relativeFolder` below `root` that is missing, one
// name at a time, never through a link. False when a name on the way is a
// link or not a folder, or a folder could not be made.
[[nodiscard]] bool MakeFoldersBelow(const NativePath& root, std::string_view relativeFolder);

// The entries of a folder in the order the folder lists them, "." and ".."
// left out. A folder that cannot be read has none.
class FolderReader {
public:
    explicit FolderReader(const NativePath& folder);
    explicit FolderReader(const Folder& folder);
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // The next entry's name and status (kind Missing when it could not be
    // read); false at the end.
    [[nodiscard]] bool Next(std::string& name, EntryStatus& status);
    // The next entry's name and its kind as the folder lists it, without
    // reading its status (Missing where the folder does not say); false at
    // the end. Its status is then Folder::StatusOf(name) of this folder.
    [[nodiscard]] bool NextName(std::string& name, EntryKind& listedKind);

private:
    // The next entry other than "." and "..", its name in `name`: its
    // dirent (the folder reader's own type), or none at the end.
    const void* nextEntry(std::string& name);

    void* m_dir = nullptr;
};

// Six letters and digits for a new name of the program's own, made
// exclusively (never a name that must not be guessed).
std::string RandomNameSuffix();

// The user running the program.
unsigned CurrentUser();
// The home folder of the running user's account in the user database, or empty.
NativePath AccountHome();
// A folder's one spelling, ending with '/': links, ".", ".." and doubled
// separators resolved (realpath) when it exists, else the same done by the
// text alone. Empty for a relative path.
NativePath CanonicalFolder(const NativePath& path);
// Whether a path names a folder (links on the way followed) owned by the running user.
bool IsOwnFolder(const NativePath& path);

// A regular file open for reading; opening a folder or anything else that is
// not a regular file fails.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    [[nodiscard]] bool Open(const NativePath& path);
    // An entry of `folder`, never through a link.
    [[nodiscard]] bool OpenIn(const Folder& folder, const std::string& name);
    // The status of the open file.
    EntryStatus Status() const;
    // Its status as read when it was opened, on the descriptor that opened it.
    const EntryStatus& OpenedStatus() const { return m_opened; }
    // Bytes read (0 at the end), or -1 on an error.
    std::int64_t Read(char* buffer, std::size_t size);
    // Reads up to `size` bytes at `offset` without moving the file position
    // (several threads may read parts of one file at once): the bytes read,
    // fewer only at the end of the file, or -1 on an error.
    std::int64_t ReadAt(char* buffer, std::size_t size, std::int64_t offset) const;
    // The size the file had when it was opened.
    std::int64_t Size() const { return m_size; }
    // The whole file from where it stands, as it was opened (Size() bytes):
    // false on a read error or when it ends early.
    [[nodiscard]] bool ReadAll(std::string& out);
    void Close();

private:
    // Keeps an opened descriptor when it is a regular file (`known`: its
    // status, read already on a descriptor of the same open file).
    bool adopt(int fd, const EntryStatus* known = nullptr);

    int m_fd = -1;
    std::int64_t m_size = 0;
    EntryStatus m_opened;
};

// Writes `content` over the entry `name` of `folder` in place (the same
// inode, so every hard link sees it), only while it is the regular file
// `listed` (device and inode), gives it the permission bits `mode`, and
// syncs it. The room is taken first; should a write fail all the same,
// `original` is written back.
[[nodiscard]] bool RewriteInPlace(const Folder& folder, const std::string& name, const EntryStatus& listed,
    std::string_view content, std::string_view original, unsigned mode);

// A new file made exclusively in an open folder: nothing that exists at the
// name (a file, a link) is opened or replaced.
class NewFile {
public:
    NewFile() = default;
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    [[nodiscard]] bool Create(const Folder& folder, const std::string& name, unsigned mode);
    // Gives the file an owner and group (where the user may) and then
    // permission bits.
    void SetOwnerAndMode(unsigned owner, unsigned group, unsigned mode);
    [[nodiscard]] bool Write(const char* data, std::size_t size);
    // Syncs and closes; false when anything written did not reach the disk.
    // Without `sync`, only closes (the caller syncs the file system later).
    [[nodiscard]] bool Finish(bool sync = true);

private:
    int m_fd = -1;
    bool m_failed = false;
};

// Writes a new version of a file beside it and renames it into place on
// Commit(): the file and its folder are synced, so after a crash the target is
// either the old or the new file, never a mix. Without Commit() the temporary
// file is removed and the target is untouched.
class AtomicFileWriter {
public:
    // `mode`: permission bits the new file gets.
    AtomicFileWriter(const NativePath& target, unsigned mode);
    // The same for the entry `name` of an open folder: the temporary file
    // (a short hidden name) and the rename stay inside that folder.
    AtomicFileWriter(const Folder& folder, std::string name, unsigned mode);
    // The same with the folder's own handle, which must stay open as long
    // as the writer: many writers in one folder hold no handle each.
    struct BorrowedFolder {};
    AtomicFileWriter(const Folder& folder, std::string name, unsigned mode, BorrowedFolder);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // False when the temporary file could not be made.
    bool IsOpen() const { return m_fd >= 0; }
    [[nodiscard]] bool Write(const char* data, std::size_t size);
    [[nodiscard]] bool Commit();
    // Commit with the file synced but not its folder: for runs that sync
    // each folder they touched once at the end.
    [[nodiscard]] bool CommitKeepingFolder();
    // The owner and group the new file gets (where the user may give them).
    void SetOwner(unsigned owner, unsigned group)
    {
        m_owner = static_cast<int>(owner);
        m_group = static_cast<int>(group);
    }
    // The permission bits the new file gets, when known only once it is written.
    void SetMode(unsigned mode) { m_mode = mode; }
    // The modification time the new file gets (seconds since the epoch);
    // without it, the time it was written.
    void SetModifiedTime(std::int64_t seconds)
    {
        m_modified = seconds;
        m_keepModified = true;
    }
    // Renames into place without waiting for the disk: for scratch files that
    // are checked and copied elsewhere (a crash may leave them empty).
    [[nodiscard]] bool CommitUnsynced();
    void Discard();
    // The commit in two steps, for runs that make many files durable at
    // once: Prepare() ends the new file (its mode and time; not synced) under
    // a temporary name beside the target; once the caller has synced the
    // file system (one syncfs for all its files), CommitPrepared() renames it
    // over the target, leaving the folder's sync to the caller too.
    [[nodiscard]] bool Prepare();
    [[nodiscard]] bool CommitPrepared();

    // The marker in the temporary files' names: ".NAME.tmp-XXXXXX".
    static constexpr std::string_view kTempMarker = ".tmp-";
    // The NAME of a temporary file name of that shape (a writer of NAME
    // killed left it), else empty.
    static std::string_view LeftoverTarget(std::string_view entryName);

private:
    bool commit(bool sync, bool syncFolder = true);
    bool prepare(bool sync);
    bool renameIntoPlace(bool syncFolder);
    void removeTemp();

    std::string m_target;
    std::string m_temp;
    int m_folder = -1; // a folder handle of our own, or -1 for paths
    bool m_ownsFolder = true; // else borrowed
    bool m_unnamed = false; // an O_TMPFILE file, named at the commit
    unsigned m_mode;
    int m_fd = -1;
    bool m_failed = false;
    int m_owner = -1;
    int m_group = -1;
    std::int64_t m_modified = 0;
    bool m_keepModified = false;
    bool m_prepared = false; // ended, under its temporary name

    void makeFile(); // in m_folder
};

// An exclusive lock held on a lock file for the object's lifetime.
class FileLock {
public:
    explicit FileLock(const NativePath& lockPath);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace vantor::fs
