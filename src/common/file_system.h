#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The operating system's file services that the logic layers use, behind one
// neutral header. Paths here are native (UTF-8 with '/' on POSIX); the GBK
// paths of the program become native through ToNativePath first. The POSIX
// implementation is file_system_posix.cpp; another system gets its own source
// chosen by the build.
namespace vantor::fs {

enum class EntryKind { Missing, File, Folder, Link, Other };

// What a path names, without following a final symbolic link.
EntryKind KindOfLink(const std::string& nativePath);
// What a path names, following symbolic links.
EntryKind KindOf(const std::string& nativePath);

// Permission bits of an existing file, or -1.
int PermissionsOf(const std::string& nativePath);
bool SetPermissions(const std::string& nativePath, unsigned mode);

// Sets the modification time (the access time becomes now).
bool SetModifiedTime(const std::string& nativePath, std::int64_t secondsSinceEpoch);

bool MakeFolder(const std::string& nativePath, unsigned mode);
// A new folder of this process's own in `parent` (ending with a separator),
// named prefix + six random characters; its path with a separator, or empty.
std::string MakeUniqueFolder(const std::string& nativeParent, std::string_view prefix);
// Removes a folder and everything in it; links are removed, never followed.
bool RemoveTree(const std::string& nativePath);
// Whether two paths name the same existing file.
bool IsSameFile(const std::string& nativeA, const std::string& nativeB);
bool RemoveFile(const std::string& nativePath);
bool RemoveFolder(const std::string& nativePath);
bool ChangeFolder(const std::string& nativePath);
// Names in a folder (without "." and ".."); empty when it cannot be read.
std::vector<std::string> ListFolder(const std::string& nativePath);

// The process's file-creation mask.
unsigned CurrentUmask();
// The running program file, native, or empty.
std::string RunningProgramPath();

// What a folder entry is, read without following a symbolic link.
struct EntryStatus {
    EntryKind kind = EntryKind::Missing;
    std::int64_t size = 0;
    std::int64_t modified = 0; // seconds since the epoch
    unsigned owner = 0; // user id
};

// The entries of a folder in the order the folder lists them, "." and ".."
// left out. A folder that cannot be read has none.
class FolderReader {
public:
    explicit FolderReader(const std::string& nativeFolder);
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // The next entry's name and status (kind Missing when it could not be
    // read); false at the end.
    bool Next(std::string& name, EntryStatus& status);

private:
    void* m_dir = nullptr;
};

// The user running the program.
unsigned CurrentUser();

// A regular file open for reading; opening a folder or anything else that is
// not a regular file fails.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool Open(const std::string& nativePath);
    // Bytes read (0 at the end), or -1 on an error.
    std::int64_t Read(char* buffer, std::size_t size);
    // Reads up to `size` bytes at `offset` without moving the file position
    // (several threads may read parts of one file at once): the bytes read,
    // fewer only at the end of the file, or -1 on an error.
    std::int64_t ReadAt(char* buffer, std::size_t size, std::int64_t offset) const;
    // The size the file had when it was opened.
    std::int64_t Size() const { return m_size; }
    void Close();

private:
    int m_fd = -1;
    std::int64_t m_size = 0;
};

// Writes a new version of a file beside it and renames it into place on
// Commit(): the file and its folder are synced, so after a crash the target is
// either the old or the new file, never a mix. Without Commit() the temporary
// file is removed and the target is untouched.
class AtomicFileWriter {
public:
    // `mode`: permission bits the new file gets.
    AtomicFileWriter(std::string nativeTarget, unsigned mode);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // False when the temporary file could not be made.
    bool IsOpen() const { return m_fd >= 0; }
    bool Write(const char* data, std::size_t size);
    bool Commit();
    // Renames into place without waiting for the disk: for scratch files that
    // are checked and copied elsewhere (a crash may leave them empty).
    bool CommitUnsynced();
    void Discard();

    // The marker in the temporary files' names: ".NAME.tmp-XXXXXX".
    static constexpr std::string_view kTempMarker = ".tmp-";

private:
    bool commit(bool sync);

    std::string m_target;
    std::string m_temp;
    unsigned m_mode;
    int m_fd = -1;
    bool m_failed = false;
};

// An exclusive lock held on a lock file for the object's lifetime.
class FileLock {
public:
    explicit FileLock(const std::string& nativeLockPath);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace vantor::fs
