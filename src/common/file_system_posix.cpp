#include "common/file_system.h"

#include <cerrno>
#include <climits>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace vantor::fs {

namespace {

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

void syncFolderOf(const std::string& nativePath)
{
    const std::size_t slash = nativePath.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : nativePath.substr(0, slash + 1);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

EntryKind KindOfLink(const std::string& nativePath)
{
    struct stat st {};
    return ::lstat(nativePath.c_str(), &st) == 0 ? kindFromMode(st.st_mode) : EntryKind::Missing;
}

EntryKind KindOf(const std::string& nativePath)
{
    struct stat st {};
    return ::stat(nativePath.c_str(), &st) == 0 ? kindFromMode(st.st_mode) : EntryKind::Missing;
}

int PermissionsOf(const std::string& nativePath)
{
    struct stat st {};
    return ::stat(nativePath.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

bool SetPermissions(const std::string& nativePath, unsigned mode)
{
    return ::chmod(nativePath.c_str(), static_cast<mode_t>(mode)) == 0;
}

bool SetModifiedTime(const std::string& nativePath, std::int64_t secondsSinceEpoch)
{
    const utimbuf times {std::time(nullptr), static_cast<std::time_t>(secondsSinceEpoch)};
    return ::utime(nativePath.c_str(), &times) == 0;
}

bool MakeFolder(const std::string& nativePath, unsigned mode)
{
    return ::mkdir(nativePath.c_str(), static_cast<mode_t>(mode)) == 0;
}

std::string MakeUniqueFolder(const std::string& nativeParent, std::string_view prefix)
{
    std::string path = nativeParent + std::string(prefix) + "XXXXXX";
    if (::mkdtemp(path.data()) == nullptr)
        return {};
    return path + "/";
}

bool RemoveTree(const std::string& nativePath)
{
    const auto removeOne = [](const char* path, const struct stat*, int kind, FTW*) {
        return (kind == FTW_DP ? ::rmdir(path) : ::unlink(path)) == 0 ? 0 : -1;
    };
    // Depth first, without following links, staying on one file system.
    return ::nftw(nativePath.c_str(), removeOne, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT) == 0;
}

bool IsSameFile(const std::string& nativeA, const std::string& nativeB)
{
    struct stat a {};
    struct stat b {};
    return ::stat(nativeA.c_str(), &a) == 0 && ::stat(nativeB.c_str(), &b) == 0 && a.st_dev == b.st_dev
        && a.st_ino == b.st_ino;
}

bool RemoveFile(const std::string& nativePath) { return ::unlink(nativePath.c_str()) == 0; }

bool RemoveFolder(const std::string& nativePath) { return ::rmdir(nativePath.c_str()) == 0; }

bool ChangeFolder(const std::string& nativePath) { return ::chdir(nativePath.c_str()) == 0; }

std::vector<std::string> ListFolder(const std::string& nativePath)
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
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

std::string RunningProgramPath()
{
    char buffer[PATH_MAX + 1];
    const ssize_t len = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    return len > 0 ? std::string(buffer, static_cast<std::size_t>(len)) : std::string();
}

FolderReader::FolderReader(const std::string& nativeFolder) : m_dir(::opendir(nativeFolder.c_str())) {}

FolderReader::~FolderReader()
{
    if (m_dir != nullptr)
        ::closedir(static_cast<DIR*>(m_dir));
}

bool FolderReader::Next(std::string& name, EntryStatus& status)
{
    if (m_dir == nullptr)
        return false;
    DIR* dir = static_cast<DIR*>(m_dir);
    for (;;) {
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr)
            return false;
        const std::string_view n = entry->d_name;
        if (n == "." || n == "..")
            continue;
        name.assign(n);
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            status = {};
            return true;
        }
        status = {kindFromMode(st.st_mode), st.st_size, st.st_mtim.tv_sec, st.st_uid};
        return true;
    }
}

unsigned CurrentUser() { return ::geteuid(); }

InputFile::~InputFile() { Close(); }

bool InputFile::Open(const std::string& nativePath)
{
    Close();
    // Without blocking: opening a pipe would otherwise wait for a writer.
    m_fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0)
        return false;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Close();
        return false;
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    m_size = st.st_size;
    return true;
}

std::int64_t InputFile::Read(char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, size);
        if (got < 0 && errno == EINTR)
            continue;
        return got;
    }
}

std::int64_t InputFile::ReadAt(char* buffer, std::size_t size, std::int64_t offset) const
{
    std::size_t have = 0;
    while (have < size) {
        const ssize_t got = ::pread(m_fd, buffer + have, size - have, static_cast<off_t>(offset) + static_cast<off_t>(have));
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
}

AtomicFileWriter::AtomicFileWriter(std::string nativeTarget, unsigned mode)
    : m_target(std::move(nativeTarget)), m_mode(mode)
{
    const std::size_t slash = m_target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : m_target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    m_temp = dir + "." + name + std::string(kTempMarker) + "XXXXXX";
    m_fd = ::mkstemp(m_temp.data());
}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

bool AtomicFileWriter::Write(const char* data, std::size_t size)
{
    while (size > 0 && !m_failed) {
        const ssize_t put = ::write(m_fd, data, size);
        if (put < 0) {
            if (errno != EINTR)
                m_failed = true;
            continue;
        }
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return !m_failed && m_fd >= 0;
}

bool AtomicFileWriter::Commit() { return commit(true); }

bool AtomicFileWriter::CommitUnsynced() { return commit(false); }

bool AtomicFileWriter::commit(bool sync)
{
    if (m_fd < 0)
        return false;
    bool ok = !m_failed && ::fchmod(m_fd, static_cast<mode_t>(m_mode)) == 0 && (!sync || ::fsync(m_fd) == 0);
    ok = ::close(m_fd) == 0 && ok;
    m_fd = -1;
    if (ok && ::rename(m_temp.c_str(), m_target.c_str()) == 0) {
        if (sync)
            syncFolderOf(m_target);
        return true;
    }
    ::unlink(m_temp.c_str());
    return false;
}

void AtomicFileWriter::Discard()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    ::unlink(m_temp.c_str());
}

FileLock::FileLock(const std::string& nativeLockPath)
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
